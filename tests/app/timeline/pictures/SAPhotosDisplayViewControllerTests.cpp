// The picture viewer opened from the picture page: on the fifth of 20, swiping to a missing picture that is
// fetched, zoom, sharing cached and uncached pictures, saving cached and uncached ones into the album (and once
// only), a failing album transfer, and leaving mid-transfer.
#include <filesystem>

#include "Foundation/NSFileManager.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UINavigationController.h"
#include "PicturesTestSupport.h"
#include "common/tools/NBVTimeOutTools.h"
#include "media/SAPhotoOperationHelper.h"
#include "timeline/SAPhotosDisplayViewController.h"
#include "timeline/SCPlayBackPicViewController.h"

namespace {

using namespace PicturesTest;

class PicViewerTest : public PicturesTest::PicturesTest {
protected:
    void TearDown() override {
        if (viewer && viewer->isDownLoad()) viewer->stopDownload();
        if (page && page->isDownLoad()) page->stopDownload();
        NBVTimeOutTools::sharedInstance()->invalidate();
        viewer.reset();
        page.reset();
        PicturesTest::PicturesTest::TearDown();
    }
    // 20 pictures of yesterday 08:00 to 11:10; the first `cached` fetched by the page first.
    void openOn(NSInteger index, size_t cached) {
        const int64_t day = midnight(1);
        keepOnly(day, 8 * 3600, 8 * 3600 + 20 * 600);
        page = NSNew<SCPlayBackPicViewController>();
        page->setDeviceModel(channel);
        page->setConnectJsonString(connectInfo());
        page->setPicDateStr(dayText(day));
        show(NSNew<UIViewController>());
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        answered();
        loop->runUntilIdle();
        ASSERT_EQ(page->playBackPicModelArray()->size(), 20u);
        while (SAPicPlayBackCache::names().size() < cached) {
            ASSERT_TRUE(waitFor([&] { return page->isDownLoad(); }, 10));
            ASSERT_TRUE(waitFor([&] { return !page->isDownLoad(); }, 20));
            loop->runUntilIdle();
            loop->advance(0.6);
        }
        // The thumbnail tapped, as a person opens the viewer.
        page->collectionViewPic()->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(index, 0), 0, false);
        window->layoutIfNeeded();
        page->didSelectItemAtIndexPath(*page->collectionViewPic(), NSIndexPath::indexPathForItem(index, 0));
        viewer = std::dynamic_pointer_cast<SAPhotosDisplayViewController>(navigation->topViewController());
        ASSERT_TRUE(viewer);
        EXPECT_FALSE(page->isDownLoad()) << "the page's transfer stops for the viewer";
        settle(1);
    }
    void swipeTo(NSInteger index) {
        auto pager = viewer->collectionView();
        pager->setContentOffset(CGPointMake(375.0 * double(index), 0));
        viewer->scrollViewDidEndDecelerating(*pager);
        window->layoutIfNeeded();
    }
    std::string cacheName(NSInteger index) { return SAPicPlayBackCache::cacheName(camera, *(*page->playBackPicModelArray())[size_t(index)]); }
    std::string albumDayFolder() {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        char day[16];
        std::strftime(day, sizeof day, "%Y%m%d", &local);
        const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
        return documents.front() + "/" + SAPhotosDisplayViewController::captureFolder() + "/" + day;
    }
    SCPlayBackPicViewController::Ptr page;
    SAPhotosDisplayViewController::Ptr viewer;
};

TEST_F(PicViewerTest, OpensOnTheTappedPictureAndFetchesAMissingOne) {
    openOn(4, 5);
    EXPECT_EQ(viewer->titleLable()->text(), "5/20");
    EXPECT_EQ(viewer->timeLable()->text(), "08:40:00");
    EXPECT_FALSE(viewer->collectionView()->isHidden());
    EXPECT_DOUBLE_EQ(viewer->collectionView()->contentOffset().x, 4 * 375.0);
    EXPECT_EQ(viewer->transfersStarted(), 0) << "the fifth is cached";
    // Zoom reaches four times; a cell shown again is unzoomed.
    auto cell = std::dynamic_pointer_cast<SAPicPlayBackImageCell>(viewer->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(4, 0)));
    ASSERT_TRUE(cell && cell->image());
    EXPECT_EQ(cell->image()->size().width, 640) << "the cached picture";
    cell->containerView()->setZoomScale(6);
    EXPECT_DOUBLE_EQ(cell->containerView()->zoomScale(), 4);
    saveScreen("pic_viewer_zoomed.png");
    cell->setZoomScale(1);
    EXPECT_DOUBLE_EQ(cell->containerView()->zoomScale(), 1);

    // The eighth is missing: the placeholder, a transfer once the swipe settles, then the picture.
    swipeTo(7);
    EXPECT_EQ(viewer->titleLable()->text(), "8/20");
    EXPECT_EQ(viewer->timeLable()->text(), "09:10:00");
    EXPECT_TRUE(viewer->isDownLoad());
    EXPECT_TRUE(SVProgressHUD::isVisible());
    ASSERT_TRUE(waitFor([&] { return !viewer->isDownLoad(); }, 20));
    loop->runUntilIdle();
    window->layoutIfNeeded();
    EXPECT_TRUE(SAPicPlayBackCache::holds(cacheName(7)));
    auto fetched = std::dynamic_pointer_cast<SAPicPlayBackImageCell>(viewer->collectionView()->cellForItemAtIndexPath(NSIndexPath::indexPathForItem(7, 0)));
    ASSERT_TRUE(fetched && fetched->image());
    EXPECT_EQ(fetched->image()->size().width, 640);
    // Swiping back to a cached one starts nothing.
    swipeTo(4);
    EXPECT_EQ(viewer->transfersStarted(), 1);
}

TEST_F(PicViewerTest, SharesTheCachedPictureOrThePlaceholder) {
    openOn(0, 1);
    viewer->shareBtnClick();
    settle();
    auto sheet = std::dynamic_pointer_cast<UIActivityViewController>(viewer->presentedViewController());
    ASSERT_TRUE(sheet);
    ASSERT_EQ(sheet->activityItems().size(), 1u);
    auto widthOf = [](const std::any& item) {
        const auto image = UIImage::imageWithData(std::any_cast<NSData>(item));
        return image ? image->size().width * image->scale() : 0.0;
    };
    EXPECT_EQ(widthOf(sheet->activityItems()[0]), 640) << "its PNG";
    viewer->dismissViewControllerAnimated(false, nullptr);
    settle();
    // An uncached one (the transfer held off): the placeholder.
    NimbravaTest::DeviceFaults slow;
    slow.slowBytesPerSecond = 1000;
    cloud().setDeviceFaults(camera, slow);
    swipeTo(3);
    viewer->shareBtnClick();
    settle();
    sheet = std::dynamic_pointer_cast<UIActivityViewController>(viewer->presentedViewController());
    ASSERT_TRUE(sheet);
    EXPECT_NE(widthOf(sheet->activityItems()[0]), 640) << "pic_playback_deafult";
    EXPECT_GT(widthOf(sheet->activityItems()[0]), 0);
    viewer->dismissViewControllerAnimated(false, nullptr);
    cloud().setDeviceFaults(camera, {});
}

TEST_F(PicViewerTest, SavesIntoTheAlbumOnce) {
    openOn(0, 2);
    EXPECT_EQ(viewer->downloadImageName(), "pic_download");
    // A cached picture is written at once into today's folder.
    viewer->downloadBtnClick();
    const std::string saved = albumDayFolder() + "/" + cacheName(0);
    ASSERT_TRUE(std::filesystem::exists(saved));
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(saved));
    EXPECT_EQ(viewer->downloadImageName(), "pic_download_h");
    EXPECT_NE(hudText(), "");
    EXPECT_TRUE(viewer->isSaved(0));
    EXPECT_FALSE(viewer->isSaved(1));
    // Away and back: still saved; again: nothing more.
    swipeTo(1);
    EXPECT_EQ(viewer->downloadImageName(), "pic_download");
    swipeTo(0);
    EXPECT_EQ(viewer->downloadImageName(), "pic_download_h");
    const auto before = std::filesystem::last_write_time(saved);
    viewer->downloadBtnClick();
    EXPECT_EQ(std::filesystem::last_write_time(saved), before);
    // A name that only contains another's is no match.
    EXPECT_FALSE(viewer->isSaved(1));

    // An uncached picture comes from the device into the album.
    cloud().setDeviceFaults(camera, [] {
        NimbravaTest::DeviceFaults slow;
        slow.slowBytesPerSecond = 1000;
        return slow;
    }());
    swipeTo(5);  // its cache transfer held off
    viewer->stopDownload();
    cloud().setDeviceFaults(camera, {});
    viewer->downloadBtnClick();
    EXPECT_TRUE(viewer->isDownLoad());
    EXPECT_TRUE(viewer->isPhotoDownload());
    ASSERT_TRUE(waitFor([&] { return !viewer->isDownLoad(); }, 20));
    loop->runUntilIdle();
    const std::string fetched = albumDayFolder() + "/" + cacheName(5);
    ASSERT_TRUE(std::filesystem::exists(fetched));
    EXPECT_TRUE(UIImage::imageWithContentsOfFile(fetched));
    EXPECT_EQ(viewer->downloadImageName(), "pic_download_h");
    EXPECT_TRUE(viewer->isSaved(5));

    // A failing album transfer leaves nothing and says so.
    NimbravaTest::DeviceFaults failing;
    failing.failTransfersAfter = 1;
    cloud().setDeviceFaults(camera, failing);
    swipeTo(9);
    ASSERT_TRUE(waitFor([&] { return !viewer->isDownLoad(); }, 20));
    loop->runUntilIdle();
    viewer->downloadBtnClick();
    ASSERT_TRUE(waitFor([&] { return !viewer->isDownLoad(); }, 20));
    loop->runUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(albumDayFolder() + "/" + cacheName(9)));
    EXPECT_EQ(viewer->downloadImageName(), "pic_download");
    cloud().setDeviceFaults(camera, {});
}

TEST_F(PicViewerTest, LeavingMidTransferStopsIt) {
    openOn(0, 1);
    NimbravaTest::DeviceFaults slow;
    slow.slowBytesPerSecond = 1000;
    cloud().setDeviceFaults(camera, slow);
    swipeTo(6);
    ASSERT_TRUE(viewer->isDownLoad());
    const int id = viewer->playid();
    // The time-out: ten seconds, then the text and the stop.
    loop->advance(10.1);
    EXPECT_FALSE(viewer->isDownLoad());
    EXPECT_TRUE(waitFor([&] { return sdk->transfersUnderWay() == 0; }, 10));
    viewer->downFilePlayerId(id, 5, {});
    loop->runUntilIdle();
    EXPECT_FALSE(viewer->isDownLoad()) << "a stopped transfer's late event changes nothing";
    swipeTo(7);
    ASSERT_TRUE(viewer->isDownLoad());
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    EXPECT_FALSE(viewer->isDownLoad());
    // The page goes on with its own chain; leave it too.
    page->back();
    loop->runUntilIdle();
    EXPECT_TRUE(waitFor([&] { return sdk->transfersUnderWay() == 0; }, 10));
    EXPECT_FALSE(SAPicPlayBackCache::holds(cacheName(7)));
    EXPECT_FALSE(SAPicPlayBackCache::holds(cacheName(6)));
    cloud().setDeviceFaults(camera, {});
}

}  // namespace
