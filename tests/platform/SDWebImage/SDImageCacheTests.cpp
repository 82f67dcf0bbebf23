#include <gtest/gtest.h>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSFileManager.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIGraphics.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

class SDImageCacheTest : public NimbravaTest::RunLoopTest {
protected:
    NimbravaTest::ScopedTemporaryHome home;
    std::shared_ptr<SDImageCache> cache = SDImageCache::sharedImageCache();
};

}  // namespace

TEST_F(SDImageCacheTest, DiskStoreLivesInTheCachesFolderUnderHashedNames) {
    EXPECT_EQ(cache->diskCachePath(), home.path() + "/Library/Caches/com.hackemist.SDImageCache/default");
    cache->storeImageDataToDisk(NSData::dataWithString(std::string(1000, 'a')), "https://example.com/a.png");
    cache->storeImageDataToDisk(NSData::dataWithString(std::string(24, 'b')), "../../Documents/escape");
    EXPECT_EQ(cache->totalDiskSize(), 1024u);
    EXPECT_EQ(cache->totalDiskCount(), 2u);
    EXPECT_EQ(cache->cachePathForKey("../../Documents/escape").rfind(cache->diskCachePath() + "/", 0), 0u)
        << "a key never leaves the folder";
    ASSERT_TRUE(cache->diskImageDataForKey("https://example.com/a.png"));
    EXPECT_EQ(cache->diskImageDataForKey("https://example.com/a.png")->length(), 1000u);
}

TEST_F(SDImageCacheTest, ClearingEmptiesBothStoresAndCallsBackOnTheMainQueue) {
    UIGraphicsBeginImageContextWithOptions({2, 2}, false, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    cache->storeImageToMemory(image, "k");
    cache->storeImageDataToDisk(NSData::dataWithString(std::string(10, 'x')), "k");
    ASSERT_EQ(cache->imageFromMemoryCacheForKey("k"), image);
    cache->clearMemory();
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey("k"));

    int calls = 0;
    cache->clearDiskOnCompletion([&] { ++calls; });
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(calls, 0) << "the completion waits for the main queue";
    loop->runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cache->totalDiskSize(), 0u);
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(cache->diskCachePath()));
}
