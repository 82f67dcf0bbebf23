#pragma once
// Activation of a reset device of the account, opened from the live view with the selected window's channel.

#include <memory>

#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SAActiveDeviceFormVideoController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAActiveDeviceFormVideoController>;

    SAChannelModel::Ptr channelModel;
};
