#pragma once
// The custom alarm sounds of a second-generation channel: what the alarm page hands it. The list itself is
// not here yet.

#include <memory>

#include "Foundation/PlistValue.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCSecondAlarmRecordListVController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmRecordListVController>;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    // The device's abilities: the channel's features behind an NVR, else the hardware information.
    const NSDictionary& deviceInfoDic() const { return _deviceInfoDic; }
    void setDeviceInfoDic(NSDictionary dic) { _deviceInfoDic = std::move(dic); }

private:
    SADeviceBaseModel::Ptr _deviceModel;
    NSDictionary _deviceInfoDic;
};
