/*
 * Puts a picture from a URL into an image view, trying the memory cache, then the disk cache, then
 * a file read or a download. A load record attached to the view carries a number; starting or
 * cancelling a load changes it, and a result that comes back with another number leaves the view
 * alone. Cache hits and a nil URL call the completion before the call returns, while fetched
 * results arrive later on the main queue.
 */
#include "SDWebImage/UIImageView+WebCache.h"

#include <atomic>

#include "Foundation/NSURL.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "UIKit/UIImageView.h"

namespace {

const std::string loadKey = "SDWebImage.imageLoad";

// The view's current call: a newer one (or a cancel) changes the number, so older results are dropped.
struct ImageLoad {
    uint64_t number = 0;
    std::shared_ptr<NSURL> url;
    std::shared_ptr<SDWebImageDownloadToken> token;
};

// One counter serves the whole process, so a number is not given out twice; the first is 1, which
// leaves 0 for a record not yet numbered.
uint64_t nextLoadNumber() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

ImageLoad* currentLoad(const std::shared_ptr<UIImageView>& view) { return view->associatedValueAs<ImageLoad>(loadKey); }

bool isCurrent(const std::shared_ptr<UIImageView>& view, uint64_t number) {
    auto* load = view ? currentLoad(view) : nullptr;
    return load && load->number == number;
}

// The older call's fetch goes on only for the other views that wait for it.
void cancelLoad(ImageLoad* load) {
    if (!load) return;
    // File reads have no token to cancel, so the new number is what makes their results stale.
    load->number = nextLoadNumber();
    if (auto token = std::exchange(load->token, nullptr)) token->cancel();
}

// Runs off the main thread: the picture in the file.
UIImage::Ptr readFile(const std::shared_ptr<NSURL>& url, const std::string& key, std::optional<NSData>& data,
                      std::optional<NSError>& error) {
    // Stays filled when the decoding fails; the caller stores nothing without a picture.
    data = NSData::dataWithContentsOfFile(url->path());
    if (!data) {
        error = SDWebImageMakeError(SDWebImageErrorInvalidURL, "Nothing can be read at the address");
        return nullptr;
    }
    auto image = UIImage::imageWithData(*data, SDImageScaleFactorForKey(key));
    if (!image) error = SDWebImageMakeError(SDWebImageErrorBadImageData, "The data is no picture");
    return image;
}

}  // namespace

namespace UIImageViewWebCache {

void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url) {
    sd_setImageWithURL(view, url, nullptr, nullptr);
}

void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url,
                        const UIImage::Ptr& placeholder) {
    sd_setImageWithURL(view, url, placeholder, nullptr);
}

void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url,
                        SDExternalCompletionBlock completedBlock) {
    sd_setImageWithURL(view, url, nullptr, std::move(completedBlock));
}

void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url,
                        const UIImage::Ptr& placeholder, SDExternalCompletionBlock completedBlock) {
    if (!view) return;
    cancelLoad(currentLoad(view));
    const uint64_t number = nextLoadNumber();
    view->setAssociatedValue(loadKey, ImageLoad{number, url, nullptr});
    // A null placeholder is set as well, so a reused view does not go on showing its last picture.
    view->setImage(placeholder);
    // Borrows the block by reference, so it may be used only before the block is moved into landed
    // below.
    auto complete = [&completedBlock, &url](const UIImage::Ptr& image, const std::optional<NSError>& error,
                                            SDImageCacheType type) {
        if (completedBlock) completedBlock(image, error, type, url);
    };
    if (!url) {
        complete(nullptr, SDWebImageMakeError(SDWebImageErrorInvalidURL, "The image URL is nil"), SDImageCacheTypeNone);
        return;
    }

    const std::string key = url->absoluteString();
    auto cache = SDImageCache::sharedImageCache();
    if (auto image = cache->imageFromMemoryCacheForKey(key)) {
        view->setImage(image);
        complete(image, std::nullopt, SDImageCacheTypeMemory);
        return;
    }
    if (auto data = cache->diskImageDataForKey(key)) {
        // Bytes on disk that do not decode are passed over, and the picture is fetched anew.
        if (auto image = UIImage::imageWithData(*data, SDImageScaleFactorForKey(key))) {
            cache->storeImageToMemory(image, key);
            view->setImage(image);
            complete(image, std::nullopt, SDImageCacheTypeDisk);
            return;
        }
    }

    // On the main queue, with what the fetch gave.
    std::weak_ptr<UIImageView> weakView = view;
    // The namespace is noted at the start: if it has changed when the picture lands, the picture
    // may still be shown but is not stored, which keeps it out of the new namespace's folder.
    auto landed = [weakView, url, key, number, space = cache->diskCacheNamespace(),
                   completedBlock = std::move(completedBlock)](const UIImage::Ptr& image, const std::optional<NSData>& data,
                                                               const std::optional<NSError>& error) {
        auto cache = SDImageCache::sharedImageCache();
        // Views that shared one fetch store its picture once.
        if (image && data && cache->diskCacheNamespace() == space && cache->imageFromMemoryCacheForKey(key) != image)
            cache->storeImage(image, *data, key, nullptr);
        auto shown = weakView.lock();
        // Storing comes before this test, so a picture can be kept even when its view is gone or
        // has moved on.
        if (!isCurrent(shown, number)) return;
        currentLoad(shown)->token.reset();
        // On failure the placeholder stays.
        if (image) shown->setImage(image);
        if (completedBlock) completedBlock(image, error, SDImageCacheTypeNone, url);
    };
    if (url->isFileURL()) {
        dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [url, key, landed] {
            std::optional<NSData> data;
            std::optional<NSError> error;
            auto image = readFile(url, key, data, error);
            dispatch_async(dispatch_get_main_queue(), [landed, image, data, error] { landed(image, data, error); });
        });
        return;
    }
    auto token = SDWebImageDownloader::sharedDownloader()->downloadImageWithURL(
        url, [landed](const UIImage::Ptr& image, const std::optional<NSData>& data, const std::optional<NSError>& error,
                      bool) { landed(image, data, error); });
    // The token is null for a refused URL, whose error reaches landed later. The number is checked
    // again so that a token is not put on another call's record.
    if (auto* load = currentLoad(view); load && load->number == number) load->token = std::move(token);
}

std::shared_ptr<NSURL> sd_imageURL(const std::shared_ptr<UIImageView>& view) {
    auto* load = view ? currentLoad(view) : nullptr;
    // The address outlives a finished or cancelled load, since neither clears it.
    return load ? load->url : nullptr;
}

void sd_cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view) {
    if (view) cancelLoad(currentLoad(view));
}

}  // namespace UIImageViewWebCache
