#pragma once
// The alarm clip page of first- and second-generation devices; plain initialiser, then its fields.

#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "shell/SABaseViewController.h"

class QZCSecondAlarmVideoViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmVideoViewController>;
    std::string alarmTime;
    std::string deviceSn;
    // The clip's path on the device.
    std::string fileName;
    NSInteger channelId = 0;
    std::string jsonString;
    std::string deviceType;
};
