/*
 * Checks frame extraction from video files that the tests write themselves, and the CMTime
 * arithmetic underneath. Solid colour frames make the expected picture known for any time, so one
 * pixel at the centre tells which frame was taken. The other tests cover what comes back when
 * there is no video to read: an unreadable asset, a zero duration and an error code.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "AVFoundation/AVAssetImageGenerator.h"
#include "CoreGraphics/CGImage.h"
#include "Foundation/NSURL.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"
#include "support/VideoFileMaker.h"

namespace {

using NimbravaTest::Pixel;

Pixel centrePixel(const CGImageRef& image) {
    return NimbravaTest::pixelAt(image, image->width() / 2, image->height() / 2);
}

// The tolerance of 12 per channel allows for lossy video coding and colour conversion; the test
// colours lie much further apart, 170 in two channels.
void expectNear(Pixel pixel, int r, int g, int b) {
    EXPECT_NEAR(pixel.r, r, 12);
    EXPECT_NEAR(pixel.g, g, 12);
    EXPECT_NEAR(pixel.b, b, 12);
}

TEST(AVAssetImageGenerator, FrameShownAtEachTime) {
    std::string folder = NimbravaTest::makeTemporaryDirectory();
    std::string path = folder + "/colours.mp4";
    // Three frames at 10 a second, 0.1 s each, which gives the 0.3 s expected below.
    ASSERT_TRUE(NimbravaTest::writeSolidColorVideo(path, {{200, 30, 30}, {30, 200, 30}, {30, 30, 200}}, 64, 48, 10));
    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(path));
    EXPECT_TRUE(asset->isReadable());
    EXPECT_TRUE(asset->hasVideo());
    EXPECT_NEAR(CMTimeGetSeconds(asset->duration()), 0.3, 0.05);
    EXPECT_GT(asset->duration().timescale, 0);

    auto generator = AVAssetImageGenerator::assetImageGeneratorWithAsset(asset);
    // A frame is shown from its start until the next one starts: 0.05 s still gives the first, 0.1
    // s already the second, 0.25 s the third. A time past the end, 5 s, gives the last frame.
    struct Case {
        double seconds;
        Pixel colour;
    } cases[] = {{0, {255, 200, 30, 30}},  {0.05, {255, 200, 30, 30}}, {0.1, {255, 30, 200, 30}},
                 {0.15, {255, 30, 200, 30}}, {0.25, {255, 30, 30, 200}}, {5, {255, 30, 30, 200}}};
    for (const auto& c : cases) {
        CMTime actual;
        NSError error;
        auto image = generator->copyCGImageAtTime(CMTimeMakeWithSeconds(c.seconds, 600), &actual, &error);
        ASSERT_TRUE(image) << c.seconds;
        EXPECT_EQ(image->width(), 64u);
        EXPECT_EQ(image->height(), 48u);
        // The actual time is that of the frame taken, which may start before the requested moment
        // but not after it. The tiny margin covers rounding.
        EXPECT_LE(CMTimeGetSeconds(actual), c.seconds + 1e-9) << c.seconds;
        SCOPED_TRACE(c.seconds);
        expectNear(centrePixel(image), c.colour.r, c.colour.g, c.colour.b);
    }

    // The maximum is a box that the picture is fitted into with its proportions kept: 64 x 48 is
    // halved to 32 x 24, not stretched to 32 x 32.
    generator->setMaximumSize(CGSizeMake(32, 32));
    auto small = generator->copyCGImageAtTime(kCMTimeZero);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width(), 32u);
    EXPECT_EQ(small->height(), 24u);
}

TEST(AVAssetImageGenerator, FilesWithoutVideoGiveErrors) {
    std::string folder = NimbravaTest::makeTemporaryDirectory();
    NimbravaTest::writeFile(folder + "/note.mp4", "not a video at all");
    struct Case {
        std::string path;
        long code;
    } cases[] = {{folder + "/missing.mp4", AVErrorFileFormatNotRecognized},
                 {folder + "/note.mp4", AVErrorFileFormatNotRecognized}};
    for (const auto& c : cases) {
        auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(c.path));
        EXPECT_FALSE(asset->isReadable());
        EXPECT_EQ(CMTimeCompare(asset->duration(), kCMTimeZero), 0);
        NSError error;
        // Starts out valid, so that finding it invalid afterwards proves the failed call wrote to
        // it.
        CMTime actual = kCMTimeZero;
        EXPECT_FALSE(AVAssetImageGenerator::assetImageGeneratorWithAsset(asset)->copyCGImageAtTime(
            CMTimeMake(1, 10), &actual, &error));
        EXPECT_EQ(error.domain, AVFoundationErrorDomain);
        EXPECT_EQ(error.code, c.code) << c.path;
        EXPECT_TRUE(CMTIME_IS_INVALID(actual));
    }
    NSError error;
    // Without an asset there is still a generator; the failure comes with the copy, under a
    // different code than an unreadable file. The actual time may be left out.
    EXPECT_FALSE(AVAssetImageGenerator::assetImageGeneratorWithAsset(nullptr)->copyCGImageAtTime(kCMTimeZero, nullptr,
                                                                                                  &error));
    EXPECT_EQ(error.code, AVErrorUnknown);
}

TEST(AVAssetImageGenerator, PathsAreOnlyEverLocalFiles) {
    std::string folder = NimbravaTest::makeTemporaryDirectory();
    std::string path = folder + "/one.mp4";
    ASSERT_TRUE(NimbravaTest::writeSolidColorVideo(path, {{10, 10, 10}}));
    EXPECT_TRUE(AVAsset::assetWithURL(NSURL::fileURLWithPath(path))->isReadable());
    // Through FFmpeg's protocols these would read the video; here they are names of files that do not exist.
    for (const auto& name : {"concat:" + path, "file:" + path, std::string("pipe:0")}) {
        auto asset = AVAsset::assetWithURL(NSURL::fileURLWithPath(name));
        EXPECT_FALSE(asset->isReadable()) << name;
    }
}

TEST(CMTime, SecondsAndComparison) {
    EXPECT_EQ(CMTimeMakeWithSeconds(0.1, 600).value, 60);
    // A timescale of 0 would make the time invalid, so 600 is used in its place.
    EXPECT_EQ(CMTimeMakeWithSeconds(0.1, 0).timescale, 600);
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(CMTimeMake(3, 4)), 0.75);
    EXPECT_TRUE(CMTIME_IS_INVALID(CMTimeMake(1, 0)));
    EXPECT_EQ(CMTimeGetSeconds(kCMTimeInvalid), 0);
    // Compared by value, not by fields: 60 / 600 is the same moment as 1 / 10.
    EXPECT_EQ(CMTimeCompare(CMTimeMake(1, 10), CMTimeMake(60, 600)), 0);
    EXPECT_EQ(CMTimeCompare(CMTimeMake(1, 10), CMTimeMake(1, 5)), -1);
    // An invalid time sorts before zero, although it counts as 0 seconds above.
    EXPECT_EQ(CMTimeCompare(kCMTimeInvalid, kCMTimeZero), -1);
}

}  // namespace
