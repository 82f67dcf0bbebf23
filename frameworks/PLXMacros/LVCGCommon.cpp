/*
 * Computes screen, bar and scaling metrics and small graphics helpers behind a C-linkage
 * interface. The proportional metrics start from portraitSize(), which combines the application's
 * orientation with the screen's bounds, and divide by the design canvas. The bar metrics that vary
 * are derived from the status-bar frame's height alone. Both bitmap-context creators go through
 * makeBitmapContext(), while the gravity and fitting functions work from their arguments only.
 */
#include "PLXMacros/LVCGCommon.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSProcessInfo.h"
#include "PLXMacros/LVSystemCommon.h"
#include "QuartzCore/CALayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIView.h"
#include "UIKit/UIViewController.h"

#define LV_ALWAYS_INLINE inline __attribute__((always_inline))

namespace {

constexpr CGFloat kDesignWidth = 375;
constexpr CGFloat kDesignHeight = 667;

// The application and the screen live for the whole process; holding them here spares every layout
// query a call into the view layer and the reference counting of a fresh handle.
LV_ALWAYS_INLINE UIApplication& application() {
    // The handle is taken once, at the first call, and dereferenced without a test, so the shared
    // application must already exist when the first metric that needs it is read.
    static const UIApplication::Ptr shared = UIApplication::sharedApplication();
    return *shared;
}

LV_ALWAYS_INLINE UIScreen& screen() {
    static const UIScreen::Ptr main = UIScreen::mainScreen();
    return *main;
}

// The screen's bounds as they are in portrait. The bounds follow the interface orientation, so they
// are swapped back in landscape. An undetermined orientation says nothing about how the bounds lie:
// the shorter side is then taken as the width, rather than swapping portrait bounds into landscape.
// Inlined into each metric: it runs in nearly every layout pass.
LV_ALWAYS_INLINE CGSize portraitSize() {
    UIInterfaceOrientation orientation = application().statusBarOrientation();
    CGSize size = screen().bounds().size;
    switch (orientation) {
        case UIInterfaceOrientationPortrait:
        case UIInterfaceOrientationPortraitUpsideDown:
            return size;
        case UIInterfaceOrientationLandscapeLeft:
        case UIInterfaceOrientationLandscapeRight:
            // A landscape screen of 667 x 375 comes back as 375 x 667, so callers can treat the
            // width as the portrait width.
            return {size.height, size.width};
        default:
            if (size.width > size.height) std::swap(size.width, size.height);
            return size;
    }
}

// The design value rounded up in single precision, as the designed scaling rounds it.
CGFloat roundedDesignValue(CGFloat value) { return static_cast<CGFloat>(std::ceil(static_cast<float>(value))); }

CGFloat statusBarFrameHeight() { return application().statusBarFrame().size.height; }

// The tab-bar height and the bottom margin both use this test, so they switch together: 83 with
// 34, or 49 with 0. The extra 34 points of the tall bar are exactly the margin.
bool hasTallStatusBar() { return statusBarFrameHeight() > 20; }

bool isSystemVersion11OrLater() { return NSProcessInfo::systemVersionAtLeast("11.0.0"); }

// Pixels for a side in points: rounded up; 0 for no pixel, a negative, unknown or refused side.
size_t pixelsForPoints(CGFloat points, CGFloat scale) {
    // Rounding up keeps a partly covered pixel: 10.2 points at scale 3 are 30.6 and become 31
    // pixels.
    CGFloat pixels = std::ceil(points * scale);
    // The negated comparison also catches a NaN, for which every ordered comparison is false. The
    // upper limit is tested before the cast, because converting a floating value that size_t
    // cannot hold is undefined.
    if (!(pixels >= 1) || pixels > CGFloat(kCGImageMaximumDimension)) return 0;
    return static_cast<size_t>(pixels);
}

std::shared_ptr<CGContext> makeBitmapContext(CGSize size, CGFloat scale, const CGColorSpaceRef& space,
                                             CGBitmapInfo info) {
    size_t width = pixelsForPoints(size.width, scale);
    size_t height = pixelsForPoints(size.height, scale);
    if (width == 0 || height == 0) return nullptr;
    // The null data pointer and the row length of 0 leave the pixel memory and its row length to
    // Core Graphics.
    auto context = CGBitmapContextCreate(nullptr, width, height, 8, 0, space, info);
    if (!context) return nullptr;
    // Moves the origin to the top edge and then turns the y axis over. The translation is in
    // pixels and must come before the scaling, which would otherwise multiply it. With 10 points
    // at scale 2 the height is 20 pixels: y = 0 maps to 20, the top in Core Graphics' upward
    // space, and y = 10 maps to 0.
    CGContextTranslateCTM(context, 0, CGFloat(height));
    CGContextScaleCTM(context, scale, -scale);
    return context;
}

}  // namespace

extern "C" {

CGFloat lvScreenScale(void) {
    static const CGFloat scale = screen().scale();
    return scale;
}

CGRect lvScrentBounds(void) { return screen().bounds(); }

CGSize lvScreenSize(void) {
    // The swap runs once, inside the static's initialisation, so the kept size does not depend on
    // the orientation at the first call.
    static const CGSize size = [] {
        CGSize s = screen().bounds().size;
        if (s.height < s.width) std::swap(s.width, s.height);
        return s;
    }();
    return size;
}

CGFloat lvScreenWidth(void) { return portraitSize().width; }

CGFloat lvScreenHeight(void) { return portraitSize().height; }

CGFloat lvScreenWidthRatio(void) { return portraitSize().width / kDesignWidth; }

CGFloat lvScreenHeightRatio(void) { return portraitSize().height / kDesignHeight; }

CGFloat lvAdaptedWidth(CGFloat value) {
    // Rounding comes before scaling: 10.2 counts as 11 and gives about 12.144 on a screen 414
    // points wide. Rounding up moves a negative value towards zero, so -1.5 counts as -1.
    CGFloat rounded = roundedDesignValue(value);
    return portraitSize().width / kDesignWidth * rounded;
}

CGFloat lvAdaptedHeight(CGFloat value) {
    // Only the height ratio is used, so a square design area need not stay square: on a 375 x 812
    // screen, 10 gives about 12.17 here and 10 from lvAdaptedWidth().
    CGFloat rounded = roundedDesignValue(value);
    return portraitSize().height / kDesignHeight * rounded;
}

// Taking the smaller side keeps the result right even when the reported orientation and the bounds
// disagree for a moment. On a side of 375 points, 100 units give 50 points.
CGFloat lvDesignUnit(CGFloat value) { return value * std::min(lvScreenWidth(), lvScreenHeight()) / 750; }

std::shared_ptr<UIFont> lvAdaptedFontSize(CGFloat size) {
    return lvCHINESE_SYSTEM(portraitSize().width / kDesignWidth * roundedDesignValue(size));
}

CGFloat lvNaviBarHeight(void) { return 44; }

CGFloat lvStatusBarHeight(void) { return statusBarFrameHeight(); }

CGFloat lvStatusBarAndNavigationBarHeight(void) { return statusBarFrameHeight() + 44; }

CGFloat lvTabbarHeight(void) { return hasTallStatusBar() ? 83 : 49; }

CGFloat lvTabbarSafeBottomMargin(void) { return hasTallStatusBar() ? 34 : 0; }

UIEdgeInsets lvViewSafeAreaInsets(const std::shared_ptr<UIView>& view) {
    // UIView has safeAreaInsets only from iOS 11 on, so the version is tested before the view is
    // asked.
    if (!view || !isSystemVersion11OrLater()) return UIEdgeInsetsZero;
    return view->safeAreaInsets();
}

void lvAdjustsScrollViewInsetNever(const std::shared_ptr<NSObject>& controller,
                                   const std::shared_ptr<UIScrollView>& scrollView) {
    // From version 11 the behaviour belongs to the scroll view and the controller is not looked
    // at; before that it belongs to the controller and the scroll view is ignored. A caller that
    // supports both passes both.
    if (isSystemVersion11OrLater()) {
        if (scrollView) scrollView->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
        return;
    }
    // The controller arrives as a plain NSObject; the cast gives null for a null pointer and for
    // an object of another class.
    if (auto viewController = std::dynamic_pointer_cast<UIViewController>(controller))
        viewController->setAutomaticallyAdjustsScrollViewInsets(false);
}

std::shared_ptr<CGContext> LVCGContextCreateARGBBitmapContext(CGSize size, BOOL opaque, CGFloat scale) {
    // Opacity changes only how the first byte of each pixel is used; the pixel size stays the
    // same.
    CGBitmapInfo info = kCGBitmapByteOrderDefault | (opaque ? kCGImageAlphaNoneSkipFirst : kCGImageAlphaPremultipliedFirst);
    return makeBitmapContext(size, scale, CGColorSpaceCreateDeviceRGB(), info);
}

std::shared_ptr<CGContext> LVCGContextCreateGrayBitmapContext(CGSize size, CGFloat scale) {
    return makeBitmapContext(size, scale, CGColorSpaceCreateDeviceGray(), kCGImageAlphaNone);
}

UIViewContentMode LVCAGravityToUIViewContentMode(std::string_view gravity) {
    struct Entry {
        std::string_view gravity;
        UIViewContentMode mode;
    };
    // The entries compare by content, not by address, so a caller may pass its own copy of a
    // gravity name.
    static const Entry table[] = {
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
    for (const Entry& entry : table)
        if (entry.gravity == gravity) return entry.mode;
    return UIViewContentModeScaleToFill;
}

const char* LVUIViewContentModeToCAGravity(UIViewContentMode contentMode) {
    switch (contentMode) {
        case UIViewContentModeScaleAspectFit: return kCAGravityResizeAspect;
        case UIViewContentModeScaleAspectFill: return kCAGravityResizeAspectFill;
        // Redraw has no gravity of its own: after a round trip through both functions it comes
        // back as scale-to-fill.
        case UIViewContentModeRedraw: return kCAGravityResize;
        case UIViewContentModeCenter: return kCAGravityCenter;
        case UIViewContentModeTop: return kCAGravityTop;
        case UIViewContentModeBottom: return kCAGravityBottom;
        case UIViewContentModeLeft: return kCAGravityLeft;
        case UIViewContentModeRight: return kCAGravityRight;
        case UIViewContentModeTopLeft: return kCAGravityTopLeft;
        case UIViewContentModeTopRight: return kCAGravityTopRight;
        case UIViewContentModeBottomLeft: return kCAGravityBottomLeft;
        case UIViewContentModeBottomRight: return kCAGravityBottomRight;
        default: return kCAGravityResize;
    }
}

CGRect LVCGRectFitWithContentMode(CGRect rect, CGSize size, UIViewContentMode mode) {
    // Standardising turns a negative width or height into a positive one and moves the origin to
    // match, so x and y are the smallest coordinates in every case below.
    rect = CGRectStandardize(rect);
    const CGFloat x = rect.origin.x, y = rect.origin.y, w = rect.size.width, h = rect.size.height;
    const CGFloat sw = std::fabs(size.width), sh = std::fabs(size.height);
    const CGFloat cx = x + w / 2, cy = y + h / 2;
    auto centredOn = [](CGFloat centreX, CGFloat centreY, CGFloat width, CGFloat height) {
        return CGRectMake(centreX - width / 2, centreY - height / 2, width, height);
    };
    switch (mode) {
        case UIViewContentModeScaleAspectFit:
        case UIViewContentModeScaleAspectFill: {
            // Keeps the divisions below away from zero: when a side is under 0.01 the result is an
            // empty rectangle at the centre.
            if (w < 0.01 || h < 0.01 || sw < 0.01 || sh < 0.01) return CGRectMake(cx, cy, 0, 0);
            // Fit takes the smaller of the two factors and fill the larger. For a 100 x 50 content
            // in a 200 x 200 rectangle at the origin the ratios are 2 and 1, so narrower is false:
            // fit scales by 200 / 100 to 200 x 100 at (0, 50), and fill by 200 / 50 to 400 x 200
            // at (-100, 0).
            bool narrower = sw / sh < w / h;
            bool byHeight = mode == UIViewContentModeScaleAspectFit ? narrower : !narrower;
            CGFloat factor = byHeight ? h / sh : w / sw;
            return centredOn(cx, cy, sw * factor, sh * factor);
        }
        case UIViewContentModeCenter: return centredOn(cx, cy, sw, sh);
        case UIViewContentModeTop: return CGRectMake(cx - sw / 2, y, sw, sh);
        case UIViewContentModeBottom: return CGRectMake(cx - sw / 2, y + h - sh, sw, sh);
        case UIViewContentModeLeft: return CGRectMake(x, cy - sh / 2, sw, sh);
        // Nothing is clipped: a content 120 wide, aligned right in a rectangle 100 wide at x = 0,
        // starts at -20.
        case UIViewContentModeRight: return CGRectMake(x + w - sw, cy - sh / 2, sw, sh);
        case UIViewContentModeTopLeft: return CGRectMake(x, y, sw, sh);
        case UIViewContentModeTopRight: return CGRectMake(x + w - sw, y, sw, sh);
        case UIViewContentModeBottomLeft: return CGRectMake(x, y + h - sh, sw, sh);
        case UIViewContentModeBottomRight: return CGRectMake(x + w - sw, y + h - sh, sw, sh);
        // This is the standardised rectangle, which differs from the argument when a side was
        // negative.
        default: return rect;
    }
}

}  // extern "C"
