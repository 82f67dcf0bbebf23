/*
 * Presents a crop page modally over a root controller and checks its layout, the image it hands
 * back and how it closes. Pictures are drawn with a green rectangle on red, placed where the crop
 * frame should fall, so pixels of the result show which region was cut. The fixture's crop block
 * stores the result and counts calls. Presenting and dismissing take time, so tests advance the
 * run loop before they look at frames or at the presented controller.
 */
#include <gtest/gtest.h>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/controls/SACropImageViewController.h"
#include "ImageDrawing.h"
#include "support/GeometryPrinters.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

using namespace ImageDrawing;
using namespace NimbravaTest;

namespace {

// A red picture with a green rectangle.
UIImage::Ptr greenOnRedPicture(CGSize size, CGRect green) {
    // The red fill has to come first, as the green one paints over it. An empty green rectangle
    // leaves a plain red picture.
    return drawn(size, [&](CGContextRef c) {
        fill(c, CGRectMake(0, 0, size.width, size.height), UIColor::redColor());
        fill(c, green, UIColor::greenColor());
    });
}

class SACropImageViewControllerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    SACropImageViewControllerTest() { whiteWindow = false; }
    void SetUp() override {
        root->view()->setBackgroundColor(UIColor::grayColor());
        // The root controller is assigned before the base SetUp runs, so that it is in place when
        // the window is prepared.
        rootViewController = root;
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        // Some tests end right after asking the page to close; this lets the dismissal finish
        // while the window still exists.
        loop->advance(1);
        KeyWindowTest::TearDown();
        // The screen is shared by the whole process, so a size changed by one test would carry
        // over into the next.
        UIScreen::mainScreen()->resetToDefaults();
    }
    // Over the full screen, as the code scanner presents it.
    SACropImageViewController::Ptr present(const UIImage::Ptr& image) {
        auto page = NSNew<SACropImageViewController>();
        page->setModalPresentationStyle(UIModalPresentationOverFullScreen);
        // The image and the block are set before the page is presented, so both are there when its
        // view is loaded and shown.
        page->setPrepareImage(image);
        page->setCropImageBlock([this](const UIImage::Ptr& cut) {
            ++crops;
            cropped = cut;
        });
        root->presentViewController(page, true);
        // The presentation is animated. Time has to pass and layout has to run before frames can
        // be compared.
        loop->advance(1);
        window->layoutIfNeeded();
        return page;
    }
    UIViewController::Ptr root = NSNew<UIViewController>();
    int crops = 0;
    UIImage::Ptr cropped;
};

TEST_F(SACropImageViewControllerTest, ThePageLaysOutTitleCropViewAndBar) {
    auto page = present(greenOnRedPicture(CGSizeMake(400, 200), CGRectZero));
    ASSERT_EQ(root->presentedViewController(), page);
    auto pageView = page->view();
    // Colours are compared through CGColor because EXPECT_EQ on two UIColor pointers would compare
    // identity, not the colour.
    EXPECT_EQ(pageView->backgroundColor()->CGColor(), UIColor::whiteColor()->CGColor());
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);

    auto crop = page->cropImageView();
    EXPECT_EQ(crop->superview(), pageView);
    // The crop view fills the 623 points above the 44-point bar. The white title lies over its
    // black background, although both are direct children of the page's view.
    EXPECT_EQ(crop->frame(), CGRectMake(0, 0, 375, 667 - 44));
    EXPECT_EQ(crop->backgroundColor()->CGColor(), UIColor::blackColor()->CGColor());
    EXPECT_DOUBLE_EQ(crop->cropAspectRatio(), 1);
    EXPECT_DOUBLE_EQ(crop->initialScaleFactor(), 0.8);
    EXPECT_FALSE(crop->showMidLines());
    EXPECT_FALSE(crop->showCrossLines());
    EXPECT_TRUE(crop->needScaleCrop());
    EXPECT_FALSE(crop->cornerBorderInImage());
    EXPECT_DOUBLE_EQ(crop->cropAreaCornerWidth(), 44);
    EXPECT_DOUBLE_EQ(crop->cropAreaCornerHeight(), 44);
    EXPECT_DOUBLE_EQ(crop->minSpace(), 30);
    EXPECT_DOUBLE_EQ(crop->cropAreaCornerLineWidth(), 6);
    EXPECT_DOUBLE_EQ(crop->cropAreaBorderLineWidth(), 4);
    EXPECT_DOUBLE_EQ(crop->cropAreaMidLineWidth(), 20);
    EXPECT_DOUBLE_EQ(crop->cropAreaMidLineHeight(), 6);
    EXPECT_DOUBLE_EQ(crop->cropAreaCrossLineWidth(), 4);

    auto title = page->titleLab();
    EXPECT_EQ(title->superview(), pageView);
    EXPECT_EQ(title->text(), "Crop");
    EXPECT_DOUBLE_EQ(title->font()->pointSize(), 17);
    EXPECT_EQ(title->textColor()->CGColor(), UIColor::whiteColor()->CGColor());
    EXPECT_NEAR(CGRectGetMidX(title->frame()), 187.5, 0.5);
    EXPECT_DOUBLE_EQ(title->frame().origin.y, lvAdaptedWidth(12));

    auto cancel = page->deleteBtn(), sure = page->shareBtn();
    EXPECT_EQ(cancel->titleForState(UIControlStateNormal), "Cancel");
    EXPECT_EQ(sure->titleForState(UIControlStateNormal), "OK");
    EXPECT_EQ(cancel->titleColorForState(UIControlStateNormal)->CGColor(),
              LVColor::lv_colorWithHexString("#333333")->CGColor());
    EXPECT_EQ(sure->titleColorForState(UIControlStateNormal)->CGColor(),
              LVColor::lv_colorWithHexString("#46B2FF")->CGColor());
    EXPECT_DOUBLE_EQ(sure->titleLabel()->font()->pointSize(), 17);
    auto bar = cancel->superview();
    ASSERT_TRUE(bar);
    EXPECT_EQ(bar->frame(), CGRectMake(0, 667 - 44, 375, 44));
    // The two buttons share the bar equally, 375 / 2 = 187.5 points each.
    EXPECT_EQ(cancel->frame(), CGRectMake(0, 0, 187.5, 44));
    EXPECT_EQ(sure->frame(), CGRectMake(187.5, 0, 187.5, 44));
    // Negative insets enlarge a rectangle in UIKit's convention, here by 8 points on each side.
    EXPECT_EQ(LVButton::lv_touchAreaInsets(sure), UIEdgeInsetsMake(-8, -8, -8, -8));

    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SACropImageViewController-375x667.png")));
}

TEST_F(SACropImageViewControllerTest, ConfirmingHandsOverTheCentredSquareAndCloses) {
    // 400 × 200 shown 375 × 187.5: the frame's 0.8 of the height is the middle 160 × 160 pixels.
    auto page = present(greenOnRedPicture(CGSizeMake(400, 200), CGRectMake(120, 20, 160, 160)));
    // A real touch is sent here, so the wiring from button to action is covered too; other tests
    // call the action directly.
    UIEventInjector(window).tap(page->shareBtn());
    EXPECT_EQ(crops, 1);
    ASSERT_TRUE(cropped);
    EXPECT_EQ(pixelWidth(cropped), 160u);
    EXPECT_EQ(pixelHeight(cropped), 160u);
    // The scale is 375 / 400 = 0.9375 and the frame is 0.8 × 187.5 = 150 points, which is 150 /
    // 0.9375 = 160 pixels. The green area is exactly that square, so a crop shifted by one pixel
    // would show red in a corner.
    for (auto [x, y] : {std::pair{0, 0}, {159, 0}, {0, 159}, {159, 159}, {80, 80}})
        EXPECT_TRUE(pixelAt(cropped, x, y).near(kGreen, 0)) << x << "," << y << " " << pixelAt(cropped, x, y);
    loop->advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SACropImageViewControllerTest, WideAndTallPicturesBothGiveSquares) {
    struct Case {
        CGSize size;
        CGRect green;
        // The frame's side is 0.8 of the picture's shorter side: 160 for 400 × 200 and 240 for 300
        // × 900. The tall picture is limited by the height, and its scale of 623 / 900 is not a
        // round number, so the side may be off by one pixel.
        size_t side;
    } cases[] = {{{400, 200}, {120, 20, 160, 160}, 160}, {{300, 900}, {30, 330, 240, 240}, 240}};
    for (const auto& c : cases) {
        auto page = present(greenOnRedPicture(c.size, c.green));
        page->shareBtnAction();
        ASSERT_TRUE(cropped);
        EXPECT_EQ(pixelWidth(cropped), pixelHeight(cropped)) << c.size.width;
        EXPECT_NEAR(double(pixelWidth(cropped)), double(c.side), 1) << c.size.width;
        EXPECT_TRUE(pixelAt(cropped, int(c.side / 2), int(c.side / 2)).near(kGreen, 0));
        loop->advance(1);
        EXPECT_FALSE(root->presentedViewController());
        // Without this reset, a second round that delivered no image would still find the first
        // round's crop.
        cropped = nullptr;
    }
}

TEST_F(SACropImageViewControllerTest, CancelTellsTheCancelBlockAndCloses) {
    auto page = present(greenOnRedPicture(CGSizeMake(100, 100), CGRectZero));
    int cancels = 0;
    // The block is set after the page is on screen, so the page has to look it up when the button
    // is tapped.
    page->setCancelBlock([&] { ++cancels; });
    UIEventInjector(window).tap(page->deleteBtn());
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(crops, 0);
    loop->advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(SACropImageViewControllerTest, EitherButtonClosesWithoutBlocks) {
    // No block is set in either round, and the page must still close. It is presented without
    // animation, so a layout pass is enough before the action.
    for (bool confirm : {false, true}) {
        auto page = NSNew<SACropImageViewController>();
        page->setPrepareImage(greenOnRedPicture(CGSizeMake(50, 50), CGRectZero));
        root->presentViewController(page, false);
        window->layoutIfNeeded();
        confirm ? page->shareBtnAction() : page->deleteBtnAction();
        loop->advance(1);
        EXPECT_FALSE(root->presentedViewController()) << confirm;
    }
}

TEST_F(SACropImageViewControllerTest, WithAHomeIndicatorTheBarSitsAboveIt) {
    // The window is hidden, resized to the new screen and shown again before the page is
    // presented, so the page is laid out for the taller screen from the start.
    window->setHidden(true);
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 812));
    window->setFrame(UIScreen::mainScreen()->bounds());
    window->makeKeyAndVisible();
    auto page = present(greenOnRedPicture(CGSizeMake(400, 200), CGRectZero));
    auto bar = page->deleteBtn()->superview();
    EXPECT_DOUBLE_EQ(lvTabbarSafeBottomMargin(), 34);
    // The bar ends at 812 - 34 = 778, above the bottom margin, and the crop view ends where the
    // bar begins.
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(bar->frame()), 812 - 34);
    EXPECT_DOUBLE_EQ(CGRectGetMaxY(page->cropImageView()->frame()), bar->frame().origin.y);
    EXPECT_EQ(page->view()->backgroundColor()->CGColor(), UIColor::whiteColor()->CGColor());
    page->deleteBtnAction();
}

}  // namespace
