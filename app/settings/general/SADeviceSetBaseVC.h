#pragma once
// The base of the device-setting pages: a base page that carries the settings row that opened it. No
// behaviour of its own.

#include "settings/general/SADeviceSetModel.h"
#include "shell/SABaseViewController.h"

class SADeviceSetBaseVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceSetBaseVC>;
    const SADeviceSetModel::Ptr& setModel() const { return _setModel; }
    void setSetModel(SADeviceSetModel::Ptr model) { _setModel = std::move(model); }

private:
    SADeviceSetModel::Ptr _setModel;
};
