#pragma once
// Sharing a device with another account by its phone number, typed or picked from the contacts: the number
// is checked, confirmed and sent with the permissions chosen on the page before. A successful share
// returns to the device's share list.

#include <memory>
#include <string>
#include <vector>

#include "Contacts/CNContactPickerViewController.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"
#include "share/SASharePersonModel.h"
#include "shell/SABaseViewController.h"

class SAAddShareViewController : public SABaseViewController, public CNContactPickerDelegate {
public:
    using Ptr = std::shared_ptr<SAAddShareViewController>;
    // The longest number the field keeps.
    static constexpr NSInteger kMaxPhoneLength = 11;

    // Set by the permission page before the push.
    NSDictionary permission;
    std::string devideSn;
    // The device's current shares; a number already among them is refused.
    std::vector<SASharePersonModel::Ptr> iphoneNumberArray;

    const UITextField::Ptr& iphoneTextField() const { return _iphoneTextField; }
    // The contacts panel, the tap target of oneTap.
    const UIView::Ptr& contactView() const { return _contactView; }
    const UIButton::Ptr& clearButton() const { return _clearButton; }
    const UIButton::Ptr& addButton() const { return _addButton; }

    void viewDidLoad() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    void creatUI();
    void inputTextFieldChanged(const UITextField::Ptr& textField);
    // The clear button: empties the input.
    void cancelButtonClick(const UIButton::Ptr& sender);
    // The share button: the checks, the confirmation, the request.
    void addButtonClick(const UIButton::Ptr& sender);
    // The contacts panel: the permission, then the picker.
    void oneTap(UIGestureRecognizer& recognizer);

    void contactPicker(CNContactPickerViewController& picker, const CNContactProperty::Ptr& contactProperty) override;
    using CNContactPickerDelegate::contactPicker;

private:
    void presentContactPicker();
    void sendShare(const std::string& account);
    void handleAddReply(const PlistValue& reply);

    UIView::Ptr _contactView;
    UIView::Ptr _inputView;
    UITextField::Ptr _iphoneTextField;
    UIButton::Ptr _clearButton;
    UIButton::Ptr _addButton;
};
