// ToolBox operations that nothing calls yet: views, labels, navigation bars, images, device facts,
// sounds and the permission alerts.

#include <gtest/gtest.h>

#include <algorithm>

#include "AudioToolbox/AudioServices.h"
#include "Contacts/CNContactStore.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSURL.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAShapeLayer.h"
#include "ToolBoxTestSupport.h"
#include "support/Pixels.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationBar.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIVisualEffectView.h"
#include "common/tools/ToolBox.h"
#include "support/DateTestSupport.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Pixel;
using NimbravaTest::pixelAt;

// Gives the shared ToolBox as a reference. Tests that use it work on the same object, so anything
// it keeps carries over from one test to the next. Operations written as ToolBox:: are static and
// don't need it.
ToolBox& viewsBox() { return *ToolBox::instance(); }

// The four numbers all differ, so a factory that swaps or drops a component fails the frame
// comparison.
const CGRect kFrame = CGRectMake(10, 20, 200, 30);

// Paints a bitmap of one colour. The size is in points and the bitmap has size times scale pixels:
// 40 x 40 at scale 2 gives 80 x 80. With the default scale of 1, points and pixels are the same.
// The context is not opaque, so translucent colours keep their alpha.
std::shared_ptr<UIImage> solid(CGSize size, const std::shared_ptr<UIColor>& color, CGFloat scale = 1) {
    UIGraphicsBeginImageContextWithOptions(size, false, scale);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), color->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, size.width, size.height));
    // The image has to be fetched while the context is still current; UIGraphicsEndImageContext
    // pops it.
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST(ToolBoxViews, LabelsButtonsAndPlainViews) {
    auto red = UIColor::redColor(), blue = UIColor::blueColor();
    auto label = viewsBox().labelWithFrame(kFrame, "Name", NSTextAlignmentRight, red, 15);
    EXPECT_EQ(label->frame(), kFrame);
    EXPECT_EQ(label->text(), "Name");
    EXPECT_EQ(label->textAlignment(), NSTextAlignmentRight);
    // Comparing shared pointers checks identity: the label must hold the very colour object passed
    // in, not an equal one. Where the toolbox picks the colour itself, as with the clear
    // background below, isEqual is used instead.
    EXPECT_EQ(label->textColor(), red);
    EXPECT_EQ(label->font()->pointSize(), 15);
    EXPECT_TRUE(label->isUserInteractionEnabled());

    // This overload takes no alignment and centres the text. Its last two arguments are a
    // highlight colour and the part of the text that receives it.
    auto tip = viewsBox().labelWithFrame(kFrame, "Scan the code now", red, 13, blue, "code");
    EXPECT_EQ(tip->textAlignment(), NSTextAlignmentCenter);
    EXPECT_TRUE(tip->backgroundColor()->isEqual(UIColor::clearColor()));
    // Index 9 is the "c" of "code": "Scan the " takes up indexes 0 to 8.
    EXPECT_EQ(tip->attributedText().attribute(NSForegroundColorAttributeName, 9).objectAs<UIColor>(), blue);

    auto font = UIFont::boldSystemFontOfSize(11);
    auto plain = viewsBox().creatLabelframe(kFrame, "Title", font, blue, NSTextAlignmentLeft);
    EXPECT_EQ(plain->font(), font);
    EXPECT_EQ(plain->textColor(), blue);

    auto button = viewsBox().buttonWithFrame(kFrame, "Next", red, font);
    EXPECT_EQ(button->buttonType(), UIButtonTypeCustom);
    EXPECT_EQ(button->frame(), kFrame);
    EXPECT_EQ(button->titleForState(UIControlStateNormal), "Next");
    EXPECT_EQ(button->titleColorForState(UIControlStateNormal), red);
    EXPECT_EQ(button->titleLabel()->font(), font);

    auto view = viewsBox().creatView(kFrame, blue);
    EXPECT_EQ(view->frame(), kFrame);
    EXPECT_EQ(view->backgroundColor(), blue);
}

TEST(ToolBoxViews, Tables) {
    auto plain = viewsBox().tableViewWithFrame(kFrame);
    auto grouped = viewsBox().tableViewWithFrameOfGroup(kFrame);
    EXPECT_EQ(plain->style(), UITableViewStylePlain);
    EXPECT_EQ(grouped->style(), UITableViewStyleGrouped);
    // Both factories must agree on everything but the style and the footer, so the shared settings
    // are checked in one loop.
    for (auto& table : {plain, grouped}) {
        EXPECT_EQ(table->frame(), kFrame);
        EXPECT_TRUE(table->backgroundColor()->isEqual(UIColor::clearColor()));
        EXPECT_FALSE(table->showsVerticalScrollIndicator());
        EXPECT_FALSE(table->showsHorizontalScrollIndicator());
        EXPECT_EQ(table->separatorStyle(), UITableViewCellSeparatorStyleNone);
        // In UIKit an estimate of 0 turns estimation off, so the table works out its content size
        // from real row, header and footer heights.
        EXPECT_EQ(table->estimatedRowHeight(), 0);
        EXPECT_EQ(table->estimatedSectionHeaderHeight(), 0);
        EXPECT_EQ(table->estimatedSectionFooterHeight(), 0);
    }
    // Only the plain table gets a footer. An empty footer view stops a plain table from drawing
    // separators for rows that don't exist; the grouped one is expected to have none.
    ASSERT_TRUE(plain->tableFooterView());
    EXPECT_TRUE(plain->tableFooterView()->backgroundColor()->isEqual(UIColor::clearColor()));
    EXPECT_FALSE(grouped->tableFooterView());
    // A null table must be tolerated; the check is simply that the call returns.
    ToolBox::setExtraCellLineHidden(nullptr);
}

TEST(ToolBoxViews, ImageScrollAndEffectViews) {
    // The numbers are the corner radius, 6, and the border width, 2. Clipping has to be on as
    // well, or the picture would show beyond the rounded corners.
    auto imageView = viewsBox().imageViewWithFrame(kFrame, "LV_hud_warning", 6, UIColor::redColor(), 2);
    EXPECT_TRUE(imageView->image());
    EXPECT_TRUE(imageView->isUserInteractionEnabled());
    EXPECT_EQ(imageView->layer()->cornerRadius(), 6);
    EXPECT_TRUE(imageView->layer()->masksToBounds());
    EXPECT_EQ(imageView->layer()->borderWidth(), 2);
    // An unknown picture name still yields a usable view, just one without an image. The radius
    // and border arguments can be left out.
    EXPECT_FALSE(viewsBox().imageViewWithFrame(kFrame, "no such image")->image());

    // The content is 600 wide in a frame 200 wide, which makes three pages sideways and nothing to
    // scroll vertically.
    auto scroll = viewsBox().scrollViewFrame(kFrame, CGSizeMake(600, 30), true, UIColor::whiteColor());
    EXPECT_EQ(scroll->contentSize(), CGSizeMake(600, 30));
    EXPECT_TRUE(scroll->isPagingEnabled());
    EXPECT_EQ(scroll->contentInsetAdjustmentBehavior(), UIScrollViewContentInsetAdjustmentNever);

    auto blur = viewsBox().effectViewWithFrame(kFrame);
    EXPECT_EQ(blur->frame(), kFrame);
    // The cast gives null if the effect is missing or is not a blur, so the assertion must come
    // before the style is read.
    auto effect = std::dynamic_pointer_cast<UIBlurEffect>(blur->effect());
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->style(), UIBlurEffectStyleLight);
}

TEST(ToolBoxViews, CellFramePlaceholderMaskAndShake) {
    auto view = NSAlloc<UIView>();
    view->initWithFrame(CGRectMake(5, 7, 1000, 10));
    // The width of 1000 and the height of 10 are both far from the expected values, so the call
    // must replace the two of them while leaving the origin at (5, 7).
    viewsBox().setCellFrame(view, 56);
    EXPECT_EQ(view->frame(), CGRectMake(5, 7, 375, 56));  // the screen's shorter side

    auto field = NSAlloc<UITextField>();
    field->initWithFrame(kFrame);
    // The text has to be set first: setTextField receives only a colour and a font, and restyles
    // the placeholder the field already has.
    field->setPlaceholder("Device name");
    auto grey = UIColor::grayColor();
    auto font = UIFont::systemFontOfSize(12);
    viewsBox().setTextField(field, grey, font);
    EXPECT_EQ(field->attributedPlaceholder().string(), "Device name");
    EXPECT_EQ(field->attributedPlaceholder().attribute(NSForegroundColorAttributeName, 0).objectAs<UIColor>(), grey);
    EXPECT_EQ(field->attributedPlaceholder().attribute(NSFontAttributeName, 0).objectAs<UIFont>(), font);

    // Rounds the top corners only, by means of a shape layer set as the mask of the view's layer.
    viewsBox().setBezierPathView(view, UIRectCornerTopLeft | UIRectCornerTopRight, CGSizeMake(8, 8));
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(view->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_TRUE(mask->path());

    // Shaking along x: 10 points to either side of the position, 0.08 s each way, three times.
    CGPoint at = view->layer()->position();
    // The animation moves only the presentation layer, which is what appears on screen. The model
    // position must stay put, so it was noted beforehand and is compared again at the end.
    ToolBox::shakeAnimationForView(view);
    std::vector<CGFloat> xs;
    // Sixty steps of 0.01 s cover 0.6 s, while the shake lasts 0.48 s, so the last samples fall
    // after its end.
    for (int step = 0; step < 60; ++step) {
        NSRunLoop::mainRunLoop()->advance(0.01);
        xs.push_back(view->layer()->presentationLayer()->position().x - at.x);
        EXPECT_EQ(view->layer()->presentationLayer()->position().y, at.y);
    }
    // Samples can miss the turning points. At even speed one swing covers 20 points in 0.08 s, or
    // 2.5 points per sample, so the nearest sample may be up to 1.25 short; 1.5 allows for that.
    EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), -10, 1.5);
    EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 10, 1.5);
    EXPECT_NEAR(xs.back(), 0, 1e-9);  // over after 3 x 0.16 s, back at the model position
    EXPECT_EQ(view->layer()->position(), at);
    ToolBox::shakeAnimationForView(nullptr);
}

TEST(ToolBoxViews, AttributedLabels) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(kFrame);
    label->setText("Price 99 now 59");
    auto bold = UIFont::boldSystemFontOfSize(20);
    // In "Price 99 now 59" the "59" begins at index 13. Index 0 lies outside the match and must
    // keep its other font.
    viewsBox().setAttributedLabel(label, "59", bold);
    EXPECT_EQ(label->attributedText().attribute(NSFontAttributeName, 13).objectAs<UIFont>(), bold);
    EXPECT_NE(label->attributedText().attribute(NSFontAttributeName, 0).objectAs<UIFont>(), bold);

    viewsBox().setAttributedCenterLineLabel(label, "99");
    // Receives the stretch of text over which the strikethrough value stays the same, which shows
    // how far the line reaches.
    NSRange struck;
    EXPECT_EQ(label->attributedText().attribute(NSStrikethroughStyleAttributeName, 6, &struck).integerValue(),
              NSUnderlineStyleSingle);
    // Index 6 is the first digit of "99", and the line must cover just those two characters.
    EXPECT_EQ(struck.length, 2u);
    // Without a substring the whole text is struck through. The range must then span all 15
    // characters, even though the font changes at index 13.
    viewsBox().setAttributedCenterLineLabel(label);
    label->attributedText().attribute(NSStrikethroughStyleAttributeName, 0, &struck);
    EXPECT_EQ(struck.length, label->attributedText().length());

    // No spacing is passed, so the expected 3 is the toolbox's own default. It is stored in a
    // paragraph style on the text.
    viewsBox().setLineSpaceWithString(label);
    auto style = label->attributedText().attribute(NSParagraphStyleAttributeName, 3).objectAs<NSParagraphStyle>();
    ASSERT_TRUE(style);
    EXPECT_EQ(style->lineSpacing(), 3);
    // The unary plus turns each captureless lambda into a plain function pointer. Two lambdas have
    // different types, so without it they could not share one initializer list.
    for (auto* call : {+[] { viewsBox().setAttributedCenterLineLabel(nullptr); }, +[] { viewsBox().setLineSpaceWithString(nullptr); }})
        call();
}

// The arguments are the text, the width available and the system font size. A tolerance of 1 point
// leaves room for rounding the measured height.
TEST(ToolBoxViews, HeightForString) {
    CGFloat one = viewsBox().heightForString("Front door", 300, 14);
    EXPECT_NEAR(one, UIFont::systemFontOfSize(14)->lineHeight(), 1);
    // At a width of 60 the sentence has to wrap, and more than twice the single height means at
    // least three lines.
    EXPECT_GT(viewsBox().heightForString("Front door camera in the hall by the stairs", 60, 14), 2 * one);
    // Empty text measures exactly 0, not the height of one blank line.
    EXPECT_EQ(viewsBox().heightForString("", 300, 14), 0);
}

// For tests that need something on screen. The base class supplies the window, and each test
// installs its own root controller in it.
class ToolBoxScreens : public ToolBoxTest::WindowFixture {};

TEST_F(ToolBoxScreens, AlertOnTheTopController) {
    auto page = NSNew<UIViewController>();
    window->setRootViewController(page);
    viewsBox().showAlertWithMes("Saved");
    // The toolbox is given no controller, so it must find the topmost one itself. The alert is
    // then reachable as the one presented by the page.
    auto alert = std::dynamic_pointer_cast<UIAlertController>(page->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Saved");
    // The text goes into the title, and the message stays empty.
    EXPECT_EQ(alert->message(), "");
    ASSERT_EQ(alert->actions().size(), 1u);
    // Button titles are compared with the localized lookup rather than fixed words, so the test
    // doesn't depend on the language.
    EXPECT_EQ(alert->actions()[0]->title(), NSLocalizedString("msg_filter_submit_btn", ""));
    EXPECT_EQ(alert->actions()[0]->style(), UIAlertActionStyleCancel);
    page->dismissViewControllerAnimated(false);
}

TEST_F(ToolBoxScreens, PermissionAlertsOfferTheSettings) {
    auto page = NSNew<UIViewController>();
    window->setRootViewController(page);
    viewsBox().audioAuthAlertView();
    auto alert = std::dynamic_pointer_cast<UIAlertController>(page->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), NSLocalizedString("langue_Open_Picrophone_P_M", ""));
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0]->title(), NSLocalizedString("langue_Open_Now", ""));
    EXPECT_EQ(alert->actions()[1]->title(), NSLocalizedString("msg_filter_cancel_btn", ""));
    EXPECT_EQ(alert->actions()[1]->style(), UIAlertActionStyleCancel);
    // Stands in for a tap on the first button, the one that leads to the settings.
    EXPECT_TRUE(alert->selectAction(alert->actions()[0]));
    // Lets a second pass on the main run loop, so that work set off by the tap is done before the
    // opened URLs are read and the next alert is presented on the same page.
    NSRunLoop::mainRunLoop()->advance(1);
    auto& opened = UIApplication::sharedApplication()->openedURLs();
    // The count is exact, so the list of opened URLs has to be empty when this test begins.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->absoluteString(), UIApplicationOpenSettingsURLString);

    viewsBox().addressBookAuthAlertView();
    alert = std::dynamic_pointer_cast<UIAlertController>(page->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), NSLocalizedString("langue_Open_Book_P_M", ""));
    page->dismissViewControllerAnimated(false);
}

TEST_F(ToolBoxScreens, NavigationBarLines) {
    auto stack = NSAlloc<UINavigationController>();
    stack->initWithRootViewController(NSNew<UIViewController>());
    window->setRootViewController(stack);
    auto bar = stack->navigationBar();
    // Starting from an opaque bar tells the two calls apart: removeNavigationBarLine must leave it
    // opaque, and changeNavTransparency must make it translucent.
    bar->setTranslucent(false);
    viewsBox().removeNavigationBarLine(stack);
    EXPECT_TRUE(bar->backgroundImageForBarMetrics(UIBarMetricsDefault));
    EXPECT_TRUE(bar->shadowImage());
    EXPECT_FALSE(bar->isTranslucent());
    viewsBox().changeNavTransparency(stack);
    EXPECT_TRUE(bar->isTranslucent());

    // Builds bar > outer > (inner, plain). Only an image view nested inside a subview of the bar
    // is to be hidden: outer is an image view but a direct child, and plain is nested but not an
    // image view.
    auto outer = NSNew<UIImageView>(), inner = NSNew<UIImageView>();
    auto plain = NSNew<UIView>();
    outer->addSubview(inner);
    outer->addSubview(plain);
    bar->addSubview(outer);
    viewsBox().hiddenNavgationBarBottomLine(stack);
    EXPECT_TRUE(inner->isHidden());
    EXPECT_FALSE(plain->isHidden());
    EXPECT_FALSE(outer->isHidden());
    outer->removeFromSuperview();
    viewsBox().removeNavigationBarLine(nullptr);
}

TEST_F(ToolBoxScreens, ScreenAndViewShots) {
    auto page = NSNew<UIViewController>();
    window->setRootViewController(page);
    page->view()->setBackgroundColor(UIColor::redColor());
    // Lays the page out now, so that its view has its full size when the screen is captured.
    window->layoutIfNeeded();
    auto screen = viewsBox().getCurrentScreenShot();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->size(), CGSizeMake(375, 667));
    EXPECT_EQ(screen->scale(), 2);
    // pixelAt counts in pixels, so at scale 2 this is the point (50, 150). A Pixel lists alpha,
    // red, green and blue in that order.
    EXPECT_EQ(pixelAt(screen, 100, 300), (Pixel{255, 255, 0, 0}));

    auto view = NSAlloc<UIView>();
    view->initWithFrame(CGRectMake(0, 0, 40, 20));
    view->setBackgroundColor(UIColor::blueColor());
    auto shot = viewsBox().getCurrentViewShot(view);
    ASSERT_TRUE(shot);
    EXPECT_EQ(shot->size(), CGSizeMake(40, 20));
    EXPECT_EQ(shot->scale(), 2);
    auto flat = ToolBox::imageFromView(view);
    ASSERT_TRUE(flat);
    EXPECT_EQ(flat->scale(), 1);
    // At scale 1 the 40 x 20 view gives 40 x 20 pixels, so (39, 19) is the very last one: the
    // drawing must reach the far corner.
    EXPECT_EQ(pixelAt(flat, 39, 19), (Pixel{255, 0, 0, 255}));

    // The rectangle covers the left 10 points of the view. Pixel x 5 falls inside it and x 30
    // outside, whether the shot has scale 1 or 2.
    auto inner = viewsBox().getCurrentInnerViewShot(view, CGRectMake(0, 0, 10, 20));
    ASSERT_TRUE(inner);
    EXPECT_EQ(pixelAt(inner, 5, 10), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(inner, 30, 10).a, 0);  // outside the rectangle: nothing drawn

    auto scroll = NSAlloc<UIScrollView>();
    scroll->initWithFrame(CGRectMake(0, 0, 50, 50));
    // The content is four times as tall as the visible 50 points. The shot must show all of it,
    // and the non-zero offset below proves that the scroll position is restored.
    scroll->setContentSize(CGSizeMake(50, 200));
    scroll->setContentOffset(CGPointMake(0, 60));
    auto whole = viewsBox().getCurrentScrollviewShot(scroll);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->size(), CGSizeMake(50, 200));
    EXPECT_EQ(scroll->frame(), CGRectMake(0, 0, 50, 50));  // put back
    EXPECT_EQ(scroll->contentOffset(), CGPointMake(0, 60));
    EXPECT_FALSE(viewsBox().getCurrentViewShot(nullptr));
}

TEST(ToolBoxImages, RedrawClipAndCombine) {
    // A shape: the left half opaque, the right half clear.
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(4, 2), false, 1);
    CGContextSetFillColorWithColor(UIGraphicsGetCurrentContext(), UIColor::blackColor()->CGColor());
    CGContextFillRect(UIGraphicsGetCurrentContext(), CGRectMake(0, 0, 2, 2));
    auto shape = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    // Only the alpha of the shape counts; its black is replaced by green. At scale 2 the result is
    // 8 x 4 pixels with the edge at x 4, so x 1 is green and x 7 stays clear.
    auto green = viewsBox().imageRedrawWithColor(UIColor::greenColor(), shape);
    ASSERT_TRUE(green);
    EXPECT_EQ(green->size(), CGSizeMake(4, 2));
    EXPECT_EQ(green->scale(), 2);  // the screen's
    EXPECT_EQ(pixelAt(green, 1, 1), (Pixel{255, 0, 255, 0}));
    EXPECT_EQ(pixelAt(green, 7, 1).a, 0);
    EXPECT_FALSE(viewsBox().imageRedrawWithColor(nullptr, shape));

    // The source has scale 2, but the result comes out at scale 1, so 10 x 5 points are also 10 x
    // 5 pixels.
    auto clipped = viewsBox().clipImage(solid(CGSizeMake(40, 40), UIColor::redColor(), 2), CGSizeMake(10, 5));
    ASSERT_TRUE(clipped);
    EXPECT_EQ(clipped->size(), CGSizeMake(10, 5));
    EXPECT_EQ(clipped->scale(), 1);
    EXPECT_FALSE(viewsBox().clipImage(nullptr, CGSizeMake(10, 5)));

    auto base = solid(CGSizeMake(20, 20), UIColor::whiteColor());
    auto badge = solid(CGSizeMake(4, 4), UIColor::blueColor());
    // The last argument is the distance of the badge from the top. The three pixels read below lie
    // inside the badge, above it and to its left.
    auto both = viewsBox().combine(base, badge, 10);
    ASSERT_TRUE(both);
    EXPECT_EQ(both->size(), CGSizeMake(20, 20));
    // Centred horizontally (x 8 to 12), from y 10: in pixels of scale 2, x 16 to 24, y 20 to 28.
    EXPECT_EQ(pixelAt(both, 20, 24), (Pixel{255, 0, 0, 255}));
    EXPECT_EQ(pixelAt(both, 20, 10), (Pixel{255, 255, 255, 255}));
    EXPECT_EQ(pixelAt(both, 10, 24), (Pixel{255, 255, 255, 255}));
    // The badge is optional and the base is not: without a badge there is still a picture, without
    // a base there is none.
    EXPECT_TRUE(viewsBox().combine(base, nullptr, 0));
    EXPECT_FALSE(viewsBox().combine(nullptr, badge, 0));
}

TEST(ToolBoxImages, NamedBlurs) {
    auto picture = solid(CGSizeMake(40, 30), UIColor::redColor());
    auto soft = viewsBox().blurWithOriginalImage(picture, "CIGaussianBlur", 2);
    ASSERT_TRUE(soft);
    EXPECT_EQ(soft->scale(), 1);
    // With a deviation of 2 each side grows by 6: 40 + 12 = 52 and 30 + 12 = 42. Pixel (26, 21) is
    // the centre, where the red is still solid, while the outer edge has nearly faded out.
    EXPECT_EQ(soft->size(), CGSizeMake(52, 42));  // the blur reaches 3 deviations past every side
    EXPECT_EQ(pixelAt(soft, 26, 21), (Pixel{255, 255, 0, 0}));
    EXPECT_LT(pixelAt(soft, 0, 21).a, 40);
    auto boxed = viewsBox().blurWithOriginalImage(picture, "CIBoxBlur", 3);
    ASSERT_TRUE(boxed);
    // The box blur grows by its radius only: 40 + 2 x 3 = 46 and 30 + 2 x 3 = 36.
    EXPECT_EQ(boxed->size(), CGSizeMake(46, 36));
    auto median = viewsBox().blurWithOriginalImage(picture, "CIMedianFilter", 50);  // no radius for the median
    ASSERT_TRUE(median);
    EXPECT_EQ(median->size(), CGSizeMake(40, 30));
    // A filter name that is empty or unknown gives no image instead of the unchanged picture.
    EXPECT_FALSE(viewsBox().blurWithOriginalImage(picture, "", 2));
    EXPECT_FALSE(viewsBox().blurWithOriginalImage(picture, "CINoSuchFilter", 2));
    EXPECT_FALSE(viewsBox().blurWithOriginalImage(nullptr, "CIGaussianBlur", 2));
}

// The type is decided by the leading bytes alone. RIFF is a container shared by several formats,
// so WebP also needs "WEBP" at bytes 8 to 11, which takes at least 12 bytes. The RIFF cases pass
// an explicit length because they contain zero bytes, at which a plain literal would end.
TEST(ToolBoxImages, ContentTypeByFirstBytes) {
    struct Case {
        std::string bytes;
        std::optional<std::string> type;
    } cases[] = {
        {"GIF89a", "gif"},
        {"II*\0", "tiff"},
        {"MM\0*", "tiff"},
        {"\x89PNG\r\n", "png"},
        {"\xFF\xD8\xFF", "jpeg"},
        {std::string("RIFF\x10\0\0\0WEBP", 12), "webp"},
        {std::string("RIFF\x10\0\0\0WAVE", 12), std::nullopt},
        {std::string("RIFF\x10\0\0\0WEB", 11), std::nullopt},
        {"RIFF", std::nullopt},  // too short for a WebP header
        {"BM", std::nullopt},
        {"", std::nullopt},
    };
    for (auto& c : cases)
        EXPECT_EQ(viewsBox().contentTypeForImageData(NSData::dataWithString(c.bytes)), c.type) << c.bytes;
}

TEST(ToolBoxImages, ImagesFromFileURLsOnly) {
    // Must be created before NSHomeDirectory is read, so that the picture is written under the
    // temporary home.
    NimbravaTest::ScopedTemporaryHome home;
    std::string path = NSHomeDirectory() + "/red.png";
    auto png = UIImagePNGRepresentation(solid(CGSizeMake(3, 3), UIColor::redColor()));
    ASSERT_TRUE(png);
    ASSERT_TRUE(png->writeToFile(path, true));
    // The function takes the text of a URL, not a path, hence the round trip through NSURL.
    auto image = ToolBox::getImageFromURL(NSURL::fileURLWithPath(path)->absoluteString());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), CGSizeMake(3, 3));
    // A web address is refused for its scheme, even though it names a PNG.
    EXPECT_FALSE(ToolBox::getImageFromURL("https://example.com/red.png"));
    EXPECT_FALSE(ToolBox::getImageFromURL(NSURL::fileURLWithPath(path + ".missing")->absoluteString()));
    EXPECT_FALSE(ToolBox::getImageFromURL(""));
}

TEST(ToolBoxDevice, MachineBundleAndScreen) {
    auto process = NSProcessInfo::processInfo();
    // The process info is shared, so the real identifier is saved here and put back after the
    // loop. The loop uses EXPECT, which doesn't leave the test early and skip that step.
    std::string machine = process->machineIdentifier();
    // The version is the number between "iPhone" and the comma: "iPhone14,2" gives 14. Other
    // devices, a missing number or a letter in its place give 0.
    struct Case {
        const char* machine;
        NSInteger version;
    } cases[] = {{"iPhone14,2", 14}, {"iPhone9,1", 9}, {"iPad13,4", 0}, {"x86_64", 0}, {"iPhone", 0}, {"iPhoneX,1", 0}};
    for (auto& c : cases) {
        process->setMachineIdentifier(c.machine);
        EXPECT_EQ(viewsBox().getCurrentiPhoneVersion(), c.version) << c.machine;
    }
    process->setMachineIdentifier(machine);

    EXPECT_EQ(viewsBox().getAppName(), NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleDisplayName").stringValue());
    // Two missing values would compare equal above, so the name must also be non-empty.
    EXPECT_FALSE(viewsBox().getAppName().empty());
    EXPECT_EQ(viewsBox().getAppVersion(),
              NSBundle::mainBundle()->objectForInfoDictionaryKey("CFBundleShortVersionString").stringValue());
    EXPECT_EQ(viewsBox().getScreenScale(), 2);
    EXPECT_EQ(viewsBox().largeTitleHeight(), 52);
    // Neither result is checked; the two calls only have to return.
    viewsBox().getRandomColor();
    viewsBox().checkNetStatus();
}

TEST(ToolBoxDevice, CallingTheService) {
    auto application = UIApplication::sharedApplication();
    // The list of opened URLs belongs to the shared application, so it is cleared before the exact
    // count and again afterwards for later tests.
    application->resetForTesting();
    // Only the first call may open anything: the second number is empty, and the third is an
    // integer rather than a string.
    viewsBox().contactServiceWithPhoneNumber(PlistValue("4008001234"));
    viewsBox().contactServiceWithPhoneNumber(PlistValue(""));
    viewsBox().contactServiceWithPhoneNumber(PlistValue(4008001234LL));
    ASSERT_EQ(application->openedURLs().size(), 1u);
    EXPECT_EQ(application->openedURLs()[0]->absoluteString(), "telprompt://4008001234");
    application->resetForTesting();
}

TEST(ToolBoxDevice, SoundsAndVibration) {
    // The playback record is global, and earlier sounds would upset the exact counts below.
    AudioServicesClearPlaybackRecord();
    ToolBox::phoneVibrate();
    auto record = AudioServicesPlaybackRecord();
    ASSERT_EQ(record.size(), 1u);
    EXPECT_EQ(record[0].soundID, kSystemSoundID_Vibrate);

    // The shipped bundle has no "sound.caf": no sound, no crash.
    EXPECT_EQ(ToolBox::creatSoundId(), 0u);
    ToolBox::removeSystemSound();
    // The single entry is still the vibration.
    EXPECT_EQ(AudioServicesPlaybackRecord().size(), 1u) << "nothing played";

    std::string folder = NimbravaTest::makeTemporaryDirectory();
    NimbravaTest::writeFile(folder + "/Info.json", R"({"CFBundleDisplayName": "Nimbrava"})");
    NimbravaTest::writeFile(folder + "/sound.caf", "caff");
    // Points the resource lookup at the temporary folder until the end of the test, so the sound
    // file written above is found from here on.
    DateTest::ScopedEnvironment resources("NIMBRAVA_RESOURCES", folder);
    SystemSoundID first = ToolBox::creatSoundId(), second = ToolBox::creatSoundId();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);  // a new one per call
    AudioServicesPlaySystemSound(first);
    // The path recorded for the played ID proves that it was made from this file.
    EXPECT_EQ(AudioServicesPlaybackRecord().back().path, folder + "/sound.caf");
    ToolBox::removeSystemSound();
    // Each call made its own ID, so the test disposes of both.
    AudioServicesDisposeSystemSoundID(first);
    AudioServicesDisposeSystemSoundID(second);
}

TEST(ToolBoxDevice, ContactsAreReadOnlyWithAccess) {
    CNContactStore::resetAuthorizationForTesting();
    CNContactStore::setContactsForTesting({CNContact::contactWithGivenName("Wei", "Zhang"),
                                 CNContact::contactWithGivenName("Li", "Wang")});
    // Two contacts are in the store, but access has not been granted yet, so the count must be 0.
    // The same store gives 2 once access is authorized.
    EXPECT_EQ(viewsBox().loadContact(), 0);
    CNContactStore::setAuthorizationStatusForTesting(CNAuthorizationStatusAuthorized);
    EXPECT_EQ(viewsBox().loadContact(), 2);
    // The authorization is shared state, so it is reset to keep the grant from reaching other
    // tests.
    CNContactStore::resetAuthorizationForTesting();
}

}  // namespace
