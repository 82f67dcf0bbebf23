/*
 * Fills an image view from the shared image cache and, for a nonzero radius, swaps in a rounded
 * copy. sa_imageUrl looks on disk for that copy first; when there is none it hands a completion to
 * loadImageWithURL, which shows the placeholder, looks the URL up and reports back. The completion
 * rounds what the view then shows and stores the result for the next call.
 */
#include "common/categories/UIImageView+Extension.h"

#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIBezierPath.h"
#include "common/categories/UIImage+Extension.h"

namespace UIImageViewExtension {

namespace {

const std::string kRadiusCacheSuffix = "radiusCache";

UIImage::Ptr cachedImage(const std::string& key) {
    auto cache = SDImageCache::sharedImageCache();
    // Memory goes first because a hit there needs neither a disk read nor decoding.
    if (auto image = cache->imageFromMemoryCacheForKey(key)) return image;
    auto data = cache->diskImageDataForKey(key);
    return data ? UIImage::imageWithData(*data) : nullptr;
}

}  // namespace

void loadImageWithURL(const UIImageView::Ptr& view, const std::string& imageUrl, const UIImage::Ptr& placeholder,
                      LoadCompletion completion) {
    if (!view) return;
    view->setImage(placeholder);
    auto image = imageUrl.empty() ? nullptr : cachedImage(imageUrl);
    // Set before the completion runs, because the rounding completion reads the picture back from
    // the view.
    if (image) view->setImage(image);
    if (!completion) return;
    if (image)
        completion(image, std::nullopt);
    else
        completion(nullptr, NSError::errorWithDomain("SDWebImageErrorDomain", 404, {}));
}

void sa_imageUrl(const UIImageView::Ptr& view, const std::string& imageUrl, const std::string& placeHolderImageName,
                 CGFloat radius) {
    if (!view) return;
    auto placeholder = placeHolderImageName.empty() ? nullptr : UIImage::imageNamed(placeHolderImageName);
    if (radius == 0) {
        loadImageWithURL(view, imageUrl, placeholder, nullptr);
        return;
    }
    const std::string roundedKey = imageUrl + kRadiusCacheSuffix;
    if (auto data = SDImageCache::sharedImageCache()->diskImageDataForKey(roundedKey)) {
        // Data that does not decode falls through to the normal load, which stores a fresh copy
        // under the same key.
        if (auto rounded = UIImage::imageWithData(*data)) {
            view->setImage(rounded);
            return;
        }
    }
    // The completion holds the view weakly, so a pending load does not keep a discarded view
    // alive.
    std::weak_ptr<UIImageView> weakView = view;
    loadImageWithURL(view, imageUrl, placeholder,
                     [weakView, radius, roundedKey](const UIImage::Ptr&, const std::optional<NSError>& error) {
                         auto shown = weakView.lock();
                         if (error || !shown) return;
                         // The rounding gets the view's current frame size, so the frame should be
                         // set before the load starts.
                         auto rounded = UIImageExtension::imageWithCornerRadius(
                             shown->image(), radius, UIRectCornerAllCorners, shown->frame().size);
                         if (!rounded) return;
                         shown->setImage(rounded);
                         auto cache = SDImageCache::sharedImageCache();
                         cache->storeImageToMemory(rounded, roundedKey);
                         if (auto png = UIImagePNGRepresentation(rounded)) cache->storeImageDataToDisk(*png, roundedKey);
                     });
}

}  // namespace UIImageViewExtension
