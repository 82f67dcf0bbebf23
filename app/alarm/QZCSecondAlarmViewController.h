/*
 * Keeps a shared pointer to the device's model, so the model lives at least as long as the page;
 * it is null until setDeviceModel is called.
 */
#pragma once
// The alarms of a device reached directly ("REDERIRE1", "ROROZEDA2").

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCSecondAlarmViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmViewController>;
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

private:
    SADeviceBaseModel::Ptr _deviceModel;
};
