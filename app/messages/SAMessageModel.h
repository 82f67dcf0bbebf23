#pragma once
// One alarm message of the device service, as its alarm lists deliver it.

#include <string>

#include "Foundation/NSObject.h"

class SAMessageModel : public NSObject {
public:
    // The alarm's start, "yyyy-MM-dd HH:mm:ss".
    std::string alarmTime;
    // The end of the alarm clip in the same form; empty when the service gave none
    // (SACommonTools::getStopTimeWithModelModel then derives it).
    std::string stopTime;
};
