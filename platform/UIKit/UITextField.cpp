/*
 * Edits and draws one line of text, with the text, selection and composition held in _buffer and
 * _editing telling whether a session is open. Typing, pasting, deleting and composing go through
 * edit, which asks the delegate, changes the buffer and calls announceChange to refresh the field
 * and tell its listeners. Text set from code skips the delegate and the events. Drawing and hit
 * testing lay the displayed text out anew and share the same scroll offset, so a touch maps back
 * to a text index. After a change of text, mode or editing state, updateOverlays must run, as the
 * visibility of the side views and clear button depends on all three.
 */
#include "UIKit/UITextField.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIPasteboard.h"
#include "UIKit/UITouch.h"

namespace {
// A function-local static is built on first use, so the hook can be set during start-up without
// depending on the order in which globals are initialized.
std::function<void(UITextField&)>& textFieldInitHook() {
    static std::function<void(UITextField&)> hook;
    return hook;
}
// Wide enough that ordinary text is neither cut nor wrapped, so the layout reports the line's
// natural width.
constexpr CGFloat kUnlimitedFieldExtent = 1e6;
constexpr CGFloat kClearButtonSide = 19;
constexpr CGFloat kClearButtonMargin = 6;
constexpr CGFloat kFieldCaretWidth = 2;

// The inset on one side in points. sizeThatFits also uses it vertically for the line and bezel
// styles.
CGFloat borderPadding(UITextBorderStyle style) {
    switch (style) {
        case UITextBorderStyleLine: return 2;
        case UITextBorderStyleBezel: return 4;
        case UITextBorderStyleRoundedRect: return 7;
        default: return 0;
    }
}

UIColor::Ptr placeholderColor() {
    static const auto color = UIColor::colorWithWhite(0.7, 1);
    return color;
}

UIImage::Ptr clearGlyph() {
    // Drawn once and shared by the fields. A scale of 0 asks for the screen's own scale, and the
    // begin and end calls must stay paired or later drawing would land in this image.
    static const UIImage::Ptr image = [] {
        UIGraphicsBeginImageContextWithOptions({kClearButtonSide, kClearButtonSide}, false, 0);
        UIColor::colorWithWhite(0.7, 1)->setFill();
        UIBezierPath::bezierPathWithOvalInRect(CGRectMake(0, 0, kClearButtonSide, kClearButtonSide))->fill();
        auto cross = UIBezierPath::bezierPath();
        cross->moveToPoint({6, 6});
        cross->addLineToPoint({13, 13});
        cross->moveToPoint({13, 6});
        cross->addLineToPoint({6, 13});
        cross->setLineWidth(1.8);
        cross->setLineCapStyle(kCGLineCapRound);
        UIColor::whiteColor()->setStroke();
        cross->stroke();
        auto result = UIGraphicsGetImageFromCurrentImageContext();
        UIGraphicsEndImageContext();
        return result;
    }();
    return image;
}

// A private class, so process-wide rules aimed at plain buttons leave it alone.
class UITextFieldClearButton : public UIButton {};

// Line breaks become spaces: a text field holds one line.
std::string oneLine(const std::string& text) {
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
            // A CR LF pair is one break, so "a\r\nb" becomes "a b" with a single space.
            if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
            result += ' ';
        } else if (c == '\n') {
            result += ' ';
        } else {
            result += c;
        }
    }
    return result;
}

// The text left-aligned (alignment is placed by the field) on one line.
NSAttributedString leftAligned(const NSAttributedString& text) {
    NSMutableAttributedString result(text);
    // The paragraph style carries the alignment. Left in, centred text would be placed near the
    // middle of a layout a million points wide, on top of the offset alignedX adds.
    if (text.length() > 0) result.removeAttribute(NSParagraphStyleAttributeName, NSMakeRange(0, text.length()));
    return result;
}

// Callers pair the unlimited width with clipping to measure or scroll, and the real width with
// tail truncation to show an ellipsis.
NSTextLayout singleLineLayout(const NSAttributedString& text, CGFloat width, NSLineBreakMode mode) {
    NSTextLayout::Container container;
    container.size = {width, kUnlimitedFieldExtent};
    container.singleLine = true;
    container.lineBreakMode = mode;
    return NSTextLayout(text, container);
}

// In a rect at x 10 and 100 wide, text 40 wide starts at 40 when centred and at 70 when
// right-aligned; other alignments start at 10.
CGFloat alignedX(CGRect rect, CGFloat width, NSTextAlignment alignment) {
    switch (alignment) {
        case NSTextAlignmentCenter: return rect.origin.x + (rect.size.width - width) / 2;
        case NSTextAlignmentRight: return CGRectGetMaxX(rect) - width;
        default: return rect.origin.x;
    }
}

CGFloat alignedY(CGRect rect, CGFloat height, UIControlContentVerticalAlignment alignment) {
    switch (alignment) {
        case UIControlContentVerticalAlignmentTop: return rect.origin.y;
        case UIControlContentVerticalAlignmentBottom: return CGRectGetMaxY(rect) - height;
        // Centre and fill both end up here, since one line cannot be stretched.
        default: return rect.origin.y + (rect.size.height - height) / 2;
    }
}
}  // namespace

void UITextField::initWithFrame(CGRect frame) {
    UIControl::initWithFrame(frame);
    // Font and colour come before the buffer, because defaultAttributes reads them.
    _font = UIFont::systemFontOfSize(17);
    _textColor = UIColor::labelColor();
    _buffer.setText("", defaultAttributes());
    setOpaque(false);
    // Redraws on a change of size; the border and text would otherwise be stretched from the old
    // picture.
    setContentMode(UIViewContentModeRedraw);
    // Last, so the hook finds a finished field and can override the defaults set above.
    if (auto& hook = textFieldInitHook()) hook(*this);
}

// Reaches fields initialized afterwards; existing ones are not touched. An empty function turns
// the hook off.
void UITextField::setInitHook(std::function<void(UITextField&)> hook) { textFieldInitHook() = std::move(hook); }

UITextField::Ptr UITextField::textFieldWithFrame(CGRect frame) {
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(frame);
    return field;
}

UITextField::~UITextField() = default;

// Content.

NSAttributes UITextField::defaultAttributes() const {
    // Built from the current values at the call. The buffer's replace falls back on these when
    // there is no text to take attributes from.
    return NSPlainTextAttributes(_font, _textColor, _textAlignment);
}

void UITextField::setText(const std::string& text) {
    std::string line = oneLine(text);
    // The same text is still set while composing, because that ends the composition. Otherwise the
    // early return keeps the caret where it is, while setting new text moves it to the end.
    if (line == _buffer.text() && !_buffer.markedRange()) return;
    _buffer.setText(line, defaultAttributes());
    updateOverlays();
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void UITextField::setAttributedText(const NSAttributedString& text) {
    _buffer.setAttributedText(text);
    if (text.length() > 0) {
        // The first character's font and colour become the field's own, so text typed after
        // clearing and the height of the empty field's caret match. A value of another type leaves
        // the old one in place.
        NSAttributes first = text.attributesAtIndex(0);
        if (auto it = first.find(NSFontAttributeName); it != first.end())
            if (auto font = it->second.objectAs<UIFont>()) _font = font;
        if (auto it = first.find(NSForegroundColorAttributeName); it != first.end())
            if (auto color = it->second.objectAs<UIColor>()) _textColor = color;
    }
    updateOverlays();
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void UITextField::setPlaceholder(const std::string& placeholder) {
    _placeholder = placeholder;
    // The plain placeholder replaces an attributed one, which attributedPlaceholder would
    // otherwise keep returning.
    _attributedPlaceholder.reset();
    setNeedsDisplay();
}

NSAttributedString UITextField::attributedPlaceholder() const {
    if (_attributedPlaceholder) return *_attributedPlaceholder;
    NSAttributes attributes = defaultAttributes();
    attributes[NSForegroundColorAttributeName] = placeholderColor();
    return NSAttributedString(_placeholder, attributes);
}

void UITextField::setAttributedPlaceholder(std::optional<NSAttributedString> placeholder) {
    // The string is copied before the move below. Passing no value leaves _placeholder alone, so
    // the same words come back in the default style.
    if (placeholder) _placeholder = placeholder->string();
    _attributedPlaceholder = std::move(placeholder);
    setNeedsDisplay();
}

void UITextField::setFont(UIFont::Ptr font) {
    // A null font falls back to the default, so drawing and sizing can use _font without a check
    // once the field is initialized.
    _font = font ? std::move(font) : UIFont::systemFontOfSize(17);
    // Covers the whole text, so fonts set on parts of an attributed text are replaced.
    _buffer.addAttribute(NSFontAttributeName, _font);
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void UITextField::setTextColor(UIColor::Ptr color) {
    // As with the font, null means the default. A colour does not change the measured size, so the
    // intrinsic size stays valid.
    _textColor = color ? std::move(color) : UIColor::labelColor();
    _buffer.addAttribute(NSForegroundColorAttributeName, _textColor);
    setNeedsDisplay();
}

void UITextField::setTextAlignment(NSTextAlignment alignment) {
    // The buffer need not change: displayedText strips paragraph styles and alignment is applied
    // when drawing.
    _textAlignment = alignment;
    setNeedsDisplay();
}

void UITextField::setBorderStyle(UITextBorderStyle style) {
    _borderStyle = style;
    setNeedsDisplay();
    setNeedsLayout();
    invalidateIntrinsicContentSize();
}

void UITextField::setBackground(UIImage::Ptr image) {
    _background = std::move(image);
    setNeedsDisplay();
}

void UITextField::setDisabledBackground(UIImage::Ptr image) {
    _disabledBackground = std::move(image);
    setNeedsDisplay();
}

void UITextField::setClearButtonMode(UITextFieldViewMode mode) {
    _clearButtonMode = mode;
    updateOverlays();
}

void UITextField::setLeftView(std::shared_ptr<UIView> view) {
    // Removed just when it is still this field's subview; its owner may have moved it elsewhere
    // meanwhile.
    if (_leftView && _leftView->superview().get() == this) _leftView->removeFromSuperview();
    _leftView = std::move(view);
    updateOverlays();
}

void UITextField::setLeftViewMode(UITextFieldViewMode mode) {
    _leftViewMode = mode;
    updateOverlays();
}

void UITextField::setRightView(std::shared_ptr<UIView> view) {
    if (_rightView && _rightView->superview().get() == this) _rightView->removeFromSuperview();
    _rightView = std::move(view);
    updateOverlays();
}

void UITextField::setRightViewMode(UITextFieldViewMode mode) {
    _rightViewMode = mode;
    updateOverlays();
}

void UITextField::setAdjustsFontSizeToFitWidth(bool adjusts) {
    _adjustsFontSizeToFitWidth = adjusts;
    setNeedsDisplay();
}

void UITextField::setMinimumFontSize(CGFloat size) {
    // 0 switches shrinking off, because drawTextInRect asks for a minimum above 0.
    _minimumFontSize = std::max<CGFloat>(0, size);
    setNeedsDisplay();
}

void UITextField::setSecureTextEntry(bool secure) {
    // The buffer keeps the real text; bullets are substituted in displayedText, so turning this
    // off shows the text again.
    UITextInputTraits::setSecureTextEntry(secure);
    setNeedsDisplay();
}

UITextInputMode::Ptr UITextField::textInputMode() const { return UIKeyboard::currentInputMode(); }

// A disabled field greys its text and may use another background, so a change of state needs a
// redraw.
void UITextField::stateDidChange() { setNeedsDisplay(); }

// Overlays: clear button, left and right views.

bool UITextField::isShown(UITextFieldViewMode mode) const {
    // The answer changes with editing, so both ends of a session call updateOverlays.
    switch (mode) {
        case UITextFieldViewModeWhileEditing: return isEditing();
        case UITextFieldViewModeUnlessEditing: return !isEditing();
        case UITextFieldViewModeAlways: return true;
        default: return false;
    }
}

bool UITextField::showsClearButton() const { return hasText() && isShown(_clearButtonMode); }

void UITextField::updateOverlays() {
    if (_leftView) {
        // Added on first need, or again if something else took the view away; one already here
        // keeps its place among the subviews.
        if (_leftView->superview().get() != this) addSubview(_leftView);
        _leftView->setHidden(!isShown(_leftViewMode));
    }
    if (_rightView) {
        if (_rightView->superview().get() != this) addSubview(_rightView);
        _rightView->setHidden(!isShown(_rightViewMode));
    }
    // Made the first time it is needed, then kept and just hidden or shown.
    if (showsClearButton() && !_clearButton) {
        auto button = NSAlloc<UITextFieldClearButton>();
        button->initWithFrame(CGRectZero);
        button->setImage(clearGlyph(), UIControlStateNormal);
        // The field owns the button and the button owns this handler, so a strong reference would
        // keep the field alive in a cycle.
        auto weak = NSWeak(this);
        button->addTarget(nullptr, [weak](const UIControl::Ptr&, UIEvent*) {
            if (auto field = weak.lock()) field->clearButtonTapped();
        }, UIControlEventTouchUpInside);
        _clearButton = button;
        addSubview(_clearButton);
    }
    if (_clearButton) _clearButton->setHidden(!showsClearButton());
    setNeedsLayout();
}

void UITextField::clearButtonTapped() {
    // Holds the field through the callbacks, which may drop its last other owner.
    auto keep = self<UITextField>();
    auto delegate = _delegate.lock();
    if (delegate && !delegate->textFieldShouldClear(*this)) return;
    // A tap on the button of an idle field starts editing first. If that is refused, the text
    // stays.
    if (!isEditing() && !becomeFirstResponder()) return;
    // Goes straight to the buffer, so the delegate is asked textFieldShouldClear and not
    // shouldChangeCharactersInRange.
    _buffer.setText("", defaultAttributes());
    announceChange();
}

// The rect methods take the size of a side view from its own frame, so its owner sets the size and
// layout moves it into place.
void UITextField::layoutSubviews() {
    CGRect b = bounds();
    if (_leftView) _leftView->setFrame(leftViewRectForBounds(b));
    if (_rightView) _rightView->setFrame(rightViewRectForBounds(b));
    if (_clearButton) _clearButton->setFrame(clearButtonRectForBounds(b));
}

// Rectangles.

CGRect UITextField::borderRectForBounds(CGRect bounds) const { return bounds; }

CGRect UITextField::leftViewRectForBounds(CGRect bounds) const {
    if (!_leftView) return CGRectZero;
    CGSize size = _leftView->frame().size;
    // Centred vertically: a view 20 high in a field 30 high gets y 5.
    return CGRectMake(bounds.origin.x, bounds.origin.y + (bounds.size.height - size.height) / 2, size.width, size.height);
}

CGRect UITextField::rightViewRectForBounds(CGRect bounds) const {
    if (!_rightView) return CGRectZero;
    CGSize size = _rightView->frame().size;
    return CGRectMake(CGRectGetMaxX(bounds) - size.width, bounds.origin.y + (bounds.size.height - size.height) / 2,
                      size.width, size.height);
}

CGRect UITextField::clearButtonRectForBounds(CGRect bounds) const {
    CGFloat right = CGRectGetMaxX(bounds) - kClearButtonMargin;
    // A visible right view takes the place of the margin. In a field 200 wide the button spans 175
    // to 194, or 151 to 170 beside a right view 30 wide.
    if (_rightView && isShown(_rightViewMode)) right = CGRectGetMinX(rightViewRectForBounds(bounds));
    return CGRectMake(right - kClearButtonSide, bounds.origin.y + (bounds.size.height - kClearButtonSide) / 2,
                      kClearButtonSide, kClearButtonSide);
}

// Padding and overlays are not added up; the innermost edge wins. A rounded field 200 wide showing
// its clear button and no side views has edges at 7 and min(193, 175), so 168 points remain. The
// width stops at 0 when the overlays meet.
CGRect UITextField::contentRect(CGRect bounds) const {
    CGFloat pad = borderPadding(_borderStyle);
    CGFloat left = bounds.origin.x + pad, right = CGRectGetMaxX(bounds) - pad;
    if (_leftView && isShown(_leftViewMode)) left = std::max(left, CGRectGetMaxX(leftViewRectForBounds(bounds)));
    if (_rightView && isShown(_rightViewMode)) right = std::min(right, CGRectGetMinX(rightViewRectForBounds(bounds)));
    if (showsClearButton()) right = std::min(right, CGRectGetMinX(clearButtonRectForBounds(bounds)));
    return CGRectMake(left, bounds.origin.y, std::max<CGFloat>(0, right - left), bounds.size.height);
}

// The placeholder and editing rectangles follow this one, so a change here moves all three.
CGRect UITextField::textRectForBounds(CGRect bounds) const { return contentRect(bounds); }
CGRect UITextField::placeholderRectForBounds(CGRect bounds) const { return textRectForBounds(bounds); }
CGRect UITextField::editingRectForBounds(CGRect bounds) const { return textRectForBounds(bounds); }

// Drawing.

NSAttributedString UITextField::displayedText() const {
    const NSAttributedString& text = _buffer.attributedText();
    NSMutableAttributedString shown;
    if (isSecureTextEntry()) {
        // One bullet stands for one composed character, whatever its length in UTF-16 units, so
        // indexes in this text and in the buffer can differ. Drawing the caret and placing it by
        // touch both convert.
        NSString::enumerateComposedCharacters(text.string(), [&](const std::string&, NSRange range, bool*) {
            shown.appendAttributedString(NSAttributedString("\u2022", text.attributesAtIndex(range.location)));
        });
    } else {
        shown = NSMutableAttributedString(text);
    }
    // The marked range counts buffer units and would not fit the bullets, so secure text gets no
    // underline.
    if (auto marked = _buffer.markedRange(); marked && !isSecureTextEntry())
        shown.addAttribute(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle, *marked);
    // Applied after the copy, so the grey also covers colours set on parts of the text.
    if (!isEnabled() && shown.length() > 0)
        shown.addAttribute(NSForegroundColorAttributeName, UIColor::colorWithWhite(0.56, 1), NSMakeRange(0, shown.length()));
    return leftAligned(shown);
}

// Returns the shift of the text from the rect's left edge: the alignment offset when the line
// fits, else zero or a negative scroll.
CGFloat UITextField::scrollOffsetForRect(CGRect rect, const NSTextLayout& layout) const {
    CGFloat width = layout.usedSize().width;
    if (width <= rect.size.width) return alignedX(rect, width, _textAlignment) - rect.origin.x;
    // Too wide while editing: scrolled so the caret stays in view.
    CGRect caret = layout.caretRectForIndex(NSMaxRange(_buffer.selectedRange()));
    // With no caret rectangle for the index, the end of the text is used.
    CGFloat caretX = CGRectIsNull(caret) ? width : caret.origin.x;
    // In a rect 100 wide, text 150 wide with the caret at its end gives 150 + 2 - 100, so -52; a
    // caret at 30 gives 0. The upper bound leaves room for the caret after the last character.
    return -std::clamp<CGFloat>(caretX + kFieldCaretWidth - rect.size.width, 0, width - rect.size.width + kFieldCaretWidth);
}

// Settles the scale first, then the layout and its offset, and paints selection, text and caret in
// that order from one origin, so the three line up.
void UITextField::drawTextInRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    NSAttributedString text = displayedText();
    const bool editing = isEditing();
    // The lower limit is a ratio: a minimum of 12 on a 17 point font allows scaling down to about
    // 0.71. Text that is still too wide is then truncated or scrolled below.
    if (_adjustsFontSizeToFitWidth && _minimumFontSize > 0 && _font && _font->pointSize() > _minimumFontSize) {
        NSTextLayout::Container container;
        container.size = {rect.size.width, kUnlimitedFieldExtent};
        container.singleLine = true;
        container.lineBreakMode = NSLineBreakByClipping;
        CGFloat scale = NSTextLayout::fittingScale(text, container, _minimumFontSize / _font->pointSize());
        if (scale < 1) text = NSTextLayout::textScaledBy(text, scale);
    }
    NSTextLayout layout = singleLineLayout(text, kUnlimitedFieldExtent, NSLineBreakByClipping);
    CGFloat dx = 0;
    // An idle field shows an ellipsis. While editing the full line is kept and scrolled, since the
    // caret must be able to reach the cut part.
    if (!editing && layout.usedSize().width > rect.size.width) {
        layout = singleLineLayout(text, rect.size.width, NSLineBreakByTruncatingTail);
    } else {
        dx = scrollOffsetForRect(rect, layout);
    }
    CGPoint origin{rect.origin.x + dx, alignedY(rect, layout.usedSize().height, contentVerticalAlignment())};
    CGContextSaveGState(context);
    // The negative inset widens the clip by the caret's width on both sides, so a caret at the
    // very edge is not cut off.
    CGContextClipToRect(context, CGRectInset(rect, -kFieldCaretWidth, 0));
    NSRange selection = _buffer.selectedRange();
    auto tint = tintColor();
    // Filled before the text so the glyphs stay on top of the tint.
    if (editing && selection.length > 0 && !isSecureTextEntry()) {
        CGRect from = layout.caretRectForIndex(selection.location), to = layout.caretRectForIndex(NSMaxRange(selection));
        // A null rectangle means the layout has no place for that index, so no highlight is drawn.
        if (!CGRectIsNull(from) && !CGRectIsNull(to)) {
            CGContextSetFillColorWithColor(context, tint->colorWithAlphaComponent(0.25)->CGColor());
            CGContextFillRect(context, CGRectMake(origin.x + from.origin.x, origin.y + from.origin.y,
                                                  to.origin.x - from.origin.x, from.size.height));
        }
    }
    layout.drawAtPoint(context, origin);
    // A caret stands for an empty selection; with a selection the highlight takes its place.
    if (editing && selection.length == 0) {
        NSUInteger index = selection.location;
        // Secure text shows one bullet (one UTF-16 unit) for each composed character.
        if (isSecureTextEntry()) index = NSString::composedCharacterCount(NSString::substringToIndex(_buffer.text(), index));
        CGRect caret = layout.caretRectForIndex(index);
        if (!CGRectIsNull(caret)) {
            CGContextSetFillColorWithColor(context, tint->CGColor());
            CGContextFillRect(context, CGRectMake(origin.x + caret.origin.x, origin.y + caret.origin.y, kFieldCaretWidth,
                                                  caret.size.height));
        }
    }
    // Undoes the clip, which would otherwise limit later drawing in the same context.
    CGContextRestoreGState(context);
}

void UITextField::drawPlaceholderInRect(CGRect rect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    NSAttributedString text = leftAligned(attributedPlaceholder());
    if (!context || text.length() == 0) return;
    NSTextLayout layout = singleLineLayout(text, kUnlimitedFieldExtent, NSLineBreakByClipping);
    // Measured at full width first, so the ellipsis appears just when the placeholder does not
    // fit.
    if (layout.usedSize().width > rect.size.width) layout = singleLineLayout(text, rect.size.width, NSLineBreakByTruncatingTail);
    CGSize used = layout.usedSize();
    layout.drawAtPoint(context, {alignedX(rect, used.width, _textAlignment), alignedY(rect, used.height, contentVerticalAlignment())});
}

// Paints from back to front: border, background image, then text or placeholder. The caret is
// drawn by drawTextInRect when there is text and here when there is none.
void UITextField::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect b = bounds();
    CGRect border = borderRectForBounds(b);
    switch (_borderStyle) {
        case UITextBorderStyleRoundedRect: {
            // Half the line width as inset keeps the stroke inside the border, because a stroke is
            // centred on its path.
            auto path = UIBezierPath::bezierPathWithRoundedRect(CGRectInset(border, 0.25, 0.25), 5);
            UIColor::systemBackgroundColor()->setFill();
            path->fill();
            UIColor::colorWithWhite(0.8, 1)->setStroke();
            path->setLineWidth(0.5);
            path->stroke();
            break;
        }
        case UITextBorderStyleLine:
            CGContextSetStrokeColorWithColor(context, CGColor::white(0.2));
            CGContextStrokeRectWithWidth(context, CGRectInset(border, 0.5, 0.5), 1);
            break;
        // Two rings of 1 point, the lighter one directly inside the darker.
        case UITextBorderStyleBezel:
            CGContextSetStrokeColorWithColor(context, CGColor::white(0.5));
            CGContextStrokeRectWithWidth(context, CGRectInset(border, 0.5, 0.5), 1);
            CGContextSetStrokeColorWithColor(context, CGColor::white(0.8));
            CGContextStrokeRectWithWidth(context, CGRectInset(border, 1.5, 1.5), 1);
            break;
        default: break;
    }
    // The rounded style fills its own background, so an image is ignored there.
    if (_borderStyle != UITextBorderStyleRoundedRect) {
        // Without a disabled image, a disabled field keeps the normal one.
        auto image = !isEnabled() && _disabledBackground ? _disabledBackground : _background;
        if (image) image->drawInRect(border);
    }
    const bool editing = isEditing();
    CGRect rect = editing ? editingRectForBounds(b) : textRectForBounds(b);
    if (hasText()) {
        drawTextInRect(rect);
        return;
    }
    drawPlaceholderInRect(placeholderRectForBounds(b));
    if (editing) {
        CGFloat height = _font->lineHeight();
        // The caret is aligned like text 2 points wide: right-aligned it starts 2 points before
        // the right edge, centred 1 point before the middle.
        CGFloat x = std::clamp(alignedX(rect, kFieldCaretWidth, _textAlignment), rect.origin.x, CGRectGetMaxX(rect) - kFieldCaretWidth);
        CGContextSetFillColorWithColor(context, tintColor()->CGColor());
        CGContextFillRect(context, CGRectMake(x, alignedY(rect, height, contentVerticalAlignment()), kFieldCaretWidth, height));
    }
}

// Sizes.

CGSize UITextField::sizeThatFits(CGSize) const {
    // The size passed in is ignored, as one line has a single natural size. An empty field is
    // measured by its placeholder.
    NSAttributedString text = hasText() ? displayedText() : leftAligned(attributedPlaceholder());
    CGSize used = singleLineLayout(text, kUnlimitedFieldExtent, NSLineBreakByClipping).usedSize();
    CGFloat pad = borderPadding(_borderStyle);
    // Text 80.3 wide in a rounded field without overlays gives 81 + 14 = 95.
    CGFloat width = std::ceil(used.width) + 2 * pad;
    if (_leftView && isShown(_leftViewMode)) width += _leftView->frame().size.width;
    if (_rightView && isShown(_rightViewMode)) width += _rightView->frame().size.width;
    // The visible clear button adds 19 + 6 = 25. Hidden overlays take no room, so the result
    // changes with the editing state too.
    if (showsClearButton()) width += kClearButtonSide + kClearButtonMargin;
    CGFloat height = std::ceil(_font->lineHeight());
    // The rounded style has a fixed 12 points of height, not twice its side padding of 7; a line
    // height of 20.3 gives 33.
    if (_borderStyle == UITextBorderStyleRoundedRect) height += 12;
    else if (_borderStyle != UITextBorderStyleNone) height += 2 * pad;
    return {width, height};
}

CGSize UITextField::intrinsicContentSize() const { return sizeThatFits(CGSizeZero); }

std::string UITextField::textForFinding() const {
    // A secure field is found by its placeholder, so its content does not leave through this call.
    if (isSecureTextEntry() || !hasText()) return _placeholder;
    return text();
}

std::string UITextField::description() const {
    CGRect f = frame();
    char geometry[96];
    std::snprintf(geometry, sizeof geometry, "frame = (%g %g; %g %g)", f.origin.x, f.origin.y, f.size.width,
                  f.size.height);
    std::string base = UIControl::description();
    // Drops the last character of the base description so the added parts go inside; the closing
    // bracket is put back at the end.
    base.pop_back();
    // Never the text of a secure field, nor its length.
    std::string text = isSecureTextEntry() ? "secure" : "text = '" + this->text() + "'";
    return base + "; " + geometry + "; " + text + ">";
}

// Responder.

bool UITextField::canBecomeFirstResponder() const { return isEnabled() && isUserInteractionEnabled(); }

bool UITextField::canResignFirstResponder() const {
    // Outside an editing session there is nothing to end, so the delegate is not asked.
    if (!_editing) return true;
    auto delegate = _delegate.lock();
    // The method is const but the delegate takes a mutable field, hence the cast.
    return !delegate || delegate->textFieldShouldEndEditing(const_cast<UITextField&>(*this));
}

// Checks, asks the delegate, takes the responder role and then reports, in that order, so a
// refusal at an early step leaves the text and _editing as they were.
bool UITextField::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = self<UITextField>();
    auto delegate = _delegate.lock();
    if (delegate && !delegate->textFieldShouldBeginEditing(*this)) return false;
    // Lives until the method returns, so it spans the base call, the callbacks and the keyboard
    // call at the end.
    UIKeyboard::Transfer transfer;
    if (!UIControl::becomeFirstResponder()) return false;
    // Set before the callbacks: if one of them resigns the field,
    // resignFirstResponderWithoutAsking sees an open session and ends it properly.
    _editing = true;
    // Clearing here is part of beginning to edit and sends no change event.
    if (_clearsOnBeginEditing && hasText()) _buffer.setText("", defaultAttributes());
    _buffer.setSelectedRange(NSMakeRange(_buffer.length(), 0));
    if (delegate) delegate->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidBegin);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidBeginEditingNotification, keep);
    updateOverlays();
    setNeedsDisplay();
    // A callback above may have given the role up again, in which case the keyboard must not be
    // told that this field has it. The method still returns true, as editing did begin.
    if (isFirstResponder()) UIKeyboard::inputDidBecomeFirstResponder();
    return true;
}

// The one place that lets the delegate refuse; the method below ends editing whatever the delegate
// thinks.
bool UITextField::resignFirstResponder() {
    if (isFirstResponder() && !canResignFirstResponder()) return false;
    return resignFirstResponderWithoutAsking();
}

bool UITextField::resignFirstResponderWithoutAsking() {
    auto keep = self<UITextField>();
    if (isFirstResponder()) UIControl::resignFirstResponder();
    // Makes a repeated call harmless: once a session has ended, no second round of end messages
    // goes out.
    if (!_editing) return true;
    // Cleared before the callbacks, so a nested resign stops at the check above.
    _editing = false;
    // Text being composed stays in the field as ordinary text.
    _buffer.unmark();
    if (auto delegate = _delegate.lock()) delegate->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(UIControlEventEditingDidEnd);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidEndEditingNotification, keep);
    updateOverlays();
    setNeedsDisplay();
    // Comes after the callbacks, so the keyboard hears of the end when the field has finished its
    // own work.
    UIKeyboard::inputDidResignFirstResponder();
    return true;
}

void UITextField::endTrackingWithTouch(UITouch* touch, UIEvent* event) {
    UIControl::endTrackingWithTouch(touch, event);
    // Lifting the finger outside the field counts as changing one's mind.
    if (!touch || !isTouchInside()) return;
    // The tap that starts editing leaves the caret at the end of the text, where
    // becomeFirstResponder puts it.
    if (!isFirstResponder()) {
        becomeFirstResponder();
        return;
    }
    // A tap while editing puts the caret nearest the touch.
    CGRect rect = editingRectForBounds(bounds());
    NSTextLayout layout = singleLineLayout(displayedText(), kUnlimitedFieldExtent, NSLineBreakByClipping);
    CGPoint p = touch->locationInView(self<UIView>());
    CGFloat dx = scrollOffsetForRect(rect, layout);
    // Subtracting the rect's origin and the scroll turns the touch into layout coordinates: x 57
    // with an origin of 7 and a scroll of -52 gives 102. The middle of the line serves as y, so a
    // touch above or below the text still finds a character.
    NSUInteger index = layout.closestIndexToPoint({p.x - rect.origin.x - dx, layout.usedSize().height / 2});
    if (isSecureTextEntry()) {
        // Bullets stand one for each composed character.
        NSUInteger utf16 = 0, count = 0;
        // Walks the real text until index characters have passed. For "a", a two-unit emoji and
        // "b", bullet index 2 becomes UTF-16 offset 3; an index past the last character gives the
        // end.
        NSString::enumerateComposedCharacters(text(), [&](const std::string&, NSRange range, bool* stop) {
            if (count++ >= index) {
                *stop = true;
                return;
            }
            utf16 = NSMaxRange(range);
        });
        index = utf16;
    }
    setSelectedRange(NSMakeRange(index, 0));
}

// Keys.

void UITextField::announceChange() {
    // The field outlives its listeners' reactions this way. Its own display state is brought up to
    // date before they run, so they can read the field or change it again.
    auto keep = self<UITextField>();
    updateOverlays();
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
    sendActionsForControlEvents(UIControlEventEditingChanged);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextFieldTextDidChangeNotification, keep);
    if (auto delegate = _delegate.lock()) delegate->textFieldDidChangeSelection(*this);
}

// Returns false when the delegate refuses, with buffer and display unchanged. The delegate sees
// the range in UTF-16 units and the replacement after line breaks were turned into spaces.
bool UITextField::edit(NSRange range, const std::string& replacement, bool marked, NSRange markedSelection) {
    auto keep = self<UITextField>();
    auto delegate = _delegate.lock();
    if (delegate && !delegate->shouldChangeCharactersInRange(*this, range, replacement)) return false;
    _buffer.replace(range, replacement, defaultAttributes(), marked, markedSelection);
    announceChange();
    return true;
}

void UITextField::paste() {
    if (!isEditing()) return;
    const auto text = UIPasteboard::generalPasteboard()->string();
    // An empty pasteboard is ignored, so pasting nothing does not delete the selection.
    if (!text || text->empty()) return;
    auto keep = self<UITextField>();
    edit(_buffer.replacementRange(), oneLine(*text), false, {});
}

void UITextField::insertText(const std::string& text) {
    auto keep = self<UITextField>();
    // Just a lone line break counts as the return key; breaks within longer text become spaces
    // further down.
    if (text == "\n" || text == "\r" || text == "\r\n") {
        // While composing, return accepts the marked text and does nothing more.
        if (_buffer.markedRange()) {
            unmarkText();
            return;
        }
        auto delegate = _delegate.lock();
        if (delegate && !delegate->textFieldShouldReturn(*this)) return;
        // Read before sending, since an action may remove its target. Without a listener for this
        // event, return leaves the field in editing.
        bool listened = allControlEvents() & UIControlEventEditingDidEndOnExit;
        sendActionsForControlEvents(UIControlEventEditingDidEndOnExit);
        // An action may already have moved the focus, hence the second check.
        if (listened && isFirstResponder()) resignFirstResponder();
        return;
    }
    edit(_buffer.replacementRange(), oneLine(text), false, {});
}

void UITextField::deleteBackward() {
    NSRange range = _buffer.deletionRange();
    // At the start of the text, or of the composition, there is nothing to remove, so the delegate
    // is not asked and no change is announced.
    if (range.length == 0) return;
    edit(range, "", false, {});
}

void UITextField::setMarkedText(const std::string& markedText, NSRange selectedRange) {
    // New composing text replaces the previous marked text, or the selection when composing
    // starts. selectedRange counts from the start of the new text.
    edit(_buffer.replacementRange(), oneLine(markedText), true, selectedRange);
}

void UITextField::unmarkText() {
    // The characters do not change here, but listeners are still told, because the end of the
    // composition makes the text final.
    if (!_buffer.markedRange()) return;
    _buffer.unmark();
    announceChange();
}

void UITextField::setSelectedRange(NSRange range) {
    NSRange before = _buffer.selectedRange();
    _buffer.setSelectedRange(range);
    // Compared after the buffer has clamped and widened the range: with the caret at the end of 5
    // units, asking for 9 yields 5 again and sends nothing.
    if (_buffer.selectedRange() == before) return;
    setNeedsDisplay();
    if (auto delegate = _delegate.lock()) delegate->textFieldDidChangeSelection(*this);
}
