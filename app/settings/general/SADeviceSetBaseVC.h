#pragma once
// The base of the device-setting pages: a base page that carries the settings row that opened it and reports
// to the opener through refreshVoidBlock: "1" the device got a new name, "3" it is offline, any other text a
// change was saved.

#include "settings/general/SADeviceSetModel.h"
#include "shell/SABaseViewController.h"

class SADeviceSetBaseVC : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceSetBaseVC>;
    const SADeviceSetModel::Ptr& setModel() const { return _setModel; }
    void setSetModel(SADeviceSetModel::Ptr model) { _setModel = std::move(model); }
    void reportRefresh(const std::string& text) const {
        if (refreshVoidBlock()) refreshVoidBlock()(text);
    }

private:
    SADeviceSetModel::Ptr _setModel;
};
