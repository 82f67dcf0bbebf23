/*
 * Exercises three small state holders: a weak reference to the last object made, a report
 * delivered through the main queue, and the id an SDK was started with. The fixture's loop runs
 * only when a test asks, so a test decides when a queued report arrives.
 */
#include <gtest/gtest.h>

#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKState.h"
#include "support/RunLoopTest.h"

namespace {

class SDKStateTest : public NimbravaTest::RunLoopTest {};

struct Ad {
    int reports = 0;
};

TEST_F(SDKStateTest, TheLastMadeObjectIsHeldWeakly) {
    SDKLastMade<Ad> last;
    EXPECT_FALSE(last.get());
    auto first = std::make_shared<Ad>();
    last.set(first);
    auto second = std::make_shared<Ad>();
    last.set(second);
    EXPECT_EQ(last.get(), second);
    // The first object is still alive here, but the second replaced it and the holder does not
    // fall back.
    second.reset();
    EXPECT_FALSE(last.get()) << "an SDK does not keep what the application let go";
}

TEST_F(SDKStateTest, AReportComesLaterOnTheMainQueueAndOnlyWhileTheObjectLives) {
    auto kept = std::make_shared<Ad>();
    auto gone = std::make_shared<Ad>();
    SDKReportLater<Ad>(kept, [](Ad& ad) { ++ad.reports; });
    SDKReportLater<Ad>(gone, [](Ad&) { ADD_FAILURE() << "reported to an object that went"; });
    // Let go after the report was queued, so the object's life has to be checked at delivery.
    gone.reset();
    EXPECT_EQ(kept->reports, 0);
    loop->runUntilIdle();
    EXPECT_EQ(kept->reports, 1);
}

TEST_F(SDKStateTest, AnSDKIsStartedOnceItHasAnId) {
    SDKStartedWith start;
    EXPECT_FALSE(start.isStarted());
    start.set("1101234567");
    EXPECT_TRUE(start.isStarted());
    EXPECT_EQ(start.get(), "1101234567");
    start.set("");
    EXPECT_FALSE(start.isStarted());
}

}  // namespace
