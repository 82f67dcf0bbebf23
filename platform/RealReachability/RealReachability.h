#pragma once
// A reachability probe that checks a host for real: every checkInterval seconds of the main run loop's
// clock (and at once on start) it opens a TCP connection to hostForPing (host or host:port, port 443 by
// default) off the main thread; a connection within the probe time-out (3 s) means reachable, reported
// as Wi-Fi or mobile by the interface of the default route (AFNetworkReachabilityManager's rule). Each
// change of the status posts kRealReachabilityChangedNotification with the probe as object, on the main
// thread. Tests set the status instead (setStatusForTesting).

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

inline constexpr const char* kRealReachabilityChangedNotification = "kRealReachabilityChangedNotification";

enum ReachabilityStatus : NSInteger {
    RealStatusUnknown = -1,
    RealStatusNotReachable = 0,
    RealStatusViaWWAN = 1,
    RealStatusViaWiFi = 2,
};

class RealReachability : public NSObject {
public:
    static std::shared_ptr<RealReachability> sharedInstance();
    ~RealReachability() override;

    const std::string& hostForPing() const { return _hostForPing; }
    void setHostForPing(std::string host) { _hostForPing = std::move(host); }
    NSTimeInterval checkInterval() const { return _checkInterval; }
    void setCheckInterval(NSTimeInterval seconds) { _checkInterval = seconds; }

    void startNotifier();
    void stopNotifier();
    // Unknown until the first probe answered.
    ReachabilityStatus currentReachabilityStatus() const { return _status; }

    static void setStatusForTesting(std::optional<ReachabilityStatus> status);

    // Whether a TCP connection to host[:port] ("[v6]:port" for IPv6 addresses) opens within the time-out.
    // Blocks; any thread.
    static bool canConnect(const std::string& hostForPing, NSTimeInterval timeout);

    struct Probe;

private:
    void check();
    void update(ReachabilityStatus status);

    std::string _hostForPing;
    NSTimeInterval _checkInterval = 60;
    ReachabilityStatus _status = RealStatusUnknown;
    std::shared_ptr<Probe> _probe;
};
