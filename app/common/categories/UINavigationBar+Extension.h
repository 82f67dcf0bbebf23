#pragma once
// A tinted overlay, a vertical shift and the transparency of a navigation bar's contents.

#include "UIKit/UINavigationBar.h"

// Named after class and category: several classes of the application have a category "Extension".
namespace UINavigationBarExtension {

// The overlay view (kept on the bar, retained); nil until the first hh_setBackgroundColor.
UIView::Ptr overlay(const UINavigationBar::Ptr& bar);
void setOverlay(const UINavigationBar::Ptr& bar, const UIView::Ptr& overlay);
// First call: an empty background image and an overlay of (0, 0, bar width, bar height + 20), not
// interactive, flexible width, at the back of the bar's first subview. Every call colours the overlay.
void hh_setBackgroundColor(const UINavigationBar::Ptr& bar, const UIColor::Ptr& backgroundColor);
// The bar's transform becomes a vertical translation.
void hb_setTranslationY(const UINavigationBar::Ptr& bar, CGFloat translationY);
// The alpha of the bar's item views, back button and title.
void hb_setElementsAlpha(const UINavigationBar::Ptr& bar, CGFloat alpha);
// Background image removed; overlay removed and forgotten.
void hb_reset(const UINavigationBar::Ptr& bar);

}  // namespace UINavigationBarExtension
