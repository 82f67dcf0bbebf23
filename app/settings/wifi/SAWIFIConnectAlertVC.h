#pragma once
// The connect pop-up of the Wi-Fi page: the chosen network's name and a password, then the device is told
// to join ("ifconfig_wifi_connect") and asked once a second ("ifconfig_get_inet", one query at a time) for
// 60 ticks of the named timer "SAWIFIConnectAlertVC" whether it is on that network (the name exactly, case
// and all). The handler hears the outcome once: failed NO on the match, YES when the ticks run out; a late
// reply changes nothing. Cancel, only before the change starts, dismisses it without the handler.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIActivityIndicatorView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "settings/wifi/SAWIFIConfigViewModel.h"
#include "shell/BasicViewController.h"

class SAWIFIConnectAlertVC : public BasicViewController, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<SAWIFIConnectAlertVC>;
    using Handler = std::function<void(const SAWIFIConfigViewModel::Ptr& model, const std::string& name,
                                       const std::string& password, bool failed)>;
    static constexpr const char* kTimerName = "SAWIFIConnectAlertVC";
    static constexpr int kTicks = 60;

    const SAWIFIConfigViewModel::Ptr& configViewModel() const { return _configViewModel; }
    void setConfigViewModel(SAWIFIConfigViewModel::Ptr model) { _configViewModel = std::move(model); }
    const Handler& wifiConnectAlertVCHandler() const { return _handler; }
    void setWifiConnectAlertVCHandler(Handler handler) { _handler = std::move(handler); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void touchesBegan(const UITouchSet& touches, UIEvent* event) override;

    void setWifiAPConfigRequest();
    void timerStart();
    void checkCurrentWifiInfo();
    void goBack();

    int timerCount() const { return _timerCount; }
    bool timerNesLoading() const { return _timerNesLoading; }
    bool isChanging() const { return _changing; }
    bool hasReported() const { return _reported; }
    const UIView::Ptr& backGroundView() const { return _backGroundView; }
    const UILabel::Ptr& largeTitleLabel() const { return _largeTitleLabel; }
    const UILabel::Ptr& wifiNameLabel() const { return _wifiNameLabel; }
    const UITextField::Ptr& wifiNameField() const { return _wifiNameField; }
    const UITextField::Ptr& pwdField() const { return _pwdField; }
    const UIButton::Ptr& connectBtn() const { return _connectBtn; }
    const UIButton::Ptr& backButton() const { return _backButton; }
    const UIView::Ptr& loadingView() const { return _loadingView; }

private:
    void setupUI();
    void report(bool failed);
    NSDictionary where() const;

    SAWIFIConfigViewModel::Ptr _configViewModel;
    Handler _handler;
    int _timerCount = 0;
    bool _timerNesLoading = false;
    bool _changing = false;
    bool _reported = false;
    UIView::Ptr _backGroundView, _hLine, _vLine, _loadingView;
    UILabel::Ptr _largeTitleLabel, _wifiNameLabel;
    UITextField::Ptr _wifiNameField, _pwdField;
    UIButton::Ptr _connectBtn, _backButton;
};
