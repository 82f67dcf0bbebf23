// The weekly schedule editors of a second-generation channel against the relay and the simulated camera: the
// cache entries per kind, loading by them, the rows of both modes, the time overlay and its notifications, the
// weekday page's and the day editor's answers, saving (what the device then keeps, refusals, lost replies,
// leaving after the alert's save) and the unsaved-change check of the mode shown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIViewFinder.h"
#include "alarm/schedules/QZCSecondAlarmTimeVController.h"
#include "alarm/schedules/QZCSecondAreaAlarmTimeViewController.h"
#include "alarm/schedules/QZCSecondFaceAlarmTimeViewController.h"
#include "alarm/schedules/QZCSecondHideAlarmTimeViewController.h"
#include "alarm/schedules/QZCSecondSelectWeekVC.h"
#include "alarm/schedules/QZCSecondWeekDetailVC.h"
#include "app/settings/SecondSettingsTestSupport.h"
#include "common/alerts/SAAlertView.h"

// Named: the folder's tests compile together, several to a file.
namespace WeeklyScheduleEditorTests {

using SecondTest::SecondSettingsTest;
using SceneTest::dropped;
using SceneTest::LocalCloud;

// Expected texts are looked up by key like the page's own, so the checks hold in whatever language
// the run uses.
std::string text(const char* key) { return NSLocalizedString(key, ""); }

// Hours may run to 24: slot("Mon", 8, 0, 24, 0) is a day that ends at midnight, which the page
// shows as 23:59.
PlistValue slot(const std::string& week, int bh, int bm, int eh, int em) {
    return PlistValue(SASecondAlarmTask::makeSlot(week, bh, bm, eh, em));
}

// Builds the value stored under "task" in a parameter object. The all-day cases pass true with no
// slots, so the editor has to supply the times itself.
NSDictionary taskOf(bool allTime, NSArray slots) {
    return {{"bAllTime", PlistValue(allTime)}, {"time", PlistValue(std::move(slots))}};
}

// "HH:mm-HH:mm week" of each slot.
std::vector<std::string> described(const PlistValue& slots) {
    std::vector<std::string> out;
    for (const PlistValue& one : slots.arrayValue())
        out.push_back(SASecondAlarmTask::beginTimeText(one.dictionaryValue()) + "-" +
                      SASecondAlarmTask::endTimeText(one.dictionaryValue()) + " " + one["week"].stringValue());
    // Sorted because slots come from maps and device replies whose order is not what a test
    // checks. everyDay() sorts the same way, so the two results can be compared directly.
    std::sort(out.begin(), out.end());
    return out;
}

// The expectation for one plan on the whole week: everyDay("08:30-23:59") gives seven entries such
// as "08:30-23:59 Mon", in described()'s sorted order.
std::vector<std::string> everyDay(const std::string& times) {
    std::vector<std::string> out;
    for (const std::string& code : SASecondAlarmTask::weekCodes()) out.push_back(times + " " + code);
    std::sort(out.begin(), out.end());
    return out;
}

// A picker's answer for a time of day.
std::string picked(const std::string& hhmm) { return "2026-12-20 " + hhmm + ":00"; }

// Records answers instead of acting on them, so a test can count how often a picker replied and
// compare what it sent.
class PickerAnswers : public GetTimeDetailDelegate {
public:
    void sendCurrentSelectTime(const std::string& time) override { times.push_back(time); }
    std::vector<std::string> times;
};

// One editor kind: how it is made and given its object, the device's command prefix and the cache patterns.
struct KindCase {
    const char* name;
    // Creates the editor and hands it the parameter object through that kind's own setter. The
    // setter runs before the page is pushed, so the object is there when the view loads; nullopt
    // stands for an object that could not be read.
    std::function<SASecondScheduleEditorVC::Ptr(const std::optional<NSDictionary>&)> make;
    // "_get_param" is appended to this to read the object, so "mdetect" asks for
    // "mdetect_get_param".
    const char* prefix;
    const char* kept;  // where the simulated device keeps the object
    // Only the leading part of the cache entry's name; openKey() and closeKey() add the camera's
    // serial and the channel.
    const char* openKey;
    const char* closeKey;
};

// Built once and returned by reference, so entries stay valid for the whole run. The order
// matters: motion() takes entry 0, and the test of the kinds with "channelid" inside starts at
// entry 1.
const std::vector<KindCase>& kinds() {
    static const std::vector<KindCase> table = {
        {"motion", [](const std::optional<NSDictionary>& p) { auto e = NSNew<QZCSecondAlarmTimeVController>(); e->setMdetectMuDic(p); return SASecondScheduleEditorVC::Ptr(e); },
         "mdetect", "cmd:mdetect", "openMuDic", "closeMuDic"},
        {"region", [](const std::optional<NSDictionary>& p) { auto e = NSNew<QZCSecondAreaAlarmTimeViewController>(); e->setAreaMuDic(p); return SASecondScheduleEditorVC::Ptr(e); },
         "ivp_rl", "cmd:ivp_rl", "areaOpenMuDic", "areaCloseMuDic"},
        {"cover", [](const std::optional<NSDictionary>& p) { auto e = NSNew<QZCSecondHideAlarmTimeViewController>(); e->setHideMuDic(p); return SASecondScheduleEditorVC::Ptr(e); },
         "ivp_hide", "cmd:ivp_hide", "hideOpenMuDic", "hideCloseMuDic"},
        {"face", [](const std::optional<NSDictionary>& p) { auto e = NSNew<QZCSecondFaceAlarmTimeViewController>(); e->setFaceMuDic(p); return SASecondScheduleEditorVC::Ptr(e); },
         "ivp_facercg", "cmd:ivp_facercg", "faceOpenMuDic", "faceCloseMuDic"},
    };
    return table;
}

class WeeklyScheduleEditorTest : public SecondSettingsTest {
protected:
    // An alert or HUD lives in the window, not in the page, and would stay visible for the next
    // test. The page is told it disappears, which also closes an open time overlay, and the loop
    // is moved on while the page still exists; only then is it released, before the base class
    // tears down. The null check covers tests that open no editor.
    void TearDown() override {
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        if (page) page->viewWillDisappear(false);
        STProgressHUD::dismiss();
        loop->advance(3);
        page.reset();
        SecondSettingsTest::TearDown();
    }

    // The device's object of the kind, as the alarm page reads it.
    NSDictionary deviceObject(const KindCase& kind) {
        // Asks over the same relay path as the app, so the object has the shape the device really
        // answers with. Callers get only the "result" part.
        const PlistValue answer = askMethod(std::string(kind.prefix) + "_get_param", {{"channelid", PlistValue(0)}});
        return answer["result"].dictionaryValue();
    }
    // The editor of the kind over a plain page, loaded.
    void openEditor(const KindCase& kind, const std::optional<NSDictionary>& object) {
        // The object, the channel and the success block must all be in place before the push,
        // because loading the view reads the first two.
        page = kind.make(object);
        page->setDeviceModel(channel);
        // Counts the calls as well as keeping the last object, so a test can tell "not called"
        // from "called with the same content".
        page->setSetSuccessBackBlock([this](NSDictionary handed) {
            ++handedBack;
            lastHanded = std::move(handed);
        });
        // The plain page lies underneath because a navigation controller does not pop its root.
        // Without it, leaving the editor could not be seen in onTop().
        show(NSNew<SABaseViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        settle();
    }
    void openWithTask(const KindCase& kind, const NSDictionary& task) {
        // Only "task" is replaced, in the copy given to the editor. The other settings stay as the
        // device reported them, and the device itself is not changed.
        NSDictionary object = deviceObject(kind);
        object["task"] = PlistValue(task);
        openEditor(kind, object);
    }
    static const KindCase& motion() { return kinds()[0]; }

    // For motion this gives "openMuDic", then the camera's serial, then "_0". Building the name
    // here, apart from the page, lets a test notice when the page's own key changes.
    std::string openKey(const KindCase& kind) const { return std::string(kind.openKey) + camera + "_0"; }
    std::string closeKey(const KindCase& kind) const { return std::string(kind.closeKey) + camera + "_0"; }
    // Reads the defaults directly, not through the page, so a check sees what was written and not
    // what the page holds in memory.
    static PlistValue stored(const std::string& key) { return NSUserDefaults::standardUserDefaults()->objectForKey(key); }

    // The texts of a row's labels, left first.
    std::vector<std::string> rowTexts(int row) {
        // Cells are made during layout. Without this call a row that was just reloaded could be
        // missing or still show its old texts.
        page->tableView()->layoutIfNeeded();
        auto cell = page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0));
        std::vector<std::string> texts;
        // A row that is not on screen has no cell. The empty list then makes the comparison fail
        // with a readable message instead of a null access.
        if (!cell) return texts;
        // A button's title is a label too; those are skipped so that only the row's own texts are
        // compared.
        for (const auto& label : UIViewFinder::viewsOfClass<UILabel>(cell->contentView()))
            if (!std::dynamic_pointer_cast<UIButton>(label->superview())) texts.push_back(label->text());
        return texts;
    }
    void tapRow(int row) {
        page->tableView()->layoutIfNeeded();
        input->tap(page->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(row, 0)));
        settle();
    }
    // The picker's answer for a bound as the overlay's picker gives it, then the overlay closed.
    void pickTime(int32_t bound, const std::string& hhmm) {
        // Bound 1 is the begin and 2 the end. The answer is handed over directly because the real
        // picker would give the clock's time. It takes effect at once, so Cancel afterwards only
        // closes the overlay and does not undo the time.
        page->showTimerPickerWithIndex(bound);
        page->sendCurrentSelectTime(picked(hhmm));
        page->buttonClick(overlayButton("scheduleTimeCancel"));
        settle();
    }
    void tapSwitch() {
        // The switch needs its final frame before the tap, since a touch is aimed at a position.
        window->layoutIfNeeded();
        input->tap(page->allDayBtn());
        settle();
    }
    // The save button tapped and the device's answer handled.
    void save() {
        // Waits until the kind's set command is in the cloud's log. Callers clear the log with
        // cloud().reset() first; an older save still in it would end the wait at once.
        input->tap(page->saveBtn());
        answeredAfter([&] { return !commands(std::string(page->kind().method)).empty(); });
        settle();
    }
    bool onTop() const { return navigation->topViewController() == page; }
    // The alert is found by its tag in the window. Null means none is shown, or that there is no
    // window yet, as in a TearDown after a test without a page.
    SAAlertView::Ptr shownAlert() const {
        return window ? std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag)) : nullptr;
    }
    bool alertSays(const std::string& title) const {
        auto alert = shownAlert();
        if (!alert) return false;
        for (const auto& label : UIViewFinder::viewsOfClass<UILabel>(alert))
            if (label->text() == title) return true;
        return false;
    }
    // Buttons count from 0: in the unsaved-change alert 0 is cancel and 1 is the sure button. A
    // failed ASSERT here ends only this helper, not the test that called it.
    void tapAlertButton(NSInteger index) {
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        input->tap(alert->viewWithTag(SAAlertView::firstButtonTag + index));
        settle();
    }
    // Null while no overlay is open, so it must be called after a row tap or
    // showTimerPickerWithIndex().
    UIButton::Ptr overlayButton(const char* identifier) const {
        auto overlay = page->otherAlertView();
        return overlay ? std::dynamic_pointer_cast<UIButton>(UIViewFinder::viewWithAccessibilityIdentifier(overlay, identifier))
                       : nullptr;
    }
    // Empty when no HUD is visible, which lets a test state "no message" as a comparison with "".
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }
    // Settles first so that no half-finished animation is captured. The picture is only written
    // out; nothing compares it.
    void picture(const std::string& name) {
        settle();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), "alarm-schedule-" + name + ".png");
    }

    SASecondScheduleEditorVC::Ptr page;
    // How often the opener's success block ran. Tests that loop over cases set it back to 0 for
    // each case.
    int handedBack = 0;
    NSDictionary lastHanded;
};

// ---- Caches and loading ----

TEST_F(WeeklyScheduleEditorTest, EachKindKeepsItsOwnCacheEntriesWrittenByTheLoadingRules) {
    // Collects the entry names across the kinds and lives outside the loop, because a clash only
    // shows when they are put together.
    std::set<std::string> keys;
    for (const KindCase& kind : kinds()) {
        SCOPED_TRACE(kind.name);
        // Each kind starts without caches, so the stored values checked below can only come from
        // this opening.
        NSUserDefaults::resetStandardUserDefaults();
        // A per-day plan: the same-time map is filled with the default and kept; the received lists are kept.
        openWithTask(kind, taskOf(false, {slot("Mon", 8, 0, 12, 0), slot("Mon", 14, 0, 18, 0), slot("Tues", 8, 0, 12, 0)}));
        EXPECT_EQ(page->openCacheKey(), openKey(kind));
        EXPECT_EQ(page->closeCacheKey(), closeKey(kind));
        keys.insert(page->openCacheKey());
        keys.insert(page->closeCacheKey());
        // Monday has two slots, which one shared begin and end cannot express, so the page opens
        // in per-day mode.
        EXPECT_FALSE(page->isSelect());
        EXPECT_EQ(stored(openKey(kind)), PlistValue(SASecondAlarmTask::defaultOpenMuDic()));
        const PlistValue perDay = stored(closeKey(kind));
        // The outer count is of days, not slots: three slots were sent, two of them for Monday, so
        // the map has two entries.
        EXPECT_EQ(perDay["Mon"].count(), 2u);
        EXPECT_EQ(perDay["Tues"].count(), 1u);
        EXPECT_EQ(perDay.count(), 2u);
        // The rows: the mode switch off, then the seven days with their slot counts.
        ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 8);
        EXPECT_FALSE(page->allDayBtn()->isSelected());
        // Builds a day row's expected text from the day number, 1 for Monday, and its slot count;
        // row(1, 2) ends up with "(2)".
        const auto row = [](int n, int count) {
            return NSString::stringWithFormat(text("second_set_securityPlan"), SASecondAlarmTask::geHanString(n),
                                              NSString::stringWithFormat("(%d)", count));
        };
        // Row 0 holds the mode switch, so a day's row number equals its day number.
        EXPECT_EQ(rowTexts(1), std::vector<std::string>{row(1, 2)});
        EXPECT_EQ(rowTexts(2), std::vector<std::string>{row(2, 1)});
        EXPECT_EQ(rowTexts(7), std::vector<std::string>{row(7, 0)});

        // Opened again on a same-time plan: the same-time cache follows the device, the per-day lists come
        // from the cache.
        page->viewWillDisappear(false);
        openWithTask(kind, taskOf(false, {slot("Wed", 9, 0, 17, 0), slot("Fri", 9, 0, 17, 0)}));
        EXPECT_TRUE(page->isSelect());
        // Both maps now count two days, but different ones: Wednesday and Friday in the same-time
        // map from the device, Monday and Tuesday in the per-day map from the first opening. The
        // comparison with the stored entry is what shows the cache was used.
        EXPECT_EQ(stored(openKey(kind)).count(), 2u);
        EXPECT_EQ(page->closeMuDic(), stored(closeKey(kind)).dictionaryValue());
        EXPECT_EQ(page->closeMuDic().size(), 2u);
        page->viewWillDisappear(false);
    }
    // The set drops duplicates, so four kinds with two names each give eight only if no name is
    // shared.
    EXPECT_EQ(keys.size(), 8u) << "no two editors share an entry";
}

TEST_F(WeeklyScheduleEditorTest, SameTimeRowsShowTheSharedSlotAndTheChosenDays) {
    // One day ends at 24:00: shown as 23:59.
    openWithTask(motion(), taskOf(false, {slot("Mon", 8, 5, 24, 0), slot("Wed", 8, 5, 24, 0)}));
    ASSERT_TRUE(page->isSelect());
    // Same-time mode has four rows: the switch, the begin, the end and the chosen days.
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 4);
    EXPECT_TRUE(page->allDayBtn()->isSelected());
    EXPECT_EQ(rowTexts(1), (std::vector<std::string>{text("second_set_startTime"), "08:05"}));
    EXPECT_EQ(rowTexts(2), (std::vector<std::string>{text("second_set_endTime"), "23:59"}));
    EXPECT_EQ(rowTexts(3), (std::vector<std::string>{text("second_set_selectTime"), text("second_Monday") + "、" + text("second_Wednesday")}));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The footer scales with the shorter screen side, so turning the device does not change it. A
    // side of 375 gives 140 * 375 / 750 = 70.
    EXPECT_DOUBLE_EQ(page->heightForFooterInSection(*page->tableView(), 0), 140 * std::min(screen.width, screen.height) / 750);
    picture("same-time");

    // Three days or more: the first two and an ellipsis.
    page->allDayButtonClick(nullptr);
    EXPECT_EQ(page->chosenDaysText(), text("second_Monday") + "、" + text("second_Tuesday") + "...");
    // The all-day button sets the shared slot to the whole day, replacing the 08:05 begin, and
    // picks more than the two days chosen before.
    EXPECT_EQ(page->beginText(), "00:00");
    EXPECT_EQ(page->endText(), "23:59");

    // The mode switch changes neither model.
    const NSDictionary open = page->openMuDic();
    // Switches there and back, with a copy of the same-time map taken beforehand, so a change made
    // in either direction would show in the last comparison.
    tapSwitch();
    EXPECT_FALSE(page->isSelect());
    ASSERT_EQ(page->tableView()->numberOfRowsInSection(0), 8);
    picture("per-day");
    tapSwitch();
    EXPECT_TRUE(page->isSelect());
    EXPECT_EQ(page->openMuDic(), open);
}

TEST_F(WeeklyScheduleEditorTest, WithoutAParameterObjectNothingIsSentAndGetFailedIsShown) {
    // Seeds a Saturday list before opening, so the page has something to show although no object
    // came from the device.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue(NSDictionary{{"Sat", PlistValue(NSArray{slot("Sat", 7, 0, 8, 0)})}}),
                                                      closeKey(motion()));
    openEditor(motion(), std::nullopt);
    EXPECT_EQ(hudText(), text("get_failed"));
    EXPECT_FALSE(page->isSelect());
    EXPECT_EQ(page->closeMuDic().size(), 1u) << "the cached per-day lists are shown";
    // Clears what opening the page may have sent, so that a command found below can only come from
    // the save button.
    cloud().reset();
    input->tap(page->saveBtn());
    // Proving that nothing was sent needs this wait: a command still on its way in the background
    // would otherwise arrive after the check and go unnoticed.
    NSDispatchWaitForBackgroundWork();
    settle(1);
    EXPECT_TRUE(commands().empty()) << "an object of \"task\" alone would replace the device's other settings";
    EXPECT_EQ(hudText(), text("get_failed"));
    EXPECT_TRUE(onTop());
}

// ---- The time overlay ----

TEST_F(WeeklyScheduleEditorTest, TheOverlayPostsItsBoundsNotificationAndTakesOnlyItsOwnPickersAnswer) {
    openWithTask(motion(), taskOf(true, {}));
    ASSERT_TRUE(page->isSelect());
    // Both names are observed, from any sender, so the test can tell that exactly one was posted
    // and which one.
    std::vector<std::string> posted;
    std::vector<std::shared_ptr<NSObject>> tokens;
    for (const char* name : {"setupStartTime", "setupEndTime"})
        tokens.push_back(NSNotificationCenter::defaultCenter()->addObserverForName(
            name, nullptr, nullptr, [&posted](const NSNotification& note) { posted.push_back(note.name()); }));
    // Another page's picker, alive at the same time, with its own delegate and time.
    auto other = std::make_shared<PickerAnswers>();
    // Stays alive through the whole test and hears the same notifications. Its answer must reach
    // its own delegate and not the page.
    auto otherPicker = NSNew<HcdDateTimePickerView>();
    otherPicker->initWithDatePickerMode(3, NSDate::date());
    otherPicker->setGetTimeDelegate(other);

    // Cancel closes the overlay and changes nothing.
    tapRow(1);
    ASSERT_TRUE(page->otherAlertView());
    // The overlay belongs to the window and covers the navigation bar as well; leaving the page
    // therefore has to remove it explicitly.
    EXPECT_EQ(page->otherAlertView()->superview(), window);
    // The tag carries the bound being edited, 1 for the begin and 2 for the end, and matches
    // selectedIndex().
    EXPECT_EQ(page->otherAlertView()->tag(), 1);
    EXPECT_EQ(page->selectedIndex(), 1);
    picture("overlay");
    input->tap(overlayButton("scheduleTimeCancel"));
    settle();
    EXPECT_FALSE(page->otherAlertView());
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(page->beginText(), "00:00");

    // The begin first at 00:00 through the picker's answer, then the end picked on the overlay.
    page->showTimerPickerWithIndex(1);
    // With the begin at the earliest possible minute, whatever the clock says will pass as an end,
    // apart from 00:00 itself.
    page->sendCurrentSelectTime(picked("00:00"));
    input->tap(overlayButton("scheduleTimeCancel"));
    settle();
    EXPECT_EQ(page->beginText(), "00:00");
    tapRow(2);
    ASSERT_TRUE(page->picker());
    EXPECT_EQ(page->otherAlertView()->tag(), 2);
    // Read before the sure button is tapped, because the overlay is gone afterwards. The five
    // characters after the last space are the hour and minute: "2026-12-20 14:05:00" gives
    // "14:05".
    const std::string mine = page->picker()->dateTimeStr();
    const std::string hhmm = mine.substr(mine.rfind(' ') + 1, 5);
    input->tap(overlayButton("scheduleTimeSure"));
    settle();
    // Only the end's notification, although both are observed. The two cancels before it posted
    // nothing.
    EXPECT_EQ(posted, std::vector<std::string>{"setupEndTime"});
    EXPECT_FALSE(page->otherAlertView());
    ASSERT_EQ(other->times.size(), 1u) << "every live picker answers the notification";
    EXPECT_EQ(other->times[0], otherPicker->dateTimeStr());
    // Picked at the clock's time: later than 00:00 unless it is midnight's minute.
    if (hhmm != "00:00") {
        EXPECT_EQ(page->endText(), hhmm) << "the page's own picker";
    } else {
        EXPECT_EQ(hudText(), text("devset_dev_alarm_time_tip"));
    }
    // The blocks hold a reference to the local list "posted", so they must be removed before the
    // test returns; a later notification would write to a list that no longer exists.
    for (const auto& token : tokens) NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(WeeklyScheduleEditorTest, PickedTimesAreCheckedAgainstTheOtherShownBound) {
    // Mon and Wed 08:00-24:00: the end is shown 23:59.
    openWithTask(motion(), taskOf(false, {slot("Mon", 8, 0, 24, 0), slot("Wed", 8, 0, 24, 0)}));
    ASSERT_TRUE(page->isSelect());
    // The rows build on one another and must stay in this order. A begin of 22:30 is refused only
    // because the row before moved the end from 24:00 to 22:30, and 06:15 is then accepted against
    // that same end.
    const struct {
        int bound;
        const char* time;
        bool taken;
        const char* begin;
        const char* end;
    } cases[] = {
        {1, "23:59", false, "08:00", "23:59"},  // a begin equal to the shown end
        {2, "08:00", false, "08:00", "23:59"},  // an end equal to the begin
        {2, "07:00", false, "08:00", "23:59"},
        {2, "22:30", true, "08:00", "22:30"},   // replaces 24:00
        {1, "22:30", false, "08:00", "22:30"},
        {1, "06:15", true, "06:15", "22:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.bound) + " " + c.time);
        // A refusal's message from the previous row would still be visible and be taken for this
        // row's answer.
        STProgressHUD::dismiss();
        settle(3);
        page->showTimerPickerWithIndex(c.bound);
        page->sendCurrentSelectTime(picked(c.time));
        EXPECT_EQ(hudText(), c.taken ? "" : text("devset_dev_alarm_time_tip"));
        EXPECT_EQ(page->beginText(), c.begin);
        EXPECT_EQ(page->endText(), c.end);
        // The shared slot is stored once per chosen day. A picked time must reach each of those
        // copies, and each copy must keep its own week code.
        for (const auto& [code, one] : page->openMuDic()) {
            EXPECT_EQ(one["week"].stringValue(), code);
            EXPECT_EQ(SASecondAlarmTask::beginTimeText(one.dictionaryValue()), c.begin);
        }
    }
    // The stored end is checked too, not just its text: the original hour 24 has really been
    // replaced by 22.
    EXPECT_EQ(page->openMuDic().at("Mon")["end_hour"], PlistValue(22));
    EXPECT_EQ(page->openMuDic().size(), 2u);
    // The loop leaves an overlay open in the window; disappearing has to take it down with the
    // page.
    page->viewWillDisappear(false);
    EXPECT_FALSE(page->otherAlertView());
    // The sign tells where the second time lies: 1 when it is later, 0 when equal, -1 when
    // earlier. Text without an hour and minute, as in the last line, also gives 0 and so counts as
    // neither.
    EXPECT_EQ(SASecondScheduleEditorVC::compareDate("08:00:00", "08:00:01"), 1);
    EXPECT_EQ(SASecondScheduleEditorVC::compareDate("08:00:00", "08:00:00"), 0);
    EXPECT_EQ(SASecondScheduleEditorVC::compareDate("09:00:00", "08:59:59"), -1);
    EXPECT_EQ(SASecondScheduleEditorVC::compareDate(":00", "08:00:00"), 0);
}

// ---- The weekday page and the day editor ----

TEST_F(WeeklyScheduleEditorTest, TheWeekdayPagesChoiceCopiesTheLastDaysSlot) {
    openWithTask(motion(), taskOf(false, {slot("Mon", 9, 0, 17, 30), slot("Sat", 9, 0, 17, 30)}));
    ASSERT_TRUE(page->isSelect());
    tapRow(3);
    auto weekdays = std::dynamic_pointer_cast<QZCSecondSelectWeekVC>(navigation->topViewController());
    ASSERT_TRUE(weekdays);
    // The weekday page works with the localized day names, not with the codes "Mon" or "Sat" that
    // the model uses as keys.
    EXPECT_EQ(weekdays->selectWeekArray(), std::optional(std::vector<std::string>{text("second_Monday"), text("second_Saturday")}));
    ASSERT_TRUE(weekdays->BackBlock());
    // The answer comes back as localized names as well, so the editor has to translate them into
    // "Tues" and "Thur" before it can store the slots.
    weekdays->BackBlock()({text("second_Tuesday"), text("second_Thursday")});
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(described(PlistValue(NSArray{page->openMuDic().at("Tues"), page->openMuDic().at("Thur")})),
              (std::vector<std::string>{"09:00-17:30 Thur", "09:00-17:30 Tues"}));
    // The new choice replaces the old one: Monday and Saturday are gone, not joined by the two new
    // days.
    EXPECT_EQ(page->openMuDic().size(), 2u);
    EXPECT_EQ(page->weekMuArray(), (std::vector<std::string>{text("second_Tuesday"), text("second_Thursday")}));
    EXPECT_EQ(rowTexts(3).back(), text("second_Tuesday") + "、" + text("second_Thursday"));
}

TEST_F(WeeklyScheduleEditorTest, TheDayEditorGetsTheDaysListAndAnEmptyAnswerRemovesTheDay) {
    // Set before the page opens, so the flag can be followed from the channel through the editor
    // to the day editor.
    channel->isBelongtoNVR = true;
    openWithTask(motion(), taskOf(false, {slot("Wed", 8, 0, 9, 0), slot("Wed", 10, 0, 11, 0), slot("Fri", 8, 0, 9, 0)}));
    ASSERT_FALSE(page->isSelect());
    tapRow(3);
    auto day = std::dynamic_pointer_cast<QZCSecondWeekDetailVC>(navigation->topViewController());
    ASSERT_TRUE(day);
    // Row 3 is Wednesday, as row 0 is the switch. The day editor gets the code, not the localized
    // name.
    EXPECT_EQ(day->weekString(), "Wed");
    ASSERT_TRUE(day->detailArray());
    EXPECT_EQ(day->detailArray()->size(), 2u);
    EXPECT_TRUE(day->isNVR());
    // The day editor holds its delegate weakly, hence the lock(). The cast is needed because the
    // delegate is one of several bases of the editor and its address may differ from the page's.
    EXPECT_EQ(day->weekDetailDelegate().lock().get(), static_cast<BackDataSourceDelegate*>(page.get()));
    day->back();
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    // Going back without a change leaves both Wednesday slots in place.
    EXPECT_EQ(page->closeMuDic().at("Wed").count(), 2u);

    tapRow(4);
    day = std::dynamic_pointer_cast<QZCSecondWeekDetailVC>(navigation->topViewController());
    ASSERT_TRUE(day);
    EXPECT_EQ(day->weekString(), "Thur");
    EXPECT_FALSE(day->detailArray()) << "a day without slots hands nothing";
    navigation->popViewControllerAnimated(false);
    settle();

    // Calls the delegate method directly, as the day editor does when it answers. An empty list
    // must remove the key, not leave an empty entry, while the row still appears with "(0)".
    page->sendWeekDetailVCDataSource({}, "Wed");
    EXPECT_FALSE(page->closeMuDic().count("Wed"));
    EXPECT_EQ(rowTexts(3).front(), NSString::stringWithFormat(text("second_set_securityPlan"), text("second_Wednesday"), std::string("(0)")));
    // Sunday had no entry before, so an answer must also be able to add a day.
    page->sendWeekDetailVCDataSource({slot("Sun", 1, 0, 2, 0)}, "Sun");
    EXPECT_EQ(page->closeMuDic().at("Sun").count(), 1u);
}

// ---- Saving ----

TEST_F(WeeklyScheduleEditorTest, SavingSendsTheWholeObjectAndTheDeviceKeepsTheNewTask) {
    // The device's own object: one "EveryDay" slot, read as all seven days.
    openEditor(motion(), deviceObject(motion()));
    ASSERT_TRUE(page->isSelect());
    EXPECT_EQ(page->openMuDic().size(), 7u);
    // Moves only the begin. The end keeps its value, which is why the device is expected to hold
    // 08:30-23:59 for the seven days.
    pickTime(1, "08:30");
    cloud().reset();
    save();

    EXPECT_EQ(hudText(), text("devset_dev_success"));
    EXPECT_TRUE(onTop()) << "the save button keeps the page";
    // Stays false for the save button; a save started from the unsaved-change alert sets it, and
    // that is what makes the page close on success.
    EXPECT_FALSE(page->isOut());
    const auto sent = commands("mdetect_set_param");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["param"]["channelid"], PlistValue(0));
    EXPECT_EQ(sent[0]["param"].count(), 2u) << "\"md\" beside \"channelid\"";
    // Looks at what the simulated device holds, not at what was sent, so the command must also
    // have been accepted.
    const PlistValue kept = cloud().deviceSetting(camera, 0, "cmd:mdetect");
    EXPECT_EQ(described(kept["task"]["time"]), everyDay("08:30-23:59"));
    EXPECT_EQ(kept["task"]["bAllTime"].boolValue(), false);
    EXPECT_EQ(kept["sensitivity"], PlistValue(50)) << "the rest of the object goes back as read";
    ASSERT_EQ(handedBack, 1);
    // The opener receives the object the editor now holds, so its copy and the device agree
    // without reading again.
    EXPECT_EQ(lastHanded, *page->timeMuDic());
    EXPECT_EQ(stored(openKey(motion())), PlistValue(page->openMuDic()));
    EXPECT_TRUE(stored(closeKey(motion())).isDictionary()) << "both caches, whatever the mode";

    // Leaving right after the save needs no alert.
    page->back();
    settle();
    EXPECT_FALSE(shownAlert());
    EXPECT_FALSE(onTop());
}

TEST_F(WeeklyScheduleEditorTest, TheKindsWithChannelidInsideSendItInTheObjectAndHandItBack) {
    // Motion is left out because it wraps its object in "md" beside "channelid"; these kinds carry
    // "channelid" in the object itself.
    for (const KindCase& kind : std::vector<KindCase>(kinds().begin() + 1, kinds().end())) {
        SCOPED_TRACE(kind.name);
        handedBack = 0;
        openEditor(kind, deviceObject(kind));
        // A per-day plan of one Wednesday slot.
        tapSwitch();
        ASSERT_FALSE(page->isSelect());
        // Fills in the plan without opening the day editor. Only this slot may reach the device,
        // although the same-time map still holds the plan it was opened with.
        page->sendWeekDetailVCDataSource({slot("Wed", 9, 0, 10, 0)}, "Wed");
        cloud().reset();
        save();
        EXPECT_EQ(hudText(), text("devset_dev_success"));
        const auto sent = commands(page->kind().method);
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0]["param"]["channelid"], PlistValue(0));
        EXPECT_TRUE(sent[0]["param"]["task"].isDictionary()) << "the object is \"param\"";
        const PlistValue kept = cloud().deviceSetting(camera, 0, kind.kept);
        EXPECT_EQ(described(kept["task"]["time"]), std::vector<std::string>{"09:00-10:00 Wed"});
        EXPECT_FALSE(kept["task"]["bAllTime"].boolValue());
        ASSERT_EQ(handedBack, 1);
        EXPECT_EQ(lastHanded.at("channelid"), PlistValue(0));
        EXPECT_EQ(stored(closeKey(kind))["Wed"].count(), 1u);
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
    }
    // Another kind for the same channel never shows that plan.
    openEditor(kinds()[0], deviceObject(kinds()[0]));
    // The other kinds have just cached a Wednesday list for this same camera and channel. Motion
    // would show it if the entry names did not keep the kinds apart.
    EXPECT_FALSE(page->closeMuDic().count("Wed"));
}

TEST_F(WeeklyScheduleEditorTest, ARefusedOrLostSaveKeepsThePageTheCachesAndTheOpenersCopy) {
    const struct {
        const char* name;
        // Prepares the cloud so that the next save fails in one particular way; the string is the
        // camera's serial.
        std::function<void(LocalCloud&, const std::string&)> fault;
    } cases[] = {
        {"refused", [](LocalCloud& c, const std::string& serial) {
             c.setDeviceSetting(serial, -1, "script:mdetect_set_param", PlistValue::dictionary({{"errorcode", 32602}}));
         }},
        {"connection dropped", [](LocalCloud& c, const std::string&) { c.force(dropped("/relay")); }},
        // Replies nobody can read count as failures, never as the device's yes.
        {"unreadable data", [](LocalCloud& c, const std::string& serial) {
             c.setDeviceSetting(serial, -1, "script:mdetect_set_param", PlistValue::dictionary({{"unreadable", true}}));
         }},
        {"no error code", [](LocalCloud& c, const std::string& serial) {
             c.setDeviceSetting(serial, -1, "script:mdetect_set_param",
                                PlistValue::dictionary({{"data", R"({"method": "mdetect_set_param", "result": {}})"}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        handedBack = 0;
        NSUserDefaults::resetStandardUserDefaults();
        openEditor(motion(), deviceObject(motion()));
        // The entry as written by loading. After the failed save it must be unchanged, since the
        // caches may only follow a plan the device has accepted.
        const PlistValue openBefore = stored(openKey(motion()));
        pickTime(1, "10:00");
        cloud().reset();
        // Installed after the page has opened, so loading works normally and only the save meets
        // the fault.
        c.fault(cloud(), camera);
        // Tapped directly instead of through save(), whose wait needs the command to appear in the
        // log; a dropped connection need not leave one there.
        input->tap(page->saveBtn());
        answered();
        settle();
        EXPECT_EQ(hudText(), text("devset_dev_Fail"));
        EXPECT_TRUE(onTop());
        EXPECT_EQ(handedBack, 0);
        EXPECT_EQ(stored(openKey(motion())), openBefore);
        // The editor's own object already contains the new plan even though the device refused it,
        // whereas the caches and the opener's copy still have the old one.
        EXPECT_EQ(described((*page->timeMuDic()).at("task")["time"]), everyDay("10:00-23:59")) << "a later save sends it again";
        // The change is still unsaved.
        page->back();
        settle();
        EXPECT_TRUE(alertSays(text("second_Intrusion_different")));
        // Cancel closes the alert and keeps the page, so the case has to close the page itself
        // below.
        tapAlertButton(0);
        cloud().reset();
        // An empty value takes the scripted reply away again, so the next case starts with a
        // device that answers normally.
        cloud().setDeviceSetting(camera, -1, "script:mdetect_set_param", PlistValue());
        page->viewWillDisappear(false);
        navigation->popViewControllerAnimated(false);
    }
    // The device still has its single "EveryDay" slot. Had one of the saves been taken, there
    // would be seven, one per day.
    EXPECT_EQ(deviceObject(motion())["task"]["time"].count(), 1u) << "the device kept its own";
}

TEST_F(WeeklyScheduleEditorTest, RepliesNobodyCanReadAreNoSuccess) {
    // The device's answer arrives as JSON text under "data", not as a nested map, so it has to be
    // parsed and can fail to parse.
    const auto reply = [](const std::string& data) { return PlistValue::dictionary({{"data", PlistValue(data)}}); };
    const struct {
        const char* name;
        PlistValue reply;
        // Two outcomes must stay apart: an empty map is a success that brought no result, nullopt
        // is a failure. Success needs an error code that is present and zero, as number or text; a
        // "result" alone does not count.
        std::optional<NSDictionary> result;
    } cases[] = {
        {"success", reply(R"({"method":"m","error":{"errorcode":0,"message":""},"result":{"a":1}})"), NSDictionary{{"a", PlistValue(1)}}},
        {"no result", reply(R"({"method":"m","error":{"errorcode":0}})"), NSDictionary{}},
        {"code as text", reply(R"({"error":{"errorcode":"0"},"result":{}})"), NSDictionary{}},
        {"refused", reply(R"({"error":{"errorcode":32602},"result":{"a":1}})"), std::nullopt},
        {"no error code", reply(R"({"method":"m","result":{"a":1}})"), std::nullopt},
        {"error without code", reply(R"({"error":{"message":"x"},"result":{}})"), std::nullopt},
        {"unreadable data", reply("not json at all"), std::nullopt},
        {"no data", PlistValue::dictionary({{"code", 1000}}), std::nullopt},
        {"not a map", PlistValue("text"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SASecondScheduleEditorVC::handleCallBackData(c.reply), c.result);
    }
}

// ---- Leaving ----

TEST_F(WeeklyScheduleEditorTest, LeavingWithoutChangesClosesThePageWithoutTheAlert) {
    const struct {
        const char* name;
        NSDictionary task;
        // What the user does between opening and leaving. An empty function checks that loading
        // itself is not mistaken for a change, for instance when the page fills in default times.
        std::function<void(SASecondScheduleEditorVC&)> act;
    } cases[] = {
        {"same-time, right after opening", taskOf(false, {slot("Mon", 8, 0, 9, 0)}), [](SASecondScheduleEditorVC&) {}},
        {"per-day, right after opening", taskOf(false, {slot("Mon", 8, 0, 9, 0), slot("Mon", 10, 0, 11, 0)}), [](SASecondScheduleEditorVC&) {}},
        {"per-day without any plan", taskOf(false, {}), [](SASecondScheduleEditorVC&) {}},
        {"all day on a fresh phone", taskOf(true, {}), [](SASecondScheduleEditorVC&) {}},
        {"mode switched", taskOf(false, {slot("Mon", 8, 0, 9, 0)}),
         [](SASecondScheduleEditorVC& editor) { editor.allButtonClick(editor.allDayBtn()); }},
        {"changed and put back", taskOf(false, {slot("Mon", 8, 0, 9, 0)}),
         [](SASecondScheduleEditorVC& editor) {
             // Both answers are before the 09:00 end and are accepted, so the begin goes 08:00,
             // 07:00, 08:00. The plan then equals the loaded one, which shows that the check
             // compares contents and does not merely remember that something was edited.
             editor.showTimerPickerWithIndex(1);
             editor.sendCurrentSelectTime(picked("07:00"));
             editor.sendCurrentSelectTime(picked("08:00"));
             editor.viewWillDisappear(false);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Caches left by the previous case would be loaded into this one; the "fresh phone" case
        // in particular needs them gone.
        NSUserDefaults::resetStandardUserDefaults();
        openWithTask(motion(), c.task);
        c.act(*page);
        cloud().reset();
        page->back();
        settle();
        EXPECT_FALSE(shownAlert());
        EXPECT_FALSE(onTop());
        // Leaving must not save silently either: no command may have been sent since the log was
        // cleared.
        EXPECT_TRUE(commands().empty());
    }
}

TEST_F(WeeklyScheduleEditorTest, AChangeLeftUnsavedAsksAndItsSureSavesAndLeavesOnlyOnSuccess) {
    // The two runs differ only in the device's answer, so any difference in whether the page
    // closes comes from that answer.
    for (const bool refused : {true, false}) {
        SCOPED_TRACE(refused ? "refused" : "accepted");
        openWithTask(motion(), taskOf(false, {slot("Mon", 8, 0, 9, 0), slot("Mon", 10, 0, 11, 0)}));
        ASSERT_FALSE(page->isSelect());
        // Monday goes from two slots to one that ends at 09:30, a change in the per-day map, which
        // is the one shown and compared here.
        page->sendWeekDetailVCDataSource({slot("Mon", 8, 0, 9, 30)}, "Mon");
        page->back();
        settle();
        ASSERT_TRUE(alertSays(text("second_Intrusion_different")));
        picture("unsaved-alert");
        tapAlertButton(0);
        EXPECT_TRUE(onTop());
        EXPECT_EQ(page->closeMuDic().at("Mon").count(), 1u) << "cancel keeps the change";

        // Cancel did not settle the matter: the change is still there, so going back must ask a
        // second time.
        page->back();
        settle();
        cloud().reset();
        if (refused)
            cloud().setDeviceSetting(camera, -1, "script:mdetect_set_param", PlistValue::dictionary({{"errorcode", 32602}}));
        tapAlertButton(1);
        answeredAfter([&] { return !commands("mdetect_set_param").empty(); });
        settle();
        // True in both runs, since it is set by saving from the alert and not by the result. With
        // a refusal the page stays open all the same, as the next checks show.
        EXPECT_TRUE(page->isOut());
        EXPECT_EQ(hudText(), text(refused ? "devset_dev_Fail" : "devset_dev_success"));
        EXPECT_EQ(onTop(), refused);
        const PlistValue kept = cloud().deviceSetting(camera, 0, "cmd:mdetect");
        if (!refused) {
            EXPECT_EQ(described(kept["task"]["time"]), std::vector<std::string>{"08:00-09:30 Mon"});
        }
        // Removes the scripted refusal so that the second run meets a device that accepts.
        cloud().setDeviceSetting(camera, -1, "script:mdetect_set_param", PlistValue());
        page->viewWillDisappear(false);
        // Empties the stack so the next run starts from new pages, whether this one stayed on top
        // or had already left.
        navigation->setViewControllers({}, false);
    }
}

}  // namespace WeeklyScheduleEditorTests
