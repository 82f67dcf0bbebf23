/*
 * Checks on real files, in a temporary home, how saved pictures and clips move from a folder named
 * after the account to one named after the user id. The fixture signs in user-7 with the account
 * alice, so old paths lie under alice with NIMBRAVA_ names and new ones under user-7 with SASS_
 * names. A test lays out files with put, runs oldMoveToNewAlbum, which takes no arguments and
 * works from the signed-in user, and then looks at both trees. Whatever cannot move has to be
 * found at its old place afterwards.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "account/SAUserInfoModel.h"
#include "media/SAAlbumMoveTool.h"
#include "network/SAUserInfo.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::ScopedTemporaryHome;

class SAAlbumMoveToolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The defaults and the user info belong to the process, so they are reset before and after
        // each test. A user id stored by one test would otherwise stand in for the missing one in
        // another.
        NSUserDefaults::resetStandardUserDefaults();
        SAUserInfo::resetDefaultValue();
        signedIn("user-7", "alice");
    }
    void TearDown() override {
        SAUserInfo::resetDefaultValue();
        NSUserDefaults::resetStandardUserDefaults();
    }
    static void signedIn(const std::string& user, const std::string& account) {
        auto model = NSNew<SAUserInfoModel>();
        model->userId = user;
        model->account = account;
        SAUserInfo::userInfo()->setUserInfoModel(model);
    }
    std::string documents() const { return lvPathDocument(); }
    std::string old(const std::string& folder) const { return documents() + "/alice/" + folder; }
    std::string fresh(const std::string& folder) const { return documents() + "/user-7/" + folder; }
    // Makes the folder in front of the last slash first, then the file. Every file has the same
    // content, so the tests tell files apart by place and name only.
    static void put(const std::string& path) {
        auto manager = NSFileManager::defaultManager();
        manager->createDirectoryAtPath(path.substr(0, path.rfind('/')), true);
        ASSERT_TRUE(manager->createFileAtPath(path, NSData::dataWithString("x")));
    }
    static bool exists(const std::string& path) { return NSFileManager::defaultManager()->fileExistsAtPath(path); }
    // A set, because the order of a directory listing is not fixed.
    static std::set<std::string> names(const std::string& folder) {
        auto list = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(folder);
        return {list.begin(), list.end()};
    }

    // As a member it is there before SetUp touches the defaults and goes only after TearDown.
    ScopedTemporaryHome home;
};

TEST_F(SAAlbumMoveToolTest, WithoutOldFoldersARunChangesNothing) {
    SAAlbumMoveTool::oldMoveToNewAlbum();
    // Not even an empty user folder may be left behind.
    EXPECT_FALSE(exists(documents() + "/user-7"));
}

TEST_F(SAAlbumMoveToolTest, ANewDayFolderMovesWholeAndTheEmptiedOldFoldersGo) {
    put(old("NIMBRAVA_Capture/20240101/a.bmp"));
    put(old("NIMBRAVA_Capture/20240101/b.jpg"));
    put(old("NIMBRAVA_Video/20240102/c.mp4"));
    put(old("NIMBRAVA_Video/20240102/c.jpg"));
    // A file outside any day folder has to move too, or the old folder would not be empty and
    // could not go.
    put(old("NIMBRAVA_Capture/loose.bmp"));
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_EQ(names(fresh("SASS_Capture/20240101")), (std::set<std::string>{"a.bmp", "b.jpg"}));
    EXPECT_EQ(names(fresh("SASS_Video/20240102")), (std::set<std::string>{"c.mp4", "c.jpg"})) << "whole, any suffix";
    EXPECT_TRUE(exists(fresh("SASS_Capture/loose.bmp")));
    EXPECT_FALSE(exists(old("NIMBRAVA_Capture")));
    EXPECT_FALSE(exists(old("NIMBRAVA_Video")));
    EXPECT_TRUE(exists(documents() + "/alice")) << "the account folder itself stays";
}

TEST_F(SAAlbumMoveToolTest, AnExistingDayFolderMergesFileByFileAndKeepsWhatCannotMove) {
    put(fresh("SASS_Capture/20240101/same.bmp"));
    put(old("NIMBRAVA_Capture/20240101/same.bmp"));
    put(old("NIMBRAVA_Capture/20240101/new.bmp"));
    put(fresh("SASS_Video/20240102/kept.mp4"));
    // The day 20240102 already exists on the new side, so its files are taken one by one: clip.mp4
    // moves, cover.jpg stays, and with it the old day folder. In the test above the whole folder
    // moved and took its jpg along.
    put(old("NIMBRAVA_Video/20240102/clip.mp4"));
    put(old("NIMBRAVA_Video/20240102/cover.jpg"));
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_EQ(names(fresh("SASS_Capture/20240101")), (std::set<std::string>{"same.bmp", "new.bmp"}));
    EXPECT_EQ(names(old("NIMBRAVA_Capture/20240101")), (std::set<std::string>{"same.bmp"})) << "a taken name stays";
    EXPECT_EQ(names(fresh("SASS_Video/20240102")), (std::set<std::string>{"kept.mp4", "clip.mp4"}));
    EXPECT_EQ(names(old("NIMBRAVA_Video/20240102")), (std::set<std::string>{"cover.jpg"})) << "only clips merge";

    // Another run moves nothing new and deletes nothing.
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_TRUE(exists(old("NIMBRAVA_Capture/20240101/same.bmp")));
    EXPECT_TRUE(exists(old("NIMBRAVA_Video/20240102/cover.jpg")));
    EXPECT_EQ(names(fresh("SASS_Video/20240102")).size(), 2u);
}

TEST_F(SAAlbumMoveToolTest, DownloadsGoWhereTheAlbumListsTheirKind) {
    put(old("NIMBRAVA_Download/20240103/clip.mp4"));
    put(old("NIMBRAVA_Download_Photos/20240103/photo.jpg"));
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_TRUE(exists(fresh("SASS_Video/20240103/clip.mp4")));
    EXPECT_TRUE(exists(fresh("SASS_Capture/20240103/photo.jpg")));
}

// The account and the user id come from the service: nothing moves unless each is one plain folder name.
TEST_F(SAAlbumMoveToolTest, NothingMovesWithoutASafeAccountAndUser) {
    // Each row spoils one value: no account, no user id, a parent step as the account, a parent
    // step in the user id, and a slash in the account.
    const struct {
        const char* user;
        const char* account;
    } cases[] = {{"user-7", ""}, {"", "alice"}, {"user-7", ".."}, {"../user-7", "alice"}, {"user-7", "al/ice"}};
    // Put down once for all rows, so a row that moved it would fail its own check and those after
    // it.
    put(old("NIMBRAVA_Capture/20240101/a.bmp"));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + c.account);
        signedIn(c.user, c.account);
        SAAlbumMoveTool::oldMoveToNewAlbum();
        EXPECT_TRUE(exists(old("NIMBRAVA_Capture/20240101/a.bmp")));
    }
    EXPECT_FALSE(exists(fresh("SASS_Capture")));
    EXPECT_FALSE(exists(documents() + "/../user-7")) << "nothing above Documents";

    // The stored user id stands in for a profile without one.
    signedIn("", "alice");
    // Set only after the loop, so the row with an empty user id had nothing to fall back on.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("user-7"), "SA_USERID_KEY");
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_TRUE(exists(fresh("SASS_Capture/20240101/a.bmp")));
}

TEST(SAAlbumMoveToolPaths, FoldersAreToldFromFilesAndMadeWhenMissing) {
    ScopedTemporaryHome home;
    const std::string base = lvPathDocument() + "/paths";
    EXPECT_FALSE(SAAlbumMoveTool::isExistDirectoryForPath(""));
    EXPECT_FALSE(SAAlbumMoveTool::isExistDirectoryForPath(base));
    EXPECT_FALSE(SAAlbumMoveTool::createDirectoryForPath(""));
    // The base folder does not exist yet, so paths, a and b all have to be made in one call.
    EXPECT_TRUE(SAAlbumMoveTool::createDirectoryForPath(base + "/a/b"));
    EXPECT_TRUE(SAAlbumMoveTool::isExistDirectoryForPath(base + "/a/b"));
    EXPECT_TRUE(SAAlbumMoveTool::createDirectoryForPath(base + "/a/b")) << "already there";
    NSFileManager::defaultManager()->createFileAtPath(base + "/file", NSData::dataWithString("x"));
    EXPECT_FALSE(SAAlbumMoveTool::isExistDirectoryForPath(base + "/file"));
}

}  // namespace
