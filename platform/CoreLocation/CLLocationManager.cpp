/*
 * Keeps the process-wide location state in one static object and relays changes to the managers
 * that init() registered there. Status changes and fixes walk the living managers and post blocks
 * to the main queue, each holding its manager weakly. Permission requests are only appended to a
 * log. A manager receives fixes only after both init() and startUpdatingLocation().
 */
#include "CoreLocation/CLLocationManager.h"

#include <algorithm>

#include "Foundation/NSDispatch.h"

namespace {

struct LocationService {
    bool enabled = true;
    CLAuthorizationStatus status = kCLAuthorizationStatusNotDetermined;
    std::vector<CLAuthorizationRequest> requests;
    // Weak, so registration does not keep a manager alive; livingManagers() drops the expired
    // entries.
    std::vector<std::weak_ptr<CLLocationManager>> managers;
};

LocationService& service() {
    static LocationService shared;
    return shared;
}

// Prunes dead entries first, then returns strong pointers, so no manager can be destroyed while a
// caller walks the result.
std::vector<std::shared_ptr<CLLocationManager>> livingManagers() {
    auto& managers = service().managers;
    managers.erase(std::remove_if(managers.begin(), managers.end(), [](const auto& weak) { return weak.expired(); }),
                   managers.end());
    std::vector<std::shared_ptr<CLLocationManager>> living;
    for (const auto& weak : managers)
        if (auto manager = weak.lock()) living.push_back(manager);
    return living;
}

// Services switched off outweigh any authorisation; with them on, only the two authorised statuses
// pass.
bool mayLocate() {
    auto status = service().status;
    return service().enabled &&
           (status == kCLAuthorizationStatusAuthorizedAlways || status == kCLAuthorizationStatusAuthorizedWhenInUse);
}

}  // namespace

void CLLocationManager::init() { service().managers.push_back(self<CLLocationManager>()); }

CLLocationManager::~CLLocationManager() = default;

bool CLLocationManager::locationServicesEnabled() { return service().enabled; }

CLAuthorizationStatus CLLocationManager::authorizationStatus() { return service().status; }

void CLLocationManager::setDelegate(const std::shared_ptr<CLLocationManagerDelegate>& delegate) {
    _delegate = delegate;
    if (delegate) tellAuthorization();
}

// The callback goes out on the main queue; a manager or delegate gone by then hears nothing.
void CLLocationManager::tellAuthorization() {
    auto weakSelf = NSWeak(this);
    dispatch_async(dispatch_get_main_queue(), [weakSelf] {
        auto manager = weakSelf.lock();
        auto delegate = manager ? manager->delegate() : nullptr;
        if (!delegate) return;
        // The delegate and the status are both looked up when the block runs. If the status goes
        // from 0 to 3 and then to 2 before the queue drains, both callbacks report 2.
        delegate->didChangeAuthorizationStatus(*manager, authorizationStatus());
        delegate->locationManagerDidChangeAuthorization(*manager);
    });
}

void CLLocationManager::requestWhenInUseAuthorization() {
    service().requests.push_back(CLAuthorizationRequest::WhenInUse);
}

void CLLocationManager::requestAlwaysAuthorization() { service().requests.push_back(CLAuthorizationRequest::Always); }

void CLLocationManager::startUpdatingLocation() { _updating = true; }

void CLLocationManager::stopUpdatingLocation() { _updating = false; }

void CLLocationManager::setLocationServicesEnabled(bool enabled) { service().enabled = enabled; }

void CLLocationManager::setAuthorizationStatus(CLAuthorizationStatus status) {
    // Setting the same status again tells nobody.
    if (service().status == status) return;
    service().status = status;
    for (auto& manager : livingManagers())
        if (manager->delegate()) manager->tellAuthorization();
}

void CLLocationManager::deliverLocations(const std::vector<std::shared_ptr<CLLocation>>& locations) {
    if (locations.empty()) return;
    // Permission is fixed here, at delivery, whereas _updating is checked again when the block
    // runs. Stopping in between suppresses the callback; a status change in between does not alter
    // which callback is made.
    const bool allowed = mayLocate();
    for (auto& manager : livingManagers()) {
        if (!manager->_updating) continue;
        std::weak_ptr<CLLocationManager> weakManager = manager;
        dispatch_async(dispatch_get_main_queue(), [weakManager, locations, allowed] {
            auto manager = weakManager.lock();
            if (!manager || !manager->_updating) return;
            auto delegate = manager->delegate();
            if (!allowed) {
                if (delegate)
                    delegate->didFailWithError(*manager, NSError::errorWithDomain(kCLErrorDomain, kCLErrorDenied));
                return;
            }
            // Stored even without a delegate, so location() still advances. The early return for
            // an empty list guarantees that back() exists, and a denied delivery leaves the
            // previous fix in place.
            manager->_location = locations.back();
            if (delegate) delegate->didUpdateLocations(*manager, locations);
        });
    }
}

const std::vector<CLAuthorizationRequest>& CLLocationManager::authorizationRequests() { return service().requests; }

size_t CLLocationManager::updatingManagerCount() {
    auto living = livingManagers();
    return size_t(std::count_if(living.begin(), living.end(), [](const auto& manager) { return manager->_updating; }));
}

// Registered managers and their updating state are left alone, so updatingManagerCount() can still
// be above zero afterwards.
void CLLocationManager::resetForTesting() {
    auto& shared = service();
    shared.enabled = true;
    shared.status = kCLAuthorizationStatusNotDetermined;
    shared.requests.clear();
}
