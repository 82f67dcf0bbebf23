// The month calendar view: the six-week grid from the first weekday, placeholders, what it asks of its data
// source and delegates, and picks refused or reported with whether the day is of the shown month.
#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSDateComponents.h"
#include "MonthCalendar/MonthCalendarView.h"

namespace {

// One object answers as data source and both delegates, so a test steers the view through eventDay
// and allow, and reads what it reported from picks. The bool in a pick is the view's own claim
// that the day belongs to the shown month.
struct Answers : MonthCalendarDataSource, MonthCalendarDelegate, MonthCalendarAppearanceDelegate {
    int eventDay = 0;
    bool allow = true;
    std::vector<std::pair<NSDate, bool>> picks;
    NSInteger numberOfEventsForDate(MonthCalendarView& view, const NSDate& date) override {
        // Placeholders are left out because a six-week grid can show a day number twice: a grid
        // that starts on 1 May 2024 runs to 11 June and holds both 9 May and 9 June.
        return view.gregorian()->component(NSCalendarUnitDay, date) == eventDay && !view.isPlaceholder(date) ? 2 : 0;
    }
    bool shouldSelectDate(MonthCalendarView&, const NSDate&, bool) override { return allow; }
    void didSelectDate(MonthCalendarView&, const NSDate& date, bool inMonth) override { picks.emplace_back(date, inMonth); }
    UIColor::Ptr titleDefaultColorForDate(MonthCalendarView& view, const NSDate& date) override {
        return view.gregorian()->component(NSCalendarUnitDay, date) == 13 ? UIColor::redColor() : nullptr;
    }
};

class MonthCalendarViewTest : public testing::Test {
protected:
    void SetUp() override {
        view = NSAlloc<MonthCalendarView>();
        view->initWithFrame(CGRectMake(0, 0, 350, 300));
        answers = std::make_shared<Answers>();
        view->setDataSource(answers);
        view->setDelegate(answers);
        view->setAppearanceDelegate(answers);
    }
    // Dates are built with the view's own calendar so that they compare equal to the grid's, which
    // means the view must be initialised first. A day outside the month rolls over: day 0 of May
    // is 30 April.
    NSDate day(NSInteger y, NSInteger m, NSInteger d) const {
        NSDateComponents parts;
        parts.setYear(y);
        parts.setMonth(m);
        parts.setDay(d);
        return *view->gregorian()->dateFromComponents(parts);
    }
    MonthCalendarView::Ptr view;
    std::shared_ptr<Answers> answers;
};

TEST_F(MonthCalendarViewTest, TheGridStartsOnTheFirstWeekdayWithTheMonthBeforeAsPlaceholders) {
    struct Case {
        // Weekdays count from 1 for Sunday, so Wednesday is 4 and the leading days are (4 -
        // firstWeekday + 7) % 7: 3 for 1, 2 for 2, 0 for 4 and 6 for 5.
        NSUInteger firstWeekday;
        NSInteger leadingDays;  // May 2024 begins on a Wednesday
    };
    for (const Case& c : {Case{1, 3}, Case{2, 2}, Case{4, 0}, Case{5, 6}}) {
        SCOPED_TRACE(c.firstWeekday);
        view->setFirstWeekday(c.firstWeekday);
        // Passing the 20th shows that the page is brought back to the first of the month.
        view->setCurrentPage(day(2024, 5, 20), false);
        EXPECT_EQ(view->currentPage(), day(2024, 5, 1));
        ASSERT_EQ(view->gridDates().size(), 42u);
        EXPECT_EQ(view->gridDates()[size_t(c.leadingDays)], day(2024, 5, 1));
        // With 3 leading days this asks for day -2, which rolls back to 28 April.
        EXPECT_EQ(view->gridDates().front(), day(2024, 5, 1 - int(c.leadingDays)) );
        // May has 31 days, so with 3 leading days cells 3 to 33 are May's and the other eleven are
        // placeholders.
        for (NSInteger i = 0; i < 42; ++i)
            EXPECT_EQ(view->isPlaceholder(view->gridDates()[size_t(i)]), i < c.leadingDays || i >= c.leadingDays + 31) << i;
    }
}

TEST_F(MonthCalendarViewTest, DotsAndColoursComeFromTheSourcesOnReload) {
    view->setCurrentPage(day(2024, 5, 1), false);
    answers->eventDay = 9;
    EXPECT_EQ(view->eventCountForDate(day(2024, 5, 9)), 0) << "asked again only on reload";
    view->reloadData();
    EXPECT_EQ(view->eventCountForDate(day(2024, 5, 9)), 2);
    EXPECT_EQ(view->eventCountForDate(day(2024, 5, 10)), 0);
    EXPECT_EQ(view->eventCountForDate(day(2030, 1, 1)), 0) << "a day outside the grid";
    EXPECT_TRUE(view->titleColorForDate(day(2024, 5, 13))->isEqual(UIColor::redColor()));
    EXPECT_TRUE(view->titleColorForDate(day(2024, 5, 14))->isEqual(view->appearance().titleDefaultColor));
    // 1 June is on May's grid but outside the month, and the delegate has no colour for day 1, so
    // the placeholder colour applies instead of the default one.
    EXPECT_TRUE(view->titleColorForDate(day(2024, 6, 1))->isEqual(view->appearance().titlePlaceholderColor));
}

TEST_F(MonthCalendarViewTest, APickIsReportedWithItsMonthUnlessRefused) {
    view->setCurrentPage(day(2024, 5, 1), false);
    view->cellForDate(day(2024, 5, 9))->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // 1 June is a trailing placeholder of May's grid: it can be picked, but is reported with
    // false.
    view->cellForDate(day(2024, 6, 1))->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_EQ(answers->picks.size(), 2u);
    EXPECT_EQ(answers->picks[0], std::make_pair(day(2024, 5, 9), true));
    EXPECT_EQ(answers->picks[1], std::make_pair(day(2024, 6, 1), false));
    EXPECT_TRUE(view->isSelected(day(2024, 6, 1)));
    answers->allow = false;
    // This needs May to be still on show, since a June grid starts no earlier than 26 May and has
    // no cell for 3 May.
    view->cellForDate(day(2024, 5, 3))->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(answers->picks.size(), 2u);
    EXPECT_FALSE(view->isSelected(day(2024, 5, 3)));
    // Selecting a day shows its month.
    view->selectDate(day(2023, 2, 14));
    EXPECT_EQ(view->currentPage(), day(2023, 2, 1));
    EXPECT_TRUE(view->isSelected(day(2023, 2, 14)));
}

}  // namespace
