/*
 * Checks the duration an asset reports: the real length for a sound file, and zero where there is
 * no local media to measure.
 */
#include <gtest/gtest.h>

#include "AVFoundation/AVAsset.h"
#include "Foundation/NSURL.h"
#include "platform/AVFoundation/WaveTestWriter.h"
#include "support/TestSupport.h"

TEST(AVAssetTest, DurationOfAMediaFile) {
    const std::string folder = NimbravaTest::makeTemporaryDirectory();
    // 20000 samples on one channel at 8000 a second.
    NimbravaTest::writeFile(folder + "/two.wav", WaveTest::wave(8000, 1, 20000));  // 2.5 s
    auto asset = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(folder + "/two.wav"));
    ASSERT_TRUE(asset);
    CMTime duration = asset->duration();
    ASSERT_TRUE(CMTIME_IS_VALID(duration));
    EXPECT_DOUBLE_EQ(CMTimeGetSeconds(duration), 2.5);
}

TEST(AVAssetTest, WhatIsNoMediaFileLastsNothing) {
    const std::string folder = NimbravaTest::makeTemporaryDirectory();
    NimbravaTest::writeFile(folder + "/notes.mp4", "plain text, not a film");
    // One file exists with the wrong contents, the other does not exist; both give an asset that
    // can be asked.
    for (const std::string& path : {folder + "/notes.mp4", folder + "/missing.mp4"}) {
        SCOPED_TRACE(path);
        CMTime duration = AVURLAsset::URLAssetWithURL(NSURL::fileURLWithPath(path))->duration();
        EXPECT_EQ(CMTimeGetSeconds(duration), 0);
    }
    // A null URL gives no asset at all, whereas the remote address below gives one that lasts 0
    // seconds.
    EXPECT_FALSE(AVURLAsset::URLAssetWithURL(nullptr));
    EXPECT_EQ(CMTimeGetSeconds(AVURLAsset::URLAssetWithURL(NSURL::URLWithString("https://example.com/a.mp4"))->duration()), 0);
}
