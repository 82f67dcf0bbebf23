/*
 * Renders small view trees into a window and reads pixels back to check what was drawn. Both tests
 * put a blurred view over the same kind of red, blue and yellow backdrop, so that mixing, tinting
 * and bleeding show up as changes in single colour channels. The first test samples chosen points
 * under a light effect and then a dark one. The second lays out a column of controls, writes a
 * picture of it and spot-checks a few colours. Expected colours list alpha first, then red, green
 * and blue.
 */
#include <gtest/gtest.h>

#include "ControlTestSupport.h"
#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPageControl.h"
#include "UIKit/UIProgressView.h"
#include "UIKit/UISegmentedControl.h"
#include "UIKit/UISlider.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIVisualEffectView.h"
#include "support/TestSupport.h"

namespace {

class UIVisualEffectViewTest : public ControlTest::Fixture {};

// Red and blue halves side by side, with a yellow bar across.
UIView::Ptr colourfulContent(CGRect frame) {
    // Only the content view uses the frame's origin. The children are placed in its own
    // coordinates, from zero, so adding the origin to them would shift them twice.
    auto content = UIView::viewWithFrame(frame);
    auto left = UIView::viewWithFrame(CGRectMake(0, 0, frame.size.width / 2, frame.size.height));
    left->setBackgroundColor(UIColor::redColor());
    auto right = UIView::viewWithFrame(CGRectMake(frame.size.width / 2, 0, frame.size.width / 2, frame.size.height));
    right->setBackgroundColor(UIColor::blueColor());
    // Centred vertically and 20 high: for a height of 200 it covers local rows 90 to 110, which
    // are window rows 190 to 210 when the frame starts at 100.
    auto bar = UIView::viewWithFrame(CGRectMake(0, frame.size.height / 2 - 10, frame.size.width, 20));
    bar->setBackgroundColor(UIColor::yellowColor());
    content->addSubview(left);
    content->addSubview(right);
    // Added last so that it lies over both halves.
    content->addSubview(bar);
    return content;
}

TEST_F(UIVisualEffectViewTest, BlursWhatLiesBehind) {
    window->addSubview(colourfulContent(CGRectMake(0, 100, 375, 200)));
    auto blur = UIVisualEffectView::viewWithEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleLight));
    blur->setFrame(CGRectMake(87, 120, 200, 160));
    // Must follow the backdrop, because later siblings draw on top and the blur needs something
    // behind it.
    window->addSubview(blur);
    // The content view has to match the new size already, before anything is rendered, with its
    // origin in the blur view's own coordinates.
    EXPECT_EQ(blur->contentView()->frame(), CGRectMake(0, 0, 200, 160));
    auto bitmap = window->snapshotBitmap();

    // Outside: sharp. At the red-blue edge inside: mixed, and lightened by the tint.
    EXPECT_TRUE(pixel(bitmap, 185, 110).near({255, 255, 0, 0}));
    // The halves meet at 187.5, so 185 and 190 fall on either side. Row 110 is inside the
    // backdrop, which starts at 100, but above the blur, which starts at 120.
    EXPECT_TRUE(pixel(bitmap, 190, 110).near({255, 0, 0, 255}));
    auto edge = pixel(bitmap, 187.5, 140);
    EXPECT_GT(edge.r, 100);
    EXPECT_GT(edge.b, 100);
    // Far from the edges: the colour behind under the white tint.
    auto red = pixel(bitmap, 110, 140);
    EXPECT_GT(red.r, 240);
    // Pure red has no green, so the green here comes from the white tint. The point is 77.5 from
    // the blue half and 50 rows above the bar.
    EXPECT_GT(red.g, 50);
    EXPECT_LT(red.g, 110);
    // The yellow bar bleeds into the rows around it.
    auto nearBar = pixel(bitmap, 110, 185);
    // Row 185 is 5 rows above the bar. Yellow adds green where red has none, so bleeding shows as
    // more green than at the far point.
    EXPECT_GT(nearBar.g, red.g + 20);

    // The dark style darkens.
    blur->setEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleDark));
    // Needs a fresh snapshot, since the earlier bitmap was taken under the light style.
    auto dark = pixel(window->snapshotBitmap(), 110, 140);
    EXPECT_LT(dark.r, 120);
}

TEST_F(UIVisualEffectViewTest, ControlsGallery) {
    window->addSubview(colourfulContent(CGRectMake(0, 20, 375, 120)));
    auto blur = UIVisualEffectView::viewWithEffect(UIBlurEffect::effectWithStyle(UIBlurEffectStyleExtraLight));
    blur->setFrame(CGRectMake(40, 40, 295, 80));
    // Reads the bounds after the frame is set, so the caption gets the full 295 by 80.
    auto caption = UILabel::labelWithFrame(blur->contentView()->bounds());
    caption->setText("Frosted glass");
    caption->setTextAlignment(NSTextAlignmentCenter);
    blur->contentView()->addSubview(caption);
    window->addSubview(blur);

    // The size is zero, yet a pixel 10 right of and 15 below this origin is expected to be green,
    // so the switch must supply its own size.
    auto on = UISwitch::switchWithFrame(CGRectMake(20, 160, 0, 0));
    on->setOn(true);
    auto off = UISwitch::switchWithFrame(CGRectMake(90, 160, 0, 0));
    auto spinner = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleGray);
    spinner->setCenter({180, 175});
    spinner->startAnimating();
    auto large = UIActivityIndicatorView::activityIndicatorWithStyle(UIActivityIndicatorViewStyleLarge);
    large->setCenter({230, 175});
    large->startAnimating();
    auto slider = UISlider::sliderWithFrame(CGRectMake(20, 210, 335, 31));
    slider->setValue(0.4);
    auto progress = UIProgressView::progressViewWithStyle(UIProgressViewStyleDefault);
    progress->setFrame(CGRectMake(20, 260, 335, 2));
    progress->setProgress(0.65);
    auto segments = UISegmentedControl::segmentedControlWithItems({std::string("直播"), std::string("回放"), std::string("云存储")});
    segments->setFrame(CGRectMake(20, 285, 335, 32));
    // Indexes count from zero, so this selects the second segment.
    segments->setSelectedSegmentIndex(1);
    auto pages = UIPageControl::pageControlWithFrame(CGRectMake(20, 325, 335, 37));
    pages->setNumberOfPages(5);
    pages->setCurrentPage(1);
    pages->setPageIndicatorTintColor(UIColor::lightGrayColor());
    pages->setCurrentPageIndicatorTintColor(UIColor::darkGrayColor());
    auto field = UITextField::textFieldWithFrame(CGRectMake(20, 375, 335, 40));
    field->setBorderStyle(UITextBorderStyleRoundedRect);
    field->setPlaceholder("请输入设备名称");
    field->setClearButtonMode(UITextFieldViewModeAlways);
    auto filled = UITextField::textFieldWithFrame(CGRectMake(20, 425, 335, 40));
    filled->setBorderStyle(UITextBorderStyleRoundedRect);
    filled->setText("Garage NVR");
    filled->setClearButtonMode(UITextFieldViewModeAlways);
    auto label = UILabel::labelWithFrame(CGRectMake(20, 480, 335, 60));
    // Zero means no limit on lines, so the text may wrap within the 60-point height.
    label->setNumberOfLines(0);
    label->setText("客厅摄像机已连接 📷😀 Living-room camera online");
    auto button = UIButton::buttonWithType(UIButtonTypeSystem);
    button->setTitle("保存 Save", UIControlStateNormal);
    button->setFrame(CGRectMake(20, 550, 335, 44));
    button->layer()->setBorderWidth(1);
    button->layer()->setBorderColor(CGColor::rgb(0, 0.48, 1));
    button->layer()->setCornerRadius(8);
    for (auto& view : std::vector<UIView::Ptr>{on, off, spinner, large, slider, progress, segments, pages, field, filled, label, button})
        window->addSubview(view);
    UIEventInjector::advance(0.2);
    // A failure here ends the test before the pixel checks. The picture itself is not compared
    // with anything.
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("controls-gallery.png")));
    auto bitmap = window->snapshotBitmap();
    EXPECT_TRUE(pixel(bitmap, 30, 175).near({255, 52, 199, 89}));            // the switch that is on
    // The fill ends at 20 + 0.65 × 335 = 237.75, so x 40 is filled and x 340 is track. No tints
    // are set above, so both checks cover the default colours.
    EXPECT_TRUE(pixel(bitmap, 40, 261).near({255, 0, 122, 255}));            // the progress done
    EXPECT_TRUE(pixel(bitmap, 340, 261).near({255, 184, 184, 184}));         // and the track
    // This point is over the red half and inside the blur, 10 rows above the yellow bar. It must
    // differ from pure red by more than the tolerance of 20.
    EXPECT_FALSE(pixel(bitmap, 60, 60).near({255, 255, 0, 0}, 20));          // frosted, not sharp red
}

}  // namespace
