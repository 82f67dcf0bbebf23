// A faulty first-generation device as tests script it: setting packets answered with an empty "msg", or not
// answered at all; refusals and answers without items stay as they are.
#include "DataChannel.h"
#include "DataPacketTestSupport.h"

#include <gtest/gtest.h>

using namespace LocalCloud;
using nlohmann::json;

namespace {

using DataPacketTest::MemorySettings;

const DeviceFacts kFacts{"NBV100000001", "Front door", "IPC", 1, 1, "Channel 1", true, 0};

// The basic-information request and an alarm setting with its items.
std::vector<uint8_t> basicInformation() { return DataPacketTest::words({0x4005, 1}, 8); }

std::vector<uint8_t> alarmSet(const std::string& text) {
    auto bytes = DataPacketTest::words({0xE6, 2}, 20);
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

TEST(DataReplyFaultTest, AnEmptyMsgKeepsTheAnswersHeaderAndLosesOnlyItsItems) {
    for (const auto& packet : {basicInformation(), DataPacketTest::words({0x66, 1}, 20), alarmSet("bAlarmEnable=1;")}) {
        MemorySettings plain, faulty;
        const auto good = answerDataFrame(kDataTypeSetting, packet, kFacts, plain);
        const auto empty = answerDataFrame(kDataTypeSetting, packet, kFacts, faulty, DataReplyFault::EmptyMsg);
        ASSERT_TRUE(good && empty);
        ASSERT_TRUE(good->contains("msg"));
        EXPECT_FALSE((*good)["msg"].get<std::string>().empty());
        EXPECT_EQ((*empty)["msg"], "");
        json rest = *empty, expected = *good;
        rest.erase("msg");
        expected.erase("msg");
        EXPECT_EQ(rest, expected);
        // What the packet set, the device keeps all the same.
        EXPECT_EQ(faulty.values, plain.values);
    }
}

TEST(DataReplyFaultTest, AnAnswerWithoutItemsAndARefusalStayAsTheyAre) {
    MemorySettings settings;
    const auto clock = DataPacketTest::words({10}, 8);
    const auto taken = answerDataFrame(kDataTypeSetting, clock, kFacts, settings, DataReplyFault::EmptyMsg);
    ASSERT_TRUE(taken);
    EXPECT_FALSE(taken->contains("msg"));
    const auto refused = answerDataFrame(kDataTypeSetting, DataPacketTest::words({0x4005, 2}), kFacts, settings, DataReplyFault::EmptyMsg);
    ASSERT_TRUE(refused);
    EXPECT_EQ((*refused)["error"], "unsupported");
    EXPECT_FALSE(refused->contains("msg"));
}

TEST(DataReplyFaultTest, ASilentDeviceAnswersAndSetsNothing) {
    MemorySettings settings;
    EXPECT_FALSE(answerDataFrame(kDataTypeSetting, basicInformation(), kFacts, settings, DataReplyFault::Silent));
    EXPECT_FALSE(answerDataFrame(0, basicInformation(), kFacts, settings, DataReplyFault::Silent));
    EXPECT_FALSE(answerDataFrame(kDataTypeSetting, alarmSet("bAlarmEnable=1;"), kFacts, settings, DataReplyFault::Silent));
    EXPECT_TRUE(settings.values.empty());
    // Another data type is not a setting packet: still refused.
    const auto other = answerDataFrame(7, basicInformation(), kFacts, settings, DataReplyFault::Silent);
    ASSERT_TRUE(other);
    EXPECT_EQ((*other)["error"], "unsupported");
}

}  // namespace
