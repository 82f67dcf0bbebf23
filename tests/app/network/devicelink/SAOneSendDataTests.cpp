// The first-generation packets as the player SDK receives them: data type and bytes, for every operation.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSString.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "home/SADeviceBaseModel.h"
#include "network/devicelink/SAOneSendData.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Shifts each value out low byte first, so the result does not depend on the host's byte order:
// words({0x106}) gives 06 01 00 00. Expected headers can then be written as numbers and still be
// compared as bytes.
Bytes words(std::initializer_list<uint32_t> values) {
    Bytes bytes;
    for (uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
    return bytes;
}
// Takes the left side by value and appends to that copy, so a chain such as words({3}) +
// bytesOf("bSntp=1;") + zeros(16) reads in packet order and leaves named arrays as they were.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
// Adds no terminating zero. A packet expected as header + bytesOf(text) must therefore end at the
// text's last character, and a stray zero makes the comparison fail.
Bytes bytesOf(const std::string& value) { return Bytes(value.begin(), value.end()); }
Bytes zeros(size_t count) { return Bytes(count, 0); }
// Uses the Foundation encoder for the expected bytes, so the cases built on it check cutting and
// padding, not the encoding itself. The two-byte characters are spelled out by hand in the tests
// instead.
Bytes gb18030(const std::string& value) {
    const NSData data = NSString::dataUsingEncoding(value, NSGB18030StringEncoding);
    return Bytes(data.bytes(), data.bytes() + data.length());
}
// The 20 bytes before an extended packet's text.
Bytes extended(uint32_t header, uint32_t extendType, uint32_t argument = 0) {
    // Three words make 12 bytes and the 8 zeros bring the header to 20. Text therefore starts at
    // offset 20, which is where the later tests slice packets.
    return words({header, extendType, argument}) + zeros(8);
}

// The SDK is one shared instance and its send record outlives a test, so the record is emptied
// before and after each one. Otherwise a packet left by an earlier test would be counted here.
class SAOneSendDataTest : public testing::Test {
protected:
    void SetUp() override { sdk()->clearDataSendRecord(); }
    void TearDown() override { sdk()->clearDataSendRecord(); }
    static QZSPlayerSDK::Ptr sdk() { return QZSPlayerSDK::shareInstanceSDK(); }
    // Reads the record without emptying it. Tests that expect two packets, or none, use this;
    // only() also clears.
    static std::vector<QZSPlayerSDK::DataSend> sent() { return sdk()->dataSendRecord(); }
    // The one packet sent since the last look.
    static QZSPlayerSDK::DataSend only() {
        // The record is copied out before the clear, which would otherwise take the packet away.
        // The size is checked with EXPECT because ASSERT cannot be used in a function that returns
        // a value, so an empty record has to yield a default packet instead of calling front() on
        // nothing.
        const auto record = sent();
        sdk()->clearDataSendRecord();
        EXPECT_EQ(record.size(), 1u);
        return record.empty() ? QZSPlayerSDK::DataSend{} : record.front();
    }
};

TEST_F(SAOneSendDataTest, EverySettingPacketByteForByte) {
    struct Case {
        const char* name;
        // The channel is a parameter, so the loop picks the window and can check that the same
        // number arrives in the packet.
        std::function<void(int)> send;
        Bytes bytes;
    };
    // Texts travel in two forms. The extended form is the 20-byte header followed by the text. The
    // short form is one word, the text and then 16 zero bytes. Basic information has neither
    // shape: it is two words with no padding. Changing one helper here moves the expected bytes of
    // many rows at once.
    const Case cases[] = {
        {"power", [](int ch) { SAOneSendData::getPower(ch); }, extended(0x86, 3)},
        {"SD-card information", [](int ch) { SAOneSendData::getSdInfoWithchannel(ch); },
         Bytes{0x66, 0, 0, 0, 0x01, 0, 0, 0} + zeros(12)},
        {"format", [](int ch) { SAOneSendData::formatSdInfoWithchannel(ch); }, extended(0x66, 6)},
        {"start recording", [](int ch) { SAOneSendData::RemoteStartOldVedio(ch); }, extended(0x66, 2)},
        {"stop recording", [](int ch) { SAOneSendData::RemoteStopVedio(ch); },
         extended(0x66, 2) + bytesOf("bRecEnable=0;bRecAlarmEnable=0;")},
        {"stop recording, older devices", [](int ch) { SAOneSendData::RemoteStopOldVedio(ch); }, extended(0x66, 3)},
        {"continuous recording", [](int ch) { SAOneSendData::RemoteManualVedio(ch); },
         extended(0x66, 7) + bytesOf("storageMode=1;")},
        {"alarm recording", [](int ch) { SAOneSendData::RemoteAlarmVedio(ch); },
         extended(0x66, 7) + bytesOf("storageMode=2;")},
        {"image flip", [](int ch) { SAOneSendData::flipScreeWithChannel(ch, 6); },
         extended(0x106, 2) + bytesOf("effect_flag=6;")},
        {"restart", [](int ch) { SAOneSendData::DeviceRestartWithChannel(ch); }, extended(0x26, 0xA0)},
        {"factory reset", [](int ch) { SAOneSendData::DeviceResetWithChannel(ch); }, extended(0x26, 0xA1)},
        {"alarm on", [](int ch) { SAOneSendData::RemoteSetAlarmStatus(ch, 1); },
         extended(0xE6, 2) + bytesOf("bAlarmEnable=1;")},
        {"alarm sound, negative", [](int ch) { SAOneSendData::remoteSetDeviceAlarmSoundStatus(ch, -1); },
         extended(0xE6, 2) + bytesOf("bAlarmSound=-1;")},
        {"alarm time", [](int ch) { SAOneSendData::RemoteSetAlarmTime(ch, "00:00:00", "23:59:59"); },
         extended(0xE6, 2) + bytesOf("alarmTime0=00:00:00-23:59:59;")},
        {"motion detection", [](int ch) { SAOneSendData::RemoteSetMotionDetectingStatus(ch, 0); },
         extended(0xC6, 2) + bytesOf("bMDEnable=0;")},
        {"sensitivity", [](int ch) { SAOneSendData::remoteSetSensitivity(ch, "nMDSensitivity=4;"); },
         extended(0xC6, 2) + bytesOf("nMDSensitivity=4;")},
        {"read sensitivity", [](int ch) { SAOneSendData::RemoteReadSensitivity(ch); }, extended(0xC6, 3)},
        {"network time", [](int ch) { SAOneSendData::RemoteSetDeviceNetTimer(ch, 1024, 1); },
         words({3}) + bytesOf("bSntp=1;") + zeros(16)},
        {"time zone -5", [](int ch) { SAOneSendData::RemoteSetDeviceWithTimezone(ch, -5); },
         words({3}) + bytesOf("timezone=-5;bSntp=1;") + zeros(16)},
        {"stream quality", [](int ch) { SAOneSendData::RemoteWithDeviceSetFrameParamLocalChannel(ch, 2); },
         words({3}) + bytesOf("MobileQuality=2;") + zeros(16)},
        {"basic information", [](int ch) { SAOneSendData::sendRemoteGetBasicInfo(ch); },
         Bytes{0x05, 0x40, 0, 0, 0x01, 0, 0, 0}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        item.send(5);
        // only() empties the record on each pass, so a case that sent nothing, or sent twice,
        // fails under its own name and does not disturb the next one.
        const auto packet = only();
        EXPECT_EQ(packet.channel, 5);
        EXPECT_EQ(packet.dataType, SAOneSendData::kSetting);
        EXPECT_EQ(packet.bytes, item.bytes);
        // An unconnected window still leaves its packet in the record, marked as not sent. That is
        // what lets these tests check bytes without a device.
        EXPECT_FALSE(packet.sent) << "window 5 is not connected";
    }
}

TEST_F(SAOneSendDataTest, TheSizesTheDeviceCounts) {
    SAOneSendData::getSdInfoWithchannel(1);
    EXPECT_EQ(only().bytes.size(), 20u);
    SAOneSendData::sendRemoteGetBasicInfo(1);
    EXPECT_EQ(only().bytes.size(), 8u);
    // 34 is the 20-byte header plus the 14 characters of "storageMode=1;".
    SAOneSendData::RemoteManualVedio(1);
    EXPECT_EQ(only().bytes.size(), 34u);
    // 40 is the 4-byte word, the 20 characters of "timezone=-5;bSntp=1;" and 16 zero bytes.
    SAOneSendData::RemoteSetDeviceWithTimezone(1, -5);
    EXPECT_EQ(only().bytes.size(), 40u);
    // 92 is the 20-byte header plus fields of 20, 20 and 32 bytes. They keep their full width for
    // short texts and even for the empty description.
    SAOneSendData::sendChangePwdChannel(1, "admin", "pw", "");
    EXPECT_EQ(only().bytes.size(), 92u);
}

// The device-time text goes out in the short form 10 and the basic information is asked for right after.
TEST_F(SAOneSendDataTest, SettingTheClockAsksForTheBasicInformation) {
    const std::string clock = "0:2026-12-16 09:30:00";  // 21 bytes
    SAOneSendData::RemoteSetDeviceTimerInfo(9, clock);
    const auto record = sent();
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].bytes, words({10}) + bytesOf(clock));
    // 4 + 21 = 25: this form has no zero bytes after the text, unlike the packets that start with
    // the word 3.
    EXPECT_EQ(record[0].bytes.size(), 25u);
    EXPECT_EQ(record[1].bytes, (Bytes{0x05, 0x40, 0, 0, 0x01, 0, 0, 0}));
    for (const auto& packet : record) EXPECT_EQ(packet.channel, 9);
}

TEST_F(SAOneSendDataTest, PanTiltWords) {
    struct Case {
        int command, speed;
        Bytes bytes;
    };
    // The layout depends on the sign of the speed. From 0 up, the low byte of the command goes
    // first and the low byte of the speed last, so 0x1FF with 0x1FF gives FF 00 00 FF. With a
    // negative speed the command goes out as a whole little-endian word: 258 is 0x102 and gives 02
    // 01 00 00.
    for (const Case& item : {Case{3, 200, {0x03, 0, 0, 0xC8}}, Case{3, -1, {0x03, 0, 0, 0}}, Case{0, 0, {0, 0, 0, 0}},
                             Case{0x1FF, 0x1FF, {0xFF, 0, 0, 0xFF}}, Case{258, -7, {0x02, 0x01, 0, 0}}}) {
        SCOPED_TRACE(item.command);
        SAOneSendData::sendCloudOperationChannel(2, item.command, item.speed);
        const auto packet = only();
        EXPECT_EQ(packet.dataType, SAOneSendData::kPanTilt);
        EXPECT_EQ(packet.bytes, item.bytes);
    }
    // The loop's last only() left the record empty, so an empty record here shows that this call
    // added nothing.
    SAOneSendData::sendCloudOperationChannel(2, -1, 200);
    EXPECT_TRUE(sent().empty()) << "a negative command sends nothing";
}

TEST_F(SAOneSendDataTest, ThePasswordRecord) {
    struct Case {
        const char* name;
        std::string user, password, description;
        // Each expected field is given at full width, zero padding included: 20, 20 and 32 bytes.
        // A comparison therefore also catches leftover bytes behind a short text.
        Bytes userField, passwordField, descriptionField;
    };
    const std::string han = "\xE5\xAE\xA2\xE5\x8E\x85";  // two Chinese characters: 2 bytes each in GB 18030
    const std::string twentyFive = "abcdefghijklmnopqrstuvwxy";
    // 19 ASCII bytes and a 3-byte character: the character does not fit and is left out whole.
    const std::string cutInside = std::string(19, 'u') + "\xE5\xAE\xA2";
    // In the split-character case 19 bytes are taken and the next character needs two more in GB
    // 18030, 21 in all, so the 20th byte stays zero instead of holding half a character.
    const Case cases[] = {
        {"plain", "admin", "secret", "", bytesOf("admin") + zeros(15), bytesOf("secret") + zeros(14), zeros(32)},
        {"a 25-byte user is cut to 20", twentyFive, "p", "", bytesOf(twentyFive.substr(0, 20)),
         bytesOf("p") + zeros(19), zeros(32)},
        {"exactly 20 bytes, no terminating zero", std::string(20, 'x'), std::string(20, 'y'), "",
         bytesOf(std::string(20, 'x')), bytesOf(std::string(20, 'y')), zeros(32)},
        {"a character is never split", cutInside, cutInside, "", bytesOf(std::string(19, 'u')) + zeros(1),
         bytesOf(std::string(19, 'u')) + zeros(1), zeros(32)},
        {"GB 18030 description", "admin", "pw", "Hall " + han, bytesOf("admin") + zeros(15), bytesOf("pw") + zeros(18),
         bytesOf("Hall ") + Bytes{0xBF, 0xCD, 0xCC, 0xFC} + zeros(23)},
        // 17 two-byte characters are 34 bytes: the 17th does not fit in 32.
        {"a long description is cut at a character", "admin", "pw",
         [] {
             // The lambda is called on the spot, because a row of the table needs an expression
             // and the repeated text needs a loop.
             std::string s;
             for (int i = 0; i < 17; ++i) s += "\xE5\xAE\xA2";
             return s;
         }(),
         bytesOf("admin") + zeros(15), bytesOf("pw") + zeros(18),
         [] {
             // Sixteen characters of two bytes fill the 32 bytes exactly, so this field ends
             // without padding or a terminating zero.
             Bytes b;
             for (int i = 0; i < 16; ++i) b = b + Bytes{0xBF, 0xCD};
             return b;
         }()},
        {"a four-byte GB 18030 character", "admin", "pw", "\xF0\x9F\x98\x80", bytesOf("admin") + zeros(15),
         bytesOf("pw") + zeros(18), gb18030("\xF0\x9F\x98\x80") + zeros(28)},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        SAOneSendData::sendChangePwdChannel(4, item.user, item.password, item.description);
        const auto packet = only();
        EXPECT_EQ(packet.dataType, SAOneSendData::kSetting);
        // ASSERT, because the slices below reach to offset 60 and would run past the end of a
        // shorter packet. User, password and description start at 20, 40 and 60.
        ASSERT_EQ(packet.bytes.size(), 92u);
        EXPECT_EQ(Bytes(packet.bytes.begin(), packet.bytes.begin() + 20), extended(0x86, 6, 4));
        EXPECT_EQ(Bytes(packet.bytes.begin() + 20, packet.bytes.begin() + 40), item.userField);
        EXPECT_EQ(Bytes(packet.bytes.begin() + 40, packet.bytes.begin() + 60), item.passwordField);
        EXPECT_EQ(Bytes(packet.bytes.begin() + 60, packet.bytes.end()), item.descriptionField);
    }
}

// Outside texts cannot run past their item or the packet: items are cut at 255 bytes on a character, a free
// text at the data area.
TEST_F(SAOneSendDataTest, TextsAreBounded) {
    const std::string longTime(300, '1');
    SAOneSendData::RemoteSetAlarmTime(1, longTime, "2");
    auto packet = only();
    // The item is cut at 255 bytes and the header is not counted in that. The name "alarmTime0="
    // takes 11, so 244 of the 300 digits remain and the end time is lost.
    ASSERT_EQ(packet.bytes.size(), 20u + 255u);
    EXPECT_EQ(std::string(packet.bytes.begin() + 20, packet.bytes.begin() + 31), "alarmTime0=");

    // The loop stops at 254 bytes: 11 for the name and 81 characters of 3. The call then adds
    // "-x;", which takes the item to 257 and over the limit.
    std::string wide = "alarmTime0=";
    while (wide.size() < 254) wide += "\xE5\xAE\xA2";
    // The first 11 bytes are dropped because the call writes the name itself; they were there to
    // make the length count right.
    SAOneSendData::RemoteSetAlarmTime(1, wide.substr(11), "x");
    packet = only();
    const size_t textSize = packet.bytes.size() - 20;
    EXPECT_LE(textSize, 255u);
    EXPECT_TRUE(NSString::initWithBytes(packet.bytes.data() + 20, textSize, NSUTF8StringEncoding))
        << "cut on a whole character";

    // Twice the packet size, so the text alone cannot fit. The result is exactly kPacketSize with
    // the header included, both for the 20-byte header and for the 4-byte one below.
    const std::string huge(SAOneSendData::kPacketSize * 2, 'a');
    SAOneSendData::remoteSetSensitivity(1, huge);
    EXPECT_EQ(only().bytes.size(), SAOneSendData::kPacketSize);
    SAOneSendData::RemoteSetDeviceTimerInfo(1, huge);
    const auto record = sent();
    // Cutting the clock text must not lose the follow-up request for the basic information, so two
    // packets are still expected.
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].bytes.size(), SAOneSendData::kPacketSize);
}

TEST_F(SAOneSendDataTest, TheFileDownload) {
    SAOneSendData::RemoteDownloadFile(3, "/sd/rec/0001.mp4");
    const auto record = sent();
    // The order counts: an empty start packet comes first and the path second, told apart by their
    // data types. The path goes out without a terminating zero.
    ASSERT_EQ(record.size(), 2u);
    EXPECT_EQ(record[0].dataType, SAOneSendData::kFileStart);
    EXPECT_TRUE(record[0].bytes.empty());
    EXPECT_EQ(record[1].dataType, SAOneSendData::kFilePath);
    EXPECT_EQ(record[1].bytes, bytesOf("/sd/rec/0001.mp4"));
}

TEST_F(SAOneSendDataTest, BoundedCopiesCutAtWholeCharacters) {
    struct Case {
        std::string input;
        size_t limit;
        std::string want;
    };
    const std::string euro = "\xE2\x82\xAC";
    // The euro sign is 3 bytes: after "a" it is dropped at a limit of 3 and kept at 4, and two of
    // them at limit 5 leave one. Bytes that are not valid UTF-8 pass through unchanged when they
    // fit. The literal is split before "a" because a hex escape would otherwise take that letter
    // as another digit.
    for (const Case& item :
         {Case{"abc", 2, "ab"}, Case{"a" + euro, 3, "a"}, Case{"a" + euro, 4, "a" + euro}, Case{euro + euro, 5, euro},
          Case{"\xFF\xFE"
               "a",
               2, "\xFF\xFE"},
          Case{"\xE2\x82", 2, "\xE2\x82"}, Case{"", 5, ""}}) {
        EXPECT_EQ(SAOneSendData::utf8Prefix(item.input, item.limit), item.want) << item.input << " " << item.limit;
    }
    // The limit counts encoded bytes, not UTF-8 bytes: "a" plus a two-byte character needs 3, so a
    // limit of 2 leaves just the "a".
    EXPECT_EQ(SAOneSendData::gb18030Prefix("a\xE5\xAE\xA2", 2), (Bytes{'a'}));
    EXPECT_EQ(SAOneSendData::gb18030Prefix("a\xE5\xAE\xA2", 3), (Bytes{'a', 0xBF, 0xCD}));
    const Bytes replacement = gb18030("\xEF\xBF\xBD");
    // The replacement character takes four bytes in GB 18030. The two checks below rely on that:
    // it fits a limit of 4 and disappears whole at 3.
    ASSERT_EQ(replacement.size(), 4u);
    EXPECT_EQ(SAOneSendData::gb18030Prefix("\xFF", 4), replacement) << "a byte that is not UTF-8";
    EXPECT_EQ(SAOneSendData::gb18030Prefix("\xFF", 3), Bytes{}) << "and it is whole or not there";
}

}  // namespace

namespace {

// Without a password or a device nothing goes to the service and the answer comes at once.
TEST(SAOneSendDataServiceTest, MissingArgumentsAnswerAtOnce) {
    auto device = std::make_shared<SADeviceBaseModel>();
    device->deviceSn = "NBV1";
    struct Case {
        std::string password;
        std::shared_ptr<SADeviceBaseModel> model;
    };
    for (const Case& item : {Case{"", device}, Case{"pw", nullptr}, Case{"", nullptr}}) {
        int calls = 0;
        // Starts as true, and the code as 0, so the expected false and 1001 can only come from the
        // answer itself.
        bool ok = true;
        long long code = 0;
        // The answer writes to locals by reference. That holds because it arrives before the call
        // returns; an answer that came later would leave the count at 0 below.
        SAOneSendData::changeSeverPwd(item.password, item.model, [&](bool answerOk, long long answerCode) {
            ++calls;
            ok = answerOk;
            code = answerCode;
        });
        EXPECT_EQ(calls, 1);
        EXPECT_FALSE(ok);
        EXPECT_EQ(code, 1001);
    }
}

}  // namespace
