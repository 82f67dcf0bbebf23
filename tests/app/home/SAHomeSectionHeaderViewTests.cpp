/*
 * Puts the header of a recorder's section on a real window and checks its text, status dot,
 * buttons, gestures and layout. recorder() makes the model, and shown() wires a header to it and
 * to the fixture's delegate, then lays it out so that touches can land. Injected touches travel
 * through the window to the header, which answers by calling the delegate. HeaderRecord keeps
 * those calls in order, and the tests compare them with the state of the model and the buttons.
 */
#include <gtest/gtest.h>

#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/NSAttributedString.h"
#include "home/SAHomeSectionHeaderView.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

// isShowIPC is read during the call, not afterwards, so a test can tell that the section was
// flipped before the delegate heard of it. A null model is noted as false.
struct HeaderRecord : SAHomeSectionHeaderViewDelegate {
    std::vector<std::pair<NSInteger, bool>> calls;  // code, isShowIPC at the call
    void homeSectionHeaderViewDidClick(NSInteger code, const SADeviceModel::Ptr& model) override {
        calls.emplace_back(code, model && model->isShowIPC);
    }
};

// The number online and the number of channels are independent: 3 and 8 give a header reading 3/8,
// whatever the states of the eight blank channels.
SADeviceModel::Ptr recorder(const std::string& name, int64_t online, size_t channels) {
    auto model = NSNew<SADeviceModel>();
    model->deviceName = name;
    model->deviceSn = "NVR1";
    model->deviceType = "NVR";
    model->onlineNum = online;
    model->onlineState = "ONLINE";
    for (size_t i = 0; i < channels; ++i) model->channelList.push_back(NSNew<SAChannelModel>());
    return model;
}

bool sameColour(const UIColor::Ptr& a, const UIColor::Ptr& b) {
    // A missing colour equals nothing, so a character without a colour attribute counts as not
    // blue. Alpha is read but not compared, and the tolerance absorbs rounding in the conversion
    // from hex.
    if (!a || !b) return false;
    CGFloat ar, ag, ab, aa, br, bg, bb, ba;
    a->getRed(&ar, &ag, &ab, &aa);
    b->getRed(&br, &bg, &bb, &ba);
    return std::abs(ar - br) < 1e-3 && std::abs(ag - bg) < 1e-3 && std::abs(ab - bb) < 1e-3;
}

class SAHomeSectionHeaderViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    SAHomeSectionHeaderView::Ptr shown(const SADeviceModel::Ptr& model) {
        auto header = NSAlloc<SAHomeSectionHeaderView>();
        header->initWithFrame(CGRectMake(0, 100, window->bounds().size.width - 20, 48));
        header->setDelegate(record);
        header->setModel(model);
        window->addSubview(header);
        header->layoutIfNeeded();
        return header;
    }
    // gtest builds a new fixture object for each test, so the list of calls starts empty.
    std::shared_ptr<HeaderRecord> record = std::make_shared<HeaderRecord>();
};

TEST_F(SAHomeSectionHeaderViewTest, NameCarriesTheOnlineCountInBlue) {
    struct Case {
        std::string name;
        int64_t online;
        size_t channels;
        std::string text;
        NSUInteger countAt, countLength;
    };
    // Positions count characters, not bytes: in "门店（0/4）" the count stands at 3, after two
    // characters and the wide bracket, although those three take nine bytes in UTF-8.
    const Case cases[] = {
        {"Shop", 3, 8, "Shop（3/8）", 5, 1},
        {"Shop", 12, 16, "Shop（12/16）", 5, 2},
        {"门店", 0, 4, "门店（0/4）", 3, 1},
        {"", 2, 2, "（2/2）", 1, 1},
    };
    const auto blue = LVColor::lv_colorWithHexString("#46B2FF");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto header = shown(recorder(c.name, c.online, c.channels));
        const auto& text = header->nameLab()->attributedText();
        EXPECT_EQ(text.string(), c.text);
        // Checking the whole string catches blue that spills onto the bracket, the slash or the
        // total as well as a count left uncoloured.
        for (NSUInteger i = 0; i < NSString::length(c.text); ++i) {
            auto colour = text.attribute(NSForegroundColorAttributeName, i).objectAs<UIColor>();
            bool inCount = i >= c.countAt && i < c.countAt + c.countLength;
            EXPECT_EQ(sameColour(colour, blue), inCount) << i;
        }
        header->removeFromSuperview();
    }
}

TEST_F(SAHomeSectionHeaderViewTest, StatusDotFollowsTheRecorder) {
    auto model = recorder("Shop", 0, 1);
    model->onlineState = "OFFLINE";
    model->channelState = "";
    auto header = shown(model);
    EXPECT_TRUE(sameColour(header->onlineLab()->backgroundColor(), LVColor::lv_colorWithHexString("#F1F2F5")));
    // Only the channel state changes; the recorder's own state stays OFFLINE, yet the dot turns
    // blue. The model is then handed over again so that the header reads it anew.
    model->channelState = "ONLINE";
    header->setModel(model);
    EXPECT_TRUE(sameColour(header->onlineLab()->backgroundColor(), LVColor::lv_colorWithHexString("#46B2FF")));
    EXPECT_TRUE(header->upBtn()->isHidden());
}

TEST_F(SAHomeSectionHeaderViewTest, TapAnywhereOrOnTheArrowFlipsOnceAndSendsZero) {
    auto model = recorder("Shop", 1, 3);
    auto header = shown(model);
    input->tap(header->nameLab());
    UIEventInjector::advance(0.5);
    // The arrow and the header both react to taps, so an exact count shows that one touch is not
    // handled twice.
    ASSERT_EQ(record->calls.size(), 1u);
    EXPECT_EQ(record->calls[0], std::make_pair(NSInteger(0), true));
    EXPECT_TRUE(header->directBtn()->isSelected());
    input->tap(header->directBtn());
    UIEventInjector::advance(0.5);
    ASSERT_EQ(record->calls.size(), 2u);
    // The second flip brings the flag back to false, and the arrow's selected state follows the
    // flag both times.
    EXPECT_EQ(record->calls[1], std::make_pair(NSInteger(0), false));
    EXPECT_FALSE(model->isShowIPC);
    EXPECT_FALSE(header->directBtn()->isSelected());
}

TEST_F(SAHomeSectionHeaderViewTest, ButtonsSendTheirCodes) {
    auto model = recorder("Shop", 1, 3);
    auto header = shown(model);
    input->tap(header->moreBtn());
    UIEventInjector::advance(0.5);
    input->tap(header->shareBtn());
    UIEventInjector::advance(0.5);
    ASSERT_EQ(record->calls.size(), 2u);
    EXPECT_EQ(record->calls[0].first, 2);
    EXPECT_EQ(record->calls[1].first, 4);
    EXPECT_FALSE(model->isShowIPC) << "only the arrow and the header flip the section";
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHomeSectionHeaderView.png")));
}

TEST_F(SAHomeSectionHeaderViewTest, ALongPressSendsThreeOnce) {
    auto header = shown(recorder("Shop", 1, 3));
    // The header sits directly in the window, so its frame is in window coordinates: an origin of
    // (0, 100) gives the point (60, 126).
    CGPoint middle = CGPointMake(header->frame().origin.x + 60, header->frame().origin.y + 26);
    input->longPress(middle, 3);
    UIEventInjector::advance(0.5);
    // A long press passes through several gesture states; a single call shows that only one of
    // them is reported.
    ASSERT_EQ(record->calls.size(), 1u);
    EXPECT_EQ(record->calls[0].first, 3);
}

TEST_F(SAHomeSectionHeaderViewTest, WithoutADelegateNothingIsSent) {
    auto header = shown(recorder("Shop", 1, 3));
    // shown() has already set the delegate, so it is cleared afterwards. The fixture still holds
    // the record, which would show a call that slipped through.
    header->setDelegate(nullptr);
    input->tap(header->moreBtn());
    UIEventInjector::advance(0.5);
    EXPECT_TRUE(record->calls.empty());
}

TEST_F(SAHomeSectionHeaderViewTest, LayoutFollowsTheHeaderSize) {
    auto header = shown(recorder("Shop", 1, 3));
    CGFloat W = header->bounds().size.width;
    // With a header 355 wide, the container is 331 wide, the more button ends at 323, and the
    // share button ends 4 before the more button starts. The 4 above and the 44 of height fill the
    // header's 48.
    EXPECT_EQ(header->conView()->frame(), CGRectMake(12, 4, W - 24, 44));
    CGRect more = header->moreBtn()->frame(), share = header->shareBtn()->frame();
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(more), W - 24 - 8);
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(share), more.origin.x - 4);
    EXPECT_DOUBLE_EQ(share.size.width, 69);
    EXPECT_DOUBLE_EQ(share.origin.y, (44 - 24) / 2.0);
    EXPECT_DOUBLE_EQ(header->nameLab()->frame().origin.x, CGRectGetMaxX(header->onlineLab()->frame()) + 8);
    // The name label has no width of its own: it takes what the dot on its left and the share
    // button on its right leave over.
    EXPECT_DOUBLE_EQ(CGRectGetMaxX(header->nameLab()->frame()), share.origin.x - 10);
}

}  // namespace
