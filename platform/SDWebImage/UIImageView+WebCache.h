#pragma once
// The image downloader's category on image views: show a picture from its URL, the placeholder until then.
//
// A call shows the placeholder at once and looks the URL's absolute text up in the shared image cache,
// memory first, then disk, on the calling thread: a cached picture is shown in the same call and the
// completion runs before the call returns. Otherwise the picture is fetched: file URLs are read from the
// disk on a background queue, http(s) URLs by the shared image downloader (SDWebImageDownloader.h: its
// hosts, transport rules and caps; one fetch for every view that asks for the same URL meanwhile). A fetched
// picture is stored under the key (memory at once, disk on the cache's queue), unless the cache's namespace
// changed meanwhile (another account's picture is not kept), then, on the main queue, shown and handed to
// the completion. A failure (no URL, nothing at the address, a refused address, bytes that are no picture)
// leaves the placeholder and hands the completion no picture and an error.
//
// A newer call on the same view, or sd_cancelCurrentImageLoad, cancels the older one: its picture never
// lands, its completion is not called, and its fetch stops unless another view waits for it. The view is
// held weakly while its picture is on the way. Main thread only.

#include <functional>
#include <memory>
#include <optional>

#include "Foundation/NSError.h"
#include "SDWebImage/SDImageCache.h"
#include "SDWebImage/SDWebImageDefine.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

namespace UIImageViewWebCache {

using SDExternalCompletionBlock = std::function<void(const UIImage::Ptr& image, const std::optional<NSError>& error,
                                                     SDImageCacheType cacheType,
                                                     const std::shared_ptr<NSURL>& imageURL)>;

void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url);
void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url,
                        const UIImage::Ptr& placeholder);
void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url,
                        const UIImage::Ptr& placeholder, SDExternalCompletionBlock completedBlock);
void sd_setImageWithURL(const std::shared_ptr<UIImageView>& view, const std::shared_ptr<NSURL>& url,
                        SDExternalCompletionBlock completedBlock);

// The URL of the view's last call (nil after a call without one).
std::shared_ptr<NSURL> sd_imageURL(const std::shared_ptr<UIImageView>& view);
void sd_cancelCurrentImageLoad(const std::shared_ptr<UIImageView>& view);

}  // namespace UIImageViewWebCache
