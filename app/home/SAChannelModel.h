#pragma once
// One channel of a device: a camera's only channel, or one input of a recorder.

#include <memory>
#include <string>

#include "home/SADeviceBaseModel.h"

class SAChannelModel : public SADeviceBaseModel {
public:
    using Ptr = std::shared_ptr<SAChannelModel>;

    // The connect-info text of a camera reached over its own hotspot (written by the hotspot live page).
    std::string jsonDataString;
    bool isHidden = false;

    bool isEqual(const std::shared_ptr<const NSObject>& other) const override { return isSameRecord(other); }
    size_t hash() const override { return recordHash(); }

    static void mj_describe(MJKeyValues<SAChannelModel>& map) {
        map.inherit<SADeviceBaseModel>().property("isHidden", &SAChannelModel::isHidden);
    }
};
