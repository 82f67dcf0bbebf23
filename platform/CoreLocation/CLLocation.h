/*
 * Holds one position as plain values, written by the initialiser and read through const getters.
 * The factory allocates an object and runs that initialiser before handing out the shared pointer.
 */
#pragma once
// A position fix: coordinate, accuracy and the moment it was taken. Immutable once made.

#include <memory>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"

using CLLocationDegrees = double;
using CLLocationAccuracy = double;
using CLLocationDistance = double;

struct CLLocationCoordinate2D {
    CLLocationDegrees latitude = 0;
    CLLocationDegrees longitude = 0;
};

inline CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    return {latitude, longitude};
}

class CLLocation : public NSObject {
public:
    // Horizontal accuracy 0 (exact), taken now.
    void initWithLatitude(CLLocationDegrees latitude, CLLocationDegrees longitude);
    static std::shared_ptr<CLLocation> locationWithLatitude(CLLocationDegrees latitude, CLLocationDegrees longitude);

    CLLocationCoordinate2D coordinate() const { return _coordinate; }
    CLLocationAccuracy horizontalAccuracy() const { return _horizontalAccuracy; }
    // Returns a reference into the object, so it is valid only while the location lives; the
    // coordinate is returned by value.
    const NSDate& timestamp() const { return _timestamp; }

private:
    CLLocationCoordinate2D _coordinate;
    // Nothing in this class assigns it, so it stays 0.
    CLLocationAccuracy _horizontalAccuracy = 0;
    NSDate _timestamp;
};
