/*
 * Keeps one lazily made label inside a content view and styles it by kind. initWithFrame must run
 * before a title is set, because the label goes into the content view made there. Title and kind
 * both feed the label, and layoutSubviews then places it from the kind and its measured height.
 */
#include "UIKit/UITableViewHeaderFooterView.h"

#include <cmath>

#include "Foundation/NSString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"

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

std::shared_ptr<UILabel> UITableViewHeaderFooterView::textLabel() {
    if (!_textLabel) {
        _textLabel = UILabel::labelWithFrame(CGRectZero);
        _textLabel->setBackgroundColor(nullptr);
        _contentView->addSubview(_textLabel);
        // Styled at once, so a label first asked for after setKind still gets that kind's font and
        // colour.
        styleLabel();
    }
    return _textLabel;
}

void UITableViewHeaderFooterView::setBackgroundView(UIView::Ptr view) {
    if (_backgroundView) _backgroundView->removeFromSuperview();
    _backgroundView = std::move(view);
    // Index 0 puts it behind the content view.
    if (_backgroundView) insertSubview(_backgroundView, 0);
    setNeedsLayout();
}

void UITableViewHeaderFooterView::setText(const std::string& text) {
    _text = text;
    // _text keeps the title as given, so a later change of kind can restore its case.
    textLabel()->setText(_kind == Kind::GroupedHeader ? NSString::uppercaseString(text) : text);
    setNeedsLayout();
}

void UITableViewHeaderFooterView::setKind(Kind kind) {
    // Before the label exists the same kind still goes through, so the default kind gets its band
    // colour too.
    if (kind == _kind && _textLabel) return;
    _kind = kind;
    setBackgroundColor(kind == Kind::PlainHeader || kind == Kind::PlainFooter
                           ? UIColor::colorWithRed(0.97, 0.97, 0.97, 1)
                           : nullptr);
    if (_textLabel) styleLabel();
    // Sets the title again because the capitals depend on the kind.
    if (!_text.empty()) setText(_text);
}

void UITableViewHeaderFooterView::styleLabel() {
    bool grouped = _kind == Kind::GroupedHeader || _kind == Kind::GroupedFooter;
    _textLabel->setFont(grouped ? UIFont::systemFontOfSize(13) : UIFont::boldSystemFontOfSize(17));
    _textLabel->setTextColor(grouped ? UIColor::colorWithRed(0.43, 0.43, 0.45, 1) : UIColor::blackColor());
    _textLabel->setNumberOfLines(_kind == Kind::GroupedFooter ? 0 : 1);
    setNeedsLayout();
}

void UITableViewHeaderFooterView::layoutSubviews() {
    CGRect b = bounds();
    _contentView->setFrame(b);
    if (_backgroundView) _backgroundView->setFrame(b);
    if (!_textLabel) return;
    // Leaves 15 points on both sides: a width of 320 gives 290.
    CGFloat width = std::max<CGFloat>(0, b.size.width - 30);
    CGFloat h = _textLabel->sizeThatFits({width, 1e4}).height;
    // With a height of 38 and a label of 16, a grouped header lands at 15, a grouped footer at 7
    // and a plain title at 11.
    CGFloat y = _kind == Kind::GroupedHeader ? b.size.height - 7 - h
              : _kind == Kind::GroupedFooter ? 7
                                             : std::round((b.size.height - h) / 2);
    _textLabel->setFrame(CGRectMake(15, y, width, h));
}
