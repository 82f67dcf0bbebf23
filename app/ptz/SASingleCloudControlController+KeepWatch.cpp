// The keep-watch tab: reading the setting, the switch, the preset (through the add-node page) and the idle time.
#include "ptz/SASingleCloudControlController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZTimeAlert.h"

namespace {

// Both ends are allowed in modifyGuardModel: 3 and 65534 pass, 2 and 65535 are refused.
constexpr int kLeastIdleSeconds = 3;
constexpr int kMostIdleSeconds = 65534;

}  // namespace

// Created once, on first call, which may be the reply in getGuard or a preset being deleted rather
// than the tab being shown.
const SAKeepWatchView::Ptr& SASingleCloudControlController::keepWatchView() {
    if (!_keepWatchView) {
        _keepWatchView = NSNew<SAKeepWatchView>();
        _keepWatchView->setDelegate(weakAs<KeepWatchViewDelegate>());
    }
    return _keepWatchView;
}

// Reads the setting into _guardModel and shows it. The preset's name is looked up among the
// presets held when the reply arrives, so the lookup finds one only if getPresets has filled the
// list by then.
void SASingleCloudControlController::getGuard() {
    STProgressHUD::show();
    auto weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(&SADevicePTZSendCmdRequest::devicePTZGuardGetWithParame, {},
        [weak](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // A refused or unreadable reading holds no setting: the rows keep what they showed.
            if (handleCallBackDataSuccess(reply) != 1000) return tellUser("second_setting_playback_pic_download_error4");
            page->_guardModel = mj_objectWithKeyValues<SAGuardModel>(PlistValue(handleSendCallBackData(reply)));
            // The setting refers to its preset by number: with preset 4 set, the name of the
            // preset whose presetno is 4 is copied in, and the search stops there.
            for (const auto& preset : page->_presetsArray)
                if (preset && preset->presetno == page->_guardModel->preset) {
                    page->_guardModel->presetName = preset->name;
                    break;
                }
            page->keepWatchView()->setModel(page->_guardModel);
            STProgressHUD::dismiss();
        },
        [] { STProgressHUD::dismiss(); });
}

void SASingleCloudControlController::keepWatchViewCallBackType(const std::shared_ptr<SAKeepWatchView>&,
                                                               const SAGuardModel::Ptr& model, NSInteger keepWatchViewType) {
    switch (keepWatchViewType) {
    case 1:
        // Asks for the opposite of the present state. A null model counts as switched off, so the
        // tap then asks for on.
        guardActionModel(model, !(model && model->bstart));
        return;
    case 2: {
        auto addNode = NSNew<SAPatrolAddNodeVC>();
        addNode->setChannelModel(_deviceChannelModel);
        // The page's own setting is handed over, not the model from the view, because
        // addNodeReloadCallBack redraws from _guardModel.
        addNode->setGuardModel(_guardModel);
        addNode->setPresetS(_presetsArray);
        addNode->setType(2);
        addNode->setReloadDelegate(weakAs<AddNodeReloadDelegate>());
        if (auto navigation = navigationController()) navigation->pushViewController(addNode, true);
        return;
    }
    case 3:
        // The idle time is sent together with a preset number, so a preset has to be chosen first.
        // presetDeleted empties the name, which brings this message back after the chosen preset
        // is deleted.
        if (!model || model->presetName.empty()) return tellUser("ptz_please_select_preset");
        showTimeAlert();
        return;
    default:
        return;
    }
}

// The model passed in is not used: the change goes to whatever _guardModel the page holds when the
// reply comes, which can be null.
void SASingleCloudControlController::guardActionModel(const SAGuardModel::Ptr&, bool withStatus) {
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZGuardActionWithParame, {{"bstart", PlistValue(withStatus)}},
        [withStatus](SASingleCloudControlController& page) {
            if (page._guardModel) page._guardModel->bstart = withStatus;
            page.keepWatchView()->setModel(page._guardModel);
        },
        withStatus ? "ptz_cmd_open_success" : "ptz_close_success", withStatus ? "ptz_cmd_open_fail" : "ptz_close_fail");
}

// The dialog is kept in _timeAlertView so that clearTellField can reach its field and
// modifyGuardModel can take it down after saving. Its blocks hold the page weakly, since the page
// itself holds the dialog.
void SASingleCloudControlController::showTimeAlert() {
    auto weak = weakAs<SASingleCloudControlController>();
    _timeAlertView = SAPTZTimeAlert::show(
        NSLocalizedString("ptz_set_waitting_time", ""), NSLocalizedString("ptz_input_waitting_time", ""),
        [weak] { if (auto page = weak.lock()) page->clearTellField(); },
        [weak](const std::string& text) {
            // Text that is not a number reads as 0 and is refused with the range.
            if (auto page = weak.lock()) page->modifyGuardModel(page->_guardModel, NSString::intValue(text));
        },
        [weak] { if (auto page = weak.lock()) page->_timeAlertView = nullptr; });
}

void SASingleCloudControlController::clearTellField() { SAPTZTimeAlert::clearField(_timeAlertView); }

void SASingleCloudControlController::modifyGuardModel(const SAGuardModel::Ptr& model, int withStaySeconds) {
    // Without a setting there is no preset number to send, so nothing happens.
    if (!model) return;
    if (withStaySeconds < kLeastIdleSeconds || withStaySeconds > kMostIdleSeconds)
        return tellUser("ptz_waitting_add_node_error");
    // The command carries preset and idle time together, so the preset already held goes back
    // unchanged. Only the success callback stores the time and removes the dialog; a refused time
    // or a failed command does neither.
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZGuardSetWithParame,
        {{"preset", PlistValue((long long)model->preset)}, {"stayseconds", PlistValue((long long)withStaySeconds)}},
        [model, withStaySeconds](SASingleCloudControlController& page) {
            model->stayseconds = withStaySeconds;
            page.keepWatchView()->setModel(page._guardModel);
            if (page._timeAlertView) page._timeAlertView->removeFromSuperview();
            page._timeAlertView = nullptr;
        },
        "save_success", "save_fail");
}

// Also called by presetDeleted, once it has cleared the deleted preset from _guardModel.
void SASingleCloudControlController::addNodeReloadCallBack() { keepWatchView()->setModel(_guardModel); }
