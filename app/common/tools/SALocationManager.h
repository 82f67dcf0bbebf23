#pragma once
// One-shot location for the user-information upload: the first fix goes into the session store
// (SAUserInfo latitude and longitude). Main thread only.

#include <functional>
#include <memory>

#include "CoreLocation/CLLocationManager.h"
#include "Foundation/NSObject.h"

class SALocationManager : public NSObject, public CLLocationManagerDelegate {
public:
    // Told once per start: YES with the first fix stored, NO when location was denied (the default
    // position is stored then) or failed.
    using Block = std::function<void(bool located)>;

    // Created once; destory drops it, so the next call makes a fresh one.
    static std::shared_ptr<SALocationManager> sharedManager();
    void destory();

    // Made on first read: asks for when-in-use and always authorisation, best accuracy, 5 m filter.
    std::shared_ptr<CLLocationManager> manager();
    void setManager(std::shared_ptr<CLLocationManager> manager);
    const Block& block() const { return _block; }
    void setBlock(Block block) { _block = std::move(block); }

    // Keeps the block and starts location updates.
    void startLocationWithComplete(Block block);

    void didUpdateLocations(CLLocationManager& manager, const std::vector<std::shared_ptr<CLLocation>>& locations) override;
    void didFailWithError(CLLocationManager& manager, const NSError& error) override;
    // Denied while location services are on: the default position is stored and the Settings alert
    // shows on the key window's root page.
    void didChangeAuthorizationStatus(CLLocationManager& manager, CLAuthorizationStatus status) override;

private:
    void complete(bool located);
    std::shared_ptr<CLLocationManager> _manager;
    Block _block;
};
