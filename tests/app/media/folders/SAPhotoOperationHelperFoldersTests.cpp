// The album's folders on a real test home: the listing by day and its two orders, clearing and collecting,
// folders made on demand, covers decoded anew on each call, and names from outside refused before they
// become paths.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "AlbumHomeTest.h"
#include "UIKit/UIImage.h"
#include "common/tools/SAVideoTool.h"
#include "media/SAFileMediaModel.h"
#include "media/SAFileMediaSectionModel.h"
#include "media/SAPhotoOperationHelper.h"
#include "support/TestMedia.h"
#include "timeline/SAPhotosDisplayViewController.h"

namespace {

namespace fs = std::filesystem;
using Days = std::map<std::string, std::vector<std::string>>;
using Names = std::vector<std::string>;

// Runs the static folder operations of SAPhotoOperationHelper on real files in a temporary home.
// Listing, clearing, collecting and making folders take paths relative to the documents folder,
// while deletion and covers take full paths. Most tests lay out a small tree, call one operation
// and compare either its answer or the whole tree, so that unwanted side effects show too. Later
// tests feed in paths that lead elsewhere and check that the album's other readers arrive at the
// same user folder.
class AlbumFolders : public AlbumHomeTest {};

TEST_F(AlbumFolders, ListsOneLevelOfDaysAndKeepsOnlyLowerCaseClipsUnderTheVideoFolder) {
    const fs::path user = documents() / "u1";
    // Both roots get the same tree, so any difference between the two listings comes from the
    // folder's name alone.
    for (const char* folder : {"SASS_Capture", "SASS_Video"}) {
        put(user / folder / "20240517" / "1715900000.5.bmp");
        put(user / folder / "20240517" / "20240517101010123.mp4");
        put(user / folder / "20240517" / "20240517111111123.MP4");
        put(user / folder / "20240518" / "cover.jpg");  // a day without any ".mp4"
        // The listing does not go into "deeper". Under SASS_Capture the subfolder counts as a name
        // of its day, while under SASS_Video it lacks the suffix, which leaves the day without
        // names and therefore absent.
        put(user / folder / "20240519" / "deeper" / "20240519101010123.mp4");
        put(user / folder / "20240520.mp4");  // a file in the root is no day
        fs::create_directories(user / folder / "20240521");
    }
    // Within a day the highest number comes first: 20240517111111123, then 20240517101010123, then
    // 1715900000. The empty day 20240521 does not appear at all.
    EXPECT_EQ(SAPhotoOperationHelper::getAllFileNamesWithPath("u1/SASS_Capture"),
              (Days{{"20240517", {"20240517111111123.MP4", "20240517101010123.mp4", "1715900000.5.bmp"}},
                    {"20240518", {"cover.jpg"}},
                    {"20240519", {"deeper"}}}))
        << "every name, whatever its suffix";
    EXPECT_EQ(SAPhotoOperationHelper::getAllFileNamesWithPath("u1/SASS_Video"),
              (Days{{"20240517", {"20240517101010123.mp4"}}}))
        << "only lower-case \".mp4\" names, one level deep; days left without any are absent";

    // Gives u2 a folder but no SASS_Capture in it. The three paths below are thus a missing kind,
    // a missing user and a file where a folder is expected, and each answers an empty map.
    put(documents() / "u2" / "scene.bmp");
    for (const char* empty : {"u2/SASS_Capture", "nobody/SASS_Video", "u1/SASS_Capture/20240520.mp4"})
        EXPECT_TRUE(SAPhotoOperationHelper::getAllFileNamesWithPath(empty).empty()) << empty;
}

TEST_F(AlbumFolders, DaysSortByTheirNumberWithoutDashes) {
    // Newest first. Dashes are dropped before the leading digits are read, so "2024-01-01" counts
    // as 20240101. "99999999999" stops at 2147483647, which still places it ahead of any real day,
    // and "20240101abc" counts as 20240101. "x" and "-" both read 0 and come last.
    const struct {
        Names days, sorted;
    } cases[] = {
        {{"20240101", "20240517", "20231231"}, {"20240517", "20240101", "20231231"}},
        {{"2024-01-01", "20240517", "2023-12-31"}, {"20240517", "2024-01-01", "2023-12-31"}},
        {{"x", "20240101", "-"}, {"20240101", "x", "-"}},                  // no leading digits reads 0
        {{"20240101", "99999999999"}, {"99999999999", "20240101"}},        // saturates at the 32-bit top
        {{"20240101abc", "20240102"}, {"20240102", "20240101abc"}},        // leading digits only
    };
    for (const auto& c : cases) EXPECT_EQ(SAPhotoOperationHelper::sortPhotoForDayArr(c.days), c.sorted);

    // A dashed day and its eight-digit twin compare equal: both between the same neighbours.
    const Names twins = SAPhotoOperationHelper::sortPhotoForDayArr({"20240516", "2024-05-17", "20240518", "20240517"});
    EXPECT_EQ(twins.front(), "20240518");
    EXPECT_EQ(twins.back(), "20240516");
    // Compared as a set, because the order between two equal days is left open here.
    EXPECT_EQ((std::set<std::string>{twins[1], twins[2]}), (std::set<std::string>{"2024-05-17", "20240517"}));
    EXPECT_TRUE(SAPhotoOperationHelper::sortPhotoForDayArr({}).empty());
}

TEST_F(AlbumFolders, FilesSortByTheNumberBeforeTheFirstDot) {
    // Highest number first. "1715900001.100000.bmp" reads 1715900001, so the fraction plays no
    // part. The two recordings differ by only 10 in an 18-digit number, where neighbouring doubles
    // are 32 apart, so they have to be compared as 64-bit integers. "V300.mp4" reads 300, while
    // the name starting with "NBV1" reads 0 and falls behind "5.mp4".
    const struct {
        Names names, sorted;
    } cases[] = {
        // Snapshots by the whole second, recordings by their 18-digit stamp.
        {{"1715900000.900000.bmp", "1715900001.100000.bmp"}, {"1715900001.100000.bmp", "1715900000.900000.bmp"}},
        {{"202405171010101230.mp4", "202405171010101240.mp4"}, {"202405171010101240.mp4", "202405171010101230.mp4"}},
        // "P" and "V" are skipped; any other letter makes the number 0.
        {{"P100.bmp", "V300.mp4", "200.bmp"}, {"V300.mp4", "200.bmp", "P100.bmp"}},
        {{"NBV1_20240517_20240518_0.mp4", "5.mp4"}, {"5.mp4", "NBV1_20240517_20240518_0.mp4"}},
        {{"12", "P", "30.5x"}, {"30.5x", "12", "P"}},  // no dot: the whole name
    };
    for (const auto& c : cases) EXPECT_EQ(SAPhotoOperationHelper::sortPhotoArr(c.names), c.sorted);

    // Two snapshots of the same second compare equal: both between the same neighbours.
    const Names second = SAPhotoOperationHelper::sortPhotoArr(
        {"1715900000.25.bmp", "1715899999.9.bmp", "1715900000.75.bmp", "1715900001.0.bmp"});
    EXPECT_EQ(second.front(), "1715900001.0.bmp");
    EXPECT_EQ(second.back(), "1715899999.9.bmp");
    EXPECT_EQ((std::set<std::string>{second[1], second[2]}), (std::set<std::string>{"1715900000.25.bmp", "1715900000.75.bmp"}));
}

TEST_F(AlbumFolders, ClearingEmptiesEveryFolderAndKeepsTheTree) {
    const fs::path user = documents() / "u1";
    put(user / "SASS_Capture" / "20240517" / "1.bmp");
    put(user / "SASS_Video" / "20240517" / "2.mp4");
    // Neither pictures by day nor clips: clearing covers every folder below the user, not just the
    // two album kinds, and loose files in the user's folder as well.
    put(user / "SASS_Scene" / "NBV1__0.bmp");
    put(user / "loose.txt");
    put(documents() / "u2" / "SASS_Capture" / "20240517" / "3.bmp");
    EXPECT_TRUE(SAPhotoOperationHelper::clearAccountCaptureFilesWithPath("u1"));
    EXPECT_EQ(tree(user), (std::set<std::string>{"SASS_Capture/", "SASS_Capture/20240517/", "SASS_Video/",
                                                 "SASS_Video/20240517/", "SASS_Scene/"}));
    EXPECT_TRUE(fs::exists(documents() / "u2" / "SASS_Capture" / "20240517" / "3.bmp")) << "another user's stays";
    // True here means that nothing is left to clear. False is kept for names that are refused, as
    // the test of paths leaving their folder shows.
    EXPECT_TRUE(SAPhotoOperationHelper::clearAccountCaptureFilesWithPath("nobody")) << "a missing folder: nothing to do";
}

TEST_F(AlbumFolders, CollectingAppendsEveryLowerCaseClipAtAnyDepth) {
    const fs::path videos = documents() / "u1" / "SASS_Video";
    put(videos / "20240517" / "a.mp4");
    put(videos / "20240517" / "b.MP4");
    put(videos / "20240517" / "c.jpg");
    put(videos / "20240518" / "deeper" / "d.mp4");
    put(videos / "e.mp4");
    std::vector<std::string> data{"already"};
    SAPhotoOperationHelper::getAccountCaptureFilesWithPath("u1/SASS_Video", data);
    ASSERT_FALSE(data.empty());
    EXPECT_EQ(data.front(), "already") << "what the array held stays in front";
    // Compared as a set because a directory walk promises no order.
    EXPECT_EQ(std::set<std::string>(data.begin() + 1, data.end()),
              (std::set<std::string>{(videos / "20240517" / "a.mp4").string(), (videos / "20240518" / "deeper" / "d.mp4").string(),
                                     (videos / "e.mp4").string()}));
    // The set above would hide a clip collected twice. The count does not: one entry from before
    // plus three clips.
    EXPECT_EQ(data.size(), 4u) << "each once";

    std::vector<std::string> single;
    SAPhotoOperationHelper::getAccountCaptureFilesWithPath("u1/SASS_Video/e.mp4", single);
    EXPECT_EQ(single, Names{(videos / "e.mp4").string()}) << "a file is collected itself";
    // The array still holds e.mp4 from the call before, so a size of 1 means that the missing
    // folder added nothing and removed nothing.
    SAPhotoOperationHelper::getAccountCaptureFilesWithPath("nobody/SASS_Video", single);
    EXPECT_EQ(single.size(), 1u);
}

TEST_F(AlbumFolders, FoldersAreMadeOnDemandAndDeletionTakesAFolderWithItsFiles) {
    // Takes a path relative to the documents folder and answers the full one, which the deletion
    // further down needs.
    const std::string made = SAPhotoOperationHelper::creatDirectoryAtDocumentPath("u1/SASS_Capture/20240517");
    EXPECT_EQ(made, lvPathDocument() + "/u1/SASS_Capture/20240517");
    EXPECT_TRUE(fs::is_directory(made)) << "with its intermediate folders";
    put(fs::path(made) / "kept.bmp");
    EXPECT_EQ(SAPhotoOperationHelper::creatDirectoryAtDocumentPath("u1/SASS_Capture/20240517"), made);
    EXPECT_TRUE(fs::exists(fs::path(made) / "kept.bmp")) << "an existing folder is left as it is";

    // Asking for a picture's path has a side effect: the day folder 20240518 is made, so that the
    // caller can write the file straight away.
    const std::string picture = SAPhotoOperationHelper::getPicLocalPath("1715900000.5.bmp", "u1/SASS_Capture", "20240518");
    EXPECT_EQ(picture, lvPathDocument() + "/u1/SASS_Capture/20240518/1715900000.5.bmp");
    EXPECT_TRUE(fs::is_directory(fs::path(picture).parent_path())) << "the missing day folder is made";
    EXPECT_FALSE(fs::exists(picture)) << "the file is not";

    // A file where the folder should be stays a file; the path is answered all the same.
    put(documents() / "u1" / "blocked");
    // A returned path is therefore no proof that a folder exists there. Only a refused path gives
    // an empty answer.
    EXPECT_EQ(SAPhotoOperationHelper::creatDirectoryAtDocumentPath("u1/blocked"), lvPathDocument() + "/u1/blocked");
    EXPECT_TRUE(fs::is_regular_file(documents() / "u1" / "blocked"));

    // Taken after all folders are made, so that the two deletions below can be shown to leave the
    // tree as it is.
    const auto before = tree(documents());
    SAPhotoOperationHelper::deleteFileWithPath(lvPathDocument() + "/u1/SASS_Capture/20240599");
    // An empty path must not be taken for the documents folder, or the whole album would go.
    SAPhotoOperationHelper::deleteFileWithPath("");
    EXPECT_EQ(tree(documents()), before) << "a missing path changes nothing";
    // The folder still holds kept.bmp, so this works only if deletion is recursive.
    SAPhotoOperationHelper::deleteFileWithPath(made);
    EXPECT_FALSE(fs::exists(made)) << "the day folder goes with its file";
    SAPhotoOperationHelper::deleteFileWithPath(lvPathDocument() + "/u1/blocked");
    EXPECT_FALSE(fs::exists(documents() / "u1" / "blocked"));
    // The neighbouring day survives, so deletion stays within the folder it was given.
    EXPECT_TRUE(fs::is_directory(documents() / "u1" / "SASS_Capture" / "20240518"));
}

// Names from the service or the user defaults would reach other folders: each operation refuses them.
TEST_F(AlbumFolders, PathsThatLeaveTheirFolderAreRefused) {
    // Real files wait at the places the paths below lead to. Without them an empty result would
    // prove nothing.
    put(documents().parent_path() / "x" / "SASS_Capture" / "20240517" / "outside.bmp");
    put(documents().parent_path() / "x" / "SASS_Video" / "20240517" / "outside.mp4");
    put(documents() / "a" / "b" / "SASS_Video" / "20240517" / "nested.mp4");
    // Taken from the parent of the documents folder, so that anything made or removed beside it
    // shows as well.
    const auto before = tree(documents().parent_path());

    for (const char* path : {"../x/SASS_Capture", "/etc", "u1\\..\\..\\x", ""})
        EXPECT_TRUE(SAPhotoOperationHelper::getAllFileNamesWithPath(path).empty()) << path;
    // Clearing accepts a single plain folder name only. "a/b" is refused although that folder
    // exists, and "." and "" would otherwise mean the documents folder with every user in it.
    for (const char* name : {"../x", "a/b", "..", ".", "", "a\\b"})
        EXPECT_FALSE(SAPhotoOperationHelper::clearAccountCaptureFilesWithPath(name)) << name;
    std::vector<std::string> collected;
    // The third path starts inside the documents folder and still leaves it: "a/.." is back at the
    // start, the next ".." is the parent, and x lies there. Checking only the beginning of a path
    // would miss it.
    for (const char* path : {"../x/SASS_Video", "/etc", "a/../../x/SASS_Video"})
        SAPhotoOperationHelper::getAccountCaptureFilesWithPath(path, collected);
    EXPECT_TRUE(collected.empty());
    EXPECT_EQ(SAPhotoOperationHelper::creatDirectoryAtDocumentPath("../made"), "");
    // The three calls put the bad part into the day, the file name and the folder in turn, since
    // each of them becomes part of the path. The refusal has to come before the folder is made.
    EXPECT_EQ(SAPhotoOperationHelper::getPicLocalPath("p.bmp", "u1/SASS_Capture", "../../.."), "");
    EXPECT_EQ(SAPhotoOperationHelper::getPicLocalPath("../p.bmp", "u1/SASS_Capture", "20240517"), "");
    EXPECT_EQ(SAPhotoOperationHelper::getPicLocalPath("p.bmp", "../x", "20240517"), "");
    EXPECT_EQ(tree(documents().parent_path()), before) << "nothing made, nothing removed";
}

// Every reader of the album finds the user's folder by the same rule, and refuses a user that is no plain name.
TEST_F(AlbumFolders, EveryReaderUsesTheOneUserFolder) {
    // The profile's id is used when it is not empty, then the stored id, then "usrId" when neither
    // gives one. A profile id that is refused ends the search: {"../x", "s1"} does not go on to
    // s1.
    const struct {
        const char* profile;
        const char* stored;  // nullptr: nothing stored
        const char* folder;  // "": refused
    } cases[] = {
        {"u1", "s1", "u1"}, {"", "s1", "s1"}, {"", nullptr, "usrId"}, {"", "", "usrId"},
        {"../x", "s1", ""}, {"a/b", nullptr, ""},  {"", "../x", ""},   {"", "a/b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.profile) + " | " + (c.stored ? c.stored : "(none)"));
        signedIn(c.profile);
        if (c.stored) {
            NSUserDefaults::standardUserDefaults()->setObject(PlistValue(c.stored), "SA_USERID_KEY");
        } else {
            // A missing entry and a stored empty text are separate cases in the table, and both
            // lead to "usrId".
            NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_USERID_KEY");
        }
        const std::string folder = c.folder;
        if (!folder.empty()) {
            EXPECT_EQ(SAVideoTool::mediaUserName(), folder);
        }
        // This path is relative to the documents folder, whereas getCapturePath below answers a
        // full one. Both are empty for a refused user.
        EXPECT_EQ(SAPhotosDisplayViewController::captureFolder(), folder.empty() ? "" : folder + "/SASS_Capture");
        const std::string capture = SAVideoTool::getCapturePath();
        if (folder.empty()) {
            EXPECT_EQ(capture, "");
        } else {
            // Searching backwards from position 0 can match only at the start, so this tests the
            // prefix. What follows the folder is left open.
            EXPECT_EQ(capture.rfind(lvPathDocument() + "/" + folder + "/SASS_Capture/", 0), 0u) << capture;
        }
    }
}

TEST_F(AlbumFolders, TheCoverIsTheFrameAtATenthOfASecondDecodedOnEveryCall) {
    const fs::path clip = documents() / "u1" / "SASS_Video" / "20240517" / "20240517101010123.mp4";
    fs::create_directories(clip.parent_path());
    NimbravaTest::TestVideo video;
    // The expected frame is 0.1 s times the frame rate: frame 1 at ten frames a second, frame 2 at
    // twenty. As the numbers differ, a cover kept from the first clip would be noticed.
    video.seconds = 2;
    video.framesPerSecond = 10;
    ASSERT_TRUE(NimbravaTest::writeCountingVideo(clip.string(), video));
    const auto before = tree(documents());
    auto cover = SAPhotoOperationHelper::getRecordVideoThumImagePath(clip.string());
    ASSERT_TRUE(cover && cover->CGImage());
    EXPECT_EQ(cover->size().width, 160);
    EXPECT_EQ(NimbravaTest::burnedInFrame(*cover->CGImage()), 1) << "0.1 s at ten frames a second";

    // The same path with other content: nothing was kept from the first call.
    video.framesPerSecond = 20;
    ASSERT_TRUE(NimbravaTest::writeCountingVideo(clip.string(), video));
    cover = SAPhotoOperationHelper::getRecordVideoThumImagePath(clip.string());
    ASSERT_TRUE(cover && cover->CGImage());
    EXPECT_EQ(NimbravaTest::burnedInFrame(*cover->CGImage()), 2);
    // The clip was written again under its old name, so the tree differs only if a cover file was
    // left beside it.
    EXPECT_EQ(tree(documents()), before) << "nothing is written";

    const fs::path note = clip.parent_path() / "note.mp4";
    ASSERT_TRUE(NimbravaTest::writeNotAVideo(note.string()));
    // A file that cannot be decoded, a missing file and an empty path all give a null image, so
    // callers have to check the result.
    EXPECT_FALSE(SAPhotoOperationHelper::getRecordVideoThumImagePath(note.string()));
    EXPECT_FALSE(SAPhotoOperationHelper::getRecordVideoThumImagePath((clip.string() + ".missing")));
    EXPECT_FALSE(SAPhotoOperationHelper::getRecordVideoThumImagePath(""));
}

// Needs no fixture, because the models only hold values: "/a/b.mp4" is kept without such a file
// existing.
TEST(AlbumModels, StartEmptyAndKeepWhatTheyAreGiven) {
    auto model = NSNew<SAFileMediaModel>();
    EXPECT_FALSE(model->selectState());
    EXPECT_FALSE(model->delSelectState());
    EXPECT_EQ(model->durtion(), 0);
    EXPECT_FALSE(model->dateCreateImageDate());
    EXPECT_FALSE(model->videoUrl());
    EXPECT_FALSE(model->ImgBig());
    EXPECT_FALSE(model->image());
    EXPECT_TRUE(model->imgBigPath().empty() && model->ImgSmall().empty() && model->localPath().empty());
    model->setSelectState(true);
    model->setDurtion(30);
    model->setLocalPath("/a/b.mp4");
    EXPECT_TRUE(model->selectState());
    EXPECT_EQ(model->durtion(), 30);
    EXPECT_EQ(model->localPath(), "/a/b.mp4");

    auto day = NSNew<SAFileMediaSectionModel>();
    day->setKeyName("20240517");
    // data() hands out the day's own list, so a push through it changes the day, as the size below
    // confirms.
    day->data().push_back(model);
    EXPECT_EQ(day->keyName(), "20240517");
    ASSERT_EQ(day->data().size(), 1u);
    EXPECT_EQ(day->data().front()->durtion(), 30);
}

}  // namespace
