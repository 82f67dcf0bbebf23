/*
 * Sends the picture and judges the outcome by the error alone: an error ends in its text, while a
 * success leaves the spinner showing for the caller's continuation, which may be empty.
 */
#include "account/SAAvatarUpload.h"

#include "common/hud/STProgressHUD.h"
#include "network/requests/SAMineModuleRequest.h"

namespace SAAvatarUpload {

void put(const std::string& url, const UIImage::Ptr& picture, std::function<void()> uploaded) {
    SAMineModuleRequest::uploadAvatarUrlWithUrl(
        url, picture, [uploaded = std::move(uploaded)](const std::optional<NSData>&, const std::optional<NSError>& error) {
            if (error) {
                STProgressHUD::dismiss();
                STProgressHUD::saas_otherShowErrorWithStatus(error->localizedDescription());
                return;
            }
            if (uploaded) uploaded();
        });
}

}  // namespace SAAvatarUpload
