#include "UIKit/UITableViewHeaderFooterView.h"

#include <cmath>

#include "Foundation/NSString.h"
#include "UIKit/NSStringDrawing.h"
#include "UIKit/UIFont.h"

void UITableViewHeaderFooterView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setOpaque(false);
    _contentView = UIView::viewWithFrame(bounds());
    addSubview(_contentView);
}

void UITableViewHeaderFooterView::initWithReuseIdentifier(const std::string& reuseIdentifier) {
    _reuseIdentifier = reuseIdentifier;
    initWithFrame(CGRectZero);
}

void UITableViewHeaderFooterView::setBackgroundView(UIView::Ptr view) {
    if (_backgroundView) _backgroundView->removeFromSuperview();
    _backgroundView = std::move(view);
    if (_backgroundView) insertSubview(_backgroundView, 0);
    setNeedsLayout();
}

void UITableViewHeaderFooterView::setText(const std::string& text) {
    if (text == _text) return;
    _text = text;
    setNeedsDisplay();
}

void UITableViewHeaderFooterView::setKind(Kind kind) {
    if (kind == _kind) return;
    _kind = kind;
    setBackgroundColor(kind == Kind::PlainHeader || kind == Kind::PlainFooter
                           ? UIColor::colorWithRed(0.97, 0.97, 0.97, 1)
                           : nullptr);
    setNeedsDisplay();
}

void UITableViewHeaderFooterView::layoutSubviews() {
    _contentView->setFrame(bounds());
    if (_backgroundView) _backgroundView->setFrame(bounds());
}

void UITableViewHeaderFooterView::drawRect(CGRect) {
    if (_text.empty()) return;
    CGRect b = bounds();
    bool grouped = _kind == Kind::GroupedHeader || _kind == Kind::GroupedFooter;
    auto font = grouped ? UIFont::systemFontOfSize(13) : UIFont::boldSystemFontOfSize(17);
    auto colour = grouped ? UIColor::colorWithRed(0.43, 0.43, 0.45, 1) : UIColor::blackColor();
    std::string text = _kind == Kind::GroupedHeader ? NSString::uppercaseString(_text) : _text;
    NSAttributes attributes{{NSFontAttributeName, font}, {NSForegroundColorAttributeName, colour}};
    CGSize size = NSStringDrawing::sizeWithAttributes(text, attributes);
    CGFloat y = _kind == Kind::GroupedHeader ? b.size.height - 7 - size.height
              : _kind == Kind::GroupedFooter ? 7
                                             : std::round((b.size.height - size.height) / 2);
    NSStringDrawing::drawInRect(text, CGRectMake(15, y, b.size.width - 30, size.height), attributes);
}
