/*
 * Fills in a location from a latitude and longitude, stamping it with the time of the call instead
 * of a supplied one.
 */
#include "CoreLocation/CLLocation.h"

void CLLocation::initWithLatitude(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    _coordinate = {latitude, longitude};
    _timestamp = NSDate::date();
}

std::shared_ptr<CLLocation> CLLocation::locationWithLatitude(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    auto location = NSAlloc<CLLocation>();
    location->initWithLatitude(latitude, longitude);
    return location;
}
