#pragma once
// The first step of handing a device to another account: the receiver's mobile number, typed (11 characters
// at most, unless a Chinese input method is composing) or picked from the phone's contacts (blanks removed,
// no limit); the own number and an invalid one refused, and an account without a phone of its own told so
// before anything is sent; a confirmation that a code goes to the own phone, then the code page with the
// receiver, the own phone, whether the cloud storage goes along and the device.

#include "Contacts/CNContactPickerViewController.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITextField.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SADeviceTransferViewController : public SABaseViewController, public CNContactPickerDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceTransferViewController>;

    bool transCloud() const { return _transCloud; }
    void setTransCloud(bool value) { _transCloud = value; }
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

    void viewDidLoad() override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    void addButtonClick();
    // The field's editing change: longer than 11 characters is cut, unless an input method is composing.
    void textChanged();
    // Opens the code page for the typed receiver.
    void openCodePage();
    // The card's tap: the contact picker, once the contacts may be read.
    void oneTap();

    void contactPicker(CNContactPickerViewController& picker, const CNContactProperty::Ptr& contactProperty) override;

    const UITextField::Ptr& iphoneTextField() const { return _iphoneTextField; }
    const UIButton::Ptr& nextButton() const { return _nextButton; }
    const UIButton::Ptr& clearButton() const { return _clearButton; }
    const UIView::Ptr& cardView() const { return _cardView; }
    const UIView::Ptr& tipLabel() const { return _tipLabel; }
    const UIView::Ptr& inputStrip() const { return _inputStrip; }

private:
    void setupView();
    void showContactPicker();

    bool _transCloud = false;
    SADeviceBaseModel::Ptr _channelModel;
    UITextField::Ptr _iphoneTextField;
    UIButton::Ptr _nextButton, _clearButton;
    UIView::Ptr _cardView, _tipLabel, _inputStrip;
};
