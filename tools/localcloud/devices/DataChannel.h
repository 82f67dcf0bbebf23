#pragma once
// A simulated first-generation device's data channel: each data frame a client sends after the handshake holds
// one setting packet, and the device answers it with one JSON object. A packet begins with a 32-bit
// little-endian header word: bits 0-4 the packet type, 5-12 the packet count (the setting group), 13-31 the
// packet id; extended packets go on with the extend type and three arguments (32-bit each) and a text of
// "name=value;" items, 20 bytes before the text in all.
//
// Answered: the basic-information request (type 5, id 2, extend type 1; 8 bytes) with
//   {"packet_type": 5, "packet_count": 0, "packet_id": 2, "extend_type": 1, "extend_arg1": 0, "msg": items}
// whose items name the device, its serial and type, its channel count, the connection's channel and its name
// and state, and "timezone", "timeFormat", "bSntp" and "effect_flag".
// Every other packet: {"error": "unsupported", "message", "request": {the header's fields}}; a packet shorter
// than its header (or than its form needs) or longer than the largest packet: {"error": "malformed", "message"}.
// Neither carries "packet_type" at the top, so a reader cannot take a refusal for an answer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace LocalCloud {

// A packet's full size: the header word and its data area.
constexpr size_t kDataPacketLimit = 153'604;

struct DataPacketHeader {
    int type = 0;
    int count = 0;
    int id = 0;
};

// What a device tells of itself in its answers.
struct DeviceFacts {
    std::string serial;
    std::string name;
    std::string deviceType;  // "IPC", "NVR" or "DVR"
    int channels = 1;
    int channel = 1;  // the connection's
    std::string channelName;
    bool channelOnline = true;
    int timezoneHours = 0;  // the device clock's offset from UTC
};

DataPacketHeader dataPacketHeader(uint32_t word);

// The answer to one packet; never throws for any bytes.
nlohmann::json answerDataPacket(const std::vector<uint8_t>& packet, const DeviceFacts& facts);

}  // namespace LocalCloud
