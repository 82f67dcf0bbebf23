// The 24-hour time list of the file playback pages on the manual clock: the labels of each resolution, where a
// time of day lies under the marker, reading the marker while dragging and at the right end, the one choice
// 1.5 s after the last drag, pinching between the resolutions with partial builds, and which file a time picks.
#include <cairo.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UIKit/UIWindow.h"
#include "playback/SATimeListRulerView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

class SATimeListRulerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        ruler = NSAlloc<SATimeListRulerView>();
        ruler->initWithFrame(CGRectMake(0, 100, window->bounds().size.width, 200));
        ruler->playAtTimeBlock = [this](const std::string& time) { chosen.push_back(time); };
        window->addSubview(ruler);
        window->layoutIfNeeded();
    }
    void TearDown() override {
        ruler->removeFromSuperview();
        ruler.reset();
        KeyWindowTest::TearDown();
    }
    // A drag that ends with the ruler at an offset.
    void dragTo(CGFloat x) {
        ruler->timeScrollView()->setContentOffset(CGPointMake(x, 0));
        ruler->scrollViewDidEndDragging(*ruler->timeScrollView(), false);
    }
    // The labels the last build laid, in order.
    std::vector<std::string> labels() const {
        std::vector<std::string> texts;
        for (const auto& view : ruler->contentView()->subviews())
            if (auto label = std::dynamic_pointer_cast<UILabel>(view)) texts.push_back(label->text());
        return texts;
    }
    // One pinch: began and changed through the scales, then ended at the last.
    void pinch(const std::vector<CGFloat>& scales) {
        for (size_t i = 0; i < scales.size(); ++i)
            ruler->scaleTime(scales[i], i + 1 == scales.size() ? UIGestureRecognizerStateEnded : UIGestureRecognizerStateChanged);
    }
    void savePicture(const std::string& name) {
        window->layoutIfNeeded();
        auto picture = window->snapshotBitmap(2);
        cairo_surface_write_to_png(picture->surface(), NimbravaTest::artifactPath(name).c_str());
    }
    SATimeListRulerView::Ptr ruler;
    std::vector<std::string> chosen;
};

TEST(SATimeListRulerView, UnitLabelsOfEachResolution) {
    struct Case {
        NSInteger resolution, unit;
        const char* label;
    } cases[] = {
        {0, 0, "00:00"}, {0, 9, "09:00"}, {0, 10, "10:00"}, {0, 23, "23:00"}, {0, 24, "24:00"},
        {1, 1, "00:30"}, {1, 19, "09:30"}, {1, 20, "10:00"}, {1, 47, "23:30"}, {1, 48, "24:00"},
        {2, 1, "00:10"}, {2, 59, "09:50"}, {2, 60, "10:00"}, {2, 143, "23:50"}, {2, 144, "24:00"},
        {3, 1, "00:05"}, {3, 119, "09:55"}, {3, 120, "10:00"}, {3, 287, "23:55"}, {3, 288, "24:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(SATimeListRulerView::unitLabel(c.resolution, c.unit), c.label) << c.resolution << "/" << c.unit;
}

TEST(SATimeListRulerView, AFileIsChosenByTheLastStartBeforeTheTime) {
    const std::vector<std::string> begins{"08:00:00", "09:30:00", "13:25:00"};
    struct Case {
        const char* time;
        NSInteger index;
    } cases[] = {
        {"00:00:00", 0}, {"07:59:59", 0}, {"08:00:00", 0}, {"08:00:01", 0}, {"09:30:00", 0},
        {"09:30:01", 1}, {"13:25:00", 1}, {"13:25:01", 2}, {"23:59:59", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(SATimeListRulerView::fileIndexAtTime(c.time, begins), c.index) << c.time;
    EXPECT_EQ(SATimeListRulerView::fileIndexAtTime("12:00:00", {}), -1);
    // An unreadable start (empty) does not stop the scan after the first file.
    EXPECT_EQ(SATimeListRulerView::fileIndexAtTime("10:00:00", {"08:00:00", "", "09:00:00", "11:00:00"}), 2);
}

TEST(SATimeListRulerView, TheTimeOfADayTimeText) {
    EXPECT_EQ(SATimeListRulerView::returnHourTimeStrWithString("2024-05-01 13:25:00"), "13:25:00");
    for (const char* bad : {"", "2024-05-01", "2024-05-01 13:25:00 x", " 13:25:00", "2024-05-01 "})
        EXPECT_EQ(SATimeListRulerView::returnHourTimeStrWithString(bad), "") << bad;
    EXPECT_EQ(SATimeListRulerView::secondsOfTime("13:25:00"), 13 * 3600 + 25 * 60);
    for (const char* bad : {"", "25:00:00", "1:2:3", "13:25:00x", "ab:cd:ef"}) EXPECT_EQ(SATimeListRulerView::secondsOfTime(bad), 0) << bad;
}

TEST_F(SATimeListRulerTest, StartsOnTheHoursAtMidnight) {
    EXPECT_EQ(ruler->currentTimeState(), 0);
    EXPECT_EQ(ruler->timeNum(), 24);
    EXPECT_EQ(ruler->timeStr(), "00:00:00");
    EXPECT_EQ(ruler->timeLabel()->text(), "00:00:00");
    EXPECT_EQ(ruler->dateStr().size(), 10u);
    EXPECT_EQ(labels().size(), 25u);
    EXPECT_EQ(labels().front(), "00:00");
    EXPECT_EQ(labels().back(), "24:00");
    EXPECT_EQ(ruler->timeScrollView()->contentSize().width, window->bounds().size.width + 1200);
    EXPECT_FALSE(ruler->timeSlider()->isUserInteractionEnabled());
    EXPECT_FLOAT_EQ(ruler->timeSlider()->value(), 43200);
    EXPECT_EQ(ruler->viewForZoomingInScrollView(*ruler->timeScrollView()), nullptr) << "the list never zooms";
}

// A file that starts at 13:25 puts 13:25:00 under the marker at every resolution, and the picture of each.
TEST_F(SATimeListRulerTest, AFilesStartLiesUnderTheMarkerAtEveryResolution) {
    ruler->updateTimeViewDate("2024-05-01", "13:25:00", true);
    const std::vector<std::vector<CGFloat>> pinches{{1.5, 2.2}, {1.5, 2.2}, {1.5, 2.2}};
    for (NSInteger resolution = 0; resolution <= 3; ++resolution) {
        SCOPED_TRACE(resolution);
        ASSERT_EQ(ruler->currentTimeState(), resolution);
        EXPECT_EQ(ruler->timeNum(), SATimeListRulerView::unitCount(resolution));
        const CGFloat x = ruler->timeScrollView()->contentOffset().x;
        EXPECT_NEAR(x, (13 * 3600 + 25 * 60) / 86400.0 * ruler->timeLabelTotalWidth(), 0.01);
        EXPECT_EQ(ruler->timeLabel()->text(), "13:25:00");
        EXPECT_EQ(ruler->dateStr(), "2024-05-01");
        // Reading the marker back gives the same time.
        ruler->scrollViewDidScroll(*ruler->timeScrollView());
        EXPECT_NEAR(SATimeListRulerView::secondsOfTime(ruler->timeStr()), 13 * 3600 + 25 * 60, 1);
        savePicture("hotspot_file_ruler_resolution" + std::to_string(resolution) + ".png");
        if (resolution < 3) pinch(pinches[size_t(resolution)]);
        ruler->updateTimeViewDate("2024-05-01", "13:25:00", true);
    }
    EXPECT_EQ(labels().size(), 289u) << "the whole five-minute ruler after the gesture";
}

TEST_F(SATimeListRulerTest, DraggingReadsTheMarkerAndTheRightEndIsTheDaysEnd) {
    const CGFloat total = ruler->timeLabelTotalWidth();
    ruler->timeScrollView()->setContentOffset(CGPointMake(total / 2, 0));
    EXPECT_EQ(ruler->timeStr(), "12:00:00");
    EXPECT_EQ(ruler->timeLabel()->text(), "12:00:00");
    dragTo(total);
    EXPECT_EQ(ruler->timeLabel()->text(), "24:00:00");
    EXPECT_EQ(ruler->timeStr(), "23:59:59");
    loop->advance(1.6);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], "23:59:59");
}

// Two drags within 1.5 s choose once, by where the second ended.
TEST_F(SATimeListRulerTest, QuickDragsChooseOnceByTheLast) {
    const CGFloat total = ruler->timeLabelTotalWidth();
    dragTo(total / 4);
    loop->advance(1);
    dragTo(total * 3 / 4);
    loop->advance(1.4);
    EXPECT_TRUE(chosen.empty()) << "1.5 s from the second drag";
    loop->advance(0.2);
    ASSERT_EQ(chosen.size(), 1u);
    EXPECT_EQ(chosen[0], "18:00:00");
    loop->advance(3);
    EXPECT_EQ(chosen.size(), 1u);
}

TEST_F(SATimeListRulerTest, PinchingChangesTheResolutionAndBuildsOnlyAroundTheCentreWhileMoving) {
    ruler->updateTimeViewDate("2024-05-01", "13:25:00", true);
    // Within the hour level the units widen and only the 11 around 13:00 are laid.
    ruler->scaleTime(1.5, UIGestureRecognizerStateChanged);
    EXPECT_EQ(ruler->currentTimeState(), 0);
    EXPECT_FLOAT_EQ(ruler->timeLabelWidth(), 75);
    EXPECT_EQ(ruler->builtUnits(), 11);
    EXPECT_EQ(labels().front(), "08:00");
    EXPECT_FALSE(ruler->refreshTime()) << "the label is not rewritten while pinching";
    // Past level 2: half hours, the label of unit 1 reads 00:30.
    ruler->scaleTime(2.2, UIGestureRecognizerStateEnded);
    EXPECT_EQ(ruler->currentTimeState(), 1);
    EXPECT_EQ(ruler->timeNum(), 48);
    EXPECT_EQ(labels()[1], "00:30");
    EXPECT_FLOAT_EQ(ruler->scaleNow(), 2.2f);
    EXPECT_TRUE(ruler->refreshTime());
    EXPECT_EQ(ruler->timeLabel()->text(), "13:25:00");
    // Back below level 2: hours again.
    pinch({0.9, 0.5});
    EXPECT_EQ(ruler->currentTimeState(), 0);
    EXPECT_EQ(ruler->timeNum(), 24);
    EXPECT_EQ(labels()[1], "01:00");
    EXPECT_FLOAT_EQ(ruler->scaleNow(), 1.7f);
    // At the bottom the level stays 1.
    pinch({0.5, 0.2});
    EXPECT_FLOAT_EQ(ruler->scaleNow(), 1);
    EXPECT_EQ(ruler->timeNum(), 24);
    // Up through ten minutes to five minutes, and the level is held to 4.
    pinch({1.5, 2.5, 3.5, 4.5});
    EXPECT_EQ(ruler->currentTimeState(), 3);
    EXPECT_EQ(ruler->timeNum(), 288);
    EXPECT_FLOAT_EQ(ruler->scaleNow(), 4);
    EXPECT_EQ(labels()[1], "00:05");
    // The position follows the time through every build.
    EXPECT_NEAR(ruler->timeScrollView()->contentOffset().x, (13 * 3600 + 25 * 60) / 86400.0 * ruler->timeLabelTotalWidth(), 0.01);
}

TEST_F(SATimeListRulerTest, APinchBetweenTenAndFiveMinutesRebuildsAroundTheTenMinutes) {
    ruler->updateTimeViewDate("2024-05-01", "13:25:00", true);
    pinch({1.5, 2.5, 3.2});
    ASSERT_EQ(ruler->currentTimeState(), 2);
    ruler->scaleTime(1.5, UIGestureRecognizerStateChanged);  // level 3.7: still ten minutes, wider
    EXPECT_EQ(ruler->currentTimeState(), 2);
    EXPECT_EQ(ruler->builtUnits(), 11);
    // Around unit 13 x 6 + 2 (13:20): units 75 to 85, 12:30 to 14:10.
    EXPECT_EQ(labels().front(), "12:30");
    EXPECT_EQ(labels().back(), "14:10");
    ruler->scaleTime(1.5, UIGestureRecognizerStateEnded);
}

}  // namespace
