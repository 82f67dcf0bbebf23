/*
 * Counts attempts per key in one map under one mutex, and turns the attempt that reaches the limit
 * into a timed lock. A caller either asks lockedFor and then calls count, or uses take, which does
 * both under a single hold of the mutex; both ways count through countLocked. Entries go by clear,
 * by clearStartingWith, or by forgetStale when a new key meets a full map.
 */
#include "AttemptLimits.h"

#include <algorithm>

namespace LocalCloud {

namespace {

// Past this many keys the stale ones are dropped before a new one is added.
constexpr size_t kKeyLimit = 100'000;

long long secondsUntil(AttemptLimits::Clock::time_point until, AttemptLimits::Clock::time_point now) {
    if (until <= now) return 0;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    // Rounds up: 1500 ms gives (1500 + 999) / 1000 = 2 seconds.
    return (left + 999) / 1000;
}

}  // namespace

long long AttemptLimits::lockedFor(const std::string& key) {
    std::lock_guard lock(_mutex);
    const auto found = _entries.find(key);
    return found == _entries.end() ? 0 : secondsUntil(found->second.lockedUntil, Clock::now());
}

int AttemptLimits::count(const std::string& key) {
    std::lock_guard lock(_mutex);
    return countLocked(key, Clock::now());
}

bool AttemptLimits::take(const std::string& key) {
    std::lock_guard lock(_mutex);
    const auto now = Clock::now();
    if (const auto found = _entries.find(key); found != _entries.end() && found->second.lockedUntil > now) return false;
    countLocked(key, now);
    return true;
}

// The caller must hold _mutex, which cannot be locked twice by one thread.
int AttemptLimits::countLocked(const std::string& key, Clock::time_point now) {
    if (_entries.size() >= kKeyLimit && !_entries.count(key)) forgetStale(now);
    Entry& entry = _entries[key];
    // The window runs from its first attempt and does not slide. Zero attempts means a new key or
    // one that was just locked.
    if (entry.attempts == 0 || now - entry.windowStart > _rule.window) {
        entry.attempts = 0;
        entry.windowStart = now;
    }
    if (++entry.attempts < _rule.limit) return _rule.limit - entry.attempts;
    auto length = _rule.lock;
    // With lock 1800 and longestLock 3600, the first lock lasts 1800 seconds, the second and later
    // ones 3600.
    if (_rule.doubling)
        for (int i = 0; i < entry.locks && length < _rule.longestLock; ++i) length *= 2;
    // The max keeps a longestLock set below lock from shortening the lock.
    entry.lockedUntil = now + std::min(length, std::max(_rule.lock, _rule.longestLock));
    entry.attempts = 0;
    ++entry.locks;
    return 0;
}

void AttemptLimits::clear(const std::string& key) {
    std::lock_guard lock(_mutex);
    _entries.erase(key);
}

void AttemptLimits::clearStartingWith(const std::string& prefix) {
    std::lock_guard lock(_mutex);
    for (auto it = _entries.lower_bound(prefix); it != _entries.end() && it->first.starts_with(prefix);)
        it = _entries.erase(it);
}

void AttemptLimits::forgetStale(Clock::time_point now) {
    for (auto it = _entries.begin(); it != _entries.end();) {
        // With doubling, an entry outlives its lock by longestLock, since erasing it would also
        // forget how many locks came before.
        const bool stale = it->second.lockedUntil <= now && now - it->second.windowStart > _rule.window &&
                           (!_rule.doubling || now - it->second.lockedUntil > _rule.longestLock);
        it = stale ? _entries.erase(it) : std::next(it);
    }
    // Still full: a flood of keys; only the locked ones are worth keeping.
    if (_entries.size() >= kKeyLimit)
        for (auto it = _entries.begin(); it != _entries.end();)
            it = it->second.lockedUntil <= now ? _entries.erase(it) : std::next(it);
}

}  // namespace LocalCloud
