/*
 * Checks that the general pasteboard is one shared object whose writes replace the earlier
 * contents and raise its change count.
 */
#include <gtest/gtest.h>

#include "UIKit/UIPasteboard.h"

TEST(UIPasteboard, TextReplacesTheContentsAndEachWriteCounts) {
    auto pasteboard = UIPasteboard::generalPasteboard();
    EXPECT_EQ(pasteboard, UIPasteboard::generalPasteboard());
    NSInteger before = pasteboard->changeCount();

    pasteboard->setStrings({"a", "b"});
    pasteboard->setString(std::string("设备 SN123"));
    EXPECT_EQ(pasteboard->string(), "设备 SN123");
    EXPECT_EQ(pasteboard->strings(), std::vector<std::string>{"设备 SN123"});

    // An empty string still counts as content; nullopt is what clears it.
    pasteboard->setString(std::string());
    EXPECT_EQ(pasteboard->string(), "");
    EXPECT_TRUE(pasteboard->hasStrings());

    pasteboard->setString(std::nullopt);
    EXPECT_EQ(pasteboard->string(), std::nullopt);
    EXPECT_FALSE(pasteboard->hasStrings());
    // Four writes since the first reading, the clearing one included.
    EXPECT_EQ(pasteboard->changeCount(), before + 4);
}
