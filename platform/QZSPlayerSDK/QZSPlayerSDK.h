#pragma once
// The player SDK of the cameras: one shared object through which the application talks to devices.
// So far it takes the talk settings of the phone and keeps what it was given. Thread-safe.

#include <memory>
#include <mutex>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class QZSPlayerSDK : public NSObject {
public:
    using Ptr = std::shared_ptr<QZSPlayerSDK>;

    static Ptr shareInstanceSDK();

    // The phone's talk settings for the next talk sessions: {"agc_value": gain, "mobile_version": major
    // system version, "mobile_type": phone model generation}, numbers. The latest one is in force.
    void playerDeviceTalkDeviceInfo(const NSDictionary& info);

    // Every talk-settings dictionary handed over so far, oldest first; clearing starts a new record.
    std::vector<NSDictionary> talkDeviceInfoRecord() const;
    void clearTalkDeviceInfoRecord();

private:
    mutable std::mutex _mutex;
    std::vector<NSDictionary> _talkDeviceInfo;
};
