// The album's picture pager in a key window under the manual clock, on picture files in a test home: the fit
// of wide, tall and equal-ratio pictures, the zoom limit and centring, the first picture shown, a swipe that
// snaps back and one that turns the page, share done and cancelled, delete confirmed, declined and failing,
// full pictures only around the current one, and the orientation lock left alone. Pictures under artifacts/.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewFinder.h"
#include "common/alerts/SAAlertView.h"
#include "media/SAFileImagePreviewCollectionCell.h"
#include "media/SAFileImagePreviewViewController.h"
#include "media/SAFilePreviewBottomView.h"
#include "shell/AppDelegate.h"
#include "shell/SABaseViewController.h"
#include "app/media/MediaPageTestSupport.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Opens the album's picture pager on picture files in a temporary home and drives it with touches
// and a manual clock. makeDay writes the files and fills the shared list of days, and open then
// pushes the pager on a row of the last day, so makeDay has to come first. The two blocks set in
// open stand in for the day list: one records page turns, the other records deletions and removes
// the file and its model from the same list the pager reads. The tests then look at the title,
// offset, cells, messages and navigation stack.
std::string L(const char* key) { return NSLocalizedString(key, ""); }

// The scale of 1 makes points equal pixels, so a picture drawn at 1280 by 720 has that size again
// when it is read from its file. The image must be taken before the context ends.
UIImage::Ptr drawnPicture(CGSize size, const UIColor::Ptr& colour) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    colour->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    UIColor::whiteColor()->setFill();
    UIRectFill(CGRectMake(size.width / 4, size.height / 4, size.width / 2, size.height / 2));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// The first test checks this size against the screen's measures, and the others then derive their
// expected frames from it.
CGSize area() { return SAFileImagePreviewCollectionCell::previewArea(); }

// Adds to the shared page fixture a list of days backed by files, a record of what the pager
// reports, and helpers that touch the screen and let the clock run until the pager rests.
class PagerTest : public MediaPageTest::MediaPageTest<SAFileImagePreviewViewController> {
protected:
    void SetUp() override {
        MediaPageTest::SetUp();
        folder = home.path() + "/Documents/pictures";
        std::filesystem::create_directories(folder);
    }
    // A day of pictures written as files; each model holds a small picture, as the day list keeps them.
    void makeDay(const std::vector<CGSize>& sizes) {
        auto day = NSNew<SAFileMediaSectionModel>();
        const std::vector<UIColor::Ptr> colours{UIColor::redColor(), UIColor::greenColor(), UIColor::blueColor()};
        for (size_t i = 0; i < sizes.size(); ++i) {
            // Numbering starts at 1000 for each day, so row 2 is 1002.bmp whichever day it belongs
            // to.
            const std::string path = folder + "/" + std::to_string(1000 + i) + ".bmp";
            auto full = drawnPicture(sizes[i], colours[i % colours.size()]);
            // The data is PNG whatever the suffix says, so the picture has to be recognised by its
            // content.
            ASSERT_TRUE(UIImagePNGRepresentation(full)->writeToFile(path, true));
            auto model = NSNew<SAFileMediaModel>();
            model->setLocalPath(path);
            // One fortieth of the size keeps the ratio: 1280 by 720 becomes 32 by 18. The size of
            // a shown image therefore tells whether it came from the file or from the list.
            model->setImage(drawnPicture(CGSizeMake(sizes[i].width / 40, sizes[i].height / 40), colours[i % colours.size()]));
            day->data().push_back(model);
        }
        days->push_back(day);
    }
    void makeDay(size_t count, CGSize size = CGSizeMake(1280, 720)) { makeDay(std::vector<CGSize>(count, size)); }
    // Pushes the pager as the day list does, on a picture of the last day made.
    void open(NSInteger row, bool removeFiles = true) {
        page = NSNew<SAFileImagePreviewViewController>();
        page->setDataSource(days);
        // The section is the last day's: after makeDay(1) and makeDay(3), open(2) means row 2 of
        // section 1. Without any day the section would be -1.
        page->setCurrentIndex(NSIndexPath::indexPathForRow(row, NSInteger(days->size()) - 1));
        page->setIsFromList(true);
        page->setFileImageSweepBlock([this](const NSIndexPath& index) { swept.push_back(index); });
        page->setFileImagePreviewBlock([this, removeFiles](const NSIndexPath& index) {
            // Recorded before the early return, so a test can tell that the pager asked for a
            // deletion even when nothing is removed.
            deleted.push_back(index);
            if (!removeFiles) return;
            // As the day list does: the file, the picture, an emptied day.
            auto& day = (*days)[size_t(index.section)];
            // The file goes first, because its path is held by the model that the next line
            // erases.
            std::filesystem::remove(day->data()[size_t(index.row)]->localPath());
            day->data().erase(day->data().begin() + index.row);
            // Has to stay last: day is a reference into the list, and erasing the section ends its
            // validity.
            if (day->data().empty()) days->erase(days->begin() + index.section);
        });
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void tap(const UIView::Ptr& view) {
        loop->advance(0.6);
        input->tap(view);
        loop->runUntilIdle();
    }
    std::string title() const { return page->title(); }
    NSInteger shownRow() const {
        // Rounds to the nearest page, so an offset of 1600 at a width of 320 is row 5. Works only
        // after layout, when the width is no longer 0.
        return NSInteger(std::lround(page->collectionView()->contentOffset().x / page->collectionView()->bounds().size.width));
    }
    SAFileImagePreviewCollectionCell::Ptr cellAt(NSInteger row) const {
        // Null when the row has no cell at the moment, so tests assert the result before using it.
        return std::dynamic_pointer_cast<SAFileImagePreviewCollectionCell>(
            page->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(row, 0)));
    }
    // A drag across the pager from its middle, then the clock until the pager rests.
    void drag(CGFloat dx, NSTimeInterval duration) {
        // Touches are given in the window's coordinates, so the pager's bounds are converted
        // first. A negative dx moves the finger left, towards the next picture.
        const CGRect frame = page->collectionView()->convertRectToView(page->collectionView()->bounds(), window);
        const CGPoint from = CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame));
        input->pan(from, CGPointMake(from.x + dx, from.y), 20, duration);
        loop->advance(2);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    static std::string hudText() {
        // Empty when no message is up, which lets a test compare with "" to show that nothing was
        // said.
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : std::string();
    }
    SAAlertView::Ptr alert() const {
        for (const auto& subview : window->subviews())
            if (auto found = std::dynamic_pointer_cast<SAAlertView>(subview)) return found;
        return nullptr;
    }
    void answerAlert(NSInteger index) {
        auto shown = alert();
        // A failed assertion leaves only this helper and the test runs on, so the tests also check
        // what the answer brought about.
        ASSERT_TRUE(shown);
        loop->advance(0.3);
        // Buttons are found by tag, counted from the first one: index 0 cancels and index 1
        // confirms.
        tap(shown->viewWithTag(SAAlertView::firstButtonTag + index));
        loop->advance(0.5);
    }
    UIView::Ptr button(const std::string& identifier) const { return UIViewFinder::viewWithAccessibilityIdentifier(window, identifier); }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name), 1));
    }

    NimbravaTest::ScopedTemporaryHome home;
    std::string folder;
    std::shared_ptr<SAFileImagePreviewViewController::Days> days = std::make_shared<SAFileImagePreviewViewController::Days>();
    std::vector<NSIndexPath> swept, deleted;
};

TEST_F(PagerTest, APictureFillsTheWidthWhenWiderThanTheAreaElseTheHeightCentred) {
    const CGFloat W = area().width, H = area().height;
    EXPECT_EQ(W, lvScreenWidth());
    EXPECT_EQ(H, lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - lvAdaptedWidth(44));
    auto cell = NSAlloc<SAFileImagePreviewCollectionCell>();
    cell->initWithFrame(CGRectMake(0, 0, W, H));
    struct Case {
        const char* name;
        CGSize picture;
        CGRect fitted;
    };
    // With an area of 320 by 480, the wide picture is 180 high and starts at y 150, while the tall
    // one is 270 wide and starts at x 25. The square takes the full width because the area is
    // taller than wide. At an equal ratio both rules give the same frame, so only rounding could
    // tell them apart, hence the tolerance.
    const std::vector<Case> cases{
        {"wide", CGSizeMake(1280, 720), CGRectMake(0, (H - 720 * W / 1280) / 2, W, 720 * W / 1280)},
        {"tall", CGSizeMake(720, 1280), CGRectMake((W - 720 * H / 1280) / 2, 0, 720 * H / 1280, H)},
        {"square", CGSizeMake(100, 100), CGRectMake(0, (H - W) / 2, W, W)},
        {"the area's own ratio fills the height", CGSizeMake(W * 2, H * 2), CGRectMake(0, 0, W, H)},
        {"small and wide is enlarged", CGSizeMake(30, 10), CGRectMake(0, (H - W / 3) / 2, W, W / 3)},
    };
    for (const auto& c : cases) {
        const CGRect fitted = cell->calculateImageViewFullScreenFrameForImage(drawnPicture(c.picture, UIColor::redColor()));
        EXPECT_NEAR(fitted.origin.x, c.fitted.origin.x, 1e-9) << c.name;
        EXPECT_NEAR(fitted.origin.y, c.fitted.origin.y, 1e-9) << c.name;
        EXPECT_NEAR(fitted.size.width, c.fitted.size.width, 1e-9) << c.name;
        EXPECT_NEAR(fitted.size.height, c.fitted.size.height, 1e-9) << c.name;
        // Working out the frame also sets the scroll view's content size to the fitted size, so
        // the call is more than a calculation.
        EXPECT_NEAR(cell->scrollView()->contentSize().width, c.fitted.size.width, 1e-9) << c.name;
        EXPECT_NEAR(cell->scrollView()->contentSize().height, c.fitted.size.height, 1e-9) << c.name;
    }
    // Without a picture there is no ratio to divide by, and the answer is an empty frame.
    EXPECT_TRUE(CGRectEqualToRect(cell->calculateImageViewFullScreenFrameForImage(nullptr), CGRectZero));
}

TEST_F(PagerTest, ItOpensOnTheTappedPictureWithItsNumberAndTheBarBelow) {
    makeDay(12);
    open(4);
    // The title counts from 1, so row 4 of 12 reads "5/12".
    EXPECT_EQ(title(), "5/12");
    EXPECT_EQ(shownRow(), 4);
    // Moving to the first picture is not a page turn, so the list must not be told about it.
    EXPECT_TRUE(swept.empty());
    const CGFloat barHeight = lvAdaptedWidth(44) + lvTabbarSafeBottomMargin();
    const CGRect bounds = page->view()->bounds();
    EXPECT_EQ(page->bottomView()->frame(), CGRectMake(0, bounds.size.height - barHeight, bounds.size.width, barHeight));
    EXPECT_EQ(page->collectionView()->frame(), CGRectMake(0, 0, bounds.size.width, bounds.size.height - barHeight));
    // The cells fit their pictures to previewArea(), so the pager's real height has to agree with
    // it, or pictures would sit off centre.
    EXPECT_EQ(page->collectionView()->frame().size.height, area().height);
    // The shown page has the picture of its file in full, fitted across the width.
    auto cell = cellAt(4);
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->image());
    EXPECT_EQ(cell->image()->size(), CGSizeMake(1280, 720));
    EXPECT_NEAR(cell->imgView()->frame().size.width, area().width, 1e-9);
    EXPECT_FALSE(page->shouldAutorotate());
    EXPECT_TRUE(button("pagerShare"));
    EXPECT_TRUE(button("pagerDelete"));
    picture("album_pager_wide.png");
    // Another layout pass shows the same picture.
    page->collectionView()->setContentOffset(CGPointMake(0, 0));
    page->view()->setNeedsLayout();
    window->layoutIfNeeded();
    EXPECT_EQ(shownRow(), 4);
}

TEST_F(PagerTest, ATallPictureFillsTheHeight) {
    makeDay({CGSizeMake(720, 1280), CGSizeMake(720, 1280)});
    open(1);
    EXPECT_EQ(title(), "2/2");
    auto cell = cellAt(1);
    ASSERT_TRUE(cell);
    EXPECT_NEAR(cell->imgView()->frame().size.height, area().height, 1e-9);
    // The space left over is split evenly to both sides.
    EXPECT_NEAR(cell->imgView()->frame().origin.x, (area().width - 720 * area().height / 1280) / 2, 1e-9);
    picture("album_pager_tall.png");
}

TEST_F(PagerTest, ZoomStopsAtTwiceTheFitAndKeepsThePictureCentred) {
    makeDay({CGSizeMake(1280, 720)});
    open(0);
    auto cell = cellAt(0);
    ASSERT_TRUE(cell);
    const auto scroll = cell->scrollView();
    EXPECT_EQ(scroll->minimumZoomScale(), 1);
    EXPECT_EQ(scroll->maximumZoomScale(), 2);
    // Asks for more than the limit, and the scroll view holds it at 2.
    scroll->setZoomScale(3);
    EXPECT_EQ(scroll->zoomScale(), 2);
    const CGFloat W = area().width, H = area().height, h = 720 * W / 1280;
    EXPECT_NEAR(scroll->contentSize().width, 2 * W, 1e-6);
    EXPECT_NEAR(scroll->contentSize().height, 2 * h, 1e-6);
    // Wider than the area once zoomed: no margin across; taller than the area too: none down either.
    EXPECT_NEAR(cell->imgView()->center().x, W, 1e-6);
    // The maximum covers both outcomes. With an area of 320 by 480, h is 180 and the doubled
    // picture 360 high, which leaves a margin of 60 and puts the centre at 240, half the area.
    // Once 2h passes H the margin is 0 and the centre is h.
    EXPECT_NEAR(cell->imgView()->center().y, std::max<CGFloat>(0, (H - 2 * h) / 2) + h, 1e-6);
    picture("album_pager_zoomed.png");
    // A zoom between keeps a shorter picture centred down the area.
    scroll->setZoomScale(1.2);
    EXPECT_NEAR(cell->imgView()->center().y, std::max<CGFloat>(0, (H - 1.2 * h) / 2) + 1.2 * h / 2, 1e-6);
    // Reused for another picture, a page starts unzoomed.
    cell->prepareForReuse();
    EXPECT_EQ(scroll->zoomScale(), 1);
}

TEST_F(PagerTest, ASwipeThatSnapsBackChangesNothingAndATurnTellsTheListOnce) {
    makeDay(12);
    open(4);
    // 60 points in 1.2 s is 50 points a second, too slow and too short to turn the page.
    drag(-60, 1.2);  // released slowly before half a page
    EXPECT_EQ(shownRow(), 4);
    EXPECT_EQ(title(), "5/12");
    EXPECT_TRUE(swept.empty());
    EXPECT_EQ(page->currentIndex(), NSIndexPath::indexPathForRow(4, 0));

    // 200 points in 0.15 s is over 1300 points a second, a flick that turns exactly one page.
    drag(-200, 0.15);
    EXPECT_EQ(shownRow(), 5);
    EXPECT_EQ(title(), "6/12");
    ASSERT_EQ(swept.size(), 1u);
    EXPECT_EQ(swept[0], NSIndexPath::indexPathForRow(5, 0));
    EXPECT_EQ(page->currentIndex(), NSIndexPath::indexPathForRow(5, 0));
    // Laid out again, the pager stays on the new picture and tells nothing more.
    page->view()->setNeedsLayout();
    window->layoutIfNeeded();
    loop->runUntilIdle();
    EXPECT_EQ(shownRow(), 5);
    EXPECT_EQ(swept.size(), 1u);

    drag(200, 0.15);
    EXPECT_EQ(title(), "5/12");
    // One further entry for the turn back: every completed turn is reported once, in either
    // direction.
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(swept[1], NSIndexPath::indexPathForRow(4, 0));
}

TEST_F(PagerTest, OnlyThePicturesAroundTheCurrentOneAreHeldInFull) {
    makeDay(8);
    open(0);
    const auto& pictures = (*days)[0]->data();
    // Looks up the row of each picture held in full and fails for a path outside the day or a row
    // too far from the current one. It is true for an empty list as well, which is why the list is
    // first checked not to be empty.
    const auto within = [&](NSInteger current) {
        for (const auto& path : page->fullPicturePaths()) {
            NSInteger row = -1;
            for (size_t i = 0; i < pictures.size(); ++i)
                if (pictures[i]->localPath() == path) row = NSInteger(i);
            if (row < 0 || std::abs(row - current) > SAFileImagePreviewViewController::kFullPictureReach) return false;
        }
        return true;
    };
    EXPECT_FALSE(page->fullPicturePaths().empty());
    EXPECT_TRUE(within(0));
    for (NSInteger next = 1; next < 6; ++next) {
        drag(-200, 0.15);
        ASSERT_EQ(page->currentIndex()->row, next);
        EXPECT_TRUE(within(next)) << next;
        // The current picture plus the reach on both sides: a reach of 1 would allow three. This
        // is what bounds the memory used while paging through a long day.
        EXPECT_LE(page->fullPicturePaths().size(), size_t(2 * SAFileImagePreviewViewController::kFullPictureReach + 1));
    }
    // Far pictures come from the list's small ones.
    EXPECT_EQ(page->displayImageAtRow(0), pictures[0]->image());
    // A file gone behind the pager's back shows the list's picture.
    std::filesystem::remove(pictures[6]->localPath());
    EXPECT_EQ(page->displayImageAtRow(6), pictures[6]->image());
}

TEST_F(PagerTest, SharingSaysSoOnlyAfterACompletedActivity) {
    makeDay(3);
    open(1);
    tap(button("pagerShare"));
    auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    // Throws if the shared item is anything but an image, which fails the test.
    auto shared = std::any_cast<UIImage::Ptr>(sheet->activityItems()[0]);
    EXPECT_EQ(shared->size(), CGSizeMake(1280, 720));  // the picture itself, not the list's small one
    // Only these three have to be excluded; further exclusions would pass too.
    for (const auto& excluded : {UIActivityTypeMessage, UIActivityTypeMail, UIActivityTypeOpenInIBooks})
        EXPECT_NE(std::find(sheet->excludedActivityTypes().begin(), sheet->excludedActivityTypes().end(), excluded),
                  sheet->excludedActivityTypes().end());
    sheet->cancelForTesting();
    loop->advance(1);  // the sheet's dismissal, then its report
    loop->runUntilIdle();
    EXPECT_FALSE(navigation->presentedViewController());
    EXPECT_EQ(hudText(), "");

    tap(button("pagerShare"));
    sheet = std::dynamic_pointer_cast<UIActivityViewController>(navigation->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_FALSE(sheet->offeredActivityTypes().empty());
    // Unlike the cancelled sheet above, this one ends with a completed activity, and only that may
    // bring up the message.
    EXPECT_TRUE(sheet->chooseActivityForTesting(sheet->offeredActivityTypes().front()));
    loop->advance(1);
    loop->runUntilIdle();
    EXPECT_EQ(hudText(), L("mine_share_success"));
    // A text without a translation comes back as its key, and the check above would then compare
    // the key with itself. This makes sure that the text really exists.
    EXPECT_NE(L("mine_share_success"), "mine_share_success");
}

TEST_F(PagerTest, AConfirmedDeletionGoesThroughTheListAndLeaves) {
    // A day in front puts the opened picture into section 1, so a deletion that ignored the
    // section would report a wrong index.
    makeDay(1);
    makeDay(3);
    open(2);
    // Kept as a copy, because the model that owns the path is erased by the deletion.
    const std::string path = (*days)[1]->data()[2]->localPath();
    tap(button("pagerDelete"));
    ASSERT_TRUE(alert());
    EXPECT_TRUE(UIViewFinder::viewWithText(alert(), L("mine_delete_title")));
    loop->advance(0.5);  // shown in full
    picture("album_pager_delete_alert.png");
    // Declining must not reach the list at all: no block call, the file still there and the pager
    // still on top.
    answerAlert(0);  // cancel
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(navigation->topViewController(), page);

    tap(button("pagerDelete"));
    ASSERT_TRUE(alert());
    answerAlert(1);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(deleted[0], NSIndexPath::indexPathForRow(2, 1));
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(hudText(), L("mine_delete_success"));
    // The message is up at once, while the pager leaves only as the clock moves on.
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), opener);
}

TEST_F(PagerTest, DeletingTheLastPictureOfADayDropsTheDayAndLeaves) {
    makeDay(2);
    makeDay(1);
    // Opens the single picture of section 1. Deleting it erases that section from the shared list,
    // so the index the pager still holds points to no day, and it has to leave without reading
    // through it.
    open(0);
    tap(button("pagerDelete"));
    answerAlert(1);
    EXPECT_EQ(days->size(), 1u);
    EXPECT_EQ(hudText(), L("mine_delete_success"));
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), opener);
}

TEST_F(PagerTest, AFailedRemovalKeepsThePictureAndSaysSo) {
    makeDay(3);
    // The block only records the request here and returns no result, so the pager has to notice
    // for itself that the picture is still there.
    open(1, false);
    tap(button("pagerDelete"));
    answerAlert(1);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_EQ(hudText(), L("mine_delete_fail"));
    EXPECT_NE(L("mine_delete_fail"), "mine_delete_fail");
    loop->advance(1);
    // The same second that takes the pager away after a successful deletion passes, and it stays
    // on its picture.
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(title(), "2/3");
    EXPECT_TRUE(std::filesystem::exists((*days)[0]->data()[1]->localPath()));
}

TEST_F(PagerTest, OpeningLeavesTheOrientationLockAlone) {
    makeDay(2);
    // Tries both values, since a pager that set the lock to a fixed one would pass with that value
    // alone.
    for (const NSInteger lock : {NSInteger(0), NSInteger(1)}) {
        shell->setLockType(lock);
        open(0);
        EXPECT_EQ(shell->lockType(), lock);
        EXPECT_EQ(UIWindowScene::mainScene()->interfaceOrientation(), UIInterfaceOrientationPortrait);
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
        // Leaving is checked as well as opening, because the lock could also be changed on the way
        // out.
        EXPECT_EQ(shell->lockType(), lock);
    }
}

TEST_F(PagerTest, AnIndexOutsideTheDaysGivesEmptyPagesAndNoShare) {
    makeDay(2);
    // Built by hand because open always picks an existing day. Section 5 lies beyond the single
    // day made here.
    page = NSNew<SAFileImagePreviewViewController>();
    page->setDataSource(days);
    page->setCurrentIndex(NSIndexPath::indexPathForRow(0, 5));
    navigation->pushViewController(page, false);
    window->layoutIfNeeded();
    loop->runUntilIdle();
    EXPECT_EQ(page->collectionView()->numberOfItemsInSection(0), 0);
    // The row plus one over a count of 0: the title is still formed when there is nothing to show.
    EXPECT_EQ(title(), "1/0");
    EXPECT_FALSE(page->currentModel());
    // Called directly instead of through the button. Without a current model there is nothing to
    // share, so no sheet may appear.
    page->shareAction();
    EXPECT_FALSE(navigation->presentedViewController());
}

}  // namespace
