#pragma once
// The Wi-Fi details of the code-and-sound path: the name of the network the phone is on (editable) and its
// password, checked (nothing empty, no 5 GHz name) before the Wi-Fi code page shows them to the camera. For
// configuration type "8" a bar item switches to the hotspot path. The page keeps the texts in its fields only.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "adddevice/SAAudioPlayer.h"
#include "shell/SABaseViewController.h"

class SADeviceWifiInfoVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceWifiInfoVC>;

    std::string deviceSn;
    std::string validateCode;
    std::string ctInfoString;

    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    void HSAppWillEnterForeground() override;

    void startPlayAudio();
    void setupView();
    // The SSID of the last interface with captive-network information; nothing when none tells one.
    static std::optional<std::string> getWifiName();
    void textFieldEditChanged(const UITextField::Ptr& field);
    void clearTellField(NSInteger tag);
    void onOffClick();
    void addClick();
    void changeToAP();
    // The hint of the checks in order, empty when the two texts may go to the code page.
    static std::string refusalOf(const std::string& name, const std::string& password);

    const SAAudioPlayer::Ptr& player() const { return _player; }
    UILabel::Ptr titleLab() override { return _titleLab; }
    const UILabel::Ptr& wifiNameLab() const { return _wifiNameLab; }
    const UILabel::Ptr& pwdLab() const { return _pwdLab; }
    const UILabel::Ptr& tipsLab() const { return _tipsLab; }
    const UILabel::Ptr& tips2Lab() const { return _tips2Lab; }
    const UITextField::Ptr& wififield() const { return _wififield; }
    const UITextField::Ptr& pwdField() const { return _pwdField; }
    const UIButton::Ptr& nextButton() const { return _nextButton; }
    const UIButton::Ptr& eyeButton() const { return _eyeButton; }
    // The clear control of the field of that tag (0 name, 1 password).
    UIButton::Ptr clearControl(NSInteger tag) const { return tag == 0 ? _nameClear : _pwdClear; }

private:
    void build();
    UIView::Ptr createRightViewWithTag(NSInteger tag);

    SAAudioPlayer::Ptr _player;
    UILabel::Ptr _titleLab, _wifiNameLab, _pwdLab, _tipsLab, _tips2Lab;
    UITextField::Ptr _wififield, _pwdField;
    UIButton::Ptr _nextButton, _eyeButton, _nameClear, _pwdClear;
    bool _built = false;
};
