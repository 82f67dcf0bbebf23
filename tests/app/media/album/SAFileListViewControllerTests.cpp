// The album's day lists: the folder read by day with small thumbnails, the file the album was opened for
// marked by its path, the viewers opened from a tap and their deletions, offsets after the pager's swipes,
// empty states and a removal the disk refuses.
#include "app/media/album/AlbumTestSupport.h"

#include <cmath>

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIScreen.h"
#include "media/SAFileImagePreviewViewController.h"
#include "media/SAFileVideoPlayerViewController.h"

namespace {

using namespace AlbumTest;

class SAFileListViewControllerTest : public AlbumPageTest {
protected:
    // Three items share a line and a line is a third of the screen wide and high. Four items need
    // ceil(4 / 3) = 2 lines, so two thirds of the width; seven need 3 lines, the full width. The
    // cast keeps the division from dropping the fraction before it is rounded up.
    static CGFloat rowHeight(size_t items) { return lvScreenWidth() / 3 * std::ceil(CGFloat(items) / 3); }
};

TEST_F(SAFileListViewControllerTest, DaysNewestFirstRowsAndHeadersAndCellSizedThumbnails) {
    picture("20240517", 11);
    for (long s : {21, 22, 23}) picture("20240518", s);
    // These are far larger than a cell, so the size checks below would fail if a picture were
    // decoded whole. Four of them also force a second line in the row.
    for (long s : {31, 32, 33, 34}) picture(today(), s, 1280, 720);
    openFromMenu();
    auto list = page->fileImageVC();
    const auto days = listed(list);
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(list->dataSource()[0]->keyName(), today());
    EXPECT_EQ(list->dataSource()[2]->keyName(), "20240517");
    EXPECT_EQ(fs::path(days[0][0]).filename(), "34.bmp") << "newest first within the day";
    UITableView& table = *list->tableview();
    EXPECT_EQ(table.frame(), CGRectMake(0, 0, lvScreenWidth(), lvScreenHeight() - lvStatusBarAndNavigationBarHeight() -
                                                                lvAdaptedWidth(44) - lvTabbarSafeBottomMargin()));
    // Section 0 holds today's four pictures. Section 1 holds three, which still fit on one line.
    EXPECT_EQ(list->heightForRowAtIndexPath(table, NSIndexPath::indexPathForRow(0, 0)), rowHeight(4)) << "two lines";
    EXPECT_EQ(list->heightForRowAtIndexPath(table, NSIndexPath::indexPathForRow(0, 1)), lvScreenWidth() / 3) << "one line";
    // Section 5 lies past the three days. The list must answer with a tiny height instead of
    // reading beyond its data, and the title asked for section 7 below follows the same rule.
    EXPECT_FLOAT_EQ(list->heightForRowAtIndexPath(table, NSIndexPath::indexPathForRow(0, 5)), 0.01);
    EXPECT_EQ(list->heightForHeaderInSection(table, 0), lvAdaptedWidth(34));
    EXPECT_EQ(list->sectionTitle(0), localized("msg_filter_date_today"));
    EXPECT_EQ(list->sectionTitle(1), "2024-05-18");
    EXPECT_EQ(list->sectionTitle(7), "--");
    EXPECT_TRUE(list->emptyState()->isHidden());

    const CGSize pixels = SAFileListViewController::thumbnailPixelSize();
    // The side in points times the screen scale may be fractional, so it is rounded up to whole
    // pixels.
    EXPECT_EQ(pixels.width, std::ceil(SAFileTabCell::itemSide() * UIScreen::mainScreen()->scale()));
    for (const auto& day : list->dataSource())
        for (const auto& model : day->data()) {
            ASSERT_TRUE(model->image()) << model->localPath();
            // An image's size is in points, so it is multiplied by the image's own scale before
            // being compared with a limit in pixels.
            const CGSize size = model->image()->size();
            EXPECT_LE(size.width * model->image()->scale(), pixels.width) << "never the picture decoded in full";
            EXPECT_LE(size.height * model->image()->scale(), pixels.height);
        }
    // Index 3 is the first item of the second line, so its top is one item side plus the gap
    // between lines.
    auto shown = item(list, 0, 3);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->frame().size, CGSizeMake(SAFileTabCell::itemSide(), SAFileTabCell::itemSide()));
    EXPECT_EQ(shown->frame().origin.y, SAFileTabCell::itemSide() + lvAdaptedWidth(2)) << "the fourth on the second line";
    EXPECT_EQ(shown->accessibilityIdentifier(), "albumItem3");
    EXPECT_TRUE(shown->selectBtn()->isHidden()) << "no box outside the edit mode";
    EXPECT_EQ(shown->coverImgView()->layer()->borderColor(), hex("#ffffff"));
}

TEST_F(SAFileListViewControllerTest, TheCaptureItWasOpenedForIsMarkedByPathAndTheListStaysAtTheTop) {
    for (long s = 1; s <= 12; ++s) recording("20240518", 100 + s, 1);
    // Writes 105 a second time only to get its path. The file already exists from the loop, so the
    // day still has twelve recordings.
    const std::string wanted = recording("20240518", 105, 1);
    std::string doubled = wanted;
    // Doubles the slash in front of the folder name, so the path no longer matches the stored one
    // character for character.
    doubled.replace(doubled.find("/SASS_Video"), 1, "//");
    openOn(doubled);
    auto list = page->fileVideoVC();
    ASSERT_EQ(page->currentViewController(), list);
    ASSERT_EQ(listed(list).size(), 1u);
    const auto mark = list->currentIndex();
    ASSERT_TRUE(mark) << "found after \"//\" became \"/\"";
    // Newest first puts V112 at row 0, so V105 is at 112 - 105 = 7.
    EXPECT_EQ(*mark, NSIndexPath::indexPathForRow(7, 0)) << "V105 is the 8th newest of 101..112";
    EXPECT_EQ(list->localMediaPath(), "") << "emptied once found";
    EXPECT_EQ(list->tableview()->contentOffset().y, 0) << "not scrolled to the mark";
    auto marked = std::dynamic_pointer_cast<SAFileVideoCollectionCell>(item(list, 0, 7));
    ASSERT_TRUE(marked);
    EXPECT_TRUE(marked->isSelect());
    EXPECT_EQ(marked->coverImgView()->layer()->borderColor(), hex("#46B2FF"));
    // Row 6 is V106, the neighbour of the marked one. Its plain border shows that the highlight is
    // limited to one cell.
    EXPECT_EQ(item(list, 0, 6)->coverImgView()->layer()->borderColor(), hex("#F1F2F5"));
    EXPECT_EQ(marked->timeLab()->text(), SACommonTools::convertTimeToString(marked->mediaModel()->durtion()));
    EXPECT_EQ(marked->playBtn()->frame().size, CGSizeMake(lvAdaptedWidth(30), lvAdaptedWidth(30)));
    list->tableview()->setContentOffset(CGPointZero);
    savePicture("album_marked_recording.png");

    // Deleting another file before it never moves the mark onto a different file.
    tapId("albumEdit");
    // Row 0 is V112, which sits before the mark. Once it is gone V105 moves from row 7 to row 6,
    // and an index left unchanged would point at V104.
    tapSelect(list, 0, 0);
    tapId("albumDelete");
    pressAlert(1);
    ASSERT_TRUE(list->currentIndex());
    // The row alone proves little, so the path behind it is compared as well.
    EXPECT_EQ(list->dataSource()[0]->data()[size_t(list->currentIndex()->row)]->localPath(), wanted);
    EXPECT_EQ(*list->currentIndex(), NSIndexPath::indexPathForRow(6, 0)) << "the same file, one place up";
    // Deleting the marked file itself leaves no mark.
    clearHud();
    // The edit mode ended with the first deletion, so it has to be entered again before anything
    // can be selected.
    tapId("albumEdit");
    // Takes the row from the mark itself, which is 6 by now, so the marked file is the one
    // selected.
    tapSelect(list, 0, list->currentIndex()->row);
    tapId("albumDelete");
    pressAlert(1);
    EXPECT_FALSE(list->currentIndex());
    EXPECT_FALSE(fs::exists(wanted));
}

TEST_F(SAFileListViewControllerTest, EmptyFoldersShowTheTabsEmptyStates) {
    // One picture and no recording: the pictures tab starts filled and the videos tab empty, which
    // lets a single page show both cases.
    picture("20240518", 5);
    openFromMenu();
    savePicture("album_pictures_filled.png");
    auto pictures = page->fileImageVC();
    EXPECT_TRUE(pictures->emptyState()->isHidden());
    tapId(page->titleArr()[1]);
    auto videos = page->fileVideoVC();
    ASSERT_TRUE(videos->emptyState());
    EXPECT_FALSE(videos->emptyState()->isHidden());
    EXPECT_EQ(videos->emptyState()->imageName(), "image_file1_nodata");
    EXPECT_EQ(videos->emptyState()->titleLabel()->text(), localized("mine_no_video"));
    // No days means no sections, so the table never asks for a row or a header of an empty list.
    EXPECT_EQ(videos->numberOfSectionsInTableView(*videos->tableview()), 0);
    savePicture("album_videos_empty.png");

    // Deletion works on the tab shown, so the test returns to the pictures before editing.
    // Selecting all takes the one picture there is.
    tapId(page->titleArr()[0]);
    tapId("albumEdit");
    tapId("albumSelectAll");
    tapId("albumDelete");
    pressAlert(1);
    EXPECT_FALSE(pictures->emptyState()->isHidden()) << "deleting the last item shows it";
    EXPECT_EQ(pictures->emptyState()->imageName(), "image_file_nodata");
    EXPECT_EQ(pictures->emptyState()->titleLabel()->text(), localized("mine_no_image"));
    savePicture("album_pictures_empty.png");
}

TEST_F(SAFileListViewControllerTest, ATapOpensTheViewersAndTheirDeletionsEditTheList) {
    // Day 0 becomes 13, 12, 11 and day 1 holds 21 alone. Item 1 can therefore only be 12.bmp,
    // which makes the identifier "albumItem1" used below unambiguous.
    for (long s : {11, 12, 13}) picture("20240518", s);
    picture("20240517", 21);
    openFromMenu();
    auto list = page->fileImageVC();

    // In the edit mode a tap on a picture selects it.
    tapId("albumEdit");
    tapId("albumItem1");
    // The same tap that opens the pager when browsing must leave the album on top here and only
    // raise the count.
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(list->getCurrentNumber(), 1);
    tapId("albumCancel");

    tapId("albumItem1");
    auto pager = std::dynamic_pointer_cast<SAFileImagePreviewViewController>(navigation->topViewController());
    ASSERT_TRUE(pager);
    // Both hold the same object, so a deletion made through the pager is seen by the list without
    // copying anything back.
    EXPECT_EQ(pager->sharedDataSource(), list->sharedDataSource()) << "the pager and the list share the days";
    EXPECT_EQ(pager->currentIndex(), std::optional(NSIndexPath::indexPathForRow(1, 0)));
    EXPECT_TRUE(pager->isFromList());
    EXPECT_EQ(list->currentIndex(), std::optional(NSIndexPath::indexPathForRow(1, 0)));
    ASSERT_TRUE(pager->fileImagePreviewBlock());
    ASSERT_TRUE(pager->fileImageSweepBlock());

    const auto before = listed(list);
    // Row 9 is past the three pictures of day 0, and section 4 is past the two days. Both calls
    // must return without touching the list or the disk.
    pager->fileImagePreviewBlock()(NSIndexPath::indexPathForRow(9, 0));
    pager->fileImagePreviewBlock()(NSIndexPath::indexPathForRow(0, 4));
    EXPECT_EQ(listed(list), before) << "outside the data nothing is deleted";

    // Removes 12.bmp, leaving 13 and 11 in day 0. The expected list is built from the paths saved
    // earlier, so it also proves that the order is kept.
    pager->fileImagePreviewBlock()(NSIndexPath::indexPathForRow(1, 0));
    EXPECT_FALSE(fs::exists(before[0][1]));
    EXPECT_EQ(listed(list), (std::vector<std::vector<std::string>>{{before[0][0], before[0][2]}, before[1]}));
    EXPECT_FALSE(list->currentIndex()) << "the day keeps pictures: no mark";
    // The sweep first marks the only picture of day 1. Deleting it removes the whole section, so a
    // mark that stayed would point at a section that no longer exists.
    pager->fileImageSweepBlock()(NSIndexPath::indexPathForRow(0, 1));
    pager->fileImagePreviewBlock()(NSIndexPath::indexPathForRow(0, 1));
    EXPECT_EQ(listed(list), (std::vector<std::vector<std::string>>{{before[0][0], before[0][2]}})) << "the day is gone";
    EXPECT_FALSE(list->currentIndex()) << "no mark past the data";
    navigation->popViewControllerAnimated(false);
    settle();

    // The player, from a recording's play button.
    recording("20240518", 41, 1);
    recording("20240518", 42, 1);
    // The recordings were written after the album was opened, so the list has to read its folder
    // again.
    page->fileVideoVC()->loadData();
    tapId(page->titleArr()[1]);
    auto videos = page->fileVideoVC();
    tapId("albumEdit");
    auto first = std::dynamic_pointer_cast<SAFileVideoCollectionCell>(item(videos, 0, 0));
    ASSERT_TRUE(first);
    input->tap(first->playBtn());
    settle();
    EXPECT_EQ(navigation->topViewController(), page) << "the play button does nothing in the edit mode";
    tapId("albumCancel");
    // The cell is looked up again, since the one found earlier may have been replaced when the
    // edit mode ended.
    first = std::dynamic_pointer_cast<SAFileVideoCollectionCell>(item(videos, 0, 0));
    input->tap(first->playBtn());
    settle();
    auto player = std::dynamic_pointer_cast<SAFileVideoPlayerViewController>(navigation->topViewController());
    ASSERT_TRUE(player);
    const auto played = player->fileMediaModel();
    ASSERT_TRUE(played);
    // Compares the pointers: the player works on the list's own model, not on an equal copy.
    EXPECT_EQ(played, videos->dataSource()[0]->data()[0]);
    EXPECT_TRUE(player->isFromList());
    ASSERT_TRUE(player->fileVideoPreviewBlock());
    // Unlike the pager's block, which takes an index path, this one takes the model. The local
    // pointer keeps the model alive after the list drops it, so its path can still be checked.
    player->fileVideoPreviewBlock()(played);
    EXPECT_FALSE(fs::exists(played->localPath()));
    ASSERT_EQ(listed(videos).size(), 1u);
    EXPECT_EQ(fs::path(listed(videos)[0][0]).filename(), "V41.mp4");
    // V41 is the last recording. Deleting it takes the day with it and brings up the empty state.
    player->fileVideoPreviewBlock()(videos->dataSource()[0]->data()[0]);
    EXPECT_TRUE(listed(videos).empty());
    EXPECT_FALSE(videos->emptyState()->isHidden());
}

TEST_F(SAFileListViewControllerTest, ThePagersSwipeScrollsTheMarkedRowIntoView) {
    // Twelve days of seven pictures: far taller than the table.
    for (int day = 1; day <= 12; ++day)
        for (long s = 1; s <= 7; ++s) picture("202405" + std::string(day < 10 ? "0" : "") + std::to_string(day), day * 100 + s);
    openFromMenu();
    auto list = page->fileImageVC();
    // The offset is only worth checking when the content is taller than the table, so this is a
    // precondition for the cases below.
    ASSERT_TRUE(list->isFull());
    const CGFloat header = lvAdaptedWidth(34), height = list->tableview()->bounds().size.height;
    struct Case {
        NSInteger day, row;
    };
    // The cases go down to the last picture and then back to the first day, so scrolling is tried
    // in both directions and from a position left by the previous case.
    for (const Case& c : {Case{6, 4}, Case{11, 6}, Case{0, 1}, Case{0, 4}}) {
        SCOPED_TRACE(testing::Message() << c.day << "/" << c.row);
        list->fileImageSweep(NSIndexPath::indexPathForRow(c.row, c.day));
        CGFloat sum = 0;
        // Adds a header and a row height for each day up to the marked one. Earlier days count in
        // full with seven pictures, the marked day only down to the line of its item. For day 6,
        // row 4 that is seven headers, six full rows and the two lines needed by five items.
        for (NSInteger d = 0; d <= c.day; ++d) sum += header + rowHeight(d < c.day ? 7 : size_t(c.row + 1));
        // A sum taller than the table puts the bottom of the marked line at the table's lower
        // edge. A smaller one goes back by one line instead: for day 0, row 1 the sum is a header
        // plus one line, so the offset is just the header.
        const CGFloat expected = sum < height ? sum - lvScreenWidth() / 3 : sum - height;
        EXPECT_NEAR(list->tableview()->contentOffset().y, expected, 0.01);
        EXPECT_EQ(list->currentIndex(), std::optional(NSIndexPath::indexPathForRow(c.row, c.day)));
    }
    // Past 30 pt the headers' inset is taken back.
    list->tableview()->setContentOffset(CGPointMake(0, 31));
    EXPECT_EQ(list->tableview()->contentInset().top, -30);
    // Coming back under the limit must restore the inset, or the first header would stay shifted.
    list->tableview()->setContentOffset(CGPointMake(0, 10));
    EXPECT_EQ(list->tableview()->contentInset().top, 0);
}

// The superuser removes anything, whatever the folder's mode: the removal runs under another file-system user.
class AsAnotherUser {
public:
    // Remembers whether the process runs as root. Otherwise nothing is switched, because the
    // folder modes already bind an ordinary user. The file-system id belongs to the calling
    // thread, so the removal has to happen on this thread while the object lives.
    AsAnotherUser() : _switched(::geteuid() == 0) {
        if (_switched) ::setfsuid(65534);
    }
    // Restores the id at the end of the scope, so the layout, the checks and the cleanup that
    // follow run as the original user again.
    ~AsAnotherUser() {
        if (_switched) ::setfsuid(0);
    }

private:
    bool _switched;
};

TEST_F(SAFileListViewControllerTest, ARemovalTheDiskRefusesKeepsTheItemAndSaysSo) {
    // Three outcomes in one deletion: a file the disk keeps, one that can be removed, and one that
    // is already missing when the removal comes.
    const std::string stuck = picture("20240518", 11);
    const std::string other = picture("20240517", 21);
    const std::string gone = picture("20240517", 22);
    openFromMenu();
    auto list = page->fileImageVC();
    // The folders on the way readable by anyone, the day folder of the first picture read-only.
    const fs::path temporary = fs::temp_directory_path();
    // Climbs from the capture folder towards the temporary directory and stops before changing
    // that directory itself. Each folder on the way needs the search permission, or the other user
    // could not reach the day folders. Removing a file depends on write permission for its folder,
    // which is why the two day folders get different modes.
    for (fs::path at = capture(); at.string().size() > temporary.string().size() && at.string().rfind(temporary.string(), 0) == 0;
         at = at.parent_path())
        ::chmod(at.c_str(), 0755);
    ::chmod((capture() / "20240517").c_str(), 0777);
    ::chmod((capture() / "20240518").c_str(), 0555);
    // The list still shows this file, so it gets selected and its removal finds nothing. It must
    // leave the list and not be kept as a failure.
    fs::remove(gone);  // behind the list's back

    tapId("albumEdit");
    tapId("albumSelectAll");
    tapId("albumDelete");
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    {
        // The switch covers the button's handler and nothing else. That is why pressAlert is not
        // used here: it would also settle the loop under the other user.
        AsAnotherUser user;
        alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1)));
    }
    settle();
    ::chmod((capture() / "20240518").c_str(), 0755);
    // One refused file is enough for the failure message, even though the other two are gone.
    EXPECT_EQ(hudText(), localized("mine_delete_fail"));
    EXPECT_TRUE(fs::exists(stuck));
    EXPECT_FALSE(fs::exists(other));
    EXPECT_EQ(listed(list), (std::vector<std::vector<std::string>>{{stuck}})) << "only what is on the disk";
    // The edit mode ends and the selection is cleared after a failure too, so the item left behind
    // is no longer selected.
    EXPECT_FALSE(page->isEdit());
    EXPECT_EQ(list->getCurrentNumber(), 0);
}

}  // namespace

namespace {

using namespace AlbumTest;

// The user's folder name comes from the service: one that could leave its folder lists nothing.
TEST_F(SAFileListViewControllerTest, AnUnsafeUserNameListsNothing) {
    // Goes into the normal user's folder, which must not show up either once the name has changed.
    picture("20240518", 5);
    for (const char* name : {"../x", "a/b", ".."}) {
        SCOPED_TRACE(name);
        // Puts a real picture exactly where joining the name to the documents folder would lead.
        // An empty list then means that the name was turned down, not that there was nothing to
        // find.
        const fs::path outside = documents() / name / "SASS_Capture" / "20240518" / "7.bmp";
        fs::create_directories(outside.parent_path());
        ASSERT_TRUE(NimbravaTest::writeCountingSnapshot(outside, 7));
        // Replaces the id stored by SetUp before the album is opened, and TearDown removes
        // whichever value is left.
        NSUserDefaults::standardUserDefaults()->setObject(PlistValue(name), "SA_USERID_KEY");
        openFromMenu();
        EXPECT_TRUE(listed(page->fileImageVC()).empty());
        EXPECT_FALSE(page->fileImageVC()->emptyState()->isHidden());
    }
}

}  // namespace
