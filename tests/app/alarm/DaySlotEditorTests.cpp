// The day's time-slot editor of the weekly alarm schedule: the rows and the slot limit, the order by begin,
// the picker overlay and its two bounds, refused ends, the inclusive overlap scan and the merge, swipe and
// multi-delete, and the sorted list handed back on leaving.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISwipeActionPullView.h"
#include "UIKit/UIViewFinder.h"
#include "alarm/schedules/QZCSecondWeekDetailVC.h"
#include "alarm/schedules/SASecondAlarmTask.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "shell/SANavigationController.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

// Named, not anonymous: the folder's tests build as one unit.
namespace DaySlotEditorTesting {

using Times = std::vector<std::string>;

// Expected wording goes through the same key lookup as any localized text, so the tests compare
// against whichever language table is loaded instead of fixed words.
std::string text(const char* key) { return NSLocalizedString(key, ""); }

// The week code comes last here, so that most calls can leave it out, but makeSlot takes it first.
// The numbers are passed on unchecked, which lets tests build ends such as 24:00 and 00:00.
PlistValue slot(int bh, int bm, int eh, int em, const std::string& week = "Wed") {
    return PlistValue(SASecondAlarmTask::makeSlot(week, bh, bm, eh, em));
}

// "HH:mm-HH:mm" of each slot, in list order.
Times times(const NSArray& list) {
    Times shown;
    // The prefixes "begin" and "end" select the hour and minute keys of each slot. Two slots with
    // the same times therefore give the same string, whatever week code or extra keys they hold.
    for (const auto& one : list)
        shown.push_back(QZCSecondWeekDetailVC::timeText(one, "begin") + "-" + QZCSecondWeekDetailVC::timeText(one, "end"));
    return shown;
}

// Stands in for the screen that opened the editor and records what is handed back. The counter is
// needed because an empty list alone could not tell "never called" from "called with no slots".
class Receiver : public BackDataSourceDelegate {
public:
    void sendWeekDetailVCDataSource(const NSArray& array, const std::string& weekString) override {
        ++calls;
        list = array;
        week = weekString;
    }
    int calls = 0;
    NSArray list;
    std::string week;
};

// Drives the editor through real taps on a key window and reads the results back from the views.
// The readers return an empty string or null when a view is absent, while the acting helpers use
// ASSERT, which ends only the helper itself and not the test that called it.
class DaySlotEditorTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    DaySlotEditorTest() { delegateWindow = true; }
    void TearDown() override {
        // An alert or HUD is attached outside the page, so releasing the page alone would not
        // clear it. Both go first, and the loop then runs long enough for closing animations and
        // timers to finish while the controllers still exist.
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        STProgressHUD::dismiss();
        loop->advance(3);
        // The pointer is null when a test never called open. Emptying the stack and the window's
        // root before dropping the references lets the page go through its normal disappearance,
        // and the base is torn down last because window and loop are still in use here.
        if (navigation) navigation->setViewControllers({}, false);
        window->setRootViewController(nullptr);
        loop->advance(1);
        navigation.reset();
        opener.reset();
        page.reset();
        KeyWindowTest::TearDown();
    }

    // The editor pushed over an opener, as the weekly schedule editor does.
    void open(std::optional<NSArray> list, bool isNVR = false, bool withDelegate = true, const std::string& week = "Wed") {
        // Each call replaces opener, navigation and page, so a test can loop over cases with a
        // fresh editor each time. The receiver is not replaced, so its call count carries over
        // from one open to the next.
        opener = NSNew<UIViewController>();
        navigation = NSAlloc<SANavigationController>();
        navigation->initWithRootViewController(opener);
        navigation->navigationBar()->setTranslucent(false);
        window->setRootViewController(navigation);
        page = NSNew<QZCSecondWeekDetailVC>();
        // All inputs are set before the push, because pushing is what gets the view loaded and
        // shown. No value in the list means a day without any slots yet.
        page->setWeekString(week);
        page->setDetailArray(std::move(list));
        page->setIsNVR(isNVR);
        if (withDelegate) page->setWeekDetailDelegate(receiver);
        navigation->pushViewController(page, true);
        settle();
    }
    // The loop runs first so that animations and delayed blocks make their changes, and the layout
    // pass then places what they changed. In the opposite order, frames read afterwards could be
    // stale.
    void settle(NSTimeInterval seconds = 0.5) {
        loop->advance(seconds);
        window->layoutIfNeeded();
    }
    // Asks the table and not the list, so the count includes the add row whenever that is shown.
    NSInteger rows() const { return page->tableView()->numberOfRowsInSection(0); }
    UITableViewCell::Ptr cell(int row) const {
        // After a reload the table creates its cells during layout, so a lookup without this pass
        // could miss them. A row scrolled out of sight still gives null.
        page->tableView()->layoutIfNeeded();
        return page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
    }
    template <class View> std::shared_ptr<View> part(int row, NSInteger tag) const {
        // Gives null when the row has no cell, when nothing carries the tag, or when the tagged
        // view is of another class, so callers need a single check.
        auto found = cell(row);
        return found ? std::dynamic_pointer_cast<View>(found->contentView()->viewWithTag(tag)) : nullptr;
    }
    std::string title(int row) const {
        auto label = part<UILabel>(row, QZCSecondWeekDetailVC::kTitleTag);
        return label ? label->text() : "";
    }
    std::string timeShown(int row) const {
        auto label = part<UILabel>(row, QZCSecondWeekDetailVC::kTimeTag);
        return label ? label->text() : "";
    }
    UIImage::Ptr icon(int row) const {
        auto view = part<UIImageView>(row, QZCSecondWeekDetailVC::kIconTag);
        return view ? view->image() : nullptr;
    }
    // Works on slot rows, the add row and, while marking, on rows to mark or unmark. The pause
    // covers the overlay's appearance or the reload that follows.
    void tapRow(int row) {
        input->tap(cell(row));
        settle();
    }
    // The open overlay's wheels turned to the time, then its confirm button tapped.
    void choose(const std::string& hhmm) {
        auto picker = page->picker();
        ASSERT_TRUE(picker && overlayShown());
        // Expects exactly "HH:mm" with leading zeros: "07:15" gives 7 and 15. For hour 7 the
        // wheel's page becomes (7 + 22) % 24 = 5, whose middle row is 7, and hour 0 wraps to page
        // 22.
        const int hour = std::stoi(hhmm.substr(0, 2)), minute = std::stoi(hhmm.substr(3, 2));
        // A wheel's page is its top visible row, two above the middle one.
        picker->hourScrollView()->setCurPage((hour + 22) % 24);
        picker->hourScrollView()->reloadData();
        // The same shift of two rows, modulo 60: minute 15 gives page 13 and minute 0 gives page
        // 58. Adding 58 instead of subtracting 2 keeps the value from going negative.
        picker->minuteScrollView()->setCurPage((minute + 58) % 60);
        picker->minuteScrollView()->reloadData();
        picker->scrollviewDidChangeNumber();  // what a wheel coming to rest tells the picker
        // The first eleven characters are the date and a space, so the remainder is the time with
        // seconds. Checking it before the tap separates a wrongly turned wheel from a fault in the
        // editor.
        ASSERT_EQ(picker->dateTimeStr().substr(11), hhmm + ":00");
        input->tap(overlayButton(true));
        settle();
    }
    // A slot row (or the add row) tapped, then the begin and the end picked.
    void pick(int row, const std::string& begin, const std::string& end) {
        // The selected index tells which bound is being asked for, 1 for the begin and 2 for the
        // end. Nothing is checked after the end, since it may be accepted, refused or answered
        // with the merge alert, and each test judges that itself.
        tapRow(row);
        ASSERT_EQ(page->selectedIndex(), 1);
        choose(begin);
        ASSERT_EQ(page->selectedIndex(), 2);
        choose(end);
    }
    SAAlertView::Ptr shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    std::string alertTitle() const {
        // Three outcomes stay distinct: an empty string for no alert, the title when it is one of
        // the two known ones, and "?" for an alert with some other text. A failed comparison thus
        // shows which of them happened.
        auto alert = shownAlert();
        if (!alert) return "";
        for (const auto& label : UIViewFinder::viewsOfClass<UILabel>(alert))
            if (label->text() == text("second_DetailTime_duplication") || label->text() == text("second_set_noSaveTitle"))
                return label->text();
        return "?";
    }
    void tapAlertButton(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        // Buttons are tagged consecutively from firstButtonTag. Index 0 is the cancelling button
        // and 1 the confirming one in both alerts used here.
        auto button = alert->viewWithTag(SAAlertView::firstButtonTag + index);
        ASSERT_TRUE(button);
        input->tap(button);
        settle();
    }
    UIButton::Ptr overlayButton(bool sure) const {
        auto overlay = page->otherAlertView();
        return overlay ? std::dynamic_pointer_cast<UIButton>(UIViewFinder::viewWithAccessibilityIdentifier(
                             overlay, sure ? "secondWeekDetailPickerSure" : "secondWeekDetailPickerCancel"))
                       : nullptr;
    }
    std::string overlayTitle() const {
        auto overlay = page->otherAlertView();
        if (!overlay) return "";
        // The title has no tag, so it is picked out by shape: a non-empty label that is not
        // directly inside a button and is 280 wide, the width the picker also has. A change to the
        // overlay's width must be carried over here, or no title is found.
        for (const auto& label : UIViewFinder::viewsOfClass<UILabel>(overlay))
            if (!std::dynamic_pointer_cast<UIButton>(label->superview()) && !label->text().empty() &&
                label->frame().size.width == 280)
                return label->text();
        return "";
    }
    // The superview is checked too, because the page may still hold an overlay that has already
    // been taken off the window.
    bool overlayShown() const { return page->otherAlertView() && page->otherAlertView()->superview(); }
    UIButton::Ptr rightButton() const {
        auto item = page->navigationItem()->rightBarButtonItem();
        return item ? std::dynamic_pointer_cast<UIButton>(item->customView()) : nullptr;
    }
    static std::string hudText() {
        // The shared HUD view can keep its last text after it is hidden, so visibility is checked
        // first and a hidden HUD reads as empty.
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }
    void picture(const std::string& name) {
        settle();
        EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name), 2));
    }

    // The fixture keeps its own references, so a page can still be inspected after it was popped.
    UIViewController::Ptr opener;
    UINavigationController::Ptr navigation;
    QZCSecondWeekDetailVC::Ptr page;
    std::shared_ptr<Receiver> receiver = std::make_shared<Receiver>();
};

// ---- Rows ----

TEST_F(DaySlotEditorTest, AnEmptyDayShowsOnlyTheAddRowAndNoDeleteItem) {
    open(std::nullopt);
    EXPECT_EQ(page->title(), NSString::stringWithFormat(text("second_DetailTime_title"), text("second_Wednesday")));
    EXPECT_TRUE(page->weekDetailArray().empty());
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(title(0), text("second_DetailTime_add"));
    EXPECT_EQ(timeShown(0), "");
    EXPECT_EQ(icon(0), UIImage::imageNamed("home_enter"));
    ASSERT_TRUE(rightButton());
    EXPECT_EQ(rightButton()->titleForState(UIControlStateNormal), text("delete"));
    EXPECT_TRUE(rightButton()->isHidden());
    EXPECT_EQ(page->tableView()->style(), UITableViewStyleGrouped);
    EXPECT_EQ(page->tableView()->separatorStyle(), UITableViewCellSeparatorStyleNone);
    EXPECT_EQ(page->tableView()->frame(), page->view()->bounds()) << "the table fills the view under the bar";
    // Tapping the hidden item's action does nothing on an empty day.
    page->deleButtonClick(rightButton());
    EXPECT_FALSE(page->isEdit());
    EXPECT_TRUE(page->allDeleteButton()->isHidden());
    picture("DaySlotEditor-empty.png");
}

// The add row depends on the count being equal to the limit, not on reaching it. With a limit of
// 4, four slots hide the row but five show it again; the NVR limit of 8 behaves the same with
// eight and nine.
TEST_F(DaySlotEditorTest, TheAddRowIsLeftOutOnlyAtExactlyTheLimit) {
    const struct {
        int slots;
        bool isNVR;
        bool addRow;
    } cases[] = {
        {1, false, true}, {3, false, true}, {4, false, false}, {5, false, true},
        {4, true, true},  {7, true, true},  {8, true, false},  {9, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.slots) + (c.isNVR ? " NVR" : " camera"));
        NSArray list;
        // Each slot lasts one hour with a free hour after it, so none touch: the ninth, i = 8, is
        // 16:00-17:00 and still fits within the day.
        for (int i = 0; i < c.slots; ++i) list.push_back(slot(i * 2, 0, i * 2 + 1, 0));
        open(list, c.isNVR);
        EXPECT_EQ(page->slotLimit(), c.isNVR ? 8 : 4);
        ASSERT_EQ(rows(), c.slots + (c.addRow ? 1 : 0));
        EXPECT_FALSE(rightButton()->isHidden());
        if (c.addRow) {
            EXPECT_EQ(title(c.slots), text("second_DetailTime_add"));
        }
        // Slot numbers in the titles count from 1, so the last slot's row, c.slots - 1, shows the
        // number c.slots.
        EXPECT_EQ(title(c.slots - 1), NSString::stringWithFormat(text("second_DetailTime_securityPlan"),
                                                                 text("second_Wednesday"), c.slots));
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(DaySlotEditorTest, AFullDayShowsEachSlotWithItsDayNumberAndTimes) {
    // The slots are handed in out of order, so the rows below also prove that the page sorts the
    // list when it is opened.
    open(NSArray{slot(18, 0, 24, 0, "Wed"), slot(8, 5, 9, 30, "Wed"), slot(12, 0, 13, 0, "Wed"), slot(0, 0, 6, 0, "Wed")});
    ASSERT_EQ(rows(), 4);
    const Times expected{"00:00-06:00", "08:05-09:30", "12:00-13:00", "18:00-24:00"};
    for (int row = 0; row < 4; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(title(row), NSString::stringWithFormat(text("second_DetailTime_securityPlan"), text("second_Wednesday"), row + 1));
        EXPECT_EQ(timeShown(row), expected[size_t(row)]);
        EXPECT_EQ(icon(row), UIImage::imageNamed("home_enter"));
        // The row height is 100 units of a 750-wide design scaled to a 375-point screen, which
        // makes 50 points.
        EXPECT_DOUBLE_EQ(cell(row)->bounds().size.height, 100.0 / 750 * 375);
    }
    // A clock value is hour * 100 + minute, so an end of 24:00 reads as 2400 and stays greater
    // than every begin in the day.
    EXPECT_EQ(QZCSecondWeekDetailVC::clockValue(page->weekDetailArray()[3], "end"), 2400);
    picture("DaySlotEditor-full.png");
}

// ---- Order ----

TEST_F(DaySlotEditorTest, TheListIsSortedByBeginAndTextNumbersReadAsTwoDigits) {
    // Equal begins are not exchanged with each other: the later exchanges decide their order.
    NSArray list{slot(8, 0, 9, 0), slot(8, 0, 8, 30), slot(7, 0, 7, 30)};
    // The 07:00 slot trades places with the first entry, 08:00-09:00, which thereby lands behind
    // 08:00-08:30. Slots with equal begins can therefore leave the sort in another order than they
    // came in.
    EXPECT_EQ(times(QZCSecondWeekDetailVC::sortTimeArray(list)), (Times{"07:00-07:30", "08:00-08:30", "08:00-09:00"}));

    // Hours and minutes may arrive as text, with or without a leading zero. "8" and "05" must read
    // as 805 to sort between 800 and 900, and must be shown as 08:05.
    NSDictionary texts{{"week", "Wed"}, {"begin_hour", "8"}, {"begin_min", "05"}, {"end_hour", "9"}, {"end_min", "0"}};
    open(NSArray{slot(9, 0, 10, 0), PlistValue(texts), slot(8, 0, 8, 4)});
    EXPECT_EQ(times(page->weekDetailArray()), (Times{"08:00-08:04", "08:05-09:00", "09:00-10:00"}));
    EXPECT_EQ(QZCSecondWeekDetailVC::clockValue(page->weekDetailArray()[1], "begin"), 805);
    EXPECT_EQ(timeShown(1), "08:05-09:00");
    EXPECT_TRUE(page->weekDetailArray()[1]["begin_hour"].isString()) << "a slot handed in keeps its values";
}

TEST_F(DaySlotEditorTest, LeavingRightAwayHandsBackTheHandedInSlotsSorted) {
    // Nothing is edited here, so the sorted order in the answer comes from opening and leaving
    // alone. The week code is not the fixture's default, which shows that the page hands back the
    // one it was given.
    open(NSArray{slot(12, 0, 13, 0, "Fri"), slot(1, 0, 2, 0, "Fri")}, false, true, "Fri");
    auto item = page->navigationItem()->leftBarButtonItem();
    ASSERT_TRUE(item && item->customView()) << "the application's back button";
    input->tap(item->customView());
    settle();
    EXPECT_EQ(receiver->calls, 1);
    EXPECT_EQ(receiver->week, "Fri");
    EXPECT_EQ(times(receiver->list), (Times{"01:00-02:00", "12:00-13:00"}));
    EXPECT_EQ(navigation->topViewController(), opener);
    EXPECT_FALSE(page->allDeleteButton()->superview()) << "the bottom bar leaves the window with the page";
}

TEST_F(DaySlotEditorTest, LeavingWithoutADelegatePopsAndHandsNothing) {
    open(NSArray{slot(1, 0, 2, 0)}, false, false);
    page->back();
    settle();
    EXPECT_EQ(receiver->calls, 0);
    EXPECT_EQ(navigation->topViewController(), opener);
}

// ---- The overlay ----

TEST_F(DaySlotEditorTest, APageTakenAwayTakesItsOverlayAndBarWithIt) {
    open(NSArray{slot(1, 0, 2, 0)});
    tapRow(0);
    ASSERT_TRUE(overlayShown());
    auto overlay = page->otherAlertView();
    // Popping the controller directly goes around the page's own back method. The overlay and the
    // bar hang on the window and not on the page's view, so they must be removed when the page
    // disappears, whatever took it away.
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(overlay->superview());
    EXPECT_FALSE(page->allDeleteButton()->superview());
    EXPECT_EQ(receiver->calls, 0) << "only back hands the list over";
}


TEST_F(DaySlotEditorTest, TheOverlayAsksForTheBeginThenTheEndWithThePickersCurrentTime) {
    open(NSArray{slot(1, 0, 2, 0)});
    // With one slot in the list, row 1 is the add row, which is why the add flag is expected.
    tapRow(1);
    EXPECT_TRUE(page->isAddClick());
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(page->otherAlertView()->frame(), window->bounds());
    EXPECT_EQ(overlayTitle(), text("second_DetailTime_startTime"));
    ASSERT_TRUE(overlayButton(true) && overlayButton(false));
    EXPECT_EQ(overlayButton(true)->titleForState(UIControlStateNormal), text("next"));
    EXPECT_EQ(overlayButton(false)->titleForState(UIControlStateNormal), text("cancel"));
    EXPECT_DOUBLE_EQ(overlayButton(true)->frame().size.width, 140);
    EXPECT_GT(overlayButton(true)->frame().origin.x, overlayButton(false)->frame().origin.x) << "confirm on the right";
    auto picker = page->picker();
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->datePickerMode(), 3);
    // The cast to the delegate interface matters: a base class may sit at another address inside
    // the page object, so the untyped page pointer would not be a fair comparison.
    EXPECT_EQ(picker->getTimeDelegate().lock().get(), static_cast<GetTimeDetailDelegate*>(page.get()));
    EXPECT_DOUBLE_EQ(picker->frame().size.width, 280);
    EXPECT_DOUBLE_EQ(picker->frame().size.height, 220);
    picture("DaySlotEditor-overlay.png");

    // Confirm hands the picker's own value over: its "HH:mm" is the begin.
    const std::string shownBegin = picker->dateTimeStr().substr(11, 5);
    // The wheels are left untouched, so the begin is whatever time the picker opened with. That
    // depends on the clock, which is why the expected value was read from the picker beforehand.
    input->tap(overlayButton(true));
    settle();
    EXPECT_EQ(page->beginTimeString(), shownBegin);
    EXPECT_EQ(page->selectedIndex(), 2);
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayTitle(), text("second_DetailTime_endTime"));
    EXPECT_EQ(overlayButton(true)->titleForState(UIControlStateNormal), text("finish"));
    EXPECT_NE(page->picker(), picker) << "a new overlay replaces the old one and its picker";
}

// Collects what a picker tells its delegate. In the test below it must stay empty, since its
// picker is never the one being confirmed.
class TimeCatcher : public GetTimeDetailDelegate {
public:
    void sendCurrentSelectTime(const std::string& time) override { answers.push_back(time); }
    std::vector<std::string> answers;
};

TEST_F(DaySlotEditorTest, ConfirmAsksOnlyTheOverlaysOwnPicker) {
    // Another live picker of the same kind, as a page below may hold one.
    auto other = NSNew<HcdDateTimePickerView>();
    // This picker runs in the same mode as the page's and has a delegate of its own, so a confirm
    // that reached every live picker would leave an answer in the catcher.
    other->initWithDatePickerMode(3, NSDate::date());
    auto catcher = std::make_shared<TimeCatcher>();
    other->setGetTimeDelegate(catcher);
    open(std::nullopt);
    tapRow(0);
    choose("07:15");
    EXPECT_EQ(page->beginTimeString(), "07:15");
    choose("08:45");
    EXPECT_EQ(times(page->weekDetailArray()), (Times{"07:15-08:45"}));
    EXPECT_TRUE(catcher->answers.empty()) << "the other picker neither answers nor closes";
    EXPECT_FALSE(page->picker());
}

TEST_F(DaySlotEditorTest, CancellingTheBeginClosesAndCancellingTheEndAsksToLeave) {
    open(NSArray{slot(1, 0, 2, 0)});
    tapRow(0);
    EXPECT_FALSE(page->isAddClick());
    EXPECT_EQ(page->selectIndexPathRow(), 0);
    input->tap(overlayButton(false));
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(shownAlert());

    tapRow(0);
    choose("05:00");
    ASSERT_TRUE(overlayShown());
    input->tap(overlayButton(false));
    settle();
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(alertTitle(), text("second_set_noSaveTitle"));
    // Declining to leave reopens the end picker, not the begin picker, so the choice already made
    // is not lost.
    tapAlertButton(0);  // "cancel": the end picker again, the begin kept
    ASSERT_TRUE(overlayShown());
    EXPECT_EQ(overlayTitle(), text("second_DetailTime_endTime"));
    EXPECT_EQ(page->beginTimeString(), "05:00");

    input->tap(overlayButton(false));
    settle();
    tapAlertButton(1);  // "second_set_exit": the list stays as it was
    EXPECT_FALSE(overlayShown());
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(times(page->weekDetailArray()), (Times{"01:00-02:00"}));
}

TEST_F(DaySlotEditorTest, AnEndNotAfterTheBeginIsRefusedAndTheEndPickedAgain) {
    // The end must be strictly later on the same day: 22:00-02:00 is refused and does not run past
    // midnight, 10:00-10:00 is refused as empty, and one minute, 10:00-10:01, is enough.
    const struct {
        std::string begin, end;
        bool accepted;
    } cases[] = {
        {"22:00", "02:00", false}, {"10:00", "10:00", false}, {"10:01", "10:00", false},
        {"00:00", "23:59", true},  {"10:00", "10:01", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.begin + "-" + c.end);
        open(std::nullopt);
        pick(0, c.begin, c.end);
        if (c.accepted) {
            EXPECT_EQ(times(page->weekDetailArray()), (Times{c.begin + "-" + c.end}));
            EXPECT_FALSE(overlayShown());
        } else {
            EXPECT_EQ(hudText(), text("devset_dev_alarm_time_tip"));
            EXPECT_TRUE(page->weekDetailArray().empty());
            ASSERT_TRUE(overlayShown());
            EXPECT_EQ(overlayTitle(), text("second_DetailTime_endTime"));
            // A refusal repeats only the second step, so the begin must survive it.
            EXPECT_EQ(page->beginTimeString(), c.begin);
        }
        STProgressHUD::dismiss();
        navigation->popToRootViewControllerAnimated(false);
        // The longer wait lets the HUD disappear completely, so that its text cannot be mistaken
        // for the next case's.
        settle(3);
    }
}

// ---- Overlaps and the merge ----

TEST_F(DaySlotEditorTest, OverlapsCountBothBoundsAndTheMergeWidensFromTheCopy) {
    // Merging takes the earliest begin and the latest end of the picked times and all overlapped
    // slots: 09:00-11:00 over 08:00-10:00 and 10:30-12:00 becomes 08:00-12:00. When a slot is
    // changed, its old times take no part: 08:00-09:00 changed to 09:30-10:30 merges with
    // 10:00-11:00 into 09:30-11:00.
    const struct {
        const char* name;
        NSArray list;
        int row;  // the row tapped: a slot's to change it, the add row's to add
        std::string begin, end;
        std::vector<std::string> overlapping;  // empty: no alert, inserted at once
        // The second list is left empty in the cases without an overlap, where it is never
        // compared.
        Times afterSure, afterCancel;
    } cases[] = {
        {"touches the end", {slot(8, 0, 10, 0)}, 1, "10:00", "12:00", {"0"}, {"08:00-12:00"}, {"08:00-10:00"}},
        {"touches the begin", {slot(10, 0, 12, 0)}, 1, "08:00", "10:00", {"0"}, {"08:00-12:00"}, {"10:00-12:00"}},
        {"spans two", {slot(8, 0, 10, 0), slot(10, 30, 12, 0)}, 2, "09:00", "11:00", {"0", "1"}, {"08:00-12:00"},
         {"08:00-10:00", "10:30-12:00"}},
        {"inside one", {slot(8, 0, 12, 0)}, 1, "09:00", "10:00", {"0"}, {"08:00-12:00"}, {"08:00-12:00"}},
        {"a change leaves its old times out", {slot(8, 0, 9, 0), slot(10, 0, 11, 0)}, 0, "09:30", "10:30", {"1"},
         {"09:30-11:00"}, {"08:00-09:00", "10:00-11:00"}},
        {"a day ending at 00:00 overlaps only from 00:00", {slot(5, 0, 0, 0)}, 1, "00:00", "06:00", {"0"},
         {"00:00-06:00"}, {"05:00-00:00"}},
        {"after a day ending at 00:00", {slot(5, 0, 0, 0)}, 1, "01:00", "06:00", {}, {"01:00-06:00", "05:00-00:00"}, {}},
        {"a change over its own old times", {slot(8, 0, 9, 0), slot(10, 0, 11, 0)}, 0, "08:30", "09:30", {},
         {"08:30-09:30", "10:00-11:00"}, {}},
        {"a change moves after the others", {slot(8, 0, 9, 0), slot(10, 0, 11, 0)}, 0, "11:30", "12:00", {},
         {"10:00-11:00", "11:30-12:00"}, {}},
    };
    for (const auto& c : cases) {
        for (bool sure : {true, false}) {
            // Without an overlap no alert appears, so there is nothing to cancel and one run is
            // enough.
            if (c.overlapping.empty() && !sure) continue;
            SCOPED_TRACE(std::string(c.name) + (sure ? " / sure" : " / cancel"));
            open(c.list);
            pick(c.row, c.begin, c.end);
            // The entries are positions in the sorted list, written as strings. The slot being
            // changed is not among them, even if the new times cross its old ones.
            EXPECT_EQ(page->mergeArray(), c.overlapping);
            if (c.overlapping.empty()) {
                EXPECT_FALSE(shownAlert());
            } else {
                ASSERT_EQ(alertTitle(), text("second_DetailTime_duplication"));
                if (sure && std::string(c.name) == "spans two") picture("DaySlotEditor-merge.png");
                tapAlertButton(sure ? 1 : 0);
            }
            EXPECT_EQ(times(page->weekDetailArray()), sure ? c.afterSure : c.afterCancel);
            // No result here reaches the camera limit of 4, so the add row is always the one extra
            // row.
            EXPECT_EQ(rows(), NSInteger(page->weekDetailArray().size()) + 1);
            navigation->popToRootViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(DaySlotEditorTest, ANewSlotHoldsIntegerNumbersAndTheDaysCode) {
    // The extra "note" key and the text numbers are there to be lost if the page rebuilt slots it
    // was not asked to change.
    NSDictionary texts{{"week", "Sun"}, {"begin_hour", "1"}, {"begin_min", "0"}, {"end_hour", "2"}, {"end_min", "0"}, {"note", 1}};
    open(NSArray{PlistValue(texts)}, false, true, "Sun");
    pick(1, "09:05", "17:45");
    ASSERT_EQ(page->weekDetailArray().size(), 2u);
    const PlistValue& added = page->weekDetailArray()[1];
    EXPECT_EQ(added, slot(9, 5, 17, 45, "Sun"));
    for (const char* key : {"begin_hour", "begin_min", "end_hour", "end_min"}) EXPECT_TRUE(added[key].isInteger()) << key;
    EXPECT_EQ(page->weekDetailArray()[0], PlistValue(texts)) << "an untouched slot keeps what it holds";
    EXPECT_FALSE(rightButton()->isHidden());

    // A picker answer of no time at all reads as 00:00 and is refused, never read past its end.
    tapRow(0);
    // Two answers are sent straight to the page, the first taken as the begin and the second as
    // the end. Both read as 00:00, so the end is not after the begin and the list keeps its two
    // slots.
    page->sendCurrentSelectTime("");
    page->sendCurrentSelectTime("x");
    EXPECT_EQ(hudText(), text("devset_dev_alarm_time_tip"));
    EXPECT_EQ(page->weekDetailArray().size(), 2u);
}

// ---- Deleting ----

TEST_F(DaySlotEditorTest, ASwipedSlotRowDeletesItsSlot) {
    open(NSArray{slot(1, 0, 2, 0), slot(3, 0, 4, 0)});
    EXPECT_FALSE(page->canEditRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(2, 0))) << "not the add row";
    // Touches are given in window coordinates, so the cell's bounds are converted before the
    // middle of the row is taken.
    const CGRect frame = cell(0)->convertRectToView(cell(0)->bounds(), window);
    const CGFloat y = CGRectGetMidY(frame);
    input->pan(CGPointMake(340, y), CGPointMake(60, y), 12, 0.3);
    settle(1);
    ASSERT_TRUE(page->tableView()->swipedRow());
    UIButton::Ptr deleteButton;
    // The button is recognised by its label, so the test does not depend on its position among the
    // swipe actions.
    for (const auto& button : UIViewFinder::viewsOfClass<UISwipeActionStandardButton>(page->tableView()))
        if (button->titleLabel()->text() == text("delete")) deleteButton = button;
    ASSERT_TRUE(deleteButton);
    input->tap(deleteButton);
    settle(1);
    EXPECT_EQ(times(page->weekDetailArray()), (Times{"03:00-04:00"}));
    EXPECT_EQ(rows(), 2);

    // Calls the table's other deletion entry point directly. Only 03:00-04:00 is left at row 0, so
    // this also empties the day.
    page->commitEditingStyle(*page->tableView(), UITableViewCellEditingStyleDelete, NSIndexPath::indexPathForRow(0, 0));
    EXPECT_TRUE(page->weekDetailArray().empty());
    EXPECT_TRUE(rightButton()->isHidden()) << "the right item is rebuilt for the empty list";
}

TEST_F(DaySlotEditorTest, MultiDeleteRemovesTheMarkedSlotsAndFinishRemovesNone) {
    const NSArray list{slot(1, 0, 2, 0), slot(3, 0, 4, 0), slot(5, 0, 6, 0)};
    // Both runs mark the same rows and differ only in how marking ends: the right item discards
    // the marks, the bottom bar deletes by them.
    for (bool viaBar : {false, true}) {
        SCOPED_TRACE(viaBar ? "bottom bar" : "finish");
        open(list);
        input->tap(rightButton());
        settle();
        ASSERT_TRUE(page->isEdit());
        EXPECT_EQ(page->editMuArray(), (std::vector<bool>{false, false, false}));
        EXPECT_EQ(rightButton()->titleForState(UIControlStateNormal), text("finish"));
        ASSERT_EQ(rows(), 3) << "no add row while marking";
        EXPECT_FALSE(page->canEditRowAtIndexPath(*page->tableView(), NSIndexPath::indexPathForRow(0, 0)));
        auto bar = page->allDeleteButton();
        ASSERT_TRUE(bar->superview());
        EXPECT_FALSE(bar->isHidden());
        EXPECT_EQ(bar->titleForState(UIControlStateNormal), text("second_DetailTime_delete"));
        for (int row = 0; row < 3; ++row) EXPECT_EQ(icon(row), UIImage::imageNamed("icon_btn_unselect"));

        tapRow(0);
        tapRow(2);
        tapRow(1);
        tapRow(1);
        // Row 1 was tapped twice, so its mark was set and cleared again. Marks are kept by row,
        // which works because the list does not change while marking.
        EXPECT_EQ(page->editMuArray(), (std::vector<bool>{true, false, true}));
        EXPECT_EQ(icon(0), UIImage::imageNamed("icon_btn_select"));
        EXPECT_EQ(icon(1), UIImage::imageNamed("icon_btn_unselect"));
        EXPECT_EQ(timeShown(2), "05:00-06:00");
        if (viaBar) {
            picture("DaySlotEditor-multidelete.png");
            input->tap(bar);
        } else {
            input->tap(rightButton());
        }
        settle();
        EXPECT_FALSE(page->isEdit());
        EXPECT_TRUE(bar->isHidden());
        EXPECT_EQ(rightButton()->titleForState(UIControlStateNormal), text("delete"));
        EXPECT_EQ(times(page->weekDetailArray()), viaBar ? Times{"03:00-04:00"} : times(list));
        EXPECT_EQ(rows(), NSInteger(page->weekDetailArray().size()) + 1);
        navigation->popToRootViewControllerAnimated(false);
        settle();
    }
}

TEST_F(DaySlotEditorTest, AMarkedSlotTakesItsEqualsWithIt) {
    // Only row 0 gets marked, yet both 01:00-02:00 slots go, because marked slots are removed by
    // comparing values and not by position.
    open(NSArray{slot(1, 0, 2, 0), slot(1, 0, 2, 0), slot(3, 0, 4, 0)});
    input->tap(rightButton());
    settle();
    tapRow(0);
    input->tap(page->allDeleteButton());
    settle();
    EXPECT_EQ(times(page->weekDetailArray()), (Times{"03:00-04:00"}));
}

class DaySlotEditorScreenTest : public DaySlotEditorTest, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        // The size must be set before the base creates its window, or the window would still have
        // the previous size.
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        DaySlotEditorTest::SetUp();
    }
    void TearDown() override {
        DaySlotEditorTest::TearDown();
        // The screen is a shared object, so the usual size is restored for later tests, and only
        // after the window of this test has been torn down.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

TEST_P(DaySlotEditorScreenTest, TheBottomBarSitsAtTheWindowsFootAboveAHomeIndicator) {
    open(NSArray{slot(1, 0, 2, 0)});
    input->tap(rightButton());
    settle();
    const CGRect frame = page->allDeleteButton()->frame();
    const CGSize screen = GetParam();
    // The bar is scaled by the shorter side: 90 / 750 * 375 = 45 points on both screens. Without a
    // bottom inset on the 667-point screen its top is at 622; with the raise of 34 on the
    // 812-point screen it is at 733.
    const CGFloat height = 90.0 / 750 * std::min(screen.width, screen.height);
    const CGFloat raise = window->safeAreaInsets().bottom > 0 ? 34 : 0;
    EXPECT_EQ(frame, CGRectMake(0, screen.height - height - raise, screen.width, height));
    EXPECT_EQ(page->allDeleteButton()->superview(), window);
}

// Both sizes share the width, so the bar's height stays the same and only its vertical position
// can differ.
INSTANTIATE_TEST_SUITE_P(Screens, DaySlotEditorScreenTest,
                         testing::Values(CGSizeMake(375, 667), CGSizeMake(375, 812)));

}  // namespace DaySlotEditorTesting
