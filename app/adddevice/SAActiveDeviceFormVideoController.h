#pragma once
// Activation of a reset device of the account, opened from the live view's 1014 alert with the selected window's
// channel: a LAN search for exactly that serial (a later record of it wins), then the activation page in its
// live-view branch while the device still waits for activation, or back with "device_is_activated". One of three
// full-page views shows: searching, no Wi-Fi, not found. The network is checked once, at load.

#include <memory>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "adddevice/SALanAddViews.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SAActiveDeviceFormVideoController : public SABaseViewController, public DeviceSearchCallBackDelegate {
public:
    using Ptr = std::shared_ptr<SAActiveDeviceFormVideoController>;
    static constexpr int kSearchMilliseconds = 8000;

    void setChannelModel(const SAChannelModel::Ptr& channel) { channelModel = channel; }
    SAChannelModel::Ptr channelModel;

    const SALanAddDefaultView_Status::Ptr& searchView();
    const UIView::Ptr& noNetView();
    const UIView::Ptr& defaultView();

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override { return UIInterfaceOrientationMaskPortrait; }

    void startNetWorkMonitor();
    void toSearchDevice();
    void sureButtonDidCliked() { toSearchDevice(); }
    void deviceSearchCallBackData(const PlistValue& data) override;
    void setDeviceOrientation(UIInterfaceOrientation orientation);

private:
    void showOnly(const UIView::Ptr& shown);
    void searchEnded(const SALanAddDeviceModel::Ptr& found);
    SALanAddDefaultView_Status::Ptr _searchView;
    UIView::Ptr _noNetView, _defaultView;
    UIButton::Ptr _searchAgain;
};
