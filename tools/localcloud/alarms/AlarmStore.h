#pragma once
// The alarm module's store: how each alarm message's picture is kept (encrypted in object storage under a key
// of its own, Base64 at the alarm service only, none, or as a file on a first- or second-generation device),
// and the message as the alarm replies give it. Every value is a bound parameter.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "AlarmCipher.h"
#include "DeviceServiceStore.h"
#include "Store.h"

namespace LocalCloud {

inline constexpr const char* kPictureEncrypted = "encrypted";
inline constexpr const char* kPictureBase64 = "base64";
inline constexpr const char* kPictureNone = "none";
inline constexpr const char* kPictureOnDevice = "device";

struct AlarmPicture {
    std::string kind;
    PictureKey key;  // encrypted pictures only
};

// Where a first- or second-generation device keeps an alarm's picture and clip. The clip is a recording of
// type "alarm" on the device's card (served by the device port's "file" and "download"), the picture a file
// the device port's "picture" serves.
struct AlarmDeviceFiles {
    std::string picturePath, videoPath;
};

class AlarmStore {
public:
    AlarmStore(Store& store, DeviceServiceStore& tables);

    // The picture of an alarm; one that was never given a kind takes the one its device and category imply
    // (none for "DEVICE_ALARM", on the device for the first two generations, else encrypted under a fresh key).
    AlarmPicture picture(const nlohmann::json& alarm);
    void setPicture(const std::string& uuid, const std::string& kind);
    // The owner account and the alarm record of an alarm id; nothing when there is none.
    std::optional<std::pair<long long, nlohmann::json>> alarmByUuid(const std::string& uuid);
    // Stores a new alarm message, unread, at the current time; its record.
    nlohmann::json addAlarm(long long accountId, const std::string& serial, int channel, const std::string& category,
                            const std::string& type, int durationSeconds, const std::string& kind);
    // The same `age` seconds ago, read or not (the service's seeds).
    nlohmann::json addAlarm(long long accountId, const std::string& serial, int channel, const std::string& category,
                            const std::string& type, int durationSeconds, const std::string& kind, long age, bool unread);
    // An alarm of kind "device": records its clip on the device's card and keeps both paths.
    void placeOnDevice(const std::string& uuid, const std::string& serial, int channel, int64_t start, int64_t end);
    std::optional<AlarmDeviceFiles> deviceFiles(const std::string& uuid);
    // The alarm whose picture the device keeps at this path: its id; nothing for any other path.
    std::optional<std::string> alarmOfDevicePicture(const std::string& serial, const std::string& path);

private:
    Store& _store;
    DeviceServiceStore& _tables;
};

// The JPEG a device keeps at this path for one of its alarms (the device port's "picture"); nothing for any
// other path.
std::optional<std::string> alarmPictureOnDevice(Store& store, DeviceServiceStore& tables, const std::string& serial,
                                                const std::string& path);

}  // namespace LocalCloud
