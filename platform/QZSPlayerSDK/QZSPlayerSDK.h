#pragma once
// The player SDK of the cameras: one shared object through which the application talks to devices.
// So far it takes the talk settings of the phone, the pre-connection list's clearing and the windows'
// disconnects, and keeps what it was given. Thread-safe.

#include <memory>
#include <mutex>
#include <string>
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

    // Empties the SDK's pre-connection list.
    void playerPreconnectionClear();
    // Ends the connection of window ch (1 to 16); harmless on an idle window.
    void disconnect(int ch);

    // The connection operations received so far, oldest first: "playerPreconnectionClear", "disconnect:<ch>".
    std::vector<std::string> connectionRecord() const;
    void clearConnectionRecord();

private:
    mutable std::mutex _mutex;
    std::vector<NSDictionary> _talkDeviceInfo;
    std::vector<std::string> _connectionRecord;
};
