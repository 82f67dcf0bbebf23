// The time-axis control on a small host page that uses it as the time-axis playback pages will: the layout and
// selfH, an empty day, following playback, drags reported as times of the shown day (firstDate at the ends),
// the host's settling state, and a picture of the control.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "AxisTestSupport.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIViewController.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/tools/SATimeSliderTools.h"
#include "timeline/NBVPlayBackTimeControllView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

using namespace NimbravaTest;

// The host page: the control across its width at the height selfH, fed as the pages feed it.
class AxisHostPage : public UIViewController, public PlayBackTimeControllDelegate {
public:
    void viewDidLoad() override {
        UIViewController::viewDidLoad();
        control = NSNew<NBVPlayBackTimeControllView>();
        // The cast crosses from the view controller side to the delegate interface, and
        // shared_from_this needs a shared pointer to own the page already, so this cannot move
        // into a constructor.
        control->setDelegate(std::dynamic_pointer_cast<PlayBackTimeControllDelegate>(shared_from_this()));
        view()->addSubview(control);
        // The height of 10 is a placeholder that gives the control its width; the next call
        // replaces it with the height read from selfH.
        control->setFrame(CGRectMake(0, 300, view()->bounds().size.width, 10));
        control->setFrame(CGRectMake(0, 300, view()->bounds().size.width, control->selfH()));
    }
    void recordsArrived(const NBVTimeAxisView::Records& records) {
        // Records go in before the time: without records the control ignores a time and its label
        // stays at 00:00:00.
        control->axisLoadData("00:00:00", records);
        control->upDateTimeAxisViewLineAndTimeWithTime("00:00:00");
    }
    void playerTime(const std::string& time) {
        // The check sits here in the host, so a test that calls the control directly bypasses it.
        if (!control->isAccurateScrolling()) control->upDateTimeAxisViewLineAndTimeWithTime(time);
    }
    void axisScrollViewWillBeginDragging(UIScrollView&) override { ++began; }
    void axisScrollViewDidScroll(UIScrollView&, const std::string& timeStr) override { scrolled.push_back(timeStr); }
    void axisScrollViewDidEndDragging(UIScrollView&, bool willDecelerate, const NSDate& time) override {
        // This holds even when the control was told false, as dragTo does; the flag passed on does
        // not tell the host whether the scroll view was still moving.
        EXPECT_TRUE(willDecelerate);
        seeks.push_back(time);
        // Nothing in this page clears the flag again, so a test that wants playerTime to have
        // effect after a drag must reset it itself.
        control->setIsAccurateScrolling(true);  // until the seek has taken effect
    }
    NBVPlayBackTimeControllView::Ptr control;
    int began = 0;
    std::vector<std::string> scrolled;
    std::vector<NSDate> seeks;
};

// Each test gets a fresh page in the key window and reaches the control through it, either by
// delegate calls (dragTo) or by injected touches. What the control sends back is read from the
// page's began, scrolled and seeks.
class NBVPlayBackTimeControllViewTest : public KeyWindowTest<RunLoopTest> {
protected:
    // The expected texts depend on this zone: axisDay(8, 30) is 00:30 UTC on 17 May, which clock
    // prints as 08:30 of the same day.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    void SetUp() override {
        page = NSNew<AxisHostPage>();
        // The root controller is assigned before the base SetUp runs, and the layout pass follows
        // it, so the tests start with the page's control created and its frames settled.
        rootViewController = page;
        KeyWindowTest::SetUp();
        window->layoutIfNeeded();
    }
    NBVTimeAxisView& axis() { return *page->control->axisView(); }
    std::string label() { return page->control->currentTimeLabel()->text(); }
    // A drag by the control's own delegate calls: begins, moves to the offset, ends at rest.
    void dragTo(double offset) {
        // The order is that of a real drag, and the offset must change before the end call because
        // the reported date comes from the offset reached. The false in the last call means no
        // deceleration, so the report is sent at once.
        page->control->scrollViewWillBeginDragging(axis());
        axis().setContentOffset(CGPointMake(offset, 0));
        page->control->scrollViewDidEndDragging(axis(), false);
    }
    static std::string clock(const NSDate& date) {
        return QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd HH:mm:ss")->stringFromDate(date);
    }
    NBVTimeAxisView::Records day() {
        // The first record starts at 08:30 rather than midnight, which keeps firstDate and
        // zeroOfDate apart in the checks.
        return {axisRecord("083000", "113000"), axisRecord("120000", "130000", "motion"), axisRecord("150000", "235959")};
    }
    std::shared_ptr<AxisHostPage> page;
};

TEST_F(NBVPlayBackTimeControllViewTest, LayoutAndSelfH) {
    auto& control = *page->control;
    EXPECT_DOUBLE_EQ(control.selfH(), 106) << "1 + 13 + 4 + 88 on a 375-pt screen";
    EXPECT_DOUBLE_EQ(control.frame().size.height, 106);
    EXPECT_EQ(control.currentTimeLabel()->frame(), CGRectMake(0, 1, 375, 13));
    // The axis starts below the label: 1 + 13 + 4 = 18. The background shares its frame.
    EXPECT_EQ(axis().frame(), CGRectMake(0, 18, 375, 88));
    EXPECT_EQ(control.backgroundView()->frame(), axis().frame());
    // The 2-pt line is centred on the 375-pt width: (375 - 2) / 2 = 186.5.
    EXPECT_EQ(control.line()->frame(), CGRectMake(186.5, 18, 2, 88));
    EXPECT_EQ(control.subviews().back(), control.line()) << "the line in front";
    EXPECT_EQ(control.subviews().front(), control.backgroundView());
    EXPECT_EQ(label(), "00:00:00");
    EXPECT_DOUBLE_EQ(axis().decelerationRate(), 0.5) << "0 asked for; the scroll view's slowest flick";
    EXPECT_NEAR(control.currentTimeLabel()->font()->pointSize(), 13, 1e-9);
}

TEST_F(NBVPlayBackTimeControllViewTest, AnEmptyDayStaysAtMidnight) {
    page->recordsArrived({});
    window->layoutIfNeeded();
    // isAccurateScrolling is not set here, so the time does reach the control, and it is the
    // control that leaves the label and the offset alone.
    page->playerTime("10:00:00");
    EXPECT_EQ(label(), "00:00:00");
    EXPECT_DOUBLE_EQ(axis().contentOffset().x, 0);
    EXPECT_FALSE(axis().isUserInteractionEnabled()) << "nothing to drag";
    const NSDate today = NSDate::dateWithTimeIntervalSince1970(double(SATimeSliderTools::zeroOfDate()));
    // With no records firstDate falls back to the start of today, the same instant as zeroOfDate.
    // The assertion guards the dereference below.
    ASSERT_TRUE(page->control->firstDate());
    EXPECT_EQ(clock(*page->control->firstDate()), clock(today));
    EXPECT_EQ(clock(*page->control->zeroOfDate()), clock(today));
}

TEST_F(NBVPlayBackTimeControllViewTest, FollowsPlaybackUntilTheHostSettles) {
    page->recordsArrived(day());
    window->layoutIfNeeded();
    EXPECT_EQ(clock(*page->control->firstDate()), "2024-05-17 08:30:00");
    EXPECT_EQ(clock(*page->control->zeroOfDate()), "2024-05-17 00:00:00");
    page->playerTime("10:00:00");
    EXPECT_EQ(label(), "10:00:00");
    // The offset is the share of the day passed: 10:00:00 is 36000 s of 86400, about 0.417 of the
    // scroll range.
    EXPECT_NEAR(axis().contentOffset().x, 36000.0 / 86400 * axis().scrollRange(), 1e-6);
    EXPECT_TRUE(axis().isUserInteractionEnabled());
    saveWindow(*window, "time_axis_control.png");
    // Reports while the host keeps isAccurateScrolling do not move the ruler.
    page->control->setIsAccurateScrolling(true);
    page->playerTime("11:00:00");
    EXPECT_EQ(label(), "10:00:00");
    EXPECT_NEAR(axis().contentOffset().x, 36000.0 / 86400 * axis().scrollRange(), 1e-6);
    // Offset changes are reported while settling too.
    axis().setContentOffset(CGPointMake(axis().scrollRange() / 4, 0));
    // A quarter of the range is 21600 s, hence 06:00:00. The assertion comes first because back()
    // on an empty vector is undefined.
    ASSERT_FALSE(page->scrolled.empty());
    EXPECT_EQ(page->scrolled.back(), "06:00:00");
}

TEST_F(NBVPlayBackTimeControllViewTest, DragsReportTimesOfTheShownDay) {
    page->recordsArrived(day());
    window->layoutIfNeeded();
    const double range = axis().scrollRange();
    struct Case {
        double offset;
        const char* text;      // the label after the drag
        const char* reported;  // the date sent
    } cases[] = {
        {0, "00:00:00", "2024-05-17 08:30:00"},                   // the very start: the first record's start
        {range / 2, "12:00:00", "2024-05-17 12:00:00"},            // zeroOfDate + 43200
        {range * 0.75, "18:00:00", "2024-05-17 18:00:00"},
        {range, "00:00:00", "2024-05-17 08:30:00"},                // past 23:59:59: the first record's start
    };
    // At both ends the label and the reported date differ on purpose: the label shows the ruler's
    // 00:00:00 while the host is sent 08:30:00. In between they agree, as with 0.75 * 86400 =
    // 64800 s, 18:00:00.
    for (const auto& c : cases) {
        // The previous pass left the flag on; clearing it makes the check at the end of the loop
        // prove that this drag set it.
        page->control->setIsAccurateScrolling(false);
        const size_t seeks = page->seeks.size();
        dragTo(c.offset);
        EXPECT_EQ(label(), c.text) << c.offset;
        ASSERT_EQ(page->seeks.size(), seeks + 1);
        EXPECT_EQ(clock(page->seeks.back()), c.reported) << c.offset;
        EXPECT_TRUE(page->control->isAccurateScrolling()) << "the host settles";
    }
    EXPECT_EQ(page->began, 4);
    // The control ends its own drag in following; with deceleration it waits for the rest.
    page->control->scrollViewWillBeginDragging(axis());
    page->control->scrollViewDidEndDragging(axis(), true);
    // The count stays at the four drags of the loop until the deceleration ends, then rises by
    // exactly one.
    EXPECT_EQ(page->seeks.size(), 4u);
    page->control->scrollViewDidEndDecelerating(axis());
    EXPECT_EQ(page->seeks.size(), 5u);
}

TEST_F(NBVPlayBackTimeControllViewTest, ARealDragReportsOnce) {
    page->recordsArrived(day());
    window->layoutIfNeeded();
    page->playerTime("12:00:00");
    const double before = axis().contentOffset().x;
    // The axis covers y 318 to 406 on the page (300 + 18, then 88 high), so a touch at 360 lands
    // on it. Moving left from 250 to 150 raises the offset, towards later times.
    input->touchDown(CGPointMake(250, 360));
    for (int i = 1; i <= 10; ++i) {
        input->touchMove(CGPointMake(250 - 10 * i, 360));
        loop->advance(0.016);
    }
    // The pause and the repeated point let the finger's speed fall to nothing before it lifts, so
    // the ruler does not run on.
    loop->advance(0.5);
    input->touchMove(CGPointMake(150, 360));
    loop->advance(0.1);
    input->touchUp();
    loop->runUntilIdle();
    EXPECT_GT(axis().contentOffset().x, before);
    EXPECT_EQ(page->began, 1);
    EXPECT_FALSE(page->scrolled.empty());
    ASSERT_EQ(page->seeks.size(), 1u);
    // In "yyyy-MM-dd HH:mm:ss" the time starts at index 11 and is 8 long. The date sent must match
    // the last text reported while scrolling.
    EXPECT_EQ(clock(page->seeks.back()).substr(11, 8), page->scrolled.back());
}

TEST_F(NBVPlayBackTimeControllViewTest, WithoutADelegateNothingIsSent) {
    page->recordsArrived(day());
    page->control->setDelegate({});
    dragTo(axis().scrollRange() / 3);
    // A third of the day is 28800 s, 08:00:00. The label follows the offset without a delegate,
    // and is not held to the first record at 08:30. The settling flag stays off because only the
    // host turns it on.
    EXPECT_EQ(label(), "08:00:00");
    EXPECT_TRUE(page->seeks.empty());
    EXPECT_FALSE(page->control->isAccurateScrolling());
}

TEST_F(NBVPlayBackTimeControllViewTest, LoadingFromAnotherQueueIsPosted) {
    auto control = page->control;
    auto records = day();
    // join returns once the call has been made, so whatever it posted is already queued when the
    // loop runs.
    std::thread([control, records] { control->upDateTimeAxisViewLineAndTimeWithTime("09:00:00"); }).join();
    loop->runUntilIdle();
    EXPECT_EQ(label(), "00:00:00") << "no records yet";
    control->axisLoadData("00:00:00", records);
    std::thread([control] { control->upDateTimeAxisViewLineAndTimeWithTime("09:00:00"); }).join();
    // An unchanged label between join and the loop run shows that the update was queued, not done
    // on the calling thread.
    EXPECT_EQ(label(), "00:00:00") << "not before the main queue runs it";
    loop->runUntilIdle();
    EXPECT_EQ(label(), "09:00:00");
}

}  // namespace
