#pragma once
// A second reachability flag, from a probe that really reaches a host (the settings' probeHost): the
// user-defaults boolean "RealNetStatus", YES while the probe last reported mobile data or Wi-Fi. One
// shared instance; main thread.

#include <memory>

#include "Foundation/NSNotification.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

class SANetRealReachTool : public NSObject {
public:
    static std::shared_ptr<SANetRealReachTool> shareNetTool();

    // Points the probe at the probe host, starts it, stores its status and follows its changes. Once at
    // launch; a second call changes nothing.
    void startReachabilityMonitoring();
    // Stores the status of the probe the notification comes from.
    void reachabilityChang(const NSNotification& notification);
    // -1 and 0 store NO, 1 and 2 YES; any other value leaves "RealNetStatus" as it was.
    static void storeStatus(NSInteger status);
    void printNetStatus(bool status) { (void)status; }

private:
    bool _observing = false;
};
