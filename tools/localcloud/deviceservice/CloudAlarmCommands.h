#pragma once
// What a cloud camera keeps of its alarm output, and how it checks the arming schedules of its detections.
//
// "ao_get_param" answers {"aoGain" 0-100, "bEnable", "sampleRate"}; the rate is the device's own, 8000 unless
// the device setting "aoSampleRate" says 16000 (a test's other value is refused as no rate the device has).
// "ao_set_param" takes {"channelid", "audioAttr": {...}}: a gain outside 0-100 or not a whole number, an
// "bEnable" that is no truth value, or a "sampleRate" other than the device's is refused and changes nothing.
//
// A detection's schedule ("task" of motion detection, "pTask" of the perimeter) is {"time": slots, "maxTime",
// "bAllTime"}: each slot {"week": "Mon" ... "Sun", "begin_hour", "begin_min", "begin_sec", "end_hour", "end_min",
// "end_sec"} with hours 0-23 (an end of 24:00:00 too), minutes and seconds 0-59 (the seconds may be left out),
// "maxTime" a whole number 1-8 and "bAllTime" a truth value; anything else is refused.

#include <nlohmann/json.hpp>

#include "DeviceServiceStore.h"

namespace LocalCloud::CloudAlarmCommands {

nlohmann::json audioOut(DeviceServiceStore& tables, const DeviceRow& device, int channel);
// Throws SettingsCommands::Invalid for settings the device cannot take.
void setAudioOut(DeviceServiceStore& tables, const DeviceRow& device, int channel, const nlohmann::json& param);
// Throws SettingsCommands::Invalid for a schedule the device cannot keep; a schedule not given is not looked at.
void checkSchedule(const nlohmann::json& settings, const char* key);

}  // namespace LocalCloud::CloudAlarmCommands
