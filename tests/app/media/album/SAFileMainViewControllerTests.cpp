// The album page: its tabs and menu bar, the navigation buttons and the delete bar of the edit mode, which acts
// on the tab shown only and ends on a tab tap or the end of a drag of the pages.
#include "app/media/album/AlbumTestSupport.h"

#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationItem.h"

namespace {

using namespace AlbumTest;

// Adds access to the two navigation buttons and one check of the whole browsing state, so each way
// out of the edit mode is held to the same conditions.
class SAFileMainViewControllerTest : public AlbumPageTest {
protected:
    // The bar items wrap plain buttons as custom views. Comparing that view with the page's
    // buttons tells which one is currently installed.
    UIView::Ptr rightItem() const { return page->navigationItem()->rightBarButtonItem()->customView(); }
    UIView::Ptr leftItem() const { return page->navigationItem()->leftBarButtonItem()->customView(); }
    // Looks at every part the edit mode changes on the page: the flag, the delete bar, both
    // navigation buttons and the select-all state. The lists' own flags are not covered, so tests
    // check those separately.
    void expectBrowsing() {
        EXPECT_FALSE(page->isEdit());
        EXPECT_TRUE(page->deleteBtn()->isHidden());
        EXPECT_EQ(rightItem(), page->editBtn());
        EXPECT_EQ(leftItem(), page->backBtn());
        EXPECT_FALSE(page->selectBtn()->isSelected());
    }
    // Two days of pictures (4 and 3) and one day of two recordings.
    void fill() {
        // Newest first, day 0 is 1004 down to 1001 and day 1 is 2003 down to 2001. The ranges do
        // not overlap, so a file name alone tells its day.
        for (long s : {1001, 1002, 1003, 1004}) picture("20240518", s);
        for (long s : {2001, 2002, 2003}) picture("20240517", s);
        for (long s : {3001, 3002}) recording("20240518", s);
    }
};

TEST_F(SAFileMainViewControllerTest, TheMenuBarTheButtonsAndTheFrames) {
    fill();
    openFromMenu();
    EXPECT_EQ(page->title(), localized("mine_menu_item2"));
    EXPECT_EQ(page->selectIndex(), 0);
    EXPECT_TRUE(page->scrollView()->isScrollEnabled()) << "opened from the menu, the tabs swipe";
    EXPECT_EQ(page->currentViewController(), page->fileImageVC());
    EXPECT_EQ(page->fileImageVC()->curIndex(), 0);
    EXPECT_EQ(page->fileVideoVC()->curIndex(), 1);
    const CGSize size = page->view()->bounds().size;
    // The menu bar takes the top and the pages the rest, less the safe area at the bottom. The two
    // heights and that margin add up to the page's height.
    EXPECT_EQ(page->menuView()->frame(), CGRectMake(0, 0, size.width, lvAdaptedWidth(44)));
    EXPECT_EQ(page->scrollView()->frame(), CGRectMake(0, lvAdaptedWidth(44), size.width,
                                                      size.height - lvAdaptedWidth(44) - lvTabbarSafeBottomMargin()));

    const auto& items = page->menuView()->items();
    ASSERT_EQ(items.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->titleForState(UIControlStateNormal), page->titleArr()[i]);
        EXPECT_EQ(items[i]->accessibilityIdentifier(), page->titleArr()[i]) << "the walk taps the tabs by title";
        EXPECT_EQ(items[i]->titleLabel()->font()->pointSize(), 16);
        // Each tab gets half the width whatever its title, so the second one starts exactly in the
        // middle.
        EXPECT_EQ(items[i]->frame(), CGRectMake(size.width / 2 * CGFloat(i), 0, size.width / 2, lvAdaptedWidth(44)))
            << "spread evenly, not sized by their titles";
        EXPECT_EQ(items[i]->titleColorForState(UIControlStateSelected)->CGColor(), hex("#46B2FF"));
        EXPECT_EQ(items[i]->titleColorForState(UIControlStateNormal)->CGColor(), UIColor::blackColor()->CGColor());
    }
    EXPECT_TRUE(items[0]->isSelected());
    const auto& line = page->menuView()->progressView();
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->backgroundColor()->CGColor(), hex("#46B2FF"));
    // The line is centred in its tab and covers the lowest 2 points of the bar. On a page 400 wide
    // with a line of 40, x would be (200 - 40) / 2 = 80 here and 280 under the second tab.
    EXPECT_EQ(line->frame(), CGRectMake((size.width / 2 - lvAdaptedWidth(34)) / 2, lvAdaptedWidth(44) - 2,
                                        lvAdaptedWidth(34), 2));

    expectBrowsing();
    EXPECT_EQ(page->editBtn()->accessibilityIdentifier(), "albumEdit");
    EXPECT_EQ(page->backBtn()->accessibilityIdentifier(), "albumBack");
    EXPECT_EQ(page->backBtn()->frame().size, CGSizeMake(44, 44));
    EXPECT_EQ(page->selectBtn()->titleForState(UIControlStateNormal), localized("msg_select_btn_all"));
    EXPECT_EQ(page->selectBtn()->titleForState(UIControlStateSelected), localized("msg_select_btn_none"));
    EXPECT_EQ(page->cancelBtn()->titleForState(UIControlStateNormal), localized("msg_filter_cancel_btn"));
    EXPECT_EQ(page->deleteBtn()->superview(), page->view());
    // Sits directly above the bottom safe area with the same height as the menu bar. It has its
    // place in the page from the start and is only hidden while browsing.
    EXPECT_EQ(page->deleteBtn()->frame(), CGRectMake(0, size.height - lvTabbarSafeBottomMargin() - lvAdaptedWidth(44),
                                                     size.width, lvAdaptedWidth(44)));
    // Hidden and disabled are separate states: entering the edit mode shows the bar, and only a
    // selection enables it.
    EXPECT_FALSE(page->deleteBtn()->isEnabled());
    EXPECT_TRUE(page->shouldAutorotate());
    EXPECT_EQ(page->supportedInterfaceOrientations(), UIInterfaceOrientationMaskPortrait);
    savePicture("album_pictures.png");

    tapId(page->titleArr()[1]);
    EXPECT_EQ(page->selectIndex(), 1);
    EXPECT_TRUE(items[1]->isSelected());
    EXPECT_EQ(line->frame().origin.x, size.width / 2 + (size.width / 2 - lvAdaptedWidth(34)) / 2) << "under the tab shown";
    savePicture("album_videos.png");

    // Goes through a real touch, so the test covers the button's action as well as its place in
    // the navigation bar.
    input->tap(UIViewFinder::viewWithAccessibilityIdentifier(window, "albumBack", true));
    settle();
    EXPECT_NE(navigation->topViewController(), page) << "back pops the album";
}

TEST_F(SAFileMainViewControllerTest, OpenedOnACaptureShowsItsTabWithoutSwiping) {
    struct Case {
        std::string suffix;
        NSInteger tab;
    };
    // The end of the name decides, not the folder: all four paths lie in the capture folder, yet
    // ".mp4" opens the videos. The last case contains ".mp4" but ends in ".png", so it counts as a
    // picture.
    for (const Case& c : {Case{".mp4", 1}, Case{".bmp", 0}, Case{".png", 0}, Case{".mp4.png", 0}}) {
        SCOPED_TRACE(c.suffix);
        // No such file is written, so the tab has to follow from the path alone.
        openOn(capture().string() + "/20240518/1" + c.suffix);
        EXPECT_EQ(page->selectIndex(), c.tab);
        EXPECT_EQ(page->currentViewController(), c.tab == 0 ? page->fileImageVC() : page->fileVideoVC());
        EXPECT_FALSE(page->scrollView()->isScrollEnabled());
        EXPECT_TRUE(page->menuView()->items()[size_t(c.tab)]->isSelected());
        // The menu bar still switches.
        const CGRect content = page->scrollView()->frame();
        // Drags towards the other tab: to the left from the pictures, to the right from the
        // videos. Dragging the other way would prove nothing, as there is no page on that side.
        const CGFloat direction = c.tab == 0 ? -1 : 1;
        // Starts in the middle and moves by 0.4 of the width, so the finger ends at 0.1 or 0.9 and
        // stays on the page.
        const CGPoint middle = CGPointMake(content.origin.x + content.size.width / 2, content.origin.y + 60);
        input->pan(page->view()->convertPointToView(middle, nullptr),
                   page->view()->convertPointToView(CGPointMake(middle.x + direction * content.size.width * 0.4, middle.y), nullptr),
                   10, 0.5);
        settle(1);
        EXPECT_EQ(page->selectIndex(), c.tab) << "the pages do not swipe";
        // With two tabs, 1 - tab is the other one. The lock applies to dragging, not to the menu
        // bar.
        tapId(page->titleArr()[size_t(1 - c.tab)]);
        EXPECT_EQ(page->selectIndex(), 1 - c.tab);
    }
}

TEST_F(SAFileMainViewControllerTest, EditSelectAllDeselectOneAndDeleteTouchOnlyTheTabShown) {
    fill();
    openFromMenu();
    auto pictures = page->fileImageVC();
    // Taken before any change, these paths serve below both as the expected list and to find the
    // files on disk.
    const auto before = listed(pictures);
    ASSERT_EQ(before.size(), 2u);

    tapId("albumEdit");
    EXPECT_TRUE(page->isEdit());
    EXPECT_FALSE(page->deleteBtn()->isHidden());
    EXPECT_FALSE(page->deleteBtn()->isEnabled()) << "nothing selected yet";
    EXPECT_EQ(rightItem(), page->cancelBtn());
    EXPECT_EQ(leftItem(), page->selectBtn());
    EXPECT_TRUE(pictures->isEdit());
    EXPECT_FALSE(page->fileVideoVC()->isEdit()) << "the other tab stays browsing";
    // The list makes room for the delete bar, which would otherwise cover the last line of items.
    EXPECT_EQ(pictures->tableview()->contentInset().bottom, lvAdaptedWidth(44));
    savePicture("album_edit_mode.png");

    // The two taps go from no selection to one and back, the two points where the bar has to
    // change its state.
    tapSelect(pictures, 0, 1);
    EXPECT_TRUE(page->deleteBtn()->isEnabled()) << "the first selection enables the bar";
    EXPECT_FALSE(item(pictures, 0, 1)->coverView()->isHidden()) << "the veil over the selected item";
    tapSelect(pictures, 0, 1);
    EXPECT_FALSE(page->deleteBtn()->isEnabled()) << "the last selection removed disables it";

    // Called directly because a disabled button does not pass touches on. The action itself must
    // also refuse to ask about an empty selection.
    page->deleteAction();
    EXPECT_FALSE(shownAlert()) << "nothing to delete asks nothing";

    tapId("albumSelectAll");
    EXPECT_TRUE(page->selectBtn()->isSelected());
    // Four pictures of the first day plus three of the second, so the selection spans days that
    // may not be on screen.
    EXPECT_EQ(pictures->getCurrentNumber(), 7);
    // Day 1, item 2 is 2001.bmp, the oldest picture. It is the one file that must survive the
    // deletion.
    tapSelect(pictures, 1, 2);
    EXPECT_EQ(pictures->getCurrentNumber(), 6);
    EXPECT_TRUE(page->deleteBtn()->isEnabled()) << "one deselected of all keeps the bar enabled";

    tapId("albumDelete");
    // The format takes a long, hence the suffix on the 6, which is the 7 selected less the one
    // taken out.
    const std::string question = NSString::stringWithFormat(localized("file_delete_tip"), 6L);
    ASSERT_TRUE(alertShows(question)) << "the title carries the count";
    EXPECT_TRUE(alertShows(localized("msg_filter_cancel_btn")));
    EXPECT_TRUE(alertShows(localized("msg_filter_submit_btn")));
    savePicture("album_delete_alert.png");
    // Cancelling must leave the selection alone too, since the second attempt below deletes the
    // same six without selecting them again.
    pressAlert(0);
    EXPECT_EQ(listed(pictures), before) << "the first button keeps everything";
    EXPECT_TRUE(page->isEdit());
    for (const auto& day : before)
        for (const auto& path : day) EXPECT_TRUE(fs::exists(path)) << path;

    tapId("albumDelete");
    pressAlert(1);
    EXPECT_EQ(hudText(), localized("mine_delete_success"));
    // A list with one day that holds one path. Day 0 lost all four pictures, so its section must
    // vanish and not stay behind empty.
    const std::vector<std::vector<std::string>> kept{{before[1][2]}};
    EXPECT_EQ(listed(pictures), kept) << "the emptied day is gone, the deselected picture stays";
    // Checks the disk against the same rule: of the seven files exactly the deselected one still
    // exists.
    for (const auto& day : before)
        for (const auto& path : day) EXPECT_EQ(fs::exists(path), path == before[1][2]) << path;
    expectBrowsing();
    EXPECT_FALSE(page->deleteBtn()->isEnabled());
    EXPECT_EQ(pictures->getCurrentNumber(), 0);
    // The remaining day has moved up from section 1 to section 0, and its header must follow.
    EXPECT_EQ(pictures->sectionTitle(0), "2024-05-17");
    // The success message is taken down and given time to go before the next tap.
    clearHud();
    tapId(page->titleArr()[1]);
    EXPECT_FALSE(page->fileVideoVC()->isEdit());
    ASSERT_EQ(listed(page->fileVideoVC()).size(), 1u);
    // Select all and delete ran on the pictures, so both recordings must still be listed.
    EXPECT_EQ(listed(page->fileVideoVC())[0].size(), 2u) << "the videos tab keeps all its items";
}

TEST_F(SAFileMainViewControllerTest, LeavingTheTabWhileEditingEndsTheEditMode) {
    fill();
    openFromMenu();
    auto pictures = page->fileImageVC();
    tapId("albumEdit");
    // Tab 0 is already the one shown. Ending the edit mode here would throw away a selection
    // through a tap that leads nowhere.
    tapId(page->titleArr()[0]);
    EXPECT_TRUE(page->isEdit()) << "a tap on the tab shown changes nothing";
    EXPECT_EQ(page->selectIndex(), 0);
    tapSelect(pictures, 0, 0);
    // Makes sure there is a selection to lose, otherwise the zero expected after the switch would
    // prove nothing.
    ASSERT_EQ(pictures->getCurrentNumber(), 1);

    tapId(page->titleArr()[1]);
    EXPECT_EQ(page->selectIndex(), 1);
    expectBrowsing();
    EXPECT_FALSE(pictures->isEdit());
    EXPECT_EQ(pictures->getCurrentNumber(), 0) << "the selection went with the edit mode";

    // The end of a drag of the pages, from the videos tab editing: both lists leave the edit mode.
    tapId("albumEdit");
    // Starts from the second tab, so the drag below has a page to go to on its left.
    ASSERT_TRUE(page->fileVideoVC()->isEdit());
    tapId("albumSelectAll");
    ASSERT_EQ(page->fileVideoVC()->getCurrentNumber(), 2);
    const CGRect content = page->scrollView()->frame();
    // Moves right from 0.2 to 0.8 of the width, which is more than half a page and so enough to
    // bring in the previous one. Both points lie 40 below the menu bar, inside the pages.
    const CGPoint from = CGPointMake(content.origin.x + content.size.width * 0.2, content.origin.y + 40);
    const CGPoint to = CGPointMake(content.origin.x + content.size.width * 0.8, content.origin.y + 40);
    input->pan(page->view()->convertPointToView(from, nullptr), page->view()->convertPointToView(to, nullptr), 10, 0.5);
    // Gives the pages longer than the usual half second, as they still have to come to rest after
    // the finger lifts.
    settle(1);
    EXPECT_EQ(page->selectIndex(), 0) << "opened from the menu, the drag switched the tab";
    expectBrowsing();
    EXPECT_FALSE(page->fileVideoVC()->isEdit());
    // The tab arrived at must not take over the edit mode from the one that was left.
    EXPECT_FALSE(page->fileImageVC()->isEdit());
    EXPECT_EQ(page->fileVideoVC()->getCurrentNumber(), 0);
}

}  // namespace
