// The older generation's stream checks, text readers, cloud numbers and helpers.
#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSLocale.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "network/devicelink/QZCNimbravaNetworkGeneralHelper.h"

namespace {

using Helper = QZCNimbravaNetworkGeneralHelper;
using HelperItems = Helper::Items;

std::shared_ptr<Helper> helper() { return Helper::shareQZCNimbravaNetworkGeneralHelper(); }

// Writes the lowest byte first: 1280 is 0x500 and becomes 00 05 00 00. There is no bounds check,
// so the vector must already reach at + 4 bytes.
void put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * i));
}

// Builds the smallest extended header, 96 bytes: width at 6, height at 10, the mark "NBX" at 34,
// the frame rate as a fraction at 50 and 52, and a total of 4500 frames at 62. The tests below
// rely on these offsets, so they must move together with the reader's.
std::vector<uint8_t> extendedHeader(uint32_t width, uint32_t height, uint16_t numerator, uint16_t denominator) {
    std::vector<uint8_t> bytes(96, 0);
    put32(bytes, 6, width);
    put32(bytes, 10, height);
    bytes[34] = 'N', bytes[35] = 'B', bytes[36] = 'X';
    bytes[40] = 7;  // codec
    // The 16-bit halves of the rate are stored low byte first too: 30000 is 0x7530, giving 0x30
    // and then 0x75.
    bytes[50] = uint8_t(numerator), bytes[51] = uint8_t(numerator >> 8);
    bytes[52] = uint8_t(denominator), bytes[53] = uint8_t(denominator >> 8);
    bytes[54] = 3;  // audio
    put32(bytes, 62, 4500);
    return bytes;
}

// Packs a start code into one word with 'Q' in the lowest byte, so kind 10 gives 0x0A535A51. The
// cast before the last shift keeps a kind of 128 or more out of the sign bit of int.
constexpr uint32_t kindWord(uint8_t kind) { return 'Q' | 'Z' << 8 | 'S' << 16 | uint32_t(kind) << 24; }

TEST(QZCNimbravaNetworkGeneralHelperTest, OneSharedInstance) { EXPECT_EQ(helper(), helper()); }

TEST(QZCNimbravaNetworkGeneralHelperTest, StreamHeaders) {
    const auto header = extendedHeader(1280, 720, 30000, 1001);
    EXPECT_TRUE(helper()->IsFILE_HEADER_EX(header.data(), header.size()));
    // The full buffer is there, only the stated size is one short, so the check must go by the
    // size it is given.
    EXPECT_FALSE(helper()->IsFILE_HEADER_EX(header.data(), 95)) << "shorter than a header";
    EXPECT_FALSE(helper()->IsFILE_HEADER_EX(nullptr, 200));
    auto unmarked = header;
    unmarked[35] = 'X';
    EXPECT_FALSE(helper()->IsFILE_HEADER_EX(unmarked.data(), unmarked.size()));

    const uint8_t start[] = {'Q', 'Z', 'S', 10};
    EXPECT_TRUE(helper()->isKindOfBufInStartCode(start, 4));
    EXPECT_FALSE(helper()->isKindOfBufInStartCode(start, 2)) << "never read past the size";
    // Here the mark starts at byte 2 and is followed by a space, so six bytes are needed. The
    // plain start code has its mark at byte 0 and does not match.
    const uint8_t nvr[] = {0, 0, 'Q', 'Z', 'S', ' '};
    EXPECT_TRUE(helper()->checkDeviceIsNvrDevice(nvr, 6));
    EXPECT_FALSE(helper()->checkDeviceIsNvrDevice(nvr, 5));
    EXPECT_FALSE(helper()->checkDeviceIsNvrDevice(start, 4));

    // Kind 10 is accepted from the word alone. Kind 4 is not, and then the buffer decides: nothing
    // gives false, an extended header gives true.
    EXPECT_TRUE(helper()->checkConnectVideoInExistStartCode(kindWord(10), nullptr, 0));
    EXPECT_FALSE(helper()->checkConnectVideoInExistStartCode(kindWord(4), nullptr, 0));
    EXPECT_TRUE(helper()->checkConnectVideoInExistStartCode(kindWord(4), header.data(), header.size()));

    for (uint8_t kind : {4, 9}) EXPECT_FALSE(helper()->checkConnectDeviceEncodModel(kindWord(kind))) << int(kind);
    for (uint8_t kind : {0, 1, 10}) EXPECT_TRUE(helper()->checkConnectDeviceEncodModel(kindWord(kind))) << int(kind);
    // A bare 9 has no "QZS" in its lower bytes, so it is refused whatever its kind byte says.
    EXPECT_FALSE(helper()->checkConnectDeviceEncodModel(9));
    const uint8_t notH264[] = {'Q', 'Z', 'S', 9};
    EXPECT_FALSE(helper()->checkVideoDataIsH264(notH264, 4));
    // With three bytes the kind cannot be read, and the answer falls back to H.264.
    EXPECT_TRUE(helper()->checkVideoDataIsH264(notH264, 3));
}

TEST(QZCNimbravaNetworkGeneralHelperTest, FrameRatesAndCounts) {
    // 50 over 2 is 25, the same as the fallback rate, so audio 3 and codec 7 are what show that
    // the header was read.
    const auto header = extendedHeader(1280, 720, 50, 2);
    int audio = -1, codec = -1;
    EXPECT_DOUBLE_EQ(helper()->getPlayVideoframeFrate(0, header.data(), header.size(), &audio, &codec), 25.0);
    EXPECT_EQ(audio, 3);
    EXPECT_EQ(codec, 7);
    const auto film = extendedHeader(1, 1, 24000, 1001);
    EXPECT_NEAR(helper()->getPlayVideoframeFrate(0, film.data(), film.size(), nullptr, nullptr), 23.976, 0.001);
    // A start code of kind 10 in the first argument takes precedence: the rate is 25 although the
    // header says 24000/1001, about 23.976.
    EXPECT_DOUBLE_EQ(helper()->getPlayVideoframeFrate(kindWord(10), film.data(), film.size(), nullptr, nullptr), 25);
    EXPECT_DOUBLE_EQ(helper()->getPlayVideoframeFrate(0, nullptr, 0, nullptr, nullptr), 25);
    // A zero in either half of the fraction gives 25, so there is no division by zero and no rate
    // of 0 for a player to wait on.
    const auto noDenominator = extendedHeader(1, 1, 30, 0);
    EXPECT_DOUBLE_EQ(helper()->getPlayVideoframeFrate(0, noDenominator.data(), 96, nullptr, nullptr), 25);
    const auto noNumerator = extendedHeader(1, 1, 0, 1);
    EXPECT_DOUBLE_EQ(helper()->getPlayVideoframeFrate(0, noNumerator.data(), 96, nullptr, nullptr), 25);

    int width = -1, height = -1;
    double rate = 0;
    EXPECT_EQ(helper()->getRemotePlaybackTotalFrameAndframeFrate(film.data(), film.size(), &width, &height, &rate),
              4500);
    EXPECT_EQ(width, 1);
    EXPECT_NEAR(rate, 23.976, 0.001);
    // At 13 bytes this is long enough for the plain layout, but the leading start code keeps the
    // nines from being read as sizes. The outputs are reset to 0, 0 and 25, not left at their
    // former values.
    const uint8_t start[] = {'Q', 'Z', 'S', 1, 9, 9, 9, 9, 9, 9, 9, 9, 9};
    EXPECT_EQ(helper()->getRemotePlaybackTotalFrameAndframeFrate(start, sizeof start, &width, &height, &rate), 0);
    EXPECT_EQ(width, 0);
    EXPECT_EQ(height, 0);
    EXPECT_DOUBLE_EQ(rate, 25);
    // The plain layout is three 32-bit words, width, height and total frames, so 12 bytes are the
    // least that give a total.
    std::vector<uint8_t> plain(12, 0);
    put32(plain, 0, 640), put32(plain, 4, 360), put32(plain, 8, 99);
    EXPECT_EQ(helper()->getRemotePlaybackTotalFrameAndframeFrate(plain.data(), 12, &width, &height, &rate), 99);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 360);
    EXPECT_EQ(helper()->getRemotePlaybackTotalFrameAndframeFrate(plain.data(), 11, &width, &height, &rate), 0);
    EXPECT_EQ(helper()->getRemotePlaybackTotalFrameAndframeFrate(plain.data(), 4, &width, &height, &rate), 0);
    EXPECT_EQ(width, 0) << "too short for the two words";
}

// A legal number is a short run of letters, four pass and five do not, then digits without a
// leading zero, up to 2147483647. One more, 2147483648, is refused.
TEST(QZCNimbravaNetworkGeneralHelperTest, CloudNumbers) {
    struct Case {
        const char* text;
        bool legal;
    };
    for (const Case& item :
         {Case{"A1", true}, Case{"abcd2147483647", true}, Case{"QMV123", true}, Case{"1ABC", false},
          Case{"ABCDE1", false}, Case{"AB0123", false}, Case{"AB2147483648", false}, Case{"AB", false}, Case{"", false},
          Case{"AB12345678901", false}, Case{"AB 12", false}, Case{"AB12x", false}})
        EXPECT_EQ(helper()->predicateQMVIsLegal(item.text), item.legal) << item.text;

    std::string group;
    long long number = -1;
    // Splitting is more lenient than the check above: leading zeros are dropped, so "QMV00123"
    // gives "QMV" and 123.
    helper()->getQmvGroupStrAndQmvNumberByQmvNumberString("QMV00123", &group, &number);
    EXPECT_EQ(group, "QMV");
    EXPECT_EQ(number, 123);
    // Empty text overwrites both outputs, so no group or number is left from the call before.
    helper()->getQmvGroupStrAndQmvNumberByQmvNumberString("", &group, &number);
    EXPECT_EQ(group, "");
    EXPECT_EQ(number, 0);

    EXPECT_TRUE(helper()->judgeLegalWithPredicateString("[a-z]+[0-9]", "abc1"));
    EXPECT_FALSE(helper()->judgeLegalWithPredicateString("[a-z]+", "abc1")) << "the whole text";
    // A pattern that does not compile counts as no match and must not throw out of the helper.
    EXPECT_FALSE(helper()->judgeLegalWithPredicateString("([", "abc"));
}

TEST(QZCNimbravaNetworkGeneralHelperTest, ItemTexts) {
    // The byte FF never occurs in UTF-8. The first reader drops such an item, while the second
    // keeps its name with an empty value.
    EXPECT_EQ(helper()->convertpBufferToMDictionary("a=1;b=\xFF;"), (HelperItems{{"a", "1"}}));
    EXPECT_EQ(helper()->convertpBufferNoUtf8ToMDictionary("a=1;b=\xFF;"), (HelperItems{{"a", "1"}, {"b", ""}}));

    struct Find {
        const char* text;
        const char* key;
        const char* value;
    };
    // The key is looked for in the text, not compared with whole names: in "xa=1;a=2;" the key "a"
    // first meets the end of "xa" and gives "1". A value without its closing semicolon gives an
    // empty text, as does an empty key.
    for (const Find& item : {Find{"a=1;b=2;", "b", "2"}, Find{"xa=1;a=2;", "a", "1"}, Find{"a=1;", "c", ""},
                             Find{"a=1", "a", ""}, Find{"a=1;", "", ""}, Find{"b=\xFF;", "b", ""}})
        EXPECT_EQ(helper()->findBufferInExitValueToByKey(item.text, item.key), item.value) << item.text;

    // The accounts come in one flat text; when the name "a" comes round again, a new account
    // begins.
    EXPECT_EQ(helper()->convertAccountBufferToArray("a=1;b=2;a=3;"),
              (std::vector<HelperItems>{{{"a", "1"}, {"b", "2"}}, {{"a", "3"}}}));
    // An unreadable value is kept as empty, so the first account still counts and the second keeps
    // its place.
    EXPECT_EQ(helper()->convertAccountBufferToArray("user=\xFF;user=b;"),
              (std::vector<HelperItems>{{{"user", ""}}, {{"user", "b"}}}));
    EXPECT_TRUE(helper()->convertAccountBufferToArray("").empty());
    EXPECT_TRUE(helper()->checkBufferIslegal("x"));
    EXPECT_FALSE(helper()->checkBufferIslegal(""));
}

TEST(QZCNimbravaNetworkGeneralHelperTest, TheCloudNumberList) {
    const std::string path = helper()->getDocumentpathAtFileName("qmvnumber.md");
    EXPECT_EQ(NSString::lastPathComponent(path), "qmvnumber.md");
    // Removes a list left by an earlier run, since the file is appended to and old entries would
    // change the result.
    std::remove(path.c_str());
    EXPECT_EQ(helper()->qmvNumberWithLog(), "");
    EXPECT_FALSE(helper()->checkQmvNumberIsInQmvNumbers("QMV1"));

    // The mode creates the file if needed, puts each write at the end and also allows reading.
    std::FILE* file = std::fopen(path.c_str(), "a+");
    ASSERT_TRUE(file);
    helper()->writeQmvNumberHandleDataToFile("QMV1", file);
    helper()->writeQmvNumberHandleDataToFile("qmv1", file);  // already there, case aside
    helper()->writeQmvNumberHandleDataToFile("AB22", file);
    helper()->writeQmvNumberHandleDataToFile("A|B", file);  // would make two entries
    // Closing flushes the buffered entries; the checks below open the list by its path and might
    // otherwise miss them.
    std::fclose(file);
    EXPECT_EQ(helper()->qmvNumberWithLog(), "QMV1|AB22|");
    EXPECT_TRUE(helper()->checkQmvNumberIsInQmvNumbers("qmv1"));
    // Whole entries are compared, so the beginning of "QMV1" is not a match.
    EXPECT_FALSE(helper()->checkQmvNumberIsInQmvNumbers("QMV"));

    // The queued writes open no file.
    for (int kind = 0; kind <= 4; ++kind) helper()->writeDataToFile("ZZ9", kind);
    // Without this wait the comparison could run before the queued writes and would prove nothing.
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(helper()->qmvNumberWithLog(), "QMV1|AB22|");
    std::remove(path.c_str());
}

TEST(QZCNimbravaNetworkGeneralHelperTest, DatesPathsAndLanguage) {
    const auto date = helper()->strHoursConvertDateHours("07:45");
    ASSERT_TRUE(date);
    EXPECT_EQ(helper()->DateHoursConvertStrHours(*date), "07:45");
    EXPECT_FALSE(helper()->strHoursConvertDateHours("later"));

    EXPECT_EQ(helper()->getAppTempPath(), NSTemporaryDirectory());
    const std::string video = helper()->getRandomVideoTempLocalPath();
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // temporary directory is a prefix.
    EXPECT_EQ(video.rfind(NSString::stringByStandardizingPath(NSTemporaryDirectory()), 0), 0u) << video;
    EXPECT_EQ(NSString::pathExtension(video), "mp4");

    EXPECT_EQ(helper()->modifyDeviceConnectInfo("NBV1", "admin", "pw", "Hall"), -5);
}

// Only the first preferred language counts: simplified Chinese gives 1, traditional 2, German 3
// and the rest 0. That is why "en-US" followed by "zh-Hans" gives 0.
TEST(QZCNimbravaNetworkGeneralHelperTest, TheLanguageByTheFirstPreferredOne) {
    const auto kept = NSLocale::preferredLanguages();
    struct Case {
        std::vector<std::string> languages;
        int want;
    };
    for (const Case& item : {Case{{"zh-Hans-CN", "en"}, 1}, Case{{"zh-Hant-TW"}, 2}, Case{{"de-DE"}, 3},
                             Case{{"en-US", "zh-Hans"}, 0}, Case{{"fr"}, 0}}) {
        // The list is shared by the whole process, so it is put back after the loop; the check is
        // an EXPECT, which lets a failure still reach that line.
        NSLocale::setPreferredLanguages(item.languages);
        EXPECT_EQ(helper()->judgeAPPSystemLanguage(), item.want) << item.languages.front();
    }
    NSLocale::setPreferredLanguages(kept);
}

}  // namespace
