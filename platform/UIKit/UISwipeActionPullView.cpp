#include "UIKit/UISwipeActionPullView.h"

#include <algorithm>
#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UITapGestureRecognizer.h"

void UISwipeActionStandardButton::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _font = UIFont::systemFontOfSize(15);
    _titleColor = UIColor::whiteColor();
    auto tap = NSNew<UITapGestureRecognizer>();
    std::weak_ptr<UISwipeActionStandardButton> weak = self<UISwipeActionStandardButton>();
    tap->addTarget(nullptr, [weak](UIGestureRecognizer&) {
        if (auto button = weak.lock()) button->sendAction();
    });
    addGestureRecognizer(tap);
}

void UISwipeActionStandardButton::setTitle(const std::string& title) {
    _title = title;
    setNeedsDisplay();
}

void UISwipeActionStandardButton::setTitleFont(UIFont::Ptr font) {
    _font = font ? std::move(font) : UIFont::systemFontOfSize(15);
    setNeedsDisplay();
}

void UISwipeActionStandardButton::setTitleColor(UIColor::Ptr color) {
    _titleColor = color ? std::move(color) : UIColor::whiteColor();
    setNeedsDisplay();
}

CGFloat UISwipeActionStandardButton::preferredWidth() const {
    CGSize size = NSStringDrawing::sizeWithAttributes(_title, {{NSFontAttributeName, _font}});
    return std::max(minimumWidth, std::ceil(size.width) + 2 * padding);
}

void UISwipeActionStandardButton::sendAction() {
    if (_action) {
        auto action = _action;  // the action may remove the button
        action();
    }
}

void UISwipeActionStandardButton::drawRect(CGRect) {
    NSAttributes attributes{{NSFontAttributeName, _font}, {NSForegroundColorAttributeName, _titleColor}};
    CGSize size = NSStringDrawing::sizeWithAttributes(_title, attributes);
    CGRect b = bounds();
    NSStringDrawing::drawAtPoint(_title, {std::round((b.size.width - size.width) / 2), std::round((b.size.height - size.height) / 2)},
                attributes);
}
