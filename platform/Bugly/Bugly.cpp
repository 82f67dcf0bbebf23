/*
 * Keeps a process-wide started flag beside a call log. A start is recorded even with an empty id,
 * but only a non-empty id raises the flag, and exceptions are logged only while it is up.
 */
#include "Bugly/Bugly.h"

#include <atomic>

namespace {

std::atomic<bool>& started() {
    static std::atomic<bool> flag = false;
    return flag;
}

}  // namespace

SDKCallLog& Bugly::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void Bugly::startWithAppId(const std::string& appId) {
    callsForTesting().record("startWithAppId", {{"appId", appId}});
    if (!appId.empty()) started() = true;
}

bool Bugly::isStarted() { return started(); }

void Bugly::reportExceptionWithName(const std::string& name, const std::string& reason) {
    if (started()) callsForTesting().record("reportExceptionWithName", {{"name", name}, {"reason", reason}});
}

void Bugly::resetForTesting() {
    started() = false;
    callsForTesting().clear();
}
