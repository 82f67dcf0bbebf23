// The record calendar on its own: marks from the month bitmap, which days can be picked and how they are
// drawn, stepping between months, the title, and how it closes.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSLocale.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIWindow.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "timeline/SARTVideoCalendarView.h"

namespace {

// Keeps what the view reports, in order of arrival, so a test can check both the count and the
// value of the callbacks. An empty vector after a tap or a step proves that the view refused it
// and told the host nothing.
struct Host : VideoCalenderViewDelegate {
    std::vector<NSDate> picked, months;
    void calenderViewSelectCalendarDate(const NSDate& date) override { picked.push_back(date); }
    void calenderViewChangeCalendarMonth(const NSDate& date) override { months.push_back(date); }
};

// Each test starts from a new view that has a delegate but is not on screen. A test that needs
// taps or frames calls show(), lets 0.3 s pass for the opening animation and lays out the window,
// in that order.
class SARTVideoCalendarViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        view = NSNew<SARTVideoCalendarView>();
        host = std::make_shared<Host>();
        view->setDelegate(host);
        gregorian = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
    }
    // Dismissing comes before the base class takes the window down, so no panel is left on it. It
    // also runs for views that were never shown or have closed already, so dismiss() has to bear
    // being called twice.
    void TearDown() override {
        view->dismiss();
        view.reset();
        KeyWindowTest::TearDown();
    }
    // Midnight of the given day, as no hour is set. The result is dereferenced unchecked, so pass
    // only days that exist.
    NSDate day(NSInteger year, NSInteger month, NSInteger dayOfMonth) const {
        NSDateComponents parts;
        parts.setYear(year);
        parts.setMonth(month);
        parts.setDay(dayOfMonth);
        return *gregorian->dateFromComponents(parts);
    }
    // Cut to midnight, because the picked date is compared for equality and the present moment
    // would not match it.
    NSDate today() const { return gregorian->startOfDayForDate(NSDate::date()); }
    // Steps by calendar day and not by 86400 seconds, so midnight stays midnight when the clocks
    // change.
    NSDate addDays(const NSDate& date, NSInteger n) const { return *gregorian->dateByAddingUnit(NSCalendarUnitDay, n, date); }
    // Year and month as text, such as "202405", which compares two dates by month whatever their
    // day.
    std::string month(const NSDate& date) const { return LVDate::lv_getDateStringWithDate(date, "yyyyMM"); }
    // Taps through the window, not by calling the view, so hit testing takes part. The date must
    // have a cell in the shown grid. A failed assertion leaves only this helper, and the calling
    // test goes on.
    void tapDay(const NSDate& date) {
        auto cell = view->calendar()->cellForDate(date);
        ASSERT_TRUE(cell);
        window->layoutIfNeeded();
        input->tap(cell);
        loop->runUntilIdle();
    }

    SARTVideoCalendarView::Ptr view;
    std::shared_ptr<Host> host;
    std::shared_ptr<NSCalendar> gregorian;
};

TEST_F(SARTVideoCalendarViewTest, ANewCalendarShowsThisMonthHiddenWithoutMarksAndNoWayForward) {
    EXPECT_FALSE(view->isShow());
    EXPECT_TRUE(view->noDataNeedRefresh());
    EXPECT_TRUE(view->bitMap().empty());
    EXPECT_EQ(month(view->calendar()->currentPage()), month(NSDate::date()));
    // This month is the last one that can be shown, so the forward button starts disabled.
    EXPECT_FALSE(view->nextBtn()->isEnabled());
    EXPECT_EQ(view->calendar()->accessibilityIdentifier(), "calendar");
    EXPECT_EQ(view->calendar()->headerHeight(), 0);
    // Weekdays count from 1 for Sunday, which puts Sunday in the first column.
    EXPECT_EQ(view->calendar()->firstWeekday(), 1u);
}

TEST_F(SARTVideoCalendarViewTest, TheBitmapMarksDaysOfTheShownMonthOnly) {
    // A fixed month keeps the expected days independent of the day of the run. May has 31 days and
    // begins on a Wednesday here, so a grid starting on Sunday also holds days of April.
    view->setCurrentDate(day(2024, 5, 10));
    struct Case {
        const char* bitmap;
        std::vector<int> marked;
    };
    // Character i of the bitmap stands for day i + 1 and marks it only when it is '1'. In "01x1"
    // the x leaves day 3 bare without shifting what follows, so days 2 and 4 are marked. Days past
    // the end of the text are bare.
    for (const Case& c : {Case{"1000000000000000000000000000000", {1}}, Case{"0000000000000000000000000000000", {}},
                          Case{"1111111111111111111111111111", {}}, Case{"01x1", {2, 4}}, Case{"", {}}}) {
        SCOPED_TRACE(c.bitmap);
        view->setBitMap(c.bitmap);
        // Only the 28-character case has this length; its days are worked out below, as its list
        // of marked days is left empty.
        const bool full = std::string(c.bitmap).size() == 28;
        for (int d = 1; d <= 31; ++d) {
            bool expected = std::find(c.marked.begin(), c.marked.end(), d) != c.marked.end();
            if (full) expected = d <= 28;  // a 28-character bitmap leaves days 29 to 31 of May bare
            EXPECT_EQ(view->calendar()->eventCountForDate(day(2024, 5, d)), expected ? 1 : 0) << d;
        }
        // The grid's placeholder days of April and June never carry a dot.
        for (const NSDate& shown : view->calendar()->gridDates())
            if (view->calendar()->isPlaceholder(shown)) EXPECT_EQ(view->calendar()->eventCountForDate(shown), 0);
    }
}

// Marks belong to the month they were fetched for. The view drops them when its date is set or its
// month changes, so old dots never show on new days.
TEST_F(SARTVideoCalendarViewTest, ADateOrAnotherMonthClearsTheMarksUntilTheHostSetsThemAgain) {
    view->setCurrentDate(day(2024, 5, 10));
    view->setBitMap("1111111111111111111111111111111");
    // A new date within the same month clears them too.
    view->setCurrentDate(day(2024, 5, 11));
    EXPECT_TRUE(view->bitMap().empty());
    EXPECT_EQ(view->calendar()->eventCountForDate(day(2024, 5, 1)), 0);
    view->setBitMap("1");
    // From May this steps to April, which is why the last check of this test looks at the first of
    // April.
    view->preButtonAction();
    EXPECT_TRUE(view->bitMap().empty());
    // Stepping to another month is not picking a day.
    EXPECT_TRUE(host->picked.empty());
    // A bitmap set while hidden is there when it shows.
    view->setBitMap("1");
    view->show();
    EXPECT_EQ(view->calendar()->eventCountForDate(day(2024, 4, 1)), 1);
}

TEST_F(SARTVideoCalendarViewTest, TheTitleJoinsYearAndMonthWithTheirWords) {
    view->setCurrentDate(day(2024, 5, 10));
    // The month keeps its leading zero, and the words come from the application's current strings,
    // so the check holds in any language.
    EXPECT_EQ(view->titleLab()->text(),
              "2024" + NSLocalizedString("tvm_year", "") + "05" + NSLocalizedString("tvm_month", ""));
}

TEST_F(SARTVideoCalendarViewTest, MonthsStepBackFreelyAndForwardUpToThisMonth) {
    const std::string now = month(NSDate::date());
    view->show();
    // Lets the opening animation end, so that the panel's frame read below is its resting place
    // and the swipe lands on it.
    loop->advance(0.3);
    window->layoutIfNeeded();
    // Called directly, this gets past the disabled button, so the action itself has to refuse the
    // step. The left swipe that follows is the other way forward and must be refused as well.
    view->nextButtonAction();
    input->swipe(CGPointMake(300, view->containerView()->frame().origin.y + 200), UISwipeGestureRecognizerDirectionLeft);
    loop->runUntilIdle();
    EXPECT_EQ(month(view->calendar()->currentPage()), now);
    // A refused step is not reported to the host.
    EXPECT_TRUE(host->months.empty());

    view->preButtonAction();
    EXPECT_NE(month(view->calendar()->currentPage()), now);
    EXPECT_TRUE(view->nextBtn()->isEnabled());
    ASSERT_EQ(host->months.size(), 1u);
    // The host gets the first day of the new month, the same value as the calendar's page, and can
    // ask for that month's marks with it.
    EXPECT_EQ(host->months[0], view->calendar()->currentPage());
    EXPECT_EQ(gregorian->component(NSCalendarUnitDay, host->months[0]), 1);

    view->nextButtonAction();
    EXPECT_EQ(month(view->calendar()->currentPage()), now);
    EXPECT_FALSE(view->nextBtn()->isEnabled());
    EXPECT_EQ(host->months.size(), 2u);
    // Two steps were reported so far, one back and one forward; thirty more make 32, one report
    // for each step.
    for (int i = 0; i < 30; ++i) view->preButtonAction();  // no lower limit
    EXPECT_EQ(host->months.size(), 32u);
}

TEST_F(SARTVideoCalendarViewTest, TodayAndEarlierDaysArePickedLaterOnesAndOtherMonthsNot) {
    view->setCurrentDate(NSDate::date());
    view->show();
    loop->advance(0.3);
    window->layoutIfNeeded();
    // With this off a pick leaves the calendar open, so several days can be tried in one showing.
    view->setNoDataNeedRefresh(false);
    // On the last day of a month tomorrow belongs to the next one and may have no cell in the
    // grid, so this part is skipped then.
    const NSDate tomorrow = addDays(today(), 1);
    if (month(tomorrow) == month(today())) {
        tapDay(tomorrow);
        EXPECT_TRUE(host->picked.empty());
        EXPECT_TRUE(view->calendar()->titleColorForDate(tomorrow)->isEqual(
            UIColor::colorWithRed(74.0 / 255, 75.0 / 255, 91.0 / 255, 0.3)));
    }
    // Looks for a day of the month before; the comparison with today leaves out those of the next
    // month. One is enough, and a grid without any goes through without a tap.
    for (const NSDate& shown : view->calendar()->gridDates())
        if (view->calendar()->isPlaceholder(shown) && shown < today()) {
            tapDay(shown);
            break;
        }
    EXPECT_TRUE(host->picked.empty()) << "a day of the month before is not picked";
    tapDay(today());
    ASSERT_EQ(host->picked.size(), 1u);
    EXPECT_EQ(host->picked[0], today());
    EXPECT_TRUE(view->isShow()) << "the host closes it when noDataNeedRefresh is NO";

    // With this on the view closes itself after the pick. The same day is tapped again, which
    // shows that a day already chosen is still reported.
    view->setNoDataNeedRefresh(true);
    tapDay(today());
    EXPECT_EQ(host->picked.size(), 2u);
    EXPECT_FALSE(view->isShow());
    EXPECT_FALSE(view->superview());
}

TEST_F(SARTVideoCalendarViewTest, ShowingPutsItOnTheKeyWindowAndTheVeilAboveThePanelClosesIt) {
    view->show();
    EXPECT_TRUE(view->isShow());
    EXPECT_EQ(view->superview(), window);
    loop->advance(0.3);
    window->layoutIfNeeded();
    // The panel itself takes taps without closing.
    input->tap(CGPointMake(20, view->containerView()->frame().origin.y + 10));
    loop->runUntilIdle();
    EXPECT_TRUE(view->isShow());
    // This point lies above the panel, on the veil.
    input->tap(CGPointMake(50, 50));
    loop->runUntilIdle();
    EXPECT_FALSE(view->isShow());
    EXPECT_FALSE(view->superview());
    // Closing by the veil is neither a pick nor a change of month.
    EXPECT_TRUE(host->picked.empty());
    EXPECT_TRUE(host->months.empty());
}

TEST_F(SARTVideoCalendarViewTest, WordsWithPatternLettersStayTextInTheTitle) {
    struct Case {
        std::string year, month, title;
    } cases[] = {
        {"year", "Month", "2024year05Month"},  // y and M would be fields unquoted
        {" / ", " ", "2024 / 05 "},
        {"年", "月", "2024年05月"},
        {"o'clock", "d", "2024o'clock05d"},  // a quote inside a word
        {"", "", "202405"},
    };
    // The words go into a date pattern, where letters are fields unless quoted and a quote inside
    // quoted text has to be doubled. Empty words need care as well: an empty pair of quotes means
    // one literal quote, so the last case would not come out as "202405".
    for (const Case& c : cases)
        EXPECT_EQ(LVDate::lv_getDateStringWithDate(day(2024, 5, 10), SARTVideoCalendarView::titlePattern(c.year, c.month)),
                  c.title)
            << c.year << "|" << c.month;
}

TEST_F(SARTVideoCalendarViewTest, DaysOfTheNeighbouringMonthsAreDimAndCannotBePicked) {
    view->setCurrentDate(day(2024, 5, 10));
    view->show();
    loop->advance(0.3);
    window->layoutIfNeeded();
    // The colour of days that cannot be picked: the text colour at 0.3 opacity, the same as for
    // days after today.
    const auto dim = UIColor::colorWithRed(74.0 / 255, 75.0 / 255, 91.0 / 255, 0.3);
    size_t placeholders = 0;
    // May 10 is past, and no day of May 2024 may be dim; the days around it are dim and are tapped
    // one after the other.
    for (const NSDate& shown : view->calendar()->gridDates()) {
        if (!view->calendar()->isPlaceholder(shown)) {
            EXPECT_FALSE(view->calendar()->titleColorForDate(shown)->isEqual(dim)) << shown.description();
            continue;
        }
        ++placeholders;
        EXPECT_TRUE(view->calendar()->titleColorForDate(shown)->isEqual(dim)) << shown.description();
        tapDay(shown);
    }
    // Without this the test would pass on a grid that has no days of other months.
    EXPECT_GT(placeholders, 0u);
    EXPECT_TRUE(host->picked.empty());
    EXPECT_TRUE(view->isShow());
}

TEST_F(SARTVideoCalendarViewTest, AfterAStepBackBothSwipesWork) {
    view->show();
    loop->advance(0.3);
    window->layoutIfNeeded();
    const std::string now = month(NSDate::date());
    // Forty points below the panel's top edge, so the swipe starts on the panel and not on the
    // veil.
    const CGPoint onPanel = CGPointMake(300, view->containerView()->frame().origin.y + 40);
    // A swipe to the right goes to the month before, one to the left to the month after.
    input->swipe(onPanel, UISwipeGestureRecognizerDirectionRight);
    loop->runUntilIdle();
    EXPECT_NE(month(view->calendar()->currentPage()), now);
    EXPECT_TRUE(view->nextBtn()->isEnabled());
    EXPECT_TRUE(view->preBtn()->isEnabled());
    input->swipe(CGPointMake(100, onPanel.y), UISwipeGestureRecognizerDirectionLeft);
    loop->runUntilIdle();
    EXPECT_EQ(month(view->calendar()->currentPage()), now);
    EXPECT_FALSE(view->nextBtn()->isEnabled());
    EXPECT_EQ(host->months.size(), 2u);
    // Gives animations of the last step time to end before the view is taken down.
    loop->advance(1);
}

TEST_F(SARTVideoCalendarViewTest, AHostWithoutTheCallbacksGetsNothingAndTheViewBehavesTheSame) {
    // Compiles only because the delegate's methods have bodies of their own, which makes both
    // callbacks optional.
    struct Quiet : VideoCalenderViewDelegate {};
    auto quiet = std::make_shared<Quiet>();
    view->setDelegate(quiet);
    view->setCurrentDate(NSDate::date());
    view->show();
    loop->advance(0.3);
    window->layoutIfNeeded();
    view->preButtonAction();
    EXPECT_TRUE(view->nextBtn()->isEnabled());
    view->nextButtonAction();
    // The pick closes the view, since noDataNeedRefresh is on from the start, even though this
    // host does nothing with the day.
    tapDay(today());
    EXPECT_FALSE(view->isShow());
}

// The picture shows a blue dot under exactly the marked days of the month, the month's title and the weekdays.
TEST_F(SARTVideoCalendarViewTest, PictureOfAMonthWithMarks) {
    const std::string bitmap = "1101001110100101101011010010111";
    view->setCurrentDate(NSDate::date());
    // The order matters: setting the date clears the marks, so the bitmap comes second.
    view->setBitMap(bitmap);
    view->show();
    loop->advance(0.3);
    window->layoutIfNeeded();
    auto picture = window->snapshotBitmap(2);
    cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath("live_history_calendar.png").c_str());
    // Compared with a tolerance of 10, which leaves room for smoothing and rounding.
    const NimbravaTest::Pixel blue{255, 0x46, 0xB2, 0xFF};
    int marked = 0;
    for (const NSDate& shown : view->calendar()->gridDates()) {
        if (view->calendar()->isPlaceholder(shown)) continue;
        const NSInteger dayOfMonth = gregorian->component(NSCalendarUnitDay, shown);
        // Day 1 reads character 0: the bitmap begins "1101", so days 1, 2 and 4 have a dot and day
        // 3 has none.
        const bool mark = size_t(dayOfMonth) <= bitmap.size() && bitmap[size_t(dayOfMonth - 1)] == '1';
        const auto cell = view->calendar()->cellForDate(shown);
        ASSERT_TRUE(cell);
        // The cell's dot, the last of its fill, number and dot.
        const UIView::Ptr dot = cell->subviews().back();
        // A null view converts to window coordinates, which the snapshot of the window is read in.
        const CGRect at = dot->convertRectToView(dot->bounds(), nullptr);
        const auto pixel = NimbravaTest::pixelAtPoint(picture, CGRectGetMidX(at), CGRectGetMidY(at));
        // Checks both ways: a day without a mark must not show blue where its dot would be.
        EXPECT_EQ(pixel.near(blue, 10), mark) << "day " << dayOfMonth << " " << pixel;
        marked += mark;
    }
    EXPECT_GT(marked, 0);
    EXPECT_EQ(view->titleLab()->text(),
              LVDate::lv_getDateStringWithDate(NSDate::date(), SARTVideoCalendarView::titlePattern(
                                                                   NSLocalizedString("tvm_year", ""), NSLocalizedString("tvm_month", ""))));
}

// The weekdays over the grid speak the application's language.
TEST_F(SARTVideoCalendarViewTest, TheWeekdaysSpeakTheApplicationsLanguage) {
    const struct {
        const char* language;
        std::vector<std::string> weekdays;
    } cases[] = {
        {"en", {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"}},
        {"zh-Hans", {"日", "一", "二", "三", "四", "五", "六"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        NSLocale::setPreferredLanguages({c.language});
        // A new view for each language, as the fixture's own was made before the language changed.
        auto calendar = NSNew<SARTVideoCalendarView>();
        calendar->show();
        loop->advance(0.3);
        window->layoutIfNeeded();
        // The grid's weekday row: its second view, after the built-in header.
        std::vector<std::string> shown;
        for (const auto& label : calendar->calendar()->subviews().at(1)->subviews())
            if (auto text = std::dynamic_pointer_cast<UILabel>(label)) shown.push_back(text->text());
        EXPECT_EQ(shown, c.weekdays);
        calendar->dismiss();
    }
    // The setting is shared by the whole process, so it is cleared for the tests that follow.
    NSLocale::setPreferredLanguages({});
}

TEST_F(SARTVideoCalendarViewTest, PictureOfAMonthWithoutRecords) {
    view->setCurrentDate(NSDate::date());
    view->setBitMap("0000000000000000000000000000000");
    view->show();
    loop->advance(0.3);
    window->layoutIfNeeded();
    // Days of the neighbouring months are included; none may have a dot.
    for (const NSDate& shown : view->calendar()->gridDates()) EXPECT_EQ(view->calendar()->eventCountForDate(shown), 0);
    auto picture = window->snapshotBitmap(2);
    cairo_surface_write_to_png(picture->surface(),
                               NimbravaTest::artifactPath("live_history_calendar_empty.png").c_str());
}

}  // namespace
