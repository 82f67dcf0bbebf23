/*
 * Keeps a reachability status up to date by repeatedly opening a TCP connection to a host and
 * closing it again. The main thread owns the state: check sets the next timer, hands the blocking
 * connection to a global queue, and takes the answer back on the main queue, where update stores
 * and announces it. A Probe object stands for one run from startNotifier to stopNotifier, so a
 * late answer can be told from a current one. A test status, shared by all instances, replaces the
 * network result while it is set.
 */
#include "RealReachability/RealReachability.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Network/AFNetworkReachabilityManager.h"

namespace {

constexpr NSTimeInterval probeTimeout = 3;

std::optional<ReachabilityStatus>& testStatus() {
    static std::optional<ReachabilityStatus> status;
    return status;
}

// The probes running, for the test override. Main thread.
std::vector<std::weak_ptr<RealReachability>>& running() {
    static std::vector<std::weak_ptr<RealReachability>> all;
    return all;
}

// Splits without validating: "name:80" gives "name" and "80", "[v6]:8080" gives "v6" and "8080",
// and a lone name keeps port 443. A trailing colon leaves the port empty, which canConnect
// rejects. An opening bracket without its partner makes the rest of the text the host.
void splitHost(const std::string& text, std::string& host, std::string& port) {
    port = "443";
    if (!text.empty() && text.front() == '[') {
        const size_t close = text.find(']');
        host = text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (close != std::string::npos && close + 1 < text.size() && text[close + 1] == ':') port = text.substr(close + 2);
        return;
    }
    const size_t colon = text.find(':');
    // Two colons or more: an IPv6 address without a port.
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) {
        host = text;
        return;
    }
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
}

// Tries one address and closes the socket whatever the outcome. The socket is non-blocking because
// a blocking connect would wait for the system's own time-out rather than the deadline.
bool connectWithin(const addrinfo& address, std::chrono::steady_clock::time_point deadline) {
    const int fd = socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, address.ai_protocol);
    if (fd < 0) return false;
    bool connected = connect(fd, address.ai_addr, address.ai_addrlen) == 0;
    if (!connected && errno == EINPROGRESS) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{fd, POLLOUT, 0};
        // The remaining time must be positive: poll takes a negative time-out as waiting without
        // limit.
        if (left.count() > 0 && poll(&entry, 1, int(left.count())) == 1) {
            int problem = 0;
            socklen_t length = sizeof problem;
            // Being writable only says that the attempt has ended. SO_ERROR tells whether it
            // succeeded, with 0 for a connection.
            connected = getsockopt(fd, SOL_SOCKET, SO_ERROR, &problem, &length) == 0 && problem == 0;
        }
    }
    close(fd);
    return connected;
}

}  // namespace

// The state of one run of the notifier. Its identity matters as much as its fields: a restart
// makes a new one, and answers for the old one no longer match.
struct RealReachability::Probe {
    NSRunLoop::TaskID timer = 0;
    // Set while a connection attempt is out, so that a short interval does not pile up attempts.
    bool inFlight = false;
};

std::shared_ptr<RealReachability> RealReachability::sharedInstance() {
    static const auto shared = NSAlloc<RealReachability>();
    return shared;
}

RealReachability::~RealReachability() {
    if (_probe && _probe->timer) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_probe->timer);
}

bool RealReachability::canConnect(const std::string& hostForPing, NSTimeInterval timeout) {
    std::string host, port;
    splitHost(hostForPing, host, port);
    if (host.empty() || port.empty()) return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &list) != 0) return false;
    // One deadline covers all addresses, counted from the end of the name lookup. With 3 s, a
    // first address that uses 2 s leaves 1 s for those after it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t(timeout * 1000));
    bool connected = false;
    for (addrinfo* entry = list; entry && !connected; entry = entry->ai_next) connected = connectWithin(*entry, deadline);
    freeaddrinfo(list);
    return connected;
}

// Calling it again while running does nothing. The probe must exist before check is called, since
// check returns at once without one.
void RealReachability::startNotifier() {
    if (_probe) return;
    _probe = std::make_shared<Probe>();
    auto& all = running();
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& weak) { return weak.expired(); }), all.end());
    all.push_back(self<RealReachability>());
    check();
}

// Leaves the last status in place and posts nothing.
void RealReachability::stopNotifier() {
    if (!_probe) return;
    if (_probe->timer) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_probe->timer);
    _probe = nullptr;  // an answer still on its way finds no probe and is dropped
    auto& all = running();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [this](const auto& weak) { return weak.expired() || weak.lock().get() == this; }),
              all.end());
}

// Main thread: the next check is set before this one answers, so a slow answer does not stretch the interval.
void RealReachability::check() {
    auto probe = _probe;
    if (!probe) return;
    std::weak_ptr<RealReachability> weak = self<RealReachability>();
    // The timer holds only a weak reference, so a pending check does not keep the instance alive.
    // An interval of zero or less falls back to 60 s.
    probe->timer = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(_checkInterval > 0 ? _checkInterval : 60, [weak] {
        if (auto reachability = weak.lock()) reachability->check();
    });
    if (testStatus()) {
        update(*testStatus());
        return;
    }
    // The previous attempt is still out; its answer will serve, and the timer set above brings the
    // next try.
    if (probe->inFlight) return;
    probe->inFlight = true;
    // Copied here because the worker runs on another thread while setHostForPing may change the
    // member.
    const std::string host = _hostForPing;
    std::weak_ptr<Probe> asked = probe;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [weak, asked, host] {
        ReachabilityStatus status = RealStatusNotReachable;
        if (canConnect(host, probeTimeout)) {
            std::string name, port;
            // The interface lookup takes the bare name, so the port is split off again. Any answer
            // other than mobile counts as Wi-Fi once the connection has opened.
            splitHost(host, name, port);
            status = AFNetworkReachabilityManager::currentStatusForDomain(name) == AFNetworkReachabilityStatusReachableViaWWAN
                         ? RealStatusViaWWAN
                         : RealStatusViaWiFi;
        }
        dispatch_async(dispatch_get_main_queue(), [weak, asked, status] {
            auto reachability = weak.lock();
            auto probe = asked.lock();
            // Drops the answer if the instance is gone, or if the notifier was stopped or
            // restarted since the question was asked.
            if (!reachability || !probe || reachability->_probe != probe) return;
            // Cleared even when a test status hides the answer; otherwise probing would not resume
            // once the override is lifted.
            probe->inFlight = false;
            if (!testStatus()) reachability->update(status);
        });
    });
}

void RealReachability::update(ReachabilityStatus status) {
    if (status == _status) return;
    // Stored before the post, so an observer that reads the current status sees the new one.
    _status = status;
    NSNotificationCenter::defaultCenter()->postNotificationName(kRealReachabilityChangedNotification,
                                                                self<RealReachability>());
}

// A value overrides the network for running instances, and for later starts through check; nullopt
// lifts it. It is stored first because check reads it.
void RealReachability::setStatusForTesting(std::optional<ReachabilityStatus> status) {
    testStatus() = status;
    for (const auto& weak : running()) {
        auto reachability = weak.lock();
        if (!reachability || !reachability->_probe) continue;
        if (status) {
            reachability->update(*status);
        } else {
            // Probe again now, on the interval from here.
            if (reachability->_probe->timer) NSRunLoop::mainRunLoop()->cancelScheduledBlock(reachability->_probe->timer);
            reachability->check();
        }
    }
}
