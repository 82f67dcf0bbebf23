#pragma once
// The settings of a cloud-protocol device or of an NVR or DVR (an NVR's record has isNVR set).
// refreshRequestBlock after a rename or a deletion, refreshVoidBlock after a privacy change.

#include "home/SADeviceBaseModel.h"
#include "settings/general/SADeviceSetBaseVC.h"

class SADeviceSetVC : public SADeviceSetBaseVC {
public:
    using Ptr = std::shared_ptr<SADeviceSetVC>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

private:
    SADeviceBaseModel::Ptr _channelModel;
};
