// The cloud recorder's strip of level bars: its base line, one bar layer added per redraw while recording at
// the place the page's offset brings under the centre marker, every bar darkened once recorded, the bar at
// the playback position lit while playing, and nothing repainted or added by anything but a redraw.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "UIKit/UIEventInjector.h"
#include "UIKit/UIScreen.h"
#include "alarm/sounds/SASoundWaveView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

using NimbravaTest::KeyWindowTest;
using NimbravaTest::Pixel;
using NimbravaTest::RunLoopTest;

// As the cloud recorder lays it out on a 375-point screen.
const CGRect kStripFrame = CGRectMake(0, 200, 375, 100);
// 319 parts of 750 of the short side: where the newest bar stands in the visible strip.
constexpr double kMarker = 159.5;

const Pixel kRecording{255, 70, 178, 255};
const Pixel kPlaying{255, 70, 233, 255};

struct Bar {
    double x, top, bottom;
};

// The vertical segment a bar strokes.
std::optional<Bar> barOf(const CAShapeLayer& layer) {
    if (!layer.path()) return std::nullopt;
    const auto& elements = layer.path()->elements();
    if (elements.size() != 2 || elements[0].type != kCGPathElementMoveToPoint ||
        elements[1].type != kCGPathElementAddLineToPoint || elements[0].points[0].x != elements[1].points[0].x)
        return std::nullopt;
    return Bar{elements[0].points[0].x, elements[0].points[0].y, elements[1].points[0].y};
}

bool strokedIn(const CAShapeLayer& layer, const Pixel& colour) {
    const auto& stroke = layer.strokeColor();
    if (!stroke) return false;
    return Pixel{int(std::lround(stroke->alpha * 255)), int(std::lround(stroke->red * 255)),
                 int(std::lround(stroke->green * 255)), int(std::lround(stroke->blue * 255))} == colour;
}

class RecordingBarStripTest : public KeyWindowTest<RunLoopTest> {
protected:
    SASoundWaveView::Ptr shownStrip() {
        auto strip = SASoundWaveView::viewWithFrame(kStripFrame);
        strip->setContentSize(CGSizeMake(10000, 100));
        window->addSubview(strip);
        window->layoutIfNeeded();
        return strip;
    }
    // One sample as the page feeds it: the count and height, a redraw, the offset under the marker.
    void record(const SASoundWaveView::Ptr& strip, float height) {
        strip->setAllCount(strip->allCount() + 1);
        strip->setSoundHeight(height);
        strip->setNeedsDisplay();
        strip->setContentOffset(CGPointMake(3 * strip->allCount(), 0));
        window->layoutIfNeeded();
    }
    void redraw(const SASoundWaveView::Ptr& strip) {
        strip->setNeedsDisplay();
        window->layoutIfNeeded();
        // A bar's colour change fades in as a layer's does.
        UIEventInjector::advance(0.3);
    }
    std::vector<int> litBars(const SASoundWaveView::Ptr& strip) {
        std::vector<int> lit;
        for (size_t i = 0; i < strip->layerArray().size(); ++i)
            if (strokedIn(*strip->layerArray()[i], kPlaying)) lit.push_back(int(i) + 1);
        return lit;
    }
    Pixel at(CGFloat x, CGFloat y) { return windowPixel(kStripFrame.origin.x + x, kStripFrame.origin.y + y); }
};

TEST_F(RecordingBarStripTest, CreationLaysTheBaseLineAndWaitsToRecord) {
    auto strip = SASoundWaveView::viewWithFrame(kStripFrame);
    ASSERT_TRUE(strip->lineView());
    EXPECT_EQ(strip->lineView()->superview(), strip);
    // One base line, whichever initialiser ran.
    for (const auto& strip : {SASoundWaveView::viewWithFrame(kStripFrame), NSNew<SASoundWaveView>()}) {
        const auto& views = strip->subviews();
        EXPECT_EQ(std::count_if(views.begin(), views.end(), [](const UIView::Ptr& v) { return v->frame().size.width == 1000; }), 1);
    }
    // 2 parts of 750 of the 375-point short side high, at half the strip's height.
    EXPECT_TRUE(CGRectEqualToRect(strip->lineView()->frame(), CGRectMake(0, 50, 1000, 1)));
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(strip->lineView()->backgroundColor()->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(r * 255, 237, 1e-9);
    EXPECT_NEAR(g * 255, 237, 1e-9);
    EXPECT_NEAR(b * 255, 238, 1e-9);
    EXPECT_FALSE(strip->isScrollEnabled());
    EXPECT_TRUE(strip->clipsToBounds());
    EXPECT_EQ(strip->isRecord(), 1);
    EXPECT_EQ(strip->allCount(), 0);
    EXPECT_TRUE(strip->layerArray().empty());
}

TEST_F(RecordingBarStripTest, EachRedrawWhileRecordingAddsOneBarCentredAtItsSample) {
    auto strip = shownStrip();
    const float heights[] = {40, 0, 100, 12.5f};
    for (const float height : heights) record(strip, height);
    ASSERT_EQ(strip->layerArray().size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& bar = strip->layerArray()[i];
        EXPECT_EQ(bar->superlayer(), strip->layer()) << i;
        const auto segment = barOf(*bar);
        ASSERT_TRUE(segment) << i;
        EXPECT_DOUBLE_EQ(segment->x, kMarker + 3.0 * double(i + 1)) << i;
        EXPECT_DOUBLE_EQ(segment->top, (100 - heights[i]) / 2) << i;
        EXPECT_DOUBLE_EQ(segment->bottom - segment->top, heights[i]) << i;
        EXPECT_DOUBLE_EQ(bar->lineWidth(), 1) << i;
        EXPECT_TRUE(strokedIn(*bar, kRecording)) << i;
    }
    // A silent sample is a bar of no length, still in its place.
    EXPECT_DOUBLE_EQ(barOf(*strip->layerArray()[1])->top, 50);
}

TEST_F(RecordingBarStripTest, OnlyARedrawAddsABarNotTheWindowsFramesOrScrolling) {
    auto strip = shownStrip();
    record(strip, 30);
    const auto first = strip->layerArray().front();
    for (int frame = 0; frame < 3; ++frame) window->render();
    strip->setContentOffset(CGPointMake(40, 0));
    strip->setFrame(CGRectMake(0, 210, 375, 100));
    window->layoutIfNeeded();
    window->render();
    EXPECT_EQ(strip->layerArray().size(), 1u);
    // Redraws asked for twice before one pass make one bar.
    strip->setNeedsDisplay();
    strip->setNeedsDisplay();
    window->layoutIfNeeded();
    EXPECT_EQ(strip->layerArray().size(), 2u);
    EXPECT_EQ(strip->layerArray().front(), first);
}

TEST_F(RecordingBarStripTest, TheBarsStandUnderTheMarkerOnTheWindowAndTallOnesAreCutAtTheEdges) {
    auto strip = shownStrip();
    for (int i = 0; i < 30; ++i) record(strip, float(i % 10) * 10 + 5);
    record(strip, 300);
    window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-strip-recording.png"));
    // The newest bar under the marker, the ones before it three points apart to its left.
    EXPECT_TRUE(at(kMarker, 45).near(kRecording, 6)) << at(kMarker, 45);
    EXPECT_TRUE(at(kMarker - 3, 45).near(kRecording, 6)) << at(kMarker - 3, 45);
    EXPECT_EQ(at(kMarker + 1.5, 45), NimbravaTest::kWhite);
    // Bar 30 (height 95) from 2.5 to 97.5; bar 29 (85) from 7.5.
    EXPECT_TRUE(at(kMarker - 3, 3.5).near(kRecording, 6)) << at(kMarker - 3, 3.5);
    EXPECT_EQ(at(kMarker - 6, 3.5), NimbravaTest::kWhite);
    // The 300-point bar ends at the strip's edges.
    EXPECT_TRUE(at(kMarker, 0.5).near(kRecording, 6)) << at(kMarker, 0.5);
    EXPECT_TRUE(at(kMarker, 99.5).near(kRecording, 6)) << at(kMarker, 99.5);
    EXPECT_EQ(at(kMarker, -1), NimbravaTest::kWhite);
    EXPECT_EQ(at(kMarker, 101), NimbravaTest::kWhite);
    // The base line between the bars.
    const Pixel line = at(kMarker + 20, 50.5);
    EXPECT_TRUE(line.near(Pixel{255, 237, 237, 238}, 2)) << line;
}

TEST_F(RecordingBarStripTest, RecordedModeTurnsEveryBarBackToTheRecordingColour) {
    auto strip = shownStrip();
    for (int i = 0; i < 5; ++i) record(strip, 50);
    strip->setIsRecord(3);
    for (int count = 1; count <= 3; ++count) {
        strip->setAllCount(count);
        redraw(strip);
    }
    EXPECT_EQ(litBars(strip), (std::vector<int>{1, 2, 3}));
    const std::vector<CAShapeLayer::Ptr> bars = strip->layerArray();
    strip->setIsRecord(2);
    redraw(strip);
    EXPECT_TRUE(litBars(strip).empty());
    ASSERT_EQ(strip->layerArray(), bars);
    for (const auto& bar : bars) EXPECT_TRUE(strokedIn(*bar, kRecording));
}

TEST_F(RecordingBarStripTest, PlayingLightsTheBarAtThePositionAndKeepsEarlierOnesLit) {
    struct Case {
        int32_t mode, count;
        std::vector<int> lit;
    };
    const Case cases[] = {
        {3, 1, {1}},
        {3, 4, {4}},
        {3, 6, {6}},
        // Out of range: nothing changes.
        {3, 0, {}},
        {3, 7, {}},
        {3, -1, {}},
        {3, INT32_MAX, {}},
        // Any other mode plays.
        {0, 2, {2}},
        {9, 5, {5}},
        {-4, 3, {3}},
    };
    for (const Case& c : cases) {
        auto strip = shownStrip();
        for (int i = 0; i < 6; ++i) record(strip, 40);
        strip->setIsRecord(c.mode);
        strip->setAllCount(c.count);
        redraw(strip);
        EXPECT_EQ(litBars(strip), c.lit) << c.mode << " at " << c.count;
        EXPECT_EQ(strip->layerArray().size(), 6u);
        strip->removeFromSuperview();
    }

    // Walking the playback lights one more bar each time; none goes dark again.
    auto strip = shownStrip();
    for (int i = 0; i < 6; ++i) record(strip, 40);
    strip->setIsRecord(3);
    strip->setAllCount(0);
    for (int step = 1; step <= 4; ++step) {
        strip->setContentOffset(CGPointMake(3 * step, 0));
        strip->setAllCount(step);
        redraw(strip);
    }
    EXPECT_EQ(litBars(strip), (std::vector<int>{1, 2, 3, 4}));
    window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-strip-playing.png"));
    // The bar just lit under the marker, the ones not reached yet in the recording colour.
    EXPECT_TRUE(at(kMarker, 50).near(kPlaying, 6)) << at(kMarker, 50);
    EXPECT_TRUE(at(kMarker - 3, 50).near(kPlaying, 6)) << at(kMarker - 3, 50);
    EXPECT_TRUE(at(kMarker + 3, 50).near(kRecording, 6)) << at(kMarker + 3, 50);
}

TEST_F(RecordingBarStripTest, ARecordedStripShowsItsBarsAtTheStart) {
    auto strip = shownStrip();
    for (int i = 0; i < 20; ++i) record(strip, float(20 + 3 * i));
    strip->setContentOffset(CGPointMake(0, 0));
    strip->setAllCount(0);
    strip->setIsRecord(2);
    redraw(strip);
    window->renderToPNG(NimbravaTest::artifactPath("alarm-cloud-strip-recorded.png"));
    // The first bar three points right of the marker, the last one 60.
    EXPECT_TRUE(at(kMarker + 3, 50).near(kRecording, 6)) << at(kMarker + 3, 50);
    EXPECT_TRUE(at(kMarker + 60, 50).near(kRecording, 6)) << at(kMarker + 60, 50);
    EXPECT_EQ(at(kMarker + 63, 50.2).r, 237);
    EXPECT_EQ(at(kMarker, 30), NimbravaTest::kWhite);
}

TEST_F(RecordingBarStripTest, TheBarsPlaceAndLineFollowTheShorterScreenSide) {
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(414, 896));
    auto strip = SASoundWaveView::viewWithFrame(CGRectMake(0, 0, 414, 100));
    strip->setAllCount(2);
    strip->setSoundHeight(10);
    strip->drawRect(strip->bounds());
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    EXPECT_DOUBLE_EQ(strip->lineView()->frame().size.height, 2 * 414.0 / 750);
    ASSERT_EQ(strip->layerArray().size(), 1u);
    EXPECT_DOUBLE_EQ(barOf(*strip->layerArray()[0])->x, 319 * 414.0 / 750 + 6);
    EXPECT_DOUBLE_EQ(strip->layerArray()[0]->lineWidth(), 2 * 414.0 / 750);
}

}  // namespace
