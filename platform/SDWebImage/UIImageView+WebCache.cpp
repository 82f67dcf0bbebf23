#include "SDWebImage/UIImageView+WebCache.h"

#include <atomic>

#include "Foundation/NSURL.h"
#include "UIKit/UIImageView.h"

namespace {

const std::string loadKey = "SDWebImage.imageLoad";

// The view's current call: a newer one (or a cancel) changes the number, so older results are dropped.
struct ImageLoad {
    uint64_t number = 0;
    std::shared_ptr<NSURL> url;
};

uint64_t nextLoadNumber() {
    static std::atomic<uint64_t> counter{0};
    return ++counter;
}

ImageLoad* currentLoad(const std::shared_ptr<UIImageView>& view) { return view->associatedValueAs<ImageLoad>(loadKey); }

bool isCurrent(const std::shared_ptr<UIImageView>& view, uint64_t number) {
    auto* load = view ? currentLoad(view) : nullptr;
    return load && load->number == number;
}

// "name@2x.png" holds a picture of two pixels a point, as the downloader read such names.
CGFloat scaleForKey(const std::string& key) {
    for (CGFloat scale : {2.0, 3.0}) {
        std::string mark = "@" + std::to_string(int(scale)) + "x.";
        if (key.find(mark) != std::string::npos) return scale;
    }
    return 1;
}

NSError failure(long code, const std::string& text) {
    return NSError::errorWithDomain(SDWebImageErrorDomain, code, NSDictionary{{NSLocalizedDescriptionKey, text}});
}

// Runs off the main thread: the bytes at the URL, decoded. Only file URLs can be read until a network
// client serves the others.
UIImage::Ptr fetch(const std::shared_ptr<NSURL>& url, const std::string& key, std::optional<NSError>& error) {
    if (!url->isFileURL()) {
        error = failure(SDWebImageErrorInvalidURL, "No client fetches " + url->scheme() + " addresses");
        return nullptr;
    }
    auto data = NSData::dataWithContentsOfFile(url->path());
    if (!data) {
        error = failure(SDWebImageErrorInvalidURL, "Nothing can be read at the address");
        return nullptr;
    }
    auto image = UIImage::imageWithData(*data, scaleForKey(key));
    if (!image) {
        error = failure(SDWebImageErrorBadImageData, "The data is no picture");
        return nullptr;
    }
    auto cache = SDImageCache::sharedImageCache();
    cache->storeImageToMemory(image, key);
    cache->storeImageDataToDisk(*data, key);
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
    const uint64_t number = nextLoadNumber();
    view->setAssociatedValue(loadKey, ImageLoad{number, url});
    view->setImage(placeholder);
    auto complete = [&completedBlock, &url](const UIImage::Ptr& image, const std::optional<NSError>& error,
                                            SDImageCacheType type) {
        if (completedBlock) completedBlock(image, error, type, url);
    };
    if (!url) {
        complete(nullptr, failure(SDWebImageErrorInvalidURL, "The image URL is nil"), SDImageCacheTypeNone);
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
        if (auto image = UIImage::imageWithData(*data, scaleForKey(key))) {
            cache->storeImageToMemory(image, key);
            view->setImage(image);
            complete(image, std::nullopt, SDImageCacheTypeDisk);
            return;
        }
    }

    std::weak_ptr<UIImageView> weakView = view;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [weakView, url, key, number, completedBlock = std::move(completedBlock)] {
                       std::optional<NSError> error;
                       auto image = fetch(url, key, error);
                       dispatch_async(dispatch_get_main_queue(), [=] {
                           auto shown = weakView.lock();
                           if (!isCurrent(shown, number)) return;
                           if (image) shown->setImage(image);
                           if (completedBlock) completedBlock(image, error, SDImageCacheTypeNone, url);
                       });
                   });
}

std::shared_ptr<NSURL> sd_imageURL(const std::shared_ptr<UIImageView>& view) {
    auto* load = view ? currentLoad(view) : nullptr;
    return load ? load->url : nullptr;
}

void sd_cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view) {
    if (auto* load = view ? currentLoad(view) : nullptr) load->number = nextLoadNumber();
}

}  // namespace UIImageViewWebCache
