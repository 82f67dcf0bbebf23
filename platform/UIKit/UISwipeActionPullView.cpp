/*
 * Makes the button for one row action: it measures its own width from the title and runs the
 * stored action when tapped.
 */
#include "UIKit/UISwipeActionPullView.h"

#include <algorithm>
#include <cmath>

#include "UIKit/UILabel.h"

void UISwipeActionStandardButton::initWithFrame(CGRect frame) {
    UIButton::initWithFrame(frame);
    titleLabel()->setFont(UIFont::systemFontOfSize(15));
    setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    auto weak = NSWeak(this);
    addTarget(nullptr, [weak](auto&&...) {
        if (auto button = weak.lock()) button->sendAction();
    }, UIControlEventTouchUpInside);
}

CGFloat UISwipeActionStandardButton::preferredWidth() {
    // The large limit measures the title unconstrained. A title 50.2 wide gives 51 + 30 = 81; one
    // 40 wide gives 70, raised to 74.
    CGSize size = titleLabel()->sizeThatFits({1e4, 1e4});
    return std::max(minimumWidth, std::ceil(size.width) + 2 * padding);
}

void UISwipeActionStandardButton::sendAction() {
    if (_action) {
        auto action = _action;  // the action may remove the button
        action();
    }
}
