/*
 * Copies the state of the RealReachability probe into a user-defaults flag that other code can
 * read without knowing the probe. Starting stores the present status once and then registers for
 * changes; both ways end in storeStatus.
 */
#include "network/SANetRealReachTool.h"

#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "RealReachability/RealReachability.h"
#include "network/SAAppSettings.h"

namespace {

constexpr const char* kRealNetStatusKey = "RealNetStatus";

}  // namespace

std::shared_ptr<SANetRealReachTool> SANetRealReachTool::shareNetTool() {
    static auto shared = NSNew<SANetRealReachTool>();
    return shared;
}

void SANetRealReachTool::startReachabilityMonitoring() {
    auto probe = RealReachability::sharedInstance();
    probe->setHostForPing(SAAppSettings::shared().probeHost);
    probe->startNotifier();
    // The observer hears only of later changes, so the present status has to be stored here.
    storeStatus(probe->currentReachabilityStatus());
    // A repeated call still points the probe at the host and stores its status; the flag only
    // prevents a second observer, which would store each change twice.
    if (_observing) return;
    _observing = true;
    std::weak_ptr<SANetRealReachTool> weak = self<SANetRealReachTool>();
    NSNotificationCenter::defaultCenter()->addObserver(
        weak,
        [weak](const NSNotification& notification) {
            if (auto tool = weak.lock()) tool->reachabilityChang(notification);
        },
        kRealReachabilityChangedNotification, nullptr);
}

void SANetRealReachTool::reachabilityChang(const NSNotification& notification) {
    // A notification whose object is not the probe is ignored.
    if (auto probe = NSDynamicCast<RealReachability>(notification.object()))
        storeStatus(probe->currentReachabilityStatus());
}

void SANetRealReachTool::storeStatus(NSInteger status) {
    if (status < RealStatusUnknown || status > RealStatusViaWiFi) return;
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(status == RealStatusViaWWAN || status == RealStatusViaWiFi, kRealNetStatusKey);
    defaults->synchronize();
}
