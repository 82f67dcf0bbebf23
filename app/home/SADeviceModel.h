#pragma once
// A device of the account's device list with its channels, or the synthetic section that gathers the
// single-channel cameras.

#include <cstdint>
#include <memory>
#include <vector>

#include "home/SAChannelModel.h"
#include "home/SADeviceBaseModel.h"

class SADeviceModel : public SADeviceBaseModel {
public:
    using Ptr = std::shared_ptr<SADeviceModel>;
    using SADeviceBaseModel::SADeviceBaseModel;

    std::vector<SAChannelModel::Ptr> channelList;
    // An NVR or DVR section shows every channel; the synthetic camera section always does.
    bool isShowIPC = false;
    // The record is the synthetic camera section.
    bool isIPC = false;
    // Channels of an NVR or DVR whose channelState is "ONLINE".
    int64_t onlineNum = 0;
    bool isShowSelect = false;

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override { return isSameRecord(other); }
    size_t hash() const override { return recordHash(); }
    // A new record with the serial, name, type, state, a copy of the abilities, the channel count and the
    // access protocol; no channels, no credentials, every other field at its start value.
    Ptr copy() const;

    static void mj_describe(MJKeyValues<SADeviceModel>& map) {
        map.inherit<SADeviceBaseModel>().property("channelList", &SADeviceModel::channelList);
    }
};
