#pragma once
// A remote picture with rounded corners on an image view. The rounded copy is kept in the shared
// image cache under the URL + "radiusCache" and shown at once from there the next time. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "Foundation/NSError.h"
#include "UIKit/UIImageView.h"

namespace UIImageViewExtension {

// Radius 0: the picture as it comes, the placeholder (resource name) until then.
void sa_imageUrl(const UIImageView::Ptr& view, const std::string& imageUrl, const std::string& placeHolderImageName,
                 CGFloat radius);

// The load the image view makes for a URL: the placeholder at once, then the picture; the completion
// (main thread) gets the picture or an error. For now the picture comes from the shared image cache
// (memory, then disk) under the URL; the image view category of the downloader replaces this.
using LoadCompletion = std::function<void(const UIImage::Ptr& image, const std::optional<NSError>& error)>;
void loadImageWithURL(const UIImageView::Ptr& view, const std::string& imageUrl, const UIImage::Ptr& placeholder,
                      LoadCompletion completion);

}  // namespace UIImageViewExtension
