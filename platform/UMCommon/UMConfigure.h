#pragma once
// The analytics SDK's start, as the launch sequence makes it: the application's analytics key (a secret
// of the settings) and the distribution channel ("App Store"). Nothing is collected or sent from this
// machine; the start and the events are recorded for tests (in memory, never logged). A start without a
// key is refused, as the SDK refused it; a second start is recorded and changes nothing. Thread-safe.

#include <string>

#include "SDKRecorder/SDKCallLog.h"

class UMConfigure {
public:
    static void initWithAppkey(const std::string& appKey, const std::string& channel);
    static void setLogEnabled(bool enabled);
    static bool isInitialized();
    static std::string channel();

    static SDKCallLog& callsForTesting();
    static void resetForTesting();
};

// Events and page views, recorded only after a start.
class MobClick {
public:
    static void event(const std::string& eventId);
    static void beginLogPageView(const std::string& pageName);
    static void endLogPageView(const std::string& pageName);
};
