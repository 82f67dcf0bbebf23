// A first-generation device's answers scripted per kind of packet among its settings: silence, an empty "msg" or
// a refusal for that kind alone; every answer's three extend arguments; what a restart's delay reads.
#include "DataChannel.h"
#include "DataPacketTestSupport.h"
#include "DataReplyScript.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace LocalCloud;
using nlohmann::json;

namespace ReplyScriptTest {

using DataPacketTest::MemorySettings;
using DataPacketTest::words;

const DeviceFacts kScriptFacts{"NBV100000001", "Front door", "IPC", 1, 1, "Channel 1", true, 0};

// The byte vector is taken by value, so the caller's header stays as it was. The text follows
// straight after the header and a zero byte closes it: "effect_flag=6;" adds 14 characters and the
// zero, 15 bytes in all.
std::vector<uint8_t> packetWithText(std::vector<uint8_t> bytes, const std::string& text) {
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

// The kind serves twice: it is compared with what dataPacketKind returns, and it is appended to
// "dataReply." to form the key of the setting that scripts it. A changed spelling therefore has to
// change in both places.
struct Packet {
    const char* kind;
    std::vector<uint8_t> bytes;
};

// An answer without the device's clock reading, which moves on between two answers.
std::optional<json> withoutClock(std::optional<json> answer) {
    // Silence, answers without "msg" and a "msg" that is no string come back untouched, so
    // scripted and normal answers of every shape can go through this before they are compared.
    if (!answer || !answer->contains("msg") || !(*answer)["msg"].is_string()) return answer;
    std::string msg = (*answer)["msg"];
    // The cut runs from the name up to and including the next semicolon. In
    // "a=1;deviceTime=x;b=2;" the name starts at 4 and its semicolon is at 16, so 16 + 1 - 4 = 13
    // characters go and "a=1;b=2;" stays.
    if (const auto at = msg.find("deviceTime="); at != std::string::npos) msg.erase(at, msg.find(';', at) + 1 - at);
    (*answer)["msg"] = msg;
    return answer;
}

// One packet of each kind, as the application sends it.
std::vector<Packet> everyKind() {
    // A kind may appear more than once: three packets are "recording" and two are "motion", told
    // apart by their second word. Tests that script a kind must expect all its packets to change,
    // not just the one at hand.
    return {{"basic_info", words({0x4005, 1}, 8)},
            {"sd_card", words({0x66, 1}, 20)},
            {"format", words({0x66, 6}, 20)},
            {"recording", words({0x66, 2}, 20)},
            {"recording", words({0x66, 3}, 20)},
            {"recording", packetWithText(words({0x66, 7}, 20), "storageMode=1;")},
            {"battery", words({0x86, 3}, 20)},
            {"password", [] {
                 // The two names are copied over bytes the packet already has, so its 92 bytes
                 // must be there first. "admin" fills bytes 20 to 24 and "N3w-pass" bytes 40 to
                 // 47; std::copy would not make the vector grow.
                 auto bytes = words({0x86, 6, 4}, 92);
                 const std::string user = "admin", password = "N3w-pass";
                 std::copy(user.begin(), user.end(), bytes.begin() + 20);
                 std::copy(password.begin(), password.end(), bytes.begin() + 40);
                 return bytes;
             }()},
            {"motion", packetWithText(words({0xC6, 2}, 20), "bMDEnable=1;")},
            {"motion", words({0xC6, 3}, 20)},
            {"alarm", packetWithText(words({0xE6, 2}, 20), "bAlarmEnable=1;")},
            {"flip", packetWithText(words({0x106, 2}, 20), "effect_flag=6;")},
            {"restart", words({0x26, 0xA0}, 20)},
            {"reset", words({0x26, 0xA1}, 20)},
            {"settings", packetWithText(words({3}), "timezone=8;")},
            {"clock", packetWithText(words({10}), "1:2026-12-20 08:00:00")}};
}

// The kind hangs on the second word as well as the first: 0x66 with 1 is "sd_card", with 6
// "format", with 9 nothing. An empty packet and one of two bytes must also come back with an empty
// kind rather than being read past their end.
TEST(DataReplyScriptTest, EachPacketHasItsKindAndOthersNone) {
    for (const auto& packet : everyKind()) EXPECT_EQ(dataPacketKind(packet.bytes), packet.kind) << packet.kind;
    for (const auto& other : {std::vector<uint8_t>{}, std::vector<uint8_t>{3, 0}, words({0x4005, 2}, 8), words({0x66, 9}, 20),
                              words({0x26, 0xA2}, 20), words({0x4006, 1}, 8), words({0x2066, 1}, 20)})
        EXPECT_EQ(dataPacketKind(other), "") << "no kind";
    // A reset (0xA1) counts as a restart just as 0xA0 does, and data type 0 is taken like the
    // setting type. The same bytes sent as a pan-tilt packet restart nothing, so the data type has
    // to be looked at before the words.
    EXPECT_TRUE(restartsDevice(kDataTypeSetting, words({0x26, 0xA0}, 20)));
    EXPECT_TRUE(restartsDevice(0, words({0x26, 0xA1}, 20)));
    EXPECT_FALSE(restartsDevice(kDataTypePanTilt, words({0x26, 0xA0}, 20)));
    EXPECT_FALSE(restartsDevice(kDataTypeSetting, words({0x66, 1}, 20)));
}

// Scripting one kind changes its answers alone; the others answer as they should.
TEST(DataReplyScriptTest, AKindScriptedSilentEmptyOrRefusedChangesThatKindAlone) {
    // For each script and each packet, the scripted device is held against an unscripted one that
    // got the same packet. Then the other kinds are sent to a device with that same script, to
    // show that it does not spill over.
    for (const char* script : {"silent", "empty_msg", "refused"}) {
        for (const auto& scripted : everyKind()) {
            SCOPED_TRACE(std::string(script) + " " + scripted.kind);
            MemorySettings settings, plain;
            // Scripts are ordinary settings kept under channel 0, which stands for the whole
            // device, with keys such as "dataReply.battery".
            settings.setValue(0, std::string("dataReply.") + scripted.kind, script);
            const auto answer = answerDataFrame(kDataTypeSetting, scripted.bytes, kScriptFacts, settings);
            const auto good = answerDataFrame(kDataTypeSetting, scripted.bytes, kScriptFacts, plain);
            ASSERT_TRUE(good);
            // The script is a const char*, so it is wrapped in std::string to compare the
            // characters; == on two pointers would compare addresses.
            if (std::string(script) == "silent") {
                EXPECT_FALSE(answer);
            } else if (std::string(script) == "refused") {
                ASSERT_TRUE(answer);
                EXPECT_EQ((*answer)["error"], "refused");
                EXPECT_FALSE(answer->contains("packet_type")) << "no reader takes it for an answer";
                // The refusal has no packet_type at its top level but repeats it inside "request",
                // so a reader can still tell which packet was refused.
                EXPECT_EQ((*answer)["request"]["packet_type"], (*good)["packet_type"]);
            } else {
                ASSERT_TRUE(answer);
                json rest = *answer, expected = *good;
                // Some answers have no "msg" even from a healthy device, and an empty one is
                // expected only where the normal answer has one. Erasing a missing key does
                // nothing, so the comparison below works for both sorts.
                if (expected.contains("msg")) {
                    EXPECT_EQ(rest["msg"], "");
                }
                rest.erase("msg");
                expected.erase("msg");
                EXPECT_EQ(rest, expected);
            }
            // Every other kind is answered as it should be.
            for (const auto& other : everyKind()) {
                // Comparing by kind also skips the sister packets: with "recording" scripted, all
                // three recording packets are left out, since the script rightly changes them too.
                if (std::string(other.kind) == scripted.kind) continue;
                // Both devices are made anew for each packet. With shared settings, a change such
                // as "timezone=8;" would stay behind and could alter the answers that follow.
                MemorySettings fresh, reference;
                fresh.setValue(0, std::string("dataReply.") + scripted.kind, script);
                // The two answers are made one after the other, so a second may tick over between
                // them; the clock reading is removed from both for that reason.
                EXPECT_EQ(withoutClock(answerDataFrame(kDataTypeSetting, other.bytes, kScriptFacts, fresh)),
                          withoutClock(answerDataFrame(kDataTypeSetting, other.bytes, kScriptFacts, reference)))
                    << other.kind;
            }
        }
    }
}

// The order of precedence: a known script for the kind comes first, then the fault passed for the
// connection, then the normal answer. "refused" thus beats Silent, while "loud" is no script and
// lets Silent through; without a fault, "loud" leaves the normal answer.
TEST(DataReplyScriptTest, AScriptedKindWinsOverTheConnectionsFaultAndAnUnknownScriptDoesNot) {
    MemorySettings settings;
    settings.setValue(0, "dataReply.basic_info", "refused");
    const auto basic = words({0x4005, 1}, 8);
    EXPECT_EQ((*answerDataFrame(kDataTypeSetting, basic, kScriptFacts, settings, DataReplyFault::Silent))["error"], "refused");
    settings.setValue(0, "dataReply.basic_info", "loud");
    EXPECT_FALSE(answerDataFrame(kDataTypeSetting, basic, kScriptFacts, settings, DataReplyFault::Silent));
    const auto plain = answerDataFrame(kDataTypeSetting, basic, kScriptFacts, settings);
    ASSERT_TRUE(plain);
    EXPECT_EQ((*plain)["packet_type"], 5);
    // A channel's setting of that name scripts nothing: the whole device's does.
    MemorySettings channel;
    channel.setValue(1, "dataReply.basic_info", "silent");
    EXPECT_TRUE(answerDataFrame(kDataTypeSetting, basic, kScriptFacts, channel));
}

// The motion group's read scripted on its own: its set still answers; "motion" alone scripts both.
TEST(DataReplyScriptTest, TheMotionReadIsScriptedApartFromItsSet) {
    // dataPacketKind calls both of these packets "motion". "motion_read" is a further key that
    // concerns the read alone and is looked at before the shared one.
    const auto read = words({0xC6, 3}, 20);
    const auto set = packetWithText(words({0xC6, 2}, 20), "bMDEnable=1;");
    MemorySettings settings;
    settings.setValue(0, "dataReply.motion_read", "silent");
    EXPECT_FALSE(answerDataFrame(kDataTypeSetting, read, kScriptFacts, settings));
    EXPECT_TRUE(answerDataFrame(kDataTypeSetting, set, kScriptFacts, settings));
    // From here both keys are stored. The read stays silent by its own key, while the set, which
    // has none, falls to "motion" and is refused.
    settings.setValue(0, "dataReply.motion", "refused");
    EXPECT_FALSE(answerDataFrame(kDataTypeSetting, read, kScriptFacts, settings)) << "the read's own script wins";
    EXPECT_EQ((*answerDataFrame(kDataTypeSetting, set, kScriptFacts, settings))["error"], "refused");
    MemorySettings both;
    both.setValue(0, "dataReply.motion", "silent");
    EXPECT_FALSE(answerDataFrame(kDataTypeSetting, read, kScriptFacts, both));
    EXPECT_FALSE(answerDataFrame(kDataTypeSetting, set, kScriptFacts, both));
}

// A refused packet sets nothing.
TEST(DataReplyScriptTest, ARefusedChangeIsNotKept) {
    // The script lies under channel 0, but the flip value is looked for under channel 1. The
    // refusal must come before the packet is applied; otherwise the caller would be told no while
    // the picture setting had changed.
    MemorySettings settings;
    settings.setValue(0, "dataReply.flip", "refused");
    answerDataFrame(kDataTypeSetting, packetWithText(words({0x106, 2}, 20), "effect_flag=6;"), kScriptFacts, settings);
    EXPECT_FALSE(settings.value(1, "effect_flag"));
}

TEST(DataReplyScriptTest, EveryAnswerCarriesItsThreeExtendArguments) {
    for (const auto& packet : everyKind()) {
        MemorySettings settings;
        const auto answer = answerDataFrame(kDataTypeSetting, packet.bytes, kScriptFacts, settings);
        ASSERT_TRUE(answer) << packet.kind;
        // An answer with "error" need not carry the arguments, so it is passed over here.
        if (answer->contains("error")) continue;
        for (const char* name : {"extend_arg1", "extend_arg2", "extend_arg3"}) {
            // The ASSERT stops before the lookup below: operator[] with a missing key on a const
            // json object is undefined behaviour. The values must be JSON integers, so the text
            // "0" would not do.
            ASSERT_TRUE(answer->contains(name)) << packet.kind << " " << name;
            EXPECT_TRUE((*answer)[name].is_number_integer()) << packet.kind << " " << name;
        }
    }
}

// A restart's "msg" is present and empty, which differs from an answer that has no "msg" at all.
// Its extend_type repeats the second word of the packet, 0xA0.
TEST(DataReplyScriptTest, ARestartAnswersAnEmptyTextAndItsDelayIsScripted) {
    MemorySettings settings;
    const auto answer = answerDataFrame(kDataTypeSetting, words({0x26, 0xA0}, 20), kScriptFacts, settings);
    ASSERT_TRUE(answer);
    EXPECT_EQ((*answer)["msg"], "");
    EXPECT_EQ((*answer)["extend_type"], 0xA0);
    struct Case {
        std::optional<std::string> stored;
        int milliseconds;
    };
    // The whole text has to be a number: "12ms" is not read as 12 but gives the default, as do an
    // empty text and no setting at all. Numbers out of range are pulled to the nearest end, so
    // "-4" gives 0 and "999999999" the longest delay.
    for (const Case& item : std::vector<Case>{{std::nullopt, kDefaultRestartMilliseconds},
                                              {"0", 0},
                                              {"1500", 1500},
                                              {"-4", 0},
                                              {"999999999", kLongestRestartMilliseconds},
                                              {"12ms", kDefaultRestartMilliseconds},
                                              {"", kDefaultRestartMilliseconds}}) {
        MemorySettings scripted;
        // Nothing is stored for the nullopt row, which keeps the missing setting apart from the
        // row that stores an empty text.
        if (item.stored) scripted.setValue(0, "restartMilliseconds", *item.stored);
        EXPECT_EQ(restartMilliseconds(scripted), item.milliseconds) << item.stored.value_or("(none)");
    }
}

}  // namespace ReplyScriptTest
