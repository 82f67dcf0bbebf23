/*
 * Checks a call log that keeps each recorded name with its arguments in order and answers by list,
 * by count and by latest call of a name. Four threads also record at once, so the log has to guard
 * its own storage.
 */
#include <gtest/gtest.h>

#include <thread>

#include "SDKRecorder/SDKCallLog.h"

TEST(SDKCallLog, KeepsCallsInOrderWithTheirArguments) {
    SDKCallLog log;
    log.record("start", {{"appId", "1234567"}});
    log.record("load");
    log.record("start", {{"appId", "7654321"}});

    EXPECT_EQ(log.names(), (std::vector<std::string>{"start", "load", "start"}));
    EXPECT_EQ(log.countOf("start"), 2u);
    EXPECT_EQ(log.countOf("show"), 0u);
    ASSERT_TRUE(log.lastCallNamed("start"));
    EXPECT_EQ(log.lastCallNamed("start")->arguments.at("appId").stringValue(), "7654321");
    EXPECT_FALSE(log.lastCallNamed("show"));
    log.clear();
    EXPECT_TRUE(log.calls().empty());
}

TEST(SDKCallLog, CallsFromSeveralThreadsAreAllKept) {
    SDKCallLog log;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&log] {
            for (int i = 0; i < 250; ++i) log.record("event", {{"index", i}});
        });
    // All threads must end before the count: 4 x 250 records give 1000.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(log.countOf("event"), 1000u);
}
