// The simulated first-generation camera's SD card: the card's state from the recording or as a test stores it,
// the sizes, an old device that tells no picture quality, and how long a format's answer waits.
#include "DataChannel.h"
#include "DataPacketTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace SdCardAnswers {

using namespace LocalCloud;
using DataPacketTest::MemorySettings;
using DataPacketTest::words;

// The card's values are stored under this channel, while oldDevice and formatAfterFrames are
// stored under channel 0 and count for the whole device.
constexpr int kChannel = 1;

DeviceFacts camera() { return {"NBV100000001", "Front door", "IPC", 1, kChannel, "Front door", true, 8}; }

// The text follows the words directly, without a terminating zero.
std::vector<uint8_t> texted(std::vector<uint8_t> head, const std::string& text) {
    head.insert(head.end(), text.begin(), text.end());
    return head;
}

// The items of an answer's "msg", as the application splits them.
std::map<std::string, std::string> itemsOf(const nlohmann::json& answer) {
    std::map<std::string, std::string> found;
    if (!answer.contains("msg") || !answer["msg"].is_string()) return found;
    const std::string text = answer["msg"];
    size_t at = 0;
    while (true) {
        const size_t end = text.find(';', at);
        // An item counts only once its semicolon is there: "a=1;b=2" gives a and drops b.
        if (end == std::string::npos) break;
        const size_t equals = text.find('=', at);
        // The equals sign must lie before this item's end, or an item without one would borrow
        // that of the next: in "x;a=1;" the x is skipped and a is still found. The first equals
        // sign divides name from value, and a repeated name keeps its last value.
        if (equals != std::string::npos && equals < end) found[text.substr(at, equals - at)] = text.substr(equals + 1, end - equals - 1);
        at = end + 1;
    }
    return found;
}

class SdCardAnswersTest : public testing::Test {
protected:
    // The camera's facts are made anew for each packet, so whatever one packet changes for the
    // next one is carried by the settings. This is why the order of the calls within a test
    // matters.
    std::map<std::string, std::string> ask(const std::vector<uint8_t>& packet) {
        return itemsOf(answerDataPacket(packet, camera(), settings));
    }
    std::map<std::string, std::string> card() { return ask(words({0x66, 1}, 20)); }
    std::map<std::string, std::string> basic() { return ask(words({0x4005, 1})); }
    MemorySettings settings;
};

TEST_F(SdCardAnswersTest, TheCardsStateFollowsTheRecording) {
    // A fresh camera records continuously: its card is in use.
    auto answer = card();
    // at() throws for a missing item, so an item left out of the answer fails the test as well.
    EXPECT_EQ(answer.at("nStorage"), "1");
    EXPECT_EQ(answer.at("nTotalSize"), "30528");
    EXPECT_EQ(answer.at("nStatus"), "3");
    // Second word 3 stops the recording, and the card's state is asked for again to see it follow.
    ask(words({0x66, 3}, 20));
    EXPECT_EQ(card().at("nStatus"), "4") << "stopped: free";
    ask(texted(words({0x66, 7}, 20), "storageMode=2;"));
    EXPECT_EQ(card().at("nStatus"), "3") << "recording on alarm";
    // The same command as two lines below, where it carries no text and switches recording on.
    // Here the text decides, and with both flags at 0 nothing records.
    ask(texted(words({0x66, 2}, 20), "bRecEnable=0;bRecAlarmEnable=0;"));
    EXPECT_EQ(card().at("nStatus"), "4");
    ask(words({0x66, 2}, 20));
    EXPECT_EQ(card().at("nStatus"), "3") << "recording again, told without text";
}

TEST_F(SdCardAnswersTest, AStoredStateAndSizesAreWhatTheCardTells) {
    // Nothing else is stored, so the state worked out from the recording would be 3 each time.
    // That the other values come back shows that a stored state goes before it.
    for (const char* status : {"0", "1", "2", "3", "4"}) {
        settings.values[{kChannel, "nStatus"}] = status;
        EXPECT_EQ(card().at("nStatus"), status);
    }
    settings.values[{kChannel, "nStorage"}] = "0";
    settings.values[{kChannel, "nTotalSize"}] = "0";
    // Seven used out of a total of 0 is told just as it is stored; the sizes are not compared with
    // each other.
    settings.values[{kChannel, "nUsedSize"}] = "7";
    const auto answer = card();
    EXPECT_EQ(answer.at("nStorage"), "0");
    EXPECT_EQ(answer.at("nTotalSize"), "0");
    EXPECT_EQ(answer.at("nUsedSize"), "7");
    // A format empties the card whatever was stored.
    EXPECT_EQ(itemsOf(answerDataPacket(words({0x66, 6}, 20), camera(), settings)).at("nUsedSize"), "0");
}

TEST_F(SdCardAnswersTest, AnOldDeviceTellsNoPictureQuality) {
    EXPECT_EQ(basic().at("MobileQuality"), "1");
    // Stored under channel 0, although the packets are answered for channel 1.
    settings.values[{0, "oldDevice"}] = "1";
    const auto old = basic();
    // Counted and not read with at(), since here the item has to be missing.
    EXPECT_EQ(old.count("MobileQuality"), 0u);
    EXPECT_EQ(old.at("DeviceName"), "Front door");
    EXPECT_EQ(old.at("effect_flag"), "0") << "the item before it stays";
    EXPECT_EQ(old.at("bRecEnable"), "1") << "the item after it stays";
    // It records or stops on packets without text.
    ask(words({0x66, 3}, 20));
    EXPECT_EQ(basic().at("bRecEnable"), "0");
    ask(words({0x66, 2}, 20));
    EXPECT_EQ(basic().at("bRecEnable"), "1");
    EXPECT_EQ(card().at("nStatus"), "3");
}

TEST_F(SdCardAnswersTest, OnlyAFormatWaitsForTheStoredNumberOfFrames) {
    const auto format = words({0x66, 6}, 20);
    EXPECT_EQ(dataAnswerAfterFrames(kDataTypeSetting, format, settings), 0) << "at once unless told";
    // Leading digits are read and the rest is ignored, so "12x" waits 12 frames, while "x" has no
    // digits and gives 0, an answer at once.
    const struct {
        const char* stored;
        int frames;
    } cases[] = {{"75", 75}, {"0", 0}, {"x", 0}, {"12x", 12}, {"", 0}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.stored);
        settings.values[{0, "formatAfterFrames"}] = item.stored;
        EXPECT_EQ(dataAnswerAfterFrames(kDataTypeSetting, format, settings), item.frames);
        EXPECT_EQ(dataAnswerAfterFrames(0, format, settings), item.frames) << "a client that names no data type";
    }
    // With 75 stored, a 0 below can only mean that the packet was not taken for a format. The
    // packets differ from it in the second word, in the first word, in the data type, or by ending
    // after the first word.
    settings.values[{0, "formatAfterFrames"}] = "75";
    EXPECT_EQ(dataAnswerAfterFrames(kDataTypeSetting, words({0x66, 1}, 20), settings), 0);
    EXPECT_EQ(dataAnswerAfterFrames(kDataTypeSetting, words({0x86, 6}, 20), settings), 0);
    EXPECT_EQ(dataAnswerAfterFrames(kDataTypeSetting, words({0x4005, 6}), settings), 0);
    EXPECT_EQ(dataAnswerAfterFrames(kDataTypePanTilt, format, settings), 0);
    EXPECT_EQ(dataAnswerAfterFrames(kDataTypeSetting, words({0x66}), settings), 0) << "too short to be one";
}

}  // namespace SdCardAnswers
