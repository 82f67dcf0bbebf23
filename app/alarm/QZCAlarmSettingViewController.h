#pragma once
// The alarm settings of a first-generation device's channel, over the data channel of the local window
// selectChannel; deviceInfoDict is the device's basic information as its settings page read it.

#include <cstdint>
#include <map>
#include <string>

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCAlarmSettingViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<QZCAlarmSettingViewController>;
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    int32_t selectChannel = 0;
    std::map<std::string, std::string> deviceInfoDict;

    void viewDidLoad() override;

private:
    SADeviceBaseModel::Ptr _deviceModel;
};
