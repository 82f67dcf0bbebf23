#pragma once
// A simulated first-generation device's data channel: each data frame a client sends after the handshake holds
// one packet of the player SDK's data type; the device answers a setting packet with one JSON object and a
// pan-tilt word with nothing. A setting packet begins with a 32-bit little-endian header word: bits 0-4 the
// packet type, 5-12 the packet count (the setting group), 13-31 the packet id; extended packets (type 6, and
// the basic-information request, type 5 id 2) go on with the extend type and three arguments (32-bit each) and
// a text of "name=value;" items from byte 20; the short forms (types 3 and 10) carry their text from byte 4.
//
// Answers echo the request's header fields: {"packet_type", "packet_count", "packet_id", "extend_type",
// "extend_arg1", "extend_arg2", "extend_arg3" (each 0), "msg": items} ("msg" left out where the device has nothing to tell). The settings live in
// DeviceSettings, per channel or for the whole device, so what a packet sets the next one reads:
//   5/0/2 ext 1   basic information: the device's facts and every setting below
//   6/3 ext 1     SD card: "nStorage", "nTotalSize", "nUsedSize", "nStatus" and the recording items; "nStatus"
//                 3 while it records, else 4, unless a test stores one (0 no card, 1 unformatted, 2 full)
//   6/3 ext 6     formats the card (nothing used); 2 (with "bRecEnable", "bRecAlarmEnable", or none: on),
//                 3 (off), 7 ("storageMode" 1 continuous or 2 on alarm) set the recording
//   6/4 ext 3     battery ("nPower"); ext 6 with argument 4: the password record (user, password, GB 18030
//                 description at bytes 20, 40, 60 of 20, 20, 32 bytes), answered without "msg" when taken
//   6/6 ext 2, 3  motion detection ("bMDEnable", "nMDSensitivity"): set, read
//   6/7 ext 2     alarm ("bAlarmEnable", "bAlarmSound", "alarmTime0")
//   6/8 ext 2     image flip ("effect_flag")
//   6/1 ext 160   restart; 161 factory reset (every setting of the device forgotten); both answered with an empty
//                 "msg", after which the device server ends the device's streams and keeps it away for a while
//   3             "timezone", "bSntp" (1 also puts the clock back on the true time), "MobileQuality"; 10: the
//                 clock's text ("format index:date time", kept as "timeSetting"), which sets "timeFormat" and the
//                 clock (DeviceClock.h) that basic information tells as "deviceTime" ("yyyy-MM-dd HH:mm:ss")
// A device stored as "oldDevice" "1" tells no "MobileQuality" (it records or not: 2 and 3 without text); one
// stored as "withoutMobileQuality" "1" only leaves that item out. "basicInfoExtraItems" N pads the basic
// information with N more items ("extra0=0;" ...).
// Only the items a group knows are kept; each value at most 255 bytes without ";". A packet whose "alarmTime0"
// is not two "HH:mm:ss" times joined by "-", or whose "nMDSensitivity" is not a whole number 1 to 100, is
// refused and changes nothing.
//
// Refusals carry no "packet_type" at the top, so a reader cannot take one for an answer: {"error":
// "unsupported", "message", "request": {the header's fields}} for what the device does not do, {"error":
// "malformed", "message"} for a packet shorter than its form needs or longer than the largest packet, {"error":
// "refused", "message"} for a password change the device does not take.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace LocalCloud {

// A packet's full size: the header word and its data area.
constexpr size_t kDataPacketLimit = 153'604;

// The player SDK's data types (0: a client that names none sends setting packets).
constexpr uint16_t kDataTypeSetting = 81;
constexpr uint16_t kDataTypePanTilt = 96;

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

// The device's settings state: per channel (1 on) or of the whole device (0).
class DeviceSettings {
public:
    virtual ~DeviceSettings() = default;
    virtual std::optional<std::string> value(int channel, const std::string& key) = 0;
    virtual void setValue(int channel, const std::string& key, const std::string& value) = 0;
    // True when the device's account is this user and now has this password.
    virtual bool setPassword(const std::string& user, const std::string& password) = 0;
    // Every setting of the device, all channels.
    virtual void forgetAll() = 0;
};

DataPacketHeader dataPacketHeader(uint32_t word);

// How a faulty device answers its setting packets, as a test scripts it: as it should, with an empty "msg"
// wherever an answer carries one (its items lost), not at all (nothing answered, nothing set), or with a refusal
// (nothing set). A kind of packet may be scripted on its own (DataReplyScript.h).
enum class DataReplyFault { None, EmptyMsg, Silent, Refused };

// The answer to one packet of the data type, or nothing when the device answers none; never throws for any
// bytes.
std::optional<nlohmann::json> answerDataFrame(uint16_t dataType, const std::vector<uint8_t>& packet,
                                              const DeviceFacts& facts, DeviceSettings& settings,
                                              DataReplyFault fault = DataReplyFault::None);
// What a packet of the data type does: only asks the device (the basic information, the SD card, the battery,
// the motion detection read), turns its head (a pan-tilt word), or changes it (anything else, also what the
// device does not know), so a share's receiver can be let do only what its share grants.
enum class DataFrameEffect { Reads, SteersHead, Changes };
DataFrameEffect dataFrameEffect(uint16_t dataType, const std::vector<uint8_t>& packet);
// The video frames the device sends before it answers the packet: the device's setting "formatAfterFrames" for
// a format (none stored: at once), 0 for anything else.
int dataAnswerAfterFrames(uint16_t dataType, const std::vector<uint8_t>& packet, DeviceSettings& settings);
// The refusal of a packet the connection may not send.
nlohmann::json refusedDataFrame(const std::string& message);

// The answer to one setting packet.
nlohmann::json answerDataPacket(const std::vector<uint8_t>& packet, const DeviceFacts& facts, DeviceSettings& settings);

}  // namespace LocalCloud
