#pragma once
// What the tests of the share-by-QR page and the photo-library tool share: the scene pages' account and its
// camera on one local cloud, the page opened on a navigation controller, the code read back from the card as
// the scanner reads pictures, forced replies of the create path, the alert, and pictures of the window.

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

#include "CoreGraphics/CGBitmapContext.h"
#include "CoreGraphics/CGContext.h"
#include "CoreImage/CICodeReader.h"
#include "Foundation/NSDateFormatter.h"
#include "Photos/PHPhotoLibrary.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "app/home/ScenePagesTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "share/SAQRShareViewController.h"
#include "support/Pixels.h"

namespace QRShareTest {

using namespace SceneTest;

inline constexpr const char* kCreatePath = "/v1/udms/device/share/create_qrcode";
inline constexpr const char* kAlbum = "Nimbrava_Photo";

// The permission dictionary as the permission page hands it over.
inline NSDictionary permissions() {
    return NSDictionary{{"view", true},     {"voice", true},       {"localRecord", false},
                        {"ptz", false},     {"cloudRecord", 0},    {"alarmMsg", true}};
}

// A time as the service writes it, seconds from the (manual) clock's now.
inline std::string serviceTime(NSTimeInterval fromNow) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    return formatter->stringFromDate(NSDate::date().dateByAddingTimeInterval(fromNow));
}

inline std::string codeReply(const std::string& token, const std::string& expireTime) {
    return "{\"code\":1000,\"msg\":\"success\",\"data\":{\"shareToken\":\"" + token + "\",\"expireTime\":\"" + expireTime +
           "\"}}";
}

// The texts of the codes in a picture, drawn over white first as a screen shows it (the code's light modules
// are clear).
inline std::vector<std::string> readCodes(const UIImage::Ptr& image) {
    std::vector<std::string> texts;
    if (!image || !image->CGImage()) return texts;
    const size_t width = CGImageGetWidth(image->CGImage()), height = CGImageGetHeight(image->CGImage());
    auto context = CGBitmapContextCreate(nullptr, width, height, 8, 0, CGColorSpaceCreateDeviceRGB(),
                                         kCGImageAlphaPremultipliedFirst | kCGBitmapByteOrder32Host);
    CGContextSetRGBFillColor(context, 1, 1, 1, 1);
    CGContextFillRect(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)));
    CGContextDrawImage(context, CGRectMake(0, 0, CGFloat(width), CGFloat(height)), image->CGImage());
    for (const auto& code : CICodeReader::read(CGBitmapContextCreateImage(context), CICodeReader::QRCode))
        texts.push_back(code.text);
    return texts;
}

class QRSharePageTest : public ScenePageTest {
protected:
    void SetUp() override {
        ScenePageTest::SetUp();
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        PHPhotoLibrary::setAuthorizationAnswerForTesting(PHAuthorizationStatusAuthorized);
    }
    void TearDown() override {
        if (auto alert = shownAlert()) alert->removeFromSuperview();
        // Saves still on the photo library's queue end before the home they write into goes.
        finishLibraryWork();
        PHPhotoLibrary::setAuthorizationStatusForTesting(PHAuthorizationStatusAuthorized);
        PHPhotoLibrary::setAuthorizationAnswerForTesting(PHAuthorizationStatusAuthorized);
        ScenePageTest::TearDown();
    }
    // A page of the camera with the permissions, under a plain root page so that it can be left.
    SAQRShareViewController::Ptr openPage() {
        auto root = NSNew<UIViewController>();
        show(root);
        auto page = NSNew<SAQRShareViewController>();
        page->devideSn = camera;
        page->permission = permissions();
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    // Until the create request sent has been answered: a code or the failure state.
    bool answered(const SAQRShareViewController::Ptr& page) {
        return waitFor([&] { return !page->requestPending() && !page->retryPending(); }, 20);
    }
    static bool failed(const SAQRShareViewController::Ptr& page) {
        return page->shareToken().empty() && page->qrImageView()->isUserInteractionEnabled() &&
               page->timeLabel()->text() == localized("qr_creat_fail_show_text") && !page->logoView();
    }
    static bool spinnerShows() { return SVProgressHUD::isVisible() && hudText().empty(); }
    static size_t createRequests() { return sent(kCreatePath).size(); }
    std::shared_ptr<SAAlertView> shownAlert() const {
        return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag));
    }
    // Waits for everything already asked of the photo library (a change runs after those before it).
    static void finishLibraryWork() {
        auto done = std::make_shared<std::promise<void>>();
        PHPhotoLibrary::sharedPhotoLibrary()->performChanges(nullptr, [done](bool, std::optional<NSError>) { done->set_value(); });
        done->get_future().wait_for(std::chrono::seconds(20));
    }
    static std::vector<PHAsset::Ptr> albumPictures(const std::string& title = kAlbum) {
        std::vector<PHAsset::Ptr> pictures;
        for (const auto& album : PHAssetCollection::fetchAssetCollectionsWithType(PHAssetCollectionTypeAlbum,
                                                                                  PHAssetCollectionSubtypeSmartAlbumUserLibrary))
            if (album->localizedTitle() == title)
                for (const auto& asset : PHAsset::fetchAssetsInAssetCollection(album)) pictures.push_back(asset);
        return pictures;
    }
    void picture(const std::string& name) {
        window->layoutIfNeeded();
        window->render();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
    }
    void clearHud() {
        STProgressHUD::dismiss();
        settle(3);
    }
};

}  // namespace QRShareTest
