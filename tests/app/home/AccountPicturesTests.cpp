// The pictures the local cloud's replies name, through the application's request tables and the image
// downloader: an alarm's picture in an image view, and the image cache kept per signed-in account.
#include <gtest/gtest.h>

#include "Foundation/NSFileManager.h"
#include "Foundation/NSURL.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIImageView.h"
#include "app/home/HomeServiceTest.h"
#include "network/requests/SAMessageRequest.h"
#include "support/Pixels.h"

using namespace NimbravaTest;

namespace {

class AccountPicturesTest : public HomeServiceTest {
protected:
    void SetUp() override {
        HomeServiceTest::SetUp();
        SDImageCache::sharedImageCache()->clearMemory();
        // As the login helper does after the session: the account the session is for.
        SAUserInfo::saveAccount(cloud->demoAccount());
    }
    void TearDown() override {
        loop->runUntil([] { return SDWebImageDownloader::sharedDownloader()->currentDownloadCount() == 0; }, 10);
        HomeServiceTest::TearDown();
    }
    // The address of the newest alarm picture of the demo account, as the alarm pages ask for it.
    std::string alarmPictureURL() {
        Answers list;
        SAMessageRequest::getMsgWarnListWithParame({{"pageSize", 20}}, list.success(), list.fail());
        EXPECT_TRUE(waitFor([&] { return list.answered() == 1; }, 20));
        const PlistValue items = list.reply["data"]["items"];
        EXPECT_GT(items.count(), 0u);
        if (items.count() == 0) return {};
        const PlistValue alarm = items[0];
        Answers address;
        SAMessageRequest::getMsgWarnRecordImageUrlWithParame(
            {{"deviceSn", alarm["deviceSn"]}, {"channelId", alarm["channelId"]}, {"alarmUuid", alarm["alarmUuid"]}},
            address.success(), address.fail());
        EXPECT_TRUE(waitFor([&] { return address.answered() == 1; }, 20));
        EXPECT_EQ(address.reply["code"].intValue(), 1000);
        return address.reply["data"]["url"].stringValue();
    }
    // Shows the picture at the address in an image view of the window; the picture, once it landed.
    UIImage::Ptr show(const std::shared_ptr<UIImageView>& view, const std::string& address) {
        UIImage::Ptr shown;
        std::optional<NSError> failure;
        bool done = false;
        UIImageViewWebCache::sd_setImageWithURL(
            view, NSURL::URLWithString(address), UIImage::imageNamed("home_device_default"),
            [&](const UIImage::Ptr& image, const std::optional<NSError>& error, SDImageCacheType, const std::shared_ptr<NSURL>&) {
                shown = image;
                failure = error;
                done = true;
            });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        EXPECT_FALSE(failure) << failure->localizedDescription();
        return shown;
    }
};

}  // namespace

TEST_F(AccountPicturesTest, AnAlarmPictureOfTheCloudShowsInAnImageView) {
    const std::string address = alarmPictureURL();
    ASSERT_EQ(address.rfind(cloud->baseURL() + "/", 0), 0u) << address;
    auto view = NSNew<UIImageView>();
    view->setFrame(CGRectMake(0, 100, 320, 180));
    view->setContentMode(UIViewContentModeScaleAspectFit);
    window->addSubview(view);
    auto picture = show(view, address);
    ASSERT_TRUE(picture);
    EXPECT_EQ(pixelWidth(picture), 640u);
    EXPECT_EQ(pixelHeight(picture), 360u);
    EXPECT_EQ(view->image(), picture);
    ASSERT_TRUE(window->renderToPNG(artifactPath("alarm-picture.png")));

    // The camera's red detection frame around the person, at half the picture's size in the view.
    const Pixel frame = windowPixelAt(window, 113, 100 + 130);
    EXPECT_GT(frame.r, 170) << frame;
    EXPECT_LT(frame.g, 100) << frame;
    EXPECT_LT(frame.b, 100) << frame;
    const Pixel lawn = windowPixelAt(window, 20, 100 + 110);
    EXPECT_GT(lawn.g, lawn.r) << lawn;
}

TEST_F(AccountPicturesTest, TheImageCacheIsTheSignedInAccountsAndGoesAtSignOut) {
    auto cache = SDImageCache::sharedImageCache();
    const std::string own = cache->diskCachePath();
    EXPECT_FALSE(own.ends_with("/default")) << own;
    const std::string address = alarmPictureURL();
    ASSERT_TRUE(show(NSNew<UIImageView>(), address));
    NSDispatchWaitForBackgroundWork();
    const std::string file = cache->cachePathForKey(address);
    EXPECT_EQ(file.rfind(own + "/", 0), 0u);
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(file));

    SAUserInfo::clearUserToken();
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(file)) << "the account's pictures went with it";
    EXPECT_NE(cache->diskCachePath(), own);
    EXPECT_FALSE(cache->imageFromMemoryCacheForKey(address));
    EXPECT_FALSE(cache->diskImageDataForKey(address));
}
