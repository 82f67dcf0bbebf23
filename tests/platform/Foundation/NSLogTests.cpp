/*
 * Checks that log messages go to standard error as single stamped lines, or to a handler instead
 * when one is set.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Foundation/NSLog.h"

namespace {

TEST(NSLog, WritesOneStampedLineToStandardError) {
    testing::internal::CaptureStderr();
    NSLogMessage("first");
    // The message's own line break is not doubled; the pattern must match the whole output.
    NSLogMessage("second\n");
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_THAT(out, testing::MatchesRegex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}\\.[0-9]{3} "
                                           "test_platform_Foundation\\[[0-9]+:[0-9]+\\] first\n"
                                           "[-0-9 :.]+ test_platform_Foundation\\[[0-9]+:[0-9]+\\] second\n"));
}

TEST(NSLog, AHandlerTakesTheTextInstead) {
    std::vector<std::string> seen;
    NimbravaSetLogHandler([&](const std::string& text) { seen.push_back(text); });
    testing::internal::CaptureStderr();
    NSLogMessage("to the handler");
    std::string out = testing::internal::GetCapturedStderr();
    // The handler refers to the local vector, so it must not stay set after this test returns.
    NimbravaSetLogHandler(nullptr);
    EXPECT_EQ(seen, std::vector<std::string>{"to the handler"});
    EXPECT_EQ(out, "");
}

}  // namespace
