/*
 * Keeps a started flag and a channel behind one mutex, and writes calls to a shared in-memory log.
 * MobClick's calls all pass through recordWhenStarted, which drops them until a start with a
 * non-empty key has set the flag.
 */
#include "UMCommon/UMConfigure.h"

#include <mutex>

namespace {

struct AnalyticsState {
    std::mutex mutex;
    bool started = false;
    std::string channel;
};

AnalyticsState& analytics() {
    static AnalyticsState state;
    return state;
}

void recordWhenStarted(const char* name, const std::string& key, const std::string& value) {
    {
        // The inner block releases the mutex before recording, so the log is not entered with it
        // held; initWithAppkey and resetForTesting keep to this too.
        std::lock_guard lock(analytics().mutex);
        if (!analytics().started) return;
    }
    UMConfigure::callsForTesting().record(name, {{key, value}});
}

}  // namespace

SDKCallLog& UMConfigure::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void UMConfigure::initWithAppkey(const std::string& appKey, const std::string& channel) {
    callsForTesting().record("initWithAppkey", {{"appKey", appKey}, {"channel", channel}});
    std::lock_guard lock(analytics().mutex);
    // The first valid start wins: after channels "A" and then "B", channel() still gives "A". An
    // empty key leaves the flag unset, so a later start can succeed.
    if (appKey.empty() || analytics().started) return;
    analytics().started = true;
    analytics().channel = channel;
}

void UMConfigure::setLogEnabled(bool enabled) { callsForTesting().record("setLogEnabled", {{"enabled", enabled}}); }

bool UMConfigure::isInitialized() {
    std::lock_guard lock(analytics().mutex);
    return analytics().started;
}

std::string UMConfigure::channel() {
    std::lock_guard lock(analytics().mutex);
    return analytics().channel;
}

void UMConfigure::resetForTesting() {
    {
        std::lock_guard lock(analytics().mutex);
        analytics().started = false;
        analytics().channel.clear();
    }
    callsForTesting().clear();
}

void MobClick::event(const std::string& eventId) { recordWhenStarted("event", "eventId", eventId); }

void MobClick::beginLogPageView(const std::string& pageName) { recordWhenStarted("beginLogPageView", "page", pageName); }

void MobClick::endLogPageView(const std::string& pageName) { recordWhenStarted("endLogPageView", "page", pageName); }
