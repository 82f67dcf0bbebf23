// Both time sliders: offset and time per scale code, the one-pass ruler, pinch steps and level changes,
// the report once a scroll has come to rest, the drag flag and its observers, and the shared zoom.
#include <cmath>

#include "TimelineViewTest.h"
#include "common/tools/SATimeSliderTools.h"
#include "support/Pixels.h"
#include "UIKit/NSStringDrawing.h"
#include "timeline/SATimeSliderLabels.h"
#include "timeline/SATimeSliderRecordTimes.h"
#include "timeline/SATimeSliderStandView.h"
#include "timeline/SATimeSliderView.h"

namespace {

using NimbravaTest::TimelineViewTest;

// Serves both sliders, and both write into the same two lists. A test that uses the two sliders
// has to clear the lists or know which one reported.
struct Recorder : ASTimeSliderProtocol, ASTimeSliderStandProtocol {
    std::vector<std::optional<NSDate>> times;
    std::vector<std::pair<NSInteger, double>> scales;
    void as_onTimeSliderSelectedTime(const std::optional<NSDate>& t) override { times.push_back(t); }
    void as_onTimeSliderSelectedScale(NSInteger c, double s) override { scales.emplace_back(c, s); }
    void as_onTimeSliderStandSelectedTime(const std::optional<NSDate>& t) override { times.push_back(t); }
    void as_onTimeSliderStandSelectedScale(NSInteger c, double s) override { scales.emplace_back(c, s); }
};

class SATimeSliderTest : public TimelineViewTest {
protected:
    void SetUp() override {
        TimelineViewTest::SetUp();
        host = NSAlloc<UIView>();
        // The host begins at 100 in the window, so the landscape slider covers y 100 to 190 and
        // the portrait one 200 to 400. The pixel checks below use these window coordinates.
        host->initWithFrame(CGRectMake(0, 100, 375, 300));
        window->addSubview(host);
        slider = NSAlloc<SATimeSliderView>();
        slider->initWithFrame(CGRectMake(0, 0, 375, 90), false);
        slider->setTimeDelegate(recorder);
        host->addSubview(slider);
        stand = NSAlloc<SATimeSliderStandView>();
        // A height of 200 puts the reading line at 200 / 5 + 30 = 70, which is y = 270 in the
        // window.
        stand->initWithFrame(CGRectMake(0, 100, 107, 200));
        stand->setTimeDelegate(recorder);
        host->addSubview(stand);
        auto pinch = NSNew<UIPinchGestureRecognizer>();
        // The sliders do not watch for pinches themselves here: the host's recognizer passes its
        // gesture on. The lambda reads the slider members when it is called, so a test may replace
        // a slider or set pinchPortrait later.
        pinch->addTarget(nullptr, [this](UIGestureRecognizer& r) {
            auto gesture = std::static_pointer_cast<UIPinchGestureRecognizer>(r.shared_from_this());
            (pinchPortrait ? std::static_pointer_cast<SATimeSliderBaseView>(stand)
                           : std::static_pointer_cast<SATimeSliderBaseView>(slider))
                ->setGesture(gesture);
        });
        host->addGestureRecognizer(pinch);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        host->removeFromSuperview();
        TimelineViewTest::TearDown();
    }
    // Points for a whole day at a step of 5. Code 2 has the factor 6, so its day is 5 * 6 * 240 =
    // 7200 pt long.
    static double lengthOf(NSInteger code) { return 5.0 * SATimeSliderZoom::scaleForCode(code) * 240; }

    UIView::Ptr host;
    SATimeSliderView::Ptr slider;
    SATimeSliderStandView::Ptr stand;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    bool pinchPortrait = false;
};

// Landscape offsets grow with time and portrait ones shrink. At code 0, 06:30:15 is 23415 of 86400
// seconds, so of 1200 pt the landscape offset is 325.2 and the portrait one 1200 - 325.2 = 874.8.
TEST_F(SATimeSliderTest, TimeAndOffsetPerScaleCode) {
    struct Case {
        int h, m, s;
    };
    const Case times[] = {{0, 0, 0}, {0, 0, 1}, {6, 30, 15}, {12, 0, 0}, {17, 45, 59}, {23, 59, 59}};
    // 7 and -1 are outside the codes 0 to 3. The sliders must then use the same factor as
    // scaleForCode gives.
    for (NSInteger code : {0, 1, 2, 3, 7, -1}) {
        slider->setStepSpace(5);
        slider->setScaleMinute(code);
        stand->setStepSpace(5);
        stand->setScaleMinute(code);
        const double length = lengthOf(code);
        window->layoutIfNeeded();
        // The content is longer than the view by exactly the day's length, so offsets from 0 to
        // length bring the whole day under the pointer.
        EXPECT_EQ(slider->contentSize().width, 375 + length) << code;
        EXPECT_EQ(stand->contentSize().height, 200 + length) << code;
        EXPECT_EQ(slider->timeView()->frame().size.width, length + 60) << code;
        EXPECT_EQ(stand->timeView()->frame().size.height, length + 60) << code;
        for (const Case& c : times) {
            SCOPED_TRACE(testing::Message() << "code " << code << " at " << c.h << ":" << c.m << ":" << c.s);
            const NSDate time = at(c.h, c.m, c.s);
            const double seconds = c.h * 3600 + c.m * 60 + c.s;
            slider->setCurrentTime(time);
            EXPECT_NEAR(slider->contentOffset().x, length * seconds / 86400, 1e-9);
            EXPECT_NEAR(slider->getCurrentOffset(), length * seconds / 86400, 1e-9);
            EXPECT_EQ(slider->as_getDateForOffset(), time) << "the time under the pointer reads back";
            stand->setCurrentTime(time);
            EXPECT_NEAR(stand->contentOffset().y, length - length * seconds / 86400, 1e-9);
            // Time runs upwards: half a second above the place of a time reads that time.
            stand->setContentOffset(CGPointMake(0, stand->contentOffset().y - length / 86400 / 2));
            if (seconds > 0) {
                EXPECT_EQ(stand->as_getDateForOffset(), time);
            }
        }
        // The ends of the day, on currentTime's day.
        slider->setContentOffset(CGPointMake(0, 0));
        EXPECT_EQ(slider->as_getDateForOffset(), at(0, 0, 0));
        slider->setContentOffset(CGPointMake(length, 0));
        // The far end reads 23:59:59, not midnight, so the reading does not slip into the next
        // day.
        EXPECT_EQ(slider->as_getDateForOffset(), at(23, 59, 59));
        stand->setContentOffset(CGPointMake(0, 0));
        // The portrait ruler has the end of the day at offset 0 and its beginning at the full
        // length.
        EXPECT_EQ(stand->as_getDateForOffset(), at(23, 59, 59));
        stand->setContentOffset(CGPointMake(0, length));
        EXPECT_EQ(stand->as_getDateForOffset(), at(0, 0, 0));
        stand->setCurrentTime(at(23, 59, 59));
        // One second short of the end: at 1200 pt a day that is 0.014 pt, which is why the
        // tolerance is so small.
        EXPECT_NEAR(stand->contentOffset().y, length / 86400, 1e-9);
    }
}

// The readings take their day from currentTime, so without one there is no date to give. Midnight
// is offset 0 in landscape, but the full 1200 pt in portrait, where time runs upwards.
TEST_F(SATimeSliderTest, WithoutATimeTheRulerRestsAtMidnightAndReadsNothing) {
    slider->setContentOffset(CGPointMake(300, 0));
    slider->updateOffset();
    EXPECT_EQ(slider->contentOffset().x, 0);
    EXPECT_FALSE(slider->as_getDateForOffset());
    stand->updateOffset();
    EXPECT_EQ(stand->contentOffset().y, 1200);
    EXPECT_FALSE(stand->as_getDateForOffset());
}

TEST_F(SATimeSliderTest, SetCurrentTimeWaitsWhileTheTimeIsDragged) {
    slider->setCurrentTime(at(8));
    std::vector<bool> heard;
    // The address of this variable names the observer. It has to live until the observer is
    // removed with the same address.
    int key = 0;
    slider->addIsTimeDraggingObserver(&key, [&](bool value) { heard.push_back(value); });
    dragAndHold(CGPointMake(250, 160), CGPointMake(150, 160));
    ASSERT_TRUE(slider->isTimeDragging());
    EXPECT_EQ(heard, std::vector<bool>{true});
    // Reported once, at rest: the time under the pointer, which becomes currentTime.
    ASSERT_EQ(recorder->times.size(), 1u);
    const double offset = slider->contentOffset().x;
    // 08:00 is at 8 * 50 = 400. The whole 100 pt are not asked for, since a scroll view may use up
    // the first part of a drag before it moves.
    EXPECT_GT(offset, 400 + 50) << "dragged left by 100 pt: later";
    EXPECT_EQ(recorder->times[0], slider->as_getDateForOffset());
    EXPECT_EQ(slider->currentTime(), recorder->times[0]);
    slider->setCurrentTime(at(3));
    EXPECT_EQ(slider->contentOffset().x, offset);
    // The time set during the drag is dropped altogether: neither the offset nor currentTime takes
    // it, and it is not made up for later.
    EXPECT_EQ(slider->currentTime(), recorder->times[0]);
    // Only a host clears it.
    slider->setIsTimeDragging(false);
    EXPECT_EQ(heard, (std::vector<bool>{true, false}));
    slider->setCurrentTime(at(3));
    // Now the time is taken: 3 * 50 = 150.
    EXPECT_EQ(slider->contentOffset().x, 150);
    slider->removeIsTimeDraggingObserver(&key);
    slider->setIsTimeDragging(true);
    // Still the two calls from before, though the flag has just been set again.
    EXPECT_EQ(heard.size(), 2u);
}

// The pointer is part of the scrolled content, so its frame has to move by the offset to stand
// still on screen. At 333.5 it starts at 180.5 + 333.5 = 514.
TEST_F(SATimeSliderTest, ThePointerStaysInTheMiddleOfWhatShows) {
    for (double offset : {0.0, 333.5, 1200.0}) {
        slider->setContentOffset(CGPointMake(offset, 0));
        EXPECT_EQ(slider->tipImageView()->frame(), CGRectMake(375.0 / 2 - 7 + offset, 50, 14, 40));
    }
}

TEST_F(SATimeSliderTest, PinchStepsAndLevelChanges) {
    struct Case {
        const char* what;
        NSInteger startCode;
        double startStep;
        // The values the recognizer gives, one for each event. They count from the start of the
        // pinch, not from the event before.
        std::vector<double> scales;
        // The factor and the step expected at the end. They are compared with the shared zoom.
        int32_t a;
        double s;
    };
    // n values going up evenly: rising(3) is 1.01, 1.02, 1.03.
    auto rising = [](int n, double from = 1.01, double step = 0.01) {
        std::vector<double> scales;
        for (int i = 0; i < n; ++i) scales.push_back(from + i * step);
        return scales;
    };
    // An event that counts moves the step by 0.25. At factor 1, nineteen lead from 5 to 9.75 and
    // the twentieth starts factor 2 at 5. Factor 2 runs on to 14.75, and factor 6 again to 9.75.
    // In the reversal case 1.1, 1.2 and 1.25 count, as the others do not pass 1.2 by more than
    // 0.0001, so 5 becomes 5.75.
    const Case cases[] = {
        {"twenty spreading events cross into a = 2", 0, 5, rising(20), 2, 5},
        {"nineteen stop short of it", 0, 5, rising(19), 1, 9.75},
        {"a = 2 runs to 14.75 before a = 6", 1, 5, rising(40), 6, 5},
        {"a = 6 at 9.75 goes to a = 12", 2, 9.75, rising(1), 12, 5},
        {"a = 12 spreads no further", 3, 5, rising(10), 12, 5},
        {"a = 1 at 5 pinches no further", 0, 5, {0.99, 0.98, 0.9}, 1, 5},
        {"one pinch at a = 6, s = 5 reaches a = 2, s = 14.75", 2, 5, {0.99}, 2, 14.75},
        {"a = 12 pinched goes to a = 6, s = 9.75", 3, 5, {0.99}, 6, 9.75},
        {"a = 2 at 5 pinched goes to a = 1, s = 9.75", 1, 5, {0.99}, 1, 9.75},
        {"pinching steps down by 0.25", 1, 10, {0.99, 0.98, 0.97}, 2, 9.25},
        {"a reversal counts only past the previous extreme", 0, 5, {1.1, 1.2, 1.15, 1.19, 1.2, 1.20005, 1.25}, 1, 5.75},
        {"a step of 0.0001 or less is not a step", 0, 5, {1.1, 1.10005, 1.10009, 1.1002}, 1, 5.5},
        {"spreading above 1 never zooms out", 1, 8, {1.3, 1.2, 1.1}, 2, 8.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        slider->setStepSpace(c.startStep);
        slider->setScaleMinute(c.startCode);
        slider->setCurrentTime(at(13, 27, 41));
        // Emptied for each case, so that the count below belongs to this pinch.
        recorder->scales.clear();
        // The point is on the host to the right of the portrait ruler and below the landscape one,
        // so the pinch begins on neither slider.
        pinchThrough(CGPointMake(250, 250), c.scales);
        const SATimeSliderZoom& zoom = SATimeSliderZoom::landscape();
        EXPECT_EQ(zoom.scale, c.a);
        EXPECT_EQ(zoom.stepSpace, c.s);
        // The day grows without a jump where the factor changes: 9.75 * 1 * 240 = 2340 pt is
        // followed by 5 * 2 * 240 = 2400 pt, one step of 60 further.
        EXPECT_EQ(zoom.length, c.s * c.a * 240);
        EXPECT_EQ(slider->contentSize().width, 375 + zoom.length);
        EXPECT_EQ(slider->timeView()->frame().size.width, zoom.length + 60);
        // Goes back to 1 so that the next pinch, which starts counting from 1 again, is not
        // compared with this one's last value.
        EXPECT_EQ(slider->lastScale(), 1.0) << "the end of a pinch";
        EXPECT_EQ(slider->as_getDateForOffset(), at(13, 27, 41)) << "the time under the pointer stays";
        // A pinch is reported once at its end, also when it was at a limit and changed nothing.
        ASSERT_EQ(recorder->scales.size(), 1u);
        EXPECT_EQ(recorder->scales[0].first, SATimeSliderZoom::codeForScale(c.a));
        EXPECT_EQ(recorder->scales[0].second, c.s);
    }
}

TEST_F(SATimeSliderTest, ThePortraitZoomIsItsOwn) {
    // Sends the host's pinch to the portrait ruler.
    pinchPortrait = true;
    stand->setCurrentTime(at(9, 15, 30));
    pinchThrough(CGPointMake(250, 250), {1.01, 1.02, 1.03, 1.04});
    EXPECT_EQ(SATimeSliderZoom::portrait().stepSpace, 6);
    // The landscape zoom still has its starting step, so the four events, worth 4 * 0.25 = 1, went
    // to the portrait one alone.
    EXPECT_EQ(SATimeSliderZoom::landscape().stepSpace, 5);
    EXPECT_EQ(stand->contentSize().height, 200 + 6 * 240);
    EXPECT_EQ(stand->timeView()->frame().size.height, 6 * 240 + 60);
    ASSERT_EQ(recorder->scales.size(), 1u);
    EXPECT_EQ(recorder->scales[0], (std::pair<NSInteger, double>{0, 6}));
    // Half a second above the time's place reads it (time runs upwards).
    stand->setContentOffset(CGPointMake(0, stand->getCurrentOffset() - 6 * 240 / 86400.0 / 2));
    EXPECT_EQ(stand->as_getDateForOffset(), at(9, 15, 30));
}

// Landscape sliders share one zoom, and a new one sets it back to step 5 and factor 1. The first
// slider still has its offset from a day of 7.5 * 6 * 240 = 10800 pt, where 18:20:05 is at 8250.6.
// It has to adjust to 1200 pt before it reads, as that offset is past the new end.
TEST_F(SATimeSliderTest, ANewSliderResetsTheZoomAndTheOldOneFollowsItBeforeUse) {
    slider->setStepSpace(7.5);
    slider->setScaleMinute(2);
    slider->setCurrentTime(at(18, 20, 5));
    ASSERT_EQ(slider->contentSize().width, 375 + 7.5 * 6 * 240);
    auto second = NSAlloc<SATimeSliderView>();
    second->initWithFrame(CGRectMake(0, 0, 375, 90), true);
    EXPECT_EQ(SATimeSliderZoom::landscape().scale, 1);
    EXPECT_EQ(SATimeSliderZoom::landscape().stepSpace, 5);
    EXPECT_EQ(SATimeSliderZoom::landscape().length, 1200);
    // The old slider reads its time at the new length: the same time, not another one.
    EXPECT_EQ(slider->as_getDateForOffset(), at(18, 20, 5));
    // The reading above has already brought the content to the new length. The ruler's frame
    // follows with the next layout.
    EXPECT_EQ(slider->contentSize().width, 375 + 1200);
    window->layoutIfNeeded();
    EXPECT_EQ(slider->timeView()->frame().size.width, 1260);
    slider->setCurrentTime(at(6));
    // 6 of 24 hours on 1200 pt. At the old length it would have been 2700.
    EXPECT_EQ(slider->contentOffset().x, 300);
}

// Offset 1500 lies beyond the 1200 pt of the day. There is no time to report, so the slider goes
// back to currentTime, 10:00 at offset 500.
TEST_F(SATimeSliderTest, AScrollThatRestsOutsideTheDayReportsNothing) {
    slider->setCurrentTime(at(10));
    slider->setContentSize(CGSizeMake(375 + 2000, 90));  // stale, as a slider of another zoom would be
    slider->setContentOffset(CGPointMake(1500, 0));
    // Called directly, as the scroll view does when a throw has run out.
    slider->scrollViewDidEndDecelerating(*slider);
    EXPECT_TRUE(recorder->times.empty());
    EXPECT_EQ(slider->contentOffset().x, 500);
}

TEST_F(SATimeSliderTest, RecordsAreDrawnByKindOnTheBand) {
    using NimbravaTest::Pixel;
    const Pixel band{255, 74, 75, 91}, opaqueBlue{255, 70, 178, 255};
    const Pixel blueOnBand{255, 72, 126, 171}, orangeOnBand{255, 163, 95, 76};
    for (bool nimbrava : {false, true}) {
        SCOPED_TRACE(nimbrava ? "time-axis pages" : "cloud-protocol page");
        // The mode is fixed when the slider is made, so each pass needs a new one. The old one is
        // taken out first, or it would still be drawn in the same place.
        slider->removeFromSuperview();
        slider = NSAlloc<SATimeSliderView>();
        slider->initWithFrame(CGRectMake(0, 0, 375, 90), nimbrava);
        host->addSubview(slider);
        slider->setHisBlockArray({});
        window->layoutIfNeeded();
        EXPECT_TRUE(NimbravaTest::pixelAtPoint(window->snapshotBitmap(2), 230, 155).near(band)) << "no records: band only";
        slider->setHisBlockArray(aDay());
        auto picture = window->snapshotBitmap(2);
        // 00:30 to 01:30 "normal" lies at 212.5 to 262.5; 00:15 is bare band.
        EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 200, 155).near(band));
        // At offset 0 midnight is at x = 187.5, and an hour is 50 pt. So x = 230 is 42.5 pt or 51
        // minutes later, inside the record.
        EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 230, 155).near(nimbrava ? blueOnBand : opaqueBlue, 4))
            << NimbravaTest::pixelAtPoint(picture, 230, 155);
        slider->setCurrentTime(at(6, 15));  // the alarm from 06:00 to 06:30 around the pointer
        picture = window->snapshotBitmap(2);
        // x = 177 is just left of the pointer, which would cover the colour. It is 10.5 pt before
        // the middle, about 12 minutes, so it shows 06:02.
        EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 177, 155).near(orangeOnBand, 4)) << NimbravaTest::pixelAtPoint(picture, 177, 155);
        slider->setCurrentTime(at(12, 30));  // "motion": orange on the time-axis pages, blue on the other
        picture = window->snapshotBitmap(2);
        // 17.5 pt before the middle are 21 minutes, so this is 12:09.
        EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 170, 155).near(nimbrava ? orangeOnBand : opaqueBlue, 4))
            << NimbravaTest::pixelAtPoint(picture, 170, 155);
        savePicture(nimbrava ? "timeline_landscape_slider_nimbrava.png" : "timeline_landscape_slider.png");
    }
    // The portrait ruler: alarm orange, everything else blue, on its pale column.
    stand->setHisBlockArray(aDay());
    stand->setCurrentTime(at(0, 0, 0));
    auto picture = window->snapshotBitmap(2);
    // 40 pt above the reading line at 270 are 48 minutes later, inside the record that starts at
    // 00:30.
    EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 67, 230).near(Pixel{255, 70, 178, 255}));
    // 8 pt above the line is about 00:09, before the first record.
    EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 67, 262).near(Pixel{255, 237, 237, 239}, 4)) << "00:00 lies on the line at 270";
    stand->setCurrentTime(at(6, 15));
    picture = window->snapshotBitmap(2);
    EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 67, 270).near(Pixel{255, 255, 115, 61}));
}

// Each record lies at the seconds of its own day, also when a list runs from one day to another and back.
TEST_F(SATimeSliderTest, ARecordOfAnotherDayLiesAtTheTimeOfItsOwnDay) {
    using NimbravaTest::Pixel;
    const Pixel band{255, 74, 75, 91}, opaqueBlue{255, 70, 178, 255}, orangeOnBand{255, 163, 95, 76};
    auto yesterday = record("230000", "233000");
    // The helper gives a record of the test's own day, so start and end are overwritten whole to
    // move it to the day before.
    yesterday->startTime = "20240516230000";
    yesterday->endTime = "20240516233000";
    auto tomorrow = record("013000", "020000", "alarm");
    tomorrow->startTime = "20240518013000";
    tomorrow->endTime = "20240518020000";
    // The days are mixed on purpose. A slider that measured all records from one midnight, or from
    // that of the record before, would draw some of them in the wrong place.
    slider->setHisBlockArray({record("003000", "013000"), yesterday, record("060000", "063000", "alarm"), tomorrow,
                              record("120000", "130000")});
    // The pixel read lies about 12 minutes before the time set. 23:15 thus looks at 23:02, inside
    // the record of the day before, and 02:15 at 02:02, just after the next day's alarm has ended.
    const struct {
        int hour, minute;
        Pixel expected;
    } cases[] = {{23, 15, opaqueBlue}, {22, 45, band}, {6, 15, orangeOnBand}, {1, 45, orangeOnBand},
                 {2, 15, band}, {12, 30, opaqueBlue}, {3, 0, band}};
    for (const auto& c : cases) {
        slider->setCurrentTime(at(c.hour, c.minute));
        const auto picture = window->snapshotBitmap(2);
        EXPECT_TRUE(NimbravaTest::pixelAtPoint(picture, 177, 155).near(c.expected, 4))
            << c.hour << ":" << c.minute << " " << NimbravaTest::pixelAtPoint(picture, 177, 155);
    }
}

TEST_F(SATimeSliderTest, KeptLabelsMeasureAsStringDrawingAndAreLaidOutOnce) {
    SATimeSliderLabels labels(SATimeView::attributes());
    for (const char* text : {"00:00", "12:30", "24:00"}) {
        const NSTextLayout& label = labels.layout(text);
        // A kept layout must be as large as the same text measured for drawing, or the labels
        // would be placed by a wrong size.
        EXPECT_EQ(label.usedSize(), NSStringDrawing::sizeWithAttributes(text, SATimeView::attributes())) << text;
        // Compares addresses: equal content would not show that the layout was kept.
        EXPECT_EQ(&labels.layout(text), &label) << "the same layout again";
    }
}

// A list handed to several views is read once: the same texts in the same zone get the kept reading, another
// text or zone a new one; each record keeps the midnight of its own day, and one that does not read is left out.
TEST_F(SATimeSliderTest, AListIsReadOnceForEveryViewItIsHandedTo) {
    auto day = aDay();
    // Held until the end of the test, so its address cannot be given to another reading and the
    // comparisons of pointers below stay meaningful.
    const auto first = SATimeSliderRecordTimes::of(day);
    EXPECT_EQ(SATimeSliderRecordTimes::of(aDay()).get(), first.get()) << "other records of the same texts";
    ASSERT_EQ(first->entries().size(), day.size());
    EXPECT_EQ(first->entries()[0].times.start, at(0, 30).timeIntervalSince1970());
    EXPECT_EQ(first->entries()[0].times.startMidnight, at(0).timeIntervalSince1970());
    EXPECT_EQ(first->entries()[6].times.end, at(23, 59, 59).timeIntervalSince1970());
    // The record is changed in place. The list still holds the same objects, so only a comparison
    // of the texts can notice it.
    day[1]->endTime = "20240517070000";
    const auto changed = SATimeSliderRecordTimes::of(day);
    EXPECT_NE(changed.get(), first.get());
    EXPECT_EQ(changed->entries()[1].times.end, at(7).timeIntervalSince1970());
    auto yesterday = record("230000", "233000");
    yesterday->startTime = "20240516230000";
    auto across = record("233000", "013000");
    // Only the start is moved to the day before. The record runs over midnight, so its start and
    // its end are measured from different midnights.
    across->startTime = "20240516233000";
    const auto two = SATimeSliderRecordTimes::of({yesterday, across, nullptr, record("xx", "yy"), record("010000", "020000")});
    ASSERT_EQ(two->entries().size(), 3u);
    EXPECT_EQ(two->entries()[0].times.startMidnight, at(0).timeIntervalSince1970() - 86400);
    EXPECT_EQ(two->entries()[1].times.startMidnight, at(0).timeIntervalSince1970() - 86400);
    EXPECT_EQ(two->entries()[1].times.endMidnight, at(0).timeIntervalSince1970());
    // The null and the unreadable record are left out, but index still gives the place in the list
    // handed over, here 4 for the last of five.
    EXPECT_EQ(two->entries()[2].index, 4u);
    DateTest::ScopedDefaultTimeZone utc("UTC");
    const auto inUtc = SATimeSliderRecordTimes::of(day);
    EXPECT_NE(inUtc.get(), changed.get());
    // The records' texts name no zone. Read in UTC, the same text is a moment 8 hours later than
    // in the zone that at() uses.
    EXPECT_EQ(inUtc->entries()[0].times.start, at(0, 30).timeIntervalSince1970() + 8 * 3600);
    // The distance from midnight does not depend on the zone: 00:30 is 1800 seconds in both.
    EXPECT_EQ(inUtc->entries()[0].times.start - inUtc->entries()[0].times.startMidnight, 1800);
}

// At every scale, the alarm of 06:00 to 06:30 under both reading lines at 06:15 is drawn orange, on the band
// and on the pale column; without records both show only the band and the column there.
TEST_F(SATimeSliderTest, PicturesOfEveryScaleWithAndWithoutRecords) {
    using NimbravaTest::Pixel;
    const Pixel band{255, 74, 75, 91}, orangeOnBand{255, 163, 95, 76};
    const Pixel column{255, 237, 237, 239}, orange{255, 255, 115, 61};
    for (bool withRecords : {false, true}) {
        // The empty list is written with its full type because both sides of the conditional have
        // to be of the same type.
        slider->setHisBlockArray(withRecords ? aDay() : std::vector<SAVideoRecordFileModel::Ptr>{});
        stand->setHisBlockArray(withRecords ? aDay() : std::vector<SAVideoRecordFileModel::Ptr>{});
        for (NSInteger code : {0, 1, 2, 3}) {
            SCOPED_TRACE(std::to_string(code) + (withRecords ? " with records" : " empty"));
            // Factor 2 allows steps from 5 to 14.75, so code 1 is also shown with a step well
            // inside its range.
            slider->setStepSpace(code == 1 ? 10 : 5);
            slider->setScaleMinute(code);
            stand->setStepSpace(code == 1 ? 10 : 5);
            stand->setScaleMinute(code);
            slider->setCurrentTime(at(6, 15));
            stand->setCurrentTime(at(6, 15));
            savePicture("timeline_sliders_code" + std::to_string(code) + (withRecords ? "_records.png" : "_empty.png"));
            const auto picture = window->snapshotBitmap(2);
            // Just before the landscape line and on the portrait one.
            const Pixel landscape = NimbravaTest::pixelAtPoint(picture, 177, 155);
            const Pixel portrait = NimbravaTest::pixelAtPoint(picture, 67, 270);
            // The point is 10.5 pt before 06:15. That is 12.6 minutes at code 0 and about one
            // minute at code 3, so it stays between 06:00 and 06:30 at all four scales.
            EXPECT_TRUE(landscape.near(withRecords ? orangeOnBand : band, 4)) << landscape;
            EXPECT_TRUE(portrait.near(withRecords ? orange : column, 4)) << portrait;
        }
    }
}

}  // namespace
