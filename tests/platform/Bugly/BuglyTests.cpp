/*
 * Drives the Bugly class's static state and reads its call log. Both starts are logged, even the
 * one with an empty id, while the exception reported before any start leaves no entry, so the
 * accepted id sits at index 1.
 */
#include <gtest/gtest.h>

#include "Bugly/Bugly.h"

namespace {

TEST(Bugly, AStartNeedsAnIdAndReportsAreKeptOnlyAfterIt) {
    // The state is static, so it is reset here and again at the end.
    Bugly::resetForTesting();
    Bugly::reportExceptionWithName("early", "before the start");
    Bugly::startWithAppId("");
    EXPECT_FALSE(Bugly::isStarted());
    Bugly::startWithAppId("0a1b2c3d4e");
    EXPECT_TRUE(Bugly::isStarted());
    Bugly::reportExceptionWithName("decoder", "bad frame");

    auto& calls = Bugly::callsForTesting();
    EXPECT_EQ(calls.names(), (std::vector<std::string>{"startWithAppId", "startWithAppId", "reportExceptionWithName"}));
    EXPECT_EQ(calls.callsNamed("startWithAppId")[1].arguments.at("appId").stringValue(), "0a1b2c3d4e");
    Bugly::resetForTesting();
    EXPECT_FALSE(Bugly::isStarted());
}

}  // namespace
