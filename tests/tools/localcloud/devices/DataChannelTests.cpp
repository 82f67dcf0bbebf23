// The data channel's answers to first-generation setting packets, as bytes in and JSON out.
#include "DataChannel.h"

#include <gtest/gtest.h>

#include <map>
#include <random>

using namespace LocalCloud;
using nlohmann::json;

namespace {

std::vector<uint8_t> words(std::initializer_list<uint32_t> values, size_t size = 0) {
    std::vector<uint8_t> bytes;
    for (uint32_t value : values)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(value >> shift));
    if (size) bytes.resize(size, 0);
    return bytes;
}

// The items of a reply's text as the application's reader splits them: a key up to "=", a value up to ";",
// an item without its ";" dropped.
std::map<std::string, std::string> items(const std::string& text) {
    std::map<std::string, std::string> result;
    size_t position = 0;
    while (position < text.size()) {
        const size_t equals = text.find('=', position);
        if (equals == std::string::npos) break;
        const size_t end = text.find(';', equals);
        if (end == std::string::npos) break;
        result[text.substr(position, equals - position)] = text.substr(equals + 1, end - equals - 1);
        position = end + 1;
    }
    return result;
}

DeviceFacts facts() {
    return {"NBV200000002", "Warehouse NVR", "NVR", 4, 3, "Channel 3", true, -5};
}

TEST(DataChannelTest, HeaderWordsSplitIntoTypeCountAndId) {
    struct Case {
        uint32_t word;
        int type, count, id;
    };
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
    const std::vector<uint8_t> request = {0x05, 0x40, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    const json answer = answerDataPacket(request, facts());
    EXPECT_EQ(answer["packet_type"], 5);
    EXPECT_EQ(answer["packet_count"], 0);
    EXPECT_EQ(answer["packet_id"], 2);
    EXPECT_EQ(answer["extend_type"], 1);
    EXPECT_FALSE(answer.contains("error"));
    ASSERT_TRUE(answer["msg"].is_string());
    const std::string text = answer["msg"];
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
    odd.name = std::string("Gate;bSntp=0=1\0end", 18);
    odd.channelName = "Yard; back";
    const auto values = items(answerDataPacket(words({0x4005, 1}), odd)["msg"]);
    EXPECT_EQ(values.at("DeviceName"), "Gate,bSntp=0=1end");
    EXPECT_EQ(values.at("ChannelName"), "Yard, back");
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
    std::vector<uint8_t> password = words({0x86, 6, 4}, 92);
    const std::string text = "timezone=-5;bSntp=1;";
    std::vector<uint8_t> shortForm = words({3});
    shortForm.insert(shortForm.end(), text.begin(), text.end());
    shortForm.resize(shortForm.size() + 16, 0);
    const Case cases[] = {
        {"password change", password, 6, 4, 0},
        {"SD-card information", words({0x66, 1}, 20), 6, 3, 0},
        {"restart", words({0x26, 0xA0}, 20), 6, 1, 0},
        {"short form with items", shortForm, 3, 0, 0},
        {"device time, short form", words({10}), 10, 0, 0},
        {"basic information of another extend type", words({0x4005, 2}), 5, 0, 2},
        {"type 5 of another id", words({0x0005, 1}), 5, 0, 0},
        {"a pan-tilt word", {0x03, 0x00, 0x00, 0xC8}, 3, 0, 0x64000},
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
    EXPECT_EQ(answerDataPacket(password, facts())["request"]["extend_type"], 6);
}

TEST(DataChannelTest, MalformedPacketsGetAnErrorAnswer) {
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
    };
    const Case cases[] = {
        {"empty", {}},
        {"three bytes", {0x05, 0x40, 0x00}},
        {"basic information without its extend type", words({0x4005})},
        {"longer than the largest packet", std::vector<uint8_t>(kDataPacketLimit + 1, 0)},
    };
    for (const Case& item : cases) {
        const json answer = answerDataPacket(item.packet, facts());
        EXPECT_EQ(answer["error"], "malformed") << item.name;
        EXPECT_TRUE(answer["message"].is_string()) << item.name;
        EXPECT_FALSE(answer.contains("packet_type")) << item.name;
    }
    EXPECT_EQ(answerDataPacket(words({0x66}, kDataPacketLimit), facts())["error"], "unsupported");
}

TEST(DataChannelTest, RandomBytesAlwaysGetOneObject) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 3000; ++round) {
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
        EXPECT_NE(answer.contains("error"), answer.contains("packet_type"));
        EXPECT_NO_THROW(answer.dump());
    }
}

}  // namespace
