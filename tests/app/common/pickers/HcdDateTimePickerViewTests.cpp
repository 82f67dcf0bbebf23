/*
 * Builds HcdDateTimePickerView in different modes, turns its wheels with step, closes it by
 * notification, by direct call or by tap, and compares the text it hands to its block or delegate.
 * Pickers from make sit in a white host view inside the key window, so a tap must be given in
 * window coordinates, the host's origin plus the point in the panel. Their blocks all append to
 * the fixture's one results vector, in order of arrival. Closing by notification takes effect
 * within the post, so those tests check at once, while the tap test has to advance the clock
 * first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DateTimePickerTestSupport.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIViewFinder.h"
#include "support/KeyWindowTest.h"
#include "common/pickers/HcdDateTimePickerView.h"
#include "support/GeometryPrinters.h"

namespace {

using DateTest::utc;
using PickerTest::middle;
using PickerTest::step;
using PickerTest::visible;

// Keeps every text it receives in order, so a test can tell one hand-over from two.
class Receiver : public GetTimeDetailDelegate {
public:
    void sendCurrentSelectTime(const std::string& time) override { times.push_back(time); }
    std::vector<std::string> times;
};

class HcdDateTimePickerViewTest : public NimbravaTest::KeyWindowTest<> {
protected:
    // The base set-up has to come first, because the host is added to window a few lines later.
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The page's alert, whose content view holds the picker.
        host = NSNew<UIView>();
        // The host is as wide as the picker, 280, and centred on a 375-point screen: (375 - 280) /
        // 2 = 47.5. A point (x, y) of the panel is therefore (47.5 + x, 200 + y) in the window.
        host->setFrame(CGRectMake(47.5, 200, 280, 264));
        host->setBackgroundColor(UIColor::whiteColor());
        window->addSubview(host);
    }
    // Returns a picker that is already laid out with its card at the top of the panel and attached
    // to the host. The host then shares ownership, so a picker nobody closes stays alive until it
    // is removed.
    HcdDateTimePickerView::Ptr make(int32_t mode, const NSDate& date) {
        auto picker = NSAlloc<HcdDateTimePickerView>();
        picker->initWithDatePickerMode(mode, date);
        // The block holds a plain pointer to the fixture, so it must not run after the test has
        // ended.
        picker->setClickedOkBtn([this](const std::string& text) { results.push_back(text); });
        picker->showHcdDateTimePicker(CGRectMake(0, 0, 280, 220));
        host->addSubview(picker);
        return picker;
    }
    // Delivery is synchronous: observers have run by the time this returns, which is why callers
    // check results on the next line.
    static void post(const std::string& name) { NSNotificationCenter::defaultCenter()->postNotificationName(name); }

    // With the default zone fixed for the fixture's lifetime, a date built by utc reads back with
    // the same digits. In another zone 10:05:09 could come out as a different hour or even a
    // different day.
    DateTest::ScopedDefaultTimeZone zone{"UTC"};
    UIView::Ptr host;
    std::vector<std::string> results;
};

TEST_F(HcdDateTimePickerViewTest, APanelOfFixedSize) {
    auto picker = NSAlloc<HcdDateTimePickerView>();
    picker->initWithDatePickerMode(0, utc(2026, 6, 15, 10, 5, 9));
    EXPECT_EQ(picker->frame(), CGRectMake(0, 0, 280, 220));
    EXPECT_TRUE(picker->backgroundColor()->isEqual(UIColor::clearColor()));
    // The reference stays on the same card through the show call, so reading its frame again below
    // proves that the call moved it rather than built another.
    const auto& card = picker->timeBroadcastView();
    EXPECT_EQ(card->frame(), CGRectMake(0, 120, 280, 220)) << "until shown";
    EXPECT_TRUE(card->clipsToBounds());
    EXPECT_EQ(card->layer()->cornerRadius(), 0);
    // The tap recognizer arrives with the show call; a picker that was only initialised has none,
    // and the count becomes 1 after showing.
    EXPECT_TRUE(picker->gestureRecognizers().empty());
    picker->showHcdDateTimePicker(CGRectMake(0, 0, 280, 220));
    EXPECT_EQ(card->frame(), CGRectMake(0, 0, 280, 220));
    EXPECT_EQ(picker->gestureRecognizers().size(), 1u);

    // The grey band behind the middle row carries the unit labels; the white title bar is on top.
    const auto& subviews = card->subviews();
    const auto band = subviews.front();
    // Five rows of 38 fill a wheel of 190 that starts at y 30, so the middle row begins at 30 + 2
    // x 38 = 106. The band starts one point higher, and its labels at y 1 land exactly on the row.
    EXPECT_EQ(band->frame(), CGRectMake(0, 105, 280, 38));
    EXPECT_TRUE(band->backgroundColor()->isEqual(UIColor::colorWithRed(237 / 255.0, 237 / 255.0, 237 / 255.0, 1)));
    EXPECT_EQ(band->layer()->borderWidth(), 1.5);
    EXPECT_EQ(UIViewFinder::viewWithText(band, "Y")->frame(), CGRectMake(70, 1, 30, 38));
    EXPECT_EQ(UIViewFinder::viewWithText(band, "D")->frame(), CGRectMake(244, 1, 30, 38));
    EXPECT_EQ(subviews.back()->frame(), CGRectMake(0, 0, 280, 30));
    EXPECT_TRUE(subviews.back()->backgroundColor()->isEqual(UIColor::whiteColor()));

    // The widths are shares of 280: 0.34 gives 95.2 and 0.33 gives 92.4, so the third column
    // starts at 187.6. Such products are not exact in floating point, hence the comparison with a
    // tolerance.
    EXPECT_TRUE(PickerTest::framesNear(picker->yearScrollView()->frame(), CGRectMake(0, 30, 95.2, 190)));
    EXPECT_TRUE(PickerTest::framesNear(picker->monthScrollView()->frame(), CGRectMake(95.2, 30, 92.4, 190)));
    EXPECT_TRUE(PickerTest::framesNear(picker->dayScrollView()->frame(), CGRectMake(187.6, 30, 92.4, 190)));
    EXPECT_FALSE(picker->hourScrollView());
    // The text carries the time although this mode has no wheel for it: those parts come from the
    // initial date.
    EXPECT_EQ(picker->dateTimeStr(), "2026-06-15 10:05:09");
}

TEST_F(HcdDateTimePickerViewTest, ColumnsOfEachMode) {
    struct Case {
        int32_t mode;
        std::vector<CGRect> frames;  // year, month, day, hour, minute, second; zero: none
        std::vector<std::string> units;
    };
    // A missing column is compared as a zero rectangle, so one check covers both where a column
    // lies and whether it exists at all.
    const CGRect none = CGRectZero;
    // In mode 2 the year takes a quarter of the width and the others 0.15 each: 70 + 5 x 42 = 280.
    // Mode 3 halves it. Mode 2 lists no units, so the unit loop checks nothing there.
    const Case cases[] = {
        {1,
         {none, none, none, CGRectMake(0, 30, 95.2, 190), CGRectMake(95.2, 30, 92.4, 190), CGRectMake(187.6, 30, 92.4, 190)},
         {"H", "Min", " s"}},
        {2,
         {CGRectMake(0, 30, 70, 190), CGRectMake(70, 30, 42, 190), CGRectMake(112, 30, 42, 190),
          CGRectMake(154, 30, 42, 190), CGRectMake(196, 30, 42, 190), CGRectMake(238, 30, 42, 190)},
         {}},
        {3, {none, none, none, CGRectMake(0, 30, 140, 190), CGRectMake(140, 30, 140, 190), none}, {"H", "Min"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode);
        auto picker = make(c.mode, utc(2026, 6, 15, 10, 5, 9));
        // The order here must match the order of frames in Case, since both are read with the same
        // index.
        const QZCCycleScrollView::Ptr columns[] = {picker->yearScrollView(), picker->monthScrollView(),
                                                   picker->dayScrollView(),  picker->hourScrollView(),
                                                   picker->minuteScrollView(), picker->secondScrollView()};
        for (int i = 0; i < 6; ++i) {
            EXPECT_TRUE(PickerTest::framesNear(columns[i] ? columns[i]->frame() : none, c.frames[size_t(i)])) << i;
        }
        for (const auto& unit : c.units) EXPECT_TRUE(UIViewFinder::viewWithText(picker, unit)) << unit;
        if (c.mode == 3) {
            EXPECT_EQ(UIViewFinder::viewWithText(picker, "H")->frame().origin.x, 87.2);
            EXPECT_EQ(UIViewFinder::viewWithText(picker, "Min")->frame().origin.x, 224.8);
        }
        // Nothing in the loop closes the picker, and the host would keep it alive under the next
        // one.
        picker->removeFromSuperview();
    }
}

TEST_F(HcdDateTimePickerViewTest, RowsWithoutLeadingZerosForMonthsAndDays) {
    auto picker = make(2, utc(2026, 3, 7, 8, 9, 5));
    EXPECT_EQ(visible(picker->yearScrollView()), (std::vector<std::string>{"2024", "2025", "2026", "2027", "2028"}));
    EXPECT_EQ(visible(picker->monthScrollView()), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(visible(picker->dayScrollView()), (std::vector<std::string>{"5", "6", "7", "8", "9"}));
    EXPECT_EQ(visible(picker->hourScrollView()), (std::vector<std::string>{"06", "07", "08", "09", "10"}));
    EXPECT_EQ(middle(picker->secondScrollView()), "05");
    // 99 rows are the years 2000 to 2098, both ends included.
    EXPECT_EQ(picker->numberOfPages(*picker->yearScrollView()), 99);
    // Entries 1 to 5 are the visible rows, with 3 in the middle; entry 0 is not among them. The
    // cast below is unchecked and relies on the rows being labels.
    const auto& rows = picker->dayScrollView()->scrollView()->subviews();
    const CGFloat sizes[] = {14, 16, 18, 16, 14};
    // The middle 0 is not read, because the third row is compared with blackColor() instead.
    const int greys[] = {186, 113, 0, 113, 186};
    for (int i = 1; i <= 5; ++i) {
        auto label = std::static_pointer_cast<UILabel>(rows[i]);
        EXPECT_EQ(label->font()->pointSize(), sizes[i - 1]);
        EXPECT_TRUE(label->textColor()->isEqual(
            i == 3 ? UIColor::blackColor()
                   : UIColor::colorWithRed(greys[i - 1] / 255.0, greys[i - 1] / 255.0, greys[i - 1] / 255.0, 1)))
            << i;
    }
}

TEST_F(HcdDateTimePickerViewTest, YearsRunFrom2000To2098AndRoundAgain) {
    struct Case {
        int year;
        int pages;
        std::string shown;
    };
    // A year's row is year - 2000, taken modulo 99. From 2026, row 26, 72 pages reach row 98,
    // which is 2098, and 73 reach 99, which wraps to row 0, the year 2000. One page back from row
    // 0 gives row 98.
    const Case cases[] = {{2098, 1, "2000"}, {2000, -1, "2098"}, {2097, 2, "2000"}, {2026, 72, "2098"}, {2026, 73, "2000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << " by " << c.pages);
        auto picker = make(0, utc(c.year, 6, 15));
        EXPECT_EQ(middle(picker->yearScrollView()), std::to_string(c.year));
        step(picker->yearScrollView(), c.pages);
        EXPECT_EQ(middle(picker->yearScrollView()), c.shown);
        EXPECT_EQ(picker->curYear(), std::stoi(c.shown));
        EXPECT_EQ(picker->dateTimeStr().substr(0, 4), c.shown);
        picker->removeFromSuperview();
    }
}

TEST_F(HcdDateTimePickerViewTest, ADayBeyondTheNewMonthTakesItsLastDay) {
    struct Case {
        NSDate date;
        bool moveYear;
        int pages;
        std::string day;
        std::string result;
    };
    // The day is limited by the month the wheel ends on, not by those it passes: 31 January plus
    // three months gives 30 April, not 28, and plus two gives 31 March. Moving the year has the
    // same effect on a leap day, so 2024-02-29 becomes 28 in 2025 but stays 29 in 2028.
    const Case cases[] = {
        {utc(2026, 1, 31), false, 3, "30", "2026-04-30"}, {utc(2026, 1, 31), false, 1, "28", "2026-02-28"},
        {utc(2024, 1, 31), false, 1, "29", "2024-02-29"}, {utc(2026, 5, 31), false, 1, "30", "2026-06-30"},
        {utc(2024, 2, 29), true, 1, "28", "2025-02-28"},  {utc(2024, 2, 29), true, 4, "29", "2028-02-29"},
        {utc(2026, 1, 31), false, 2, "31", "2026-03-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        auto picker = make(0, c.date);
        step(c.moveYear ? picker->yearScrollView() : picker->monthScrollView(), c.pages);
        EXPECT_EQ(middle(picker->dayScrollView()), c.day);
        EXPECT_EQ(picker->dateTimeStr().substr(0, 10), c.result);
        picker->removeFromSuperview();
    }
}

// Each of the four names closes the picker at once and hands its value over, to the block and then to
// the delegate; the picker leaves its superview.
TEST_F(HcdDateTimePickerViewTest, EachNotificationTakesTheValueAndCloses) {
    for (const auto& name : HcdDateTimePickerView::closingNotificationNames()) {
        SCOPED_TRACE(name);
        // The vector belongs to the fixture and outlives each round, unlike the receiver, which is
        // made anew.
        results.clear();
        auto receiver = std::make_shared<Receiver>();
        auto picker = make(0, utc(2026, 6, 15, 10, 5, 9));
        picker->setGetTimeDelegate(receiver);
        // Moving the day from 15 to 17 first shows that the wheels' value is handed over and not
        // the initial date.
        step(picker->dayScrollView(), 2);
        post(name);
        EXPECT_EQ(results, std::vector<std::string>{"2026-06-17 10:05:09"});
        EXPECT_EQ(receiver->times, std::vector<std::string>{"2026-06-17 10:05:09"});
        EXPECT_FALSE(picker->superview());
        EXPECT_TRUE(picker->backgroundColor()->isEqual(UIColor::clearColor()));
        // Closing puts the card one panel height down, at y 220, just below the visible panel.
        EXPECT_EQ(picker->timeBroadcastView()->frame(), CGRectMake(0, 220, 280, 220));
        // Closed: later posts and calls hand nothing over again.
        for (const auto& other : HcdDateTimePickerView::closingNotificationNames()) post(other);
        picker->setDateFormat();
        EXPECT_EQ(results.size(), 1u);
        EXPECT_EQ(receiver->times.size(), 1u);
    }
}

TEST_F(HcdDateTimePickerViewTest, EveryLivePickerMadeWithAModeAnswers) {
    auto date = make(0, utc(2026, 6, 15, 10, 5, 9));
    auto time = make(3, utc(2026, 6, 15, 10, 5, 9));
    auto plain = NSAlloc<HcdDateTimePickerView>();
    plain->initWithDefaultDatetime(std::nullopt);
    // The prefix tells this picker's text from those of the other two, which share the same
    // vector.
    plain->setClickedOkBtn([this](const std::string& text) { results.push_back("plain " + text); });
    host->addSubview(plain);

    post("setupStartTime");
    EXPECT_EQ(results, (std::vector<std::string>{"2026-06-15 10:05:09", "2026-06-15 10:05:09"}));
    EXPECT_FALSE(date->superview());
    EXPECT_FALSE(time->superview());
    EXPECT_EQ(plain->superview(), host) << "made without a mode: only the two format names";
    // Nobody is left to answer this name: the two pickers with a mode have closed, and the plain
    // one does not listen to it.
    post("setupEndTime");
    EXPECT_EQ(results.size(), 2u);
    post("setTimeFormat");
    // A fatal check, because the next line indexes the third entry.
    ASSERT_EQ(results.size(), 3u);
    // Only the prefix is compared, since the rest is the moment at which the test runs.
    EXPECT_EQ(results[2].substr(0, 6), "plain ");
    EXPECT_FALSE(plain->superview());
}

TEST_F(HcdDateTimePickerViewTest, HourAndMinuteGiveTheRealSecondsUntilAWheelMoves) {
    auto before = make(3, utc(2026, 3, 7, 8, 9, 5));
    before->setDateFormat();
    auto after = make(3, utc(2026, 3, 7, 8, 9, 5));
    step(after->hourScrollView(), 1);
    // Nine minus ten wraps to 59 and takes nothing from the hour, which stays at the 09 set by its
    // own wheel. Once a wheel has moved, the seconds read 00 instead of the initial 05.
    step(after->minuteScrollView(), -10);
    // Despite its name this call does hand the text to the block: it is the second entry expected
    // in results.
    after->dismissNoBlock();
    EXPECT_EQ(results, (std::vector<std::string>{"2026-03-07 08:09:05", "2026-03-07 09:59:00"}));
}

TEST_F(HcdDateTimePickerViewTest, ComponentsWithoutAColumnKeepTheInitialDate) {
    auto time = make(1, utc(2026, 3, 7, 23, 59, 58));
    // 58 + 3 = 61, which wraps to 01 while the minute stays at 59.
    step(time->secondScrollView(), 3);
    EXPECT_EQ(middle(time->secondScrollView()), "01");
    EXPECT_EQ(time->dateTimeStr(), "2026-03-07 23:59:01") << "no carry into the minute";
    auto date = make(0, utc(2026, 3, 7, 23, 59, 58));
    step(date->monthScrollView(), 1);
    EXPECT_EQ(date->dateTimeStr(), "2026-04-07 23:59:58");
}

TEST_F(HcdDateTimePickerViewTest, ATapOutsideTheCardClosesWithoutAValue) {
    auto picker = make(0, utc(2026, 6, 15));
    // make has already shown a card of 220; showing again at 180 leaves the panel's last 40 points
    // free for the second tap.
    picker->showHcdDateTimePicker(CGRectMake(0, 0, 280, 180));  // the card leaves the bottom of the panel
    input->tap(CGPointMake(47.5 + 140, 200 + 100));              // on a wheel
    // Time for a closing animation to finish, so that still having a superview means the tap was
    // ignored and not merely pending.
    UIEventInjector::advance(0.5);
    EXPECT_EQ(picker->superview(), host);
    input->tap(CGPointMake(47.5 + 140, 200 + 200));  // the panel below the card
    UIEventInjector::advance(0.5);
    EXPECT_FALSE(picker->superview());
    EXPECT_EQ(picker->timeBroadcastView()->frame(), CGRectMake(0, 220, 280, 180));
    post("setDateFormat");
    EXPECT_TRUE(results.empty()) << "a picker closed by a tap hands nothing over later";
}

TEST_F(HcdDateTimePickerViewTest, DelegateAloneAndGoneDelegate) {
    auto receiver = std::make_shared<Receiver>();
    auto picker = NSAlloc<HcdDateTimePickerView>();
    picker->initWithDatePickerMode(1, utc(2026, 6, 15, 1, 2, 3));
    picker->setGetTimeDelegate(receiver);
    picker->showHcdDateTimePicker(CGRectMake(0, 0, 280, 220));
    host->addSubview(picker);
    // This picker has no block, so the delegate has to be served without one.
    post("setTimeFormat");
    EXPECT_EQ(receiver->times, std::vector<std::string>{"2026-06-15 01:02:03"});

    // Its receiver loses this test's only reference at the end of the inner scope. The post must
    // still reach the block, and results holds just that one text.
    auto orphan = make(1, utc(2026, 6, 15, 1, 2, 3));
    {
        auto gone = std::make_shared<Receiver>();
        orphan->setGetTimeDelegate(gone);
    }
    post("setTimeFormat");
    EXPECT_EQ(results, std::vector<std::string>{"2026-06-15 01:02:03"});
}

TEST_F(HcdDateTimePickerViewTest, APickerThatWentAwayStopsObserving) {
    std::weak_ptr<HcdDateTimePickerView> weak;
    {
        auto picker = NSAlloc<HcdDateTimePickerView>();
        picker->initWithDatePickerMode(0, utc(2026, 6, 15));
        picker->setClickedOkBtn([this](const std::string& text) { results.push_back(text); });
        // The picker is never added to the host, so the local pointer is its only owner here. An
        // expired weak pointer then shows that neither the notification centre nor the picker's
        // own block keeps it alive.
        weak = picker;
    }
    EXPECT_TRUE(weak.expired());
    post("setupEndTime");
    EXPECT_TRUE(results.empty());
}

TEST_F(HcdDateTimePickerViewTest, DefaultDatetimeStartsAtNowWithoutACurrentDate) {
    auto picker = NSAlloc<HcdDateTimePickerView>();
    // The date passed in is not used: the picker starts at the present time and leaves currentDate
    // empty.
    picker->initWithDefaultDatetime(utc(1999, 1, 1));
    EXPECT_FALSE(picker->currentDate());
    EXPECT_EQ(picker->datePickerMode(), 0);
    const std::string now = picker->dateTimeStr();
    // Ten characters of date, a space and eight of time.
    EXPECT_EQ(now.size(), 19u);
    EXPECT_EQ(middle(picker->yearScrollView()), now.substr(0, 4)) << "the wheels show now as well";
    EXPECT_EQ(UIViewFinder::viewWithText(picker, "Y")->frame(), CGRectMake(68, 1, 30, 38));
    EXPECT_EQ(UIViewFinder::viewWithText(picker, "M")->frame(), CGRectMake(146, 1, 30, 38));
}

TEST_F(HcdDateTimePickerViewTest, WeekdayNames) {
    auto picker = make(0, utc(2026, 6, 15));
    EXPECT_EQ(picker->fromDateToWeek("20261215"), "Tuesday");
    EXPECT_EQ(picker->fromDateToWeek("20260104"), "Sunday");
    // Only the eight-digit form is read; with dashes the result is an empty string, not an error.
    EXPECT_EQ(picker->fromDateToWeek("2026-12-15"), "");
}

TEST_F(HcdDateTimePickerViewTest, PictureOfThePanelInItsAlert) {
    auto picker = make(0, utc(2026, 2, 28, 10, 5, 9));
    window->layoutIfNeeded();
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("HcdDateTimePickerView-date.png"), 2));
    // At scale 1 a pixel index equals a point, while the picture written above uses scale 2.
    auto bitmap = window->snapshotBitmap(1);
    auto blue = [&](int x, int y) { return NimbravaTest::pixelAt(bitmap, size_t(x), size_t(y)).b; };
    // The band runs from y 105 to 143 in the panel, so 124 is its centre. Five points in from the
    // left edge stays clear of the digits.
    EXPECT_EQ(blue(48 + 5, 200 + 124), 237) << "the band";
    EXPECT_EQ(blue(48 + 5, 200 + 60), 255) << "the card";
}

}  // namespace
