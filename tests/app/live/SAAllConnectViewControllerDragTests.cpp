// Dragging live windows with real touches on the manual clock: reordering within a split page, the delete
// header's zone, deleting in both layouts, and a drag the system takes away.
#include "LiveWindowManagerTest.h"

#include <cairo.h>

#include "UIKit/UIEventInjector.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"

namespace {

// Each test builds a split or single layout, puts it on a real key window and drives it through
// the injector as press, moves and release. Checks then read the manager's arrays, the calls the
// owner received and the player SDK's connection record. Channels and windows are counted from 1
// in calls and expectations, while videosArray is indexed from 0.
class SAAllConnectViewControllerDragTest : public SAAllConnectViewControllerTest {
protected:
    // The injector is built on the screen window, so the window has to exist and be key first.
    void SetUp() override {
        SAAllConnectViewControllerTest::SetUp();
        screen = UIWindow::windowWithScreenBounds();
        screen->makeKeyAndVisible();
        input = std::make_unique<UIEventInjector>(screen);
    }
    // Undoes SetUp in reverse. The clock is run on while the base fixture is still up, so timers
    // left by a drag fire here and not in the next test.
    void TearDown() override {
        input.reset();
        screen->setHidden(true);
        screen.reset();
        // The sweeps' guards and the windows' own timers of the layouts the drags rebuilt.
        loop->advance(5);
        loop->runUntilIdle();
        SAAllConnectViewControllerTest::TearDown();
    }
    // A split of `count` channels at the page, shown in the screen window at its top.
    void openSplit(int count, int windowNumber, int page = 1, int selected = 1) {
        open(count);
        manager->moreVideoCurrentPage = page;
        manager->selectedChannel = selected;
        manager->setMoreVideoViewWithWindowNumber(windowNumber, false);
        settle();
        screen->addSubview(manager->moreVideoView());
        // Building the layout makes owner calls and SDK records of its own. Clearing both here
        // means later checks count only what the drag caused.
        owner->calls.clear();
        QZSPlayerSDK::shareInstanceSDK()->clearConnectionRecord();
    }
    // The centre of window i (1-based) on the screen.
    CGPoint centreOf(int i) const {
        // The conversion goes through the pager's scroll offset, so window 5 on page 2 of a
        // four-way split gives a point that is visible on the screen. The result follows the
        // window's present place, so it changes once a drag has reordered the array.
        const auto& w = manager->videosArray[size_t(i - 1)];
        return w->convertPointToView(CGPointMake(w->bounds().size.width / 2, w->bounds().size.height / 2), screen);
    }
    // Holds the touch still for 0.6 s, after which the drag has begun: the delete header is
    // already showing before any move.
    void press(CGPoint at) {
        input->touchDown(at);
        UIEventInjector::advance(0.6);
    }
    // Sends one jump with no points between, so windows lying on the way are not crossed unless a
    // test moves to them in turn.
    void moveTo(CGPoint to) {
        input->touchMove(to);
        loop->runUntilIdle();
    }
    // The extra 0.5 s on the clock lets the window reach its final frame and the header hide
    // before anything is checked.
    void release() {
        input->touchUp();
        loop->runUntilIdle();
        UIEventInjector::advance(0.5);
    }
    // Reads the order from the device models, which must stay in step with videosArray through
    // every move and delete.
    std::vector<std::string> serials() const {
        std::vector<std::string> order;
        for (const auto& model : manager->deviceInfoModelArray) order.push_back(model->deviceSn);
        return order;
    }
    // Compares whole entries, so channel 1 is not mistaken for channel 16. It covers the time
    // since the record was last cleared.
    bool disconnected(int channel) const {
        const auto record = QZSPlayerSDK::shareInstanceSDK()->connectionRecord();
        return std::count(record.begin(), record.end(), "disconnect:" + std::to_string(channel)) > 0;
    }

    UIWindow::Ptr screen;
    std::unique_ptr<UIEventInjector> input;
};

TEST_F(SAAllConnectViewControllerDragTest, DraggingOverWindowsMovesRatherThanExchanges) {
    openSplit(9, 9, 1, 1);
    const auto first = manager->videosArray[0];
    // Taken before the press, because the windows shift as the drag passes and centreOf would then
    // follow them to other cells.
    const CGPoint p2 = centreOf(2), p3 = centreOf(3), p4 = centreOf(4);
    press(centreOf(1));
    EXPECT_FALSE(manager->deleteHeadView->isHidden());
    EXPECT_EQ(manager->deleteHeadView->superview(), manager->moreVideoView());
    EXPECT_EQ(manager->deleteHeadView->deleteLabel()->text(), NSLocalizedString("tvm_pull_delete", ""));
    moveTo(p2);
    EXPECT_TRUE(manager->deleteHeadView->isAllowDelete()) << "the top row lies under the header";
    screen->layoutIfNeeded();
    auto picture = screen->snapshotBitmap(2);
    cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath("live_drag_delete_armed.png").c_str());
    moveTo(p3);
    // Window 4 starts the second row, below the header, so releasing here moves the window even
    // though the delete was armed on the way.
    moveTo(p4);
    release();
    // SN1 ends fourth, and SN2 to SN4 each step one place forward to fill the gap. SN5 onwards
    // stay put.
    EXPECT_EQ(serials(), (std::vector<std::string>{"SN2", "SN3", "SN4", "SN1", "SN5", "SN6", "SN7", "SN8", "SN9"}));
    EXPECT_EQ(manager->videosArray[3], first);
    // The selection went with the window; the moved window settles in its new place.
    EXPECT_EQ(manager->selectedChannel, 4);
    EXPECT_EQ(owner->calls.back(), "moved selection 4");
    const CGFloat w = pagerWidth() / 3, h = pagerHeight() / 3;
    // Place 4 of a three by three grid is the first column of the second row, hence x 0 and y one
    // cell height.
    EXPECT_EQ(first->frame(), CGRectMake(0, h, w, h));
    EXPECT_EQ(manager->videosArray[0]->frame(), CGRectMake(0, 0, w, h));
    EXPECT_TRUE(manager->deleteHeadView->isHidden());
    // A move must not cost the window its connection.
    EXPECT_FALSE(disconnected(first->nLocalChannelNumber()));
}

TEST_F(SAAllConnectViewControllerDragTest, TheDeleteZoneEndsAtTheHeaderOrHalfOfItInAPortraitSixteenGrid) {
    // The header is scaled by the shorter side of the screen, whichever way it is turned. With a
    // side of 375 points the limit would be 375 * 88 / 750 = 44, and 22 for the sixteen grid.
    const CGFloat S = std::min(UIScreen::mainScreen()->bounds().size.width, UIScreen::mainScreen()->bounds().size.height);
    struct Case {
        int windowNumber;
        CGFloat limit;
    } cases[] = {{4, S * 88 / 750}, {9, S * 88 / 750}, {16, S * 44 / 750}};
    for (const auto& c : cases) {
        // The limit itself still deletes and one point below it no longer does, which fixes the
        // comparison as inclusive.
        for (const CGFloat below : {0.0, 1.0}) {
            SCOPED_TRACE(testing::Message() << c.windowNumber << " windows, " << below << " below the limit");
            openSplit(c.windowNumber, c.windowNumber, 1, 1);
            // The last window of the page, dragged straight up: its touch ends at the limit or one point under.
            const int last = c.windowNumber;
            const CGPoint start = centreOf(last);
            press(start);
            moveTo(CGPointMake(start.x, c.limit + below));
            EXPECT_EQ(manager->deleteHeadView->isAllowDelete(), below == 0);
            if (below == 0) {
                EXPECT_EQ(manager->deleteHeadView->deleteLabel()->text(), NSLocalizedString("tvm_release_delete", ""));
            }
            // The drag may have carried the window to another place, so it is looked up by
            // moveChannel and not by its starting number. Window and channel number are both taken
            // before the release, since a delete removes the window from the array.
            const auto dragged = manager->videosArray[size_t(manager->moveChannel - 1)];
            const int channel = dragged->nLocalChannelNumber();
            release();
            const bool gone = std::find(manager->videosArray.begin(), manager->videosArray.end(), dragged) ==
                              manager->videosArray.end();
            EXPECT_EQ(gone, below == 0);
            EXPECT_EQ(disconnected(channel), below == 0);
            EXPECT_EQ(manager->deviceInfoModelArray.size(), size_t(c.windowNumber - (below == 0 ? 1 : 0)));
            // The owner is told once for a delete and not at all for a return.
            EXPECT_EQ(owner->count("delete " + std::to_string(channel)), below == 0 ? 1 : 0);
            if (below != 0) {
                EXPECT_EQ(dragged->superview(), manager->moreVideoView()) << "returned, not lost";
            }
            // Takes this round's split off the screen window, so it does not lie there when the
            // next round adds its own.
            manager->moreVideoView()->removeFromSuperview();
            settle();
        }
    }
}

// Page 2 of a four-way split of five holds only window 5, which is also the selected one.
TEST_F(SAAllConnectViewControllerDragTest, DeletingTheOnlyWindowOfTheLastPageSelectsTheFirstAndShowsTheAddSlot) {
    openSplit(5, 4, 2, 5);
    press(centreOf(5));
    moveTo(CGPointMake(centreOf(5).x, 10));
    release();
    settle();
    EXPECT_EQ(manager->selectedChannel, 1);
    EXPECT_EQ(serials(), (std::vector<std::string>{"SN1", "SN2", "SN3", "SN4"}));
    // Four channels fill page 1, and the add slot still needs a place, so page 2 remains and stays
    // current even though the selection is now on page 1.
    EXPECT_EQ(manager->moreVideoCurrentPage, 2);
    EXPECT_EQ(splitContents(), (std::vector<std::string>{"+", ".", ".", "."}));
    EXPECT_EQ(owner->count("text " + NSLocalizedString("tvm_real_time_video", "")), 1);
    EXPECT_TRUE(disconnected(5));
}

// The selection is a position, so removing window 1 has to lower it from 3 to 2 for it to stay on
// the same window.
TEST_F(SAAllConnectViewControllerDragTest, DeletingAWindowBeforeTheSelectedOneKeepsTheSelectionOnIt) {
    openSplit(6, 4, 1, 3);
    const auto selected = manager->videosArray[2];
    press(centreOf(1));
    moveTo(CGPointMake(centreOf(1).x, 5));
    release();
    settle();
    EXPECT_EQ(manager->selectedChannel, 2);
    EXPECT_EQ(manager->videosArray[1], selected);
    EXPECT_EQ(serials(), (std::vector<std::string>{"SN2", "SN3", "SN4", "SN5", "SN6"}));
}

// In the single layout each channel has a page of its own, with the add slot on the page after the
// last channel.
TEST_F(SAAllConnectViewControllerDragTest, DeletingTheLastWindowOfTheSingleLayoutShowsTheAddSlot) {
    open(3);
    manager->setSingleVideoViewSelectChannel(3);
    loop->runUntilIdle();
    screen->addSubview(manager->videosScrollView);
    const auto previous = manager->videosArray[1];
    owner->calls.clear();
    const CGRect shown = manager->videosScrollView->frame();
    press(CGPointMake(shown.size.width / 2, shown.size.height / 2));
    moveTo(CGPointMake(shown.size.width / 2, 5));
    EXPECT_TRUE(manager->deleteHeadView->isAllowDelete());
    // The header lives in the scroll view's content coordinates. Channel 3 is the third page, so
    // it must start two widths in to be seen.
    EXPECT_EQ(manager->deleteHeadView->frame().origin.x, shown.size.width * 2) << "over the page shown";
    release();
    EXPECT_EQ(serials(), (std::vector<std::string>{"SN1", "SN2"}));
    // With two channels left the add slot takes the third page, so the offset stays where it was.
    EXPECT_EQ(manager->videosScrollView->contentOffset().x, shown.size.width * 2) << "the add slot shows";
    EXPECT_GE(owner->count("text " + NSLocalizedString("tvm_real_time_video", "")), 1);
    // The window before the deleted one is not the one showing, so it must not start loading.
    EXPECT_EQ(previous->videoStatus(), 0);
    EXPECT_FALSE(manager->isSingleDeleteLast);
    manager->videosScrollView->removeFromSuperview();
}

// A cancelled touch must not delete, even when it ends inside the delete zone.
TEST_F(SAAllConnectViewControllerDragTest, ADragTheSystemTakesAwayPutsTheWindowBack) {
    openSplit(4, 4, 1, 1);
    const auto dragged = manager->videosArray[3];
    // Only the size is compared later, as the drag may give the window another cell of the same
    // grid.
    const CGRect before = dragged->frame();
    press(centreOf(4));
    moveTo(CGPointMake(centreOf(4).x, 5));
    ASSERT_TRUE(manager->deleteHeadView->isAllowDelete());
    input->touchCancel();
    loop->runUntilIdle();
    UIEventInjector::advance(0.5);
    EXPECT_EQ(manager->deviceInfoModelArray.size(), 4u);
    EXPECT_NE(std::find(manager->videosArray.begin(), manager->videosArray.end(), dragged), manager->videosArray.end());
    EXPECT_TRUE(manager->deleteHeadView->isHidden());
    // Dragged up over window 2's place first, it returns to the place it now holds.
    EXPECT_EQ(dragged->frame().size, before.size);
    EXPECT_EQ(dragged->frame(), manager->originalRect);
}

}  // namespace
