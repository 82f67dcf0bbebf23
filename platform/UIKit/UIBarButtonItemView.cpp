/*
 * Draws a bar item's image or title, measures it for the bar and turns a tap into an action. The
 * title is held in the view, while image, tint, width and style are read from the item at each
 * measure or draw. Touches only set or clear a tracking flag until they end inside the view's
 * widened bounds; activate then picks the tap handler or, without one, the item.
 */
#include "UIKit/UIBarButtonItemView.h"

#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITouch.h"

void UIBarButtonItemView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setOpaque(false);
    setContentMode(UIViewContentModeRedraw);
}

void UIBarButtonItemView::setItem(UIBarButtonItem::Ptr item) {
    _item = std::move(item);
    _title = _item ? _item->title() : std::string();
    if (_item && !_item->accessibilityIdentifier().empty()) setAccessibilityIdentifier(_item->accessibilityIdentifier());
    setNeedsDisplay();
}

void UIBarButtonItemView::setTitle(const std::string& title) {
    _title = title;
    setNeedsDisplay();
}

void UIBarButtonItemView::setBackButton(bool back) {
    _back = back;
    setNeedsDisplay();
}

void UIBarButtonItemView::setTitleAttributes(const NSAttributes& attributes) {
    _attributes = attributes;
    setNeedsDisplay();
}

NSAttributes UIBarButtonItemView::textAttributes() const {
    // Attributes are settled in order: the item's normal-state ones, then the view's, then
    // defaults for font and colour. A key the item sets is therefore not overridden by the view.
    NSAttributes a = _item ? _item->titleTextAttributesForState(0) : NSAttributes{};
    for (auto& [key, value] : _attributes)
        if (!a.count(key)) a[key] = value;
    if (!a.count(NSFontAttributeName))
        a[NSFontAttributeName] = (_item && _item->style() == UIBarButtonItemStyleDone)
                                     ? UIFont::systemFontOfSize(17, UIFontWeightSemibold)
                                     : UIFont::systemFontOfSize(17);
    if (!a.count(NSForegroundColorAttributeName)) {
        UIColor::Ptr tint = _item && _item->tintColor() ? _item->tintColor() : tintColor();
        a[NSForegroundColorAttributeName] = tint;
    }
    return a;
}

std::string UIBarButtonItemView::displayedText() const { return _back ? "\u2039 " + _title : _title; }

CGSize UIBarButtonItemView::sizeThatFits(CGSize) const {
    // Zero and negative widths fall through to the natural size. An image 18 wide then gives 24 by
    // 44, one 30 wide gives 30 by 44.
    if (_item && _item->width() > 0) return {_item->width(), 44};
    if (_item && _item->image()) {
        CGSize s = _item->image()->size();
        return {std::max<CGFloat>(s.width, 24), 44};
    }
    CGSize s = NSStringDrawing::sizeWithAttributes(displayedText(), textAttributes());
    return {std::ceil(s.width), 44};
}

void UIBarButtonItemView::drawRect(CGRect) {
    CGRect b = bounds();
    if (_item && _item->image()) {
        CGSize s = _item->image()->size();
        CGRect r = CGRectMake((b.size.width - s.width) / 2, (b.size.height - s.height) / 2, s.width, s.height);
        _item->image()->drawInRect(r, _item->tintColor() ? _item->tintColor() : tintColor());
        return;
    }
    auto a = textAttributes();
    std::string text = displayedText();
    CGSize s = NSStringDrawing::sizeWithAttributes(text, a);
    NSStringDrawing::drawInRect(text, CGRectMake(0, (b.size.height - s.height) / 2, b.size.width, s.height), a);
}

void UIBarButtonItemView::activate() {
    // The handler or action may remove this view or set another handler, so the view and a copy of
    // what runs are held until the call ends.
    auto keep = self<UIBarButtonItemView>();
    if (_tap) {
        auto tap = _tap;
        tap();
    } else if (_item) {
        auto item = _item;
        item->performAction();
    }
}

void UIBarButtonItemView::touchesBegan(const UITouchSet&, UIEvent*) { _tracking = true; }

void UIBarButtonItemView::touchesEnded(const UITouchSet& touches, UIEvent*) {
    if (!_tracking) return;
    _tracking = false;
    auto touch = UITouchSetAnyObject(touches);
    // The negative inset widens the hit area by 10 on each side: a view 60 wide still accepts x
    // from -10 to just under 70.
    if (touch && !CGRectContainsPoint(CGRectInset(bounds(), -10, -10), touch->locationInView(self<UIView>()))) return;
    activate();
}

void UIBarButtonItemView::touchesCancelled(const UITouchSet&, UIEvent*) { _tracking = false; }
