/*
 * Checks that the stored network flag follows the reachability status. Starting the tool sets the
 * host to probe from the shared settings and stores the current state; later status changes reach
 * the flag through the run loop. The tests replace the real probe's result with a forced status,
 * and read the flag back from the user defaults.
 */
#include <gtest/gtest.h>

#include "Foundation/NSUserDefaults.h"
#include "RealReachability/RealReachability.h"
#include "network/SAAppSettings.h"
#include "network/SANetRealReachTool.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

class SANetRealReachToolTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        _settings = SAAppSettings::shared();
        SAAppSettings settings = _settings;
        // Set before monitoring starts, because the tool takes the host to ping from the shared
        // settings when it starts.
        settings.probeHost = "127.0.0.1:9";
        SAAppSettings::setShared(settings);
    }
    void TearDown() override {
        // The notifier, the forced status and the shared settings are process-wide, so each is
        // undone here or it would reach the next test.
        RealReachability::sharedInstance()->stopNotifier();
        RealReachability::setStatusForTesting(std::nullopt);
        SAAppSettings::setShared(_settings);
        NSUserDefaults::resetStandardUserDefaults();
        RunLoopTest::TearDown();
    }
    // Three results are possible: true, false, and nothing when the flag was never stored. A
    // missing flag therefore cannot pass for a stored false.
    static std::optional<bool> stored() {
        PlistValue value = NSUserDefaults::standardUserDefaults()->objectForKey("RealNetStatus");
        return value.isNull() ? std::nullopt : std::optional<bool>(value.boolValue());
    }
    NimbravaTest::ScopedTemporaryHome home;
    SAAppSettings _settings;
};

TEST_F(SANetRealReachToolTest, FollowsTheProbeAtTheProbeHost) {
    RealReachability::setStatusForTesting(RealStatusViaWiFi);
    SANetRealReachTool::shareNetTool()->startReachabilityMonitoring();
    EXPECT_EQ(RealReachability::sharedInstance()->hostForPing(), "127.0.0.1:9");
    EXPECT_EQ(stored(), true);

    // The flag is true when the loop begins and each entry reverses it, so a change that was
    // missed shows up as the previous value.
    const std::pair<ReachabilityStatus, bool> changes[] = {{RealStatusUnknown, false},
                                                           {RealStatusViaWWAN, true},
                                                           {RealStatusNotReachable, false},
                                                           {RealStatusViaWiFi, true}};
    for (const auto& [status, reachable] : changes) {
        RealReachability::setStatusForTesting(status);
        // The change is delivered through the run loop; reading the flag before the loop has run
        // could still see the old state.
        loop->runUntilIdle();
        EXPECT_EQ(stored(), reachable) << status;
    }
    // Starting again adds no second observer and keeps the flag right.
    SANetRealReachTool::shareNetTool()->startReachabilityMonitoring();
    RealReachability::setStatusForTesting(RealStatusNotReachable);
    loop->runUntilIdle();
    EXPECT_EQ(stored(), false);
    // Flushed: a new reader of the defaults file sees it.
    NSUserDefaults::resetStandardUserDefaults();
    EXPECT_EQ(stored(), false);
}

TEST_F(SANetRealReachToolTest, OnlyTheFourStatusesChangeTheFlag) {
    // Stores true first, so the unknown numbers have a value to leave untouched. The -1 at the end
    // proves the flag could still change.
    SANetRealReachTool::storeStatus(2);
    for (NSInteger other : {3, -2, 100}) {
        SANetRealReachTool::storeStatus(other);
        EXPECT_EQ(stored(), true) << other;
    }
    SANetRealReachTool::storeStatus(-1);
    EXPECT_EQ(stored(), false);
}

}  // namespace
