#pragma once
// A titled text row with a line under it, as the credentials page of adding shows its rows: read-only (type 0),
// editable with a clear button (1) or a password with a show button (2). Its text loses leading and trailing
// blanks after every edit.

#include <memory>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"

class SAAddTextFieldView : public UIView, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<SAAddTextFieldView>;

    // "title", "content", "placeholder" (texts) and "textFieldType" (a number).
    static Ptr initWithFrame(CGRect frame, const NSDictionary& param);

    UITextField::Ptr textField;
    UIButton::Ptr rightButton;
    NSInteger type = 0;

    void textFieldDidBeginEditing(UITextField& field) override;
    void textFieldDidEndEditing(UITextField& field) override;
    void textFieldDidChangeSelection(UITextField& field) override;

private:
    void build(const NSDictionary& param);
    void edited();
    void rightTapped();

    UILabel::Ptr _titleLabel;
    UIView::Ptr _line;
};
