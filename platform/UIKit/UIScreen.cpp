/*
 * Holds the screen's settings in portrait terms and works out the values for the current
 * orientation when asked. Setters that change the geometry note the old bounds, store the new
 * values and then call boundsWillChange, which resizes the windows that filled the screen and asks
 * for an update pass. Trait collections are built on demand and kept by appearance until the scale
 * or orientation changes.
 */
#include "UIKit/UIScreen.h"

#include <algorithm>

#include "UIKit/UIApplication.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIWindow.h"

namespace {
struct PhoneProfile {
    // Portrait values in points. The status bar and the top inset are separate because they can
    // differ, as with 54 and 59 for 393 x 852.
    CGFloat width, height, statusBar, topInset;
};
// The phones with a sensor housing; every other size has a 20-point status bar and no unsafe edges.
constexpr PhoneProfile notchedPhones[] = {
    {375, 812, 44, 44}, {414, 896, 44, 44}, {390, 844, 47, 47},
    {428, 926, 47, 47}, {393, 852, 54, 59}, {430, 932, 54, 59},
};
constexpr CGFloat homeIndicatorInset = 34;
constexpr CGFloat landscapeHomeIndicatorInset = 21;
}  // namespace

UIScreen::Ptr UIScreen::mainScreen() {
    static const auto screen = NSNew<UIScreen>();
    return screen;
}

CGRect UIScreen::nativeBounds() const {
    // 375 x 667 points at scale 2 gives 750 x 1334 pixels.
    return {{0, 0}, {_portraitSize.width * _scale, _portraitSize.height * _scale}};
}

void UIScreen::setBrightness(CGFloat brightness) { _brightness = std::clamp<CGFloat>(brightness, 0, 1); }

void UIScreen::setPortraitSize(CGSize size) {
    // A size given in landscape is accepted too: 812 x 375 is stored as 375 x 812, which the
    // profile lookup below needs to match.
    if (size.width > size.height) std::swap(size.width, size.height);
    CGRect old = bounds();
    _portraitSize = size;
    // Start from the plain phone, so that values from an earlier size or set by hand do not carry
    // over when no profile matches.
    _statusBarHeight = 20;
    _safeAreaInsets = UIEdgeInsetsZero;
    for (const auto& phone : notchedPhones)
        if (phone.width == size.width && phone.height == size.height) {
            _statusBarHeight = phone.statusBar;
            _safeAreaInsets = {phone.topInset, 0, homeIndicatorInset, 0};
        }
    boundsWillChange(old);
}

void UIScreen::setScale(CGFloat scale) {
    if (scale <= 0) return;
    _scale = scale;
    // The kept collections include the display scale, so they must be built again.
    for (auto& t : _traits) t.reset();
    UIGraphicsSetMainScreenScale(scale);
    UIWindow::setNeedsUpdatePass();
}

UITraitCollection::Ptr UIScreen::traitCollection() const { return traitCollectionWithStyle(_userInterfaceStyle); }

UITraitCollection::Ptr UIScreen::traitCollectionWithStyle(UIUserInterfaceStyle style) const {
    // Keeps the style a valid index into the three slots of _traits; a value out of range falls
    // back to the system appearance.
    if (style < UIUserInterfaceStyleUnspecified || style > UIUserInterfaceStyleDark) style = _userInterfaceStyle;
    auto& cached = _traits[style];
    if (!cached)
        cached = UITraitCollection::traitCollectionWithTraitsFromCollections({
            UITraitCollection::traitCollectionWithDisplayScale(_scale),
            UITraitCollection::traitCollectionWithUserInterfaceIdiom(UIUserInterfaceIdiomPhone),
            UITraitCollection::traitCollectionWithHorizontalSizeClass(UIUserInterfaceSizeClassCompact),
            UITraitCollection::traitCollectionWithVerticalSizeClass(UIInterfaceOrientationIsLandscape(_orientation)
                                                                        ? UIUserInterfaceSizeClassCompact
                                                                        : UIUserInterfaceSizeClassRegular),
            UITraitCollection::traitCollectionWithUserInterfaceStyle(style),
        });
    return cached;
}

void UIScreen::setUserInterfaceStyle(UIUserInterfaceStyle style) {
    if (style == UIUserInterfaceStyleUnspecified) style = UIUserInterfaceStyleLight;
    if (style == _userInterfaceStyle) return;
    UIUserInterfaceStyle previous = _userInterfaceStyle;
    // Stored before the windows are told, so that they read the new appearance while they update.
    // The kept traits can stay, because each appearance has its own slot.
    _userInterfaceStyle = style;
    for (auto& window : UIApplication::sharedApplication()->windows())
        if (window->screen().get() == this)
            window->traitsChangedInTree(window->overrideUserInterfaceStyle() != UIUserInterfaceStyleUnspecified
                                            ? window->overrideUserInterfaceStyle()
                                            : previous);
}

void UIScreen::setInterfaceOrientation(UIInterfaceOrientation orientation) {
    if (orientation == _orientation) return;
    CGRect old = bounds();
    _orientation = orientation;
    // The vertical size class in the kept traits depends on the orientation.
    for (auto& t : _traits) t.reset();
    // Turning from one landscape side to the other leaves the bounds equal, so no window is
    // resized, but the update pass is still requested.
    boundsWillChange(old);
}

CGFloat UIScreen::statusBarHeight() const {
    return UIInterfaceOrientationIsLandscape(_orientation) ? 0 : _statusBarHeight;
}

void UIScreen::setPortraitStatusBarHeight(CGFloat height) {
    _statusBarHeight = std::max<CGFloat>(0, height);
    UIWindow::setNeedsUpdatePass();
}

UIEdgeInsets UIScreen::safeAreaInsets() const {
    const UIEdgeInsets& p = _safeAreaInsets;
    switch (_orientation) {
        case UIInterfaceOrientationLandscapeLeft:
        case UIInterfaceOrientationLandscapeRight: {
            CGFloat side = p.top;
            // Portrait insets of 47 top and 34 bottom become 47 on both sides and 21 at the
            // bottom; without a bottom inset in portrait there is none here either.
            return {0, side, p.bottom > 0 ? landscapeHomeIndicatorInset : 0, side};
        }
        // Upside down, opposite edges trade places, so 47 top and 34 bottom become 34 top and 47
        // bottom.
        case UIInterfaceOrientationPortraitUpsideDown: return {p.bottom, p.right, p.top, p.left};
        default: return p;
    }
}

void UIScreen::setPortraitSafeAreaInsets(UIEdgeInsets insets) {
    _safeAreaInsets = insets;
    UIWindow::setNeedsUpdatePass();
}

void UIScreen::resetToDefaults() {
    CGRect old = bounds();
    // Size and orientation are written directly, so windows are resized once, at the end, against
    // the bounds noted above. They also come before the two setters, so traits rebuilt while the
    // appearance changes are already portrait ones.
    _portraitSize = {375, 667};
    _orientation = UIInterfaceOrientationPortrait;
    setScale(2);  // also drops the kept traits
    setUserInterfaceStyle(UIUserInterfaceStyleLight);
    _statusBarHeight = 20;
    _safeAreaInsets = UIEdgeInsetsZero;
    _brightness = 0.5;
    boundsWillChange(old);
}

// Runs after the new values are stored, despite its name, since bounds() must already give the new
// size. Only a window whose frame equals the old bounds is resized: one of 375 x 667 becomes 667 x
// 375 on turning, while a smaller one keeps its frame.
void UIScreen::boundsWillChange(CGRect oldBounds) {
    // Windows that covered the screen follow it, as the platform turns and sizes them.
    CGRect now = bounds();
    if (!(now == oldBounds))
        for (auto& window : UIApplication::sharedApplication()->windows())
            if (window->screen().get() == this && window->frame() == oldBounds) window->setFrame(now);
    UIWindow::setNeedsUpdatePass();
}
