#pragma once
// The location service of the phone, as the application sees it through its location managers.
//
// There is no receiver: the process-wide facts (location services on or off, the application's
// authorisation) are settable, and tests play the system's part: they answer the permission prompt or
// change the permission in Settings (setAuthorizationStatus) and deliver fixes (deliverLocations).
// Requests for permission are recorded, and change nothing until answered.
//
// Delegates are told on the main queue, as the platform told them on the main run loop: once after a
// delegate is set (with the status at that time, as the platform did when a manager was made), then on
// every change of the status. Fixes go to managers that are updating, and only while location
// services are on and the application is authorised; an updating manager that may not locate is told
// didFailWithError (kCLErrorDenied) instead. Main thread only.

#include <memory>
#include <vector>

#include "CoreLocation/CLLocation.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"

class CLLocationManager;

enum CLAuthorizationStatus : int {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    kCLAuthorizationStatusAuthorizedAlways = 3,
    kCLAuthorizationStatusAuthorizedWhenInUse = 4,
};

inline constexpr CLLocationAccuracy kCLLocationAccuracyBestForNavigation = -2;
inline constexpr CLLocationAccuracy kCLLocationAccuracyBest = -1;
inline constexpr CLLocationAccuracy kCLLocationAccuracyNearestTenMeters = 10;
inline constexpr CLLocationAccuracy kCLLocationAccuracyHundredMeters = 100;
inline constexpr CLLocationAccuracy kCLLocationAccuracyKilometer = 1000;
inline constexpr CLLocationDistance kCLDistanceFilterNone = -1;

inline constexpr const char* kCLErrorDomain = "kCLErrorDomain";
enum CLError : long { kCLErrorLocationUnknown = 0, kCLErrorDenied = 1 };

// Every method is optional.
class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void didUpdateLocations(CLLocationManager&, const std::vector<std::shared_ptr<CLLocation>>& /*locations*/) {}
    virtual void didFailWithError(CLLocationManager&, const NSError&) {}
    virtual void didChangeAuthorizationStatus(CLLocationManager&, CLAuthorizationStatus) {}
    virtual void locationManagerDidChangeAuthorization(CLLocationManager&) {}
};

enum class CLAuthorizationRequest { WhenInUse, Always };

class CLLocationManager : public NSObject {
public:
    // Registers the manager with the location service.
    void init();
    ~CLLocationManager() override;

    static bool locationServicesEnabled();
    static CLAuthorizationStatus authorizationStatus();
    CLAuthorizationStatus instanceAuthorizationStatus() const { return authorizationStatus(); }

    std::shared_ptr<CLLocationManagerDelegate> delegate() const { return _delegate.lock(); }
    // Held weakly. Schedules the first authorisation callback.
    void setDelegate(const std::shared_ptr<CLLocationManagerDelegate>& delegate);
    CLLocationAccuracy desiredAccuracy() const { return _desiredAccuracy; }
    void setDesiredAccuracy(CLLocationAccuracy accuracy) { _desiredAccuracy = accuracy; }
    CLLocationDistance distanceFilter() const { return _distanceFilter; }
    void setDistanceFilter(CLLocationDistance distance) { _distanceFilter = distance; }

    void requestWhenInUseAuthorization();
    void requestAlwaysAuthorization();
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return _updating; }
    // The last fix delivered to this manager; nil before the first.
    const std::shared_ptr<CLLocation>& location() const { return _location; }

    // The system's part, for tests and the host.
    static void setLocationServicesEnabled(bool enabled);
    // Tells every living manager's delegate when the status changes.
    static void setAuthorizationStatus(CLAuthorizationStatus status);
    static void deliverLocations(const std::vector<std::shared_ptr<CLLocation>>& locations);
    // The permission requests made so far, in order.
    static const std::vector<CLAuthorizationRequest>& authorizationRequests();
    // How many managers are alive and updating.
    static size_t updatingManagerCount();
    // Services on, status not determined, no requests recorded.
    static void resetForTesting();

private:
    void tellAuthorization();
    std::weak_ptr<CLLocationManagerDelegate> _delegate;
    CLLocationAccuracy _desiredAccuracy = kCLLocationAccuracyBest;
    CLLocationDistance _distanceFilter = kCLDistanceFilterNone;
    bool _updating = false;
    std::shared_ptr<CLLocation> _location;
};
