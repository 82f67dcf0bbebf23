#include "DataChannel.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr int kBasicInformationType = 5;
constexpr int kBasicInformationId = 2;
constexpr uint32_t kBasicInformationExtend = 1;
constexpr size_t kExtendedHeaderSize = 8;

uint32_t littleEndian(const std::vector<uint8_t>& bytes, size_t offset) {
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

json refusal(const char* error, const std::string& message) { return {{"error", error}, {"message", message}}; }

// One "name=value;" item. The reader splits at the first "=" and the next ";" and stops at a zero byte, so a
// value keeps its "=" but loses ";" and zero bytes.
std::string item(const std::string& name, const std::string& value) {
    std::string clean;
    for (char c : value)
        if (c == ';') clean += ',';
        else if (c != '\0') clean += c;
    return name + "=" + clean + ";";
}

std::string basicInformation(const DeviceFacts& facts) {
    return item("DeviceName", facts.name) + item("SerialNumber", facts.serial) + item("DeviceType", facts.deviceType) +
           item("ChannelCount", std::to_string(facts.channels)) + item("ChannelNumber", std::to_string(facts.channel)) +
           item("ChannelName", facts.channelName) + item("ChannelOnline", facts.channelOnline ? "1" : "0") +
           item("timezone", std::to_string(facts.timezoneHours)) + item("timeFormat", "YYYY-MM-DD hh:mm:ss") +
           item("bSntp", "1") + item("effect_flag", "0");
}

}  // namespace

DataPacketHeader dataPacketHeader(uint32_t word) {
    return {int(word & 0x1F), int((word >> 5) & 0xFF), int(word >> 13)};
}

json answerDataPacket(const std::vector<uint8_t>& packet, const DeviceFacts& facts) {
    if (packet.size() < 4) return refusal("malformed", "a packet begins with its 4-byte header word");
    if (packet.size() > kDataPacketLimit)
        return refusal("malformed", "a packet has at most " + std::to_string(kDataPacketLimit) + " bytes");
    const DataPacketHeader header = dataPacketHeader(littleEndian(packet, 0));
    json request = {{"packet_type", header.type}, {"packet_count", header.count}, {"packet_id", header.id}};
    if (packet.size() >= kExtendedHeaderSize) request["extend_type"] = littleEndian(packet, 4);
    if (header.type == kBasicInformationType && header.id == kBasicInformationId) {
        if (packet.size() < kExtendedHeaderSize)
            return refusal("malformed", "the basic-information request has its extend type after the header word");
        if (request["extend_type"] == kBasicInformationExtend)
            return {{"packet_type", header.type}, {"packet_count", header.count}, {"packet_id", header.id},
                    {"extend_type", kBasicInformationExtend}, {"extend_arg1", 0}, {"msg", basicInformation(facts)}};
    }
    json answer = refusal("unsupported", "this device does not answer this packet");
    answer["request"] = std::move(request);
    return answer;
}

}  // namespace LocalCloud
