/*
 * Runs a date picker in a key window and checks its columns, its limits and the effect of turning
 * a wheel. Tests set locale, mode and date, then compare the titles of the selected rows or the
 * date read back. The picker and the expected dates both use UTC, so results don't depend on the
 * machine's time zone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"
#include "Foundation/NSDateComponents.h"
#include "UIKit/UIDatePicker.h"
#include "UIKit/UIEventInjector.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UIWindow.h"

namespace {

using Column = UIDatePicker::Column;

class DatePickers : public NimbravaTest::KeyWindowTest<> {
protected:
    // The test framework constructs the fixture before it calls SetUp(), so these settings are in
    // place when the base class sets up.
    DatePickers() {
        whiteWindow = false;
        frontmostInput = true;
        settleTime = 10;
    }
    void SetUp() override {
        KeyWindowTest::SetUp();
        picker = UIDatePicker::datePickerWithFrame(CGRectMake(0, 300, 375, 0));
        // Must agree with utc() below: in another zone 21:05 would show as a different hour, or
        // even a different day.
        picker->setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
        window->addSubview(picker);
    }

    // Builds a Gregorian date in UTC, at midnight unless a time is given. The result is
    // dereferenced unchecked, so the parts must form a real date.
    static NSDate utc(NSInteger y, NSInteger m, NSInteger d, NSInteger h = 0, NSInteger min = 0) {
        auto cal = NSCalendar::calendarWithIdentifier(NSCalendarIdentifierGregorian);
        cal->setTimeZone(NSTimeZone::timeZoneWithName("UTC"));
        NSDateComponents c;
        c.setYear(y);
        c.setMonth(m);
        c.setDay(d);
        c.setHour(h);
        c.setMinute(min);
        return *cal->dateFromComponents(c);
    }
    // The titles of the selected rows, column by column.
    std::vector<std::string> shown() {
        // Read from the wheels' selected rows rather than from the date, so a wheel that failed to
        // follow setDate() shows up.
        std::vector<std::string> titles;
        for (NSInteger c = 0; c < NSInteger(picker->columns().size()); ++c)
            titles.push_back(picker->titleForRow(picker->pickerView()->selectedRowInComponent(c), c));
        return titles;
    }

    UIDatePicker::Ptr picker;
};

TEST_F(DatePickers, ColumnsFollowTheModeAndLocale) {
    struct Case {
        const char* locale;
        UIDatePickerMode mode;
        std::vector<Column> columns;
        std::vector<std::string> titles;
    };
    const std::vector<Case> cases = {
        {"zh_CN", UIDatePickerModeDate, {Column::Year, Column::Month, Column::Day}, {"2026年", "12月", "15日"}},
        {"en_US", UIDatePickerModeDate, {Column::Month, Column::Day, Column::Year}, {"Dec", "15", "2026"}},
        {"en_US", UIDatePickerModeTime, {Column::Hour, Column::Minute, Column::AmPm}, {"9", "05", "PM"}},
        {"zh_CN", UIDatePickerModeTime, {Column::Hour, Column::Minute}, {"21", "05"}},  // a 24-hour clock
        {"en_US", UIDatePickerModeCountDownTimer, {Column::CountHours, Column::CountMinutes}, {"1 hour", "30 min"}},
        {"zh_CN", UIDatePickerModeCountDownTimer, {Column::CountHours, Column::CountMinutes}, {"1小时", "30分钟"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " mode " + std::to_string(c.mode));
        picker->setLocale(NSLocale::localeWithLocaleIdentifier(c.locale));
        picker->setDatePickerMode(c.mode);
        picker->setDate(utc(2026, 12, 15, 21, 5));
        // Date and duration are both set for every row, though a mode shows only one of them: 90 *
        // 60 s appears as 1 hour and 30 min in the count-down rows.
        picker->setCountDownDuration(90 * 60);
        EXPECT_EQ(picker->columns(), c.columns);
        EXPECT_EQ(shown(), c.titles);
        EXPECT_EQ(picker->pickerView()->numberOfComponents(), NSInteger(c.columns.size()));
    }
    // Date and time: a day column first.
    picker->setLocale(NSLocale::localeWithLocaleIdentifier("zh_CN"));
    picker->setDatePickerMode(UIDatePickerModeDateAndTime);
    picker->setDate(utc(2026, 12, 15, 21, 5));
    // Stops here if there are no columns, before the first is indexed.
    ASSERT_FALSE(picker->columns().empty());
    EXPECT_EQ(picker->columns()[0], Column::Days);
    // Looks for the month and day only, as the title may carry more text.
    EXPECT_NE(shown()[0].find("12月15日"), std::string::npos) << shown()[0];
    // For the current day the row shows the word for today in place of a date.
    picker->setDate(NSDate::date());
    EXPECT_EQ(shown()[0], "今天");
}

TEST_F(DatePickers, TheDateIsClampedToItsLimits) {
    picker->setDatePickerMode(UIDatePickerModeDate);
    picker->setMinimumDate(utc(2020, 1, 1));
    picker->setMaximumDate(utc(2030, 6, 30));
    struct Case {
        NSDate set, expected;
    };
    // One date below the minimum, one above the maximum and one between: the first two move to the
    // nearer limit, the last is kept.
    for (auto& c : std::vector<Case>{{utc(2019, 5, 5), utc(2020, 1, 1)},
                                     {utc(2031, 1, 1), utc(2030, 6, 30)},
                                     {utc(2025, 3, 3), utc(2025, 3, 3)}}) {
        picker->setDate(c.set);
        EXPECT_EQ(picker->date(), c.expected);
    }
    // Both limits count, so 2030 - 2020 + 1 = 11 rows.
    EXPECT_EQ(picker->pickerView()->numberOfRowsInComponent(2), 11);  // en years 2020-2030
}

TEST_F(DatePickers, AWheelChangeSendsValueChanged) {
    picker->setLocale(NSLocale::localeWithLocaleIdentifier("en_US"));
    picker->setDatePickerMode(UIDatePickerModeDate);
    picker->setMaximumDate(utc(2030, 6, 30));
    picker->setDate(utc(2026, 1, 31));
    // The wheels need their final frames before a touch point is worked out from them.
    window->layoutIfNeeded();
    int changes = 0;
    // Added after the date is set, so only the drag can raise the count.
    picker->addTarget(nullptr, [&](const std::shared_ptr<UIControl>&, UIEvent*) { ++changes; }, UIControlEventValueChanged);

    // Drag the month wheel up by one row: February, and the 31st becomes the 28th.
    auto wheel = picker->pickerView()->scrollViewForComponent(0);
    // A scroll view's bounds start at its content offset, so the offset is added to name a point
    // in the visible part before converting to window coordinates.
    CGPoint at = wheel->convertPointToView({wheel->bounds().size.width / 2, wheel->contentOffset().y + 108}, window);
    input->pan(at, {at.x, at.y - 32}, 10, 1.0);
    // Gives the wheel time to come to rest on a row; the date is read only after that.
    UIEventInjector::advance(5);
    // One notification covers both the month and the day it corrects: 2026 is no leap year, so the
    // 31st becomes the 28th.
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(picker->date(), utc(2026, 2, 28));
    EXPECT_EQ(shown(), (std::vector<std::string>{"Feb", "28", "2026"}));

    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("picker-date.png"), 1));

    // Count-down: whole minutes of the interval, at least one minute.
    picker->setMinuteInterval(5);
    picker->setDatePickerMode(UIDatePickerModeCountDownTimer);
    // 47 min 20 s doesn't fit steps of 5 minutes and becomes 45 min.
    picker->setCountDownDuration(47 * 60 + 20);
    EXPECT_EQ(picker->countDownDuration(), 45 * 60);
    picker->setCountDownDuration(0);
    // The minimum of one minute wins over the interval of 5 set above.
    EXPECT_EQ(picker->countDownDuration(), 60);
    picker->setMinuteInterval(7);
    // 7 doesn't divide 60 evenly, so the interval becomes 1 instead.
    EXPECT_EQ(picker->minuteInterval(), 1);
}

}  // namespace
