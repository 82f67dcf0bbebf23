#pragma once
// What a device connection has still to write, in order: written without blocking, and, when a pace is set, at
// most that many bytes a second (a token bucket holding a twenty-fifth of a second's worth, at least one byte),
// so a slow device's frames arrive late instead of all at once. The caller's loop owns the time: every call takes
// the moment it stands for. A piece may be shared with other writers (a live picture sent to every viewer), so
// it is held, never copied; several pieces go out in one send.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

namespace LocalCloud {

class PacedWriter {
public:
    using Clock = std::chrono::steady_clock;

    // `bytesPerSecond` of 1 or more; nothing writes as fast as the socket takes.
    PacedWriter(int socket, std::optional<int> bytesPerSecond, Clock::time_point now);

    void push(std::vector<uint8_t> bytes);
    // A piece held as it is, perhaps by other writers too.
    void pushShared(std::shared_ptr<const std::vector<uint8_t>> bytes);
    size_t queued() const { return _queued; }
    bool empty() const { return _queued == 0; }
    // The moment the pace lets a whole bucket (or all that is queued, when less) go; `now` or earlier when it
    // may go at once.
    Clock::time_point nextAllowed() const;
    // Writes what the socket takes and the pace allows at `now`. False once the peer is gone.
    bool write(Clock::time_point now);
    // Whether the socket has taken nothing for longer than `limit` while the pace let bytes go.
    bool stalled(Clock::time_point now, Clock::duration limit) const;
    size_t written() const { return _written; }
    // Everything pushed so far, written or not.
    size_t pushed() const { return _written + _queued; }

private:
    void refill(Clock::time_point now);

    int _socket;
    std::optional<double> _rate;
    double _capacity = 0;
    double _tokens = 0;
    Clock::time_point _refilled;
    std::deque<std::shared_ptr<const std::vector<uint8_t>>> _pieces;
    size_t _offset = 0;  // into the first piece
    size_t _queued = 0;
    size_t _written = 0;
    std::optional<Clock::time_point> _blockedSince;
};

}  // namespace LocalCloud
