// Alarm pictures on image views against the local cloud service: encrypted objects decrypted with each
// picture's own key, Base64 pictures by alarm id, one fetch a picture for every view that asks, retries,
// the newest call on a view winning, and the account's own cache.
#include <gtest/gtest.h>

#include "AlarmServiceTest.h"
#include "SDWebImage/SDImageCache.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "messages/model/UIImageView+HSExtension.h"

namespace NimbravaTest {
namespace {

using namespace UIImageViewHSExtension;

// Each test starts with no messages and no cached pictures, so the exact counts below are its own.
// It raises alarms on the service, reads their picture members from the list, hands them to the
// view calls and then waits on the loop.
class AlarmPictureTest : public AlarmServiceTest {
protected:
    void SetUp() override {
        AlarmServiceTest::SetUp();
        send(SAMessageRequest::clearMsgWarnWithParame, {});
        auto cache = SDImageCache::sharedImageCache();
        cache->clearMemory();
        bool cleared = false;
        // The disk reports its end through the block, which writes to a local of this function, so
        // SetUp must wait before it returns. A picture left on disk would be a hit later and lower
        // the fetch counts.
        cache->clearDiskOnCompletion([&] { cleared = true; });
        ASSERT_TRUE(waitFor([&] { return cleared; }));
        // Kept for the whole test because the checks compare pointers: a view counts as unfilled
        // while it holds this very object.
        placeholder = UIImage::imageNamed("alarm_defaut_icon");
        ASSERT_TRUE(placeholder);
        cloud->reset();
    }
    // The newest message of the camera with that picture kind.
    PlistValue alarmWith(const std::string& picture) {
        // raise() gives back the message id, so the address, key and iv are read from the list,
        // whose entry 0 is the newest message.
        raise("MOTION_DETECTION", picture);
        return listOf("MOTION_DETECTION")[0];
    }
    static UIImageView::Ptr imageView() {
        auto view = NSNew<UIImageView>();
        view->setFrame(CGRectMake(0, 0, 90, 54));
        return view;
    }
    static size_t objectFetches() {
        size_t count = 0;
        PlistValue all = cloud->requests();
        // rfind with position 0 can match only at the very start, so this is a prefix test that
        // adds 0 or 1. A fetch forced to fail with 500 counts too.
        for (size_t i = 0; i < all.count(); ++i) count += all[i]["path"].stringValue().rfind("/alarmobjects/", 0) == 0;
        return count;
    }
    bool shows(const UIImageView::Ptr& view) { return view->image() && view->image() != placeholder; }
    void settleFetches() {
        // Five short steps let callbacks that are still queued run, so that a following check that
        // nothing was delivered has given a late delivery its chance.
        for (int i = 0; i < 5; ++i) loop->advance(0.05);
    }
    UIImage::Ptr placeholder;
};

// Records what a load tells its caller. One object may serve several loads; count then sums their
// deliveries and image is the last one.
struct Delivered {
    int count = 0;
    UIImage::Ptr image;
    Completion block() {
        // The block holds a pointer to this object, so the object must stay in place and alive
        // until the load has ended.
        return [this](const UIImage::Ptr& picture) {
            ++count;
            image = picture;
        };
    }
};

// The two loads overlap. Were the key kept in one shared place, the second call would replace the
// first one's, the first object would fail to decrypt, and toA.count would stay 0.
TEST_F(AlarmPictureTest, TwoPicturesOnTheirWayEachDecryptWithTheirOwnKey) {
    const PlistValue first = alarmWith("encrypted"), second = alarmWith("encrypted");
    ASSERT_NE(first["photoUrl"]["workingKey"].stringValue(), second["photoUrl"]["workingKey"].stringValue());
    auto a = imageView(), b = imageView();
    Delivered toA, toB;
    for (const auto& [view, alarm, told] : {std::tuple{a, first, &toA}, std::tuple{b, second, &toB}})
        hs_setImageWithEncryptURL(view, alarm["photoUrl"]["url"].stringValue(), alarm["photoUrl"]["encryptIv"].stringValue(),
                                  alarm["photoUrl"]["workingKey"].stringValue(), placeholder, told->block());
    EXPECT_EQ(a->image(), placeholder) << "the placeholder at once";
    ASSERT_TRUE(waitFor([&] { return toA.count == 1 && toB.count == 1; }, 20));
    EXPECT_TRUE(shows(a));
    EXPECT_TRUE(shows(b));
    EXPECT_EQ(a->image(), toA.image);
    EXPECT_EQ(objectFetches(), 2u);
    // Stored decoded under the address without its query, in memory and on disk.
    const std::string key = hs_pictureKey(first["photoUrl"]["url"].stringValue());
    EXPECT_EQ(key.find('?'), std::string::npos);
    auto cache = SDImageCache::sharedImageCache();
    EXPECT_EQ(cache->imageFromMemoryCacheForKey(key), toA.image);
    ASSERT_TRUE(waitFor([&] { return cache->diskImageDataForKey(key).has_value(); }));
    const NSData stored = *cache->diskImageDataForKey(key);
    // A JPEG begins with the bytes FF D8; the length is tested first so that both bytes exist when
    // they are read.
    EXPECT_TRUE(stored.length() > 2 && stored.bytes()[0] == 0xFF && stored.bytes()[1] == 0xD8) << "the picture, not the object";
}

TEST_F(AlarmPictureTest, ANewAddressOfACachedPictureIsServedFromTheCacheInTheCall) {
    const PlistValue alarm = alarmWith("encrypted");
    auto view = imageView();
    Delivered told;
    const auto load = [&](const std::string& url) {
        hs_setImageWithEncryptURL(view, url, alarm["photoUrl"]["encryptIv"].stringValue(),
                                  alarm["photoUrl"]["workingKey"].stringValue(), placeholder, told.block());
    };
    load(alarm["photoUrl"]["url"].stringValue());
    ASSERT_TRUE(waitFor([&] { return told.count == 1; }, 20));
    // Another pre-signed address of the same picture: a hit before the call returns.
    const std::string again = listOf("MOTION_DETECTION")[0]["photoUrl"]["url"].stringValue();
    // The extra parameter makes the address text differ for certain, even if both listings were
    // signed alike. The part before the query is unchanged, and so is the cache key.
    load(again + "&extra=1");
    EXPECT_EQ(told.count, 2);
    EXPECT_EQ(objectFetches(), 1u);
    // The cut is not made at just any question mark: with a query such as x=1 the whole address
    // stays the key.
    EXPECT_EQ(hs_pictureKey("https://localhost/a.jpg?x=1"), "https://localhost/a.jpg?x=1") << "without it: the whole text";
}

// Three calls for one address with no wait between them: the first starts the fetch, the others
// join it, and its one result is delivered three times.
TEST_F(AlarmPictureTest, ViewsAskingMeanwhileShareOneFetch) {
    const PlistValue alarm = alarmWith("encrypted");
    std::vector<UIImageView::Ptr> views = {imageView(), imageView(), imageView()};
    Delivered told;
    for (const auto& view : views)
        hs_setImageWithEncryptURL(view, alarm["photoUrl"]["url"].stringValue(), alarm["photoUrl"]["encryptIv"].stringValue(),
                                  alarm["photoUrl"]["workingKey"].stringValue(), placeholder, told.block());
    ASSERT_TRUE(waitFor([&] { return told.count == 3; }, 20));
    for (const auto& view : views) EXPECT_TRUE(shows(view));
    EXPECT_EQ(objectFetches(), 1u);
}

TEST_F(AlarmPictureTest, AWrongKeyOrAFailedFetchLeavesThePlaceholderAndALaterCallTriesAgain) {
    const PlistValue alarm = alarmWith("encrypted"), other = alarmWith("encrypted");
    auto view = imageView();
    Delivered told;
    // A tampered object reads as one under another key: the tag does not match.
    hs_setImageWithEncryptURL(view, alarm["photoUrl"]["url"].stringValue(), alarm["photoUrl"]["encryptIv"].stringValue(),
                              other["photoUrl"]["workingKey"].stringValue(), placeholder, told.block());
    // A failed load calls no block, so its end is read from outside. The fetch count shows that it
    // has started and the idle downloader that it is over; an idle downloader alone would also
    // hold before the start.
    ASSERT_TRUE(waitFor([&] { return objectFetches() == 1 && SDWebImageDownloader::sharedDownloader()->currentDownloadCount() == 0; }, 20));
    settleFetches();
    EXPECT_EQ(told.count, 0);
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_FALSE(SDImageCache::sharedImageCache()->imageFromMemoryCacheForKey(hs_pictureKey(alarm["photoUrl"]["url"].stringValue())));
    // The service fails once; the next call fetches again and shows it.
    cloud->force({alarm["alarmUuid"].stringValue() + ".jpg", {}, false, 500});
    hs_setImageWithEncryptURL(view, alarm["photoUrl"]["url"].stringValue(), alarm["photoUrl"]["encryptIv"].stringValue(),
                              alarm["photoUrl"]["workingKey"].stringValue(), placeholder, told.block());
    ASSERT_TRUE(waitFor([&] { return objectFetches() == 2 && SDWebImageDownloader::sharedDownloader()->currentDownloadCount() == 0; }, 20));
    settleFetches();
    EXPECT_EQ(told.count, 0);
    // The same address and arguments as in the failed call: the address must not be remembered as
    // bad.
    hs_setImageWithEncryptURL(view, alarm["photoUrl"]["url"].stringValue(), alarm["photoUrl"]["encryptIv"].stringValue(),
                              alarm["photoUrl"]["workingKey"].stringValue(), placeholder, told.block());
    ASSERT_TRUE(waitFor([&] { return told.count == 1; }, 20));
    EXPECT_TRUE(shows(view));
    EXPECT_EQ(objectFetches(), 3u);
}

TEST_F(AlarmPictureTest, UnencryptedBytesPassAsTheyAre) {
    const PlistValue alarm = alarmWith("encrypted");
    // The object without its key is no picture; with an empty key nothing is decrypted.
    auto view = imageView();
    Delivered told;
    hs_setImageWithEncryptURL(view, alarm["photoUrl"]["url"].stringValue(), "", "", placeholder, told.block());
    ASSERT_TRUE(waitFor([&] { return SDWebImageDownloader::sharedDownloader()->currentDownloadCount() == 0 && objectFetches() == 1; }, 20));
    settleFetches();
    EXPECT_EQ(told.count, 0) << "encrypted bytes are no picture";
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(AlarmPictureTest, Base64PictureByAlarmIdOnceAndFromTheCacheAfterwards) {
    const PlistValue alarm = alarmWith("base64");
    auto view = imageView(), second = imageView();
    Delivered told;
    // An empty id sets the placeholder and ends there, with no request and no delivery, which is
    // why the count below reaches 2 and not 3.
    hs_setImageWithAlarmUuid(view, "", placeholder, told.block());
    EXPECT_EQ(view->image(), placeholder);
    hs_setImageWithAlarmUuid(view, alarm["alarmUuid"].stringValue(), placeholder, told.block());
    hs_setImageWithAlarmUuid(second, alarm["alarmUuid"].stringValue(), placeholder, told.block());
    ASSERT_TRUE(waitFor([&] { return told.count == 2; }, 20));
    EXPECT_TRUE(shows(view));
    EXPECT_TRUE(shows(second));
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/get_alarm_image"), 1u) << "one request a picture, none for an empty id";
    hs_setImageWithAlarmUuid(imageView(), alarm["alarmUuid"].stringValue(), placeholder, told.block());
    EXPECT_EQ(told.count, 3) << "cached: in the call";
    EXPECT_EQ(sentTo("/v1/uac/alarm_msg/get_alarm_image"), 1u);
    // A refused reply or text that is no Base64 leaves the placeholder.
    const PlistValue other = alarmWith("base64");
    // First a refusal by code, then an accepted reply whose text cannot be decoded, as the percent
    // sign is not in the Base64 alphabet.
    for (const ForcedReply& forced : {ForcedReply{"/get_alarm_image", 1002L},
                                      ForcedReply{"/get_alarm_image", {}, false, 0,
                                                  std::string(R"({"code":1000,"data":{"alarmImg":"%%%"}})")}}) {
        auto refused = imageView();
        Delivered none;
        cloud->force(forced);
        // The log keeps growing over the rounds: before is 1 in the first and 2 in the second. The
        // second round sends a request at all only because the refused one cached nothing.
        const size_t before = sentTo("/v1/uac/alarm_msg/get_alarm_image");
        hs_setImageWithAlarmUuid(refused, other["alarmUuid"].stringValue(), placeholder, none.block());
        ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/get_alarm_image") == before + 1; }, 20));
        // The request is logged when it reaches the service, so the reply may still be on its way
        // until the clients are idle.
        ASSERT_TRUE(waitFor([&] { return serviceClientsIdle(); }, 20));
        settleFetches();
        EXPECT_EQ(none.count, 0);
        EXPECT_EQ(refused->image(), placeholder);
    }
}

// Covers both orders of the two kinds of load on one view. An overtaken load must neither set the
// view nor call its block, even when its reply arrives after the newer one's.
TEST_F(AlarmPictureTest, TheNewestCallOnAViewWins) {
    const PlistValue encrypted = alarmWith("encrypted"), base64 = alarmWith("base64");
    auto view = imageView();
    Delivered older, newer;
    hs_setImageWithEncryptURL(view, encrypted["photoUrl"]["url"].stringValue(), encrypted["photoUrl"]["encryptIv"].stringValue(),
                              encrypted["photoUrl"]["workingKey"].stringValue(), placeholder, older.block());
    hs_setImageWithAlarmUuid(view, base64["alarmUuid"].stringValue(), placeholder, newer.block());
    ASSERT_TRUE(waitFor([&] { return newer.count == 1; }, 20));
    const auto shown = view->image();
    // The other way round: the Base64 call on its way, then the encrypted one.
    auto reused = imageView();
    Delivered first, last;
    // A new alarm, because the first Base64 picture is already cached and would be delivered
    // inside the call, before it could be overtaken.
    const PlistValue another = alarmWith("base64");
    hs_setImageWithAlarmUuid(reused, another["alarmUuid"].stringValue(), placeholder, first.block());
    hs_setImageWithEncryptURL(reused, encrypted["photoUrl"]["url"].stringValue(), encrypted["photoUrl"]["encryptIv"].stringValue(),
                              encrypted["photoUrl"]["workingKey"].stringValue(), placeholder, last.block());
    // One request from each half. It makes sure the overtaken load really asked the service, so
    // that the zero below is not just a request never sent.
    ASSERT_TRUE(waitFor([&] { return sentTo("/v1/uac/alarm_msg/get_alarm_image") >= 2; }, 20));
    ASSERT_TRUE(waitFor([&] { return last.count == 1; }, 20));
    settleFetches();
    loop->advance(0.5);
    EXPECT_EQ(first.count, 0) << "the older call's picture never lands";
    EXPECT_EQ(reused->image(), last.image);
    EXPECT_EQ(older.count, 0);
    EXPECT_EQ(view->image(), shown);
}

// The cache's namespace parts the accounts: the same key is a hit under one name and a miss under
// another, in memory and on disk.
TEST_F(AlarmPictureTest, PicturesStayWithTheirAccountAndGoAtSignOut) {
    // Signed in as the login page leaves it: the account named, its pictures in a cache of its own.
    SAUserInfo::saveAccount(cloud->demoAccount());
    const PlistValue alarm = alarmWith("encrypted");
    const std::string url = alarm["photoUrl"]["url"].stringValue(), key = hs_pictureKey(url);
    auto view = imageView();
    Delivered told;
    hs_setImageWithEncryptURL(view, url, alarm["photoUrl"]["encryptIv"].stringValue(), alarm["photoUrl"]["workingKey"].stringValue(),
                              placeholder, told.block());
    ASSERT_TRUE(waitFor([&] { return told.count == 1; }, 20));
    auto cache = SDImageCache::sharedImageCache();
    ASSERT_TRUE(waitFor([&] { return cache->diskImageDataForKey(key).has_value(); }));
    const std::string own = cache->diskCacheNamespace();
    EXPECT_FALSE(own.empty()) << "the signed-in account's own cache";
    cache->setDiskCacheNamespace("account:someone-else");
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey(key));
    EXPECT_FALSE(cache->diskImageDataForKey(key)) << "another account misses";
    cache->setDiskCacheNamespace(own);
    // Switching back finds the file again, so a switch hides pictures and does not delete them.
    EXPECT_TRUE(cache->diskImageDataForKey(key));
    SAUserInfo::clearUserToken();
    signIn();
    // Polled, since the files may go only some time after the sign-out call returns.
    ASSERT_TRUE(waitFor([&] { return !cache->diskImageDataForKey(key).has_value(); }));
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey(key)) << "sign-out clears them";
}

}  // namespace
}  // namespace NimbravaTest
