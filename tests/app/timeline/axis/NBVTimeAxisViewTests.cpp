// The day ruler of the time-axis pages: labels of each level, where a time lies, pinch sequences (spread and
// back), the lines drawn while pinching, the last-record rule and the block colours, with pictures of the
// three levels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "AxisTestSupport.h"
#include "timeline/NBVTimeAxisView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

using namespace NimbravaTest;

// Puts a live time axis, 88 points high, into a key window and checks its geometry after a time, a
// pinch or a set of records. scaleTime() receives the pinch events, setDataArr() the records, and
// redraw() forces the rebuild that makes a new strip. The tests then read labels, tick layers and
// block layers from that strip, or the scroll offset. One mapping links them: an offset of seconds
// / 86400 x scrollRange() puts that time under the centre. lastScale() carries over from one
// finished pinch to the next, so the order of pinches within a test matters.
class NBVTimeAxisViewTest : public KeyWindowTest<RunLoopTest> {
protected:
    // Being a member, the zone is set before SetUp() runs and outlives TearDown(), so no step of a
    // test depends on the machine's own time zone.
    DateTest::ScopedDefaultTimeZone zone{"Asia/Shanghai"};
    void SetUp() override {
        // The base has to run first, because the axis takes its width from the window. That width
        // of 375 gives the base space of 6 and the half width of 187.5 that later numbers rest on.
        KeyWindowTest::SetUp();
        axis = NSAlloc<NBVTimeAxisView>();
        axis->init();
        axis->setFrame(CGRectMake(0, 200, window->bounds().size.width, 88));
        window->addSubview(axis);
        redraw();
    }
    void TearDown() override {
        axis->removeFromSuperview();
        axis.reset();
        KeyWindowTest::TearDown();
    }
    void redraw() {
        // Marking the view is not enough by itself: the layout pass on the next line carries out
        // the rebuild, so the new strip can be read as soon as this returns.
        axis->setNeedsDisplay();
        window->layoutIfNeeded();
    }
    // One pinch: changed events through the scales, the last one ended unless told otherwise.
    void pinch(const std::vector<double>& scales, bool lift = true) {
        // The scales are totals since the fingers went down, not factors between events, just as a
        // pinch recogniser reports them. From lastScale 1, {1.5, 2.5} therefore ends at 1 + 2.5 -
        // 1 = 2.5 and not at a product of the two.
        for (size_t i = 0; i < scales.size(); ++i) {
            const bool last = i + 1 == scales.size();
            axis->scaleTime(scales[i], last && lift ? UIGestureRecognizerStateEnded : UIGestureRecognizerStateChanged);
            window->layoutIfNeeded();
        }
    }
    // The unit of the expected spaces in the pinch table: 6 points on this 375-point window.
    double b() const { return axis->baseSpace(); }
    NBVTimeAxisView::Ptr axis;
};

TEST_F(NBVTimeAxisViewTest, CreationState) {
    EXPECT_EQ(axis->lineCount(), 241);
    EXPECT_DOUBLE_EQ(axis->lineSpace(), 6) << "375 x 12 / 750";
    EXPECT_DOUBLE_EQ(axis->lastScale(), 1);
    EXPECT_FALSE(axis->isScaling());
    EXPECT_DOUBLE_EQ(axis->width(), 375);
    EXPECT_FALSE(axis->showsHorizontalScrollIndicator());
    EXPECT_FALSE(axis->bounces());
    EXPECT_TRUE(axis->dataArr().empty());
    EXPECT_EQ(axis->timeStr().value_or("nil"), "00:00:00") << "the first rebuild centres nil as midnight";
    // Strip and content geometry of the data model.
    const double strip = 187.5 + 6 * 240 + 0.5 * 241;
    EXPECT_DOUBLE_EQ(axis->listView()->frame().size.width, strip);
    // Half a width lies before the first line and another half after the last, so either midnight
    // can reach the centre. Here the strip is 187.5 + 1440 + 120.5 = 1748 and the content 1935.5.
    EXPECT_DOUBLE_EQ(axis->contentSize().width, strip - 187.5 + 375);
    // This leaves 1935.5 - 375 = 1560.5 points of scrolling for the whole day.
    EXPECT_DOUBLE_EQ(axis->scrollRange(), axis->contentSize().width - 375);
}

TEST_F(NBVTimeAxisViewTest, TimesLieUnderTheCentre) {
    struct Case {
        std::optional<std::string> time;
        double seconds;
    } cases[] = {{"00:00:00", 0}, {std::nullopt, 0}, {"12:00:00", 43200}, {"10:00:00", 36000}, {"23:59:59", 86399}};
    for (const auto& c : cases) {
        axis->upDateTimeAxisViewLineAndTimeWithTime(c.time);
        // A missing time reads back as midnight, the same as an explicit 00:00:00.
        EXPECT_EQ(axis->timeStr().value_or("nil"), c.time.value_or("00:00:00"));
        EXPECT_NEAR(axis->contentOffset().x, c.seconds / 86400 * axis->scrollRange(), 1e-6) << c.time.value_or("nil");
    }
    EXPECT_LT(axis->contentOffset().x, axis->scrollRange()) << "23:59:59 lies just before the end";
    // At 12:00 the noon line (E = 120) stands under the view's centre within half a point.
    axis->upDateTimeAxisViewLineAndTimeWithTime("12:00:00");
    const double noonLine = 187.5 + 120 * 6.5;
    // The offset is half of 1560.5, or 780.25, so the centre lies at 967.75 while the line is at
    // 967.5. The quarter point comes from the range counting 241 line widths but only 240 gaps.
    EXPECT_NEAR(axis->contentOffset().x + 187.5, noonLine, 0.5);
}

TEST_F(NBVTimeAxisViewTest, LabelsOfEachLevel) {
    auto labels = stripLabels(*axis->listView());
    ASSERT_EQ(labels.size(), 25u);
    EXPECT_EQ(labels[0], "00:00");
    EXPECT_EQ(labels[1], "01:00");
    EXPECT_EQ(labels[23], "23:00");
    EXPECT_EQ(labels[24], "00:00") << "24:00 reads 00:00";
    saveWindow(*window, "time_axis_241.png");

    pinch({1.5, 2.5});  // 721 lines
    ASSERT_EQ(axis->lineCount(), 721);
    labels = stripLabels(*axis->listView());
    // Every tenth line has a label at each level: 240 / 10 + 1 = 25 at first, 720 / 10 + 1 = 73
    // here and 1440 / 10 + 1 = 145 at the finest. A line stands for 6, 2 and 1 minutes in turn.
    ASSERT_EQ(labels.size(), 73u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 5),
              (std::vector<std::string>{"00:00", "00:20", "00:40", "01:00", "01:20"}));
    EXPECT_EQ(labels.back(), "00:00");
    axis->upDateTimeAxisViewLineAndTimeWithTime("12:00:00");
    saveWindow(*window, "time_axis_721.png");

    pinch({1.2});  // t 2.7: still 721
    pinch({1.4});  // t 3.1 reaches 1441
    ASSERT_EQ(axis->lineCount(), 1441);
    labels = stripLabels(*axis->listView());
    ASSERT_EQ(labels.size(), 145u);
    EXPECT_EQ(std::vector<std::string>(labels.begin(), labels.begin() + 7),
              (std::vector<std::string>{"00:00", "00:10", "00:20", "00:30", "00:40", "00:50", "01:00"}));
    EXPECT_EQ(labels[141], "23:30");
    EXPECT_EQ(labels.back(), "00:00");
    saveWindow(*window, "time_axis_1441.png");
    // Label placement: centred on its line, 34/750 of the screen down, 10 high, 9-pt tick-coloured text.
    for (const auto& view : axis->listView()->subviews()) {
        auto label = std::dynamic_pointer_cast<UILabel>(view);
        if (!label || label->text() != "01:00") continue;
        const double x = 187.5 + 60 * (axis->lineSpace() + 0.5);
        EXPECT_NEAR(CGRectGetMidX(label->frame()), x, 1e-6);
        EXPECT_DOUBLE_EQ(label->frame().origin.y, 17);
        EXPECT_DOUBLE_EQ(label->frame().size.height, 10);
        EXPECT_DOUBLE_EQ(label->font()->pointSize(), 9);
        const auto colour = label->textColor()->CGColor();
        EXPECT_NEAR(colour.red * 255, 158, 0.5);
        EXPECT_NEAR(colour.blue * 255, 181, 0.5);
    }
}

TEST_F(NBVTimeAxisViewTest, TickLengthsAndOneLayerALine) {
    size_t lines = 0, longOnes = 0;
    for (const auto& layer : axis->listView()->layer()->sublayers()) {
        auto shape = std::dynamic_pointer_cast<CAShapeLayer>(layer);
        // Ticks are stroked shapes without a fill, whereas recording blocks are filled, so the
        // fill colour is what tells the two apart in the same layer list.
        if (!shape || shape->fillColor()) continue;
        ++lines;
        EXPECT_DOUBLE_EQ(shape->lineWidth(), 0.5);
        const double length = shape->path()->boundingBox().size.height;
        EXPECT_TRUE(length == 15 || length == 10) << length;
        longOnes += length == 15;
    }
    EXPECT_EQ(lines, 241u);
    // 240 / 5 + 1 = 49, as both end lines are long.
    EXPECT_EQ(longOnes, 49u) << "every fifth line of 0 ... 240";
}

TEST_F(NBVTimeAxisViewTest, PinchSequences) {
    struct Step {
        std::vector<double> scales;
        bool lift;
        int lines;
        double spaceInB, lastScale;
        bool scaling;
    };
    // Each row continues from the row before.
    const std::vector<Step> steps{
        {{1.5}, false, 241, 1.5, 1, true},
        {{1.5, 2.5}, false, 721, 1.5, 1, true},
        {{1.5, 2.5, 3.2}, true, 1441, 1, 3, false},
        {{0.7}, false, 721, 1.7, 3, true},        // t 2.7 closing from 1441
        {{0.7, 0.4}, true, 721, 1.4, 2.4, false},  // t 2.4
        {{0.5}, true, 241, 1.9, 1.9, false},       // t 1.9 drops to 241
    };
    // Each event gives t = lastScale + scale - 1, and lastScale moves only when the pinch ends.
    // Row 3 starts from 3, so 0.7 gives 2.7: 721 lines at 1.7 b, since the space starts again from
    // b at each level. Row 2 reaches 3.2 but is held at 3, which is 1441 lines at 1 b.
    for (size_t i = 0; i < steps.size(); ++i) {
        const auto& step = steps[i];
        pinch(step.scales, step.lift);
        EXPECT_EQ(axis->lineCount(), step.lines) << "row " << i;
        EXPECT_NEAR(axis->lineSpace(), step.spaceInB * b(), 1e-9) << "row " << i;
        EXPECT_NEAR(axis->lastScale(), step.lastScale, 1e-9) << "row " << i;
        EXPECT_EQ(axis->isScaling(), step.scaling) << "row " << i;
    }
    // Spreading past a level and back within one pinch keeps the higher level.
    pinch({0.1});  // closes below 1: reset at once
    EXPECT_EQ(axis->lineCount(), 241);
    EXPECT_DOUBLE_EQ(axis->lineSpace(), b());
    EXPECT_DOUBLE_EQ(axis->lastScale(), 1);
    EXPECT_FALSE(axis->isScaling());
    pinch({1.5, 2.5, 1.5});
    // The last event brings t back to 1.5, yet 721 lines stay because the scale is still above 1.
    // In row 5 of the table the scale was 0.5, and a t of 1.9 did drop to 241.
    EXPECT_EQ(axis->lineCount(), 721);
    EXPECT_NEAR(axis->lineSpace(), 1.5 * b(), 1e-9);
    EXPECT_NEAR(axis->lastScale(), 1.5, 1e-9);
    // A cancelled pinch commits nothing.
    axis->scaleTime(1.3, UIGestureRecognizerStateCancelled);
    EXPECT_NEAR(axis->lastScale(), 1.5, 1e-9);
}

TEST_F(NBVTimeAxisViewTest, ZoomKeepsTheTimeUnderTheCentre) {
    axis->upDateTimeAxisViewLineAndTimeWithTime("15:30:00");
    pinch({1.5, 2.5, 3.4});
    // 15:30 is 55800 seconds, about 1007.8 points into the first range of 1560.5. The zoom widens
    // the range, so the offset has to move to the same fraction of the new one; keeping the old
    // offset would show a much earlier time.
    EXPECT_NEAR(axis->contentOffset().x, 55800.0 / 86400 * axis->scrollRange(), 1e-6);
    EXPECT_EQ(axis->timeStr().value_or(""), "15:30:00");
}

TEST_F(NBVTimeAxisViewTest, OnlyTheWindowIsDrawnWhilePinching) {
    axis->setDataArr({axisRecord("010000", "020000"), axisRecord("100000", "103000"), axisRecord("130000", "131000", "alarm"),
                      axisRecord("200000", "210000")});
    axis->upDateTimeAxisViewLineAndTimeWithTime("12:00:00");
    redraw();
    EXPECT_EQ(axis->builtLines(), 241);
    EXPECT_EQ(axis->builtBlocks(), 4);
    pinch({1.5}, false);  // 241 lines at 9 pt: d = 6 x 60 x 187.5 / 9 = 7500 s, 09:55 to 14:05
    const auto [first, last] = axis->scalingWindowLines();
    EXPECT_EQ(first, 90);
    EXPECT_EQ(last, 150);
    EXPECT_EQ(axis->builtLines(), 61);
    EXPECT_EQ(stripLabels(*axis->listView()).front(), "09:00");
    EXPECT_EQ(stripLabels(*axis->listView()).back(), "15:00");
    EXPECT_EQ(axis->builtBlocks(), 2) << "only the records that touch the window";
    // Near midnight the window reaches over the day's edges.
    axis->upDateTimeAxisViewLineAndTimeWithTime("00:10:00");
    pinch({1.5}, false);
    // Ten past midnight less 7500 seconds would fall on the day before, so the first line is held
    // at 0.
    EXPECT_EQ(axis->scalingWindowLines().first, 0);
    axis->upDateTimeAxisViewLineAndTimeWithTime("23:50:00");
    pinch({1.5}, false);
    // 23:50 plus 7500 seconds passes midnight, so the last line is held at 240.
    EXPECT_EQ(axis->scalingWindowLines().second, 240);
    // Lifting the fingers rebuilds the whole strip.
    pinch({1.5});
    EXPECT_EQ(axis->builtLines(), 241);
    EXPECT_EQ(axis->builtBlocks(), 4);
}

TEST_F(NBVTimeAxisViewTest, LastRecordRuleAndColours) {
    const double range = axis->scrollRange();
    struct Case {
        std::vector<SANimbravaPlaybackFile_Records_Model::Ptr> records;
        std::vector<std::pair<double, double>> blocks;  // seconds
    } cases[] = {
        {{axisRecord("230000", "010000")}, {{82800, 86399}}},
        {{axisRecord("230000", "010000"), axisRecord("233000", "234000")}, {{84600, 85200}}},
        {{axisRecord("080000", "090000"), axisRecord("220000", "240000")}, {{28800, 32400}, {79200, 86399}}},
        {{axisRecord("080000", "090000"), axisRecord("220000", "250000")}, {{28800, 32400}, {79200, 86399}}},
        {{}, {}},
    };
    // A record that ends before it begins runs over midnight. As the last record it is drawn to
    // 23:59:59, second 86399; with another record after it, it gets no block at all. Ends of 24:00
    // and 25:00 in the last record are cut to 86399 too.
    for (const auto& c : cases) {
        axis->setDataArr(c.records);
        redraw();
        const auto blocks = stripBlocks(*axis->listView());
        // Stops the test on a wrong count, since the loop below indexes both lists with the same
        // i.
        ASSERT_EQ(blocks.size(), c.blocks.size());
        for (size_t i = 0; i < blocks.size(); ++i) {
            const CGRect box = blocks[i]->path()->boundingBox();
            // Blocks use the same scale as the scroll offset, shifted by the leading half width.
            // 23:00 lies at 82800 / 86400 x 1560.5 + 187.5, about 1682.98.
            EXPECT_NEAR(box.origin.x, c.blocks[i].first / 86400 * range + 187.5, 1e-6);
            EXPECT_NEAR(box.size.width, (c.blocks[i].second - c.blocks[i].first) / 86400 * range, 1e-6);
            EXPECT_DOUBLE_EQ(box.size.height, 40);
            EXPECT_DOUBLE_EQ(CGRectGetMaxY(box), 88) << "along the bottom edge";
        }
    }
    // Ticks lie over the blocks: blocks are the first sublayers.
    axis->setDataArr({axisRecord("010000", "020000")});
    redraw();
    EXPECT_TRUE(std::dynamic_pointer_cast<CAShapeLayer>(axis->listView()->layer()->sublayers().front())->fillColor());

    const std::vector<std::string> types{"normal", "time", "motion", "alarm", "unknown"};
    NBVTimeAxisView::Records records;
    for (size_t i = 0; i < types.size(); ++i) {
        // Gives the hours 01 to 05, each with a half-hour record, so the blocks do not overlap and
        // block i belongs to types[i].
        const std::string hour = (i < 5 ? "0" : "") + std::to_string(i + 1);
        records.push_back(axisRecord(hour + "0000", hour + "3000", types[i]));
    }
    axis->setDataArr(records);
    redraw();
    const auto blocks = stripBlocks(*axis->listView());
    ASSERT_EQ(blocks.size(), 5u);
    const auto blue = blocks[0]->fillColor().value();
    EXPECT_NEAR(blue.red * 255, 70, 0.5);
    EXPECT_NEAR(blue.green * 255, 178, 0.5);
    EXPECT_NEAR(blue.blue * 255, 255, 0.5);
    // Only "normal" is blue. A type the view does not know, such as "unknown", falls in with the
    // alarms and turns orange.
    for (size_t i = 1; i < blocks.size(); ++i) {
        const auto orange = blocks[i]->fillColor().value();
        EXPECT_NEAR(orange.red * 255, 0xFF, 0.5) << types[i];
        EXPECT_NEAR(orange.green * 255, 0x73, 0.5) << types[i];
        EXPECT_NEAR(orange.blue * 255, 0x3D, 0.5) << types[i];
    }
}

TEST_F(NBVTimeAxisViewTest, RecordsThatDoNotReadAreLeftOut) {
    auto broken = NSNew<SANimbravaPlaybackFile_Records_Model>();
    broken->begintimeStr = "ab";
    auto shortText = NSNew<SANimbravaPlaybackFile_Records_Model>();
    shortText->begintimeStr = "1000";
    shortText->endTimeStr = "1200";
    // The unreadable record stands both in the middle and at the end, so the last-record rule
    // meets it as well. Four-digit times do not count as times either, which leaves one block.
    axis->setDataArr({axisRecord("010000", "020000"), nullptr, broken, shortText, broken});
    redraw();
    EXPECT_EQ(axis->builtBlocks(), 1);
}

TEST_F(NBVTimeAxisViewTest, EveryRebuildReplacesTheStrip) {
    // Holding the old strip keeps its memory in use, so the new one cannot get the same address
    // and the comparison below is meaningful.
    auto before = axis->listView();
    redraw();
    EXPECT_NE(axis->listView(), before);
    EXPECT_FALSE(before->superview());
    size_t strips = 0;
    for (const auto& view : axis->subviews()) strips += view == axis->listView();
    EXPECT_EQ(strips, 1u);
}

TEST_F(NBVTimeAxisViewTest, ARealPinchZooms) {
    // The middle of the axis, which covers 200 to 288 down the window, so both fingers land on it.
    const CGPoint centre = CGPointMake(187.5, 244);
    auto place = [&](double distance) {
        return std::vector<std::pair<int, CGPoint>>{{0, CGPointMake(centre.x - distance / 2, centre.y)},
                                                    {1, CGPointMake(centre.x + distance / 2, centre.y)}};
    };
    input->touchesDown(place(100));
    loop->advance(0.02);
    for (double d : {110.0, 150.0, 250.0}) {
        input->touchesMove(place(d));
        loop->advance(0.02);
    }
    input->touchesUp({0, 1});
    loop->runUntilIdle();
    EXPECT_EQ(axis->lineCount(), 721);
    // From 100 to 250 points is a scale of 2.5. Measured from the first move at 110 it would still
    // be 2.27, so the bound holds for either starting distance.
    EXPECT_GT(axis->lastScale(), 2);
    EXPECT_FALSE(axis->isScaling());
}

}  // namespace
