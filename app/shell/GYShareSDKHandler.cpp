/*
 * Turns a picture, video path, text or link into share items and hands them to one helper that
 * presents the sheet. Where a required item is missing the answer is false and no sheet is
 * created. The two outcome methods stand apart from that path: they only replace the HUD with a
 * result message.
 */
#include "shell/GYShareSDKHandler.h"

#include <any>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIActivityViewController.h"
#include "UIKit/UIImage.h"
#include "common/hud/STProgressHUD.h"

namespace {

// True means that presentation was requested, not that the user shared anything; without a page
// nothing is built.
bool presentShareSheet(std::vector<std::any> items, const std::shared_ptr<UIViewController>& viewController) {
    if (!viewController) return false;
    auto sheet = NSNew<UIActivityViewController>();
    sheet->initWithActivityItems(std::move(items));
    viewController->presentViewController(sheet, true);
    return true;
}

// Keeps a missing picture apart from encoded data, so each caller decides whether to refuse or to
// substitute.
std::optional<NSData> pngOf(const std::shared_ptr<UIImage>& image) {
    if (!image) return std::nullopt;
    return UIImagePNGRepresentation(image);
}

}  // namespace

bool GYShareSDKHandler::shareImage(const std::shared_ptr<UIImage>& image,
                                   const std::shared_ptr<UIViewController>& viewController) {
    // Unlike systemShareImage, a missing picture stops the share here.
    auto png = pngOf(image);
    if (!png) return false;
    return presentShareSheet({*png}, viewController);
}

bool GYShareSDKHandler::systemShareImage(const std::shared_ptr<UIImage>& image,
                                         const std::shared_ptr<UIViewController>& viewController) {
    // A missing picture shares empty data, as the platform shared a nil PNG.
    return presentShareSheet({pngOf(image).value_or(NSData())}, viewController);
}

bool GYShareSDKHandler::shareVideo(const std::string& videoPath, const std::shared_ptr<UIImage>&,
                                   const std::shared_ptr<UIViewController>& viewController) {
    return presentShareSheet({NSURL::fileURLWithPath(videoPath)}, viewController);
}

bool GYShareSDKHandler::shareText(const std::string& text, const std::shared_ptr<UIViewController>& viewController) {
    if (text.empty()) return false;
    return presentShareSheet({text}, viewController);
}

bool GYShareSDKHandler::shareUrl(const std::string& url, const std::shared_ptr<UIImage>& withSmallImage,
                                 const std::string& withTitle,
                                 const std::shared_ptr<UIViewController>& withCurrentViewController) {
    auto png = pngOf(withSmallImage);
    // An empty address becomes a null link without being parsed, and so is refused in the same way
    // as one that yields no URL.
    auto link = url.empty() ? nullptr : NSURL::URLWithString(url);
    if (!link || !png) return false;
    return presentShareSheet({withTitle, *png, link}, withCurrentViewController);
}

void GYShareSDKHandler::shareSucceed() {
    // The earlier HUD is dismissed first, so that the dismissal cannot take away the result
    // message.
    STProgressHUD::dismiss();
    STProgressHUD::saas_showSuccessWithStatus(NSLocalizedString("shareResultSuccess", ""));
}

void GYShareSDKHandler::shareFailed(const NSError&) {
    STProgressHUD::dismiss();
    STProgressHUD::saas_showErrorWithStatus(NSLocalizedString("shareResultFailed", ""));
}
