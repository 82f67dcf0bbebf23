#pragma once
// One alarm message of the device service, as its alarm lists deliver it; read from the service's
// JSON by the mapper, each field from the key of its name.

#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessageModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessageModel>;
    // The alarm's start, "yyyy-MM-dd HH:mm:ss".
    std::string alarmTime;
    // The end of the alarm clip in the same form; empty when the service gave none
    // (SACommonTools::getStopTimeWithModelModel then derives it).
    std::string stopTime;
    std::string alarmUuid;
    std::string deviceSn;
    std::string deviceName;
    std::string channelName;
    NSInteger channelId = 0;

    static void mj_describe(MJKeyValues<SAMessageModel>& map) {
        map.property("alarmTime", &SAMessageModel::alarmTime)
            .property("stopTime", &SAMessageModel::stopTime)
            .property("alarmUuid", &SAMessageModel::alarmUuid)
            .property("deviceSn", &SAMessageModel::deviceSn)
            .property("deviceName", &SAMessageModel::deviceName)
            .property("channelName", &SAMessageModel::channelName)
            .property("channelId", &SAMessageModel::channelId);
    }
};
