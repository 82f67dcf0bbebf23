#pragma once
// One alarm message of the device service, as its alarm lists deliver it; read from the service's
// JSON by the mapper, each field from the key of its name.

#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessageModel : public NSObject {
public:
    // The alarm's start, "yyyy-MM-dd HH:mm:ss".
    std::string alarmTime;
    // The end of the alarm clip in the same form; empty when the service gave none
    // (SACommonTools::getStopTimeWithModelModel then derives it).
    std::string stopTime;

    static void mj_describe(MJKeyValues<SAMessageModel>& map) {
        map.property("alarmTime", &SAMessageModel::alarmTime).property("stopTime", &SAMessageModel::stopTime);
    }
};
