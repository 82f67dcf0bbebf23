// The cloud motion-rectangle page over "Garden camera"'s live video on window 1, against the local cloud and its
// simulated camera: the frame before and after the first play, the first-play load, the strip and its taps,
// the open button, the change check on leaving, the save as the device then keeps it, a refusal or a loss shown
// after leaving, the snapshot, reconnecting, the video event table, realtime failures, the orientation, the
// other ways out, another window's events and the connect text. Pictures under artifacts/.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "CloudDrawPageTestSupport.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSProcessInfo.h"
#include "UIKit/UIViewController.h"
#include "alarm/regions/SADrawAreaCells.h"
#include "alarm/regions/SADrawConfigViewModel.h"
#include "alarm/regions/SADrawRectangleViewC.h"
#include "alarm/settings/SADeviceDeployVC.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "messages/model/SAMessageTools.h"
#include "settings/general/SADeviceSetTable.h"

namespace CloudRectangleTesting {

using namespace CloudDrawTest;
using Sections = std::vector<std::string>;

// The strip's sections in order, as the page reports them while another rectangle may still be
// added. The tests compare whole lists, so a changed order fails just as a missing section does.
const Sections kFull{SADrawPageViewC::kManage, SADrawPageViewC::kAdd, SADrawPageViewC::kLess};
// The same strip without the add section, expected once the rectangle count has reached the
// maximum.
const Sections kAtMost{SADrawPageViewC::kManage, SADrawPageViewC::kLess};

PlistValue rectOf(long long x, long long y, long long w, long long h) {
    return PlistValue(NSDictionary{{"x", PlistValue(x)}, {"y", PlistValue(y)}, {"w", PlistValue(w)}, {"h", PlistValue(h)}});
}

// Starts from an explicit empty array, so rectsOf({}) is a list with no entries and not a null
// value. The tests that expect an empty list on the device depend on that difference.
PlistValue rectsOf(std::initializer_list<PlistValue> rects) {
    PlistValue list = PlistValue::array();
    for (const auto& r : rects) list.append(r);
    return list;
}

// Fixture for the page tests. A test first says what the camera keeps with deviceHas, queues a
// forced realtime reply if it needs one, then opens the page with openPage or openPlaying. Edits
// go through the strip taps or drag, and checks read the page, the row it was opened from and the
// simulated camera. Tests that open several pages in a loop drop both rect and page between cases.
class CloudRectanglePageTest : public CloudDrawPageTest {
protected:
    // Releases this class's own hold on the page before the base class takes its environment
    // apart.
    void TearDown() override {
        rect.reset();
        CloudDrawPageTest::TearDown();
    }
    // The camera keeps these rectangles (and "maxRect", null: none) in its 22 x 18 grid.
    void deviceHas(const PlistValue& rects, const PlistValue& maxRect = PlistValue(4LL)) {
        scriptMotion({{"rects", rects}, {"maxRect", maxRect}, {"maxRectW", PlistValue(22LL)}, {"maxRectH", PlistValue(18LL)}});
    }
    // Opens the page without waiting for video, so the failure tests can use it too. The order is
    // fixed: read the row, force the queued replies, then open the page, whose realtime request is
    // to meet them.
    SADrawRectangleViewC::Ptr openPage() {
        row = deployRow();
        // Reading the row forgot what was forced before.
        for (const auto& reply : forced) cloud().force(reply);
        // Emptied so that a later openPage in the same test doesn't force the same replies again.
        forced.clear();
        rect = open<SADrawRectangleViewC>(row);
        return rect;
    }
    // Opened and played once: the rectangles are loaded.
    void openPlaying() {
        // Needs deviceHas first. The ASSERTs end only this helper when they fail; the calling test
        // carries on with its next line.
        openPage();
        ASSERT_TRUE(playing());
        ASSERT_TRUE(rect->isFirstConnectSuccess());
    }
    // A device rectangle on the canvas: the quotient first, then the product, truncated.
    CGRect onCanvas(double x, double y, double w, double h) const {
        // Mirrors the page's arithmetic step by step, because the tests compare frames exactly. On
        // a canvas 600 wide, x = 7 gives 600 / 22 = 27.27, times 7 = 190.9, truncated to 190.
        return CGRectMake(std::trunc(W() / 22 * x), std::trunc(H() / 18 * y), std::trunc(W() / 22 * w), std::trunc(H() / 18 * h));
    }
    size_t areas() const { return rect->areaArray().size(); }
    // Goes from list position to tag to view. Positions shift when a rectangle is removed while
    // tags stay with their rectangle, so the position is looked up anew at each call.
    AreaAlarmView::Ptr viewAt(size_t i) const { return rect->areaView(rect->areaArray()[i]->tag); }
    CGRect zoomAt(size_t i) const { return viewAt(i)->zoomView()->frame(); }
    // Position of the first selected rectangle, or -1 when none is selected, which includes an
    // empty list.
    NSInteger selectedIndex() const {
        for (size_t i = 0; i < areas(); ++i)
            if (rect->areaArray()[i]->isSelect) return NSInteger(i);
        return -1;
    }
    // The strip is anchored at the bottom right: 20 points from the right edge, and 56 - 36 = 20
    // points from the bottom. A wider strip therefore grows to the left and its x changes with its
    // width.
    CGRect expectedStripFrame(CGFloat width) const {
        return CGRectMake(rect->screenLong() - width - 20, rect->screenShort() - 56, width, 36);
    }
    // Works only while the strip has an add section; with no rectangles the large add button has
    // to be tapped instead.
    void tapAdd() { tapItem(sectionOf(SADrawPageViewC::kAdd), 0); }
    // Selects the rectangle and drags its middle by the offset, as a finger does.
    void drag(size_t i, CGFloat dx, CGFloat dy) {
        // An already selected rectangle isn't tapped again. The selection comes first because a
        // rectangle that isn't selected is out of editing and wouldn't follow the finger.
        if (!rect->areaArray()[i]->isSelect) tapManage(NSInteger(i));
        const CGRect zoom = zoomAt(i);
        // The zoom frame is in the coordinates of its area view, while touches are given in window
        // coordinates, hence the conversion.
        const CGPoint from = viewAt(i)->convertPointToView(CGPointMake(CGRectGetMidX(zoom), CGRectGetMidY(zoom)), window);
        // Puts 0.6 s between a selecting tap and the touch, longer than the half second within
        // which the page ignores a second tap.
        loop->advance(0.6);
        input->touchDown(from);
        loop->advance(0.02);
        // Moves in two steps measured from the starting point, not from the previous step: an
        // offset of 30, 20 passes 15, 10 and ends at 30, 20.
        for (CGFloat share : {0.5, 1.0}) {
            input->touchMove(CGPointMake(from.x + dx * share, from.y + dy * share));
            loop->advance(0.02);
        }
        input->touchUp();
        loop->advance(0.02);
        loop->runUntilIdle();
    }
    // Where the stored scene picture of channel 0 lies. The tests take an empty optional as no
    // picture stored.
    std::optional<std::string> scenePath() const { return SAVideoTool::getScenePathDeviceSn(kGarden, "0", false); }
    // Deletes a picture left by an earlier visit, so that one found later must come from the page
    // under test.
    void removeScene() {
        if (auto path = scenePath()) std::filesystem::remove(*path);
    }
    NSInteger lock() const { return shell->lockType(); }
    static UIInterfaceOrientation orientation() { return UIWindowScene::mainScene()->interfaceOrientation(); }
    // Only queues the reply; openPage hands it to the cloud, so call this before opening. A
    // nonzero httpStatus makes it a plain HTTP failure and the body is then ignored.
    void forceRealtime(const std::string& body, int httpStatus = 0) {
        ForcedReply reply;
        reply.path = kRealtime;
        if (httpStatus) reply.httpStatus = httpStatus;
        else reply.body = body;
        forced.push_back(reply);
    }
    // Forced once the row is read, for the page's own realtime request.
    std::vector<ForcedReply> forced;
    // The device refuses the next command of the method (null: takes it again).
    void deviceRefuses(const std::string& method, const PlistValue& how) {
        // The refusal is stored as a device setting whose key is "script:" followed by the
        // method's name. Passing a null value clears it, which a test must do before it expects
        // the same command to succeed.
        cloud().setDeviceSetting(kGarden, -1, "script:" + method, how);
    }

    // The row the page was opened from. The page writes saved rectangles into this row's
    // mdetectDict, so the tests read it to see what the opener would show.
    SADeviceSetModel::Ptr row;
    // The page under its own type. It keeps the page alive after it has been popped, which lets
    // tests inspect its state once it has left.
    SADrawRectangleViewC::Ptr rect;
};

// ---- Before and at the first play ----

TEST_F(CloudRectanglePageTest, BeforeTheFirstPlayNothingIsEditableAndBackLeavesAtOnce) {
    // The camera does hold a rectangle, so an empty canvas below can only mean that nothing is
    // loaded before the first play.
    deviceHas(rectsOf({rectOf(2, 2, 6, 6)}));
    // Without this, a picture from an earlier visit would make the check for no snapshot fail.
    removeScene();
    // A failed realtime request keeps the video from ever playing, which holds the page in its
    // state before the first play.
    forceRealtime("", 500);
    openPage();
    settle();
    EXPECT_EQ(hudText(), L("tvm_connect_video_fail"));
    EXPECT_FALSE(rect->isFirstConnectSuccess());
    EXPECT_EQ(rect->previewView()->videoStatus(), 1);
    EXPECT_TRUE(rect->addButton()->isHidden());
    EXPECT_TRUE(rect->openButton()->isHidden());
    EXPECT_TRUE(rect->mainCollectionView()->isHidden());
    EXPECT_TRUE(rect->saveButton()->isHidden());
    EXPECT_TRUE(rect->backView()->subviews().empty());
    EXPECT_EQ(rect->deviceNameLabel()->text(), "");
    // The layout: the canvas, the video pinned to it, the picture over the whole screen, blurred.
    const CGFloat L = rect->screenLong(), S = rect->screenShort(), B = rect->statusBar();
    // With L = 844, S = 390 and B = 44 this gives x = 49, y = 44, width 844 - 112 = 732 and height
    // 390 - 105 = 285.
    EXPECT_TRUE(CGRectEqualToRect(rect->backView()->frame(), CGRectMake(5 + B, 44, L - (B + 68), S - 105)));
    EXPECT_TRUE(CGRectEqualToRect(rect->previewView()->frame(), rect->backView()->frame()));
    EXPECT_TRUE(CGRectEqualToRect(rect->effectImageView()->frame(), CGRectMake(0, 0, L, S)));
    ASSERT_TRUE(rect->blurredImage());
    EXPECT_EQ(rect->effectImageView()->image(), rect->blurredImage());
    EXPECT_EQ(rect->previewView()->nLocalChannelNumber(), 1);
    picture("cloud-rect-before-play.png");

    // Clears what opening the page recorded, so the single disconnect counted below belongs to
    // leaving.
    sdk->clearConnectionRecord();
    tap(rect->backBtn());
    // Nothing was loaded and nothing drawn, so there is no change to ask about.
    EXPECT_FALSE(alert());
    EXPECT_TRUE(onTop()) << "the pop waits 0.2 s";
    EXPECT_TRUE(left());
    EXPECT_EQ(recorded("disconnect:1"), 1u);
    EXPECT_FALSE(scenePath()) << "no snapshot while not playing";
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
    EXPECT_EQ(lock(), 0);
    EXPECT_TRUE(commands("mdetect_set_param").empty());
}

// Each case opens a fresh page on a different device state and checks everything that follows from
// the number of loaded rectangles: the buttons, the strip's sections and width, the frames, tags
// and selection.
TEST_F(CloudRectanglePageTest, TheFirstPlayLoadsTheDevicesRectanglesOnce) {
    const struct Case {
        const char* what;
        PlistValue rects, maxRect;
        size_t count;
        Sections sections;
        // 46 points for each rectangle, plus 82 when the strip has both add and less, or 36 when
        // it has less alone. Three of four gives 138 + 82 = 220; four of four gives 184 + 36 = 220
        // as well.
        CGFloat stripWidth;
    } cases[] = {
        {"none", rectsOf({}), PlistValue(4LL), 0, {}, 0},
        {"three of four", rectsOf({rectOf(0, 0, 5, 5), rectOf(7, 3, 6, 4), rectOf(15, 10, 7, 8)}), PlistValue(4LL), 3, kFull, 46 * 3 + 82},
        {"one of one", rectsOf({rectOf(3, 5, 7, 4)}), PlistValue(1LL), 1, kAtMost, 46 + 36},
        {"four, no maximum", rectsOf({rectOf(0, 0, 4, 4), rectOf(5, 0, 4, 4), rectOf(10, 0, 4, 4), rectOf(15, 0, 4, 4)}), PlistValue(), 4,
         kAtMost, 46 * 4 + 36},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deviceHas(c.rects, c.maxRect);
        openPlaying();
        settle();
        ASSERT_EQ(areas(), c.count);
        EXPECT_EQ(rect->sectionArray(), c.sections);
        EXPECT_EQ(rect->addButton()->isHidden(), c.count > 0);
        EXPECT_EQ(rect->mainCollectionView()->isHidden(), c.count == 0);
        EXPECT_EQ(rect->saveButton()->isHidden(), c.count == 0);
        // The open button hides all but one rectangle, so it appears only from two upwards.
        EXPECT_EQ(rect->openButton()->isHidden(), c.count < 2);
        EXPECT_EQ(rect->deviceNameLabel()->text(), "Garden camera");
        EXPECT_FALSE(rect->previewView()->existLSProgressHUDOnView()) << "no progress over the playing video";
        const auto& scene = rect->previewView()->sceneImageV();
        EXPECT_TRUE(!scene || scene->isHidden() || !scene->superview()) << "nor the stored picture";
        EXPECT_EQ(rect->tempAreaArray(), rect->areaArray()) << "the loaded models themselves";
        // A device that reports no maximum is treated as allowing four, which is why the last case
        // has no add section.
        EXPECT_EQ(rect->drawConfigViewModel()->drawAreaMaxCount, c.maxRect.isNull() ? 4 : c.maxRect.integerValue());
        if (c.count > 0) {
            EXPECT_TRUE(CGRectEqualToRect(rect->mainCollectionView()->frame(), expectedStripFrame(c.stripWidth)));
            // Loading selects the first rectangle without any tap.
            EXPECT_EQ(selectedIndex(), 0);
        }
        for (size_t i = 0; i < c.count; ++i) {
            const PlistValue& r = c.rects[i];
            EXPECT_TRUE(CGRectEqualToRect(zoomAt(i), onCanvas(r["x"].doubleValue(), r["y"].doubleValue(), r["w"].doubleValue(),
                                                              r["h"].doubleValue())))
                << i;
            // Loaded views are tagged from 100 upwards in the device's order, so three rectangles
            // get 100, 101 and 102.
            EXPECT_EQ(viewAt(i)->tag(), NSInteger(100 + i));
        }
        if (c.count == 3) picture("cloud-rect-after-play.png");
        if (c.count == 0) picture("cloud-rect-after-play-none.png");
        // A second playing event loads nothing again.
        rect->VideoEventCallBackChannel(1, 9, {});
        loop->runUntilIdle();
        EXPECT_EQ(areas(), c.count);
        // Counted on the canvas as well as in the list, since views added twice could leave the
        // list looking right.
        EXPECT_EQ(rect->backView()->subviews().size(), c.count);
        tap(rect->backBtn());
        ASSERT_TRUE(left());
        // Both references have to go, so that the next case starts on a page of its own.
        rect.reset();
        page.reset();
        settle();
    }
}

// ---- The strip ----

TEST_F(CloudRectanglePageTest, StripTapsAddSelectAndRemoveWithTheirWidths) {
    deviceHas(rectsOf({rectOf(2, 2, 6, 6)}));
    openPlaying();
    picture("cloud-rect-strip-one.png");
    // A new rectangle covers the middle half of the canvas in each direction; on a canvas of 600 x
    // 300 it is 150, 75, 300, 150.
    const CGRect centred = CGRectMake(W() * 0.25, H() * 0.25, W() * 0.5, H() * 0.5);

    tapAdd();
    ASSERT_EQ(areas(), 2u);
    EXPECT_EQ(selectedIndex(), 1);
    EXPECT_TRUE(CGRectEqualToRect(zoomAt(1), centred));
    EXPECT_TRUE(viewAt(1)->centerView()->isUserInteractionEnabled()) << "the new one is in editing";
    EXPECT_FALSE(viewAt(0)->zoomBaseView()->isUserInteractionEnabled()) << "the old one left editing";
    EXPECT_EQ(rect->sectionArray(), kFull);
    // Two rectangles with add and less: 92 + 82 = 174.
    EXPECT_TRUE(CGRectEqualToRect(rect->mainCollectionView()->frame(), expectedStripFrame(46 * 2 + 82)));
    EXPECT_FALSE(rect->openButton()->isHidden());
    // The tag is the key from a rectangle to its view, so an added one must not reuse a tag still
    // on the canvas.
    EXPECT_NE(viewAt(0)->tag(), viewAt(1)->tag());

    tapAdd();
    tapAdd();
    ASSERT_EQ(areas(), 4u);
    EXPECT_EQ(rect->sectionArray(), kAtMost) << "the fourth replaces the add item";
    // 4 x 46 + 36 = 220. Three rectangles with the add item are just as wide, so the section list
    // above is what tells the two states apart.
    EXPECT_TRUE(CGRectEqualToRect(rect->mainCollectionView()->frame(), expectedStripFrame(220)));
    picture("cloud-rect-strip-full.png");

    tapManage(0);
    EXPECT_EQ(selectedIndex(), 0);
    auto cell = std::dynamic_pointer_cast<SADrawAreaManageCell>(stripCell(sectionOf(SADrawPageViewC::kManage), 0));
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isSelected());
    // The last subview is drawn on top, so the selected rectangle isn't covered by another where
    // they overlap.
    EXPECT_EQ(rect->backView()->subviews().back(), viewAt(0)) << "brought to the front";
    picture("cloud-rect-strip-selected.png");

    // Less removes the selected one; the first remaining is selected.
    const NSInteger removedTag = rect->areaArray()[0]->tag;
    tapLess();
    ASSERT_EQ(areas(), 3u);
    EXPECT_FALSE(rect->areaView(removedTag));
    EXPECT_EQ(selectedIndex(), 0);
    EXPECT_EQ(rect->sectionArray(), kFull);
    EXPECT_TRUE(CGRectEqualToRect(rect->mainCollectionView()->frame(), expectedStripFrame(220)));
    // From three down to one, each tap removing the rectangle that became selected after the one
    // before.
    tapLess();
    tapLess();
    ASSERT_EQ(areas(), 1u);
    EXPECT_TRUE(rect->openButton()->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(rect->mainCollectionView()->frame(), expectedStripFrame(46 + 82)));

    // The last one: the strip goes, the large add button comes; the save button stays (the device had one).
    tapLess();
    EXPECT_EQ(areas(), 0u);
    EXPECT_TRUE(rect->sectionArray().empty());
    EXPECT_TRUE(rect->mainCollectionView()->isHidden());
    EXPECT_FALSE(rect->addButton()->isHidden());
    EXPECT_FALSE(rect->saveButton()->isHidden());
    picture("cloud-rect-strip-empty.png");

    // With the strip gone this button is the only way to add. It must bring back the strip with
    // all three sections.
    tap(rect->addButton());
    ASSERT_EQ(areas(), 1u);
    EXPECT_TRUE(CGRectEqualToRect(zoomAt(0), centred));
    EXPECT_TRUE(rect->addButton()->isHidden());
    EXPECT_FALSE(rect->mainCollectionView()->isHidden());
    EXPECT_EQ(rect->sectionArray(), kFull);
}

// A maximum of 1 separates the two ways of adding. The large button puts up the strip with its add
// item whatever the maximum is, so the limit is then enforced when that item is tapped: the count
// stays at 1 and a toast names it.
TEST_F(CloudRectanglePageTest, AddAtTheMaximumToastsTheCount) {
    deviceHas(rectsOf({}), PlistValue(1LL));
    openPlaying();
    EXPECT_FALSE(rect->addButton()->isHidden());
    EXPECT_TRUE(rect->saveButton()->isHidden());
    tap(rect->addButton());
    ASSERT_EQ(areas(), 1u);
    EXPECT_EQ(rect->sectionArray(), kFull) << "the large add button keeps the add item even at a maximum of 1";
    EXPECT_FALSE(rect->saveButton()->isHidden()) << "shown with the first rectangle";
    tapAdd();
    EXPECT_EQ(areas(), 1u);
    // The number in the toast is the device's maximum, 1 here, not a fixed text.
    EXPECT_EQ(toastText(), L("device_DrawRect_count") + L("count") + "1!");
    loop->advance(0.3);  // the toast fades in
    picture("cloud-rect-toast-count.png");
    // Removing it again hides the save button: nothing was loaded.
    tapLess();
    EXPECT_TRUE(rect->saveButton()->isHidden());
    EXPECT_FALSE(rect->addButton()->isHidden());
}

// The open button is a toggle. While it is on, only the selected rectangle is visible and a new
// selection moves that visibility along; turning it off shows them all again.
TEST_F(CloudRectanglePageTest, TheOpenButtonShowsOnlyTheSelectedOne) {
    deviceHas(rectsOf({rectOf(0, 0, 5, 5), rectOf(8, 8, 5, 5), rectOf(15, 2, 5, 5)}));
    openPlaying();
    ASSERT_FALSE(rect->openButton()->isHidden());
    tap(rect->openButton());
    EXPECT_TRUE(rect->openButton()->isSelected());
    // The first rectangle is the visible one because loading selected it.
    EXPECT_FALSE(viewAt(0)->isHidden());
    EXPECT_TRUE(viewAt(1)->isHidden());
    EXPECT_TRUE(viewAt(2)->isHidden());
    picture("cloud-rect-open-selected.png");
    tapManage(2);
    EXPECT_TRUE(viewAt(0)->isHidden());
    EXPECT_FALSE(viewAt(2)->isHidden());
    tap(rect->openButton());
    for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(viewAt(i)->isHidden()) << i;
    // Below two the button goes and its state is cleared.
    tap(rect->openButton());
    tapLess();
    tapLess();
    EXPECT_TRUE(rect->openButton()->isHidden());
    EXPECT_FALSE(rect->openButton()->isSelected());
    // The remaining rectangle must be visible; had the hiding outlived the button, nothing could
    // bring it back.
    EXPECT_FALSE(viewAt(0)->isHidden());
}

// Taps go straight through input here, so that the test itself sets the time between them. The
// ignored tap doesn't restart the guard: the third tap comes only 0.3 s after it, yet counts
// because the first lies more than half a second back.
TEST_F(CloudRectanglePageTest, ASecondTapWithinHalfASecondDoesNothing) {
    deviceHas(rectsOf({rectOf(0, 0, 5, 5), rectOf(8, 8, 5, 5)}));
    openPlaying();
    tap(rect->openButton());
    ASSERT_TRUE(rect->openButton()->isSelected());
    loop->advance(0.3);
    input->tap(rect->openButton());
    loop->runUntilIdle();
    EXPECT_TRUE(rect->openButton()->isSelected()) << "within the guard";
    loop->advance(0.3);
    input->tap(rect->openButton());
    loop->runUntilIdle();
    EXPECT_FALSE(rect->openButton()->isSelected()) << "after it";
}

// ---- Leaving ----

TEST_F(CloudRectanglePageTest, LeavingAsksOnlyWhenTheRectanglesDifferFromTheLoadedOnes) {
    const struct Case {
        const char* what;
        PlistValue rects;
        // Stored as a function because the page it works on doesn't exist until openPlaying has
        // run for the case.
        std::function<void()> edit;
        bool asks;
    } cases[] = {
        {"untouched", rectsOf({rectOf(2, 2, 6, 6), rectOf(12, 8, 6, 6)}), [] {}, false},
        {"moved", rectsOf({rectOf(2, 2, 6, 6), rectOf(12, 8, 6, 6)}), [this] { drag(0, 30, 20); }, true},
        {"replaced", rectsOf({rectOf(2, 2, 6, 6)}), [this] {
             // The count is one before and after, so this case shows that comparing counts
             // wouldn't do: the rectangle itself is a new one.
             tapLess();
             tap(rect->addButton());
         }, true},
        {"added then removed", rectsOf({rectOf(2, 2, 6, 6)}), [this] {
             tapAdd();
             tapLess();
         }, false},
        {"none, added then removed", rectsOf({}), [this] {
             // The strip has no add section when nothing was loaded, hence the large button.
             tap(rect->addButton());
             tapLess();
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deviceHas(c.rects);
        openPlaying();
        c.edit();
        tap(rect->backBtn());
        // Compared as a yes or no, so the cases that must leave silently are checked by the same
        // line.
        ASSERT_EQ(bool(alert()), c.asks);
        if (c.asks) {
            EXPECT_EQ(alert()->title(), L("device_save_changed"));
            EXPECT_EQ(alert()->message(), "");
            ASSERT_EQ(alert()->actions().size(), 2u);
            EXPECT_EQ(alert()->actions()[0]->title(), L("cancel"));
            EXPECT_EQ(alert()->actions()[0]->style(), UIAlertActionStyleCancel);
            EXPECT_EQ(alert()->actions()[1]->title(), L("sure"));
            if (std::string(c.what) == "moved") {
                loop->advance(0.5);
                picture("cloud-rect-alert-save-changed.png");
            }
            // Cancel here means leaving without saving. The page still goes, and the camera must
            // keep its old rectangles.
            choose(L("cancel"));
        }
        EXPECT_TRUE(left());
        settle();
        EXPECT_TRUE(commands("mdetect_set_param").empty()) << "nothing sent";
        EXPECT_EQ(deviceMotion()["rects"], c.rects);
        rect.reset();
        page.reset();
        cloud().reset();
    }
}

// Two rectangles are loaded and only the second is moved, so one save shows both paths: the first
// must go out with its loaded values and the second converted from its canvas frame.
TEST_F(CloudRectanglePageTest, SaveSendsEveryRectangleInDeviceUnitsAndUntouchedOnesAsLoaded) {
    // Values that do not survive a round trip through the canvas.
    deviceHas(rectsOf({rectOf(3, 5, 7, 4), rectOf(13, 7, 5, 9)}));
    openPlaying();
    // Taken before the edit, since saving writes new rects into the row's own dictionary and would
    // leave nothing to compare with.
    const NSDictionary loaded = *row->mdetectDict;
    drag(1, -40, -30);
    // Read before saving, while the page still shows it; the expected device values are worked out
    // from this frame.
    const CGRect moved = zoomAt(1);
    tap(rect->saveButton());
    ASSERT_TRUE(alert());
    choose(L("sure"));
    EXPECT_TRUE(left()) << "the page leaves without waiting";
    settle();
    const auto sent = commands("mdetect_set_param");
    ASSERT_EQ(sent.size(), 1u);
    const PlistValue& param = sent[0]["param"];
    EXPECT_EQ(param["channelid"], PlistValue(0LL));
    const PlistValue& md = param["md"];
    // The whole dictionary as read, only "rects" new.
    for (const auto& [key, value] : loaded)
        if (key != "rects") {
            EXPECT_EQ(md[key], value) << key;
        }
    ASSERT_EQ(md["rects"].count(), 2u);
    // Converting back would lose a cell. On a canvas 600 wide, 7 is drawn at 190, and 22 / 600 x
    // 190 = 6.97 truncates to 6, so the page has to keep the loaded numbers for a rectangle nobody
    // touched.
    EXPECT_EQ(md["rects"][0], rectOf(3, 5, 7, 4)) << "untouched: the loaded device values";
    // The way back from canvas to grid truncates twice, first the canvas value and then the
    // result. On a canvas 600 wide, 190.9 becomes 190, then 6.97, then 6.
    const auto device = [&](double v, double canvas, double range) { return (long long)std::trunc(range / canvas * std::trunc(v)); };
    EXPECT_EQ(md["rects"][1], rectOf(device(moved.origin.x, W(), 22), device(moved.origin.y, H(), 18),
                                     device(moved.size.width, W(), 22), device(moved.size.height, H(), 18)));
    // Makes sure the drag went far enough to change the device values; otherwise the comparison
    // above would prove little.
    EXPECT_NE(md["rects"][1], rectOf(13, 7, 5, 9));
    EXPECT_EQ(deviceMotion()["rects"], md["rects"]) << "what the camera keeps";
    EXPECT_EQ((*row->mdetectDict)["rects"], md["rects"]) << "the opener's dictionary";
    // One save tells the opener to refresh exactly once.
    EXPECT_EQ(refreshes, std::vector<std::string>{""});
}

// An empty list is a valid save as long as the device had rectangles, and it must reach the camera
// as an empty list. This is how a user clears them all.
TEST_F(CloudRectanglePageTest, RemovingEveryLoadedRectangleSavesAnEmptyList) {
    deviceHas(rectsOf({rectOf(3, 5, 7, 4)}));
    openPlaying();
    tapLess();
    // With no rectangles left the button stays only because one was loaded.
    ASSERT_FALSE(rect->saveButton()->isHidden());
    tap(rect->saveButton());
    choose(L("sure"));
    EXPECT_TRUE(left());
    settle();
    EXPECT_EQ(deviceMotion()["rects"], rectsOf({}));
    EXPECT_EQ(refreshes.size(), 1u);
}

// Nothing loaded and nothing drawn, so there is nothing to save or to clear.
TEST_F(CloudRectanglePageTest, SavingNothingToastsNotSet) {
    deviceHas(rectsOf({}));
    openPlaying();
    // Called directly because the save button is hidden in this state and can't be tapped.
    rect->saveAreaMethod();
    EXPECT_EQ(toastText(), L("not_set"));
    EXPECT_TRUE(onTop());
    loop->advance(0.3);  // the toast fades in
    picture("cloud-rect-toast-not-set.png");
}

// The page leaves before the camera has answered, so the result arrives when it is no longer on
// screen. Both kinds of failure must restore the row's loaded rects, refresh the opener and show a
// message.
TEST_F(CloudRectanglePageTest, ARefusalOrALossAfterLeavingPutsTheLoadedRectsBackAndSaysSo) {
    const struct Case {
        const char* what;
        bool refused;
    } cases[] = {{"refused", true}, {"lost", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        deviceHas(rectsOf({rectOf(3, 5, 7, 4)}));
        openPlaying();
        // What the row must hold again after the failure.
        const PlistValue before = (*row->mdetectDict)["rects"];
        drag(0, 30, 30);
        // A refusal is an answer from the device carrying an error code, while a loss is a command
        // whose reply never arrives. The two end in different messages.
        if (c.refused) deviceRefuses("mdetect_set_param", PlistValue::dictionary({{"errorcode", PlistValue(-5LL)}}));
        else cloud().force(lost(kTransCmd));
        tap(rect->backBtn());
        // Answering sure to the question on leaving saves too, the opposite of cancel.
        choose(L("sure"));
        ASSERT_TRUE(left());
        settle();
        // The failure comes some time after the pop, so the test waits for the refresh instead of
        // expecting it at once.
        ASSERT_TRUE(waitFor([&] { return !refreshes.empty(); }, 20));
        EXPECT_EQ((*row->mdetectDict)["rects"], before) << "the opener's rows say what the device keeps";
        EXPECT_EQ(refreshes, std::vector<std::string>{""});
        EXPECT_EQ(hudText(), c.refused ? SAMessageTools::getCodeMessageWithCode(1004) : L("network_error_again"));
        picture(std::string("cloud-rect-save-") + c.what + ".png");
        cloud().reset();
        EXPECT_EQ(deviceMotion()["rects"], before);
        // Lifts the refusal, so that the next case doesn't meet it.
        deviceRefuses("mdetect_set_param", PlistValue());
        // The wait above ends as soon as this list has an entry, so a leftover one would end the
        // next case's wait too early.
        refreshes.clear();
        rect.reset();
        page.reset();
        cloud().reset();
        // Clears the message as well, so the next case can't pass on this one's text.
        SVProgressHUD::resetForTesting();
    }
}

// ---- Video ----

TEST_F(CloudRectanglePageTest, PopBackSnapshotsTheSceneOnlyWhilePlaying) {
    deviceHas(rectsOf({}));
    // Any file found after leaving must have been written by this visit.
    removeScene();
    openPlaying();
    tap(rect->backBtn());
    ASSERT_TRUE(left());
    // The picture may be written after the page has gone, so the test waits for the file.
    ASSERT_TRUE(waitFor([&] { return scenePath().has_value(); }, 10)) << "the scene of this visit";
    EXPECT_GT(std::filesystem::file_size(*scenePath()), 0u);
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
    EXPECT_TRUE(rect->autoLand());
}

// A reconnect plays the video again, but only the first play loads rectangles. Loading again would
// throw away what the user has drawn since.
TEST_F(CloudRectanglePageTest, AReconnectKeepsTheEditsAndLoadsNothing) {
    deviceHas(rectsOf({rectOf(3, 5, 7, 4)}));
    openPlaying();
    tapAdd();
    // The added rectangle is selected at this point, so drag first selects the loaded one through
    // the strip.
    drag(0, 20, 10);
    const CGRect moved = zoomAt(0);
    // Requests so far, as the base for the two reconnects: reloadVideo must add one and the return
    // to the foreground another.
    const size_t asked = bodiesTo(kRealtime).size();
    rect->reloadVideo();
    ASSERT_TRUE(waitFor([&] { return bodiesTo(kRealtime).size() == asked + 1; }, 20));
    ASSERT_TRUE(playing());
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground");
    ASSERT_TRUE(waitFor([&] { return bodiesTo(kRealtime).size() == asked + 2; }, 20));
    ASSERT_TRUE(playing());
    settle();
    EXPECT_EQ(areas(), 2u);
    EXPECT_TRUE(CGRectEqualToRect(zoomAt(0), moved));
    // Two views for two rectangles, so the reconnects put no second set on the canvas.
    EXPECT_EQ(rect->backView()->subviews().size(), 2u);
    // The body the service got.
    const PlistValue body = bodiesTo(kRealtime).back();
    EXPECT_EQ(body["deviceChannels"][0]["deviceSn"], PlistValue(kGarden));
    EXPECT_EQ(body["deviceChannels"][0]["channelId"], PlistValue(0LL));
    EXPECT_EQ(body["deviceChannels"][0]["streamId"], PlistValue(1LL));
}

// The page stays in the stack under another one, where it still exists but isn't visible. The
// notification must then cause no realtime request.
TEST_F(CloudRectanglePageTest, TheForegroundReconnectsOnlyTheVisiblePage) {
    deviceHas(rectsOf({}));
    openPlaying();
    navigation->pushViewController(NSNew<SABaseViewController>(), false);
    loop->runUntilIdle();
    // Counted after the push, so that only requests caused by the notification would show.
    const size_t asked = bodiesTo(kRealtime).size();
    NSNotificationCenter::defaultCenter()->postNotificationName("WillEnterForeground");
    settle();
    EXPECT_EQ(bodiesTo(kRealtime).size(), asked);
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// Sends the window's events one after another to a single playing page, so each case starts from
// whatever state the previous one left.
TEST_F(CloudRectanglePageTest, TheVideoEventTable) {
    const std::string fail = L("tvm_connect_video_fail");
    // Each entry gives the event number and its data, then the expected outcome. Event 0 takes its
    // text from the code it carries, while the other failures share one text. The last number, 99,
    // shows that an event the table doesn't otherwise know counts as a failure.
    const VideoEventCase cases[] = {
        {0, {{"code", PlistValue(-3LL)}}, 1, SAVideoTool::getConnectDetailCode(PlistValue(-3LL))},
        {1, {}, 2, ""},
        {2, {}, 1, fail}, {3, {}, 1, fail}, {4, {}, 1, fail}, {5, {}, 1, fail}, {6, {}, 1, fail},
        {7, {}, -1, ""},
        {8, {}, 1, fail},
        {9, {}, 3, ""},
        {10, {}, -1, ""},
        {11, {}, 1, fail},
        {12, {}, -1, ""}, {13, {}, -1, ""}, {14, {}, -1, ""},
        {15, {}, 1, fail}, {99, {}, 1, fail},
    };
    deviceHas(rectsOf({rectOf(3, 5, 7, 4)}));
    openPlaying();
    settle();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        expectVideoEvent(c);
        EXPECT_TRUE(onTop()) << "no failure leaves the page";
        // The table includes event 9, the playing event, so this also shows that playing again
        // after a failure adds nothing.
        EXPECT_EQ(areas(), 1u) << "loaded once";
    }
    picture("cloud-rect-video-failed.png");
}

TEST_F(CloudRectanglePageTest, EventsOfAnotherWindowAreNotThisPages) {
    deviceHas(rectsOf({rectOf(3, 5, 7, 4)}));
    // The service gives no entry: the page does not connect, its window waits.
    forceRealtime(R"({"code": 1000, "data": []})");
    openPage();
    settle();
    EXPECT_EQ(hudText(), "");
    // Each of these channels gets both a play and a failure, so neither the loading nor the
    // message may react to them.
    for (int channel : {2, 5, 16, 0}) {
        rect->VideoEventCallBackChannel(channel, 9, {});
        rect->VideoEventCallBackChannel(channel, 6, {});
    }
    loop->runUntilIdle();
    EXPECT_FALSE(rect->isFirstConnectSuccess()) << "another window's play loads nothing";
    EXPECT_EQ(hudText(), "") << "nor fails the page";
    EXPECT_EQ(areas(), 0u);
    // The same event on window 1 does load, which shows that the channel number was the reason
    // nothing happened before.
    rect->VideoEventCallBackChannel(1, 9, {});
    loop->runUntilIdle();
    EXPECT_TRUE(rect->isFirstConnectSuccess());
    EXPECT_EQ(areas(), 1u);
}

// The realtime request can fail as a transfer, in the shape of its data or through the code of an
// entry, and each has its own text. An empty list shows no text at all, yet still ends in the same
// window status without connecting.
TEST_F(CloudRectanglePageTest, RealtimeFailures) {
    const struct Case {
        const char* what;
        std::string body;
        int httpStatus;
        std::string text;
    } cases[] = {
        {"transport", "", 500, L("tvm_connect_video_fail")},
        {"no data", R"({"code": 1000})", 0, L("tvm_get_video_fail_area")},
        {"null data", R"({"code": 1000, "data": null})", 0, L("tvm_get_video_fail_area")},
        {"data not a list", R"({"code": 1000, "data": "x"})", 0, L("tvm_get_video_fail_area")},
        {"an entry refused", R"({"code": 1000, "data": [{"code": 3004}]})", 0, SAVideoTool::getServeceDetailCode(PlistValue(3004LL))},
        {"an entry without code", R"({"code": 1000, "data": [{}]})", 0, SAVideoTool::getServeceDetailCode(PlistValue())},
        {"empty list", R"({"code": 1000, "data": []})", 0, ""},
    };
    deviceHas(rectsOf({}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text and the connection record outlive a page, so both are cleared before each case.
        SVProgressHUD::resetForTesting();
        sdk->clearConnectionRecord();
        forceRealtime(c.body, c.httpStatus);
        openPage();
        settle();
        EXPECT_EQ(hudText(), c.text);
        EXPECT_EQ(rect->previewView()->videoStatus(), 1);
        EXPECT_EQ(recorded("deviceConnect:1"), 0u) << "no connection, no retry";
        // Lets ten seconds pass to show that no timer tries to connect later.
        loop->advance(10);
        EXPECT_EQ(recorded("deviceConnect:1"), 0u);
        tap(rect->backBtn());
        ASSERT_TRUE(left());
        rect.reset();
        page.reset();
        cloud().reset();
    }
}

// The first attempt fails and the second plays, so the rectangles must load on the first play that
// succeeds, not just on the first attempt.
TEST_F(CloudRectanglePageTest, TappingTheWindowsStatusTextConnectsAgain) {
    deviceHas(rectsOf({rectOf(3, 5, 7, 4)}));
    forceRealtime("", 500);
    openPage();
    settle();
    ASSERT_EQ(rect->previewView()->videoStatus(), 1);
    const size_t asked = bodiesTo(kRealtime).size();
    // The window sends reloadVideo to the page on top by its class name.
    rect->previewView()->resetConnect();
    ASSERT_TRUE(waitFor([&] { return bodiesTo(kRealtime).size() == asked + 1; }, 20));
    ASSERT_TRUE(playing());
    settle();
    EXPECT_EQ(areas(), 1u);
}

TEST_F(CloudRectanglePageTest, APasswordWithABackslashAndAQuoteConnects) {
    NimbravaTest::SimulatedDevice device;
    // Backslashes and quotes have a meaning of their own inside quoted text, so a connect text
    // built without care for them would change the password and the video wouldn't play. The raw
    // literal below keeps them as plain characters.
    device.serial = "NBVQUOTE0001";
    device.password = R"(pa\ss"wo\"rd)";
    device.name = "Quote camera";
    device.accessProtocol = "PUBLICCLOUD";
    device.account = cloud().demoAccount();
    cloud().addDevice(device);
    cloud().reset();
    // The row is built by hand for this device. openPage isn't used because it would replace the
    // row with the one from deployRow.
    auto quoted = NSNew<SADeviceSetModel>();
    quoted->setDict({{"deviceSn", PlistValue(device.serial)}, {"channelId", PlistValue(0LL)}, {"deviceName", PlistValue(device.name)}});
    *quoted->mdetectDict = deviceMotion().dictionaryValue();
    rect = open<SADrawRectangleViewC>(quoted);
    ASSERT_TRUE(playing()) << "the connect text keeps the password as it is";
    // The row holds the channel as the number 0, while the window's model wants text.
    EXPECT_EQ(rect->previewView()->channelModel()->channelId, "0") << "a number channel as text";
}

// ---- Orientation and the ways out ----

TEST_F(CloudRectanglePageTest, LandscapeWhileShownPortraitAndUnlockedWhenLeft) {
    deviceHas(rectsOf({}));
    openPlaying();
    EXPECT_EQ(orientation(), UIInterfaceOrientationLandscapeRight);
    // The lock type is 2 while the page is shown and must be 0 again afterwards, or the pages
    // behind it would inherit the landscape lock.
    EXPECT_EQ(lock(), 2);
    EXPECT_FALSE(rect->shouldAutorotate());
    EXPECT_EQ(rect->supportedInterfaceOrientations(), UIInterfaceOrientationMask(26));
    EXPECT_TRUE(navigation->isNavigationBarHidden());
    // The swipe back is off while the page is shown, so leaving can't skip the question about
    // unsaved changes that way.
    EXPECT_FALSE(navigation->interactivePopGestureRecognizer()->isEnabled());
    tap(rect->backBtn());
    ASSERT_TRUE(left());
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
    EXPECT_EQ(lock(), 0);
    EXPECT_TRUE(rect->autoLand());
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

// Cleaning up must not depend on the back button, since other code can take the page off the
// stack.
TEST_F(CloudRectanglePageTest, EveryWayOutDisconnectsWindowOneAndUnlocks) {
    deviceHas(rectsOf({}));
    openPlaying();
    sdk->clearConnectionRecord();
    // A sign-out or a tapped notification sets the stack anew.
    navigation->setViewControllers({opener}, false);
    loop->runUntilIdle();
    EXPECT_TRUE(rect->isLeft());
    EXPECT_EQ(recorded("disconnect:1"), 1u);
    EXPECT_EQ(lock(), 0);
    EXPECT_EQ(orientation(), UIInterfaceOrientationPortrait);
    // Late events of the window reach a left page no more.
    rect->previewView()->setVideoStatus(0);
    rect->VideoEventCallBackChannel(1, 9, {});
    loop->runUntilIdle();
    EXPECT_EQ(rect->previewView()->videoStatus(), 0);
}

// On this older system version the page pops without the 0.2 s delay, so it is checked right after
// the tap, with no waiting in between.
TEST_F(CloudRectanglePageTest, OlderSystemsPopAtOnce) {
    // The version belongs to the whole process, so it is kept here and put back at the end for the
    // tests that follow.
    const std::string version = NSProcessInfo::processInfo()->systemVersion();
    NSProcessInfo::processInfo()->setSystemVersion("13.7");
    deviceHas(rectsOf({}));
    openPage();
    tap(rect->backBtn());
    EXPECT_FALSE(onTop());
    NSProcessInfo::processInfo()->setSystemVersion(version);
}

// Needs no fixture, since nothing is opened. The page is made from a class name given as text, so
// a renamed class or a missing entry among the makers would show only at run time; the cast also
// checks that the right type comes out.
TEST(CloudRectanglePageMaker, TheDeploymentPageMakesThePageByItsName) {
    auto made = SADeviceSetTable::makePage(SADeviceDeployVC::pageMakers(), "SADrawRectangleViewC");
    EXPECT_TRUE(std::dynamic_pointer_cast<SADrawRectangleViewC>(made));
}

}  // namespace CloudRectangleTesting
