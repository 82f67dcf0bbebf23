#pragma once
// Screen metrics, proportional layout scaling and small graphics helpers.
//
// Every screen is laid out on a design canvas of 375 x 667 points (the portrait 4.7-inch phone) and
// scaled to the running screen: horizontal design values by the portrait width over 375, vertical
// ones by the portrait height over 667. The design value is rounded up to a whole number before
// scaling; the scaled result is never rounded (on a 414-point screen lvAdaptedWidth(10) is 11.04).
//
// The functions keep C linkage under their plain names, so a program may bind them by name (dlsym).
// Those that take or hand out objects use the view layer's shared pointers; they are meant for C++
// callers, which cast a bound symbol to the declared type.
//
// Main thread only, like the view layer they read, except the bitmap-context, gravity and fitting
// helpers, which touch no shared state. lvScreenScale and lvScreenSize are read once per process
// (thread-safe on first use) and never refreshed; every other metric reads the screen anew.

#include <memory>
#include <string_view>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSObjCRuntime.h"

#include "CoreGraphics/Forward.h"
#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

extern "C" {

// ---- Screen ----

// The main screen's scale, read on the first call and kept.
CGFloat lvScreenScale(void);
// The main screen's bounds now (they follow the interface orientation).
CGRect lvScrentBounds(void);
// The main screen's size on the first call, kept with width <= height.
CGSize lvScreenSize(void);
// The portrait width and height of the screen: the bounds as they are in portrait, swapped in
// landscape. While the orientation is undetermined the shorter side is the width.
CGFloat lvScreenWidth(void);
CGFloat lvScreenHeight(void);
CGFloat lvScreenWidthRatio(void);   // lvScreenWidth() / 375
CGFloat lvScreenHeightRatio(void);  // lvScreenHeight() / 667

// ---- Scaling of design values ----

// lvScreenWidth() / 375 x the design value rounded up (in single precision); allocation-free.
CGFloat lvAdaptedWidth(CGFloat value);
// lvScreenHeight() / 667 x the design value rounded up.
CGFloat lvAdaptedHeight(CGFloat value);
// The "Heiti SC" font at lvScreenWidth() / 375 x the size rounded up; no fallback to the system font.
std::shared_ptr<UIFont> lvAdaptedFontSize(CGFloat size);
// A length of a 750-unit design across the main screen's shorter side, unrounded: value x that side / 750.
CGFloat lvDesignUnit(CGFloat value);

// ---- Bars ----
// "Taller than 20 points" stands for a phone with a home indicator: a status bar of more than 20
// points gives the tall tab bar and the bottom margin, 20 or less (or hidden) the short ones.

CGFloat lvNaviBarHeight(void);                    // 44
CGFloat lvStatusBarHeight(void);                  // the status-bar frame's height now, 0 while hidden
CGFloat lvStatusBarAndNavigationBarHeight(void);  // lvStatusBarHeight() + 44
CGFloat lvTabbarHeight(void);                     // 83 or 49
CGFloat lvTabbarSafeBottomMargin(void);           // 34 or 0

// ---- Insets ----

// The view's safe-area insets from system version 11 on, else (and for nil) zero insets.
UIEdgeInsets lvViewSafeAreaInsets(const std::shared_ptr<UIView>& view);
// From system version 11 on the scroll view stops adjusting its content inset (never); before, a view
// controller given first stops adjusting its scroll views' insets, and anything else is left alone.
void lvAdjustsScrollViewInsetNever(const std::shared_ptr<NSObject>& controller,
                                   const std::shared_ptr<UIScrollView>& scrollView);

// ---- Graphics ----

// A new bitmap context of 8 bits a component for a size in points at a scale: each side is
// points x scale rounded up to whole pixels; nullptr when a side comes to no pixel (or the size is
// refused). Drawing uses points with the origin at the top left, as in views. The ARGB kind is device
// RGB with premultiplied alpha first, or the first byte skipped when opaque; the grey kind is device
// grey without alpha. The caller owns the context.
std::shared_ptr<CGContext> LVCGContextCreateARGBBitmapContext(CGSize size, BOOL opaque, CGFloat scale);
std::shared_ptr<CGContext> LVCGContextCreateGrayBitmapContext(CGSize size, CGFloat scale);

// Layer gravity names (kCAGravity...) and view content modes, both ways. An empty or unknown name
// gives scale-to-fill; scale-to-fill, redraw and unknown modes give "resize".
UIViewContentMode LVCAGravityToUIViewContentMode(std::string_view gravity);
const char* LVUIViewContentModeToCAGravity(UIViewContentMode contentMode);

// The rectangle a content of the size takes inside the rectangle under the content mode (a negative
// size counts as its absolute value): aspect fit and fill scale it about the centre, the edge and corner
// modes place it unscaled, scale-to-fill, redraw and unknown modes take the whole rectangle.
CGRect LVCGRectFitWithContentMode(CGRect rect, CGSize size, UIViewContentMode mode);

}  // extern "C"
