/*
 * Runs one location request at a time: startLocationWithComplete keeps the block and starts the
 * CLLocationManager, and the delegate callbacks write coordinates to the SAUserInfo session and
 * hand the outcome to the block through complete. The shared object sits in a function-local slot,
 * and a caller with its own pointer keeps the old object alive after destory.
 */
#include "common/tools/SALocationManager.h"

#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SALocationSettingsAlert.h"
#include "network/SAUserInfo.h"

namespace {

// Where a phone that may not be located is taken to be.
constexpr double defaultLatitude = 39.907813;
constexpr double defaultLongitude = 116.413732;

// Hands out the pointer by reference, so that sharedManager can fill it and destory can empty it.
std::shared_ptr<SALocationManager>& locationManagerSlot() {
    static std::shared_ptr<SALocationManager> shared;
    return shared;
}

}  // namespace

std::shared_ptr<SALocationManager> SALocationManager::sharedManager() {
    auto& shared = locationManagerSlot();
    if (!shared) shared = NSNew<SALocationManager>();
    return shared;
}

// This may release the last reference to the object itself, so no member may be touched after the
// reset.
void SALocationManager::destory() { locationManagerSlot().reset(); }

std::shared_ptr<CLLocationManager> SALocationManager::manager() {
    if (!_manager) {
        _manager = NSNew<CLLocationManager>();
        _manager->requestWhenInUseAuthorization();
        _manager->setDelegate(self<SALocationManager>());
        _manager->requestAlwaysAuthorization();
        _manager->setDesiredAccuracy(kCLLocationAccuracyBest);
        _manager->setDistanceFilter(5);
    }
    return _manager;
}

void SALocationManager::setManager(std::shared_ptr<CLLocationManager> manager) { _manager = std::move(manager); }

// A second start before the first has ended replaces the block, and the earlier caller then hears
// nothing.
void SALocationManager::startLocationWithComplete(Block block) {
    _block = std::move(block);
    manager()->startUpdatingLocation();
}

void SALocationManager::didUpdateLocations(CLLocationManager& manager,
                                           const std::vector<std::shared_ptr<CLLocation>>& locations) {
    manager.stopUpdatingLocation();
    if (locations.empty() || !locations.back()) return;
    // Core Location delivers fixes in time order, so the last one is the newest.
    auto coordinate = locations.back()->coordinate();
    auto session = SAUserInfo::userInfo();
    session->setLatitude(coordinate.latitude);
    session->setLongitude(coordinate.longitude);
    complete(true);
}

// The session keeps the coordinates it had; a failure does not store the default position.
void SALocationManager::didFailWithError(CLLocationManager&, const NSError&) { complete(false); }

void SALocationManager::didChangeAuthorizationStatus(CLLocationManager&, CLAuthorizationStatus status) {
    // Other statuses, such as not determined while the prompt is up, leave the block waiting for a
    // fix.
    if (status != kCLAuthorizationStatusDenied || !CLLocationManager::locationServicesEnabled()) return;
    auto session = SAUserInfo::userInfo();
    session->setLatitude(defaultLatitude);
    session->setLongitude(defaultLongitude);
    auto window = lvKeyWindow();
    if (auto root = window ? window->rootViewController() : nullptr)
        root->presentViewController(SAMakeLocationSettingsAlert(), true);
    complete(false);
}

// The block hears the outcome once; a later start brings its own.
void SALocationManager::complete(bool located) {
    auto block = std::move(_block);
    // A moved-from std::function has no specified state, hence the explicit null. Emptying the
    // member before the call lets the block start a new location whose own block is kept.
    _block = nullptr;
    if (block) block(located);
}
