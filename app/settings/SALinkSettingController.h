#pragma once
// The connection settings (name, user, password) of a device reached directly; refreshRequestBlock after a save.

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SALinkSettingController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SALinkSettingController>;
    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

private:
    SADeviceBaseModel::Ptr _deviceModel;
};
