#pragma once
// The settings of a first-generation ("REDERIRE1") device; refreshRequestBlock after a rename or a deletion.

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SANimbravaOneSetController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SANimbravaOneSetController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

private:
    SADeviceBaseModel::Ptr _channelModel;
};
