/*
 * Checks the view that stands in for the device cards: what its button reports, when the button
 * hides, and where picture, text and button lie. The helper shown() sets the delegate and the
 * title before the view joins the window and is laid out, so the tests can read final frames at
 * once. A last test covers the device flag that SADeviceHelper keeps for the process.
 */
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "home/SADeviceEmptyView.h"
#include "home/SADeviceHelper.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

struct ClickRecord : SADeviceEmptyViewDelegate {
    std::vector<NSInteger> tags;
    void deviceEmptyViewClick(NSInteger tag) override { tags.push_back(tag); }
};

class SADeviceEmptyViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    SADeviceEmptyView::Ptr shown(const std::string& title) {
        auto view = NSAlloc<SADeviceEmptyView>();
        view->initWithFrame(window->bounds());
        view->setDelegate(record);
        view->setButtonTitle(title);
        window->addSubview(view);
        view->layoutIfNeeded();
        return view;
    }
    // The fixture keeps a reference of its own, so the record lives through the test however the
    // view holds its delegate.
    std::shared_ptr<ClickRecord> record = std::make_shared<ClickRecord>();
};

TEST_F(SADeviceEmptyViewTest, TheButtonReportsTagZero) {
    auto view = shown(NSLocalizedString("device_add_newDevice", ""));
    auto button = view->addDeviceBtn();
    ASSERT_TRUE(button);
    EXPECT_FALSE(button->isHidden());
    input->tap(button);
    EXPECT_EQ(record->tags, std::vector<NSInteger>{0});
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SADeviceEmptyView.png")));
}

TEST_F(SADeviceEmptyViewTest, AnEmptyTitleHidesTheButton) {
    auto view = shown("");
    EXPECT_TRUE(view->addDeviceBtn()->isHidden());
    view->setButtonTitle(NSLocalizedString("device_trans_device", ""));
    EXPECT_FALSE(view->addDeviceBtn()->isHidden());
    // Goes back to the empty title, since hiding has to follow every change and not just the
    // first.
    view->setButtonTitle("");
    EXPECT_TRUE(view->addDeviceBtn()->isHidden());
}

TEST_F(SADeviceEmptyViewTest, PictureTextAndButtonStandCentredBelowTheMiddle) {
    auto view = shown("x");
    CGRect image = view->imgView()->frame(), label = view->tipsLab()->frame(),
           button = view->addDeviceBtn()->frame();
    CGFloat width = window->bounds().size.width, height = window->bounds().size.height;
    EXPECT_GT(image.size.width, 0);
    EXPECT_DOUBLE_EQ(image.origin.x + image.size.width / 2, width / 2);
    EXPECT_DOUBLE_EQ(button.origin.x + button.size.width / 2, width / 2);
    EXPECT_DOUBLE_EQ(button.size.width, 180);
    EXPECT_DOUBLE_EQ(button.size.height, 40);
    EXPECT_GE(label.origin.y, CGRectGetMaxY(image));
    EXPECT_DOUBLE_EQ(button.origin.y, CGRectGetMaxY(label) + 20);
    // The block's top and bottom margins differ by the 35-pt shift down.
    CGFloat above = image.origin.y, below = height - CGRectGetMaxY(button);
    // Moving a centred block down by 35 adds 35 above and takes 35 away below, which makes 70.
    EXPECT_NEAR(above - below, 70, 0.001);
    EXPECT_EQ(view->tipsLab()->text(), NSLocalizedString("device_has_no", ""));
}

TEST(SADeviceHelper, OneFlagForTheProcess) {
    auto helper = SADeviceHelper::shareHelper();
    // The old value is kept and put back, because later tests in the process share the same
    // helper.
    bool before = helper->isHaveDevice();
    helper->setIsHaveDevice(!before);
    EXPECT_EQ(SADeviceHelper::shareHelper()->isHaveDevice(), !before);
    helper->setIsHaveDevice(before);
}

}  // namespace
