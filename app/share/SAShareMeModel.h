#pragma once
// One share another account offered or granted this account, as one item of the shared-to-me reply names
// it. The sharer's nickname and account always come from the item's "shareUserInfo" object.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SAShareMeModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAShareMeModel>;

    std::string channelName;
    std::string deviceName;
    std::string deviceSn;
    // Of the sharing account; empty when "shareUserInfo" has none.
    std::string nickname;
    std::string account;
    // Sent back with every status change.
    std::string shareNumber;
    std::string shareStatus;
    // Milliseconds since 1970.
    double createTime = 0;
    std::string accessProtocol;
    NSDictionary permission;

    // The mapper's model with `nickname` and `account` from "shareUserInfo"; nil when the item is not an object.
    static Ptr fromKeyValues(const PlistValue& item);

    static void mj_describe(MJKeyValues<SAShareMeModel>& map) {
        map.property("channelName", &SAShareMeModel::channelName)
            .property("deviceName", &SAShareMeModel::deviceName)
            .property("deviceSn", &SAShareMeModel::deviceSn)
            .property("shareNumber", &SAShareMeModel::shareNumber)
            .property("shareStatus", &SAShareMeModel::shareStatus)
            .property("createTime", &SAShareMeModel::createTime)
            .property("accessProtocol", &SAShareMeModel::accessProtocol)
            .property("permission", &SAShareMeModel::permission);
    }
};
