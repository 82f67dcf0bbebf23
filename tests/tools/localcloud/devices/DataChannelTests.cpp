// The data channel's answers to first-generation setting packets, as bytes in and JSON out, and the pan-tilt head
// its words turn.
#include "DataChannel.h"
#include "DataPacketTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

#include "PanTilt.h"
#include "TestPicture.h"

using namespace LocalCloud;
using nlohmann::json;

namespace {

using DataPacketTest::words;
using DataPacketTest::MemorySettings;

// The items of a reply's text as the application's reader splits them: a key up to "=", a value up to ";",
// an item without its ";" dropped.
std::map<std::string, std::string> items(const std::string& text) {
    // A map keeps the last value of a repeated key, so a test that expects an exact size or map
    // also notices when two items share a key.
    std::map<std::string, std::string> result;
    size_t position = 0;
    while (position < text.size()) {
        const size_t equals = text.find('=', position);
        if (equals == std::string::npos) break;
        // The search for ";" starts at the first "=", so a value may itself hold "=":
        // "DeviceName=Gate,bSntp=0=1end;" gives one item whose value is "Gate,bSntp=0=1end".
        const size_t end = text.find(';', equals);
        if (end == std::string::npos) break;
        result[text.substr(position, equals - position)] = text.substr(equals + 1, end - equals - 1);
        position = end + 1;
    }
    return result;
}

// The connection is to channel 3 of 4. Settings of the channel are therefore looked up under 3 in
// the tests below, those of the whole device under 0, and the time zone stays -5 until a packet
// stores another.
DeviceFacts facts() {
    return {"NBV200000002", "Warehouse NVR", "NVR", 4, 3, "Channel 3", true, -5};
}

// One answer of a fresh device unless a state is given.
json answerDataPacket(const std::vector<uint8_t>& packet, const DeviceFacts& facts) {
    // These settings are gone when the call returns, so nothing one packet sets reaches the next.
    // Tests that need memory between packets keep their own MemorySettings and call the
    // three-argument function.
    MemorySettings settings;
    return LocalCloud::answerDataPacket(packet, facts, settings);
}

TEST(DataChannelTest, HeaderWordsSplitIntoTypeCountAndId) {
    struct Case {
        uint32_t word;
        int type, count, id;
    };
    // The low 5 bits are the type, the next 8 the count and the top 19 the id. 0x4005 has 5 in its
    // low bits, nothing in the count and 0x4000 >> 13 = 2 as id; 0x106 gives type 6 and 0x106 >> 5
    // = 8. The word of all ones shows each field's largest value and that no sign creeps in.
    for (const Case& item : {Case{0x66, 6, 3, 0}, Case{0x86, 6, 4, 0}, Case{0x4005, 5, 0, 2}, Case{0x106, 6, 8, 0},
                             Case{0x26, 6, 1, 0}, Case{3, 3, 0, 0}, Case{0xFFFFFFFF, 31, 255, 0x7FFFF}}) {
        const DataPacketHeader header = dataPacketHeader(item.word);
        EXPECT_EQ(header.type, item.type) << std::hex << item.word;
        EXPECT_EQ(header.count, item.count) << std::hex << item.word;
        EXPECT_EQ(header.id, item.id) << std::hex << item.word;
    }
}

// The application's request is exactly 05 40 00 00 01 00 00 00.
TEST(DataChannelTest, TheBasicInformationRequestIsAnsweredWithTheDevicesFacts) {
    // Read as little-endian words this is 0x4005, which is type 5 with count 0 and id 2, and then
    // 1, the extend type.
    const std::vector<uint8_t> request = {0x05, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    const json answer = answerDataPacket(request, facts());
    EXPECT_EQ(answer["packet_type"], 5);
    EXPECT_EQ(answer["packet_count"], 0);
    EXPECT_EQ(answer["packet_id"], 2);
    EXPECT_EQ(answer["extend_type"], 1);
    EXPECT_FALSE(answer.contains("error"));
    // The conversion to a string on the next line throws for any other JSON type, so the test has
    // to stop here when "msg" is missing.
    ASSERT_TRUE(answer["msg"].is_string());
    const std::string text = answer["msg"];
    // The reader drops an item without its ";", so a text that ended without one would lose its
    // last item.
    EXPECT_EQ(text.back(), ';');
    const auto values = items(text);
    EXPECT_EQ(values.at("DeviceName"), "Warehouse NVR");
    EXPECT_EQ(values.at("SerialNumber"), "NBV200000002");
    EXPECT_EQ(values.at("DeviceType"), "NVR");
    EXPECT_EQ(values.at("ChannelCount"), "4");
    EXPECT_EQ(values.at("ChannelNumber"), "3");
    EXPECT_EQ(values.at("ChannelName"), "Channel 3");
    EXPECT_EQ(values.at("ChannelOnline"), "1");
    EXPECT_EQ(values.at("timezone"), "-5");
    EXPECT_EQ(values.at("timeFormat"), "YYYY-MM-DD hh:mm:ss");
    EXPECT_EQ(values.at("effect_flag"), "0");
    EXPECT_EQ(values.at("bSntp"), "1");
    // The packet's unused data area may come along.
    EXPECT_EQ(answerDataPacket(words({0x4005, 1}, 20), facts())["msg"], text);
}

// Names come from whoever stored the device: they cannot end an item early or hide the rest of the text.
TEST(DataChannelTest, NamesCannotBreakTheItems) {
    DeviceFacts odd = facts();
    // The length of 18 is needed because the literal holds a zero byte: without it the string
    // would end after "Gate;bSntp=0=1" and the zero would go untested.
    odd.name = std::string("Gate;bSntp=0=1\0end", 18);
    odd.channelName = "Yard; back";
    const auto values = items(answerDataPacket(words({0x4005, 1}), odd)["msg"]);
    // The ";" has become a comma and the zero byte is dropped. The "=" signs may stay, since the
    // reader splits at the first one.
    EXPECT_EQ(values.at("DeviceName"), "Gate,bSntp=0=1end");
    EXPECT_EQ(values.at("ChannelName"), "Yard, back");
    // Had the name's ";" survived, "bSntp" would have been split off as an item of its own, with
    // the value "0=1end".
    EXPECT_EQ(values.at("bSntp"), "1");
    EXPECT_EQ(values.at("SerialNumber"), "NBV200000002");
}

// What the device does not answer is refused, the header's fields kept under "request" only: a reader that
// takes "packet_type" 6 with count 4 and extend type 6 for an accepted password must not see them at the top.
TEST(DataChannelTest, OtherPacketsAreUnsupported) {
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        int type, count, id;
    };
    // The expected fields follow from the first word: 0xA6 >> 5 is 5, 0x6006 holds 3 << 13, and
    // the bytes 03 00 00 C8 are the word 0xC8000003, whose top 19 bits are 0x64000. The password
    // packet has its full 92 bytes, so it is its third word, 3 in place of 4, that gets it refused
    // and not its length.
    const Case cases[] = {
        {"an unknown group", words({0xA6, 1}, 20), 6, 5, 0},
        {"an unknown extend type", words({0x66, 9}, 20), 6, 3, 0},
        {"password change without argument 4", words({0x86, 6, 3}, 92), 6, 4, 0},
        {"restart's group, another operation", words({0x26, 0xA2}, 20), 6, 1, 0},
        {"basic information of another extend type", words({0x4005, 2}), 5, 0, 2},
        {"type 5 of another id", words({0x0005, 1}), 5, 0, 0},
        {"a pan-tilt word as a setting packet", {0x03, 0x00, 0x00, 0xC8}, 3, 0, 0x64000},
        {"type 6 with an id", words({0x6006, 1}, 20), 6, 0, 3},
    };
    for (const Case& item : cases) {
        const json answer = answerDataPacket(item.packet, facts());
        EXPECT_EQ(answer["error"], "unsupported") << item.name;
        EXPECT_TRUE(answer["message"].is_string()) << item.name;
        EXPECT_FALSE(answer.contains("packet_type")) << item.name;
        EXPECT_FALSE(answer.contains("msg")) << item.name;
        EXPECT_EQ(answer["request"]["packet_type"], item.type) << item.name;
        EXPECT_EQ(answer["request"]["packet_count"], item.count) << item.name;
        EXPECT_EQ(answer["request"]["packet_id"], item.id) << item.name;
    }
}

// Builds a packet as its leading words, the text right behind them and `padding` zero bytes at the
// end. For packets with an extend type the callers widen the head to 20 bytes first, because their
// text begins there.
std::vector<uint8_t> withText(std::vector<uint8_t> head, const std::string& text, size_t padding = 0) {
    head.insert(head.end(), text.begin(), text.end());
    head.resize(head.size() + padding, 0);
    return head;
}

// Each setting packet is answered with its header's fields, and what it set is what the next one reads.
TEST(DataChannelTest, SettingsAreKeptAndReadBack) {
    // All the packets of this test go to this one object, so the order of the steps matters: later
    // expectations rest on what earlier packets stored.
    MemorySettings settings;
    const auto ask = [&](const std::vector<uint8_t>& packet) { return LocalCloud::answerDataPacket(packet, facts(), settings); };
    const auto basic = [&] { return items(ask(words({0x4005, 1}))["msg"]); };
    EXPECT_EQ(basic().at("bMDEnable"), "0");

    // 0xC6 is type 6 with count 6. Extend type 2 sets the group's items and 3, used below, reads
    // them.
    json answer = ask(withText(words({0xC6, 2}, 20), "bMDEnable=1;nMDSensitivity=4;other=9;"));
    EXPECT_EQ(answer["packet_type"], 6);
    EXPECT_EQ(answer["packet_count"], 6);
    EXPECT_EQ(answer["extend_type"], 2);
    // The whole map is compared, so the reply must hold the group's two items with their new
    // values and leave out "other".
    EXPECT_EQ(items(answer["msg"]), (std::map<std::string, std::string>{{"bMDEnable", "1"}, {"nMDSensitivity", "4"}}));
    EXPECT_EQ(settings.values.count({3, "other"}), 0u) << "only the group's own items are kept";
    EXPECT_EQ(items(ask(words({0xC6, 3}, 20))["msg"]).at("nMDSensitivity"), "4");

    // Word 3 has no extend type: the text starts right behind it, at byte 4. The 16 zero bytes at
    // the end must not become part of a value.
    ask(withText(words({3}), "timezone=-8;bSntp=0;", 16));
    ask(withText(words({3}), "MobileQuality=2;", 16));
    // The alarm group is set by two packets with one item each. Both values are expected below, so
    // the second packet must leave the item of the first as it was.
    ask(withText(words({0xE6, 2}, 20), "alarmTime0=01:00:00-02:00:00;"));
    ask(withText(words({0xE6, 2}, 20), "bAlarmSound=1;"));
    ask(withText(words({0x106, 2}, 20), "effect_flag=6;"));
    ask(withText(words({0x66, 7}, 20), "storageMode=2;"));
    // This text has no "key=value" form. It is kept whole, under "timeSetting".
    ask(withText(words({10}), "0:2026-12-16 10:00:00"));
    auto values = basic();
    EXPECT_EQ(values.at("timezone"), "-8");
    EXPECT_EQ(values.at("bSntp"), "0");
    EXPECT_EQ(values.at("MobileQuality"), "2");
    EXPECT_EQ(values.at("alarmTime0"), "01:00:00-02:00:00");
    EXPECT_EQ(values.at("bAlarmSound"), "1");
    EXPECT_EQ(values.at("effect_flag"), "6");
    EXPECT_EQ(values.at("storageMode"), "2");
    // No packet has named this item or the next one up to here, so both values come from the
    // device's own rules and not from a text it was sent.
    EXPECT_EQ(values.at("bRecEnable"), "0");
    EXPECT_EQ(values.at("bRecAlarmEnable"), "1");
    EXPECT_EQ(settings.values.at({0, "timezone"}), "-8") << "the device's, not the channel's";
    EXPECT_EQ(settings.values.at({3, "effect_flag"}), "6") << "the connection's channel";
    EXPECT_EQ(settings.values.at({0, "timeSetting"}), "0:2026-12-16 10:00:00");

    // Extend type 3 of this group switches recording off without any text. Extend type 2 switches
    // it on when the text is empty, but items in the text win, as the third request shows with
    // "bRecEnable=0".
    answer = ask(words({0x66, 3}, 20));
    EXPECT_EQ(items(answer["msg"]).at("bRecEnable"), "0");
    EXPECT_EQ(items(ask(withText(words({0x66, 2}, 20), ""))["msg"]).at("bRecEnable"), "1");
    EXPECT_EQ(items(ask(withText(words({0x66, 2}, 20), "bRecEnable=0;bRecAlarmEnable=0;"))["msg"]).at("bRecEnable"), "0");

    // The used size is read before and after extend type 6, which formats the card. Without the
    // first reading, a device that reports 0 all the time would pass.
    EXPECT_NE(items(ask(words({0x66, 1}, 20))["msg"]).at("nUsedSize"), "0");
    EXPECT_EQ(ask(words({0x66, 6}, 20))["extend_type"], 6);
    EXPECT_EQ(items(ask(words({0x66, 1}, 20))["msg"]).at("nUsedSize"), "0");

    EXPECT_EQ(ask(words({0x26, 0xA0}, 20))["extend_type"], 0xA0);
    EXPECT_EQ(basic().at("timezone"), "-8") << "a restart keeps the settings";
    EXPECT_EQ(ask(words({0x26, 0xA1}, 20))["extend_type"], 0xA1);
    // With the stored -8 gone, the answer falls back to the -5 that facts() gives.
    EXPECT_EQ(basic().at("timezone"), "-5") << "a factory reset forgets them";
    EXPECT_TRUE(settings.values.empty());
}

// Values cannot break the items they are told back in.
TEST(DataChannelTest, StoredValuesStayOneItem) {
    MemorySettings settings;
    // 400 characters are well over the 255 that are kept. The value is cut and the packet still
    // taken, and the items behind it in the answer stay readable.
    const std::string longValue(400, 'x');
    LocalCloud::answerDataPacket(withText(words({0x106, 2}, 20), "effect_flag=" + longValue + ";"), facts(), settings);
    const auto values = items(LocalCloud::answerDataPacket(words({0x4005, 1}), facts(), settings)["msg"]);
    EXPECT_EQ(values.at("effect_flag").size(), 255u);
    EXPECT_EQ(values.at("bSntp"), "1");
}

// The protection time and the sensitivity are checked; a bad value refuses the whole packet.
TEST(DataChannelTest, AlarmTimeAndSensitivityAreChecked) {
    struct Case {
        uint32_t group;
        std::string text;
        bool taken;
    };
    // Hours run from 00 to 23, minutes and seconds from 00 to 59, with two digits each and nothing
    // behind the second time. The sensitivity is a plain whole number from 1 to 100; "0042" is
    // refused for its leading zeros although 42 lies in the range.
    const std::vector<Case> cases{
        {0xE6, "alarmTime0=08:00:00-18:30:59;", true},   {0xE6, "alarmTime0=00:00:00-23:59:59;", true},
        {0xE6, "alarmTime0=00:00:00-00:00:00;", true},   {0xE6, "alarmTime0=24:00:00-23:59:59;", false},
        {0xE6, "alarmTime0=08:60:00-09:00:00;", false},  {0xE6, "alarmTime0=08:00:60-09:00:00;", false},
        {0xE6, "alarmTime0=8:00:00-09:00:00;", false},   {0xE6, "alarmTime0=08:00:00;", false},
        {0xE6, "alarmTime0=08:00:00-09:00:00-1;", false}, {0xE6, "alarmTime0=08-00-00:09-00-00;", false},
        {0xE6, "alarmTime0=;", false},                   {0xE6, "bAlarmSound=1;alarmTime0=ab:cd:ef-09:00:00;", false},
        {0xC6, "nMDSensitivity=1;", true},               {0xC6, "nMDSensitivity=100;", true},
        {0xC6, "nMDSensitivity=0;", false},              {0xC6, "nMDSensitivity=101;", false},
        {0xC6, "nMDSensitivity=42.7;", false},           {0xC6, "nMDSensitivity=-5;", false},
        {0xC6, "bMDEnable=1;nMDSensitivity=;", false},   {0xC6, "nMDSensitivity=0042;", false},
    };
    for (const Case& each : cases) {
        // Fresh settings for every case, or a value taken from an earlier one would make the check
        // for emptiness below fail.
        MemorySettings settings;
        const json answer = LocalCloud::answerDataPacket(withText(words({each.group, 2}, 20), each.text), facts(), settings);
        EXPECT_EQ(answer.contains("packet_type"), each.taken) << each.text;
        if (!each.taken) {
            EXPECT_EQ(answer["error"], "refused") << each.text;
            // The case with "bAlarmSound=1" in front of a bad time needs this: storing items while
            // reading them would leave the first one behind, so all have to be checked before any
            // is stored.
            EXPECT_TRUE(settings.values.empty()) << each.text << ": nothing of a refused packet is kept";
        }
    }
    // Other groups' items are not the checks' business.
    MemorySettings settings;
    // "alarmTime0" belongs to group 0xE6. Sent to 0xC6 it is passed over, so its bad value does
    // not refuse the packet.
    EXPECT_TRUE(LocalCloud::answerDataPacket(withText(words({0xC6, 2}, 20), "alarmTime0=x;bMDEnable=1;"), facts(), settings)
                    .contains("packet_type"));
}

// Scripted basic information: without "MobileQuality" alone, and padded to hundreds of items.
TEST(DataChannelTest, BasicInformationCanBeScriptedWithoutQualityAndLonger) {
    MemorySettings settings;
    const auto basic = [&] { return items(LocalCloud::answerDataPacket(words({0x4005, 1}), facts(), settings)["msg"]); };
    // The number of items without any script is the base for the counts below, so items added to
    // the answer later do not break this test.
    const size_t plain = basic().size();
    EXPECT_EQ(basic().count("MobileQuality"), 1u);
    // The script keys are put straight into the device's settings, under channel 0, and not sent
    // in a packet.
    settings.values[{0, "withoutMobileQuality"}] = "1";
    EXPECT_EQ(basic().count("MobileQuality"), 0u);
    EXPECT_EQ(basic().count("bMDEnable"), 1u);
    EXPECT_EQ(basic().size(), plain - 1);
    EXPECT_EQ(items(LocalCloud::answerDataPacket(words({0x66, 2}, 20), facts(), settings)["msg"]).count("bRecEnable"), 1u)
        << "the recording answers keep their text";
    settings.values[{0, "basicInfoExtraItems"}] = "301";
    const auto padded = basic();
    // The items are counted in a map, so the sum comes out only if all 301 extra keys differ from
    // each other and from the regular ones. Counted from 0, the last is "extra300".
    EXPECT_EQ(padded.size(), plain - 1 + 301);
    EXPECT_EQ(padded.at("extra300"), "300");
    EXPECT_EQ(padded.at("bMDEnable"), "0");
}

TEST(DataChannelTest, ThePasswordRecord) {
    MemorySettings settings;
    // The record is 92 bytes long: three words, the user name from byte 20, the password in bytes
    // 40 to 59 and the description from byte 60.
    auto packet = words({0x86, 6, 4}, 92);
    const std::string user = "admin", password = std::string(20, 'p');
    std::copy(user.begin(), user.end(), packet.begin() + 20);
    std::copy(password.begin(), password.end(), packet.begin() + 40);
    // These bytes directly follow a password that fills its field. A reader that looked for a
    // terminating zero would run on into them and store 22 bytes.
    packet[60] = 0xBF, packet[61] = 0xCD;  // a GB 18030 description
    json answer = LocalCloud::answerDataPacket(packet, facts(), settings);
    EXPECT_EQ(answer["packet_type"], 6);
    EXPECT_EQ(answer["packet_count"], 4);
    EXPECT_EQ(answer["extend_type"], 6);
    EXPECT_FALSE(answer.contains("msg"));
    EXPECT_EQ(settings.password, password) << "20 bytes without a terminating zero";

    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        const char* error;
    };
    // "Admin" differs from the account's "admin" in case alone, which is enough to be refused.
    auto otherUser = packet;
    otherUser[20] = 'A';
    auto noPassword = packet;
    std::fill(noPassword.begin() + 40, noPassword.begin() + 60, 0);
    // The last case lacks one byte of the 92. It is answered as malformed, while a complete record
    // with bad contents is refused.
    for (const Case& item : {Case{"another user", otherUser, "refused"}, Case{"no password", noPassword, "refused"},
                             Case{"cut short", std::vector<uint8_t>(packet.begin(), packet.begin() + 91), "malformed"}}) {
        // The accepted packet above has replaced the password, so it is put back before each case;
        // otherwise the check at the end could not tell an untouched password from a new one.
        settings.password = "old";
        answer = LocalCloud::answerDataPacket(item.packet, facts(), settings);
        EXPECT_EQ(answer["error"], item.error) << item.name;
        EXPECT_FALSE(answer.contains("packet_type")) << item.name;
        EXPECT_EQ(settings.password, "old") << item.name;
    }
}

TEST(DataChannelTest, DataTypes) {
    MemorySettings settings;
    // The result is an optional answer, and an empty one means that nothing is sent back. A turn
    // that succeeds is silent, but a word of the wrong length does get an error.
    EXPECT_FALSE(answerDataFrame(kDataTypePanTilt, {0x03, 0, 0, 0xC8}, facts(), settings)) << "a turn answers nothing";
    EXPECT_EQ((*answerDataFrame(kDataTypePanTilt, {0x03, 0}, facts(), settings))["error"], "malformed");
    EXPECT_EQ((*answerDataFrame(kDataTypeSetting, words({0x4005, 1}), facts(), settings))["packet_type"], 5);
    // Data type 0 is handled like kDataTypeSetting.
    EXPECT_EQ((*answerDataFrame(0, words({0x4005, 1}), facts(), settings))["packet_type"], 5);
    // The packet is empty too, yet the answer is "unsupported" and not "malformed": the data type
    // is judged before the bytes are looked at.
    const auto other = answerDataFrame(36, {}, facts(), settings);
    ASSERT_TRUE(other);
    EXPECT_EQ((*other)["error"], "unsupported");
    EXPECT_EQ((*other)["request"]["data_type"], 36);
}

// What a share's receiver may send is told by the packet: the reads leave the device as it was; everything
// else, also what the device does not know, counts as a change, and a pan-tilt word as a turn.
TEST(DataChannelTest, EachPacketIsARead_AChangeOrATurn) {
    const auto text = [](std::vector<uint8_t> packet, const std::string& items) {
        for (const char c : items) packet.push_back(uint8_t(c));
        return packet;
    };
    struct Case {
        const char* name;
        uint16_t dataType;
        std::vector<uint8_t> packet;
        DataFrameEffect effect;
    };
    // The extend type means nothing without its group: 3 reads in group 0xC6 but switches
    // recording off in 0x66. A packet need not be valid to count as a change, as the two-byte
    // packet and the password record of 48 bytes show.
    const std::vector<Case> cases = {
        {"basic information", kDataTypeSetting, words({0x4005, 1}), DataFrameEffect::Reads},
        {"SD card", 0, words({0x66, 1}, 20), DataFrameEffect::Reads},
        {"battery", kDataTypeSetting, words({0x86, 3}, 20), DataFrameEffect::Reads},
        {"motion read", kDataTypeSetting, words({0xC6, 3}, 20), DataFrameEffect::Reads},
        {"format", kDataTypeSetting, words({0x66, 6}, 20), DataFrameEffect::Changes},
        {"recording off", kDataTypeSetting, words({0x66, 3}, 20), DataFrameEffect::Changes},
        {"password", kDataTypeSetting, text(words({0x86, 6, 4}, 40), "new-pass"), DataFrameEffect::Changes},
        {"motion set", kDataTypeSetting, text(words({0xC6, 2}, 20), "bMDEnable=0;"), DataFrameEffect::Changes},
        {"alarm", kDataTypeSetting, text(words({0xE6, 2}, 20), "bAlarmEnable=1;"), DataFrameEffect::Changes},
        {"flip", kDataTypeSetting, text(words({0x106, 2}, 20), "effect_flag=1;"), DataFrameEffect::Changes},
        {"factory reset", kDataTypeSetting, words({0x26, 0xA1}, 20), DataFrameEffect::Changes},
        {"short settings", kDataTypeSetting, text(words({3}), "timezone=5;"), DataFrameEffect::Changes},
        {"clock", kDataTypeSetting, text(words({10}), "0:2026-12-01 10:00:00"), DataFrameEffect::Changes},
        {"basic, other extend", kDataTypeSetting, words({0x4005, 2}), DataFrameEffect::Changes},
        {"too short", kDataTypeSetting, {0x05, 0x40}, DataFrameEffect::Changes},
        {"unknown type", 36, words({0x4005, 1}), DataFrameEffect::Changes},
        {"turn", kDataTypePanTilt, {0x03, 0, 0, 0xC8}, DataFrameEffect::SteersHead},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(dataFrameEffect(item.dataType, item.packet), item.effect);
        MemorySettings settings;
        // Both a channel and a device value are present beforehand, so a read that cleared or
        // overwrote either would be noticed.
        settings.values[{3, "bMDEnable"}] = "1";
        settings.values[{0, "timezone"}] = "2";
        const auto before = settings.values;
        answerDataFrame(item.dataType, item.packet, facts(), settings);
        // The reverse is not checked for changes, because several of these packets are refused and
        // so leave the settings as they were.
        if (item.effect == DataFrameEffect::Reads) {
            EXPECT_EQ(settings.values, before);
            EXPECT_EQ(settings.password, "old");
        }
    }
}

TEST(DataChannelTest, MalformedPacketsGetAnErrorAnswer) {
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
    };
    // Four bytes are enough for a header but not for the extend type behind it, and a set packet
    // of 8 bytes ends before byte 20, where its text would start.
    const Case cases[] = {
        {"empty", {}},
        {"three bytes", {0x05, 0x40, 0x00}},
        {"basic information without its extend type", words({0x4005})},
        {"an extended packet cut before its text", words({0xC6, 2})},
        {"longer than the largest packet", std::vector<uint8_t>(kDataPacketLimit + 1, 0)},
    };
    for (const Case& item : cases) {
        const json answer = answerDataPacket(item.packet, facts());
        EXPECT_EQ(answer["error"], "malformed") << item.name;
        EXPECT_TRUE(answer["message"].is_string()) << item.name;
        EXPECT_FALSE(answer.contains("packet_type")) << item.name;
    }
    // A packet of exactly kDataPacketLimit bytes passes the length check. It is then refused for
    // its extend type, which is 0 here.
    EXPECT_EQ(answerDataPacket(words({0x66}, kDataPacketLimit), facts())["error"], "unsupported");
}

TEST(DataChannelTest, RandomBytesAlwaysGetOneObject) {
    // The seed is fixed and std::mt19937 gives the same numbers everywhere, so a failing round
    // comes back on the next run.
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 63, so empty packets and ones cut inside a header or an extend
        // type are among them.
        std::vector<uint8_t> packet(random() % 64);
        for (auto& byte : packet) byte = uint8_t(random());
        // Now and then the one packet it answers, with noise behind it.
        if (round % 7 == 0 && packet.size() >= 8) {
            const auto request = words({0x4005, 1});
            std::copy(request.begin(), request.end(), packet.begin());
        }
        json answer;
        ASSERT_NO_THROW(answer = answerDataPacket(packet, facts()));
        ASSERT_TRUE(answer.is_object());
        // Of the two keys exactly one must be there: an answer is either an error or an
        // acceptance, not both and not neither.
        EXPECT_NE(answer.contains("error"), answer.contains("packet_type"));
        // dump() throws on strings that are not valid UTF-8, so this fails if raw packet bytes get
        // into an answer unchanged.
        EXPECT_NO_THROW(answer.dump());
    }
}

}  // namespace

namespace {

// The command is the word's first byte and the speed its last, with two zero bytes between them.
std::vector<uint8_t> panTiltWord(uint8_t command, uint8_t speed) { return {command, 0, 0, speed}; }

}  // namespace

// ---- The pan-tilt head: every move start turns it a step, within its limits, and the picture shows it ----

TEST(PanTilt, FirstGenerationWordsTurnTheHeadOfTheirChannel) {
    struct Case {
        uint8_t command;
        int pan, tilt;
    };
    // 1 up, 2 down, 3 left, 4 right; stops (start + 20), zoom and auto scan do not turn it.
    const Case cases[] = {{1, 0, 1}, {2, 0, -1}, {3, 1, 0}, {4, -1, 0}, {21, 0, 0}, {23, 0, 0}, {10, 0, 0}, {5, 0, 0}};
    for (const auto& item : cases) {
        SCOPED_TRACE(int(item.command));
        MemorySettings settings;
        DeviceFacts facts;
        // The word itself names no channel. The head that turns is that of the connection's
        // channel, so this has to match the channel asked for below.
        facts.channel = 2;
        EXPECT_FALSE(answerDataFrame(kDataTypePanTilt, panTiltWord(item.command, 120), facts, settings)) << "never answered";
        const PanTiltPosition position = panTiltPosition(settings, 2);
        EXPECT_EQ(position.pan, item.pan);
        EXPECT_EQ(position.tilt, item.tilt);
        EXPECT_EQ(panTiltPosition(settings, 1).pan, 0) << "another channel's head stays";
    }
}

TEST(PanTilt, AMalformedWordIsRefusedAndTurnsNothing) {
    MemorySettings settings;
    DeviceFacts facts;
    // One byte is missing. The command byte 3 is there and would mean left, but the head must not
    // turn on an incomplete word.
    const auto answer = answerDataFrame(kDataTypePanTilt, {3, 0, 0}, facts, settings);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["error"], "malformed");
    EXPECT_TRUE(settings.values.empty());
}

TEST(PanTilt, MovesCountBySignAndStopAtTheLimits) {
    MemorySettings settings;
    // Five moves more than there are steps, so the head is pushed against both limits.
    for (int i = 0; i < kPanTiltSteps + 5; ++i) movePanTilt(settings, 1, 200, -4);
    PanTiltPosition position = panTiltPosition(settings, 1);
    EXPECT_EQ(position.pan, kPanTiltSteps);
    EXPECT_EQ(position.tilt, -kPanTiltSteps);
    // One step back must show at once. If the five extra moves had been stored and cut off only on
    // reading, the head would still appear to stand at its limit.
    movePanTilt(settings, 1, -1, 0);
    EXPECT_EQ(panTiltPosition(settings, 1).pan, kPanTiltSteps - 1);
    movePanTilt(settings, 1, 0, 0);
    EXPECT_EQ(panTiltPosition(settings, 1).pan, kPanTiltSteps - 1) << "a zoom changes nothing";
    // Stored values that do not read count as home.
    settings.values[{1, "ptz_pan"}] = "left";
    // Unlike "left", this does read as a number, so it is not taken as home but cut to the limit.
    settings.values[{1, "ptz_tilt"}] = "999";
    position = panTiltPosition(settings, 1);
    EXPECT_EQ(position.pan, 0);
    EXPECT_EQ(position.tilt, kPanTiltSteps);
}

TEST(PanTilt, TheTurnedHeadShiftsThePicture) {
    const TestPictureContent home{"Front door", "RD1SIM0001", 3600, 0};
    const auto base = drawTestPicture(home, 640, 360);
    TestPictureContent turned = home;
    // One step to the left moves the picture by 20 pixels at a width of 640, a thirty-second of
    // it.
    turned.shiftX = panTiltShiftX({1, 0}, 640);
    const auto left = drawTestPicture(turned, 640, 360);
    EXPECT_EQ(turned.shiftX, 20);
    EXPECT_NE(left.pixels, base.pixels);
    // Below the texts and above the bar the bands moved right by the shift.
    const int row = 360 * 2 / 3;
    for (int x : {10, 200, 400, 600}) {
        const uint8_t* was = base.pixels.data() + row * base.stride + x * 4;
        // The bands wrap around at the right edge, hence the remainder: x = 630 would be found at
        // 10. The four columns used here stay inside, the last moving from 600 to 620.
        const uint8_t* now = left.pixels.data() + row * left.stride + ((x + 20) % 640) * 4;
        EXPECT_EQ(std::vector<uint8_t>(was, was + 4), std::vector<uint8_t>(now, now + 4)) << x;
    }
    TestPictureContent tilted = home;
    tilted.shiftY = panTiltShiftY({0, -3}, 360);
    EXPECT_NE(drawTestPicture(tilted, 640, 360).pixels, base.pixels);
    // Far more than the 360 rows there are, so drawing has to limit the shift itself and not rely
    // on panTiltShiftY for a small value.
    tilted.shiftY = 100000;
    EXPECT_NO_THROW(drawTestPicture(tilted, 640, 360)) << "the horizon stays inside the picture";
}

