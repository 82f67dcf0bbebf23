#pragma once
// One round of the pre-connection list's probes: on a thread of its own, each listed device in turn gets a
// connection, the hello and auth, and its answer; then the connection is closed. Each probe is bounded by
// the connect time-out on the main run loop's clock. Results are given on that thread, one at a time;
// after stop() returns none is given.

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "QZSDeviceLink.h"
#include "QZSDeviceTarget.h"

class QZSPreconnectionProbe : public std::enable_shared_from_this<QZSPreconnectionProbe> {
public:
    // serial, then 0 for a device that accepted, else the code a connection would fail with (1001, 1003 ...).
    using ResultHandler = std::function<void(const std::string& serial, int code)>;

    static std::shared_ptr<QZSPreconnectionProbe> start(std::vector<std::pair<std::string, QZSDeviceTarget>> devices,
                                                        double timeoutSeconds, ResultHandler handler);
    ~QZSPreconnectionProbe();
    // Any thread but the probe's own; idempotent.
    void stop();
    bool finished() const { return _finished.load(); }

private:
    QZSPreconnectionProbe(std::vector<std::pair<std::string, QZSDeviceTarget>> devices, double timeoutSeconds,
                          ResultHandler handler);
    void run();
    // The device's result, or nothing once stopped.
    std::optional<int> probe(const QZSDeviceTarget& target);

    std::vector<std::pair<std::string, QZSDeviceTarget>> _devices;
    double _timeoutSeconds;
    ResultHandler _handler;
    std::mutex _resultMutex;  // held while a result is given
    std::mutex _mutex;        // guards the link under way
    std::shared_ptr<QZSDeviceLink> _current;
    bool _stopped = false;
    std::atomic<bool> _finished{false};
    std::thread _thread;
};
