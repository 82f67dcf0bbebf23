#pragma once
// The record plan of a cloud device's channel, which the device service keeps (the channel setting "record"):
//   "media/get_record_model" {"deviceSn", "channelId"} answers {"type", "time"}; a channel never set records
//       all day with an empty "time", and a kept "time" that is no list reads as an empty one;
//   "media/set_record_model" {"deviceSn", "channelId", "type", "time"} (the owner's alone) keeps "type", one of
//       "ALL_DAY", "DAY_PARTING", "STOP", and "time", a list of day entries {"week": "MON" ... "SUN" (Wednesday
//       "WEN"), "startTime", "endTime": six digits HHMMSS, the start before the end}; anything else is refused
//       with 1001 and nothing is kept.
// A test scripts a refusal of either under the device setting "script:get_record_model" or
// "script:set_record_model" (-1): {"errorcode": N} answers code N (3008: the device has no record plan) and
// changes nothing.

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"

namespace LocalCloud {

class RecordModelSettings {
public:
    explicit RecordModelSettings(DeviceServiceStore& tables) : _tables(tables) {}

    // The reply's "data"; throws Refusal for a scripted code.
    nlohmann::json read(const DeviceRow& device, int channel);
    // Keeps the plan of the request; throws Refusal for a scripted code or a plan it cannot take.
    void write(const DeviceRow& device, int channel, const nlohmann::json& params);

private:
    void refuseWhenScripted(const DeviceRow& device, const char* method);

    DeviceServiceStore& _tables;
};

}  // namespace LocalCloud
