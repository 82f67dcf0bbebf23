#pragma once
// The cloud-storage service of one channel.

#include <memory>

#include "shell/SABaseViewController.h"

class SADeviceBaseModel;

class SACloudStorageController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SACloudStorageController>;
    const std::shared_ptr<SADeviceBaseModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SADeviceBaseModel> model) { _channelModel = std::move(model); }

private:
    std::shared_ptr<SADeviceBaseModel> _channelModel;
};
