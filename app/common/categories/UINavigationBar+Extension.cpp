/*
 * Colours a navigation bar through an extra view placed behind its contents, and can shift the bar
 * or fade its items. The overlay is kept as an associated value on the bar, which is how later
 * calls find it again. hh_setBackgroundColor creates it on demand and hb_reset takes it away,
 * after which the next colour call starts afresh.
 */
#include "common/categories/UINavigationBar+Extension.h"

#include "UIKit/UIImage.h"

namespace UINavigationBarExtension {

namespace {
const std::string kOverlayKey = "UINavigationBarExtension.overlay";
}  // namespace

UIView::Ptr overlay(const UINavigationBar::Ptr& bar) {
    const UIView::Ptr* view = bar ? bar->associatedValueAs<UIView::Ptr>(kOverlayKey) : nullptr;
    return view ? *view : nullptr;
}

void setOverlay(const UINavigationBar::Ptr& bar, const UIView::Ptr& overlay) {
    if (!bar) return;
    // A null overlay is stored as an empty value, which clears the entry.
    if (overlay) bar->setAssociatedValue(kOverlayKey, overlay);
    else bar->setAssociatedValue(kOverlayKey, std::any{});
}

void hh_setBackgroundColor(const UINavigationBar::Ptr& bar, const UIColor::Ptr& backgroundColor) {
    if (!bar) return;
    if (!overlay(bar)) {
        bar->setBackgroundImage(NSAlloc<UIImage>(), UIBarMetricsDefault);
        CGRect b = bar->bounds();
        // Taller than the bar by 20 points: a 375 x 44 bar gets a 375 x 64 overlay. The height
        // stays as computed here, while the mask below lets the width follow the parent.
        auto view = UIView::viewWithFrame(CGRectMake(0, 0, b.size.width, b.size.height + 20));
        // Touches must pass through to the bar's own views.
        view->setUserInteractionEnabled(false);
        view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
        if (!bar->subviews().empty()) bar->subviews().front()->insertSubview(view, 0);
        setOverlay(bar, view);
    }
    overlay(bar)->setBackgroundColor(backgroundColor);
}

void hb_setTranslationY(const UINavigationBar::Ptr& bar, CGFloat translationY) {
    // Replaces the transform and does not add to it: two calls with -20 leave the bar at -20, not
    // -40.
    if (bar) bar->setTransform(CGAffineTransformMakeTranslation(0, translationY));
}

void hb_setElementsAlpha(const UINavigationBar::Ptr& bar, CGFloat alpha) {
    if (!bar || !bar->contentView()) return;
    for (const auto& view : bar->contentView()->subviews()) view->setAlpha(alpha);
}

void hb_reset(const UINavigationBar::Ptr& bar) {
    if (!bar) return;
    bar->setBackgroundImage(nullptr, UIBarMetricsDefault);
    // The view leaves its parent before the entry is cleared, since the entry is how it is found.
    if (auto view = overlay(bar)) view->removeFromSuperview();
    setOverlay(bar, nullptr);
}

}  // namespace UINavigationBarExtension
