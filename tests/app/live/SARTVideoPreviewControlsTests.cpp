// The portrait live page's own controls: the panel, the control row, the service menu and the title view.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIImage.h"
#include "live/SARTVideoPreviewControlView.h"
#include "live/SARTVideoPreviewMenuView.h"
#include "live/SARTVideoPreviewPanelView.h"
#include "live/SATitleView.h"
#include "support/RunLoopTest.h"

namespace {

// Builds each view of the live page on its own, drives it by calling its click handlers and
// setters directly, and checks the reports, texts and frames that result. Taps is the delegate of
// both the button panel and the control row and keeps their reports in one list in order of
// arrival, so a single comparison covers the type, the selected state and the sequence. The panel
// and the row get an explicit layout pass before their frames are read, while the menu and the
// title view are read straight after their setters.
struct Taps : RTVideoPreviewPanelDelegate, RTVideoPreviewControlDelegate {
    void clickItemWithType(NSInteger type, bool select) override { calls.push_back({type, select}); }
    // The offset of 100 tells the two sources apart in the shared list: type 2 is stored as 102
    // here and as 2 by the panel's callback.
    void clickControlItemWithType(NSInteger type, bool select) override { calls.push_back({type + 100, select}); }
    std::vector<std::pair<NSInteger, bool>> calls;
};

class SARTVideoPreviewControlsTest : public NimbravaTest::RunLoopTest {};

TEST_F(SARTVideoPreviewControlsTest, PanelButtonsToggleThenReportTheirType) {
    auto panel = NSAlloc<SARTVideoPreviewPanelView>();
    panel->initWithFrame(CGRectMake(0, 0, 375, lvAdaptedWidth(50)));
    // The local pointer keeps the recorder alive until the test ends, whatever kind of reference
    // the delegate field holds.
    auto taps = std::make_shared<Taps>();
    panel->deleagte = taps;
    const std::vector<UIButton::Ptr> buttons = {panel->playBtn(), panel->soundBtn(), panel->streamBtn(),
                                                panel->split4Btn(), panel->fullBtn()};
    for (const auto& button : buttons) panel->clickItem(button);
    // Play was switched on in the loop, so a second click must report false. That shows the button
    // is toggled first and its new state is then passed on.
    panel->clickItem(panel->playBtn());
    const std::vector<std::pair<NSInteger, bool>> expected = {{0, true}, {1, true}, {2, true}, {3, true}, {4, true}, {0, false}};
    EXPECT_EQ(taps->calls, expected);
    // Five equal buttons across the panel, each of the panel's height.
    panel->layoutIfNeeded();
    // 375 / 5 gives 75 a button, so the last one starts at 300 and ends flush with the panel's
    // right edge.
    for (size_t i = 0; i < buttons.size(); ++i) {
        EXPECT_DOUBLE_EQ(buttons[i]->frame().origin.x, 75.0 * double(i));
        EXPECT_DOUBLE_EQ(buttons[i]->frame().size.width, 75);
        EXPECT_DOUBLE_EQ(buttons[i]->frame().size.height, lvAdaptedWidth(50));
    }
    // The stream button names the quality through its state: unselected shows the tvm_sd text,
    // selected the tvm_hd text.
    EXPECT_EQ(panel->streamBtn()->titleForState(UIControlStateNormal), NSLocalizedString("tvm_sd", ""));
    EXPECT_EQ(panel->streamBtn()->titleForState(UIControlStateSelected), NSLocalizedString("tvm_hd", ""));
    EXPECT_TRUE(panel->playBtn()->imageForState(UIControlStateSelected));
    EXPECT_TRUE(panel->playBtn()->imageForState(UIControlStateDisabled));
}

TEST_F(SARTVideoPreviewControlsTest, ControlRowFindsButtonsByTypeAndReportsTags) {
    auto row = NSAlloc<SARTVideoPreviewControlView>();
    row->initWithFrame(CGRectMake(0, 0, 400, lvAdaptedWidth(56)));
    auto taps = std::make_shared<Taps>();
    row->delegate = taps;
    for (NSInteger type = 0; type < 4; ++type) {
        // The lookup takes the plain type, while the button carries 10086 plus that type as its
        // tag: type 2 finds tag 10088.
        auto button = row->getControlBtnWithTag(type);
        ASSERT_TRUE(button);
        EXPECT_EQ(button->tag(), 10086 + type);
        // The delegate must get the plain type back, not the tag; for tag 10088 the recorder
        // stores 102.
        row->clickItem(button);
    }
    // Types end at 3, and one past the end gives a null pointer, so callers have to check the
    // result.
    EXPECT_FALSE(row->getControlBtnWithTag(4));
    const std::vector<std::pair<NSInteger, bool>> expected = {{100, true}, {101, true}, {102, true}, {103, true}};
    EXPECT_EQ(taps->calls, expected);
    row->layoutIfNeeded();
    // Four buttons share 400 points, 100 each, which puts type 3 at 3 * 100.
    EXPECT_DOUBLE_EQ(row->getControlBtnWithTag(3)->frame().origin.x, 300);
    // A null image means that the name isn't in the bundle; streaming the name shows which one
    // failed.
    for (const char* image : {"take_photo_iconN", "record_video_icon", "voice_icon_N", "PZT_icon", "cloud_no_use_icon"})
        EXPECT_TRUE(UIImage::imageNamed(image)) << image;
}

TEST_F(SARTVideoPreviewControlsTest, MenuCardsBadgesAndTheSharingCardAlone) {
    auto menu = NSAlloc<SARTVideoPreviewMenuView>();
    menu->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(126)));
    std::vector<NSInteger> tapped;
    menu->setVideoPreviewMenuBlock([&](NSInteger index) { tapped.push_back(index); });
    auto cloud = menu->card(0), share = menu->card(1);
    ASSERT_TRUE(cloud && share);
    EXPECT_EQ(cloud->tag(), 1000);
    EXPECT_EQ(cloud->titleLab()->text(), NSLocalizedString("tvm_cloud_save", ""));
    EXPECT_EQ(share->stateLab()->text(), NSLocalizedString("tvm_no_expand", ""));
    // Two cards leave three gaps: left, middle and right. With a 375 screen and a gap of 15 a card
    // is (375 - 45) / 2 = 165 wide, and the second starts at 30 + 165 = 195.
    const CGFloat gap = lvAdaptedWidth(15), width = (lvScreenWidth() - 3 * gap) / 2;
    EXPECT_DOUBLE_EQ(cloud->frame().origin.x, gap);
    EXPECT_DOUBLE_EQ(share->frame().origin.x, 2 * gap + width);
    EXPECT_DOUBLE_EQ(share->frame().size.width, width);

    menu->setState(NSLocalizedString("tvm_in_use", ""), 0);
    // Index 1 is ignored: the sharing card keeps its tvm_no_expand text, whereas index 0 above
    // changes the cloud card.
    menu->setState("other", 1);
    EXPECT_EQ(cloud->stateLab()->text(), NSLocalizedString("tvm_in_use", ""));
    EXPECT_EQ(share->stateLab()->text(), NSLocalizedString("tvm_no_expand", ""));
    menu->setShowCloudState(false);
    EXPECT_TRUE(cloud->stateImgView()->isHidden() && share->stateImgView()->isHidden() && share->stateLab()->isHidden());

    // Without the cloud card the sharing card takes over the whole row: 375 - 30 = 345 wide from
    // the left gap. Passing false below has to bring back the two-card frames exactly.
    menu->changeDeviceShareHiddenCloud(true);
    EXPECT_TRUE(cloud->isHidden());
    EXPECT_DOUBLE_EQ(share->frame().origin.x, gap);
    EXPECT_DOUBLE_EQ(share->frame().size.width, lvScreenWidth() - 2 * gap);
    menu->changeDeviceShareHiddenCloud(false);
    EXPECT_FALSE(cloud->isHidden());
    EXPECT_DOUBLE_EQ(share->frame().origin.x, 2 * gap + width);
    EXPECT_DOUBLE_EQ(share->frame().size.width, width);
}

TEST_F(SARTVideoPreviewControlsTest, TitleViewHalves) {
    auto title = NSAlloc<SATitleView>();
    title->initWithFrame(CGRectMake(0, 0, 200, 44));
    title->setTitleLabelString("Door");
    title->setPageLabelString("2/3");
    EXPECT_EQ(title->titleLabel()->text(), "Door");
    EXPECT_EQ(title->pageLabel()->text(), "2/3");
    // The 44-point height is split into two full-width halves of 22, the title above the page
    // text.
    EXPECT_EQ(title->titleLabel()->frame(), CGRectMake(0, 0, 200, 22));
    EXPECT_EQ(title->pageLabel()->frame(), CGRectMake(0, 22, 200, 22));
}

}  // namespace
