/*
 * Derives a network status from the machine's default route and tells a manager's block when it
 * changes. A Monitor listens on a netlink socket in its own thread, and a change makes it reread
 * the interfaces and the two /proc/net route tables; the result goes through the main queue to
 * report, which applies the test override and drops repeats. No host is contacted: the domain
 * matters only when it names loopback. Managers register themselves weakly in one mutex-guarded
 * list so that the override can reach those still alive.
 */
#include "Network/AFNetworkReachabilityManager.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <net/route.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "Foundation/NSDispatch.h"

namespace {

std::string lowercased(std::string text) {
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool isLoopbackDomain(const std::string& domain) {
    std::string name = lowercased(domain);
    // Brackets come off an IPv6 literal, so [::1] matches ::1.
    if (name.size() > 2 && name.front() == '[' && name.back() == ']') name = name.substr(1, name.size() - 2);
    if (name == "localhost" || name == "::1") return true;
    in_addr address{};
    return inet_pton(AF_INET, name.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// Goes by how the name starts: rfind from position 0 can match only there, so ppp0 counts and
// xppp0 doesn't.
bool isCellular(const std::string& interface) {
    for (const char* prefix : {"ppp", "wwan", "rmnet"})
        if (interface.rfind(prefix, 0) == 0) return true;
    return false;
}

// An unreadable file gives an empty text, in which the route readers find no routes.
std::string readFile(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

bool parseHex(const std::string& text, unsigned long long& value) {
    // Sixteen hex digits fill 64 bits, so the loop can't overflow. The text 1F gives 1, then 1 *
    // 16 + 15 = 31.
    if (text.empty() || text.size() > 16) return false;
    value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + unsigned(std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10);
    }
    return true;
}

struct DefaultRoute {
    unsigned long long metric = ULLONG_MAX;
    std::string interface;
};

// Keeps the lowest metric among routes over interfaces that are up. The strict less-than leaves a
// tie with the route seen first, so IPv4 wins over IPv6 at equal metrics because statusForState
// reads it first.
void consider(DefaultRoute& best, const std::string& interface, unsigned long long metric,
              const std::vector<std::string>& upInterfaces) {
    if (interface == "lo" || std::find(upInterfaces.begin(), upInterfaces.end(), interface) == upInterfaces.end())
        return;
    if (best.interface.empty() || metric < best.metric) best = {metric, interface};
}

// Iface Destination Gateway Flags RefCnt Use Metric Mask ...
void readIPv4Routes(const std::string& table, const std::vector<std::string>& upInterfaces, DefaultRoute& best) {
    std::istringstream lines(table);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags, references, use, metric, mask;
        if (!(fields >> interface >> destination >> gateway >> flags >> references >> use >> metric >> mask)) continue;
        unsigned long long flagBits = 0, metricValue = 0, destinationValue = 1, maskValue = 1;
        if (!parseHex(flags, flagBits) || !parseHex(destination, destinationValue) || !parseHex(mask, maskValue))
            continue;
        // A zero destination with a zero mask is the default route; a route to one subnet says
        // nothing about reaching the internet.
        if (!(flagBits & RTF_UP) || destinationValue != 0 || maskValue != 0) continue;
        // This table gives the metric in decimal. At most 18 digits are accepted, so the value
        // fits 64 bits and stoull can't throw.
        if (metric.empty() || !std::all_of(metric.begin(), metric.end(), ::isdigit) || metric.size() > 18) continue;
        metricValue = std::stoull(metric);
        consider(best, interface, metricValue, upInterfaces);
    }
}

// destination prefix-length source prefix-length next-hop metric references use flags interface
void readIPv6Routes(const std::string& table, const std::vector<std::string>& upInterfaces, DefaultRoute& best) {
    std::istringstream lines(table);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string destination, length, source, sourceLength, next, metric, references, use, flags, interface;
        if (!(fields >> destination >> length >> source >> sourceLength >> next >> metric >> references >> use >>
              flags >> interface))
            continue;
        unsigned long long flagBits = 0, metricValue = 0;
        if (destination != std::string(32, '0') || length != "00") continue;
        // The metric is hexadecimal here, unlike in the IPv4 table: 00000400 is 1024.
        if (!parseHex(flags, flagBits) || !parseHex(metric, metricValue)) continue;
        // RTF_REJECT marks a route that refuses its packets, so a default route with it gives no
        // connection.
        if (!(flagBits & RTF_UP) || (flagBits & RTF_REJECT)) continue;
        consider(best, interface, metricValue, upInterfaces);
    }
}

std::vector<std::string> upInterfaces() {
    std::vector<std::string> names;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return names;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_name || !(entry->ifa_flags & IFF_UP) || (entry->ifa_flags & IFF_LOOPBACK)) continue;
        if (std::find(names.begin(), names.end(), entry->ifa_name) == names.end()) names.emplace_back(entry->ifa_name);
    }
    freeifaddrs(list);
    return names;
}

// The status forced by setStatusForTesting, shared by all managers; empty means that the machine's
// own status counts.
std::optional<AFNetworkReachabilityStatus>& testStatus() {
    static std::optional<AFNetworkReachabilityStatus> status;
    return status;
}

// Every manager alive, for the test override. Clients are made on whichever thread first sends.
std::vector<std::weak_ptr<AFNetworkReachabilityManager>>& managers() {
    static std::vector<std::weak_ptr<AFNetworkReachabilityManager>> all;
    return all;
}

std::mutex& managersMutex() {
    static std::mutex mutex;
    return mutex;
}

}  // namespace

// Watches links and routes through a netlink socket on a thread of its own; each burst of changes is read
// again and posted to the main queue. Without a netlink socket (a sandbox) only the first reading comes.
struct AFNetworkReachabilityManager::Monitor : std::enable_shared_from_this<Monitor> {
    // Weak, because the manager owns the monitor: a strong link would keep the manager alive and
    // its destructor from stopping the thread.
    std::weak_ptr<AFNetworkReachabilityManager> owner;
    std::string domain;
    int netlink = -1;
    int wake = -1;
    std::thread thread;

    void start() {
        wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        netlink = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
        if (netlink >= 0) {
            sockaddr_nl address{};
            address.nl_family = AF_NETLINK;
            address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
            if (bind(netlink, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                close(netlink);
                netlink = -1;
            }
        }
        // Read after the socket is bound, so a change during this first reading waits in the
        // socket and wakes the thread.
        post(currentStatusForDomain(domain));
        if (wake >= 0 && netlink >= 0) thread = std::thread([this] { run(); });
    }

    void stop() {
        if (wake >= 0) {
            const uint64_t one = 1;
            [[maybe_unused]] auto written = write(wake, &one, sizeof one);
        }
        // The descriptors close only after the join, as the thread may still be polling them.
        if (thread.joinable()) thread.join();
        if (netlink >= 0) close(netlink);
        if (wake >= 0) close(wake);
        netlink = wake = -1;
    }

    void post(AFNetworkReachabilityStatus status) {
        std::weak_ptr<Monitor> weak = shared_from_this();
        dispatch_async(dispatch_get_main_queue(), [weak, status] {
            auto monitor = weak.lock();
            auto manager = monitor ? monitor->owner.lock() : nullptr;
            // Drops a reading posted before a stop or restart, as the manager then holds no
            // monitor or another one.
            if (manager && manager->_monitor == monitor) manager->report(status);
        });
    }

    void run() {
        pollfd fds[2] = {{wake, POLLIN, 0}, {netlink, POLLIN, 0}};
        char buffer[8192];
        for (;;) {
            if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
            if (fds[0].revents) return;
            if (!(fds[1].revents & POLLIN)) continue;
            // The messages' contents don't matter, only that something changed; draining them
            // first lets a burst of ten end in one reading.
            while (recv(netlink, buffer, sizeof buffer, MSG_DONTWAIT) > 0) {
            }
            post(currentStatusForDomain(domain));
        }
    }
};

std::shared_ptr<AFNetworkReachabilityManager> AFNetworkReachabilityManager::sharedManager() {
    static const auto shared = [] {
        auto manager = NSAlloc<AFNetworkReachabilityManager>();
        manager->registerManager();
        return manager;
    }();
    return shared;
}

std::shared_ptr<AFNetworkReachabilityManager> AFNetworkReachabilityManager::managerForDomain(const std::string& domain) {
    auto manager = NSAlloc<AFNetworkReachabilityManager>();
    manager->_domain = domain;
    manager->registerManager();
    return manager;
}

void AFNetworkReachabilityManager::registerManager() {
    std::lock_guard lock(managersMutex());
    auto& all = managers();
    all.erase(std::remove_if(all.begin(), all.end(), [](const auto& weak) { return weak.expired(); }), all.end());
    all.push_back(self<AFNetworkReachabilityManager>());
    // A manager made while an override is in force starts with it, before any monitoring.
    if (testStatus()) _status = *testStatus();
}

AFNetworkReachabilityManager::~AFNetworkReachabilityManager() { stopMonitoring(); }

void AFNetworkReachabilityManager::startMonitoring() {
    stopMonitoring();
    // Makes the first report of this run call the block even if the status hasn't changed.
    _reported = false;
    auto monitor = std::make_shared<Monitor>();
    monitor->owner = self<AFNetworkReachabilityManager>();
    monitor->domain = _domain;
    // Set before start, since a posted reading is dropped unless _monitor is the monitor that sent
    // it.
    _monitor = monitor;
    monitor->start();
}

void AFNetworkReachabilityManager::stopMonitoring() {
    if (!_monitor) return;
    // The local reference keeps the monitor alive until stop has joined its thread, which uses a
    // bare this; _monitor is already null, so readings still queued are dropped.
    auto monitor = std::move(_monitor);
    _monitor = nullptr;
    monitor->stop();
}

void AFNetworkReachabilityManager::setReachabilityStatusChangeBlock(std::function<void(AFNetworkReachabilityStatus)> block) {
    _block = std::move(block);
}

void AFNetworkReachabilityManager::report(AFNetworkReachabilityStatus machineStatus) {
    _machineStatus = machineStatus;
    const AFNetworkReachabilityStatus status = testStatus() ? *testStatus() : machineStatus;
    if (_reported && status == _status) return;
    _reported = true;
    _status = status;
    // The headless walks (NIMBRAVA_LOG_NETWORK) say each change, so a walk refused as offline says why.
    static const bool logged = std::getenv("NIMBRAVA_LOG_NETWORK") != nullptr;
    if (logged) std::fprintf(stderr, "AFNetworkReachabilityManager: %s status %ld\n", _domain.empty() ? "(internet)" : _domain.c_str(), long(status));
    if (auto block = _block) block(status);  // the block may replace itself
}

void AFNetworkReachabilityManager::setStatusForTesting(std::optional<AFNetworkReachabilityStatus> status) {
    testStatus() = status;
    std::vector<std::weak_ptr<AFNetworkReachabilityManager>> all;
    {
        std::lock_guard lock(managersMutex());
        all = managers();
    }
    for (const auto& weak : all) {
        auto manager = weak.lock();
        if (!manager) continue;
        // Without a monitor nothing is reported: the status is set directly and the block isn't
        // called.
        if (!manager->_monitor) {
            manager->_status = status ? *status : AFNetworkReachabilityStatusUnknown;
            continue;
        }
        std::weak_ptr<AFNetworkReachabilityManager> later = manager;
        auto monitor = manager->_monitor;
        dispatch_async(dispatch_get_main_queue(), [later, monitor] {
            auto manager = later.lock();
            if (!manager || manager->_monitor != monitor) return;
            // Passing the stored machine status lets report put the override over it; once the
            // override is gone, a fresh reading is taken instead.
            manager->report(testStatus() ? manager->_machineStatus : currentStatusForDomain(manager->_domain));
        });
    }
}

// Decides from its arguments alone, without asking the system. With wlan0 at metric 600 and ppp0
// at 700, both up, wlan0 wins and gives WiFi; with wlan0 down, ppp0 gives WWAN. An interface that
// isn't cellular counts as WiFi, wired ones included.
AFNetworkReachabilityStatus AFNetworkReachabilityManager::statusForState(const std::string& domain,
                                                                         const std::vector<std::string>& upInterfaces,
                                                                         const std::string& ipv4Routes,
                                                                         const std::string& ipv6Routes) {
    if (!domain.empty() && isLoopbackDomain(domain)) return AFNetworkReachabilityStatusReachableViaWiFi;
    DefaultRoute best;
    readIPv4Routes(ipv4Routes, upInterfaces, best);
    readIPv6Routes(ipv6Routes, upInterfaces, best);
    if (best.interface.empty()) return AFNetworkReachabilityStatusNotReachable;
    return isCellular(best.interface) ? AFNetworkReachabilityStatusReachableViaWWAN
                                      : AFNetworkReachabilityStatusReachableViaWiFi;
}

AFNetworkReachabilityStatus AFNetworkReachabilityManager::currentStatusForDomain(const std::string& domain) {
    // Tested here as well as in statusForState, which spares loopback the interface listing and
    // the file reads.
    if (!domain.empty() && isLoopbackDomain(domain)) return AFNetworkReachabilityStatusReachableViaWiFi;
    return statusForState(domain, upInterfaces(), readFile("/proc/net/route"), readFile("/proc/net/ipv6_route"));
}
