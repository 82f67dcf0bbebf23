#pragma once
// The live-preview page of one channel or a split of channels: the channel it opens with, the channels of
// its recorder (empty for a camera) and how the first connection is made (0 a camera, 2 a recorder's channel).

#include <memory>
#include <vector>

#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SARTVideoPreviewViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SARTVideoPreviewViewController>;

    const SAChannelModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SAChannelModel::Ptr channel) { _channelModel = std::move(channel); }
    const std::vector<SAChannelModel::Ptr>& channelModelArray() const { return _channelModelArray; }
    void setChannelModelArray(std::vector<SAChannelModel::Ptr> channels) { _channelModelArray = std::move(channels); }
    NSInteger firstConnectType() const { return _firstConnectType; }
    void setFirstConnectType(NSInteger type) { _firstConnectType = type; }

private:
    SAChannelModel::Ptr _channelModel;
    std::vector<SAChannelModel::Ptr> _channelModelArray;
    NSInteger _firstConnectType = 0;
};
