/*
 * Builds the binary commands for first-generation devices and hands them to the player SDK on a
 * channel, and updates a device's stored name and login on the service over HTTP. Most settings go
 * through sendExtended, which writes a group word, an operation word and optional "name=value;"
 * text; sendShort writes one type word with the text right after it. Packets are built afresh for
 * each call, so nothing is shared between commands. Answers do not come back through these
 * methods: SAOneRecevieTools recognises them by the same type, count, id and operation numbers.
 * The two HTTP calls report through their callbacks instead.
 */
#include "network/devicelink/SAOneSendData.h"

#include <algorithm>
#include <cstring>

#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "home/SADeviceBaseModel.h"
#include "network/SABaseModel.h"
#include "network/SADeviceRequestManager.h"
#include "network/devicelink/SAOneRecevieTools.h"

namespace {

constexpr size_t kExtendedTextOffset = 20;
constexpr size_t kShortTextOffset = 4;
// Fixed fields of the password packet: user in bytes 20 to 39, password in 40 to 59, description
// in 60 to 91, which makes the 92 bytes sent.
constexpr size_t kUserOffset = 20, kPasswordOffset = 40, kDescriptionOffset = 60;
constexpr size_t kNameFieldSize = 20, kDescriptionFieldSize = 32;
constexpr size_t kPasswordPacketSize = 92;
constexpr size_t kBasicInfoPacketSize = 8;
// Type 3 carries 16 zero bytes after its text.
constexpr size_t kShortPadding = 16;
constexpr uint32_t kPasswordArgument = 4;

// A zero-filled packet of the full protocol size, written from the front.
class Packet {
public:
    // Zero-filled so that gaps between fields, short texts and padding need no writing of their
    // own; send then passes on only the first `size` bytes.
    Packet() : _bytes(SAOneSendData::kPacketSize, 0) {}

    void putWord(size_t offset, uint32_t value) {
        // Lowest byte first whatever the host's byte order: 0x4005 becomes 05 40 00 00.
        for (int i = 0; i < 4; ++i) _bytes[offset + size_t(i)] = uint8_t(value >> (8 * i));
    }
    // Copies what fits before `end`; the number of bytes copied.
    size_t putBytes(size_t offset, const void* bytes, size_t size, size_t end) {
        // The comparison keeps the unsigned subtraction from wrapping. `end` must not lie past the
        // packet, because this is the only bound on the copy.
        const size_t count = std::min(size, end > offset ? end - offset : 0);
        if (count) std::memcpy(_bytes.data() + offset, bytes, count);
        return count;
    }
    // The text from `offset`, cut at a whole character where the packet ends; the bytes written.
    size_t putText(size_t offset, std::string_view text) {
        // `offset` must lie within the packet, or the subtraction wraps to a huge limit.
        const auto fitting = SAOneSendData::utf8Prefix(text, _bytes.size() - offset);
        return putBytes(offset, fitting.data(), fitting.size(), _bytes.size());
    }
    // 0 when sent, -1 when the window has no connection.
    int send(int channel, size_t size) const {
        return QZSPlayerSDK::shareInstanceSDK()->QZSNimbravaSendData(channel, SAOneSendData::kSetting, _bytes.data(),
                                                                     int(size));
    }

private:
    std::vector<uint8_t> _bytes;
};

// Packs the type into bits 0 to 4, the count into bits 5 to 12 and the id from bit 13 up. For (6,
// 3, 0) that is 6 | 0x60 = 0x66; for (5, 0, 2) it is 5 | 0x4000 = 0x4005.
constexpr uint32_t header(uint32_t type, uint32_t count, uint32_t id) {
    return (type & 0x1F) | (count & 0xFF) << 5 | id << 13;
}

// One formatted item, cut at a whole character at the item limit.
std::string sendDataItem(std::string_view formatted) {
    return std::string(SAOneSendData::utf8Prefix(formatted, SAOneSendData::kItemLimit));
}
std::string sendDataItem(const char* name, int value) {
    return sendDataItem(std::string(name) + "=" + std::to_string(value) + ";");
}
std::string sendDataItem(const char* name, std::string_view begin, std::string_view end) {
    // Both ends are passed on unchecked: "08:00" and "18:00" under alarmTime0 give
    // "alarmTime0=08:00-18:00;".
    return sendDataItem(std::string(name) + "=" + std::string(begin) + "-" + std::string(end) + ";");
}

// The length sent follows the text: 20 bytes without any, 34 with "storageMode=1;". Bytes 8 to 19
// stay zero. The result is that of the SDK call.
int sendExtended(int channel, uint32_t headerWord, uint32_t extendType, std::string_view text = {}) {
    Packet packet;
    packet.putWord(0, headerWord);
    packet.putWord(4, extendType);
    return packet.send(channel, kExtendedTextOffset + packet.putText(kExtendedTextOffset, text));
}

void sendShort(int channel, uint32_t type, std::string_view text) {
    Packet packet;
    packet.putWord(0, type);
    const size_t written = packet.putText(kShortTextOffset, text);
    // The padding is already zero in the packet, so it only has to be counted:
    // "timezone=8;bSntp=1;" is 19 bytes and goes out as 4 + 19 + 16 = 39.
    packet.send(channel, kShortTextOffset + written + (type == 3 ? kShortPadding : 0));
}

// Setting groups (header words) and the operations in them.
constexpr uint32_t kRecordingGroup = header(6, 3, 0);  // 0x66
constexpr uint32_t kAccountGroup = header(6, 4, 0);    // 0x86
constexpr uint32_t kMotionGroup = header(6, 6, 0);     // 0xC6
constexpr uint32_t kAlarmGroup = header(6, 7, 0);      // 0xE6
constexpr uint32_t kImageGroup = header(6, 8, 0);      // 0x106
constexpr uint32_t kSystemGroup = header(6, 1, 0);     // 0x26
constexpr uint32_t kBasicInfo = header(5, 0, 2);       // 0x4005

// A byte that is not UTF-8 counts as a character of its own.
size_t utf8Length(std::string_view text, size_t at) {
    // The minimum of 1 also keeps the callers' loops moving past a bad byte.
    return std::max<size_t>(1, SAOneRecevieTools::utf8SequenceLength(text, at));
}

}  // namespace

// Bytes that are not UTF-8 are kept, not replaced. With a limit of 3, "a" followed by a three-byte
// character returns just "a", since the character would end at byte 4.
std::string_view SAOneSendData::utf8Prefix(std::string_view text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + utf8Length(text, end);
        if (next > limit) break;
        end = next;
    }
    return text.substr(0, end);
}

// Encodes one character at a time so that the limit applies to the encoded bytes and no character
// is split. Chinese characters that take three bytes in UTF-8 mostly take two here, so 32 bytes
// can hold 16 of them.
std::vector<uint8_t> SAOneSendData::gb18030Prefix(std::string_view text, size_t limit) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < text.size();) {
        const size_t length = utf8Length(text, at);
        NSData encoded = NSString::dataUsingEncoding(text.substr(at, length), NSGB18030StringEncoding, true);
        // A character that encodes to nothing still leaves a visible mark.
        if (encoded.length() == 0) encoded = NSData(std::vector<uint8_t>{'?'});
        if (out.size() + encoded.length() > limit) break;
        const uint8_t* bytes = encoded.bytes();
        out.insert(out.end(), bytes, bytes + encoded.length());
        at += length;
    }
    return out;
}

// A negative command sends nothing. With a speed of 0 or more, the low byte of the speed goes to
// the top byte and the low byte of the command to the bottom: command 5 at speed 3 is 0x03000005,
// sent as 05 00 00 03. A negative speed means none is given, and the whole command value fills the
// word.
void SAOneSendData::sendCloudOperationChannel(int channel, int RemoteOperationCommand, int speed) {
    if (RemoteOperationCommand < 0) return;
    const uint32_t word = speed >= 0 ? (uint32_t(speed) & 0xFF) << 24 | (uint32_t(RemoteOperationCommand) & 0xFF)
                                     : uint32_t(RemoteOperationCommand);
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    QZSPlayerSDK::shareInstanceSDK()->QZSNimbravaSendData(channel, kPanTilt, bytes, 4);
}

void SAOneSendData::getPower(int channel) { sendExtended(channel, kAccountGroup, 3); }

// User and password stay UTF-8 while the description is converted to GB18030. Each is cut at a
// whole character to its field, and a shorter one is followed by zeros. Group count 4 with
// operation 6 is the pair that kindOf reads as kPasswordChanged.
void SAOneSendData::sendChangePwdChannel(int channel, const std::string& userName, const std::string& passWord,
                                         const std::string& describe) {
    Packet packet;
    packet.putWord(0, kAccountGroup);
    packet.putWord(4, 6);
    packet.putWord(8, kPasswordArgument);
    const auto user = utf8Prefix(userName, kNameFieldSize);
    packet.putBytes(kUserOffset, user.data(), user.size(), kUserOffset + kNameFieldSize);
    const auto password = utf8Prefix(passWord, kNameFieldSize);
    packet.putBytes(kPasswordOffset, password.data(), password.size(), kPasswordOffset + kNameFieldSize);
    const auto description = gb18030Prefix(describe, kDescriptionFieldSize);
    packet.putBytes(kDescriptionOffset, description.data(), description.size(),
                    kDescriptionOffset + kDescriptionFieldSize);
    packet.send(channel, kPasswordPacketSize);
}

// Has only the two words and no text. Type 5 with id 2 is what kindOf reads as kBasicInfo.
int SAOneSendData::sendRemoteGetBasicInfo(int channel) {
    Packet packet;
    packet.putWord(0, kBasicInfo);
    packet.putWord(4, 1);
    return packet.send(channel, kBasicInfoPacketSize);
}

// Operations 1 and 6 under count 3 are those that kindOf reads as kSdInfo and kSdFormatted, so a
// change here must be matched there.
void SAOneSendData::getSdInfoWithchannel(int channel) { sendExtended(channel, kRecordingGroup, 1); }
void SAOneSendData::formatSdInfoWithchannel(int channel) { sendExtended(channel, kRecordingGroup, 6); }
void SAOneSendData::RemoteStartOldVedio(int channel) { sendExtended(channel, kRecordingGroup, 2); }
void SAOneSendData::RemoteStopVedio(int channel) {
    // Both flags travel in one text, so a single packet of 20 + 31 bytes clears them together.
    sendExtended(channel, kRecordingGroup, 2, sendDataItem("bRecEnable", 0) + sendDataItem("bRecAlarmEnable", 0));
}
void SAOneSendData::RemoteStopOldVedio(int channel) { sendExtended(channel, kRecordingGroup, 3); }
// Shares operation 7 with RemoteAlarmVedio; only the storageMode value tells them apart.
void SAOneSendData::RemoteManualVedio(int channel) {
    sendExtended(channel, kRecordingGroup, 7, sendDataItem("storageMode", 1));
}
void SAOneSendData::RemoteAlarmVedio(int channel) {
    sendExtended(channel, kRecordingGroup, 7, sendDataItem("storageMode", 2));
}

void SAOneSendData::flipScreeWithChannel(int channel, int nEffectType) {
    sendExtended(channel, kImageGroup, 2, sendDataItem("effect_flag", nEffectType));
}

int SAOneSendData::DeviceRestartWithChannel(int channel) { return sendExtended(channel, kSystemGroup, 0xA0); }
int SAOneSendData::DeviceResetWithChannel(int channel) { return sendExtended(channel, kSystemGroup, 0xA1); }

// The packet carries just the item being changed; the sound flag and the alarm time use the same
// group and operation with items of their own.
void SAOneSendData::RemoteSetAlarmStatus(int channel, int withStatus) {
    sendExtended(channel, kAlarmGroup, 2, sendDataItem("bAlarmEnable", withStatus));
}
void SAOneSendData::remoteSetDeviceAlarmSoundStatus(int channel, int withStatus) {
    sendExtended(channel, kAlarmGroup, 2, sendDataItem("bAlarmSound", withStatus));
}
void SAOneSendData::RemoteSetAlarmTime(int channel, const std::string& withstrBeginTime,
                                       const std::string& withStrEndTime) {
    sendExtended(channel, kAlarmGroup, 2, sendDataItem("alarmTime0", withstrBeginTime, withStrEndTime));
}

void SAOneSendData::RemoteSetMotionDetectingStatus(int channel, int withStatus) {
    sendExtended(channel, kMotionGroup, 2, sendDataItem("bMDEnable", withStatus));
}
// The text goes out as given, without sendDataItem, so the caller must supply complete
// "name=value;" items; it is cut only where the packet ends.
void SAOneSendData::remoteSetSensitivity(int channel, const std::string& alarmSting) {
    sendExtended(channel, kMotionGroup, 2, alarmSting);
}
void SAOneSendData::RemoteReadSensitivity(int channel) { sendExtended(channel, kMotionGroup, 3); }

// The second argument is ignored; deviceGuid is what goes out as the bSntp value.
void SAOneSendData::RemoteSetDeviceNetTimer(int channel, int, int deviceGuid) {
    sendShort(channel, 3, sendDataItem("bSntp", deviceGuid));
}
void SAOneSendData::RemoteSetDeviceWithTimezone(int channel, int withTimezone) {
    // Setting the zone also sends bSntp=1, in the same packet.
    sendShort(channel, 3, sendDataItem("timezone", withTimezone) + sendDataItem("bSntp=1;"));
}
void SAOneSendData::RemoteWithDeviceSetFrameParamLocalChannel(int channel, int withStreamType) {
    sendShort(channel, 3, sendDataItem("MobileQuality", withStreamType));
}
void SAOneSendData::RemoteSetDeviceTimerInfo(int channel, const std::string& timerSting) {
    sendShort(channel, 10, timerSting);
    // Asks for the basic information straight after the setting, without waiting for an answer to
    // it.
    sendRemoteGetBasicInfo(channel);
}

// Two sends in a fixed order: an empty start message, then the path under its own message type.
// The path goes directly from the caller's string, without a header word, and is limited to
// kPacketSize bytes.
void SAOneSendData::RemoteDownloadFile(int channel, const std::string& withDownloadPath) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->QZSNimbravaSendData(channel, kFileStart, nullptr, 0);
    sdk->QZSNimbravaSendData(channel, kFilePath, reinterpret_cast<const uint8_t*>(withDownloadPath.data()),
                             int(std::min(withDownloadPath.size(), kPacketSize)));
}

namespace {
constexpr const char* kEditDevicePath = "/v1/udms/device/edit_device_qmv";
// These two codes are produced here rather than by the service, for a call that is never sent and
// for a request that fails.
constexpr long long kMissingArgument = 1001;
constexpr long long kRequestFailed = 2009;
}  // namespace

// Success is reported as code 0, not as the service's 1000. Any other service code is passed on
// with false, and a reply that gives no model becomes -1. An empty password or a null model calls
// back before this method returns, with no request made.
void SAOneSendData::changeSeverPwd(const std::string& pwd, const std::shared_ptr<SADeviceBaseModel>& model,
                                   std::function<void(bool ok, long long code)> callBack) {
    auto answer = [callBack](bool ok, long long code) {
        if (callBack) callBack(ok, code);
    };
    if (pwd.empty() || !model) {
        answer(false, kMissingArgument);
        return;
    }
    SADeviceRequestManager::POST(
        kEditDevicePath, PlistValue(NSDictionary{{"devicePwd", pwd}, {"deviceSn", model->deviceSn}}),
        [answer](const auto&, const PlistValue& reply) {
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            const long long code = base ? base->code() : -1;
            code == 1000 ? answer(true, 0) : answer(false, code);
        },
        [answer](const auto&, const NSError&) { answer(false, kRequestFailed); });
}

void SAOneSendData::changeSeverDeviceName(const std::string& deviceName, const std::string& deviceUser,
                                          const std::string& pwd, const std::string& deviceSn,
                                          std::function<void(bool ok)> callBack) {
    NSDictionary parameters{{"deviceSn", deviceSn}};
    // Empty texts are left out of the request rather than sent as empty values, so a caller can
    // change one of the three alone; deviceSn always goes along.
    if (!deviceName.empty()) parameters["deviceName"] = deviceName;
    if (!deviceUser.empty()) parameters["deviceUser"] = deviceUser;
    if (!pwd.empty()) parameters["devicePwd"] = pwd;
    SADeviceRequestManager::POST(
        kEditDevicePath, PlistValue(std::move(parameters)),
        [callBack](const auto&, const PlistValue& reply) {
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply without a model and a code other than 1000 both end as false, so the caller
            // cannot tell them from a failed request.
            if (callBack) callBack(base && base->code() == 1000);
        },
        [callBack](const auto&, const NSError&) {
            if (callBack) callBack(false);
        });
}
