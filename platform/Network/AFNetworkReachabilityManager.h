#pragma once
// Whether a host can be reached, from the machine's real network state: a loopback host always over the
// local network (Wi-Fi); any other host when an interface other than loopback is up and a default route
// exists, over the mobile network when that route's interface is a cellular one (ppp*, wwan*, rmnet*),
// else Wi-Fi. Changes of links and routes are watched on a thread of its own and reported on the main
// queue. Tests set the state instead (setStatusForTesting), which every manager then reports.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

enum AFNetworkReachabilityStatus : NSInteger {
    AFNetworkReachabilityStatusUnknown = -1,
    AFNetworkReachabilityStatusNotReachable = 0,
    AFNetworkReachabilityStatusReachableViaWWAN = 1,
    AFNetworkReachabilityStatusReachableViaWiFi = 2,
};

class AFNetworkReachabilityManager : public NSObject {
public:
    // For the internet at large (no host).
    static std::shared_ptr<AFNetworkReachabilityManager> sharedManager();
    static std::shared_ptr<AFNetworkReachabilityManager> managerForDomain(const std::string& domain);
    ~AFNetworkReachabilityManager() override;

    // Unknown until monitoring has read the state once.
    AFNetworkReachabilityStatus networkReachabilityStatus() const { return _status; }
    bool isReachable() const { return _status > AFNetworkReachabilityStatusNotReachable; }
    bool isReachableViaWWAN() const { return _status == AFNetworkReachabilityStatusReachableViaWWAN; }
    bool isReachableViaWiFi() const { return _status == AFNetworkReachabilityStatusReachableViaWiFi; }

    // Reads the state now (the block hears it on the main queue) and on every change until stopped.
    void startMonitoring();
    void stopMonitoring();
    void setReachabilityStatusChangeBlock(std::function<void(AFNetworkReachabilityStatus)> block);

    // Tests: the state every manager reports from now on (told to the monitoring ones on the main queue);
    // nothing: the machine's real state again.
    static void setStatusForTesting(std::optional<AFNetworkReachabilityStatus> status);

    // The rule, on a reading of the machine: the names of the interfaces that are up (loopback left out)
    // and the texts of /proc/net/route and /proc/net/ipv6_route. Malformed lines are skipped.
    static AFNetworkReachabilityStatus statusForState(const std::string& domain,
                                                      const std::vector<std::string>& upInterfaces,
                                                      const std::string& ipv4Routes, const std::string& ipv6Routes);
    // The machine's state now, for the domain (empty: the internet at large); no test override. Any thread.
    static AFNetworkReachabilityStatus currentStatusForDomain(const std::string& domain);

    struct Monitor;

private:
    void report(AFNetworkReachabilityStatus machineStatus);
    void registerManager();
    bool _reported = false;
    AFNetworkReachabilityStatus _machineStatus = AFNetworkReachabilityStatusUnknown;

    std::string _domain;
    AFNetworkReachabilityStatus _status = AFNetworkReachabilityStatusUnknown;
    std::function<void(AFNetworkReachabilityStatus)> _block;
    std::shared_ptr<Monitor> _monitor;
};
