/*
 * Drives display links by advancing the main run loop by hand, and checks when their callbacks
 * come and how long a link and its target live. Frames run at 60 a second, so a stamp times 60
 * must be a whole number. Both tests use the main run loop and their callbacks capture locals by
 * reference, so each test must end with its link invalidated.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CADisplayLink.h"

namespace {

TEST(CADisplayLink, CallsOnFramesAtThePreferredRate) {
    auto loop = NSRunLoop::mainRunLoop();
    std::vector<CFTimeInterval> stamps, intervals;
    auto link = CADisplayLink::displayLinkWithTarget(nullptr, [&](CADisplayLink& l) {
        stamps.push_back(l.timestamp());
        intervals.push_back(l.targetTimestamp() - l.timestamp());
    });
    link->setPreferredFramesPerSecond(1);
    link->addToRunLoop(loop, NSRunLoopCommonModes);
    loop->advance(3.0);
    ASSERT_EQ(stamps.size(), 3u);
    EXPECT_NEAR(stamps[1] - stamps[0], 1, 1e-9);
    EXPECT_NEAR(intervals[0], 1, 1e-9) << "1 / (target - timestamp) is the link's rate";
    EXPECT_NEAR(std::remainder(stamps[0] * 60, 1.0), 0, 1e-6) << "on a frame boundary";

    link->setPaused(true);
    loop->advance(2.0);
    EXPECT_EQ(stamps.size(), 3u);
    link->setPaused(false);
    loop->advance(1.0);
    EXPECT_EQ(stamps.size(), 4u);

    // Zero lifts the limit: half a second at 60 frames a second gives about 30 calls.
    link->setPreferredFramesPerSecond(0);
    stamps.clear();
    loop->advance(0.5);
    EXPECT_NEAR(double(stamps.size()), 30, 1) << "every frame";
    EXPECT_DOUBLE_EQ(link->duration(), 1.0 / 60);
    link->invalidate();
    loop->advance(1);
    EXPECT_NEAR(double(stamps.size()), 30, 1);
}

TEST(CADisplayLink, RunLoopHoldsTheLinkAndTheLinkItsTargetUntilInvalidated) {
    auto loop = NSRunLoop::mainRunLoop();
    auto target = NSNew<NSObject>();
    std::weak_ptr<NSObject> weakTarget = target;
    int calls = 0;
    std::weak_ptr<CADisplayLink> weakLink;
    {
        auto link = CADisplayLink::displayLinkWithTarget(target, [&](CADisplayLink& l) {
            if (++calls == 2) l.invalidate();  // from inside its own call
        });
        // From here the run loop keeps the link, and through it the target, alive once the block
        // ends.
        link->addToRunLoop(loop);
        weakLink = link;
    }
    target.reset();
    EXPECT_FALSE(weakTarget.expired());
    // A tenth of a second holds about six frames, yet the link stops itself on the second.
    loop->advance(0.1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(weakTarget.expired());
    EXPECT_TRUE(weakLink.expired());
}

}  // namespace
