#include "DataChannel.h"

#include <algorithm>
#include <cstdlib>
#include <map>

#include "DataReplyScript.h"
#include "DeviceClock.h"
#include "PanTilt.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr int kBasicInformationType = 5;
constexpr int kBasicInformationId = 2;
constexpr uint32_t kBasicInformationExtend = 1;
constexpr int kExtendedType = 6;
constexpr uint32_t kShortSettings = 3, kShortClock = 10;
constexpr size_t kExtendedHeaderSize = 8;
constexpr size_t kExtendedTextOffset = 20;
constexpr size_t kShortTextOffset = 4;
constexpr size_t kPasswordPacketSize = 92;
constexpr size_t kNameField = 20;
constexpr size_t kValueLimit = 255;
constexpr int kDevice = 0;  // the settings of the whole device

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

// The items of a packet's text (up to its first zero byte), in order; an item without its ";" is not one.
std::vector<std::pair<std::string, std::string>> textItems(const std::vector<uint8_t>& packet, size_t offset) {
    std::vector<std::pair<std::string, std::string>> found;
    if (offset >= packet.size()) return found;
    const auto begin = packet.begin() + std::ptrdiff_t(offset);
    const std::string text(begin, std::find(begin, packet.end(), uint8_t(0)));
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find(';', at);
        if (end == std::string::npos) break;
        const std::string whole = text.substr(at, end - at);
        const size_t equals = whole.find('=');
        if (equals != std::string::npos && equals > 0)
            found.emplace_back(whole.substr(0, equals), whole.substr(equals + 1));
        at = end + 1;
    }
    return found;
}

// A setting a group knows: its name, whether it belongs to the channel or the device, and its value until set.
struct Known {
    const char* name;
    int scope;  // kDevice or the connection's channel
    const char* initial;
};

class State {
public:
    State(const DeviceFacts& facts, DeviceSettings& settings) : _facts(facts), _settings(settings) {}

    std::string get(const Known& known) {
        if (auto stored = _settings.value(scopeOf(known), known.name)) return *stored;
        if (std::string(known.name) == "timezone") return std::to_string(_facts.timezoneHours);
        return known.initial;
    }
    void set(const Known& known, const std::string& value) {
        std::string clean;
        for (char c : value.substr(0, kValueLimit))
            if (c != ';') clean += c;
        _settings.setValue(scopeOf(known), known.name, clean);
    }
    std::string items(std::initializer_list<Known> list) {
        std::string text;
        for (const Known& known : list) text += item(known.name, get(known));
        return text;
    }
    // Keeps each item of the text that one of the list names; the number kept.
    int take(const std::vector<std::pair<std::string, std::string>>& found, std::initializer_list<Known> list) {
        int taken = 0;
        for (const auto& [name, value] : found)
            for (const Known& known : list)
                if (name == known.name) {
                    set(known, value);
                    ++taken;
                }
        return taken;
    }
    DeviceSettings& settings() { return _settings; }

private:
    int scopeOf(const Known& known) const { return known.scope == kDevice ? kDevice : _facts.channel; }
    const DeviceFacts& _facts;
    DeviceSettings& _settings;
};

constexpr int kChannel = 1;
const Known kTimezone{"timezone", kDevice, "0"};
const Known kTimeFormat{"timeFormat", kDevice, "YYYY-MM-DD hh:mm:ss"};
const Known kNetworkTime{"bSntp", kDevice, "1"};
const Known kClock{"timeSetting", kDevice, ""};
const Known kClockOffset{"clockOffset", kDevice, "0"};  // seconds the device's clock runs ahead
const Known kEffect{"effect_flag", kChannel, "0"};
const Known kQuality{"MobileQuality", kChannel, "1"};
const Known kRecording{"bRecEnable", kChannel, "1"};
const Known kAlarmRecording{"bRecAlarmEnable", kChannel, "0"};
const Known kStorageMode{"storageMode", kChannel, "1"};
const Known kMotion{"bMDEnable", kChannel, "0"};
const Known kSensitivity{"nMDSensitivity", kChannel, "3"};
const Known kAlarm{"bAlarmEnable", kChannel, "0"};
const Known kAlarmSound{"bAlarmSound", kChannel, "0"};
const Known kAlarmTime{"alarmTime0", kChannel, "00:00:00-23:59:59"};
const Known kUsed{"nUsedSize", kChannel, "1024"};
// The card as a test scripts it: no "nStatus" follows the recording (3 while it records, else 4 free).
const Known kCard{"nStorage", kChannel, "1"};
const Known kCardSize{"nTotalSize", kChannel, "30528"};
const Known kCardStatus{"nStatus", kChannel, ""};
// An old device tells no "MobileQuality"; a format may be answered only after that many video frames.
const Known kOldDevice{"oldDevice", kDevice, "0"};
const Known kFormatFrames{"formatAfterFrames", kDevice, "0"};
// A device of today's kind that still tells no "MobileQuality" (its recording answers stay as they are).
const Known kNoQuality{"withoutMobileQuality", kDevice, "0"};

bool records(State& state) { return state.get(kRecording) != "0" || state.get(kAlarmRecording) == "1"; }

// "HH:mm:ss" within a day.
bool clockOfDay(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    const auto twoDigits = [&](size_t at, int most) {
        if (text[at] < '0' || text[at] > '9' || text[at + 1] < '0' || text[at + 1] > '9') return false;
        return (text[at] - '0') * 10 + (text[at + 1] - '0') <= most;
    };
    return twoDigits(0, 23) && twoDigits(3, 59) && twoDigits(6, 59);
}

// The values a real device checks before it keeps anything of the packet: the protection time is two clock
// times joined by "-", the sensitivity a whole number 1 to 100. The complaint of the first bad item of that
// name, else nothing.
std::optional<std::string> badAlarmValue(const std::vector<std::pair<std::string, std::string>>& found,
                                         const Known& checked) {
    for (const auto& [name, value] : found) {
        if (name != checked.name) continue;
        if (name == kAlarmTime.name) {
            if (value.size() != 17 || value[8] != '-' || !clockOfDay(value.substr(0, 8)) || !clockOfDay(value.substr(9)))
                return "alarmTime0 is two HH:mm:ss times joined by -";
        } else if (name == kSensitivity.name) {
            const bool digits = !value.empty() && value.size() <= 3 &&
                                std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; });
            const int number = digits ? std::atoi(value.c_str()) : 0;
            if (number < 1 || number > 100) return "nMDSensitivity is a whole number from 1 to 100";
        }
    }
    return std::nullopt;
}

// A test's padding of the basic information ("basicInfoExtraItems": that many more items), so that a reader
// meets a report of several hundred items.
std::string extraItems(State& state) {
    const auto stored = state.settings().value(kDevice, "basicInfoExtraItems");
    const int count = stored ? std::clamp(std::atoi(stored->c_str()), 0, 2000) : 0;
    std::string text;
    for (int i = 0; i < count; ++i) text += item("extra" + std::to_string(i), std::to_string(i));
    return text;
}

std::string withoutItem(const std::string& text, const std::string& name) {
    const std::string start = name + "=";
    const size_t at = text.rfind(start, 0) == 0 ? 0 : text.find(";" + start);
    if (at == std::string::npos) return text;
    const size_t from = at == 0 ? 0 : at + 1;
    const size_t end = text.find(';', from);
    return text.substr(0, from) + (end == std::string::npos ? "" : text.substr(end + 1));
}

// The stored zone's whole hours; 0 for a text that is none.
int storedZoneHours(const std::string& zone) { return std::atoi(zone.c_str()); }

std::string basicInformation(const DeviceFacts& facts, State& state) {
    return item("DeviceName", facts.name) + item("SerialNumber", facts.serial) + item("DeviceType", facts.deviceType) +
           item("ChannelCount", std::to_string(facts.channels)) + item("ChannelNumber", std::to_string(facts.channel)) +
           item("ChannelName", facts.channelName) + item("ChannelOnline", facts.channelOnline ? "1" : "0") +
           state.items({kTimezone, kTimeFormat, kNetworkTime, kEffect, kQuality, kRecording, kAlarmRecording,
                        kStorageMode, kMotion, kSensitivity, kAlarm, kAlarmSound, kAlarmTime}) +
           item("deviceTime", deviceClockText(clockNowUtc(), storedZoneHours(state.get(kTimezone)),
                                              std::atoll(state.get(kClockOffset).c_str()))) +
           extraItems(state);
}

std::string sdCard(State& state) {
    std::string status = state.get(kCardStatus);
    if (status.empty()) status = records(state) ? "3" : "4";
    return state.items({kCard, kCardSize, kUsed}) + item("nStatus", status) +
           state.items({kRecording, kAlarmRecording, kStorageMode});
}

json answer(const DataPacketHeader& header, uint32_t extendType, const std::optional<std::string>& text) {
    json reply = {{"packet_type", header.type},
                  {"packet_count", header.count},
                  {"packet_id", header.id},
                  {"extend_type", extendType},
                  {"extend_arg1", 0},
                  {"extend_arg2", 0},
                  {"extend_arg3", 0}};
    if (text) reply["msg"] = *text;
    return reply;
}

// The text of a fixed field: up to its first zero byte.
std::string field(const std::vector<uint8_t>& packet, size_t offset, size_t size) {
    const auto begin = packet.begin() + std::ptrdiff_t(offset);
    const auto end = begin + std::ptrdiff_t(size);
    return std::string(begin, std::find(begin, end, uint8_t(0)));
}

std::optional<json> extended(const DataPacketHeader& header, uint32_t extendType, const std::vector<uint8_t>& packet,
                             State& state) {
    const auto found = textItems(packet, kExtendedTextOffset);
    auto reply = [&](const std::optional<std::string>& text) { return answer(header, extendType, text); };
    switch (header.count) {
    case 1:  // system
        if (extendType == 0xA0) return reply(std::string());
        if (extendType == 0xA1) {
            state.settings().forgetAll();
            return reply(std::string());
        }
        break;
    case 3:  // SD card and recording
        switch (extendType) {
        case 1: return reply(sdCard(state));
        case 6: state.set(kUsed, "0"); return reply(sdCard(state));
        case 2:
            if (!state.take(found, {kRecording, kAlarmRecording})) state.set(kRecording, "1");
            return reply(state.items({kRecording, kAlarmRecording, kStorageMode}));
        case 3:
            state.set(kRecording, "0");
            state.set(kAlarmRecording, "0");
            return reply(state.items({kRecording, kAlarmRecording, kStorageMode}));
        case 7:
            for (const auto& [name, value] : found)
                if (name == kStorageMode.name && (value == "1" || value == "2")) {
                    state.set(kStorageMode, value);
                    state.set(kRecording, value == "1" ? "1" : "0");
                    state.set(kAlarmRecording, value == "2" ? "1" : "0");
                }
            return reply(state.items({kRecording, kAlarmRecording, kStorageMode}));
        }
        break;
    case 4:  // account and power
        if (extendType == 3) return reply(item("nPower", "100"));
        if (extendType == 6 && littleEndian(packet, 8) == 4) {
            if (packet.size() < kPasswordPacketSize)
                return refusal("malformed", "the password change carries a 72-byte record after 20 bytes");
            const std::string user = field(packet, 20, kNameField), password = field(packet, 40, kNameField);
            if (password.empty() || !state.settings().setPassword(user, password))
                return refusal("refused", "the device takes a new password only for its own user");
            return reply(std::nullopt);
        }
        break;
    case 6:  // motion detection
        if (extendType == 2) {
            if (const auto bad = badAlarmValue(found, kSensitivity)) return refusal("refused", *bad);
            state.take(found, {kMotion, kSensitivity});
        }
        if (extendType == 2 || extendType == 3) return reply(state.items({kMotion, kSensitivity}));
        break;
    case 7:  // alarm
        if (extendType == 2) {
            if (const auto bad = badAlarmValue(found, kAlarmTime)) return refusal("refused", *bad);
            state.take(found, {kAlarm, kAlarmSound, kAlarmTime});
            return reply(state.items({kAlarm, kAlarmSound, kAlarmTime}));
        }
        break;
    case 8:  // image
        if (extendType == 2) {
            state.take(found, {kEffect});
            return reply(state.items({kEffect}));
        }
        break;
    }
    return std::nullopt;
}

}  // namespace

DataPacketHeader dataPacketHeader(uint32_t word) {
    return {int(word & 0x1F), int((word >> 5) & 0xFF), int(word >> 13)};
}

DataFrameEffect dataFrameEffect(uint16_t dataType, const std::vector<uint8_t>& packet) {
    if (dataType == kDataTypePanTilt) return DataFrameEffect::SteersHead;
    if ((dataType != 0 && dataType != kDataTypeSetting) || packet.size() < kExtendedHeaderSize) return DataFrameEffect::Changes;
    const DataPacketHeader header = dataPacketHeader(littleEndian(packet, 0));
    const uint32_t extendType = littleEndian(packet, 4);
    if (header.type == kBasicInformationType && header.id == kBasicInformationId)
        return extendType == kBasicInformationExtend ? DataFrameEffect::Reads : DataFrameEffect::Changes;
    if (header.type != kExtendedType || header.id != 0) return DataFrameEffect::Changes;
    // The groups' reads: SD card, battery, motion detection.
    const bool reads = (header.count == 3 && extendType == 1) || (header.count == 4 && extendType == 3) ||
                       (header.count == 6 && extendType == 3);
    return reads ? DataFrameEffect::Reads : DataFrameEffect::Changes;
}

json refusedDataFrame(const std::string& message) { return refusal("refused", message); }

int dataAnswerAfterFrames(uint16_t dataType, const std::vector<uint8_t>& packet, DeviceSettings& settings) {
    if ((dataType != 0 && dataType != kDataTypeSetting) || packet.size() < kExtendedHeaderSize) return 0;
    const DataPacketHeader header = dataPacketHeader(littleEndian(packet, 0));
    if (header.type != kExtendedType || header.id != 0 || header.count != 3 || littleEndian(packet, 4) != 6) return 0;
    const std::string frames = settings.value(kDevice, kFormatFrames.name).value_or(kFormatFrames.initial);
    int count = 0;
    for (char c : frames) {
        if (c < '0' || c > '9' || count > 100'000) return count;
        count = count * 10 + (c - '0');
    }
    return count;
}

json answerDataPacket(const std::vector<uint8_t>& packet, const DeviceFacts& facts, DeviceSettings& settings) {
    if (packet.size() < 4) return refusal("malformed", "a packet begins with its 4-byte header word");
    if (packet.size() > kDataPacketLimit)
        return refusal("malformed", "a packet has at most " + std::to_string(kDataPacketLimit) + " bytes");
    const uint32_t word = littleEndian(packet, 0);
    const DataPacketHeader header = dataPacketHeader(word);
    json request = {{"packet_type", header.type}, {"packet_count", header.count}, {"packet_id", header.id}};
    if (packet.size() >= kExtendedHeaderSize) request["extend_type"] = littleEndian(packet, 4);
    State state(facts, settings);
    if (header.type == kBasicInformationType && header.id == kBasicInformationId) {
        if (packet.size() < kExtendedHeaderSize)
            return refusal("malformed", "the basic-information request has its extend type after the header word");
        if (request["extend_type"] == kBasicInformationExtend) {
            const bool withoutQuality = state.get(kOldDevice) == "1" || state.get(kNoQuality) == "1";
            return answer(header, kBasicInformationExtend,
                          withoutQuality ? withoutItem(basicInformation(facts, state), kQuality.name)
                                         : basicInformation(facts, state));
        }
    } else if (header.type == kExtendedType && header.id == 0) {
        if (packet.size() < kExtendedTextOffset)
            return refusal("malformed", "an extended packet has 20 bytes before its text");
        if (auto reply = extended(header, littleEndian(packet, 4), packet, state)) return *reply;
    } else if (word == kShortSettings) {
        state.take(textItems(packet, kShortTextOffset), {kTimezone, kNetworkTime, kQuality});
        if (state.get(kNetworkTime) == "1") state.set(kClockOffset, "0");  // network time is the true time
        return answer(header, 0, std::nullopt);
    } else if (word == kShortClock) {
        const auto begin = packet.begin() + std::ptrdiff_t(kShortTextOffset);
        const std::string text(begin, std::find(begin, packet.end(), uint8_t(0)));
        state.set(kClock, text);
        if (const auto clock = readClockText(text, storedZoneHours(state.get(kTimezone)), clockNowUtc())) {
            state.set(kTimeFormat, clock->timeFormat);
            state.set(kClockOffset, std::to_string(clock->offsetSeconds));
        }
        return answer(header, 0, std::nullopt);
    }
    json refused = refusal("unsupported", "this device does not answer this packet");
    refused["request"] = std::move(request);
    return refused;
}

std::optional<json> answerDataFrame(uint16_t dataType, const std::vector<uint8_t>& packet, const DeviceFacts& facts,
                                    DeviceSettings& settings, DataReplyFault fault) {
    switch (dataType) {
    case 0:
    case kDataTypeSetting: {
        fault = scriptedDataReply(packet, settings, fault);
        if (fault == DataReplyFault::Silent) return std::nullopt;
        if (fault == DataReplyFault::Refused) {
            json refused = refusal("refused", "the device refuses this packet");
            if (packet.size() >= 4) {
                const DataPacketHeader header = dataPacketHeader(littleEndian(packet, 0));
                refused["request"] = {{"packet_type", header.type}, {"packet_count", header.count}, {"packet_id", header.id}};
            }
            return refused;
        }
        json reply = answerDataPacket(packet, facts, settings);
        if (fault == DataReplyFault::EmptyMsg && reply.contains("msg")) reply["msg"] = "";
        return reply;
    }
    case kDataTypePanTilt: {
        // The camera turns; nothing is answered, as a real one answers nothing.
        if (packet.size() != 4) return refusal("malformed", "a pan-tilt command is one 32-bit word");
        const uint32_t word = uint32_t(packet[0]) | uint32_t(packet[1]) << 8 | uint32_t(packet[2]) << 16 |
                              uint32_t(packet[3]) << 24;
        if (const auto motion = firstGenerationMotion(word)) movePanTilt(settings, facts.channel, motion->pan, motion->tilt);
        return std::nullopt;
    }
    default: {
        json refused = refusal("unsupported", "this device does not take data of this type");
        refused["request"] = {{"data_type", dataType}};
        return refused;
    }
    }
}

}  // namespace LocalCloud
