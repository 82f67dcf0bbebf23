// The album listing that the picture viewer's saved-state test reads: day folders with their names, newest
// first, videos only below "SASS_Video", and paths that would leave Documents giving nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "Foundation/NSFileManager.h"
#include "media/SAPhotoOperationHelper.h"
#include "support/TestSupport.h"

namespace {

// Builds a small album below a temporary home and checks what the listing helper returns for it,
// then checks its two sort orders on bare names. touch() makes one-byte files with their parent
// folders, so the listing can depend only on names and places, not on picture data.
void touch(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(SAPhotoOperationHelper, ListsTheAlbumByDay) {
    // Has to come before the Documents lookup, which then points into the temporary home; it also
    // has to live until the end of the test.
    NimbravaTest::ScopedTemporaryHome home;
    const auto documents = std::filesystem::path(NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front());
    const auto capture = documents / "u1" / "SASS_Capture";
    touch(capture / "20240517" / "P1715900000.png");
    touch(capture / "20240517" / "P1715990000.png");
    touch(capture / "20240518" / "SN2024051808snap.jpg");
    std::filesystem::create_directories(capture / "20240519");  // an empty day is absent
    touch(capture / "loose.png");                                // a file at the day level lists nothing
    touch(documents / "u1" / "SASS_Video" / "20240517" / "V1715900000.mp4");
    touch(documents / "u1" / "SASS_Video" / "20240517" / "note.txt");

    const auto days = SAPhotoOperationHelper::getAllFileNamesWithPath("u1/SASS_Capture");
    // Three day folders and a loose file exist, but only the two days that hold pictures come
    // back.
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days.at("20240517"), (std::vector<std::string>{"P1715990000.png", "P1715900000.png"})) << "newest first";
    EXPECT_EQ(days.at("20240518"), std::vector<std::string>{"SN2024051808snap.jpg"});
    const auto videos = SAPhotoOperationHelper::getAllFileNamesWithPath("u1/SASS_Video");
    ASSERT_EQ(videos.size(), 1u);
    EXPECT_EQ(videos.at("20240517"), std::vector<std::string>{"V1715900000.mp4"});
    // The paths are taken below Documents. "u1/../.." climbs one step above it although it starts
    // with a real folder, so checking the first part alone would not do.
    for (const char* bad : {"", "/etc", "u1/../..", "../u1/SASS_Capture", "u1/SASS_Capture/../../.."})
        EXPECT_TRUE(SAPhotoOperationHelper::getAllFileNamesWithPath(bad).empty()) << bad;
    EXPECT_TRUE(SAPhotoOperationHelper::getAllFileNamesWithPath("nobody/SASS_Capture").empty());
}

TEST(SAPhotoOperationHelper, DayAndFileOrders) {
    // Days sort downwards by their digits: "2024-05-17" counts as 20240517 and comes before
    // 20240101. The eleven-digit name is too large for 32 bits and still sorts first, and a name
    // without digits goes last.
    EXPECT_EQ(SAPhotoOperationHelper::sortPhotoForDayArr({"20240101", "2024-05-17", "x", "20231231", "99999999999"}),
              (std::vector<std::string>{"99999999999", "2024-05-17", "20240101", "20231231", "x"}));
    // Files sort by the number in the name, here 300, 25.5 and 10, with the leading letter
    // ignored. Plain text order would put "name.png" first and "P10.png" before "25.5.jpg".
    EXPECT_EQ(SAPhotoOperationHelper::sortPhotoArr({"P10.png", "V300.mp4", "25.5.jpg", "name.png"}),
              (std::vector<std::string>{"V300.mp4", "25.5.jpg", "P10.png", "name.png"}));
}

}  // namespace
