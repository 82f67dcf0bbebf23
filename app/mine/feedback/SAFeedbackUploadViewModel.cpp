/*
 * Each picture runs its own chain: ask for an address and a file name, put the picture there, then
 * add the name to a list shared by the batch. The chains do not wait for each other, and the batch
 * succeeds when the list has grown to the number of pictures. A failing step reports false at once
 * without stopping the other chains, so a caller has to cope with more than one failure call.
 */
#include "mine/feedback/SAFeedbackUploadViewModel.h"

#include "Foundation/NSBundle.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/Utils.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"

SAFeedbackUploadViewModel::Ptr SAFeedbackUploadViewModel::make() { return std::make_shared<SAFeedbackUploadViewModel>(); }

// An empty array starts no chain, so the callback is never called; callers have to handle that
// case themselves.
void SAFeedbackUploadViewModel::uploadImages(const std::vector<UploadItem>& images, Callback callback) {
    auto keys = std::make_shared<std::vector<std::string>>();
    for (size_t index = 0; index < images.size(); ++index) uploadImages(images, index, keys, callback);
}

void SAFeedbackUploadViewModel::uploadImages(const std::vector<UploadItem>& images, size_t index,
                                             const std::shared_ptr<std::vector<std::string>>& keys,
                                             Callback completed) {
    // An index past the end, a string element and a null picture all leave nothing to send and end
    // as a failure.
    const UIImage::Ptr* held = index < images.size() ? std::get_if<UIImage::Ptr>(&images[index]) : nullptr;
    if (!held || !*held) {
        if (completed) completed(false, {});
        return;
    }
    // Picture and count are copied out because images is only a reference, and the blocks below
    // can run after the caller has changed the array.
    UIImage::Ptr image = *held;
    const size_t total = images.size();
    auto self = std::static_pointer_cast<SAFeedbackUploadViewModel>(shared_from_this());
    fetchUrlBlock([self, image, total, keys, completed](bool success, const std::string& url, const std::string& fileName) {
        if (!success) {
            if (completed) completed(false, {});
            return;
        }
        SAMineModuleRequest::uploadPhotoWithUrl(
            url, image, [keys, total, fileName, completed](const std::optional<PlistValue>&, const std::optional<NSError>& error) {
                // The callback goes first: the feedback view model dismisses the HUD in it, which
                // would otherwise take this error text down.
                if (error) {
                    if (completed) completed(false, {});
                    STProgressHUD::saas_otherShowErrorWithStatus(error->localizedDescription());
                    return;
                }
                keys->push_back(fileName);
                // With three pictures and one failure the list stops at two names, so a batch with
                // a failure cannot also report success.
                if (keys->size() == total && completed) completed(true, *keys);
            });
    });
}

void SAFeedbackUploadViewModel::fetchUrlBlock(UrlBlock block) {
    NSDictionary parame{{"businessType", 0}, {"fileSuffix", kFileSuffix}};
    SAMineModuleRequest::getUploadFeedbackUrlWithParame(
        parame,
        [block](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model || model->code() != 1000) {
                STProgressHUD::dismiss();
                if (block) block(false, "", "");
                Utils::instance()->showTextHUD(lvKeyWindow(),
                                               model ? model->msg() : NSLocalizedString("Feedback_Upload_Fail", ""));
                return;
            }
            const PlistValue& data = model->data();
            // Fields are read only from a dictionary; any other data leaves both values empty and
            // fails the test below.
            const PlistValue url = data.isDictionary() ? data["url"] : PlistValue();
            const PlistValue name = data.isDictionary() ? data["fileName"] : PlistValue();
            // An address without a name (or the reverse) cannot be uploaded to and then named.
            if (!url.isString() || url.stringValue().empty() || !name.isString() || name.stringValue().empty()) {
                STProgressHUD::dismiss();
                if (block) block(false, "", "");
                Utils::instance()->showTextHUD(lvKeyWindow(), NSLocalizedString("Feedback_Upload_Fail", ""));
                return;
            }
            if (block) block(true, url.stringValue(), name.stringValue());
        },
        [block](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (block) block(false, "", "");
        });
}
