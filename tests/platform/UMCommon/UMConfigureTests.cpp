/*
 * Drives UMConfigure's start and two MobClick calls, then reads back the shared call log. That log
 * outlives a single test, so the fixture clears it on both sides.
 */
#include <gtest/gtest.h>

#include "UMCommon/UMConfigure.h"

namespace {

class UMConfigureTest : public testing::Test {
protected:
    void SetUp() override { UMConfigure::resetForTesting(); }
    void TearDown() override { UMConfigure::resetForTesting(); }
};

TEST_F(UMConfigureTest, TheFirstStartWithAKeyCountsAndEventsAreRecordedOnlyAfterIt) {
    // Sent before any start, so it must leave no entry: the list below holds one "event", and its
    // eventId is live_open.
    MobClick::event("before_start");
    UMConfigure::initWithAppkey("", "App Store");
    EXPECT_FALSE(UMConfigure::isInitialized()) << "no key, no start";

    UMConfigure::initWithAppkey("0123456789abcdef01234567", "App Store");
    UMConfigure::initWithAppkey("ffffffffffffffffffffffff", "Other");
    EXPECT_TRUE(UMConfigure::isInitialized());
    EXPECT_EQ(UMConfigure::channel(), "App Store");
    MobClick::event("live_open");
    MobClick::beginLogPageView("SAHomeViewContrller");

    auto& calls = UMConfigure::callsForTesting();
    EXPECT_EQ(calls.names(), (std::vector<std::string>{"initWithAppkey", "initWithAppkey", "initWithAppkey", "event",
                                                       "beginLogPageView"}));
    // Index 0 is the refused call with the empty key, which is logged too. Index 1 is the start
    // that counted, and index 2 the repeat, which left the channel at "App Store".
    EXPECT_EQ(calls.callsNamed("initWithAppkey")[1].arguments.at("appKey").stringValue(), "0123456789abcdef01234567");
    EXPECT_EQ(calls.lastCallNamed("event")->arguments.at("eventId").stringValue(), "live_open");
}

}  // namespace
