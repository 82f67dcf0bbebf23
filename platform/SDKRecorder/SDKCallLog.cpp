/*
 * Keeps a list of recorded calls that several threads may add to and query. Each log guards its
 * list with its own mutex and hands out copies, so results stay valid after later changes. One
 * observer, under a separate mutex, serves all logs.
 */
#include "SDKRecorder/SDKCallLog.h"

namespace {

std::mutex observerMutex;
std::function<void(const std::string&)>& callObserver() {
    static std::function<void(const std::string&)> observer;
    return observer;
}

}  // namespace

// The observer runs before the call is appended, so it does not yet find this call in the log.
void SDKCallLog::record(std::string name, NSDictionary arguments) {
    std::function<void(const std::string&)> observer;
    {
        std::lock_guard lock(observerMutex);
        // Copied so that it can run with no lock held and may itself replace the observer.
        observer = callObserver();
    }
    // Outside the log's lock: the observer may read this log.
    if (observer) observer(name);
    std::lock_guard lock(_mutex);
    _calls.push_back({std::move(name), std::move(arguments)});
}

void SDKCallLog::setCallObserverForTesting(std::function<void(const std::string& name)> observer) {
    std::lock_guard lock(observerMutex);
    callObserver() = std::move(observer);
}

std::vector<SDKCall> SDKCallLog::calls() const {
    std::lock_guard lock(_mutex);
    return _calls;
}

std::vector<SDKCall> SDKCallLog::callsNamed(const std::string& name) const {
    std::lock_guard lock(_mutex);
    std::vector<SDKCall> found;
    for (auto& call : _calls)
        if (call.name == name) found.push_back(call);
    return found;
}

// Takes no lock itself: callsNamed does, and the mutex is not recursive.
size_t SDKCallLog::countOf(const std::string& name) const { return callsNamed(name).size(); }

std::optional<SDKCall> SDKCallLog::lastCallNamed(const std::string& name) const {
    std::lock_guard lock(_mutex);
    // Searched from the end, so the newest match wins.
    for (auto it = _calls.rbegin(); it != _calls.rend(); ++it)
        if (it->name == name) return *it;
    return std::nullopt;
}

std::vector<std::string> SDKCallLog::names() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> names;
    for (auto& call : _calls) names.push_back(call.name);
    return names;
}

void SDKCallLog::clear() {
    std::lock_guard lock(_mutex);
    _calls.clear();
}
