#pragma once
// Shares through the platform's share sheet (no application activities), presented animated on the
// given page; each operation answers whether it presented. The sheet's outcome is not acted on.

#include <memory>
#include <string>

#include "UIKit/Forward.h"

class GYShareSDKHandler {
public:
    static bool shareImage(const std::shared_ptr<UIImage>& image, const std::shared_ptr<UIViewController>& viewController);
    static bool systemShareImage(const std::shared_ptr<UIImage>& image,
                                 const std::shared_ptr<UIViewController>& viewController);
    // The video's file URL; the small image is not shared.
    static bool shareVideo(const std::string& videoPath, const std::shared_ptr<UIImage>& smallImage,
                           const std::shared_ptr<UIViewController>& viewController);
    static bool shareText(const std::string& text, const std::shared_ptr<UIViewController>& viewController);
    // Title (an empty text when empty), the image's PNG data and the URL.
    static bool shareUrl(const std::string& url, const std::shared_ptr<UIImage>& withSmallImage,
                         const std::string& withTitle, const std::shared_ptr<UIViewController>& withCurrentViewController);
    static void shareSucceed();
    static void shareFailed(const NSError& error);
};
