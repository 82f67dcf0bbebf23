/*
 * Measures and draws one line of bar text, filling in a font and colour where the given attributes
 * lack them. Measuring and drawing both go through effectiveAttributes, so the size reported
 * matches the text drawn.
 */
#include "UIKit/UIBarLabel.h"

#include <cmath>

#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"

void UIBarLabel::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setOpaque(false);
    setUserInteractionEnabled(false);
    setContentMode(UIViewContentModeRedraw);
}

void UIBarLabel::setText(const std::string& text) {
    if (text == _text) return;
    _text = text;
    setNeedsDisplay();
}

void UIBarLabel::setAttributes(const NSAttributes& attributes) {
    _attributes = attributes;
    setNeedsDisplay();
}

NSAttributes UIBarLabel::effectiveAttributes() const {
    NSAttributes a = _attributes;
    if (!a.count(NSFontAttributeName)) a[NSFontAttributeName] = UIFont::systemFontOfSize(17, UIFontWeightSemibold);
    if (!a.count(NSForegroundColorAttributeName)) a[NSForegroundColorAttributeName] = UIColor::blackColor();
    return a;
}

CGSize UIBarLabel::sizeThatFits(CGSize) const {
    CGSize s = NSStringDrawing::sizeWithAttributes(_text, effectiveAttributes());
    return {std::ceil(s.width), std::ceil(s.height)};
}

void UIBarLabel::drawRect(CGRect) {
    if (_text.empty()) return;
    auto a = effectiveAttributes();
    CGSize s = NSStringDrawing::sizeWithAttributes(_text, a);
    CGRect b = bounds();
    // Text 60 wide in bounds 100 wide starts at 20 and gets the remaining 80. Text 120 wide would
    // start at -10; the clamp puts it at 0, so its beginning stays visible.
    CGFloat x = std::max<CGFloat>(0, (b.size.width - s.width) / 2);
    NSStringDrawing::drawInRect(_text, CGRectMake(x, (b.size.height - s.height) / 2, b.size.width - x, s.height), a);
}
