#pragma once
// The alarm video page of cloud-protocol devices; plain initialiser, the message chosen by setMsgModel.

#include <string>

#include "messages/model/SAMessageModel.h"
#include "shell/SABaseViewController.h"

class SAMessageVideoViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMessageVideoViewController>;
    const SAMessageModel::Ptr& msgModel() const { return _msgModel; }
    void setMsgModel(SAMessageModel::Ptr model) { _msgModel = std::move(model); }
    // A push arrived for the page on screen: it shows msgModel's message afresh.
    virtual void receivePushMessage() {}
    // Opened from a device's menu: the alarms of that channel.
    bool isFromDevice = false;
    std::string deviceSn;
    std::string channelId;
    std::string deviceName;

private:
    SAMessageModel::Ptr _msgModel;
};
