#pragma once
// Setting commands of first-generation devices, as byte packets on the player SDK's data channel of a
// connected video window (the first argument: the local window number, 1 to 16). The device answers on the
// same channel (SAOneRecevieTools reads the answers). Main thread; nothing is kept between calls.
//
// A setting packet (data type 81) is a little-endian header word (bits 0-4 type, 5-12 count, 13-31 id), then,
// in the extended form, the extend type and three arguments and a text of "name=value;" items from byte 20;
// the short forms (types 3 and 10) carry the text from byte 4. Only the leading bytes are sent. Texts are cut
// at a whole character: each item at 255 bytes, the text at its area; user and password (UTF-8) at 20 bytes,
// the description (GB 18030) at 32.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class SADeviceBaseModel;

class SAOneSendData {
public:
    SAOneSendData() = delete;

    // Data-channel kinds.
    enum DataType : int { kPanTilt = 96, kSetting = 81, kFileStart = 36, kFilePath = 32 };
    static constexpr size_t kPacketSize = 153'604;
    static constexpr size_t kItemLimit = 255;

    // Pan-tilt: (speed & 0xFF) << 24 | (command & 0xFF), the plain command for a negative speed; nothing for
    // a negative command.
    static void sendCloudOperationChannel(int channel, int RemoteOperationCommand, int speed);
    static void getPower(int channel);
    static void sendChangePwdChannel(int channel, const std::string& userName, const std::string& passWord,
                                     const std::string& describe);
    // 0 when sent, -1 when the window has no connection.
    static int sendRemoteGetBasicInfo(int channel);
    static void getSdInfoWithchannel(int channel);
    static void formatSdInfoWithchannel(int channel);
    static void RemoteStartOldVedio(int channel);
    static void RemoteStopVedio(int channel);
    static void RemoteStopOldVedio(int channel);
    static void RemoteManualVedio(int channel);
    static void RemoteAlarmVedio(int channel);
    static void flipScreeWithChannel(int channel, int nEffectType);
    // 0 when sent, -1 when the window has no connection.
    static int DeviceRestartWithChannel(int channel);
    static int DeviceResetWithChannel(int channel);
    static void RemoteSetAlarmStatus(int channel, int withStatus);
    static void remoteSetDeviceAlarmSoundStatus(int channel, int withStatus);
    static void RemoteSetAlarmTime(int channel, const std::string& withstrBeginTime, const std::string& withStrEndTime);
    static void RemoteSetMotionDetectingStatus(int channel, int withStatus);
    static void remoteSetSensitivity(int channel, const std::string& alarmSting);
    static void RemoteReadSensitivity(int channel);
    static void RemoteSetDeviceNetTimer(int channel, int deviceType, int deviceGuid);
    static void RemoteSetDeviceWithTimezone(int channel, int withTimezone);
    static void RemoteWithDeviceSetFrameParamLocalChannel(int channel, int withStreamType);
    // Sets the device clock, then asks for the basic information on the same channel.
    static void RemoteSetDeviceTimerInfo(int channel, const std::string& timerSting);
    static void RemoteDownloadFile(int channel, const std::string& withDownloadPath);

    // Keeps a device's new password on the device service once the device took it: (YES, 0) on code 1000,
    // (NO, code) on another code, (NO, 1001) at once without a password or model, (NO, 2009) when the request
    // fails. On the main queue.
    static void changeSeverPwd(const std::string& pwd, const std::shared_ptr<SADeviceBaseModel>& model,
                               std::function<void(bool ok, long long code)> callBack);
    // Name, user and password, each only when not empty, for the serial; YES on code 1000.
    static void changeSeverDeviceName(const std::string& deviceName, const std::string& deviceUser,
                                      const std::string& pwd, const std::string& deviceSn,
                                      std::function<void(bool ok)> callBack);

    // The longest prefix of a UTF-8 text that is whole characters and fits `limit` bytes (a byte that is not
    // UTF-8 counts as a character of its own).
    static std::string_view utf8Prefix(std::string_view text, size_t limit);
    // The text in GB 18030, whole characters up to `limit` bytes (a byte that is not UTF-8 becomes U+FFFD).
    static std::vector<uint8_t> gb18030Prefix(std::string_view text, size_t limit);
};
