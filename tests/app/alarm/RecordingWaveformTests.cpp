// The second-generation recorder's moving waves: the values it starts with, the phase and amplitude each level
// moves, the five waves' shapes (both ends on the middle line, the largest swing in the middle, the last one
// mirrored, the sine in single precision) and what a frame shows on the window.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "UIKit/UIScreen.h"
#include "alarm/sounds/QZCSecondWaveformView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

using NimbravaTest::KeyWindowTest;
using NimbravaTest::Pixel;
using NimbravaTest::RunLoopTest;

// As the recorder lays it out on a 375-point screen.
const CGRect kWaveFrame = CGRectMake(20, 200, 335, 150);

class RecordingWaveformTest : public KeyWindowTest<RunLoopTest> {
protected:
    QZCSecondWaveformView::Ptr shownWaveform() {
        auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
        view->setBackgroundColor(UIColor::clearColor());
        window->addSubview(view);
        return view;
    }
    // The window's pixel at a point of the view.
    Pixel at(CGFloat x, CGFloat y) { return windowPixel(kWaveFrame.origin.x + x, kWaveFrame.origin.y + y); }
    // How far a pixel is from the window's white towards the wave colour (80, 173, 252): 0 white, 1 the colour.
    static double waveShare(const Pixel& p) { return (255.0 - p.r) / (255.0 - 80.0); }
};

TEST_F(RecordingWaveformTest, CreationSetsUpFiveWavesInTheScreensUnits) {
    auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
    EXPECT_EQ(view->numberOfWaves(), 5u);
    CGFloat r = 0, g = 0, b = 0, a = 0;
    ASSERT_TRUE(view->waveColor()->getRed(&r, &g, &b, &a));
    EXPECT_NEAR(r * 255, 80, 1e-9);
    EXPECT_NEAR(g * 255, 173, 1e-9);
    EXPECT_NEAR(b * 255, 252, 1e-9);
    EXPECT_EQ(a, 1);
    // 4 and 2 parts of 750 of the 375-point short side.
    EXPECT_DOUBLE_EQ(view->primaryWaveLineWidth(), 2);
    EXPECT_DOUBLE_EQ(view->secondaryWaveLineWidth(), 1);
    EXPECT_DOUBLE_EQ(view->idleAmplitude(), 0.01);
    EXPECT_DOUBLE_EQ(view->frequency(), 1.5);
    EXPECT_DOUBLE_EQ(view->amplitude(), 0);
    EXPECT_DOUBLE_EQ(view->density(), 5);
    EXPECT_DOUBLE_EQ(view->phaseShift(), -0.26);
    EXPECT_DOUBLE_EQ(view->phase(), 0);
}

TEST_F(RecordingWaveformTest, TheLineWidthsFollowTheShorterScreenSide) {
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(414, 896));
    auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    EXPECT_DOUBLE_EQ(view->primaryWaveLineWidth(), 4 * 414.0 / 750);
    EXPECT_DOUBLE_EQ(view->secondaryWaveLineWidth(), 2 * 414.0 / 750);
}

TEST_F(RecordingWaveformTest, EachLevelAdvancesThePhaseAndSetsTheAmplitudeAboveTheFloor) {
    struct Case {
        int updates;
        double shift, level, phase, amplitude;
    };
    const Case cases[] = {
        {1, -0.26, 0.5, -0.26, 0.5},
        {7, -0.26, 0.8, -7 * 0.26, 0.8},
        // The listening look and a level under the floor: the waves still move at the floor's height.
        {3, -0.15, 0.4, -0.45, 0.4},
        {4, -0.26, 0.0001, -1.04, 0.01},
        {2, -0.26, 0, -0.52, 0.01},
        {1, -0.26, -3, -0.26, 0.01},
        {1, -0.26, NAN, -0.26, 0.01},
        {1, -0.26, 0.01, -0.26, 0.01},
    };
    for (const Case& c : cases) {
        auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
        for (int i = 0; i < c.updates; ++i) {
            view->setPhaseShift(c.shift);
            view->updateWithLevel(c.level);
        }
        EXPECT_NEAR(view->phase(), c.phase, 1e-12) << c.updates << " x " << c.level;
        EXPECT_DOUBLE_EQ(view->amplitude(), c.amplitude) << c.updates << " x " << c.level;
    }
}

TEST_F(RecordingWaveformTest, ThePhaseSumsTheShiftSetBeforeEachUpdate) {
    auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
    const double shifts[] = {-0.26, -0.26, -0.15, -0.15, -0.26};
    double expected = 0;
    for (const double shift : shifts) {
        view->setPhaseShift(shift);
        view->updateWithLevel(0.3);
        expected += shift;
    }
    EXPECT_NEAR(view->phase(), expected, 1e-12);
}

TEST_F(RecordingWaveformTest, WavesArePointsEveryDensityPinnedToTheMiddleAtBothEnds) {
    auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
    view->updateWithLevel(0.9);
    const double mid = 75;
    for (NSUInteger i = 0; i < 5; ++i) {
        const auto points = view->wavePoints(i);
        // 0, 5, ... 335: below the width plus one step.
        ASSERT_EQ(points.size(), 68u) << i;
        for (size_t p = 0; p < points.size(); ++p) EXPECT_DOUBLE_EQ(points[p].x, 5.0 * double(p)) << i;
        EXPECT_DOUBLE_EQ(points.front().y, mid) << i;
        EXPECT_NEAR(points.back().y, mid, 1e-9) << i;
    }
    // A width that is no multiple of the step ends past the edge, where the parabola has turned.
    view->setFrame(CGRectMake(0, 0, 333, 150));
    const auto points = view->wavePoints(0);
    ASSERT_EQ(points.size(), 68u);
    EXPECT_DOUBLE_EQ(points.back().x, 335);
    const double beyond = (335 - 166.5) / 166.5;
    const double sine = double(std::sin(float(2 * M_PI * (335.0 / 333) * 1.5 + view->phase())));
    EXPECT_DOUBLE_EQ(points.back().y, mid + (1 - beyond * beyond) * 71 * 0.9 * sine);
    view->setDensity(7);
    EXPECT_EQ(view->wavePoints(0).size(), 49u);  // 0, 7 ... 336
}

TEST_F(RecordingWaveformTest, EachWaveIsTheFirstScaledByItsFactorTheLastMirrored) {
    auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
    view->updateWithLevel(0.7);
    view->updateWithLevel(0.7);
    const double mid = 75;
    const auto first = view->wavePoints(0);
    const double factors[] = {1, 0.7, 0.4, 0.1, -0.2};
    for (NSUInteger i = 1; i < 5; ++i) {
        const auto wave = view->wavePoints(i);
        ASSERT_EQ(wave.size(), first.size());
        for (size_t p = 0; p < wave.size(); ++p)
            EXPECT_NEAR(wave[p].y - mid, factors[i] * (first[p].y - mid), 1e-9) << i << " at " << wave[p].x;
    }
    // The largest possible swing lies in the middle: nowhere is a wave farther from the middle line than the
    // parabola lets it be.
    const double maxAmplitude = mid - 4;
    for (const CGPoint& point : first) {
        const double fromMiddle = (point.x - 167.5) / 167.5;
        EXPECT_LE(std::fabs(point.y - mid), (1 - fromMiddle * fromMiddle) * maxAmplitude * 0.7 + 1e-9) << point.x;
    }
}

TEST_F(RecordingWaveformTest, ThePointsTakeTheSineInSinglePrecision) {
    auto view = QZCSecondWaveformView::viewWithFrame(kWaveFrame);
    view->setPhaseShift(-0.26);
    view->updateWithLevel(0.8);
    const auto points = view->wavePoints(0);
    const double width = 335, mid = 75, maxAmplitude = 71;
    double largestGap = 0;
    for (const CGPoint& point : points) {
        const double fromMiddle = (point.x - width / 2) / (width / 2);
        const double scaling = 1 - fromMiddle * fromMiddle;
        const double argument = 2 * M_PI * (point.x / width) * 1.5 - 0.26;
        const double single = double(std::sin(float(argument)));
        EXPECT_DOUBLE_EQ(point.y, mid + scaling * maxAmplitude * 0.8 * single) << point.x;
        largestGap = std::max(largestGap, std::fabs(point.y - (mid + scaling * maxAmplitude * 0.8 * std::sin(argument))));
    }
    // The two precisions differ measurably somewhere, so the table above tells them apart.
    EXPECT_GT(largestGap, 1e-7);
}

TEST_F(RecordingWaveformTest, EachWaveHasItsAlpha) {
    const double alphas[] = {1, 0.5, 0.42, 0.34, 0.26, 0.26, 0.26};
    for (NSUInteger i = 0; i < std::size(alphas); ++i) EXPECT_DOUBLE_EQ(QZCSecondWaveformView::waveAlpha(i), alphas[i]) << i;
}

TEST_F(RecordingWaveformTest, NoWavesNoWidthOrNoStepDrawNothing) {
    auto view = shownWaveform();
    view->updateWithLevel(0.9);
    view->setNumberOfWaves(0);
    EXPECT_TRUE(view->wavePoints(0).empty());
    view->setNeedsDisplay();
    for (const CGFloat x : {0.0, 83.75, 167.5, 251.25, 334.0})
        for (CGFloat y = 0; y < 150; y += 2) ASSERT_EQ(at(x, y), NimbravaTest::kWhite) << x << ", " << y;

    // A step that never reaches the right edge, or none across no width, gives no points instead of a loop
    // that never ends.
    view->setNumberOfWaves(5);
    for (const double density : {0.0, -5.0, double(NAN), double(INFINITY)}) {
        view->setDensity(density);
        EXPECT_TRUE(view->wavePoints(0).empty()) << density;
        view->setNeedsDisplay();
        EXPECT_EQ(at(167.5, 75), NimbravaTest::kWhite) << density;
    }
    view->setDensity(5);
    EXPECT_EQ(view->wavePoints(4).size(), 68u);
    EXPECT_TRUE(view->wavePoints(5).empty());
    view->setFrame(CGRectMake(20, 200, 0, 150));
    EXPECT_TRUE(view->wavePoints(0).empty());
}

TEST_F(RecordingWaveformTest, AFrameShowsTheWavesCrossingTheMiddleAndMeetingAtTheEnds) {
    auto view = shownWaveform();
    view->setPhaseShift(-0.26);
    view->updateWithLevel(0.8);
    window->renderToPNG(NimbravaTest::artifactPath("alarm-recording-waveform-level-0.8.png"));
    // In the middle: sin(1.5 pi - 0.26) of the first wave's 0.8 x 71 points, above the line; the mirrored
    // last wave a fifth of that below it, at its alpha over white.
    const double swing = 71 * 0.8 * -double(std::sin(float(1.5 * M_PI - 0.26)));
    const Pixel top = at(167.5, 75 - swing);
    EXPECT_GT(waveShare(top), 0.9) << top;
    const Pixel mirrored = at(167.5, 75 + 0.2 * swing);
    EXPECT_NEAR(waveShare(mirrored), 0.26, 0.08) << mirrored;
    // The 0.7 wave at its own alpha.
    const Pixel second = at(167.5, 75 - 0.7 * swing);
    EXPECT_NEAR(waveShare(second), 0.5, 0.1) << second;
    // Far from every wave: white.
    EXPECT_EQ(at(167.5, 75 - swing - 6), NimbravaTest::kWhite);
    EXPECT_EQ(at(167.5, 75 + 0.2 * swing + 6), NimbravaTest::kWhite);
    // Every wave meets the middle line at both ends.
    EXPECT_GT(waveShare(at(0.5, 75)), 0.9) << at(0.5, 75);
    EXPECT_GT(waveShare(at(334.5, 75)), 0.9) << at(334.5, 75);
    EXPECT_EQ(at(0.5, 70), NimbravaTest::kWhite);

    // The next level moves the picture: the crest moves on with the phase.
    const Pixel before = at(167.5, 75 - swing);
    view->updateWithLevel(0.8);
    const double next = 71 * 0.8 * -double(std::sin(float(1.5 * M_PI - 0.52)));
    EXPECT_GT(waveShare(at(167.5, 75 - next)), 0.9);
    EXPECT_GT(std::fabs(next - swing), 4);
    EXPECT_LT(waveShare(at(167.5, 75 - swing)), waveShare(before));
}

TEST_F(RecordingWaveformTest, TheIdleLevelDrawsFlatWavesOnTheMiddleLine) {
    auto view = shownWaveform();
    view->updateWithLevel(0.0001);
    window->renderToPNG(NimbravaTest::artifactPath("alarm-recording-waveform-idle.png"));
    // 0.01 of 71 points: under a point from the line everywhere.
    for (const auto& point : view->wavePoints(0)) EXPECT_LE(std::fabs(point.y - 75), 0.72) << point.x;
    const auto points = view->wavePoints(0);
    for (const size_t p : {8, 33, 60}) {
        const CGPoint point = points[p];
        EXPECT_GT(waveShare(at(point.x, point.y)), 0.9) << point.x;
        EXPECT_EQ(at(point.x, 71), NimbravaTest::kWhite) << point.x;
        EXPECT_EQ(at(point.x, 79), NimbravaTest::kWhite) << point.x;
    }
}

}  // namespace
