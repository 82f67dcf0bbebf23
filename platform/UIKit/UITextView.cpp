/*
 * Holds the text, selection and marked range in one editing buffer and draws by laying that buffer
 * out afresh each time, so there is no cached layout to keep in step. Keys and composition reach
 * the buffer through edit, which lets the delegate refuse first and then has announceChange report
 * the result; the property setters write to the buffer directly. Taps either start editing or are
 * mapped through the same text rectangle and layout that drawing uses. Callbacks may release the
 * view, so methods that send them hold a strong reference to it meanwhile.
 */
#include "UIKit/UITextView.h"

#include <algorithm>
#include <cmath>

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "UIKit/UITouch.h"

namespace {
// Stands for "no limit" in layout and measuring, yet stays finite so sums and comparisons with it
// work.
constexpr CGFloat kUnlimitedTextViewExtent = 1e6;
constexpr CGFloat kTextViewCaretWidth = 2;
// Farthest distance from the starting point that still counts as a tap: a move by (6, 8) is
// exactly 10 and passes.
constexpr CGFloat kTapMovement = 10;

// The static inside the function is built on first use, so a hook can be installed even during
// static initialization.
UITextView::DidSetFontHook& didSetFontHook() {
    static UITextView::DidSetFontHook hook;
    return hook;
}
}  // namespace

void UITextView::setDidSetFontHook(DidSetFontHook hook) { didSetFontHook() = std::move(hook); }

void UITextView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setBackgroundColor(UIColor::systemBackgroundColor());
    // Line breaks depend on the width, so a resize has to draw again instead of stretching the old
    // picture.
    setContentMode(UIViewContentModeRedraw);
    setClipsToBounds(true);
    _buffer.setText("", defaultAttributes());
}

UITextView::Ptr UITextView::textViewWithFrame(CGRect frame) {
    auto view = NSAlloc<UITextView>();
    view->initWithFrame(frame);
    return view;
}

UITextView::~UITextView() = default;

// Content.

NSAttributes UITextView::defaultAttributes() const {
    // Missing font and colour are filled in here, so text given these attributes carries concrete
    // values.
    return NSPlainTextAttributes(_font ? _font : NSTextLayout::defaultFont(),
                                 _textColor ? _textColor : UIColor::blackColor(), _textAlignment);
}

void UITextView::setText(const std::string& text) {
    _buffer.setText(text, defaultAttributes());
    updatePlaceholder();
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void UITextView::setAttributedText(const NSAttributedString& text) {
    // The attributes come with the text; _font, _textColor and _textAlignment keep their values,
    // and edit still builds the attributes for typed text from them.
    _buffer.setAttributedText(text);
    updatePlaceholder();
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void UITextView::setFont(UIFont::Ptr font) {
    _font = std::move(font);
    _buffer.addAttribute(NSFontAttributeName, _font ? _font : NSTextLayout::defaultFont());
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
    // Runs last, when the buffer already has the new font. It receives _font itself, which is null
    // after the font was cleared, not the default font.
    if (auto& hook = didSetFontHook()) hook(*this, _font);
}

void UITextView::setPlaceholderLabel(std::shared_ptr<UILabel> label) {
    if (_placeholderLabel == label) return;
    // The label may have been moved to another parent meanwhile; it is then left there.
    if (_placeholderLabel && _placeholderLabel->superview().get() == this) _placeholderLabel->removeFromSuperview();
    _placeholderLabel = std::move(label);
    if (_placeholderLabel) addSubview(_placeholderLabel);
    updatePlaceholder();
    setNeedsLayout();
}

// Has to follow every change of the buffer's length; changes of attributes alone need no call.
void UITextView::updatePlaceholder() {
    if (_placeholderLabel) _placeholderLabel->setHidden(_buffer.length() > 0);
}

void UITextView::layoutSubviews() {
    UIView::layoutSubviews();
    if (!_placeholderLabel) return;
    const CGRect bounds = this->bounds();
    // With the default insets and padding, a view 320 wide gives x = 5 and width = 320 - 5 - 0 - 5
    // = 310, matching textRect.
    const CGFloat x = _textContainerInset.left + _lineFragmentPadding;
    const CGFloat width = std::max<CGFloat>(0, bounds.size.width - x - _textContainerInset.right - _lineFragmentPadding);
    const CGSize size = _placeholderLabel->sizeThatFits(CGSizeMake(width, kUnlimitedTextViewExtent));
    _placeholderLabel->setFrame(CGRectMake(x, _textContainerInset.top, width, size.height));
}

void UITextView::setTextColor(UIColor::Ptr color) {
    _textColor = std::move(color);
    _buffer.addAttribute(NSForegroundColorAttributeName, _textColor ? _textColor : UIColor::blackColor());
    setNeedsDisplay();
}

void UITextView::setTextAlignment(NSTextAlignment alignment) {
    _textAlignment = alignment;
    // The default style is shared, so the alignment is set on a copy.
    auto style = NSParagraphStyle::defaultParagraphStyle()->mutableCopy();
    style->setAlignment(alignment);
    _buffer.addAttribute(NSParagraphStyleAttributeName, std::shared_ptr<NSParagraphStyle>(style));
    setNeedsDisplay();
}

void UITextView::setEditable(bool editable) {
    _editable = editable;
    // Takes the asking route, so textViewShouldEndEditing is consulted here as well.
    if (!editable && isFirstResponder()) resignFirstResponder();
}

void UITextView::setTextContainerInset(UIEdgeInsets insets) {
    _textContainerInset = insets;
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

void UITextView::setLineFragmentPadding(CGFloat padding) {
    _lineFragmentPadding = std::max<CGFloat>(0, padding);
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
}

UITextInputMode::Ptr UITextView::textInputMode() const { return UIKeyboard::currentInputMode(); }

// Layout and drawing.

NSAttributedString UITextView::displayedText() const {
    // The underline goes on a copy, so it is seen while composing but never becomes part of
    // attributedText.
    NSMutableAttributedString shown(_buffer.attributedText());
    if (auto marked = _buffer.markedRange()) shown.addAttribute(NSUnderlineStyleAttributeName, NSUnderlineStyleSingle, *marked);
    return shown;
}

NSTextLayout UITextView::layoutForWidth(CGFloat width) const {
    NSTextLayout::Container container;
    // A view narrower than its insets would give a zero or negative width; at least 1 is used.
    container.size = {std::max<CGFloat>(1, width), kUnlimitedTextViewExtent};
    return NSTextLayout(displayedText(), container);
}

// Shared by drawing and tap handling, which must agree on the origin. Bounds of 320 x 100 with the
// defaults give (5, 8, 310, 84).
CGRect UITextView::textRect() const {
    CGRect r = UIEdgeInsetsInsetRect(bounds(), _textContainerInset);
    return CGRectInset(r, _lineFragmentPadding, 0);
}

void UITextView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    CGRect r = textRect();
    NSTextLayout layout = layoutForWidth(r.size.width);
    NSRange selection = _buffer.selectedRange();
    auto tint = tintColor();
    const bool editing = isEditing();
    if (editing && selection.length > 0) {
        // One band per line the selection touches.
        CGContextSetFillColorWithColor(context, tint->colorWithAlphaComponent(0.25)->CGColor());
        for (auto& line : layout.lines()) {
            NSUInteger from = std::max(selection.location, line.range.location);
            NSUInteger to = std::min(NSMaxRange(selection), NSMaxRange(line.range));
            if (from >= to) continue;
            CGRect a = layout.caretRectForIndex(from), b = layout.caretRectForIndex(to);
            CGFloat right = to >= NSMaxRange(line.range) && NSMaxRange(selection) > to ? r.size.width : b.origin.x;
            CGContextFillRect(context, CGRectMake(r.origin.x + a.origin.x, r.origin.y + a.origin.y,
                                                  std::max<CGFloat>(0, right - a.origin.x), a.size.height));
        }
    }
    // Drawn after the selection bands so that they lie behind the glyphs; the caret comes last, on
    // top.
    layout.drawAtPoint(context, r.origin);
    if (editing && selection.length == 0) {
        CGRect caret = layout.caretRectForIndex(selection.location);
        // Without a caret rectangle from the layout, the caret stands at the top left, one line
        // high.
        if (CGRectIsNull(caret)) {
            UIFont::Ptr font = _font ? _font : NSTextLayout::defaultFont();
            caret = CGRectMake(0, 0, 0, font->lineHeight());
        }
        CGContextSetFillColorWithColor(context, tint->CGColor());
        CGContextFillRect(context, CGRectMake(r.origin.x + caret.origin.x, r.origin.y + caret.origin.y, kTextViewCaretWidth,
                                              caret.size.height));
    }
}

CGSize UITextView::sizeThatFits(CGSize size) const {
    CGFloat width = size.width > 0 ? size.width : bounds().size.width;
    CGFloat inner = width - _textContainerInset.left - _textContainerInset.right - 2 * _lineFragmentPadding;
    // If insets and padding use up the whole width, the text is measured unwrapped.
    NSTextLayout layout = layoutForWidth(inner > 0 ? inner : kUnlimitedTextViewExtent);
    CGSize used = layout.usedSize();
    // Empty text still takes one line, so the view does not collapse to its insets.
    if (_buffer.length() == 0 || layout.lines().empty()) {
        UIFont::Ptr font = _font ? _font : NSTextLayout::defaultFont();
        used.height = font->lineHeight();
    }
    CGFloat height = std::ceil(used.height) + _textContainerInset.top + _textContainerInset.bottom;
    // Only when neither the argument nor the bounds give a width does the text decide it: 61.3
    // used becomes 62 + 10 = 72 with the defaults.
    if (size.width <= 0 && width <= 0)
        width = std::ceil(used.width) + _textContainerInset.left + _textContainerInset.right + 2 * _lineFragmentPadding;
    return {width, height};
}

// Touches: a tap begins editing, or moves the caret while editing.

void UITextView::touchesBegan(const UITouchSet& touches, UIEvent* event) {
    auto touch = UITouchSetAnyObject(touches);
    if (!touch || !(_editable || _selectable)) return UIView::touchesBegan(touches, event);
    // One touch is followed at a time, held weakly; a later one takes its place.
    _touch = touch;
    _touchMoved = false;
    _touchStart = touch->locationInView(self<UIView>());
}

void UITextView::touchesMoved(const UITouchSet& touches, UIEvent* event) {
    auto touch = _touch.lock();
    if (!touch || !touches.count(touch)) return UIView::touchesMoved(touches, event);
    CGPoint p = touch->locationInView(self<UIView>());
    // Stays set until the next touch begins, so returning to the start does not turn a drag back
    // into a tap.
    if (std::hypot(p.x - _touchStart.x, p.y - _touchStart.y) > kTapMovement) _touchMoved = true;
}

void UITextView::touchesEnded(const UITouchSet& touches, UIEvent* event) {
    auto touch = _touch.lock();
    if (!touch || !touches.count(touch)) return UIView::touchesEnded(touches, event);
    _touch.reset();
    if (_touchMoved) return;
    auto keep = self<UITextView>();
    CGPoint p = touch->locationInView(keep);
    if (!CGRectContainsPoint(bounds(), p)) return;
    // The first tap only focuses, and becomeFirstResponder puts the caret at the end; placing it
    // by tap takes another one.
    if (!isFirstResponder()) {
        if (_editable) becomeFirstResponder();
        return;
    }
    CGRect r = textRect();
    NSTextLayout layout = layoutForWidth(r.size.width);
    // The layout has its own origin: a tap at (45, 30) with the text at (5, 8) looks up (40, 22).
    setSelectedRange(NSMakeRange(layout.closestIndexToPoint({p.x - r.origin.x, p.y - r.origin.y}), 0));
}

void UITextView::touchesCancelled(const UITouchSet& touches, UIEvent* event) {
    auto touch = _touch.lock();
    if (!touch || !touches.count(touch)) return UIView::touchesCancelled(touches, event);
    _touch.reset();
}

bool UITextView::gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) {
    // Recognizers on this view itself, and those needing more taps or fingers, get the usual
    // answer from UIView.
    if ((_editable || _selectable) && recognizer.view().get() != this)
        if (auto* tap = dynamic_cast<UITapGestureRecognizer*>(&recognizer))
            if (tap->numberOfTapsRequired() == 1 && tap->numberOfTouchesRequired() == 1) return false;
    return UIView::gestureRecognizerShouldBegin(recognizer);
}

// Responder.

bool UITextView::canResignFirstResponder() const {
    if (!_editing) return true;
    auto delegate = _delegate.lock();
    return !delegate || delegate->textViewShouldEndEditing(const_cast<UITextView&>(*this));
}

bool UITextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!canBecomeFirstResponder() || !window()) return false;
    auto keep = self<UITextView>();
    auto delegate = _delegate.lock();
    if (delegate && !delegate->textViewShouldBeginEditing(*this)) return false;
    // Lives until the method returns, spanning both the change of responder and the keyboard call;
    // a refusal by the delegate returns before it exists.
    UIKeyboard::Transfer transfer;
    if (!UIView::becomeFirstResponder()) return false;
    // Set before the callbacks, so isEditing already answers true inside them.
    _editing = true;
    // Goes straight to the buffer, so no textViewDidChangeSelection is sent for it.
    _buffer.setSelectedRange(NSMakeRange(_buffer.length(), 0));
    if (delegate) delegate->textViewDidBeginEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidBeginEditingNotification, keep);
    setNeedsDisplay();
    // A callback above may have resigned again; the keyboard is then not called up.
    if (isFirstResponder()) UIKeyboard::inputDidBecomeFirstResponder();
    return true;
}

bool UITextView::resignFirstResponder() {
    if (isFirstResponder() && !canResignFirstResponder()) return false;
    return resignFirstResponderWithoutAsking();
}

bool UITextView::resignFirstResponderWithoutAsking() {
    auto keep = self<UITextView>();
    if (isFirstResponder()) UIView::resignFirstResponder();
    if (!_editing) return true;
    // Cleared before the callbacks, so a nested resign stops at the check above and the end of
    // editing is reported once.
    _editing = false;
    // Commits the composition without announceChange; the delegate hears only that editing ended.
    _buffer.unmark();
    if (auto delegate = _delegate.lock()) delegate->textViewDidEndEditing(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidEndEditingNotification, keep);
    setNeedsDisplay();
    UIKeyboard::inputDidResignFirstResponder();
    return true;
}

// Keys.

void UITextView::announceChange() {
    auto keep = self<UITextView>();
    updatePlaceholder();
    setNeedsDisplay();
    invalidateIntrinsicContentSize();
    auto delegate = _delegate.lock();
    // The view is up to date before anyone is told. The order is change, notification, selection,
    // and the selection call follows every edit, even if the caret stayed put.
    if (delegate) delegate->textViewDidChange(*this);
    NSNotificationCenter::defaultCenter()->postNotificationName(UITextViewTextDidChangeNotification, keep);
    if (delegate) delegate->textViewDidChangeSelection(*this);
}

bool UITextView::edit(NSRange range, const std::string& replacement, bool marked, NSRange markedSelection) {
    auto keep = self<UITextView>();
    auto delegate = _delegate.lock();
    // A refusal leaves buffer and marked text untouched and sends nothing.
    if (delegate && !delegate->shouldChangeTextInRange(*this, range, replacement)) return false;
    _buffer.replace(range, replacement, defaultAttributes(), marked, markedSelection);
    announceChange();
    return true;
}

void UITextView::insertText(const std::string& text) {
    // Return during composition only accepts the marked text; no line break is inserted.
    if (_buffer.markedRange() && text == "\n") {
        unmarkText();
        return;
    }
    edit(_buffer.replacementRange(), text, false, {});
}

void UITextView::deleteBackward() {
    NSRange range = _buffer.deletionRange();
    // With nothing to delete, the delegate is not asked.
    if (range.length == 0) return;
    edit(range, "", false, {});
}

void UITextView::setMarkedText(const std::string& markedText, NSRange selectedRange) {
    edit(_buffer.replacementRange(), markedText, true, selectedRange);
}

void UITextView::unmarkText() {
    if (!_buffer.markedRange()) return;
    _buffer.unmark();
    // The characters stay the same, but the end of composition is still reported as a change.
    announceChange();
}

void UITextView::setSelectedRange(NSRange range) {
    NSRange before = _buffer.selectedRange();
    _buffer.setSelectedRange(range);
    // Compares what the buffer actually kept, not the argument, so a call that ends in the same
    // selection stays silent.
    if (_buffer.selectedRange() == before) return;
    setNeedsDisplay();
    if (auto delegate = _delegate.lock()) delegate->textViewDidChangeSelection(*this);
}
