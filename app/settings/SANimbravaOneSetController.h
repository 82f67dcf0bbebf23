#pragma once
// The settings of a first-generation ("REDERIRE1") device; refreshRequestBlock after a rename or a deletion.

#include <cstdint>
#include <map>
#include <string>

#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SANimbravaOneSetController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SANimbravaOneSetController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    // The live window whose data channel the pages use, and the device's basic information it read.
    int32_t selectLocalChannel = 0;
    bool isFromHome = false;
    std::map<std::string, std::string> deviceInfoDict;

private:
    SADeviceBaseModel::Ptr _channelModel;
};
