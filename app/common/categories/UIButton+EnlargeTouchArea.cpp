/*
 * Stores four margins on a button as associated values and derives a hit rectangle from them on
 * demand. The setters all end in setEnlargeMargin, which writes one float under a key per edge;
 * margin() reads the same keys back for enlargedRect, whose result enlargedHitTest compares with
 * the bounds. The rectangle isn't cached, so a change of bounds or margins counts from the next
 * test on.
 */
#include "common/categories/UIButton+EnlargeTouchArea.h"

#include <string>

namespace EnlargeTouchArea {

namespace {

const std::string kTopKey = "EnlargeTouchArea.top";
const std::string kRightKey = "EnlargeTouchArea.right";
const std::string kBottomKey = "EnlargeTouchArea.bottom";
const std::string kLeftKey = "EnlargeTouchArea.left";

// Single edges alone have a key: a combination such as top and left together gives null, and the
// setter then stores nothing.
const std::string* keyFor(UIRectEdge edge) {
    switch (edge) {
    case UIRectEdgeTop: return &kTopKey;
    case UIRectEdgeRight: return &kRightKey;
    case UIRectEdgeBottom: return &kBottomKey;
    case UIRectEdgeLeft: return &kLeftKey;
    default: return nullptr;
    }
}

std::optional<float> margin(const UIButton& button, const std::string& key) {
    const std::any* value = button.associatedValue(key);
    if (!value) return std::nullopt;
    // any_cast matches the exact type, so the setter's conversion to float has to stay; a margin
    // stored as double would read back as absent.
    const float* number = std::any_cast<float>(value);
    return number ? std::optional<float>(*number) : std::nullopt;
}

}  // namespace

void setEnlargeMargin(const UIButton::Ptr& button, UIRectEdge edge, CGFloat value) {
    if (!button) return;
    if (const std::string* key = keyFor(edge)) button->setAssociatedValue(*key, float(value));
}

void setEnlargeEdge(const UIButton::Ptr& button, CGFloat size) { setEnlargeEdgeWithTop(button, size, size, size, size); }

void setEnlargeEdgeWithTop(const UIButton::Ptr& button, CGFloat top, CGFloat right, CGFloat bottom, CGFloat left) {
    setEnlargeMargin(button, UIRectEdgeTop, top);
    setEnlargeMargin(button, UIRectEdgeRight, right);
    setEnlargeMargin(button, UIRectEdgeBottom, bottom);
    setEnlargeMargin(button, UIRectEdgeLeft, left);
}

CGRect enlargedRect(const UIButton& button) {
    CGRect b = button.bounds();
    auto top = margin(button, kTopKey), right = margin(button, kRightKey), bottom = margin(button, kBottomKey),
         left = margin(button, kLeftKey);
    if (!top || !right || !bottom || !left) return b;
    // Margins of 10 all round turn bounds (0, 0, 30, 20) into (-10, -10, 50, 40).
    return CGRectMake(b.origin.x - *left, b.origin.y - *top, b.size.width + *left + *right, b.size.height + *top + *bottom);
}

std::optional<bool> enlargedHitTest(const UIButton& button, CGPoint point) {
    CGRect rect = enlargedRect(button);
    if (CGRectEqualToRect(rect, button.bounds())) return std::nullopt;
    return CGRectContainsPoint(rect, point);
}

}  // namespace EnlargeTouchArea
