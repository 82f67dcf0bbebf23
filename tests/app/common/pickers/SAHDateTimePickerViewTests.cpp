/*
 * Puts SAHDateTimePickerView over the whole window and follows it from opening to the text it
 * returns. The usual path is make or shown, step on a wheel, then tapOk, after which results and
 * dateTimeStr are compared. Opening and closing are animated, so the tests move time on with
 * UIEventInjector::advance: the backdrop takes taps only after the dimming, and the picker leaves
 * its superview only after the card has slid away. The mode decides both which columns exist and
 * how the text is written. Expected frames assume a 375 x 667 screen, except in the test that
 * resizes the shared screen and sets it back.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "DateTimePickerTestSupport.h"
#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewFinder.h"
#include "support/KeyWindowTest.h"
#include "common/pickers/SAHDateTimePickerView.h"
#include "support/GeometryPrinters.h"

namespace {

using DateTest::utc;
using PickerTest::middle;
using PickerTest::step;
using PickerTest::visible;

// Pickers go straight into the window and fill it, so a point in the picker is also the window
// point to tap.
class SAHDateTimePickerViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // Leaves the picker attached but not shown: its backdrop is clear and it has no tap recognizer
    // yet. An empty date opens it on the present time.
    SAHDateTimePickerView::Ptr make(int32_t mode, std::optional<NSDate> date) {
        auto picker = NSAlloc<SAHDateTimePickerView>();
        picker->initWithDatePickerMode(mode, date);
        // The block points back to the fixture, and all pickers of a test write to the same
        // vector, so loops clear it each round.
        picker->setClickedOkBtn([this](const std::string& text) { results.push_back(text); });
        window->addSubview(picker);
        return picker;
    }
    // Shows the picker and lets the dimming finish, so that the backdrop takes taps.
    SAHDateTimePickerView::Ptr shown(int32_t mode, std::optional<NSDate> date) {
        auto picker = make(mode, date);
        picker->showHcdDateTimePicker();
        // Must last longer than the dimming, since the tap recognizer is added only when that
        // ends.
        UIEventInjector::advance(0.35);
        return picker;
    }
    // Presses the button through real input, so the button must be reachable on screen. The half
    // second covers the closing animation, after which the picker has no superview.
    void tapOk(const SAHDateTimePickerView::Ptr& picker) {
        input->tap(picker->okBtn());
        UIEventInjector::advance(0.5);
    }

    // Keeps the digits given to utc equal to those on the wheels, whatever the zone of the
    // machine.
    DateTest::ScopedDefaultTimeZone zone{"UTC"};
    std::vector<std::string> results;
};

// The picker's card on the 375 x 667 screen: b = 51, d = 235, s = 47, wheel height 199, card 315.
TEST_F(SAHDateTimePickerViewTest, FullScreenWithACentredSquareCard) {
    auto picker = make(0, utc(2026, 6, 15));
    EXPECT_EQ(picker->frame(), CGRectMake(0, 0, 375, 667));
    EXPECT_TRUE(picker->backgroundColor()->isEqual(UIColor::clearColor()));
    const auto& card = picker->timeBroadcastView();
    // The card leaves 30 points on each side: 375 - 60 = 315. It is square and centred, so its top
    // is (667 - 315) / 2 = 176. Later taps add these offsets to points within the card.
    EXPECT_EQ(card->frame(), CGRectMake(30, 176, 315, 315));
    EXPECT_EQ(card->layer()->cornerRadius(), 17);
    EXPECT_TRUE(card->clipsToBounds());
    EXPECT_EQ(picker->topView()->frame(), CGRectMake(0, 0, 0, 51));
    EXPECT_TRUE(picker->topViewColor()->isEqual(LVColor::lv_colorWithHexString("#6271f3")));
    EXPECT_TRUE(picker->buttonTitleColor()->isEqual(LVColor::lv_colorWithHexString("#ffffff")));
    EXPECT_EQ(picker->titleLabel()->frame(), CGRectMake(60, 0, 195, 51));
    EXPECT_TRUE(picker->titleLabel()->font()->isEqual(UIFont::boldSystemFontOfSize(17)));

    // The buttons share the card's width, 315 / 2 = 157.5, and stand on its bottom edge: 315 - 50
    // = 265. The wheels end at 51 + 199 = 250, above them.
    EXPECT_EQ(picker->cancelBtn()->frame(), CGRectMake(0, 265, 157.5, 50));
    EXPECT_EQ(picker->okBtn()->frame(), CGRectMake(157.5, 265, 157.5, 50));
    EXPECT_EQ(picker->cancelBtn()->tag(), SAHDateTimePickerView::cancelButtonTag);
    EXPECT_EQ(picker->okBtn()->tag(), SAHDateTimePickerView::okButtonTag);
    // Expecting the looked-up string rather than a fixed word keeps the check independent of the
    // language in use.
    EXPECT_EQ(picker->okBtn()->titleForState(UIControlStateNormal), NSLocalizedString("sure", ""));
    EXPECT_EQ(picker->cancelBtn()->titleForState(UIControlStateNormal), NSLocalizedString("cancel", ""));
    EXPECT_TRUE(picker->okBtn()->titleColorForState(UIControlStateNormal)->isEqual(LVColor::lv_colorWithHexString("#46B2FF")));
    EXPECT_TRUE(picker->cancelBtn()->titleColorForState(UIControlStateNormal)->isEqual(
        UIColor::colorWithRed(126 / 255.0, 129 / 255.0, 133 / 255.0, 1)));

    EXPECT_TRUE(PickerTest::framesNear(picker->yearScrollView()->frame(), CGRectMake(0, 51, 315 * 0.34, 199)));
    EXPECT_TRUE(PickerTest::framesNear(picker->monthScrollView()->frame(), CGRectMake(315 * 0.34, 51, 315 * 0.33, 199)));
    EXPECT_TRUE(PickerTest::framesNear(picker->dayScrollView()->frame(), CGRectMake(315 * 0.67, 51, 315 * 0.33, 199)));
    // The unit labels sit in a strip behind the middle row.
    auto year = UIViewFinder::viewWithText(card, "Y");
    // Fatal, because the label is dereferenced on the lines that follow.
    ASSERT_TRUE(year);
    // The strip starts at 145 in the card, so a label at -14 starts at 131. The middle row runs
    // from 51 + 2 x 39.8 = 130.6 to 170.4, which the label of 38 just fits.
    EXPECT_EQ(year->frame(), CGRectMake(315 / 3.0 - 25, -14, 30, 38));
    // The strip is as wide as the screen, not the card; the card's clipping cuts it at 315.
    EXPECT_EQ(year->superview()->frame(), CGRectMake(0, 51 + 94, 375, 47));
}

TEST_F(SAHDateTimePickerViewTest, ScalesWithTheScreenAndClosesPastTheHomeIndicator) {
    // The screen object is shared by the whole process. Both it and the window have to be resized
    // before the picker is made, because the layout is worked out from the screen's size.
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(414, 896));
    window->setFrame(UIScreen::mainScreen()->bounds());
    auto picker = shown(1, utc(2026, 6, 15));
    // b = floor(414 / 320 x 44) = 56, d = 260, wheels 219 high, the card 354 wide.
    EXPECT_EQ(picker->timeBroadcastView()->frame(), CGRectMake(30, 271, 354, 354));
    EXPECT_EQ(picker->hourScrollView()->frame().origin.y, 56);
    EXPECT_EQ(picker->hourScrollView()->frame().size.height, 219);
    EXPECT_EQ(picker->okBtn()->frame(), CGRectMake(177, 304, 177, 50));
    input->tap(picker->cancelBtn());
    UIEventInjector::advance(0.5);
    // A closed card takes the full screen width and starts at the bottom edge. The extra 34 is the
    // home indicator's area, which the smaller screen does not add.
    EXPECT_EQ(picker->timeBroadcastView()->frame(), CGRectMake(0, 896, 414, 56 + 260 + 34));
    // Restores the size for the tests that follow. The checks above are all EXPECT, which carry on
    // after a failure, so a failed comparison does not skip this line.
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
}

TEST_F(SAHDateTimePickerViewTest, EachModeHasItsColumnsAndItsResultText) {
    struct Case {
        int32_t mode;
        std::vector<bool> columns;  // year, month, day, hour, minute, second
        std::vector<std::string> units;
        std::string result;
    };
    // Padding differs by mode: mode 0 writes 2026-03-07, while the other modes with a month leave
    // month and day bare, as in 2026-3-7 or 3-7. Hours, minutes and seconds have two digits
    // wherever they occur.
    const Case cases[] = {
        {0, {1, 1, 1, 0, 0, 0}, {"Y", "M", "D"}, "2026-03-07"},
        {1, {0, 0, 0, 1, 1, 1}, {"H", "Min", " s"}, "08:09:05"},
        {2, {1, 1, 1, 1, 1, 1}, {}, "2026-3-7 08:09:05"},
        {3, {1, 1, 0, 0, 0, 0}, {}, "2026-3"},
        {4, {0, 1, 1, 0, 0, 0}, {}, "3-7"},
        {5, {0, 0, 0, 1, 1, 0}, {"H", "Min"}, "08:09"},
        {6, {1, 1, 1, 1, 1, 0}, {}, "2026-3-7 08:09"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        results.clear();
        auto picker = shown(c.mode, utc(2026, 3, 7, 8, 9, 5));
        // The order has to follow the comment on columns in Case, because the two vectors are
        // compared whole.
        const std::vector<bool> present = {bool(picker->yearScrollView()),   bool(picker->monthScrollView()),
                                           bool(picker->dayScrollView()),    bool(picker->hourScrollView()),
                                           bool(picker->minuteScrollView()), bool(picker->secondScrollView())};
        EXPECT_EQ(present, c.columns);
        for (const auto& unit : c.units) EXPECT_TRUE(UIViewFinder::viewWithText(picker, unit)) << unit;
        // For modes without units this makes sure that the year label, at least, was not built.
        if (c.units.empty()) {
            EXPECT_FALSE(UIViewFinder::viewWithText(picker, "Y"));
        }
        tapOk(picker);
        EXPECT_EQ(results, std::vector<std::string>{c.result});
        // The text can still be read from the picker after it has closed.
        EXPECT_EQ(picker->dateTimeStr(), c.result);
        EXPECT_FALSE(picker->superview());
    }
}

TEST_F(SAHDateTimePickerViewTest, RowsAndTheirStyles) {
    auto picker = make(2, utc(2026, 12, 15, 10, 5, 9));
    EXPECT_EQ(middle(picker->yearScrollView()), "2026");
    // The wheel runs on from 12 to 01 and pads its months, although the result text of this mode
    // does not.
    EXPECT_EQ(visible(picker->monthScrollView()), (std::vector<std::string>{"10", "11", "12", "01", "02"}));
    EXPECT_EQ(middle(picker->dayScrollView()), "15");
    EXPECT_EQ(visible(picker->hourScrollView()), (std::vector<std::string>{"08", "09", "10", "11", "12"}));
    EXPECT_EQ(middle(picker->minuteScrollView()), "05");
    EXPECT_EQ(middle(picker->secondScrollView()), "09");
    EXPECT_EQ(picker->numberOfPages(*picker->monthScrollView()), 12);
    EXPECT_EQ(picker->numberOfPages(*picker->hourScrollView()), 24);
    EXPECT_EQ(picker->numberOfPages(*picker->secondScrollView()), 60);
    const CGFloat sizes[] = {14, 16, 18, 16, 14};
    // The visible rows are entries 1 to 5 and the middle one is 3. They are cast without a check,
    // so a row that is not a label would break this loop.
    const auto& rows = picker->monthScrollView()->scrollView()->subviews();
    for (int i = 1; i <= 5; ++i) {
        auto label = std::static_pointer_cast<UILabel>(rows[i]);
        EXPECT_EQ(label->font()->pointSize(), sizes[i - 1]);
        EXPECT_TRUE(label->textColor()->isEqual(i == 3 ? UIColor::blackColor() : UIColor::lightGrayColor()));
        EXPECT_TRUE(label->backgroundColor()->isEqual(UIColor::clearColor()));
        EXPECT_EQ(label->textAlignment(), NSTextAlignmentCenter);
    }
    // A row's tag is its index + 1; the hour row "10" has index 10.
    EXPECT_EQ(picker->hourScrollView()->scrollView()->subviews()[3]->tag(), 11);
    // A row asked for directly comes in 12 points. The sizes from 14 to 18 checked above depend on
    // a row's place in the wheel, so they are applied afterwards.
    auto fresh = std::static_pointer_cast<UILabel>(picker->pageAtIndex(0, *picker->hourScrollView()));
    EXPECT_EQ(fresh->text(), "00");
    EXPECT_EQ(fresh->font()->pointSize(), 12);
    // An hour row is as wide as its column, 0.15 of the card, and one fifth of the wheel's height,
    // 199 / 5 = 39.8.
    EXPECT_EQ(fresh->frame(), CGRectMake(0, 0, 315 * 0.15, 199 / 5.0));
}

TEST_F(SAHDateTimePickerViewTest, DaysOfEachMonth) {
    struct Case {
        int year, month;
        int64_t days;
    };
    // 2000 and 2100 test the century rule: a year divisible by 100 is a leap year only if 400
    // divides it too.
    const Case cases[] = {{2024, 2, 29}, {2000, 2, 29}, {2100, 2, 28}, {2026, 2, 28}, {2026, 1, 31}, {2026, 4, 30},
                          {2026, 6, 30}, {2026, 7, 31}, {2026, 8, 31}, {2026, 9, 30}, {2026, 11, 30}, {2026, 12, 31}};
    for (const Case& c : cases) {
        // Opening on the first of the month keeps the limit on the day out of this test.
        auto picker = make(0, utc(c.year, c.month, 1));
        EXPECT_EQ(picker->numberOfPages(*picker->dayScrollView()), c.days) << c.year << "-" << c.month;
        EXPECT_EQ(picker->isLeapYear(c.year), c.year == 2024 || c.year == 2000) << c.year;
        picker->removeFromSuperview();
    }
}

// Each column runs on past its last row to its first and back.
TEST_F(SAHDateTimePickerViewTest, ColumnsWrapAtTheirEnds) {
    struct Case {
        NSDate date;
        // Also the index into the columns array built in the loop, where 0 is the year; no case
        // here uses that.
        int column;  // 1 month, 2 day, 3 hour, 4 minute, 5 second
        int pages;
        std::string shown;
        std::string result;
    };
    // A wrap never carries into the next column: 23 plus one hour gives 00 on the same day, and 31
    // January plus one day gives 1 January. Seconds may go round more than once: 59 + 61 = 120,
    // which is 00 again.
    const Case cases[] = {
        {utc(2026, 12, 15), 1, 1, "01", "2026-1-15 00:00:00"},
        {utc(2026, 1, 15), 1, -1, "12", "2026-12-15 00:00:00"},
        {utc(2026, 1, 31), 2, 1, "01", "2026-1-1 00:00:00"},
        {utc(2026, 4, 1), 2, -1, "30", "2026-4-30 00:00:00"},
        {utc(2026, 2, 28), 2, 1, "01", "2026-2-1 00:00:00"},
        {utc(2024, 2, 28), 2, 1, "29", "2024-2-29 00:00:00"},
        {utc(2026, 5, 5, 23), 3, 1, "00", "2026-5-5 00:00:00"},
        {utc(2026, 5, 5, 0), 3, -1, "23", "2026-5-5 23:00:00"},
        {utc(2026, 5, 5, 0, 59), 4, 1, "00", "2026-5-5 00:00:00"},
        {utc(2026, 5, 5, 0, 0, 0), 5, -1, "59", "2026-5-5 00:00:59"},
        {utc(2026, 5, 5, 0, 0, 59), 5, 61, "00", "2026-5-5 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        results.clear();
        // Mode 2 is the one that has all six columns, so a single picker type serves every case.
        auto picker = shown(2, c.date);
        const PLXCycleScrollView::Ptr columns[] = {picker->yearScrollView(), picker->monthScrollView(),
                                                   picker->dayScrollView(),  picker->hourScrollView(),
                                                   picker->minuteScrollView(), picker->secondScrollView()};
        step(columns[c.column], c.pages);
        EXPECT_EQ(middle(columns[c.column]), c.shown);
        tapOk(picker);
        EXPECT_EQ(results, std::vector<std::string>{c.result});
    }
}

// A day the new month does not have becomes the month's last day, on screen and in the result.
TEST_F(SAHDateTimePickerViewTest, ADayBeyondTheNewMonthTakesItsLastDay) {
    struct Case {
        NSDate date;
        bool moveYear;
        int pages;
        std::string day;
        std::string result;
    };
    // What counts is the month and year where the wheel stops. Without a year range the year wheel
    // also reaches 2000 and 2100: 2028 - 28 = 2000 keeps the 29th, while 2028 + 72 = 2100 falls
    // back to the 28th.
    const Case cases[] = {
        {utc(2026, 1, 31), false, 3, "30", "2026-04-30"},   // April
        {utc(2026, 1, 31), false, 1, "28", "2026-02-28"},   // February
        {utc(2024, 1, 31), false, 1, "29", "2024-02-29"},   // February of a leap year
        {utc(2026, 3, 31), false, -1, "28", "2026-02-28"},  // back to February
        {utc(2026, 8, 31), false, 1, "30", "2026-09-30"},
        {utc(2026, 10, 31), false, 1, "30", "2026-11-30"},
        {utc(2026, 12, 31), false, 1, "31", "2026-01-31"},  // round to January: nothing to take
        {utc(2024, 2, 29), true, 1, "28", "2025-02-28"},    // a leap day, a year on
        {utc(2024, 2, 29), true, 4, "29", "2028-02-29"},    // through three short Februaries
        {utc(2028, 2, 29), true, -28, "29", "2000-02-29"},
        {utc(2028, 2, 29), true, 72, "28", "2100-02-28"},   // no leap day in 2100
        {utc(2026, 1, 31), false, 2, "31", "2026-03-31"},   // through February
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        results.clear();
        auto picker = shown(0, c.date);
        step(c.moveYear ? picker->yearScrollView() : picker->monthScrollView(), c.pages);
        EXPECT_EQ(middle(picker->dayScrollView()), c.day);
        // curDay is a number and the row a padded text, so a leading zero is dropped before the
        // two are compared.
        EXPECT_EQ(std::to_string(picker->curDay()), c.day.front() == '0' ? c.day.substr(1) : c.day);
        tapOk(picker);
        EXPECT_EQ(results, std::vector<std::string>{c.result});
    }
}

TEST_F(SAHDateTimePickerViewTest, ADayPickedInAShortMonthIsKept) {
    auto picker = shown(0, utc(2026, 1, 31));
    step(picker->monthScrollView(), 1);
    EXPECT_EQ(middle(picker->dayScrollView()), "28");
    // Turning the day wheel makes 27 the chosen day and replaces the earlier 31. Without this
    // step, moving on to March would bring 31 back, as the next test shows in another mode.
    step(picker->dayScrollView(), -1);
    step(picker->monthScrollView(), 1);
    EXPECT_EQ(middle(picker->dayScrollView()), "27");
    tapOk(picker);
    EXPECT_EQ(results, std::vector<std::string>{"2026-03-27"});
}

TEST_F(SAHDateTimePickerViewTest, MonthAndDayOffersEveryDayTheMonthCanHave) {
    auto picker = shown(4, utc(2026, 1, 31));
    EXPECT_EQ(middle(picker->dayScrollView()), "31");
    step(picker->monthScrollView(), 1);
    // This mode has no year column, so February offers 29 days even though the initial date lies
    // in 2026, which is no leap year.
    EXPECT_EQ(picker->numberOfPages(*picker->dayScrollView()), 29);
    EXPECT_EQ(middle(picker->dayScrollView()), "29");
    step(picker->monthScrollView(), 1);
    EXPECT_EQ(picker->numberOfPages(*picker->dayScrollView()), 31);
    // The 31 chosen at the start returns: February limited what was shown but did not replace the
    // choice, as the day wheel itself was never turned.
    EXPECT_EQ(middle(picker->dayScrollView()), "31");
    tapOk(picker);
    EXPECT_EQ(results, std::vector<std::string>{"3-31"});
}

// Without a year range the year column's single row numbers its rows by the year: any nearby year can
// be reached, and the year read back is the middle row's.
TEST_F(SAHDateTimePickerViewTest, YearColumnWithoutARangeNumbersItsRowsByTheYear) {
    auto picker = shown(0, utc(2026, 6, 15));
    const auto& years = picker->yearScrollView();
    EXPECT_EQ(picker->numberOfPages(*years), 1);
    EXPECT_EQ(visible(years), (std::vector<std::string>{"2024", "2025", "2026", "2027", "2028"}));
    // The row number is the year itself: 2026 + 30 = 2056, and 60 back from there is 1996.
    step(years, 30);
    EXPECT_EQ(middle(years), "2056");
    EXPECT_EQ(picker->curYear(), 2056);
    step(years, -60);
    EXPECT_EQ(visible(years), (std::vector<std::string>{"1994", "1995", "1996", "1997", "1998"}));
    tapOk(picker);
    EXPECT_EQ(results, std::vector<std::string>{"1996-06-15"});

    // Year and month: 299 rows from year 0, the selected year still far beyond them.
    results.clear();
    auto months = shown(3, utc(2026, 6, 15));
    // The row count does not limit the position here: the wheel stands at 2026 with 299 rows, and
    // three pages back gives 2023 without any wrap.
    EXPECT_EQ(months->numberOfPages(*months->yearScrollView()), 299);
    step(months->yearScrollView(), -3);
    EXPECT_EQ(middle(months->yearScrollView()), "2023");
    tapOk(months);
    EXPECT_EQ(results, std::vector<std::string>{"2023-6"});
}

TEST_F(SAHDateTimePickerViewTest, AYearRangeWrapsAtItsEnds) {
    auto picker = shown(0, utc(2026, 6, 15));
    // The range is set on a picker already on screen, so the wheel has to take on the new row
    // count and keep 2026 in the middle.
    picker->setMinYear(2020);
    picker->setMaxYear(2030);
    const auto& years = picker->yearScrollView();
    // Both ends count: 2030 - 2020 + 1 = 11.
    EXPECT_EQ(picker->numberOfPages(*years), 11);
    EXPECT_EQ(visible(years), (std::vector<std::string>{"2024", "2025", "2026", "2027", "2028"}));
    // 2026 is row 6 of the range; 6 + 5 = 11 wraps to row 0, which is 2020.
    step(years, 5);
    EXPECT_EQ(visible(years), (std::vector<std::string>{"2029", "2030", "2020", "2021", "2022"}));
    EXPECT_EQ(picker->curYear(), 2020);
    step(years, -1);
    EXPECT_EQ(middle(years), "2030");
    tapOk(picker);
    EXPECT_EQ(results, std::vector<std::string>{"2030-06-15"});
}

TEST_F(SAHDateTimePickerViewTest, OpensOnNowWithoutADate) {
    const NSDate before = NSDate::date();
    auto picker = make(1, std::nullopt);
    // The clock moves on between the two readings, so up to a second of difference is accepted.
    EXPECT_LE(std::abs(picker->defaultDate().timeIntervalSinceDate(before)), 1);
    // Index 3 stands for the hour, counting from the year at 0. Indexes outside 0 to 5, such as 6
    // and -1, return 0.
    EXPECT_EQ(picker->curHour(), picker->setNowTimeShow(3));
    EXPECT_EQ(picker->setNowTimeShow(6), 0);
    EXPECT_EQ(picker->setNowTimeShow(-1), 0);
}

TEST_F(SAHDateTimePickerViewTest, ShowDimsTheBackdropThenTapsOnItClose) {
    auto picker = make(0, utc(2026, 6, 15));
    // Shown by hand instead of through shown, to look at the picker before the dimming has ended.
    picker->showHcdDateTimePicker();
    EXPECT_TRUE(picker->gestureRecognizers().empty()) << "taps are taken once the backdrop is dimmed";
    UIEventInjector::advance(0.35);
    EXPECT_TRUE(picker->backgroundColor()->isEqual(UIColor::blackColor()->colorWithAlphaComponent(0.5)));
    ASSERT_EQ(picker->gestureRecognizers().size(), 1u);

    // Taps on the card, on a wheel, on a unit label: nothing happens.
    input->tap(CGPointMake(40, 190));
    input->tap(picker->monthScrollView());
    // The point (187, 321) lies on the strip behind the middle row. Its taps must not count as
    // taps on the backdrop.
    input->tap(CGPointMake(187, 176 + 145));
    UIEventInjector::advance(0.5);
    EXPECT_EQ(picker->superview(), window);

    // A tap on the backdrop on any side closes it; the card slides below the screen.
    for (CGPoint point : {CGPointMake(187, 100), CGPointMake(187, 600), CGPointMake(10, 333), CGPointMake(365, 333)}) {
        // Each of these opens on top of the first picker, which is still open, so the tap goes to
        // the newest one.
        auto each = shown(0, utc(2026, 6, 15));
        input->tap(point);
        // Checked in the middle of the animation: after 0.2 seconds the picker is still attached,
        // after 0.5 in total it is gone.
        UIEventInjector::advance(0.2);
        EXPECT_EQ(each->superview(), window) << "the closing animation runs first";
        UIEventInjector::advance(0.3);
        EXPECT_FALSE(each->superview()) << point.x << ", " << point.y;
        EXPECT_EQ(each->timeBroadcastView()->frame(), CGRectMake(0, 667, 375, 51 + 235));
        EXPECT_TRUE(each->backgroundColor()->isEqual(UIColor::clearColor()));
    }
    EXPECT_TRUE(results.empty());
    // The first picker was never closed; the taps in the loop reached only those above it.
    picker->removeFromSuperview();
}

TEST_F(SAHDateTimePickerViewTest, CancelAndOkWithoutABlockOnlyClose) {
    auto picker = shown(0, utc(2026, 6, 15));
    input->tap(picker->cancelBtn());
    UIEventInjector::advance(0.5);
    EXPECT_FALSE(picker->superview());
    EXPECT_TRUE(results.empty());
    // The text is written on OK, not while the wheels turn, so after a cancel it is still empty.
    EXPECT_EQ(picker->dateTimeStr(), "");

    auto silent = shown(0, utc(2026, 6, 15));
    silent->setClickedOkBtn(nullptr);
    tapOk(silent);
    EXPECT_FALSE(silent->superview());
    // Without a block the text is still worked out and kept, and the picker closes as usual.
    EXPECT_EQ(silent->dateTimeStr(), "2026-06-15");
}

TEST_F(SAHDateTimePickerViewTest, OkTappedTwiceWhileClosingHandsTheTextOverOnce) {
    auto picker = shown(0, utc(2026, 6, 15));
    input->tap(picker->okBtn());
    // Long enough for the closing to have begun, short enough for the picker still to be on
    // screen.
    UIEventInjector::advance(0.1);
    // The OK button covered x 187.5 to 345 and y 441 to 491 in the window, so (267, 466) was about
    // its centre.
    input->tap(CGPointMake(187 + 80, 176 + 290));  // where OK was, the card moving away
    input->tap(CGPointMake(187, 100));
    UIEventInjector::advance(0.5);
    EXPECT_EQ(results, std::vector<std::string>{"2026-06-15"});
}

TEST_F(SAHDateTimePickerViewTest, DraggingAWheelMovesTheSelection) {
    auto picker = shown(1, utc(2026, 6, 15, 10, 30, 0));
    // Input takes window points, so the wheel's bounds are converted before the centre is taken.
    const CGRect minutes = picker->minuteScrollView()->convertRectToView(picker->minuteScrollView()->bounds(), window);
    const CGPoint centre = CGPointMake(CGRectGetMidX(minutes), CGRectGetMidY(minutes));
    // Sixty points are about 1.5 rows of 39.8. The wheel comes to rest on a whole row, here one
    // further: 30 + 1 = 31.
    input->pan(centre, CGPointMake(centre.x, centre.y - 60), 12, 0.6);  // a row and a half up
    // The wheel needs this second to settle; read earlier, the middle row could still be moving.
    UIEventInjector::advance(1);
    EXPECT_EQ(middle(picker->minuteScrollView()), "31");
    EXPECT_EQ(picker->superview(), window) << "a drag is no tap";
    tapOk(picker);
    EXPECT_EQ(results, std::vector<std::string>{"10:31:00"});
}

TEST_F(SAHDateTimePickerViewTest, SettersApplyToTheirViews) {
    auto picker = make(0, utc(2026, 6, 15));
    picker->setTitle("Device date");
    picker->setTitleColor(UIColor::redColor());
    picker->setTopViewColor(UIColor::greenColor());
    picker->setOkText("Done");
    picker->setOkColor(UIColor::blueColor());
    picker->setCancleText("Back");
    picker->setCancleColor(UIColor::orangeColor());
    // Set last on purpose: it must not overwrite the blue and orange given to the two buttons just
    // before.
    picker->setButtonTitleColor(UIColor::purpleColor());
    EXPECT_EQ(picker->titleLabel()->text(), "Device date");
    EXPECT_TRUE(picker->titleLabel()->textColor()->isEqual(UIColor::redColor()));
    EXPECT_TRUE(picker->topView()->backgroundColor()->isEqual(UIColor::greenColor()));
    EXPECT_EQ(picker->okBtn()->titleForState(UIControlStateNormal), "Done");
    EXPECT_TRUE(picker->okBtn()->titleColorForState(UIControlStateNormal)->isEqual(UIColor::blueColor()));
    EXPECT_EQ(picker->cancelBtn()->titleForState(UIControlStateNormal), "Back");
    EXPECT_TRUE(picker->cancelBtn()->titleColorForState(UIControlStateNormal)->isEqual(UIColor::orangeColor()));
    EXPECT_TRUE(picker->buttonTitleColor()->isEqual(UIColor::purpleColor()));
}

TEST_F(SAHDateTimePickerViewTest, DefaultDatetimeBuildsAllSixColumnsWithTheTimeUnits) {
    auto picker = NSAlloc<SAHDateTimePickerView>();
    // The given date is used here, as the seconds row 05 shows.
    picker->initWithDefaultDatetime(utc(2026, 3, 7, 8, 9, 5));
    EXPECT_EQ(picker->datePickerMode(), 2);
    EXPECT_TRUE(picker->yearScrollView() && picker->secondScrollView());
    // The mode reads 2, yet this way of building adds the time units, which initWithDatePickerMode
    // leaves out for the same mode.
    EXPECT_TRUE(UIViewFinder::viewWithText(picker, " s"));
    EXPECT_FALSE(UIViewFinder::viewWithText(picker, "Y"));
    EXPECT_EQ(middle(picker->secondScrollView()), "05");
}

TEST_F(SAHDateTimePickerViewTest, WeekdayOfADateText) {
    struct Case {
        std::string text, weekday;
    };
    // The first eight digits form the date, and a time after them is accepted. Seven digits,
    // letters, 30 February, month 13 and an empty text give an empty string. 29 February and 1
    // March 2000 fall on consecutive days, Tuesday and Wednesday.
    const Case cases[] = {
        {"20261215", "Tue"}, {"20260101103000", "Thu"}, {"20260201", "Sun"}, {"20260301", "Sun"},
        {"20000301", "Wed"}, {"20000229", "Tue"},       {"21000301", "Mon"}, {"19700101", "Thu"},
        {"2026121", ""},     {"2026ab01", ""},          {"20260230", ""},    {"20261301", ""},
        {"", ""},
    };
    auto picker = make(0, utc(2026, 6, 15));
    for (const Case& c : cases) EXPECT_EQ(picker->fromDateToWeek(c.text), c.weekday) << c.text;
}

TEST_F(SAHDateTimePickerViewTest, PictureOfAShownPicker) {
    auto page = NSNew<UILabel>();
    page->setFrame(CGRectMake(0, 0, 375, 667));
    // A white page behind the picker makes the dimming measurable: 255 x 0.5 is about 128.
    page->setBackgroundColor(UIColor::whiteColor());
    window->addSubview(page);
    auto picker = shown(0, utc(2026, 12, 15));
    picker->setTitle("Set the device date");
    window->layoutIfNeeded();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAHDateTimePickerView-date.png"), 2));

    auto bitmap = window->snapshotBitmap(1);
    // Scale 1 above makes pixels equal to points. The masks below pick the lowest byte or the
    // lower three, leaving the top byte out of the comparison.
    auto pixel = [&](int x, int y) { return NimbravaTest::pixelAt(bitmap, size_t(x), size_t(y)).word(); };
    const uint32_t backdrop = pixel(10, 10);
    EXPECT_NEAR(int(backdrop & 0xFF), 128, 3) << "white dimmed by black at half alpha";
    EXPECT_EQ(pixel(40, 176 + 100) & 0xFFFFFF, 0xFFFFFFu) << "the card";
    // One point in from the card's corner at (30, 176); with a radius of 17 the card does not
    // reach it.
    EXPECT_EQ(pixel(31, 177) & 0xFF, backdrop & 0xFF) << "the rounded corner shows the backdrop";
    // The selected day's row is drawn in black: ink on its row, none on the card above the wheels.
    auto darkest = [&](int left, int top, int right, int bottom) {
        int low = 255;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) low = std::min(low, int(pixel(x, y) & 0xFF));
        return low;
    };
    // The day column starts at 315 x 0.67 = 211 in the card, and the middle row runs from about
    // 131 to 170.
    EXPECT_LT(darkest(30 + 212, 176 + 131, 30 + 315, 176 + 170), 60);
    // Eight points just under the title bar, which ends at 51. They lie above the digits of the
    // first row, which is centred near y 71.
    EXPECT_GT(darkest(30 + 212, 176 + 52, 30 + 315, 176 + 60), 120);
}

}  // namespace
