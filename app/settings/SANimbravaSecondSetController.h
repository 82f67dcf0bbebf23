#pragma once
// The settings of a second-generation ("ROROZEDA2") device; refreshRequestBlock after a rename or a deletion.

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SANimbravaSecondSetController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SANimbravaSecondSetController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

private:
    SADeviceBaseModel::Ptr _channelModel;
};
