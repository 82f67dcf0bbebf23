/*
 * Shows a numeric code as a row of boxes while one invisible text field does the real typing. An
 * edit passes shouldChangeCharactersInRange, then fieldChanged cleans the text, copies it to
 * _text, repaints and calls _textDidChange. refreshBoxes paints from _text and _property, and
 * layoutSubviews places the boxes and the cursor. initWithCodeLength must come first, as it
 * creates the field and the cursor; loadAndPrepareViewWithBeginEdit then builds the boxes.
 */
#include "CRBoxInputView/CRBoxInputView.h"

#include <algorithm>

#include "Foundation/NSString.h"

namespace {

// Working byte by byte suits UTF-8, since no byte of a multi-byte character falls in the ASCII
// digit range. The result has one byte per digit, so its size is the digit count.
std::string digitsOf(const std::string& text) {
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9') digits += c;
    return digits;
}

}  // namespace

void CRBoxInputView::initWithCodeLength(CGRect frame, NSInteger codeLength) {
    UIView::initWithFrame(frame);
    // A zero or negative length becomes one box.
    _codeLength = std::max<NSInteger>(1, codeLength);
    _field = NSAlloc<UITextField>();
    _field->initWithFrame(CGRectZero);
    _field->setKeyboardType(UIKeyboardTypeNumberPad);
    // UIKit's hit testing skips a fully transparent view, so taps land on this view and
    // touchesEnded gives the field focus.
    _field->setAlpha(0);
    _field->setAccessibilityIdentifier("boxInputField");
    _field->setDelegate(std::static_pointer_cast<CRBoxInputView>(shared_from_this()));
    // The field belongs to this view and keeps the closure, so a strong capture would be a cycle.
    auto weak = NSWeak(this);
    _field->addTarget(
        nullptr,
        [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto view = weak.lock()) view->fieldChanged();
        },
        UIControlEventEditingChanged, "textDidChange:");
    addSubview(_field);
    _cursor = UIView::viewWithFrame(CGRectZero);
    _cursor->setUserInteractionEnabled(false);
}

void CRBoxInputView::setBoxSize(CGSize size) {
    _boxSize = size;
    setNeedsLayout();
}

void CRBoxInputView::setBoxSpacing(CGFloat spacing) {
    _boxSpacing = spacing;
    setNeedsLayout();
}

void CRBoxInputView::setHorizontalInset(CGFloat inset) {
    _horizontalInset = inset;
    setNeedsLayout();
}

void CRBoxInputView::setCustomCellProperty(const CRBoxInputCellProperty& property) {
    _property = property;
    refreshBoxes();
}

void CRBoxInputView::loadAndPrepareViewWithBeginEdit(bool beginEdit) {
    // Dropping the old boxes first lets this be called again without doubling the row.
    for (auto& box : _boxes) box->removeFromSuperview();
    _boxes.clear();
    for (NSInteger i = 0; i < _codeLength; ++i) {
        auto box = UILabel::labelWithFrame(CGRectZero);
        box->setTextAlignment(NSTextAlignmentCenter);
        box->setUserInteractionEnabled(false);
        box->setAccessibilityIdentifier(NSString::stringWithFormat("codeBox%ld", static_cast<long>(i)));
        addSubview(box);
        _boxes.push_back(box);
    }
    // Added after the boxes so that the cursor draws above them.
    addSubview(_cursor);
    refreshBoxes();
    setNeedsLayout();
    if (beginEdit) becomeFirstResponder();
}

void CRBoxInputView::clearAll() {
    _field->setText("");
    // Setting text from code does not send the editing-changed event, so the update is run by
    // hand; the callback hears of the clearing too.
    fieldChanged();
}

bool CRBoxInputView::becomeFirstResponder() {
    const bool took = _field->becomeFirstResponder();
    refreshBoxes();
    return took;
}

bool CRBoxInputView::resignFirstResponder() {
    const bool gave = _field->resignFirstResponder();
    refreshBoxes();
    return gave;
}

void CRBoxInputView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    UIView::touchesEnded(touches, event);
    becomeFirstResponder();
}

// Deletions pass. Otherwise the replacement must be all digits and the result must fit: with
// length 6 and "1234" in the field, replacing one character by "56" gives 3 + 2 = 5 and is
// accepted, while inserting "567" gives 7 and is refused. Capping the range at the text's length
// keeps the unsigned subtraction from wrapping.
bool CRBoxInputView::shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) {
    if (replacement.empty()) return true;
    const NSUInteger kept = NSString::length(field.text()) - std::min<NSUInteger>(range.length, NSString::length(field.text()));
    const NSUInteger added = NSString::length(replacement);
    return digitsOf(replacement) == replacement && kept + added <= static_cast<NSUInteger>(_codeLength);
}

void CRBoxInputView::fieldChanged() {
    // Applies the rules again to whatever the field now holds: with length 4, "12a345" becomes
    // "12345", then "1234".
    std::string digits = digitsOf(_field->text());
    if (static_cast<NSInteger>(digits.size()) > _codeLength) digits.resize(static_cast<size_t>(_codeLength));
    if (digits != _field->text()) _field->setText(digits);
    _text = digits;
    refreshBoxes();
    // Keeps this view alive if the callback releases its last owner.
    auto self = shared_from_this();
    if (_textDidChange) _textDidChange(_text, static_cast<NSInteger>(_text.size()) == _codeLength);
}

void CRBoxInputView::refreshBoxes() {
    // The field may not exist yet, because setCustomCellProperty can run before
    // initWithCodeLength.
    const bool editing = _field && _field->isFirstResponder();
    for (size_t i = 0; i < _boxes.size(); ++i) {
        auto& box = _boxes[i];
        // The selected box is the next one to fill: after "12" it is box 2. With a full code no
        // index matches, so none is highlighted.
        const bool selected = editing && i == _text.size();
        box->setText(i < _text.size() ? std::string(1, _text[i]) : std::string());
        box->setFont(_property.cellFont);
        box->setTextColor(_property.cellTextColor);
        box->setBackgroundColor(selected ? _property.cellBgColorSelected : _property.cellBgColorNormal);
        auto layer = box->layer();
        layer->setCornerRadius(_property.cornerRadius);
        layer->setBorderWidth(_property.borderWidth);
        auto border = selected ? _property.cellBorderColorSelected : _property.cellBorderColorNormal;
        if (border) layer->setBorderColor(border->CGColor());
        if (_property.shadowColor) {
            layer->setShadowColor(_property.shadowColor->CGColor());
            layer->setShadowOpacity(_property.shadowOpacity);
            layer->setShadowOffset(_property.shadowOffset);
            layer->setShadowRadius(_property.shadowRadius);
        }
    }
    if (_cursor) {
        _cursor->setBackgroundColor(_property.cellCursorColor);
        _cursor->setHidden(!(_ifNeedCursor && editing && static_cast<NSInteger>(_text.size()) < _codeLength));
    }
    setNeedsLayout();
}

void CRBoxInputView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect area = bounds();
    _field->setFrame(CGRectMake(0, 0, 1, 1));
    const CGFloat count = static_cast<CGFloat>(_boxes.size());
    if (count == 0) return;
    CGFloat spacing = _boxSpacing;
    const CGFloat inner = area.size.width - 2 * _horizontalInset;
    // Without a set spacing, the boxes spread over the inner width. A width of 320, inset 10 and
    // six boxes of 40 leave (300 - 240) / 5 = 12 between boxes. A set spacing of 5 makes the row
    // 265 wide, and x starts at 10 + 17.5 to centre it.
    if (spacing <= 0 && count > 1) spacing = std::max<CGFloat>(0, (inner - count * _boxSize.width) / (count - 1));
    const CGFloat total = count * _boxSize.width + (count - 1) * spacing;
    CGFloat x = _horizontalInset + std::max<CGFloat>(0, (inner - total) / 2);
    const CGFloat y = (area.size.height - _boxSize.height) / 2;
    for (auto& box : _boxes) {
        box->setFrame(CGRectMake(x, y, _boxSize.width, _boxSize.height));
        x += _boxSize.width + spacing;
    }
    // A full code would index one past the end, so the cursor stays at the last box. The early
    // return above ensures that the subtraction cannot wrap.
    const size_t at = std::min(_text.size(), _boxes.size() - 1);
    CGRect target = _boxes[at]->frame();
    _cursor->setFrame(CGRectMake(CGRectGetMidX(target) - _property.cellCursorWidth / 2,
                                 CGRectGetMidY(target) - _property.cellCursorHeight / 2, _property.cellCursorWidth,
                                 _property.cellCursorHeight));
}
