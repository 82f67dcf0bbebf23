#pragma once
// What a test scripts of a simulated first-generation device's answers, kept among the whole device's settings:
//   "dataReply.<kind>"     "silent", "empty_msg" or "refused": how the device answers that kind of setting packet
//                          (any other value, or none: as the connection's fault says)
//   "restartMilliseconds"  how long a restart or factory reset keeps the device away (kDefaultRestartMilliseconds)
// The kinds: "basic_info", "sd_card", "format", "recording", "battery", "password", "motion", "alarm", "flip",
// "restart", "reset", "settings" (the short form 3) and "clock" (the short form 10); "motion_read" scripts the
// motion group's read alone, ahead of "motion".

#include <cstdint>
#include <string>
#include <vector>

#include "DataChannel.h"

namespace LocalCloud {

constexpr int kDefaultRestartMilliseconds = 3000;
constexpr int kLongestRestartMilliseconds = 600'000;

// The kind of a setting packet, "" for one of no kind above.
std::string dataPacketKind(const std::vector<uint8_t>& packet);
// The fault scripted for the packet's kind, else `fault`.
DataReplyFault scriptedDataReply(const std::vector<uint8_t>& packet, DeviceSettings& settings, DataReplyFault fault);
// A restart or a factory reset of the data type's setting packets.
bool restartsDevice(uint16_t dataType, const std::vector<uint8_t>& packet);
// The scripted time a restart keeps the device away, within 0 and kLongestRestartMilliseconds.
int restartMilliseconds(DeviceSettings& settings);

}  // namespace LocalCloud
