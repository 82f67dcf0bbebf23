#pragma once
// The crash-report SDK's start, as the launch sequence makes it: the application's crash-report app id
// (a secret of the settings). No crash handler is installed and nothing is sent: the process's own crash
// behaviour stays what the system gives, and tests read the record (in memory, never logged). A start
// without an id is refused; only the first start counts. Thread-safe.

#include <string>

#include "SDKRecorder/SDKCallLog.h"

class Bugly {
public:
    static void startWithAppId(const std::string& appId);
    static bool isStarted();
    // Recorded after a start only, as the SDK kept them for its next report.
    static void reportExceptionWithName(const std::string& name, const std::string& reason);

    static SDKCallLog& callsForTesting();
    static void resetForTesting();
};
