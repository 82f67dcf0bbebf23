#pragma once
// One device this account shares, as one item of the my-shares reply names it; the NVR page makes one per
// channel of an NVR item, the channel's own members set over the device's.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SAMyShareModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMyShareModel>;

    std::string deviceName;
    std::string deviceSn;
    std::string deviceType;
    int32_t freeMaxShareCount = 0;
    // How many accounts the device (or channel) is shared with.
    int32_t shareCount = 0;
    std::string channelType;
    std::string channelName;
    int32_t channelId = 0;
    std::string accessProtocol;

    // The mapper's model of one device item; nil when the item is not an object.
    static Ptr fromKeyValues(const PlistValue& item);
    // The device item's model with the channel object's "channelId", "channelName", "channelType" and
    // "shareCount" over it (absent numbers read 0); nil when either is not an object.
    static Ptr channelModel(const PlistValue& deviceItem, const PlistValue& channel);

    static void mj_describe(MJKeyValues<SAMyShareModel>& map) {
        map.property("deviceName", &SAMyShareModel::deviceName)
            .property("deviceSn", &SAMyShareModel::deviceSn)
            .property("deviceType", &SAMyShareModel::deviceType)
            .property("freeMaxShareCount", &SAMyShareModel::freeMaxShareCount)
            .property("shareCount", &SAMyShareModel::shareCount)
            .property("channelType", &SAMyShareModel::channelType)
            .property("channelName", &SAMyShareModel::channelName)
            .property("channelId", &SAMyShareModel::channelId)
            .property("accessProtocol", &SAMyShareModel::accessProtocol);
    }
};
