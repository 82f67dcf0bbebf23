#pragma once
// What a playback page's window says when the service or the device could not give the day: a service that
// could not be reached, or a device's refused or unanswered list, each in its own words rather than as a
// failed playback or an empty day.

#include <string>

#include "Foundation/NSError.h"
#include "Foundation/PlistValue.h"

namespace SAPlaybackFaults {

// The text of a failed service request: unreachable when the request found no service or lost it before the
// answer, else "tvm_back_fail".
std::string serviceFailureText(const NSError& error);
// The text of a device's list reply that carries an error code other than success (the SDK's connect codes),
// empty for any other reply.
std::string deviceListFailureText(const PlistValue& reply);

}  // namespace SAPlaybackFaults
