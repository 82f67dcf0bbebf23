/*
 * Loads pictures into image views from file URLs and follows each one through the placeholder, the
 * background fetch, the main-queue delivery and the two cache stores. A load answered by a store,
 * or given no URL, completes inside the call; a fetch completes only after the background work has
 * ended and the loop has run. A newer load, a cancel or the end of the view drops the pending
 * result without a call to its completion.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using namespace UIImageViewWebCache;

// Scale 1 makes points equal pixels, so the size is also the pixel size of a file written from it.
// The image must be taken before the context ends.
UIImage::Ptr solidImage(CGSize size, const UIColor::Ptr& color) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    color->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

// Keeps the number of calls and the arguments of the last one. The block points back to this
// object, which must outlive the load.
struct WebCacheCompletion {
    int calls = 0;
    UIImage::Ptr image;
    std::optional<NSError> error;
    // A fetched picture reports this same value, so look at the call count before reading it.
    SDImageCacheType type = SDImageCacheTypeNone;
    std::shared_ptr<NSURL> url;

    SDExternalCompletionBlock block() {
        return [this](const UIImage::Ptr& i, const std::optional<NSError>& e, SDImageCacheType t,
                      const std::shared_ptr<NSURL>& u) {
            ++calls;
            image = i;
            error = e;
            type = t;
            url = u;
        };
    }
};

class UIImageViewWebCacheTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // The cache is shared by all tests, and a picture left in memory would be answered without
        // a fetch.
        SDImageCache::sharedImageCache()->clearMemory();
        view = NSNew<UIImageView>();
    }
    // Lets the background fetch end and its main-queue delivery run.
    void finishLoads() {
        // The background work queues the delivery, so running the loop first could find nothing to
        // deliver.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
    }
    std::string writePicture(const std::string& name, CGSize size) {
        std::string path = home.path() + "/" + name;
        auto data = UIImagePNGRepresentation(solidImage(size, UIColor::redColor()));
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this
        // function has to return the path.
        EXPECT_TRUE(data && data->writeToFile(path, true));
        return path;
    }

    NimbravaTest::ScopedTemporaryHome home;
    std::shared_ptr<UIImageView> view;
    UIImage::Ptr placeholder = solidImage({4, 4}, UIColor::grayColor());
};

}  // namespace

TEST_F(UIImageViewWebCacheTest, AFileURLShowsThePlaceholderThenThePictureAndCachesIt) {
    // 40 pixels at two a point make the 20 points checked below.
    auto url = NSURL::fileURLWithPath(writePicture("avatar@2x.png", {40, 40}));
    WebCacheCompletion done;
    sd_setImageWithURL(view, url, placeholder, done.block());
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(done.calls, 0) << "a fetch ends later, on the main queue";
    EXPECT_EQ(sd_imageURL(view), url);
    finishLoads();
    ASSERT_EQ(done.calls, 1);
    ASSERT_TRUE(done.image);
    EXPECT_FALSE(done.error);
    // Neither store had the picture, so this is the type of a fetch.
    EXPECT_EQ(done.type, SDImageCacheTypeNone);
    EXPECT_EQ(done.url, url);
    EXPECT_EQ(view->image(), done.image);
    EXPECT_EQ(done.image->size(), CGSizeMake(20, 20)) << "the @2x name gives two pixels a point";

    // Another view gets it from memory at once, then from the disk once memory is gone.
    auto second = NSNew<UIImageView>();
    WebCacheCompletion fromMemory;
    // The loop does not run between this call and the checks: a hit in memory answers within the
    // call.
    sd_setImageWithURL(second, url, placeholder, fromMemory.block());
    ASSERT_EQ(fromMemory.calls, 1);
    EXPECT_EQ(fromMemory.type, SDImageCacheTypeMemory);
    EXPECT_EQ(second->image(), done.image);
    SDImageCache::sharedImageCache()->clearMemory();
    NSDispatchWaitForBackgroundWork();  // the disk copy is written on the cache's queue
    WebCacheCompletion fromDisk;
    sd_setImageWithURL(second, url, placeholder, fromDisk.block());
    // A hit on the disk answers within the call too, so there is no finishLoads here.
    ASSERT_EQ(fromDisk.calls, 1);
    EXPECT_EQ(fromDisk.type, SDImageCacheTypeDisk);
    ASSERT_TRUE(second->image());
    EXPECT_NE(second->image(), placeholder);
}

TEST_F(UIImageViewWebCacheTest, WhatCannotBeFetchedLeavesThePlaceholder) {
    std::string garbage = home.path() + "/garbage.png";
    ASSERT_TRUE(NSData::dataWithString("not a picture").writeToFile(garbage, true));
    struct Case {
        const char* what;
        std::shared_ptr<NSURL> url;
        long code;
    };
    // A missing file gets the same code as a refused host, both being addresses that give no data.
    // BadImageData is for bytes that were read and could not be decoded.
    const std::vector<Case> cases = {
        {"a web address of a host it may not reach", NSURL::URLWithString("https://cdn.example.com/a.png"), SDWebImageErrorInvalidURL},
        {"a missing file", NSURL::fileURLWithPath(home.path() + "/missing.png"), SDWebImageErrorInvalidURL},
        {"bytes that are no picture", NSURL::fileURLWithPath(garbage), SDWebImageErrorBadImageData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        WebCacheCompletion done;
        sd_setImageWithURL(view, c.url, placeholder, done.block());
        finishLoads();
        ASSERT_EQ(done.calls, 1);
        EXPECT_FALSE(done.image);
        ASSERT_TRUE(done.error);
        EXPECT_EQ(done.error->domain, SDWebImageErrorDomain);
        EXPECT_EQ(done.error->code, c.code);
        EXPECT_EQ(view->image(), placeholder);
        // A failed load must leave nothing under its key, or the next load would find the bad
        // bytes on the disk.
        EXPECT_FALSE(SDImageCache::sharedImageCache()->diskImageDataForKey(c.url->absoluteString()));
    }
}

TEST_F(UIImageViewWebCacheTest, ANilURLAnswersAtOnce) {
    WebCacheCompletion done;
    sd_setImageWithURL(view, nullptr, placeholder, done.block());
    // There is nothing to fetch, so the completion has run before the call returns.
    ASSERT_EQ(done.calls, 1);
    EXPECT_EQ(done.error->code, SDWebImageErrorInvalidURL);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(sd_imageURL(view));
    sd_setImageWithURL(view, nullptr);  // no placeholder, no completion: an empty view
    EXPECT_FALSE(view->image());
}

TEST_F(UIImageViewWebCacheTest, ANewerCallOrACancelDropsTheOlderPicture) {
    auto url = NSURL::fileURLWithPath(writePicture("old.png", {8, 8}));
    WebCacheCompletion older, newer;
    sd_setImageWithURL(view, url, placeholder, older.block());
    auto other = solidImage({2, 2}, UIColor::blueColor());
    // This load has no URL and is answered at once, while the older fetch still has its result to
    // deliver. Running the loop afterwards gives that result its chance to overwrite the view.
    sd_setImageWithURL(view, nullptr, other, newer.block());
    finishLoads();
    // A replaced load is dropped silently; its completion gets no error either.
    EXPECT_EQ(older.calls, 0);
    EXPECT_EQ(newer.calls, 1);
    EXPECT_EQ(view->image(), other);

    SDImageCache::sharedImageCache()->clearMemory();
    auto url2 = NSURL::fileURLWithPath(writePicture("cancelled.png", {8, 8}));
    WebCacheCompletion cancelled;
    sd_setImageWithURL(view, url2, placeholder, cancelled.block());
    // The loop has not run since the load began, so the picture cannot have been delivered before
    // the cancel.
    sd_cancelCurrentImageLoad(view);
    finishLoads();
    EXPECT_EQ(cancelled.calls, 0);
    // Cancelling does not clear the view: what the load put there at its start remains.
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(UIImageViewWebCacheTest, AViewGoneBeforeItsPictureIsLeftAlone) {
    auto url = NSURL::fileURLWithPath(writePicture("late.png", {8, 8}));
    WebCacheCompletion done;
    sd_setImageWithURL(view, url, placeholder, done.block());
    // The load is pending when the test lets the view go, and it must not keep the view alive for
    // its own sake.
    view.reset();
    finishLoads();
    // Callers cannot rely on the completion for clean-up, since it is not called once the view has
    // gone.
    EXPECT_EQ(done.calls, 0);
}
