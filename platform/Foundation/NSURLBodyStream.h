#pragma once
// A GET whose body is read as it arrives, on the thread that pumps it: for a player that reads a streamed
// recording on a thread of its own, where the URL loads' completions on the main queue would not serve. It
// keeps the transport rules of every URL load (TLS peer and host name verified against the configured CA file,
// http(s) only, no proxy for loopback, plain http only to loopback) and follows no redirect: a reply that
// points elsewhere ends the stream as a failure. Not a platform class; the stand-ins' own.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSError.h"

class NSURLBodyStream {
public:
    using Clock = std::chrono::steady_clock;
    enum class Pump { Data, Finished, Failed, Woken, TimedOut };
    // Body bytes as they come, on the pumping thread.
    using DataHandler = std::function<void(const uint8_t* bytes, size_t size)>;

    // Nothing is sent before the first pump. `idleSeconds`: how long the peer may send nothing (connecting
    // included) before the stream fails.
    NSURLBodyStream(const std::string& url, DataHandler handler, long idleSeconds = 10);
    ~NSURLBodyStream();
    NSURLBodyStream(const NSURLBodyStream&) = delete;
    NSURLBodyStream& operator=(const NSURLBodyStream&) = delete;

    // Moves the transfer on: Data once body bytes were handed over, Finished at the end of a reply of status
    // 200 to 299, Failed for anything else (the error says what; a status outside 2xx is NSURLErrorBadServerResponse
    // with the status in its info under "status"), Woken after wake(), TimedOut at the deadline.
    Pump pump(Clock::time_point deadline);
    // Any thread: the pump under way, or the next one, returns Woken.
    void wake();
    // The reply's status once its head came, else 0.
    long status() const;
    const std::optional<NSError>& error() const { return _error; }

private:
    struct Transfer;
    std::unique_ptr<Transfer> _transfer;
    std::optional<NSError> _error;
};
