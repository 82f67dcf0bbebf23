#pragma once
// The PTZ page of one channel. Its opener fetches the control token (cloud protocol), frees the player
// windows, makes the page with init, gives it the channel and pushes it; the page runs the reload block when
// it is left, so the opener reconnects. Only what the openers hand over is held so far.

#include <functional>
#include <memory>

#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SASingleCloudControlController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SASingleCloudControlController>;

    const std::shared_ptr<SAChannelModel>& deviceChannelModel() const { return _deviceChannelModel; }
    void setDeviceChannelModel(std::shared_ptr<SAChannelModel> model) { _deviceChannelModel = std::move(model); }
    const std::function<void()>& CallBackReloadConnectBlock() const { return _CallBackReloadConnectBlock; }
    void setCallBackReloadConnectBlock(std::function<void()> block) { _CallBackReloadConnectBlock = std::move(block); }

private:
    std::shared_ptr<SAChannelModel> _deviceChannelModel;
    std::function<void()> _CallBackReloadConnectBlock;
};
