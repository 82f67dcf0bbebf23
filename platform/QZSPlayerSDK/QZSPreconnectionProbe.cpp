/*
 * Tries the listed devices one after another on a worker thread and reduces an attempt to one
 * integer code. run() walks the list and passes codes to the handler; probe() makes one attempt,
 * whose link can be aborted from outside by the main run loop's time-out block or by stop().
 * _stopped is written under both mutexes, so holding either is enough to read it.
 */
#include "QZSPreconnectionProbe.h"

#include <algorithm>

#include "Foundation/NSClock.h"
#include "Foundation/NSRunLoop.h"

std::shared_ptr<QZSPreconnectionProbe> QZSPreconnectionProbe::start(
    std::vector<std::pair<std::string, QZSDeviceTarget>> devices, double timeoutSeconds, ResultHandler handler) {
    std::shared_ptr<QZSPreconnectionProbe> probe(
        new QZSPreconnectionProbe(std::move(devices), timeoutSeconds, std::move(handler)));
    // A raw pointer, since an owning one would keep the probe alive until the round ended; the
    // destructor joins through stop() before the members go.
    probe->_thread = std::thread([raw = probe.get()] { raw->run(); });
    return probe;
}

QZSPreconnectionProbe::QZSPreconnectionProbe(std::vector<std::pair<std::string, QZSDeviceTarget>> devices,
                                             double timeoutSeconds, ResultHandler handler)
    : _devices(std::move(devices)), _timeoutSeconds(std::max(0.0, timeoutSeconds)), _handler(std::move(handler)) {}

QZSPreconnectionProbe::~QZSPreconnectionProbe() {
    stop();
}

void QZSPreconnectionProbe::stop() {
    {
        // Waits out a handler call in progress; run() then sees _stopped under the same mutex
        // before giving another result.
        std::lock_guard results(_resultMutex);
        std::lock_guard lock(_mutex);
        _stopped = true;
        if (_current) _current->abort();
    }
    if (_thread.joinable()) _thread.join();
}

void QZSPreconnectionProbe::run() {
    for (const auto& [serial, target] : _devices) {
        const std::optional<int> code = probe(target);
        std::lock_guard results(_resultMutex);
        if (!code || _stopped) break;
        if (_handler) _handler(serial, *code);
    }
    _finished = true;
}

std::optional<int> QZSPreconnectionProbe::probe(const QZSDeviceTarget& target) {
    auto link = std::make_shared<QZSDeviceLink>();
    auto timedOut = std::make_shared<std::atomic<bool>>(false);
    {
        std::lock_guard lock(_mutex);
        // Check and publication share one lock: a stop() either is seen here or finds the link in
        // _current to abort.
        if (_stopped) return std::nullopt;
        _current = link;
    }
    const int64_t due = NSClock::uptimeNanoseconds() + NSClock::nanosecondsFromSeconds(_timeoutSeconds);
    const auto timeout = NSRunLoop::mainRunLoop()->scheduleBlock(
        due,
        [weakLink = std::weak_ptr<QZSDeviceLink>(link), timedOut] {
            if (auto link = weakLink.lock()) {
                *timedOut = true;
                link->abort();
            }
        },
        false);
    std::optional<int> result;
    if (link->open(target.host, target.port) && target.sendHandshake(*link)) {
        DeviceStream::StreamFrame frame;
        QZSDeviceLink::Read read;
        while ((read = link->next(&frame)) == QZSDeviceLink::Read::Woken) {
        }
        if (read == QZSDeviceLink::Read::Frame) result = QZSHandshakeResult(frame).value_or(-1);
    }
    NSRunLoop::mainRunLoop()->cancelScheduledBlock(timeout);
    {
        std::lock_guard lock(_mutex);
        _current.reset();
        if (_stopped) return std::nullopt;
    }
    // Tested before the result, because the abort would otherwise pass for an ordinary failure.
    if (*timedOut) return QZSConnectFailureCode(QZSConnectTimedOut());
    if (result == 0) return 0;
    // A link that never opened leaves the result empty and is mapped as -1, like an unreadable
    // answer.
    return QZSConnectFailureCode(QZSConnectFailureOf(result.value_or(-1)));
}
