#pragma once
// What an outside SDK's stand-in was asked to do: one entry a call, the operation's name and its
// arguments by parameter name, in the order the calls came. None of the outside SDKs has a Linux build and
// none may reach the network, so their stand-ins only keep this record, and tests answer with the events
// the SDK would have sent.
//
// The record stays in memory: nothing of it is logged or written, since callers hand the SDKs their keys.
// Thread-safe: an SDK may be called from any thread.

#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"

struct SDKCall {
    std::string name;
    NSDictionary arguments;
};

class SDKCallLog {
public:
    void record(std::string name, NSDictionary arguments = {});
    std::vector<SDKCall> calls() const;
    // The calls of one operation, in order.
    std::vector<SDKCall> callsNamed(const std::string& name) const;
    size_t countOf(const std::string& name) const;
    std::optional<SDKCall> lastCallNamed(const std::string& name) const;
    // The operations' names in order, for tests that check a sequence.
    std::vector<std::string> names() const;
    void clear();

    // Tests: called with the operation's name on every call any SDK records, in the caller's thread, so a
    // test can see what else had happened by then. Empty to stop.
    static void setCallObserverForTesting(std::function<void(const std::string& name)> observer);

private:
    mutable std::mutex _mutex;
    std::vector<SDKCall> _calls;
};
