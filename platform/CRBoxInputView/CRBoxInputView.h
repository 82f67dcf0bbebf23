#pragma once
// A code input of N boxes side by side, each showing one character of the code, the next empty box
// marked by a cursor while the input has the keyboard. The text is taken by a hidden field inside the
// view, so the keyboard, pasting and deleting behave as in any field; an insertion that is not all digits or
// would pass the code length is refused. The change block runs after every change with the text and whether
// every box is filled. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"

// How every box looks.
struct CRBoxInputCellProperty {
    UIColor::Ptr cellBgColorNormal = UIColor::whiteColor();
    UIColor::Ptr cellBgColorSelected = UIColor::whiteColor();
    UIColor::Ptr cellBorderColorNormal = UIColor::clearColor();
    UIColor::Ptr cellBorderColorSelected = UIColor::clearColor();
    CGFloat borderWidth = 0;
    CGFloat cornerRadius = 4;
    UIFont::Ptr cellFont = UIFont::boldSystemFontOfSize(16);
    UIColor::Ptr cellTextColor = UIColor::blackColor();
    UIColor::Ptr cellCursorColor = UIColor::blackColor();
    CGFloat cellCursorWidth = 2;
    CGFloat cellCursorHeight = 30;
    UIColor::Ptr shadowColor;
    float shadowOpacity = 0;
    CGSize shadowOffset = CGSizeZero;
    CGFloat shadowRadius = 0;
};

class CRBoxInputView : public UIView, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<CRBoxInputView>;
    using TextDidChange = std::function<void(const std::string& text, bool isFinished)>;

    void initWithFrame(CGRect frame) override { initWithCodeLength(frame, 4); }
    void initWithCodeLength(CGRect frame, NSInteger codeLength);

    NSInteger codeLength() const { return _codeLength; }
    const std::string& textValue() const { return _text; }
    // The boxes' size and the space between them; the boxes are centred in the view.
    CGSize boxSize() const { return _boxSize; }
    void setBoxSize(CGSize size);
    CGFloat boxSpacing() const { return _boxSpacing; }
    void setBoxSpacing(CGFloat spacing);
    // Inset from the left and right edges inside which the boxes spread evenly (used when boxSpacing is 0).
    CGFloat horizontalInset() const { return _horizontalInset; }
    void setHorizontalInset(CGFloat inset);
    const CRBoxInputCellProperty& customCellProperty() const { return _property; }
    void setCustomCellProperty(const CRBoxInputCellProperty& property);
    bool ifNeedCursor() const { return _ifNeedCursor; }
    void setIfNeedCursor(bool need) { _ifNeedCursor = need; }
    void setTextDidChangeblock(TextDidChange block) { _textDidChange = std::move(block); }

    // Builds the boxes; with beginEdit the input takes the keyboard at once.
    void loadAndPrepareViewWithBeginEdit(bool beginEdit);
    // Empties the boxes (and reports the change).
    void clearAll();
    const UITextField::Ptr& textField() const { return _field; }
    const std::vector<UILabel::Ptr>& boxes() const { return _boxes; }

    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    void layoutSubviews() override;
    void touchesEnded(const UITouchSet& touches, UIEvent* event) override;
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;

private:
    void fieldChanged();
    void refreshBoxes();

    NSInteger _codeLength = 4;
    std::string _text;
    CGSize _boxSize = {42, 50};
    CGFloat _boxSpacing = 0;
    CGFloat _horizontalInset = 0;
    CRBoxInputCellProperty _property;
    bool _ifNeedCursor = true;
    TextDidChange _textDidChange;
    UITextField::Ptr _field;
    std::vector<UILabel::Ptr> _boxes;
    UIView::Ptr _cursor;
};
