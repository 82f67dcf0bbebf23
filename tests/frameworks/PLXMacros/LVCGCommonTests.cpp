/*
 * Checks the screen, inset, bitmap and content-mode helpers against literal tables and recomputed
 * formulas. The screen tests set a simulated screen through the fixture, with size, orientation,
 * scale and status bar, then call the helpers, which read that state back. Two helpers keep the
 * first value they read for the rest of the process, so one test alone calls them and sets its
 * screen beforehand. The bitmap tests draw into real contexts and look at the raw bytes, and the
 * gravity and fitting tests need no screen at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSRunLoop.h"
#include "PLXMacros/LVCGCommon.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/TestSupport.h"
#include "MacrosTestSupport.h"

namespace {

using MacrosTest::ScreenTest;

// ---- Portrait metrics and scaling ----

struct ScreenCase {
    CGSize portrait;
    UIInterfaceOrientation orientation;
};

// Labels a failing combination in the trace, for example "375x667 orientation 1". The casts drop
// any fraction of the size.
std::string describe(const ScreenCase& c) {
    return std::to_string(int(c.portrait.width)) + "x" + std::to_string(int(c.portrait.height)) + " orientation " +
           std::to_string(int(c.orientation));
}

// Adds nothing to the base fixture, which supplies setScreen, setSystemVersion and the run loop
// used below. It gives these tests a suite name of their own.
class ScreenMetrics : public ScreenTest {};

// Runs three sizes through five orientations, 15 screens in all, and recomputes the expected value
// for each. The portrait width and height must come out the same however the device is turned.
TEST_F(ScreenMetrics, PortraitSizeAndScalingOnEverySizeAndOrientation) {
    const CGSize sizes[] = {{375, 667}, {414, 896}, {320, 568}};
    // 0 is the undetermined orientation: the bounds stay as they are and the shorter side is the width.
    const UIInterfaceOrientation orientations[] = {UIInterfaceOrientationPortrait, UIInterfaceOrientationPortraitUpsideDown,
                                                   UIInterfaceOrientationLandscapeRight, UIInterfaceOrientationLandscapeLeft,
                                                   UIInterfaceOrientationUnknown};
    // The design value is rounded up in single precision before scaling: 16.0000001 is 16 as a float.
    const CGFloat designValues[] = {12.3, 10, 16, 16.0000001, -2.5, 0, 0.01};
    for (CGSize size : sizes)
        for (auto orientation : orientations) {
            ScreenCase c{size, orientation};
            setScreen(size, orientation);
            SCOPED_TRACE(describe(c));
            CGRect bounds = lvScrentBounds();
            // The undetermined orientation falls on the portrait side here, so its bounds are
            // expected unswapped.
            bool landscape = orientation == UIInterfaceOrientationLandscapeLeft ||
                             orientation == UIInterfaceOrientationLandscapeRight;
            // For 375 x 667 in landscape the bounds are 667 wide, while lvScreenWidth() on the
            // next line is still 375.
            EXPECT_EQ(bounds.size.width, landscape ? size.height : size.width);
            EXPECT_EQ(lvScreenWidth(), size.width);
            EXPECT_EQ(lvScreenHeight(), size.height);
            // The ratios are taken against a 375 x 667 canvas, so that size gives 1 for both. The
            // two ratios are independent: 414 x 896 gives 1.104 across and about 1.343 down.
            EXPECT_DOUBLE_EQ(lvScreenWidthRatio(), size.width / 375);
            EXPECT_DOUBLE_EQ(lvScreenHeightRatio(), size.height / 667);
            for (CGFloat v : designValues) {
                // The cast to float has to come before ceil. Floats near 16 lie about 0.000001 to
                // 0.000002 apart, so 16.0000001 becomes 16 and stays there, whereas ceil on the
                // double would give 17. The other values show the direction: 12.3 becomes 13, -2.5
                // becomes -2 and 0.01 becomes 1.
                CGFloat rounded = std::ceil(float(v));
                EXPECT_DOUBLE_EQ(lvAdaptedWidth(v), size.width / 375 * rounded) << v;
                EXPECT_DOUBLE_EQ(lvAdaptedHeight(v), size.height / 667 * rounded) << v;
            }
        }
}

// Uses literal results where the sweep above repeats the formula, so a mistake shared by formula
// and helper would show here. For 320 x 568 and 16 the width is 320 / 375 x 16 = 13.653333 and the
// height 568 / 667 x 16 = 13.625187.
TEST_F(ScreenMetrics, ScaledValuesAreNotRounded) {
    struct Case {
        CGSize portrait;
        CGFloat value;
        CGFloat width, height;
    } cases[] = {
        {{375, 667}, 12.3, 13, 13},          // the design value rounds up, the canvas scale is 1
        {{375, 667}, -2.5, -2, -2},          // towards plus infinity
        {{414, 896}, 10, 11.04, 13.433283},  // 414 / 375 x 10; 896 / 667 x 10
        {{320, 568}, 16, 13.653333, 13.625187},
    };
    for (const auto& c : cases) {
        // Landscape is chosen on purpose: the results must still come from the portrait sides.
        setScreen(c.portrait, UIInterfaceOrientationLandscapeLeft);
        EXPECT_NEAR(lvAdaptedWidth(c.value), c.width, 1e-6) << c.value;
        EXPECT_NEAR(lvAdaptedHeight(c.value), c.height, 1e-6) << c.value;
    }
    setScreen({414, 896});
    EXPECT_DOUBLE_EQ(lvScreenWidthRatio(), 1.104);
    // 10 x 1.104 is 11.04. Rounding applies to the design value and not to the product, so 11
    // would be wrong.
    EXPECT_NE(lvAdaptedWidth(10), 11);
}

TEST_F(ScreenMetrics, AdaptedFontIsHeitiAtTheScaledSize) {
    setScreen({414, 896});
    // 13.2 rounds up to 14, and 14 x 414 / 375 gives a point size of 15.456.
    auto font = lvAdaptedFontSize(13.2);  // 14 scaled, not rounded afterwards
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->familyName(), "Heiti SC");
    EXPECT_NEAR(font->pointSize(), 414.0 / 375 * 14, 1e-9);
}

// ---- Bars ----

TEST_F(ScreenMetrics, BarHeightsFollowTheStatusBar) {
    // The expected columns depend on each other: withNavigationBar is height + 44, and
    // bottomMargin is tabBar - 49, so 83 goes with 34 and 49 with 0. The rows at 20 and 20.5
    // enclose the limit: a bar of 20 still means a home button, and anything listed above it means
    // a home indicator.
    struct Case {
        const char* name;
        CGSize portrait;
        CGFloat statusBar;  // negative: hidden
        CGFloat height, withNavigationBar, tabBar, bottomMargin;
    } cases[] = {
        {"home button, 20", {375, 667}, 20, 20, 64, 49, 0},
        {"hidden", {375, 667}, -1, 0, 44, 49, 0},
        {"hidden on a phone with a home indicator", {375, 812}, -1, 0, 44, 49, 0},
        {"20.5", {375, 667}, 20.5, 20.5, 64.5, 83, 34},
        {"24", {375, 667}, 24, 24, 68, 83, 34},
        {"44", {375, 812}, 44, 44, 88, 83, 34},
        {"47", {390, 844}, 47, 47, 91, 83, 34},
        // The test of the status bar takes the double-height bar of a call for a home indicator.
        {"double height 40 on a phone with a home button", {320, 568}, 40, 40, 84, 83, 34},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setScreen(c.portrait);
        auto application = UIApplication::sharedApplication();
        // A negative height cannot be given to the screen, so it selects hiding the bar through
        // the application instead.
        if (c.statusBar < 0)
            application->setStatusBarHidden(true);
        else
            UIScreen::mainScreen()->setPortraitStatusBarHeight(c.statusBar);
        EXPECT_EQ(lvNaviBarHeight(), 44);
        EXPECT_EQ(lvStatusBarHeight(), c.height);
        EXPECT_EQ(lvStatusBarAndNavigationBarHeight(), c.withNavigationBar);
        EXPECT_EQ(lvTabbarHeight(), c.tabBar);
        EXPECT_EQ(lvTabbarSafeBottomMargin(), c.bottomMargin);
        // The application is shared between the cases, so the bar is shown again before the next
        // one sets a height.
        application->setStatusBarHidden(false);
    }
}

// The tab bar height follows the status bar and not the phone. The same 375 x 812 screen gives 49
// and no margin in landscape, where the bar has height 0, and a margin of 34 once it is upright
// again.
TEST_F(ScreenMetrics, LandscapeHidesTheStatusBar) {
    setScreen({375, 812}, UIInterfaceOrientationLandscapeRight);
    EXPECT_EQ(lvStatusBarHeight(), 0);
    EXPECT_EQ(lvStatusBarAndNavigationBarHeight(), 44);
    EXPECT_EQ(lvTabbarHeight(), 49);
    EXPECT_EQ(lvTabbarSafeBottomMargin(), 0);
    setScreen({375, 812});
    EXPECT_EQ(lvTabbarSafeBottomMargin(), 34);
}

// ---- The caches: the only test that reads them, so that its first call is the process's first. ----

TEST_F(ScreenMetrics, ScaleAndSizeAreReadOnceOnFirstUse) {
    // The screen has to be set before the threads start, because whatever they read first is kept.
    // Landscape makes the test stricter: the cached size must still be 414 wide and 896 high.
    setScreen({414, 896}, UIInterfaceOrientationLandscapeLeft, 3);
    // First use from several threads at once: every one sees the same filled cache.
    std::vector<CGSize> sizes(4);
    // Both vectors have their full length before a thread starts, so they do not reallocate and
    // each thread writes to its own element without a lock.
    std::vector<CGFloat> scales(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < sizes.size(); ++i)
        threads.emplace_back([&, i] {
            sizes[i] = lvScreenSize();
            scales[i] = lvScreenScale();
        });
    // Joining comes before the comparison, since it makes the threads' writes visible here.
    for (auto& thread : threads) thread.join();
    for (size_t i = 0; i < sizes.size(); ++i) {
        EXPECT_EQ(sizes[i], CGSizeMake(414, 896)) << "width <= height though first read in landscape";
        EXPECT_EQ(scales[i], 3);
    }

    // The second screen differs in size, orientation and scale, so a repeated read of any of them
    // would show. The cached pair stays at 414 x 896 and 3, also for tests that run later in the
    // same process.
    setScreen({320, 568}, UIInterfaceOrientationPortrait, 2);
    EXPECT_EQ(lvScreenSize(), CGSizeMake(414, 896));
    EXPECT_EQ(lvScreenScale(), 3);
    EXPECT_EQ(lvScreenWidth(), 320) << "the other metrics read the screen anew";
}

// ---- Insets ----

TEST_F(ScreenMetrics, SafeAreaInsetsFromSystemVersion11) {
    // This portrait screen has a status bar of 44 and a bottom margin of 34, which become the top
    // and bottom insets expected below.
    setScreen({375, 812});
    auto window = UIWindow::windowWithScreenBounds();
    window->makeKeyAndVisible();
    auto view = NSAlloc<UIView>();
    view->initWithFrame(CGRectMake(0, 0, 375, 812));
    window->addSubview(view);
    // The layout and a turn of the run loop come before the insets are read, so that pending work
    // on the new window is done.
    window->layoutIfNeeded();
    loop->runUntilIdle();
    UIEdgeInsets expected{44, 0, 34, 0};
    // Confirms that the view itself has insets. Without this the zero results further down could
    // come from a view that had none to report.
    ASSERT_EQ(view->safeAreaInsets(), expected);

    EXPECT_EQ(lvViewSafeAreaInsets(view), expected);
    EXPECT_EQ(lvViewSafeAreaInsets(nullptr), UIEdgeInsetsZero);
    // The view and its window are unchanged here. The version alone turns the result from the real
    // insets to zero, and the comparison must take 10.3.3 as older than 11.
    setSystemVersion("10.3.3");
    EXPECT_EQ(lvViewSafeAreaInsets(view), UIEdgeInsetsZero);
    // Takes the window off the screen again at the end of the test.
    window->setHidden(true);
}

// The helper has two switches and the system version picks one. From 11 on it sets the scroll
// view's behaviour and leaves the controller as it was; before that it clears the controller's
// flag, provided that the first argument is a controller.
TEST_F(ScreenMetrics, ScrollViewInsetAdjustmentSwitchedOff) {
    struct Case {
        const char* version;
        bool controllerFirst;
        UIScrollViewContentInsetAdjustmentBehavior behaviour;
        bool controllerAdjusts;
    } cases[] = {
        {"11.0", true, UIScrollViewContentInsetAdjustmentNever, true},  // the controller is left alone
        {"16.0", false, UIScrollViewContentInsetAdjustmentNever, true},
        {"10.3", true, UIScrollViewContentInsetAdjustmentAutomatic, false},
        {"10.3", false, UIScrollViewContentInsetAdjustmentAutomatic, true},  // a view first: nothing changes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.version) + (c.controllerFirst ? " controller" : " view"));
        setSystemVersion(c.version);
        auto controller = NSNew<UIViewController>();
        auto scrollView = NSNew<UIScrollView>();
        // The two pointers have different types, so one branch is converted explicitly to give the
        // conditional expression the common base type.
        std::shared_ptr<NSObject> first = c.controllerFirst ? std::shared_ptr<NSObject>(controller) : scrollView;
        lvAdjustsScrollViewInsetNever(first, scrollView);
        EXPECT_EQ(scrollView->contentInsetAdjustmentBehavior(), c.behaviour);
        EXPECT_EQ(controller->automaticallyAdjustsScrollViewInsets(), c.controllerAdjusts);
    }
    // The loop ended on version 10.3, so this call takes the older path with nulls and the one
    // after the version change takes the newer path. Returning normally is all that is asked of
    // them.
    lvAdjustsScrollViewInsetNever(nullptr, nullptr);
    setSystemVersion("16.0");
    lvAdjustsScrollViewInsetNever(nullptr, nullptr);
}

// ---- Bitmap contexts ----

TEST(LVCGBitmapContext, PixelSizesRoundUpAndEmptySidesGiveNoContext) {
    const CGFloat nan = std::numeric_limits<CGFloat>::quiet_NaN();
    // Each expected side is points times scale, rounded up: 10.1 at scale 1 gives 11 pixels. Zero,
    // negative, NaN and huge sides, as well as a zero scale, must give no context at all.
    struct Case {
        CGSize points;
        CGFloat scale;
        size_t width, height;  // 0: no context
    } cases[] = {
        {{0.2, 10}, 2, 1, 20},  // 0.4 pixels round up to 1
        {{10, 10}, 3, 30, 30},
        {{10.1, 5}, 1, 11, 5},
        {{0, 10}, 2, 0, 0},
        {{10, -4}, 2, 0, 0},
        {{10, 10}, 0, 0, 0},
        {{nan, 10}, 2, 0, 0},
        {{1e12, 1}, 1, 0, 0},  // refused rather than allocated
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points.width << " x " << c.points.height << " @" << c.scale);
        auto argb = LVCGContextCreateARGBBitmapContext(c.points, false, c.scale);
        auto gray = LVCGContextCreateGrayBitmapContext(c.points, c.scale);
        // Both creators have to refuse the same sizes. The continue keeps the null contexts away
        // from the size queries below.
        if (c.width == 0) {
            EXPECT_EQ(argb, nullptr);
            EXPECT_EQ(gray, nullptr);
            continue;
        }
        ASSERT_NE(argb, nullptr);
        ASSERT_NE(gray, nullptr);
        EXPECT_EQ(CGBitmapContextGetWidth(argb), c.width);
        EXPECT_EQ(CGBitmapContextGetHeight(argb), c.height);
        EXPECT_EQ(CGBitmapContextGetWidth(gray), c.width);
        EXPECT_EQ(CGBitmapContextGetHeight(gray), c.height);
    }
}

TEST(LVCGBitmapContext, DrawsInPointsFromTheTopLeft) {
    // Opaque decides what the fourth byte of a pixel is: a premultiplied alpha, or a byte that is
    // skipped. The position and the colours drawn must be the same for both.
    struct Case {
        bool opaque;
        CGImageAlphaInfo alpha;
    } cases[] = {{false, kCGImageAlphaPremultipliedFirst}, {true, kCGImageAlphaNoneSkipFirst}};
    for (const auto& c : cases) {
        // 4 x 3 points at scale 2 make a bitmap of 8 x 6 pixels, so the last pixel is (7, 5).
        auto context = LVCGContextCreateARGBBitmapContext(CGSizeMake(4, 3), c.opaque, 2);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(CGBitmapContextGetAlphaInfo(context), c.alpha);
        EXPECT_EQ(CGBitmapContextGetBitsPerComponent(context), 8u);
        EXPECT_EQ(CGBitmapContextGetBitsPerPixel(context), 32u);
        CGContextSetRGBFillColor(context, 1, 0, 0, 1);
        CGContextFillRect(context, CGRectMake(0, 0, 1, 1));  // one point: the top-left 2 x 2 pixels
        CGContextSetRGBFillColor(context, 0, 0, 1, 1);
        CGContextFillRect(context, CGRectMake(3, 2, 1, 1));  // the bottom-right point
        const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
        // The row length is asked from the context and not computed as width x 4, because rows may
        // be padded.
        size_t row = CGBitmapContextGetBytesPerRow(context);
        // Returns the four bytes of a pixel as ints, so that a failure prints numbers and not
        // characters. Pixel (1, 1) starts at row + 4.
        auto pixel = [&](size_t x, size_t y) {
            const uint8_t* p = bytes + y * row + x * 4;  // alpha (or the skipped byte) first, big-endian
            return std::vector<int>{p[0], p[1], p[2], p[3]};
        };
        EXPECT_EQ(pixel(0, 0), (std::vector<int>{255, 255, 0, 0}));
        EXPECT_EQ(pixel(1, 1), (std::vector<int>{255, 255, 0, 0}));
        EXPECT_EQ(pixel(7, 5), (std::vector<int>{255, 0, 0, 255}));
        // Pixels that were not drawn on are compared without the opaque flag only, where they must
        // be fully transparent. (2, 0) lies just right of the red point and (0, 5) in the
        // bottom-left corner, so a flipped drawing would also be caught.
        if (!c.opaque) {
            EXPECT_EQ(pixel(2, 0), (std::vector<int>{0, 0, 0, 0}));
            EXPECT_EQ(pixel(0, 5), (std::vector<int>{0, 0, 0, 0}));
            // The finished picture is also saved as a PNG for viewing. The string is built with an
            // explicit length because PNG data contains zero bytes.
            auto image = UIImage::imageWithCGImage(CGBitmapContextCreateImage(context), 2);
            auto png = UIImagePNGRepresentation(image);
            ASSERT_TRUE(png.has_value());
            NimbravaTest::writeFile(NimbravaTest::artifactPath("LVCGContextCreateARGBBitmapContext.png"),
                                    std::string(reinterpret_cast<const char*>(png->bytes()), png->length()));
        }
    }
}

// The context is 2 x 2 pixels and the top-left one is painted white.
TEST(LVCGBitmapContext, GreyContextHasOneByteAPixelWithoutAlpha) {
    auto context = LVCGContextCreateGrayBitmapContext(CGSizeMake(2, 2), 1);
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(CGBitmapContextGetAlphaInfo(context), kCGImageAlphaNone);
    EXPECT_EQ(CGBitmapContextGetBitsPerPixel(context), 8u);
    EXPECT_EQ(CGColorSpaceGetModel(CGBitmapContextGetColorSpace(context)), CGColorSpaceModelMonochrome);
    CGContextSetGrayFillColor(context, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, 1, 1));
    const auto* bytes = static_cast<const uint8_t*>(CGBitmapContextGetData(context));
    // The pixel below the first one is at bytes[row], and its right neighbour at bytes[1]. Both
    // must have stayed black.
    size_t row = CGBitmapContextGetBytesPerRow(context);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    EXPECT_EQ(bytes[row], 0);
}

// ---- Gravities and content modes ----

TEST(LVCGGravity, NamesAndContentModesBothWays) {
    // The twelve pairs are one to one, which lets the same table be checked in both directions.
    struct Case {
        const char* gravity;
        UIViewContentMode mode;
    } cases[] = {
        {kCAGravityCenter, UIViewContentModeCenter},
        {kCAGravityTop, UIViewContentModeTop},
        {kCAGravityBottom, UIViewContentModeBottom},
        {kCAGravityLeft, UIViewContentModeLeft},
        {kCAGravityRight, UIViewContentModeRight},
        {kCAGravityTopLeft, UIViewContentModeTopLeft},
        {kCAGravityTopRight, UIViewContentModeTopRight},
        {kCAGravityBottomLeft, UIViewContentModeBottomLeft},
        {kCAGravityBottomRight, UIViewContentModeBottomRight},
        {kCAGravityResize, UIViewContentModeScaleToFill},
        {kCAGravityResizeAspect, UIViewContentModeScaleAspectFit},
        {kCAGravityResizeAspectFill, UIViewContentModeScaleAspectFill},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LVCAGravityToUIViewContentMode(c.gravity), c.mode) << c.gravity;
        // Compares the characters of the names and not their addresses.
        EXPECT_STREQ(LVUIViewContentModeToCAGravity(c.mode), c.gravity) << c.mode;
    }
    // A name that is not in the table falls back to scaling to fill. The match is exact, so a
    // capital letter is enough to miss.
    EXPECT_EQ(LVCAGravityToUIViewContentMode(""), UIViewContentModeScaleToFill);
    EXPECT_EQ(LVCAGravityToUIViewContentMode("Center"), UIViewContentModeScaleToFill);
    // Redraw has no gravity of its own and shares the fallback with numbers outside the
    // enumeration. It does not survive a round trip: resize leads back to ScaleToFill.
    for (auto mode : {UIViewContentModeRedraw, UIViewContentMode(13), UIViewContentMode(-1)})
        EXPECT_STREQ(LVUIViewContentModeToCAGravity(mode), kCAGravityResize) << mode;
}

// The aspect modes choose between two scales. For 100 x 50 in the 200 square they are 2 and 4: fit
// takes 2 and gives 200 x 100, centred at y = 50, while fill takes 4 and gives 400 x 200, which
// starts at x = -100. The position modes keep the size and move it only, and any other mode
// returns the rectangle itself.
TEST(LVCGRectFit, SizeInRectangleUnderEveryMode) {
    const CGRect square = CGRectMake(0, 0, 200, 200);
    struct Case {
        CGRect rect;
        CGSize size;
        UIViewContentMode mode;
        CGRect expected;
    } cases[] = {
        {square, {100, 50}, UIViewContentModeScaleAspectFit, {{0, 50}, {200, 100}}},
        {square, {100, 50}, UIViewContentModeScaleAspectFill, {{-100, 0}, {400, 200}}},
        {square, {50, 100}, UIViewContentModeScaleAspectFit, {{50, 0}, {100, 200}}},
        {square, {50, 100}, UIViewContentModeScaleAspectFill, {{0, -100}, {200, 400}}},
        {square, {100, 50}, UIViewContentModeCenter, {{50, 75}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeTop, {{50, 0}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeBottom, {{50, 150}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeLeft, {{0, 75}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeRight, {{100, 75}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeTopLeft, {{0, 0}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeTopRight, {{100, 0}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeBottomLeft, {{0, 150}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeBottomRight, {{100, 150}, {100, 50}}},
        {square, {100, 50}, UIViewContentModeScaleToFill, square},
        {square, {100, 50}, UIViewContentModeRedraw, square},
        {square, {100, 50}, UIViewContentMode(42), square},
        // A negative size counts as its absolute value; a rectangle of negative size is standardised.
        {square, {-100, -50}, UIViewContentModeScaleAspectFit, {{0, 50}, {200, 100}}},
        {{{200, 200}, {-200, -200}}, {100, 50}, UIViewContentModeBottomRight, {{100, 150}, {100, 50}}},
        // Aspect modes with a side below 0.01: a zero size at the centre.
        {square, {0.001, 50}, UIViewContentModeScaleAspectFit, {{100, 100}, {0, 0}}},
        {{{10, 10}, {0, 40}}, {100, 50}, UIViewContentModeScaleAspectFill, {{10, 30}, {0, 0}}},
    };
    // In the last row the rectangle has no width, so its centre is x = 10 + 0 / 2 and y = 10 + 40
    // / 2, which is the (10, 30) expected.
    for (const auto& c : cases)
        EXPECT_EQ(LVCGRectFitWithContentMode(c.rect, c.size, c.mode), c.expected)
            << "mode " << c.mode << " size " << c.size.width << " x " << c.size.height;
}

}  // namespace
