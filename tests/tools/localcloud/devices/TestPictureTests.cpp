/*
 * Draws the test picture for chosen contents and compares the pixels, with no image files to
 * compare against. Equal contents must give equal pixels, and a change of name, serial or second
 * must show. The moving bar is found by its white columns and held against testPictureBarX, so the
 * drawing and the position function have to agree. Sizes and times outside their range must throw
 * std::invalid_argument.
 */
#include "TestPicture.h"

#include <gtest/gtest.h>

using namespace LocalCloud;

namespace {

// 13:05:09 as seconds of the day, 47109, at frame 0.
const TestPictureContent kContent {"Front door", "RD1SIM0001", 13 * 3600 + 5 * 60 + 9, 0};

// Columns of the bar's row that are white: the bar is the only white there.
std::vector<int> whiteColumns(const TestPictureFrame& frame, int row)
{
    std::vector<int> columns;
    const uint8_t* line = frame.pixels.data() + static_cast<size_t>(row) * frame.stride;
    for (int x = 0; x < frame.width; ++x) {
        const uint8_t* pixel = line + x * 4;
        // The first three bytes are the colours; the fourth is not looked at.
        if (pixel[0] == 255 && pixel[1] == 255 && pixel[2] == 255)
            columns.push_back(x);
    }
    return columns;
}

}  // namespace

TEST(TestPicture, SameInputsGiveTheSamePixels)
{
    auto first = drawTestPicture(kContent, 640, 360);
    auto second = drawTestPicture(kContent, 640, 360);
    EXPECT_EQ(first.width, 640);
    EXPECT_EQ(first.height, 360);
    EXPECT_GE(first.stride, 640 * 4);
    EXPECT_EQ(first.pixels, second.pixels);
}

TEST(TestPicture, EveryInputShowsInThePicture)
{
    auto base = drawTestPicture(kContent, 640, 360);
    // Each call takes a copy of the content with one field changed, so a difference from the base
    // can come only from that field.
    auto changed = [&](TestPictureContent content) { return drawTestPicture(content, 640, 360).pixels != base.pixels; };
    auto content = kContent;
    content.channelName = "Back door";
    EXPECT_TRUE(changed(content)) << "channel name";
    content = kContent;
    content.serial = "RD1SIM0002";
    EXPECT_TRUE(changed(content)) << "serial";
    content = kContent;
    content.secondOfDay += 1;
    EXPECT_TRUE(changed(content)) << "time of day";
}

TEST(TestPicture, TheBarMovesWithTheFrameIndexAndWraps)
{
    // Row 280, ten rows below three quarters of the height.
    const int row = 360 * 3 / 4 + 10;
    auto content = kContent;
    // Starts at -1 so that a bar at column 0 in the first frame still counts as further right.
    int lastLeft = -1;
    for (uint64_t index : {0, 1, 5, 40}) {
        content.frameIndex = index;
        auto columns = whiteColumns(drawTestPicture(content, 640, 360), row);
        ASSERT_FALSE(columns.empty()) << "frame " << index;
        EXPECT_EQ(columns.front(), testPictureBarX(index, 640));
        EXPECT_GT(columns.front(), lastLeft);
        // 640 / 16 = 40. As the row is white nowhere else, the count is the bar's width, and the
        // first column is its left edge.
        EXPECT_EQ(columns.size(), 40u) << "a bar a sixteenth of the width";
        lastLeft = columns.front();
    }
    // Past the right edge it starts again and always stays inside the picture.
    for (uint64_t index = 0; index < 2000; index += 7) {
        int left = testPictureBarX(index, 640);
        EXPECT_GE(left, 0);
        EXPECT_LE(left + 40, 640);
    }
    // The wrap lies between these two frames: frame 101 stands left of frame 100.
    EXPECT_LT(testPictureBarX(101, 640), testPictureBarX(100, 640));
}

TEST(TestPicture, RefusesSizesAndTimesOutOfRange)
{
    EXPECT_THROW(drawTestPicture(kContent, 0, 360), std::invalid_argument);
    // 15 is one below the smallest side; the 16 by 16 picture at the end is accepted.
    EXPECT_THROW(drawTestPicture(kContent, 640, 15), std::invalid_argument);
    EXPECT_THROW(drawTestPicture(kContent, kTestPictureMaxSide + 1, 360), std::invalid_argument);
    auto content = kContent;
    // The first second past the day, whose last is 86399.
    content.secondOfDay = 86400;
    EXPECT_THROW(drawTestPicture(content, 640, 360), std::invalid_argument);
    content.secondOfDay = -1;
    EXPECT_THROW(drawTestPicture(content, 640, 360), std::invalid_argument);
    EXPECT_NO_THROW(drawTestPicture(kContent, 16, 16));
}
