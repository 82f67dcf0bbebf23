#pragma once
// One channel of a device: what a video window shows.

#include <memory>

#include "home/SADeviceBaseModel.h"

class SAChannelModel : public SADeviceBaseModel {
public:
    using Ptr = std::shared_ptr<SAChannelModel>;
};
