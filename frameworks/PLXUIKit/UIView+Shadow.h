#pragma once
// Inset shadows: a transparent overlay, sized once from the view's bounds at the call, whose chosen
// edges ("top", "bottom", "left", "right"; other texts ignored, repeats count once) carry a band of the
// radius in depth, running from the colour at the edge to clear inward; where two bands meet in a
// corner both show. The make operations add the overlay as the view's topmost subview with the tag
// kInsetShadowViewTag; calling one again adds another overlay. The overlay takes no touches, so the
// view's content under it stays usable. Main thread only.

#include <string>
#include <vector>

#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace Shadow {

inline constexpr NSInteger kInsetShadowViewTag = 2132;

// Radius 3, black at alpha 0.5, all four edges.
void makeInsetShadow(const UIView::Ptr& view);
// Black at the alpha, all four edges.
void makeInsetShadowWithRadius(const UIView::Ptr& view, float radius, float alpha);
void makeInsetShadowWithRadius(const UIView::Ptr& view, float radius, const UIColor::Ptr& color,
                               const std::vector<std::string>& directions);
// The overlay alone, added to nothing.
UIView::Ptr createShadowViewWithRadius(const UIView::Ptr& view, float radius, const UIColor::Ptr& color,
                                       const std::vector<std::string>& directions);

}  // namespace Shadow
