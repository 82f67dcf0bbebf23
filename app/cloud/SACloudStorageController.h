#pragma once
// The cloud-storage services page of one channel. The openers create it, set channelModel and push it.

#include <memory>

#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SACloudStorageController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SACloudStorageController>;

    SAChannelModel::Ptr channelModel;
};
