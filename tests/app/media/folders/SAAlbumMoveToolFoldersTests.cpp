// The move of the per-account album of earlier installations into the per-user folders, on trees the way
// those installations left them: what is moved whole, what merges, what stays, and two runs at once.
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <set>
#include <string>
#include <thread>

#include <unistd.h>

#include "AlbumHomeTest.h"
#include "media/SAAlbumMoveTool.h"

namespace {

namespace fs = std::filesystem;
using Tree = std::set<std::string>;

// Builds old account folders and new user folders in a temporary home, runs SAAlbumMoveTool over
// them and compares the whole trees before and after. Each test signs in as user-7 with the
// account alice, so old() is the source and fresh() the target of every move. The files hold their
// own names as content, and the tree is read with content, so an entry such as "a.bmp=a.bmp" shows
// both where a file lies and which file it was. The last test starts two runs together on the same
// trees.
class AlbumMove : public AlbumHomeTest {
protected:
    void SetUp() override {
        AlbumHomeTest::SetUp();
        signedIn("user-7", "alice");
    }
    fs::path old() const { return documents() / "alice"; }
    fs::path fresh() const { return documents() / "user-7"; }
    static Tree tree(const fs::path& root) { return AlbumHomeTest::tree(root, true); }
};

TEST_F(AlbumMove, WithoutOldFoldersOrAnAccountNothingChanges) {
    put(documents() / "other" / "keep.bmp");
    const Tree before = tree(documents());
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_EQ(tree(documents()), before);

    // Now there is something to move, so from here on only the missing account or user id can
    // explain an unchanged tree.
    put(old() / "NIMBRAVA_Capture" / "20240101" / "a.bmp");
    const Tree withOld = tree(documents());
    signedIn("user-7", "");
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_EQ(tree(documents()), withOld) << "an empty account moves nothing";

    // The migration has no "usrId" of its own: without any user id nothing moves.
    signedIn("", "alice");
    NSUserDefaults::standardUserDefaults()->removeObjectForKey("SA_USERID_KEY");
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_EQ(tree(documents()), withOld);
    // The album's readers fall back to a folder of this name when no user id is known. The move
    // must not make it, or files would land in a folder that belongs to nobody.
    EXPECT_FALSE(fs::exists(documents() / "usrId"));
}

// Whether the target day exists decides the outcome. A day new to the target moves as a folder
// with all it holds, while an existing day is merged file by file, and there the name and the
// suffix decide which files go.
TEST_F(AlbumMove, EachKindGoesToItsFolderWholeOrMergedAndWhatCannotMoveStays) {
    // New days move whole, any suffix; loose files move under their own name.
    put(old() / "NIMBRAVA_Capture" / "20240101" / "a.bmp");
    put(old() / "NIMBRAVA_Capture" / "20240101" / "a.mp4");
    put(old() / "NIMBRAVA_Capture" / "loose.bmp");
    put(old() / "NIMBRAVA_Video" / "20240102" / "c.mp4");
    put(old() / "NIMBRAVA_Video" / "20240102" / "c.jpg");
    // Existing days merge: the picture kind every free name, the video kind only free ".mp4" names.
    put(fresh() / "SASS_Capture" / "20240103" / "taken.bmp");
    // Both copies hold the same text, so it is the old file still lying in its place that shows a
    // taken name is left alone.
    put(old() / "NIMBRAVA_Capture" / "20240103" / "taken.bmp");
    put(old() / "NIMBRAVA_Capture" / "20240103" / "free.jpg");
    put(fresh() / "SASS_Video" / "20240104" / "taken.mp4");
    put(old() / "NIMBRAVA_Video" / "20240104" / "taken.mp4");
    put(old() / "NIMBRAVA_Video" / "20240104" / "free.mp4");
    put(old() / "NIMBRAVA_Video" / "20240104" / "cover.jpg");
    // The suffix check is case-sensitive: upper.MP4 stays behind although its name is free in the
    // target day.
    put(old() / "NIMBRAVA_Video" / "20240104" / "upper.MP4");
    // Downloads: clips to the video folder, downloaded photos to the picture folder.
    put(fresh() / "SASS_Video" / "20240105" / "k.mp4");
    // The target day already exists, so this is a merge into the video folder: d.mp4 goes, d.jpg
    // stays.
    put(old() / "NIMBRAVA_Download" / "20240105" / "d.mp4");
    put(old() / "NIMBRAVA_Download" / "20240105" / "d.jpg");
    put(fresh() / "SASS_Capture" / "20240106" / "k.bmp");
    put(old() / "NIMBRAVA_Download_Photos" / "20240106" / "p.jpg");
    // The picture folder has no 20240107, so the day moves whole and even an .mp4 ends up under
    // SASS_Capture.
    put(old() / "NIMBRAVA_Download_Photos" / "20240107" / "q.mp4");
    SAAlbumMoveTool::oldMoveToNewAlbum();

    EXPECT_EQ(tree(fresh()), (Tree{"SASS_Capture/", "SASS_Capture/20240101/", "SASS_Capture/20240101/a.bmp=a.bmp",
                                   "SASS_Capture/20240101/a.mp4=a.mp4", "SASS_Capture/loose.bmp=loose.bmp",
                                   "SASS_Capture/20240103/", "SASS_Capture/20240103/taken.bmp=taken.bmp",
                                   "SASS_Capture/20240103/free.jpg=free.jpg", "SASS_Capture/20240106/",
                                   "SASS_Capture/20240106/k.bmp=k.bmp", "SASS_Capture/20240106/p.jpg=p.jpg",
                                   "SASS_Capture/20240107/", "SASS_Capture/20240107/q.mp4=q.mp4",
                                   "SASS_Video/", "SASS_Video/20240102/", "SASS_Video/20240102/c.mp4=c.mp4",
                                   "SASS_Video/20240102/c.jpg=c.jpg", "SASS_Video/20240104/",
                                   "SASS_Video/20240104/taken.mp4=taken.mp4", "SASS_Video/20240104/free.mp4=free.mp4",
                                   "SASS_Video/20240105/", "SASS_Video/20240105/k.mp4=k.mp4",
                                   "SASS_Video/20240105/d.mp4=d.mp4"}));
    // Only merged days can leave something behind. The days 20240101 and 20240102 are gone with
    // their folders, and so is NIMBRAVA_Download_Photos, because both of its days left it.
    const Tree left{"NIMBRAVA_Capture/", "NIMBRAVA_Capture/20240103/", "NIMBRAVA_Capture/20240103/taken.bmp=taken.bmp",
                    "NIMBRAVA_Video/", "NIMBRAVA_Video/20240104/", "NIMBRAVA_Video/20240104/taken.mp4=taken.mp4",
                    "NIMBRAVA_Video/20240104/cover.jpg=cover.jpg", "NIMBRAVA_Video/20240104/upper.MP4=upper.MP4",
                    "NIMBRAVA_Download/", "NIMBRAVA_Download/20240105/", "NIMBRAVA_Download/20240105/d.jpg=d.jpg"};
    EXPECT_EQ(tree(old()), left) << "emptied folders go, what could not move stays";

    // A later run moves nothing new and deletes nothing.
    const Tree after = tree(documents());
    // What stayed is still held back by a taken name or by its suffix, so a repeated run must come
    // to the same result. This makes it harmless to start the move again.
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_EQ(tree(documents()), after);
}

TEST_F(AlbumMove, ACompleteRunLeavesOnlyTheAccountFolder) {
    put(old() / "NIMBRAVA_Capture" / "20240101" / "a.bmp");
    put(old() / "NIMBRAVA_Video" / "20240101" / "b.mp4");
    put(old() / "NIMBRAVA_Download" / "c.mp4");
    // Shares its name with the capture day above. Both belong in SASS_Capture, so the result shows
    // one 20240101 folder holding a.bmp.
    fs::create_directories(old() / "NIMBRAVA_Download_Photos" / "20240101");
    put(old() / "notes.txt");  // not the album's
    SAAlbumMoveTool::oldMoveToNewAlbum();
    EXPECT_EQ(tree(old()), Tree{"notes.txt=notes.txt"});
    EXPECT_EQ(tree(fresh()), (Tree{"SASS_Capture/", "SASS_Capture/20240101/", "SASS_Capture/20240101/a.bmp=a.bmp",
                                   "SASS_Video/", "SASS_Video/20240101/", "SASS_Video/20240101/b.mp4=b.mp4",
                                   "SASS_Video/c.mp4=c.mp4"}))
        << "an empty old day is moved whole like any other";
}

// A folder whose listing fails is not known to be empty: it stays, with what it holds.
TEST_F(AlbumMove, AnUnreadableOldDayIsNotRemoved) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not bind the superuser";
    // The target day has to exist. Without it the old day would be moved as a whole folder, and
    // its listing would never matter.
    put(fresh() / "SASS_Capture" / "20240101" / "k.bmp");
    put(old() / "NIMBRAVA_Capture" / "20240101" / "hidden.bmp");
    // Write and execute without read lets entries be reached by name but makes the listing fail,
    // which is different from a listing that succeeds and is empty.
    fs::permissions(old() / "NIMBRAVA_Capture" / "20240101", fs::perms::owner_write | fs::perms::owner_exec);
    SAAlbumMoveTool::oldMoveToNewAlbum();
    // Full rights return before anything is checked, so the folder can be listed and deleted
    // again.
    fs::permissions(old() / "NIMBRAVA_Capture" / "20240101", fs::perms::owner_all);
    EXPECT_TRUE(fs::exists(old() / "NIMBRAVA_Capture" / "20240101" / "hidden.bmp"));
}

// Two profiles arriving close together start two runs; whichever move wins, every file ends up once.
TEST_F(AlbumMove, TwoRunsAtOnceLoseNothingAndMoveEachFileOnce) {
    Tree expected;
    for (int day = 1; day <= 12; ++day) {
        // Pads the day to two digits: day 3 gives 20240103 and day 12 gives 20240112.
        const std::string name = "202401" + std::string(day < 10 ? "0" : "") + std::to_string(day);
        // Half the days exist already and merge, half move whole.
        if (day % 2 == 0) put(fresh() / "SASS_Capture" / name / "k.bmp");
        if (day % 2 == 0) put(fresh() / "SASS_Video" / name / "k.mp4");
        for (int file = 0; file < 8; ++file) {
            // The number carries the day and the file, so no name occurs in two days: day 3, file
            // 5 is 305 and day 12, file 7 is 1207. As the content is the name, a file that strayed
            // into another day would show up.
            const std::string bmp = std::to_string(day * 100 + file) + ".bmp", mp4 = std::to_string(day * 100 + file) + ".mp4";
            put(old() / "NIMBRAVA_Capture" / name / bmp);
            put(old() / "NIMBRAVA_Video" / name / mp4);
            expected.insert("SASS_Capture/" + name + "/" + bmp + "=" + bmp);
            expected.insert("SASS_Video/" + name + "/" + mp4 + "=" + mp4);
        }
        expected.insert("SASS_Capture/" + name + "/");
        expected.insert("SASS_Video/" + name + "/");
        if (day % 2 == 0) expected.insert("SASS_Capture/" + name + "/k.bmp=k.bmp");
        if (day % 2 == 0) expected.insert("SASS_Video/" + name + "/k.mp4=k.mp4");
    }
    expected.insert("SASS_Capture/");
    expected.insert("SASS_Video/");

    // Holds each thread until both have arrived, so that the two runs overlap instead of one
    // finishing before the other begins.
    std::latch start(2);
    auto run = [&start] {
        start.arrive_and_wait();
        SAAlbumMoveTool::oldMoveToNewAlbum("user-7", "alice");
    };
    std::thread first(run), second(run);
    // Both threads must end before the trees are read, and before the latch, which they use by
    // reference, goes out of scope.
    first.join();
    second.join();
    // Equal sets mean that no file is missing from the new folder and none is extra. Together with
    // the empty old tree below, this shows that files were moved and not merely copied.
    EXPECT_EQ(tree(fresh()), expected);
    EXPECT_TRUE(tree(old()).empty()) << "the old folders are gone, the account folder stays";
    EXPECT_TRUE(fs::is_directory(old()));
}

}  // namespace
