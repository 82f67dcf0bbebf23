#pragma once
// The pictures the service's replies name for devices, drawn when they are asked for: a channel's snapshot
// ("snapshot-<serial>-<channel>.jpg", the channel's test picture as it streams it now) and an alarm's picture
// ("picture-<alarm id>.jpg", the scene the camera saw, the one it detected framed in red, the alarm's time and
// type over it, as a camera writes them). The signed URL already says who may have it.

#include <cstdint>
#include <optional>
#include <string>

#include "Store.h"

namespace LocalCloud {

// JPEG bytes; nothing for a name that is none of these, or a device or alarm that is not in the store.
std::optional<std::string> devicePicture(Store& store, const std::string& name);

// A timed snapshot of a channel (0 on): the recorded picture of its moment (RecordingPicture.h), as JPEG.
std::string timedSnapshotPicture(Store& store, const std::string& serial, int channel, int64_t moment);

}  // namespace LocalCloud
