#pragma once
// The share a personal message is about, read from the message's "shareDetail" text. The text comes from the
// service, also inside push payloads: it is read only through the JSON mapper, and a member that is missing
// or of another kind keeps its empty default.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"
#include "messagecenter/SAMessagePersonContentShareModel.h"

class SAMessagePersonContentModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePersonContentModel>;
    std::string deviceSn;
    std::string deviceName;
    std::string channelId;
    std::string channelName;
    std::string channelType;
    // Permission key to its granted value.
    NSDictionary permission;
    std::string shareStatus;
    // The owner.
    SAMessagePersonContentShareModel::Ptr shareUserInfo;
    // The account the device is shared with.
    SAMessagePersonContentShareModel::Ptr sharedUserInfo;

    // The share of a "shareDetail" text (or object); nil when it reads as no object.
    static Ptr fromShareDetail(const std::string& shareDetail);

    static void mj_describe(MJKeyValues<SAMessagePersonContentModel>& map) {
        map.property("deviceSn", &SAMessagePersonContentModel::deviceSn)
            .property("deviceName", &SAMessagePersonContentModel::deviceName)
            .property("channelId", &SAMessagePersonContentModel::channelId)
            .property("channelName", &SAMessagePersonContentModel::channelName)
            .property("channelType", &SAMessagePersonContentModel::channelType)
            .property("permission", &SAMessagePersonContentModel::permission)
            .property("shareStatus", &SAMessagePersonContentModel::shareStatus)
            .property("shareUserInfo", &SAMessagePersonContentModel::shareUserInfo)
            .property("sharedUserInfo", &SAMessagePersonContentModel::sharedUserInfo);
    }
};
