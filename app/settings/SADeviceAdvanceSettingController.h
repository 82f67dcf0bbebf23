#pragma once
// The advanced settings of a first-generation device, over the data channel of the local window selectLocalChannel.

#include <cstdint>

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SADeviceAdvanceSettingController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SADeviceAdvanceSettingController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    int32_t selectLocalChannel = 0;

    void viewDidLoad() override;

private:
    SADeviceBaseModel::Ptr _channelModel;
};
