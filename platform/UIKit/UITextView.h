#pragma once
// An editable text of many lines. For now a plain view (no scrolling: the text is laid out from the
// top and what does not fit is clipped); it becomes a scroll view when scroll views exist.
//
// Layout: the text wraps by words in the bounds inset by textContainerInset (8, 0, 8, 0) and by
// lineFragmentPadding (5) on the left and right, as the platform's text container.
//
// Editing (editable views): a tap makes the view first responder, which asks
// textViewShouldBeginEditing, tells textViewDidBeginEditing, posts
// "UITextViewTextDidBeginEditingNotification" and brings the keyboard up; resigning asks
// textViewShouldEndEditing (not when forced), tells textViewDidEndEditing, posts
// "UITextViewTextDidEndEditingNotification" and lets the keyboard go. Keys (UIKeyInput) go through
// shouldChangeTextInRange (UTF-16 range, replacement; "\n" included, the return key inserts a line
// break); an accepted change tells textViewDidChange and posts "UITextViewTextDidChangeNotification".
// Marked text behaves as in text fields. Setting text from code asks nobody and sends nothing.
// The placeholder label is the platform's private one (the key "_placeholderLabel"): a label set there
// is shown while the text is empty and hidden otherwise, placed where the text begins, as wide as the
// text container and as high as it needs. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "UIKit/NSAttributedString.h"
#include "UIKit/NSParagraphStyle.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITextEditingBuffer.h"
#include "UIKit/UITextInput.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

inline const std::string UITextViewTextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
inline const std::string UITextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";
inline const std::string UITextViewTextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";

class UITextViewDelegate {
public:
    virtual ~UITextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(UITextView&) { return true; }
    virtual void textViewDidBeginEditing(UITextView&) {}
    virtual bool textViewShouldEndEditing(UITextView&) { return true; }
    virtual void textViewDidEndEditing(UITextView&) {}
    // textView:shouldChangeTextInRange:replacementText:
    virtual bool shouldChangeTextInRange(UITextView&, NSRange /*range*/, const std::string& /*replacement*/) { return true; }
    virtual void textViewDidChange(UITextView&) {}
    virtual void textViewDidChangeSelection(UITextView&) {}
};

class UITextView : public UIView, public UIKeyInput, public UITextInputTraits {
public:
    using Ptr = std::shared_ptr<UITextView>;
    // Process-wide: runs after every setFont of every text view, with the font just applied (the
    // application installs it once at start-up).
    using DidSetFontHook = std::function<void(UITextView& view, const UIFont::Ptr& font)>;
    static void setDidSetFontHook(DidSetFontHook hook);

    void initWithFrame(CGRect frame) override;
    static Ptr textViewWithFrame(CGRect frame);
    ~UITextView() override;

    const std::string& text() const { return _buffer.text(); }
    void setText(const std::string& text);
    const NSAttributedString& attributedText() const { return _buffer.attributedText(); }
    void setAttributedText(const NSAttributedString& text);
    // nil (the default): the text draws in Helvetica 12, as the platform's.
    UIFont::Ptr font() const { return _font; }
    void setFont(UIFont::Ptr font);
    // nil: black.
    UIColor::Ptr textColor() const { return _textColor; }
    void setTextColor(UIColor::Ptr color);
    NSTextAlignment textAlignment() const { return _textAlignment; }
    void setTextAlignment(NSTextAlignment alignment);
    bool isEditable() const { return _editable; }
    void setEditable(bool editable);
    bool isSelectable() const { return _selectable; }
    void setSelectable(bool selectable) { _selectable = selectable; }
    UIEdgeInsets textContainerInset() const { return _textContainerInset; }
    void setTextContainerInset(UIEdgeInsets insets);
    // The platform's textContainer.lineFragmentPadding.
    CGFloat lineFragmentPadding() const { return _lineFragmentPadding; }
    void setLineFragmentPadding(CGFloat padding);
    // Stored for the scroll view to come.
    bool isScrollEnabled() const { return _scrollEnabled; }
    void setScrollEnabled(bool enabled) { _scrollEnabled = enabled; }

    std::weak_ptr<UITextViewDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<UITextViewDelegate> delegate) { _delegate = std::move(delegate); }
    bool isEditing() const { return _editing && isFirstResponder(); }
    UITextInputMode::Ptr textInputMode() const;
    // The private placeholder label; setting one adds it as a subview (nil removes the old one).
    const std::shared_ptr<UILabel>& placeholderLabel() const { return _placeholderLabel; }
    void setPlaceholderLabel(std::shared_ptr<UILabel> label);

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
    bool canBecomeFirstResponder() const override { return _editable; }
    bool canResignFirstResponder() const override;
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    bool resignFirstResponderWithoutAsking() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;
    void touchesMoved(const UITouchSet& touches, UIEvent* event) override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    void touchesCancelled(const UITouchSet& touches, UIEvent* event) override;
    // A tap on the view focuses it, whatever single-tap recognizers the views around have.
    bool gestureRecognizerShouldBegin(UIGestureRecognizer& recognizer) override;

    void drawRect(CGRect rect) override;
    void layoutSubviews() override;
    // The size the text needs at the width (0: the bounds' width), insets included.
    CGSize sizeThatFits(CGSize size) const override;
    std::string textForFinding() const override { return text(); }
    void tintColorDidChange() override { setNeedsDisplay(); }

private:
    NSAttributes defaultAttributes() const;
    NSAttributedString displayedText() const;
    NSTextLayout layoutForWidth(CGFloat width) const;
    CGRect textRect() const;
    bool edit(NSRange range, const std::string& replacement, bool marked, NSRange markedSelection);
    void announceChange();
    void updatePlaceholder();

    UITextEditingBuffer _buffer;
    UIFont::Ptr _font;
    UIColor::Ptr _textColor;
    NSTextAlignment _textAlignment = NSTextAlignmentNatural;
    bool _editable = true;
    bool _selectable = true;
    bool _scrollEnabled = true;
    UIEdgeInsets _textContainerInset{8, 0, 8, 0};
    CGFloat _lineFragmentPadding = 5;
    std::weak_ptr<UITextViewDelegate> _delegate;
    bool _editing = false;
    std::weak_ptr<UITouch> _touch;
    bool _touchMoved = false;
    CGPoint _touchStart{};
    std::shared_ptr<UILabel> _placeholderLabel;
};
