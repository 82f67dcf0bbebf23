#pragma once
// Manual entry of a device's serial: checked, asked of the service in its manual form and, for an online
// device, followed by the credentials page. The verification-code views are kept hidden: the serial alone
// is asked for.

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "shell/SABaseViewController.h"

class SAInputDeviceInfoVC : public SABaseViewController, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<SAInputDeviceInfoVC>;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void addClick(const UIButton::Ptr& sender);
    // Tag 0 the serial field's, 1 the code field's.
    void clearTellField(const UIButton::Ptr& sender);
    bool shouldChangeCharactersInRange(UITextField& field, NSRange range, const std::string& replacement) override;
    // The clear button in a field's right view.
    static UIButton::Ptr clearButton(const UITextField::Ptr& field);

    UILabel::Ptr titleLabel, headTipLabel, snTipLabel, codeTitleLabel, codeTipLabel;
    UITextField::Ptr snTextField, codeTextField;
    UIView::Ptr codeLine;
    UIButton::Ptr nextButton;

private:
    UIView::Ptr clearContainer(NSInteger tag);
    void edited(const UITextField::Ptr& field);
};
