#pragma once
// Counts attempts per key (a receiver, an account and client, a device) and locks a key for a while once it
// reaches its limit within a window: verification codes sent, codes and passwords given wrong. Kept in memory;
// thread-safe. Keys whose window and lock are over are forgotten, so a flood of new keys stays bounded.

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace LocalCloud {

class AttemptLimits {
public:
    using Clock = std::chrono::steady_clock;
    struct Rule {
        int limit = 5;                      // attempts within the window that lock the key
        std::chrono::seconds window{600};  // attempts older than this no longer count
        std::chrono::seconds lock{1800};   // how long the key stays locked
        bool doubling = false;              // each later lock of the same key lasts twice the one before
        std::chrono::seconds longestLock{3600};
    };

    explicit AttemptLimits(Rule rule) : _rule(rule) {}

    // Seconds the key stays locked (rounded up); 0 when it is not locked.
    long long lockedFor(const std::string& key);
    // Counts one attempt of the key: the attempts left before it locks, 0 when this one locked it.
    int count(const std::string& key);
    // Counts one attempt unless the key is locked (then false, nothing counted), in one step: a check that takes
    // long is counted before it runs, so a burst of concurrent tries cannot all get past the lock.
    bool take(const std::string& key);
    // Forgets the key's attempts (a success).
    void clear(const std::string& key);
    // Forgets the attempts of every key that starts with `prefix`.
    void clearStartingWith(const std::string& prefix);

private:
    struct Entry {
        int attempts = 0;
        Clock::time_point windowStart{};
        Clock::time_point lockedUntil{};
        int locks = 0;
    };
    void forgetStale(Clock::time_point now);
    int countLocked(const std::string& key, Clock::time_point now);

    const Rule _rule;
    std::mutex _mutex;
    std::map<std::string, Entry> _entries;
};

}  // namespace LocalCloud
