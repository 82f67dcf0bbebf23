/*
 * Sorts setting packets into named kinds by header word and extend type, then looks the kind up in
 * the device's settings to decide how the device answers. The kind joins the functions: the reply
 * script builds its setting key from it and the restart check compares it, so a packet of no kind
 * keeps the caller's fault and is no restart. Settings are only read here, not written.
 */
#include "DataReplyScript.h"

#include <algorithm>
#include <charconv>

namespace LocalCloud {

namespace {

constexpr int kScriptScope = 0;  // scripts are settings of the whole device

uint32_t scriptWord(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

}  // namespace

// The short forms are matched on the whole header word, so their count and id must be 0, and 4
// bytes are enough for them; the other kinds need 8 to reach the extend type. Header 102 is 6 + 3
// * 32, so type 6, count 3, id 0, and with extend type 6 it is "format".
std::string dataPacketKind(const std::vector<uint8_t>& packet) {
    if (packet.size() < 4) return {};
    const uint32_t header = scriptWord(packet, 0);
    if (header == 3) return "settings";
    if (header == 10) return "clock";
    if (packet.size() < 8) return {};
    const DataPacketHeader fields = dataPacketHeader(header);
    const uint32_t extend = scriptWord(packet, 4);
    if (fields.type == 5 && fields.id == 2) return extend == 1 ? "basic_info" : "";
    if (fields.type != 6 || fields.id != 0) return {};
    switch (fields.count) {
    case 1: return extend == 0xA0 ? "restart" : extend == 0xA1 ? "reset" : "";
    case 3:
        if (extend == 1) return "sd_card";
        if (extend == 6) return "format";
        return extend == 2 || extend == 3 || extend == 7 ? "recording" : "";
    case 4: return extend == 3 ? "battery" : extend == 6 ? "password" : "";
    case 6: return extend == 2 || extend == 3 ? "motion" : "";
    case 7: return extend == 2 ? "alarm" : "";
    case 8: return extend == 2 ? "flip" : "";
    default: return {};
    }
}

DataReplyFault scriptedDataReply(const std::vector<uint8_t>& packet, DeviceSettings& settings, DataReplyFault fault) {
    const std::string kind = dataPacketKind(packet);
    if (kind.empty()) return fault;
    auto scripted = settings.value(kScriptScope, "dataReply." + kind);
    // The motion group's read may be scripted apart from its set.
    if (kind == "motion" && scriptWord(packet, 4) == 3)
        if (auto read = settings.value(kScriptScope, "dataReply.motion_read")) scripted = read;
    // A "motion_read" value replaces the "motion" one even when it is none of the three words
    // below; the read then gets the connection's fault.
    if (!scripted) return fault;
    if (*scripted == "silent") return DataReplyFault::Silent;
    if (*scripted == "empty_msg") return DataReplyFault::EmptyMsg;
    if (*scripted == "refused") return DataReplyFault::Refused;
    return fault;
}

// The data type is tested first because a pan-tilt packet's bytes could happen to read as a
// restart header.
bool restartsDevice(uint16_t dataType, const std::vector<uint8_t>& packet) {
    if (dataType != 0 && dataType != kDataTypeSetting) return false;
    const std::string kind = dataPacketKind(packet);
    return kind == "restart" || kind == "reset";
}

int restartMilliseconds(DeviceSettings& settings) {
    const auto scripted = settings.value(kScriptScope, "restartMilliseconds");
    if (!scripted) return kDefaultRestartMilliseconds;
    int value = 0;
    const auto [end, error] = std::from_chars(scripted->data(), scripted->data() + scripted->size(), value);
    // The number must fill the whole text: "5s", an empty text or a number too large for an int
    // gives the default, while "-5" is clamped to 0 and "700000" to 600000.
    if (error != std::errc() || end != scripted->data() + scripted->size()) return kDefaultRestartMilliseconds;
    return std::clamp(value, 0, kLongestRestartMilliseconds);
}

}  // namespace LocalCloud
