#pragma once
// The preparation page of the code-and-sound path (configuration types 6 to 8, and the retry of a failed Wi-Fi
// change): a title, three steps and a button. At load it asks for the location permission once (the next page
// reads the Wi-Fi name, which needs it from system 13) and plays "device_reset" once. Next: the Wi-Fi details.

#include <memory>
#include <string>

#include "CoreLocation/CLLocationManager.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "adddevice/SAAudioPlayer.h"
#include "shell/SABaseViewController.h"

class SADeviceReadyConfigVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceReadyConfigVC>;
    std::string deviceSn;
    std::string validateCode;
    std::string ctInfoString;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void startPlayAudio();
    void startLocation();
    void nextClick();
    const SAAudioPlayer::Ptr& player();
    bool hasPlayer() const { return _player != nullptr; }
    const std::shared_ptr<CLLocationManager>& locationManager() const { return _locationManager; }

    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    const UILabel::Ptr& firstLab() const { return _firstLab; }
    const UILabel::Ptr& secondLab() const { return _secondLab; }
    const UILabel::Ptr& thridLab() const { return _thridLab; }
    const UIButton::Ptr& sureBtn() const { return _sureBtn; }

private:
    void build();
    std::shared_ptr<CLLocationManager> _locationManager;
    SAAudioPlayer::Ptr _player;
    UILabel::Ptr _titleLabel, _firstLab, _secondLab, _thridLab;
    UIButton::Ptr _sureBtn;
};
