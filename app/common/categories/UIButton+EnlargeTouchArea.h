#pragma once
// Enlarge margins of a button: four margins (top, right, bottom, left) kept on the button as associated
// single-precision numbers; a margin never set is absent. With all four present, and an enlarged
// rectangle other than the bounds, the button's hit area is exactly that rectangle (see
// UIButton+HBExtension, which applies it through the process-wide button hit test).

#include <optional>

#include "UIKit/UIButton.h"
#include "UIKit/UIGeometry.h"

namespace EnlargeTouchArea {

void setEnlargeEdge(const UIButton::Ptr& button, CGFloat size);
void setEnlargeEdgeWithTop(const UIButton::Ptr& button, CGFloat top, CGFloat right, CGFloat bottom, CGFloat left);
// The margin only (for tests and for callers that set one margin at a time).
void setEnlargeMargin(const UIButton::Ptr& button, UIRectEdge edge, CGFloat margin);
// The bounds grown by the margins when all four are present, else the bounds.
CGRect enlargedRect(const UIButton& button);
inline CGRect enlargedRect(const UIButton::Ptr& button) { return button ? enlargedRect(*button) : CGRectZero; }
// Whether the point (bounds coordinates) is in the enlarged rectangle, when the margins decide the hit
// area (all four present, the rectangle differs from the bounds); nullopt when they do not.
std::optional<bool> enlargedHitTest(const UIButton& button, CGPoint point);

}  // namespace EnlargeTouchArea
