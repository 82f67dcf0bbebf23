#pragma once
// The SD card and recording settings of a second-generation device's channel.

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SANimbravaSecondSdInfoController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SANimbravaSecondSdInfoController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

    void viewDidLoad() override;

private:
    SADeviceBaseModel::Ptr _channelModel;
};
