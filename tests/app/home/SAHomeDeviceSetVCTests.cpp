/*
 * Lays out the pop-up page with two entries and compares the frames inside its buttons with the
 * expected geometry. One unread message in the model must light the dot of the alarm entry and
 * leave the other hidden.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSBundle.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "home/SADeviceBaseModel.h"
#include "home/SAHomeDeviceSetVC.h"
#include "support/RunLoopTest.h"

namespace {

using SAHomeSetButtonTest = NimbravaTest::RunLoopTest;

NSDictionary item(const std::string& titleKey, const std::string& key) {
    return {{"title", NSLocalizedString(titleKey, "")}, {"image", "home_set_report"}, {"selectImage", "home_switch_on"},
            {"key", key}};
}

// Each square button: its image centred across, image and title centred down with the gap between them, the
// title the button's width, the red dot on the image's top right.
TEST_F(SAHomeSetButtonTest, ImageTitleAndDotSitWhereTheCardNeedsThem) {
    auto model = NSNew<SADeviceBaseModel>();
    model->unreadCount = 1;
    auto page = NSNew<SAHomeDeviceSetVC>();
    page->setSets({item("tvm_alarm_message", "AlarmMessage"), item("home_share", "Share")});
    page->setModel(model);
    page->view()->layoutIfNeeded();
    ASSERT_EQ(page->buttons().size(), 2u);
    const CGFloat W = UIScreen::mainScreen()->bounds().size.width;
    for (const auto& button : page->buttons()) {
        button->layoutIfNeeded();
        const CGSize size = button->bounds().size;
        auto image = button->imageView()->frame();
        auto title = button->titleLabel()->frame();
        EXPECT_GT(image.size.width, 0) << "the picture is there";
        EXPECT_DOUBLE_EQ(CGRectGetMidX(image), size.width / 2);
        // The gap is not part of this sum. With a height of 100, an image of 40 and a title of 20,
        // the image starts at 20; a gap of 10 puts the title at 70 to 90.
        EXPECT_DOUBLE_EQ(image.origin.y, (size.height - image.size.height - title.size.height) / 2);
        EXPECT_DOUBLE_EQ(title.origin.x, 0);
        EXPECT_DOUBLE_EQ(title.size.width, size.width);
        // The gap grows with the screen and is rounded up: 10 at width 375, 12 at width 414, where
        // the product is 11.04.
        EXPECT_DOUBLE_EQ(title.origin.y, CGRectGetMaxY(image) + std::ceil(W / 375 * 10));
        auto dot = button->badgeView()->frame();
        // Being 7 wide, the dot ends 4 points before the image's right edge.
        EXPECT_DOUBLE_EQ(dot.origin.x, CGRectGetMaxX(image) - 11);
        EXPECT_DOUBLE_EQ(dot.origin.y, image.origin.y);
        EXPECT_DOUBLE_EQ(dot.size.width, 7);
    }
    EXPECT_FALSE(page->buttons()[0]->badgeView()->isHidden()) << "one unread alarm";
    EXPECT_TRUE(page->buttons()[1]->badgeView()->isHidden());
}

}  // namespace
