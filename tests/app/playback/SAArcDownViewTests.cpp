// The download ring that stands in for a download button: the part done in blue from twelve o'clock, the rest
// pale, its marks placed in the screen's units, and a touch that opens the owner's card.
#include <gtest/gtest.h>

#include <cmath>

#include "messages/SAArcDownView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

using NimbravaTest::KeyWindowTest;
using NimbravaTest::Pixel;
using NimbravaTest::RunLoopTest;

class SAArcDownViewTest : public KeyWindowTest<RunLoopTest> {
protected:
    // The ring's colour at an angle (0 at three o'clock, clockwise on screen) on its middle line.
    Pixel onRing(const SAArcDownView::Ptr& ring, double angle) const {
        const CGRect frame = ring->frame();
        const double r = frame.size.width / 2 - 1;
        return windowPixel(frame.origin.x + frame.size.width / 2 + r * std::cos(angle),
                           frame.origin.y + frame.size.width / 2 + r * std::sin(angle));
    }
    static bool blue(const Pixel& p) { return p.b > 200 && p.r < 120; }
    static bool pale(const Pixel& p) { return p.r > 230 && p.g > 230 && p.b > 230 && !(p.r == 255 && p.g == 255); }
};

TEST_F(SAArcDownViewTest, TheDonePartIsBlueFromTwelveClockwiseAndTheRestPale) {
    // 30 points on a 375-point screen, as the pages make it.
    auto ring = SAArcDownView::viewWithFrame(CGRectMake(100, 100, 30, 30), 0.25f);
    window->addSubview(ring);
    EXPECT_TRUE(blue(onRing(ring, -M_PI / 4))) << onRing(ring, -M_PI / 4);
    EXPECT_TRUE(pale(onRing(ring, M_PI / 2))) << onRing(ring, M_PI / 2);
    EXPECT_TRUE(pale(onRing(ring, M_PI))) << onRing(ring, M_PI);

    ring->setProgress(0.75f);
    EXPECT_TRUE(blue(onRing(ring, M_PI / 2))) << onRing(ring, M_PI / 2);
    EXPECT_TRUE(pale(onRing(ring, -M_PI * 0.6))) << onRing(ring, -M_PI * 0.6);
}

TEST_F(SAArcDownViewTest, ProgressIsHeldToTheWholeAndTheMarksSitWhereTheCardSays) {
    auto ring = SAArcDownView::viewWithFrame(CGRectMake(0, 0, 30, 30), 0.0000001f);
    EXPECT_GT(ring->progress(), 0);
    for (const auto& [given, kept] : {std::pair{1.5f, 1.0f}, std::pair{-1.0f, 0.0f}, std::pair{NAN, 0.0f}, std::pair{0.4f, 0.4f}}) {
        ring->setProgress(given);
        EXPECT_FLOAT_EQ(ring->progress(), kept) << given;
    }
    EXPECT_TRUE(CGRectEqualToRect(ring->centerImageView()->frame(), CGRectMake(9, 9.5, 12, 11)));
    // One o'clock on a ring of 15 points: (22.5, 15 - 15 * sqrt(3) / 2).
    EXPECT_DOUBLE_EQ(ring->deleteImageView()->center().x, 22.5);
    EXPECT_NEAR(ring->deleteImageView()->center().y, 15 - 15 * std::sqrt(3.0) / 2, 1e-9);
    EXPECT_DOUBLE_EQ(ring->deleteImageView()->frame().size.width, 9);
}

TEST_F(SAArcDownViewTest, ATouchRunsTheOwnersBlockAndNothingWithoutOne) {
    auto ring = SAArcDownView::viewWithFrame(CGRectMake(100, 100, 30, 30), 0.5f);
    window->addSubview(ring);
    input->tap(ring);
    int opened = 0;
    ring->setCallBackBlock([&] { ++opened; });
    input->tap(ring);
    EXPECT_EQ(opened, 1);
}

}  // namespace
