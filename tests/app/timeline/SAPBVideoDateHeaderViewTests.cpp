// The playback date header: the next-day rule, fixed 86400-s steps, the title only on refresh, and the
// source switch's states.
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "TimelineViewTest.h"
#include "support/Pixels.h"
#include "UIKit/UIImage.h"
#include "timeline/SAPBVideoDateHeaderView.h"

namespace {

using NimbravaTest::TimelineViewTest;

// Puts one header in the window and collects what its two blocks report: codes for the title and
// the source switch, dates for the day buttons.
class SAPBVideoDateHeaderViewTest : public TimelineViewTest {
protected:
    void SetUp() override {
        TimelineViewTest::SetUp();
        header = NSNew<SAPBVideoDateHeaderView>();
        header->setFrame(CGRectMake(0, 300, 375, lvAdaptedWidth(44)));
        // Both blocks are plain members that capture the fixture, so a test can replace either
        // with nullptr. TearDown takes the header out of the window first.
        header->pbVideoDateHeaderBlock = [this](NSInteger code) { codes.push_back(code); };
        header->pbVideoDateHeaderForDayBlock = [this](const NSDate& day) { days.push_back(day); };
        window->addSubview(header);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        header->removeFromSuperview();
        TimelineViewTest::TearDown();
    }
    void tap(const UIView::Ptr& view) {
        // Several tests move or hide buttons just before a tap, and the touch has to meet the new
        // frames.
        window->layoutIfNeeded();
        input->tap(view);
        loop->runUntilIdle();
    }
    // Today's midnight in the phone's time zone (the manual clock's 15 December 2025).
    NSDate todayMidnight() const { return DateTest::utc(2025, 12, 14, 16); }

    SAPBVideoDateHeaderView::Ptr header;
    std::vector<NSInteger> codes;
    std::vector<NSDate> days;
};

// The next day is offered only when the day lies before today's midnight. One second earlier is
// still yesterday and enables it; midnight itself and one hour later are today and do not.
TEST_F(SAPBVideoDateHeaderViewTest, TheNextDayOnlyBeforeToday) {
    EXPECT_FALSE(header->nextDayBtn()->isEnabled()) << "no day";
    struct Case {
        NSDate day;
        bool enabled;
    } cases[] = {
        {todayMidnight(), false},
        {todayMidnight().dateByAddingTimeInterval(-1), true},
        {todayMidnight().dateByAddingTimeInterval(3600), false},
        {todayMidnight().dateByAddingTimeInterval(-86400 * 30), true},
    };
    for (const Case& c : cases) {
        header->setCurrentDate(c.day);
        // The button is brought up to date by this call, not by setting the date, so the order
        // matters. The count itself has no part in the rule.
        header->setVideoRecordCount(3);
        EXPECT_EQ(header->nextDayBtn()->isEnabled(), c.enabled) << c.day.description();
    }
    EXPECT_TRUE(header->preDayBtn()->isEnabled());
}

TEST_F(SAPBVideoDateHeaderViewTest, TheTitleChangesOnlyOnRefresh) {
    header->setCurrentDate(at(9));
    // A count of zero refreshes the title just as any other does; a day without recordings still
    // has to show its date.
    header->setVideoRecordCount(0);
    EXPECT_EQ(header->countBtn()->titleForState(UIControlStateNormal), "2024-05-17");
    header->setCurrentDate(todayMidnight());
    EXPECT_EQ(header->countBtn()->titleForState(UIControlStateNormal), "2024-05-17");
    // The next-day button lags behind in the same way: it stays enabled from the earlier day
    // although the date set is already today's.
    EXPECT_TRUE(header->nextDayBtn()->isEnabled());
    header->setVideoRecordCount(12);
    EXPECT_EQ(header->countBtn()->titleForState(UIControlStateNormal), "2025-12-15");
    EXPECT_FALSE(header->nextDayBtn()->isEnabled());
}

// Both taps step from the same day, because the header reports the wanted date without adopting
// it. The second therefore gives one day after the start and not the start itself.
TEST_F(SAPBVideoDateHeaderViewTest, DayStepsAreFixedSeconds) {
    header->setCurrentDate(at(9));
    header->setVideoRecordCount(0);
    tap(header->preDayBtn());
    tap(header->nextDayBtn());
    ASSERT_EQ(days.size(), 2u);
    EXPECT_EQ(days[0], at(9).dateByAddingTimeInterval(-86400));
    EXPECT_EQ(days[1], at(9).dateByAddingTimeInterval(86400));
    EXPECT_EQ(header->currentDate(), at(9)) << "the page sets the day when it has loaded it";
    tap(header->countBtn());
    EXPECT_EQ(codes, std::vector<NSInteger>{1});
    // Across a change to summer time the time of day moves by an hour.
    DateTest::ScopedDefaultTimeZone berlin{"Europe/Berlin"};
    // Berlin's clocks go forward on this day, which has only 23 hours. Adding 86400 seconds to its
    // midnight lands at 23:00 UTC, which is 01:00 on 1 April in summer time.
    header->setCurrentDate(DateTest::utc(2024, 3, 30, 23));  // 31 March 00:00 in Berlin
    // Calls the handler directly, so the step is tested whatever state the button is in.
    header->nextDayDidClicked();
    EXPECT_EQ(days.back(), DateTest::utc(2024, 3, 31, 23));
    EXPECT_EQ(QZCDateFormatter::sharedInstance()->formatterWithString("HH:mm")->stringFromDate(days.back()), "01:00");
}

TEST_F(SAPBVideoDateHeaderViewTest, NoBlockNoDayNoReport) {
    header->pbVideoDateHeaderForDayBlock = nullptr;
    header->setCurrentDate(at(9));
    tap(header->preDayBtn());
    header->pbVideoDateHeaderBlock = nullptr;
    tap(header->countBtn());
    // Makes the cloud button the one not chosen, so the tap would be a real change of source if
    // there were a block.
    header->setCloudStatus(false);
    tap(header->cloudBtn());
    EXPECT_FALSE(header->getCloudStatus()) << "without a block the switch does not change";
    EXPECT_TRUE(days.empty());
    EXPECT_TRUE(codes.empty());
    // The reverse case: the block is there but no day has been set, so there is no date to step
    // from.
    auto bare = NSNew<SAPBVideoDateHeaderView>();
    bare->pbVideoDateHeaderForDayBlock = [this](const NSDate& day) { days.push_back(day); };
    bare->preDayDidClicked();
    EXPECT_TRUE(days.empty()) << "no day to step from";
}

// Follows the switch from its unset state through taps on both sources, then through the layouts
// with a single source and the hidden one.
TEST_F(SAPBVideoDateHeaderViewTest, TheSourceSwitch) {
    const auto blue = LVColor::lv_colorWithHexString("#46B2FF"), grey = LVColor::lv_colorWithHexString("#F1F2F5");
    EXPECT_FALSE(header->cloudBtn()->isSelected());
    EXPECT_FALSE(header->localBtn()->isSelected());
    // Until a status is set, neither button is selected or coloured, although the status already
    // reads false as it does for local.
    EXPECT_FALSE(header->cloudBtn()->backgroundColor());
    EXPECT_FALSE(header->getCloudStatus());
    header->setCloudStatus(true);
    header->recoveryBtnFrame();
    EXPECT_TRUE(header->cloudBtn()->backgroundColor()->isEqual(blue));
    EXPECT_TRUE(header->localBtn()->backgroundColor()->isEqual(grey));
    EXPECT_TRUE(header->controlView()->backgroundColor()->isEqual(grey));
    tap(header->cloudBtn());
    EXPECT_TRUE(codes.empty()) << "the selected source again: nothing";
    // Choosing the other source sends its code, 3 for local and 2 for cloud, and here the header
    // changes its own state at once, without waiting for the page.
    tap(header->localBtn());
    EXPECT_EQ(codes, std::vector<NSInteger>{3});
    EXPECT_FALSE(header->getCloudStatus());
    EXPECT_TRUE(header->localBtn()->backgroundColor()->isEqual(blue));
    tap(header->cloudBtn());
    EXPECT_EQ(codes, (std::vector<NSInteger>{3, 2}));
    EXPECT_TRUE(header->getCloudStatus());
    header->setCurrentDate(at(9));
    header->setVideoRecordCount(3);
    savePicture("timeline_date_header_both.png");

    header->changeBtnFrameOnlyCloud(true);
    window->layoutIfNeeded();
    EXPECT_TRUE(header->localBtn()->isHidden());
    EXPECT_FALSE(header->cloudBtn()->isHidden());
    // The button left over moves to the right edge of the switch, so its far edge equals the
    // switch's width, whichever source it is.
    EXPECT_NEAR(CGRectGetMaxX(header->cloudBtn()->frame()), header->controlView()->bounds().size.width, 1e-9);
    header->changeBtnFrameOnlyCloud(false);
    window->layoutIfNeeded();
    EXPECT_FALSE(header->localBtn()->isHidden());
    EXPECT_TRUE(header->cloudBtn()->isHidden());
    EXPECT_NEAR(CGRectGetMaxX(header->localBtn()->frame()), header->controlView()->bounds().size.width, 1e-9);
    header->btnHidden();
    // Neither laying the switch out again nor reducing it to one source may bring it back once it
    // has been hidden.
    header->recoveryBtnFrame();
    header->changeBtnFrameOnlyCloud(true);
    EXPECT_TRUE(header->controlView()->isHidden()) << "the switch stays hidden";
}

// What the pictures show: the day's text, the next day offered only before today, and the one source left in
// the right slot filled blue while chosen; with the switch hidden, nothing but white where it stood.
TEST_F(SAPBVideoDateHeaderViewTest, Pictures) {
    using NimbravaTest::Pixel;
    // The components are alpha, red, green and blue, so the first is the same colour as #46B2FF in
    // the test above.
    const Pixel blue{255, 0x46, 0xB2, 0xFF}, white{255, 255, 255, 255};
    // Lays out and captures anew at each call, so it reflects changes made since the last one.
    const auto pixelIn = [&](const UIView::Ptr& view) {
        window->layoutIfNeeded();
        const CGRect shown = view->convertRectToView(view->bounds(), nullptr);
        // Near the top-left corner, inside the rounding, away from the icon in the middle.
        return NimbravaTest::pixelAtPoint(window->snapshotBitmap(2), shown.origin.x + shown.size.width / 4,
                                          shown.origin.y + shown.size.height / 4 + 2);
    };
    // A grey of 0.9 is about 230, clearly apart from 255, so the white check at the end cannot be
    // met by the window showing through.
    window->setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
    header->setCurrentDate(at(9));
    header->setVideoRecordCount(0);
    header->setCloudStatus(false);
    header->changeBtnFrameOnlyCloud(false);
    savePicture("timeline_date_header_sd_only.png");
    EXPECT_EQ(header->countBtn()->titleForState(UIControlStateNormal), "2024-05-17");
    EXPECT_TRUE(header->nextDayBtn()->isEnabled());
    EXPECT_TRUE(header->cloudBtn()->isHidden());
    EXPECT_FALSE(header->localBtn()->isHidden());
    EXPECT_TRUE(pixelIn(header->localBtn()).near(blue, 6)) << pixelIn(header->localBtn());
    // Measured while the switch is still visible, because the area it occupied is sampled after it
    // has been hidden.
    const CGRect switchArea = header->controlView()->convertRectToView(header->controlView()->bounds(), nullptr);
    header->btnHidden();
    header->setCurrentDate(todayMidnight());
    header->setVideoRecordCount(0);
    savePicture("timeline_date_header_today.png");
    EXPECT_EQ(header->countBtn()->titleForState(UIControlStateNormal), "2025-12-15");
    EXPECT_FALSE(header->nextDayBtn()->isEnabled());
    EXPECT_TRUE(header->controlView()->isHidden());
    // The middle of the old area must be the header's white within 2 levels, so no trace of the
    // switch's grey or blue is left.
    EXPECT_TRUE(NimbravaTest::pixelAtPoint(window->snapshotBitmap(2), CGRectGetMidX(switchArea), CGRectGetMidY(switchArea))
                    .near(white, 2));
}

}  // namespace
