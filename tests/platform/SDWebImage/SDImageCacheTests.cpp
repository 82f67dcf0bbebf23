/*
 * Drives the shared image cache inside a temporary home. Pictures go to a memory store and raw
 * bytes to a disk store, both under the same keys, and a namespace chooses the disk folder. The
 * cache is one object for all tests, so a namespace set here stays until it is put back. Stores
 * and clearings with a completion end on the main queue, so the tests wait for the background work
 * first and run the loop after it.
 */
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
    // Members are built in this order, so the temporary home exists before the cache is asked for.
    NimbravaTest::ScopedTemporaryHome home;
    std::shared_ptr<SDImageCache> cache = SDImageCache::sharedImageCache();
};

}  // namespace

TEST_F(SDImageCacheTest, DiskStoreLivesInTheCachesFolderUnderHashedNames) {
    EXPECT_EQ(cache->diskCachePath(), home.path() + "/Library/Caches/com.hackemist.SDImageCache/default");
    cache->storeImageDataToDisk(NSData::dataWithString(std::string(1000, 'a')), "https://example.com/a.png");
    cache->storeImageDataToDisk(NSData::dataWithString(std::string(24, 'b')), "../../Documents/escape");
    // 1000 + 24 bytes: the total counts the data alone.
    EXPECT_EQ(cache->totalDiskSize(), 1024u);
    EXPECT_EQ(cache->totalDiskCount(), 2u);
    // rfind from position 0 can match only at the start, so this is a prefix test.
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
    // This ends the clearing but runs nothing on the main queue, so the count is still 0 until the
    // loop runs.
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(calls, 0) << "the completion waits for the main queue";
    loop->runUntilIdle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(cache->totalDiskSize(), 0u);
    // Clearing removes the contents and leaves the folder itself in place.
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(cache->diskCachePath()));
}

TEST_F(SDImageCacheTest, EachNamespaceHasADiskStoreOfItsOwnAndANewOneEmptiesMemory) {
    const std::string shared = cache->diskCachePath();
    cache->storeImageDataToDisk(NSData::dataWithString("shared"), "k");
    UIGraphicsBeginImageContextWithOptions({2, 2}, false, 1);
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    cache->storeImageToMemory(image, "k");

    cache->setDiskCacheNamespace("account:demo@nimbrava.local");
    const std::string own = cache->diskCachePath();
    EXPECT_NE(own, shared);
    EXPECT_EQ(own.rfind(home.path() + "/Library/Caches/com.hackemist.SDImageCache/", 0), 0u);
    EXPECT_EQ(own.find("demo"), std::string::npos) << "the folder is named by a digest, not by the account";
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey("k")) << "the last namespace's pictures are not served";
    // The shared folder does hold data under this key, so a hit would mean that the namespaces
    // mix.
    EXPECT_FALSE(cache->diskImageDataForKey("k"));

    // A store asked for now lands in this namespace's folder, even when another is set before it is written.
    int stored = 0;
    cache->storeImage(image, NSData::dataWithString("own"), "k", [&] { ++stored; });
    cache->setDiskCacheNamespace("");
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(stored, 1);
    EXPECT_EQ(cache->diskCachePath(), shared);
    // The store of "own" finished while this namespace was set, yet the file here is untouched.
    EXPECT_EQ(cache->diskImageDataForKey("k")->string(), "shared");
    cache->setDiskCacheNamespace("account:demo@nimbrava.local");
    EXPECT_EQ(cache->diskCachePath(), own);
    ASSERT_TRUE(cache->diskImageDataForKey("k"));
    EXPECT_EQ(cache->diskImageDataForKey("k")->string(), "own");
    // Without this the account's namespace would carry over to later users of the shared cache.
    cache->setDiskCacheNamespace("");
}
