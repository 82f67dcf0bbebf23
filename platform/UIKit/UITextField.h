#pragma once
// A one-line editable text.
//
// Editing: a tap (a touch lifted inside) makes the field first responder, which asks the delegate's
// textFieldShouldBeginEditing, then tells textFieldDidBeginEditing, sends EditingDidBegin, posts
// "UITextFieldTextDidBeginEditingNotification" and brings the keyboard up (UIKeyboard). Resigning asks
// textFieldShouldEndEditing (a forced end, UIView::endEditing(true), does not), commits any marked text,
// tells textFieldDidEndEditing, sends EditingDidEnd, posts "UITextFieldTextDidEndEditingNotification"
// and lets the keyboard go. A tap while editing moves the caret.
//
// Keys (UIKeyInput, which UIKeyboard types through): every change a key makes is first offered to the
// delegate's shouldChangeCharactersInRange (the range in UTF-16 units, the replacement); a refused change
// changes nothing. An accepted one sends EditingChanged and posts "UITextFieldTextDidChangeNotification".
// Marked text (an input method composing) goes through the delegate the same way and stays marked
// (markedTextRange) until committed by insertText or unmarkText. The return key ("\n") asks
// textFieldShouldReturn; when it answers YES the field sends EditingDidEndOnExit, and resigns when some
// action listens to that event. Line breaks never enter the text. Setting text from code asks nobody
// and sends nothing, as on the platform.
//
// Secure entry draws one "•" per composed character, and the text never appears in description() or
// textForFinding().
//
// Drawing (drawRect): the border or background image, then the text (drawTextInRect) or, while the text
// is empty, the placeholder (drawPlaceholderInRect, grey 70 % unless attributed), single line, centred
// vertically; while editing, the selection or caret in the tint colour and the marked text underlined.
// The clear button, left and right views are subviews placed by the rectangle virtuals. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIControl.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UITextEditingBuffer.h"
#include "UIKit/UITextInput.h"

#include "UIKit/Forward.h"

inline const std::string UITextFieldTextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
inline const std::string UITextFieldTextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";
inline const std::string UITextFieldTextDidChangeNotification = "UITextFieldTextDidChangeNotification";

enum UITextBorderStyle : NSInteger {
    UITextBorderStyleNone,
    UITextBorderStyleLine,
    UITextBorderStyleBezel,
    UITextBorderStyleRoundedRect,
};

enum UITextFieldViewMode : NSInteger {
    UITextFieldViewModeNever,
    UITextFieldViewModeWhileEditing,
    UITextFieldViewModeUnlessEditing,
    UITextFieldViewModeAlways,
};

class UITextFieldDelegate {
public:
    virtual ~UITextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(UITextField&) { return true; }
    virtual void textFieldDidBeginEditing(UITextField&) {}
    virtual bool textFieldShouldEndEditing(UITextField&) { return true; }
    virtual void textFieldDidEndEditing(UITextField&) {}
    // textField:shouldChangeCharactersInRange:replacementString:
    virtual bool shouldChangeCharactersInRange(UITextField&, NSRange /*range*/, const std::string& /*replacement*/) {
        return true;
    }
    virtual void textFieldDidChangeSelection(UITextField&) {}
    virtual bool textFieldShouldClear(UITextField&) { return true; }
    virtual bool textFieldShouldReturn(UITextField&) { return true; }
};

class UITextField : public UIControl, public UIKeyInput, public UITextInputTraits {
public:
    using Ptr = std::shared_ptr<UITextField>;

    void initWithFrame(CGRect frame) override;
    static Ptr textFieldWithFrame(CGRect frame);
    ~UITextField() override;
    // Process-wide: runs at the end of every text field's initWithFrame (the application sets up its
    // fields there once at start-up, as the platform's appearance proxy of text fields did).
    static void setInitHook(std::function<void(UITextField&)> hook);

    const std::string& text() const { return _buffer.text(); }
    void setText(const std::string& text);
    const NSAttributedString& attributedText() const { return _buffer.attributedText(); }
    void setAttributedText(const NSAttributedString& text);
    const std::string& placeholder() const { return _placeholder; }
    void setPlaceholder(const std::string& placeholder);
    // The placeholder with its attributes; set, it wins over the plain placeholder.
    NSAttributedString attributedPlaceholder() const;
    void setAttributedPlaceholder(std::optional<NSAttributedString> placeholder);

    // nil resets: the system font of 17 points, the label colour.
    UIFont::Ptr font() const { return _font; }
    void setFont(UIFont::Ptr font);
    UIColor::Ptr textColor() const { return _textColor; }
    void setTextColor(UIColor::Ptr color);
    NSTextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    UITextBorderStyle borderStyle() const { return _borderStyle; }
    void setBorderStyle(UITextBorderStyle style);
    // Stretched over the border rectangle; not drawn with the rounded-rectangle border.
    UIImage::Ptr background() const { return _background; }
    void setBackground(UIImage::Ptr image);
    UIImage::Ptr disabledBackground() const { return _disabledBackground; }
    void setDisabledBackground(UIImage::Ptr image);

    // The clear button shows (for a non-empty text) in the mode's states; a tap asks
    // textFieldShouldClear and empties the field as an edit (EditingChanged, the notification).
    UITextFieldViewMode clearButtonMode() const { return _clearButtonMode; }
    void setClearButtonMode(UITextFieldViewMode mode);
    bool clearsOnBeginEditing() const { return _clearsOnBeginEditing; }
    void setClearsOnBeginEditing(bool clears) { _clearsOnBeginEditing = clears; }
    std::shared_ptr<UIView> leftView() const { return _leftView; }
    void setLeftView(std::shared_ptr<UIView> view);
    UITextFieldViewMode leftViewMode() const { return _leftViewMode; }
    void setLeftViewMode(UITextFieldViewMode mode);
    std::shared_ptr<UIView> rightView() const { return _rightView; }
    void setRightView(std::shared_ptr<UIView> view);
    UITextFieldViewMode rightViewMode() const { return _rightViewMode; }
    void setRightViewMode(UITextFieldViewMode mode);

    // Shrinks the font (down to minimumFontSize; 0: no shrinking) so the text fits its rectangle.
    bool adjustsFontSizeToFitWidth() const { return _adjustsFontSizeToFitWidth; }
    void setAdjustsFontSizeToFitWidth(bool adjusts);
    CGFloat minimumFontSize() const { return _minimumFontSize; }
    void setMinimumFontSize(CGFloat size);

    std::weak_ptr<UITextFieldDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<UITextFieldDelegate> delegate) { _delegate = std::move(delegate); }
    bool isEditing() const { return _editing && isFirstResponder(); }
    void setSecureTextEntry(bool secure) override;
    // The keyboard's mode while this field edits (the keyboard's current one).
    UITextInputMode::Ptr textInputMode() const;

    // Rectangles, overridable as on the platform (subclasses add insets).
    virtual CGRect borderRectForBounds(CGRect bounds) const;
    virtual CGRect textRectForBounds(CGRect bounds) const;
    virtual CGRect placeholderRectForBounds(CGRect bounds) const;
    virtual CGRect editingRectForBounds(CGRect bounds) const;
    virtual CGRect clearButtonRectForBounds(CGRect bounds) const;
    virtual CGRect leftViewRectForBounds(CGRect bounds) const;
    virtual CGRect rightViewRectForBounds(CGRect bounds) const;
    virtual void drawTextInRect(CGRect rect);
    virtual void drawPlaceholderInRect(CGRect rect);

    // The edit menu's paste: the pasteboard's text replaces the marked text, else the selection, as one
    // change offered to the delegate (line breaks become spaces). Nothing when the pasteboard holds no
    // text or the field does not edit.
    void paste();

    // UIKeyInput.
    void insertText(const std::string& text) override;
    void deleteBackward() override;
    bool hasText() const override { return _buffer.length() > 0; }
    void setMarkedText(const std::string& markedText, NSRange selectedRange) override;
    void unmarkText() override;
    std::optional<NSRange> markedTextRange() const override { return _buffer.markedRange(); }
    NSRange selectedRange() const override { return _buffer.selectedRange(); }
    void setSelectedRange(NSRange range) override;

    // UIResponder.
    bool canBecomeFirstResponder() const override;
    // Asks textFieldShouldEndEditing.
    bool canResignFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool resignFirstResponderWithoutAsking() override;

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    CGSize sizeThatFits(CGSize size) const override;
    CGSize intrinsicContentSize() const override;
    std::string textForFinding() const override;
    std::string description() const override;
    void endTrackingWithTouch(UITouch* touch, UIEvent* event) override;
    void tintColorDidChange() override { setNeedsDisplay(); }

protected:
    void stateDidChange() override;
    // A tap on a field focuses it, whatever single-tap recognizers the views around have.
    bool claimsSingleTaps() const override { return true; }
    // The text as drawn: bullets for secure entry, the marked range underlined.
    NSAttributedString displayedText() const;

private:
    NSAttributes defaultAttributes() const;
    bool isShown(UITextFieldViewMode mode) const;
    bool showsClearButton() const;
    // Applies an edit the delegate accepted (or a forced one) and announces it.
    bool edit(NSRange range, const std::string& replacement, bool marked, NSRange markedSelection);
    void announceChange();
    void clearButtonTapped();
    void updateOverlays();
    CGRect contentRect(CGRect bounds) const;
    // Where the text is drawn inside the rectangle: x offset so the caret shows while editing.
    CGFloat scrollOffsetForRect(CGRect rect, const NSTextLayout& layout) const;

    UITextEditingBuffer _buffer;
    std::string _placeholder;
    std::optional<NSAttributedString> _attributedPlaceholder;
    UIFont::Ptr _font;
    UIColor::Ptr _textColor;
    NSTextAlignment _textAlignment = NSTextAlignmentNatural;
    UITextBorderStyle _borderStyle = UITextBorderStyleNone;
    UIImage::Ptr _background;
    UIImage::Ptr _disabledBackground;
    UITextFieldViewMode _clearButtonMode = UITextFieldViewModeNever;
    bool _clearsOnBeginEditing = false;
    std::shared_ptr<UIView> _leftView;
    UITextFieldViewMode _leftViewMode = UITextFieldViewModeNever;
    std::shared_ptr<UIView> _rightView;
    UITextFieldViewMode _rightViewMode = UITextFieldViewModeNever;
    std::shared_ptr<UIButton> _clearButton;
    bool _adjustsFontSizeToFitWidth = false;
    CGFloat _minimumFontSize = 0;
    std::weak_ptr<UITextFieldDelegate> _delegate;
    bool _editing = false;
};
