/*
 * Holds what the user has entered and turns it into one request. submitBlock checks the
 * description, copies the selected pictures into _uploadArray and has them uploaded; the returned
 * file names then replace the pictures in that same array, and fetchFeedback reads them from
 * there. Without pictures the upload is skipped. The array therefore changes its meaning during a
 * submission, and fetchFeedback must come after the swap.
 */
#include "mine/feedback/SAFeedbackViewModel.h"

#include "Foundation/NSBundle.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/ToolBox.h"
#include "common/tools/Utils.h"
#include "common/tools/XQFastMethod.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMineModuleRequest.h"

SAFeedbackViewModel::Ptr SAFeedbackViewModel::make() { return std::make_shared<SAFeedbackViewModel>(); }

const std::shared_ptr<SAFeedbackViewModel::Photos>& SAFeedbackViewModel::selectedPhotos() {
    if (!_selectedPhotos) _selectedPhotos = std::make_shared<Photos>();
    return _selectedPhotos;
}

const std::shared_ptr<SAFeedbackViewModel::Assets>& SAFeedbackViewModel::selectedAssets() {
    if (!_selectedAssets) _selectedAssets = std::make_shared<Assets>();
    return _selectedAssets;
}

// Copies the list but shares the pictures, so later changes to the selection do not reach a
// running upload.
void SAFeedbackViewModel::setUploadArray(const Photos& photos) {
    _uploadArray.assign(photos.begin(), photos.end());
}

std::vector<std::string> SAFeedbackViewModel::typeArray() const {
    return {NSLocalizedString("Feedback_New_Feature_Suggestion", ""), NSLocalizedString("Feedback_Experience_Problem", ""),
            NSLocalizedString("Feedback_Dysfunction", ""), NSLocalizedString("Feedback_Other", "")};
}

std::string SAFeedbackViewModel::typeWord(NSInteger type) {
    switch (type) {
        case 1: return "SUGGESTION";
        case 2: return "EXPERIENCE";
        case 3: return "EXCEPTION";
        default: return "OTHER";
    }
}

const SAFeedbackUploadViewModel::Ptr& SAFeedbackViewModel::uploadViewModel() {
    if (!_uploadViewModel) _uploadViewModel = SAFeedbackUploadViewModel::make();
    return _uploadViewModel;
}

void SAFeedbackViewModel::submitBlock(ResultBlock block) {
    // Ends before any state changes or request, with a hint as the only result.
    if (!_opinion || !ToolBox::instance()->checkIsString(PlistValue(*_opinion))) {
        Utils::instance()->showHUD(lvKeyWindow(), NSLocalizedString("Feedback_Input_Content", ""));
        return;
    }
    // Refilled on every attempt, which also clears file names left by an earlier one.
    setUploadArray(*selectedPhotos());
    // This case must not reach uploadImages, which never calls back for an empty array.
    if (_uploadArray.empty()) {
        fetchFeedback(std::move(block));
        return;
    }
    STProgressHUD::show();
    // The upload block owns the model, so the feedback is still sent if the form closes during the
    // upload.
    auto self = std::static_pointer_cast<SAFeedbackViewModel>(shared_from_this());
    uploadViewModel()->uploadImages(_uploadArray, [self, block](bool success, const std::vector<std::string>& names) {
        STProgressHUD::dismiss();
        if (!success) return;
        self->_uploadArray.assign(names.begin(), names.end());
        self->fetchFeedback(block);
    });
}

void SAFeedbackViewModel::fetchFeedback(ResultBlock block) {
    std::string pictures;
    // Only strings are joined: a.jpg and b.jpg become "a.jpg,b.jpg", while a picture still in the
    // array is passed over.
    for (const auto& item : _uploadArray) {
        const std::string* name = std::get_if<std::string>(&item);
        if (!name) continue;
        if (!pictures.empty()) pictures += ",";
        pictures += *name;
    }
    NSDictionary parame{{"type", typeWord(_type)},
                        {"problem", _opinion.value_or("")},
                        {"appType", "IOS"},
                        {"appName", "NIMBRAVA"},
                        {"appVersion", XQFastMethod::currentVersion()}};
    // The key is left out, not sent empty, when there are no names.
    if (!pictures.empty()) parame["pictures"] = pictures;
    STProgressHUD::show();
    SAMineModuleRequest::addFeedbackWithParame(
        parame,
        [block](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that cannot be turned into a model counts as refused and gets the general
            // network text.
            const bool accepted = model && model->code() == 1000;
            if (!accepted)
                Utils::instance()->showTextHUD(lvKeyWindow(), model ? model->msg() : NSLocalizedString("network_error_again", ""));
            if (block) block(accepted);
        },
        [block](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (block) block(false);
        });
}
