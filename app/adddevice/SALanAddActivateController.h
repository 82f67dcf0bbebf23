#pragma once
// Gives a factory-fresh device its first password through the player SDK's activation, then registers it: from
// the LAN list by adding it to the account, from the live view by storing the password at the service and in
// that device's windows. Only an answer that names this device counts. The user name is the fixed "admin" the
// add stores with the device, so the device and the account never disagree on it.

#include <functional>
#include <memory>
#include <string>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"
#include "adddevice/SALanAddDeviceModel.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SALanAddActivateController : public SABaseViewController, public DeviceSearchCallBackDelegate {
public:
    using Ptr = std::shared_ptr<SALanAddActivateController>;
    static constexpr NSInteger kShortestPassword = 8, kLongestPassword = 15, kClassesNeeded = 2;

    void setModel(const SALanAddDeviceModel::Ptr& lanModel) { model = lanModel; }
    void setChannelModel(const SAChannelModel::Ptr& channel) { channelModel = channel; }
    void setHandler(std::function<void()> block) { handler = std::move(block); }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void back() override;

    void activeButtonDidClicked();
    void pwdTextFieldDidChange();
    void securityBtnClicked();
    void deviceSearchCallBackData(const PlistValue& data) override;
    void addDevice();
    void deviceUpdataSeverPwd();
    // The request the SDK is given.
    NSDictionary activationRequest() const;
    static bool passwordPasses(const std::string& password);

    SALanAddDeviceModel::Ptr model;
    SAChannelModel::Ptr channelModel;
    std::function<void()> handler;
    std::string pwd;

    UILabel::Ptr labelTitle, tipLabel, snLabel, ipLabel, portLabel, nameLabel, pwdLabel;
    UIImageView::Ptr tipIcon;
    UITextField::Ptr nsTextField, textFieldIP, textFieldPort, textFieldName, textFieldPwd;
    UIView::Ptr nsLine;
    UIButton::Ptr buttonActive, eyeButton;
    CGFloat topConstraint = 85;

    // Tests: whether an activation was sent and waits for its answer.
    bool activating() const { return _activating; }

private:
    bool liveBranch() const { return channelModel != nullptr; }
    void returnToLive();
    bool _activating = false;
};
