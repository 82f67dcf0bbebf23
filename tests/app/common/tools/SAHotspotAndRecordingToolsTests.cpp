#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SystemConfiguration/CaptiveNetwork.h"
#include "common/tools/SAHotspotTools.h"
#include "common/tools/SARecordingFileTools.h"

namespace {

TEST(SAHotspotToolsTest, OnlyTheSerialsOwnHotspotMatches) {
    struct Case {
        std::optional<std::string> wifi;
        const char* serial;
        bool match;
    } cases[] = {
        {"ZUD-A-NBV100000001", "NBV100000001", true},
        {"ZUD-A-NBV100000001", "NBV100000002", false},
        {"ZUD-A-NBV1000000011", "NBV100000001", false},
        {"zud-a-NBV100000001", "NBV100000001", false},
        {"NBV100000001", "NBV100000001", false},
        {"ZUD-A-", "", false},
        {std::nullopt, "NBV100000001", false},
        {"HomeWifi", "NBV100000001", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wifi.value_or("(none)") + " / " + c.serial);
        CNResetForTesting();
        CNSetSupportedInterfaces(NSArray{"en0"});
        CNSetCurrentNetworkInfo("en0", c.wifi ? std::optional<NSDictionary>(NSDictionary{{kCNNetworkInfoKeySSID, *c.wifi}})
                                              : std::nullopt);
        EXPECT_EQ(SAHotspotTools::isOnHotspotOfDevice(c.serial), c.match);
    }
    CNResetForTesting();
    EXPECT_EQ(SAHotspotTools::hotspotNameOfDevice("NBV1"), "ZUD-A-NBV1");
}

TEST(SARecordingFileToolsTest, OnlyFilesOfTheStartedFolderAndPrefixAreOwn) {
    const std::string start = "/home/u/Video/rec_20240517_0830";
    struct Case {
        const char* file;
        bool own;
    } cases[] = {
        {"/home/u/Video/rec_20240517_0830.mp4", true},
        {"/home/u/Video/./rec_20240517_0830_1.mp4", true},
        {"/home/u/Video/rec_20240517_0830", false},         // the prefix alone
        {"/home/u/Video/rec_20240517_0830.txt", false},
        {"/home/u/Video/other.mp4", false},
        {"/home/u/rec_20240517_0830.mp4", false},
        {"/home/u/Video/sub/rec_20240517_0830.mp4", false},
        {"/home/u/Video/../Video2/rec_20240517_0830.mp4", false},
        {"rec_20240517_0830.mp4", false},                   // relative
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(SARecordingFileTools::isOwnRecording(c.file, start), c.own) << c.file;
    EXPECT_FALSE(SARecordingFileTools::isOwnRecording("/home/u/Video/rec.mp4", ""));
    EXPECT_FALSE(SARecordingFileTools::isOwnRecording(std::string("/home/u/Video/rec_20240517_0830\0.mp4", 37), start));
}

}  // namespace
