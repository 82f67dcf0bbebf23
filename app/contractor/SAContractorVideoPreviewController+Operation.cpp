// The operation bar's pan-tilt, flip and day/night icons of the installer's preview: the pan-tilt panel under
// the video and the PTZ page, the picture flip by access protocol and the day/night pages.
#include <string>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "contractor/SAContractorVideoPreviewController.h"
#include "network/SABaseModel.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SASingleCloudControlController.h"
#include "ptz/SAVideoPTZTool.h"
#include "settings/daynight/SADayANDNightViewController.h"
#include "settings/image/QZCSecondDayANDNightViewController.h"
#include "settings/second/SASecondReply.h"

namespace {

// The range test in serverClickMethodOperationType uses the first and last of these as its bounds,
// so the four must stay consecutive, with pan-tilt lowest and day/night highest.
constexpr NSInteger kPanTiltIcon = 1, kTalkIcon = 2, kFlipIcon = 3, kDayNightIcon = 4;
// Reported by the pan-tilt panel when the finger lifts. It goes to the stop call instead of a
// move, and it is the one code still let through after control was refused.
constexpr int kStopCode = 12;
constexpr int kAutoRotation = 5;
// Highest player channel disconnected before the PTZ page opens; the loop there starts at 1 and
// includes this number.
constexpr int kPlayerWindows = 16;

using Task = std::shared_ptr<NSURLSessionDataTask>;

// The window's model carries the login the connection reply handed out; the opener's until then.
SAChannelModel::Ptr operatedChannel(const SAContractorVideoPreviewController& page) {
    if (page.containerView && page.containerView->channelModel()) return page.containerView->channelModel();
    // This can be null as well, which is why the callers test the result before reading it.
    return page.deviceChannelModel;
}

}  // namespace

void SAContractorVideoPreviewController::removeFirstGenerationIcons() {
    // Works on the bar as it stands, so it has to run once operationView exists and the channel is
    // known; called earlier, it returns without removing anything. Other protocols keep both
    // icons.
    auto channel = operatedChannel(*this);
    if (!operationView || !channel || channel->accessProtocol != "REDERIRE1") return;
    operationView->handleTypeRemoveType(kDayNightIcon);
    operationView->handleTypeRemoveType(kFlipIcon);
}

void SAContractorVideoPreviewController::serverClickMethodOperationType(NSInteger type) {
    // Types 0 and 5 are dropped here, 1 to 4 go on. The two tests that follow hold for the four
    // icons alike: without a connected video or a channel the tap has no effect.
    if (type < kPanTiltIcon || type > kDayNightIcon) return;
    if (!judgeCurrentVideoConnectStatus(containerView)) return;
    auto channel = operatedChannel(*this);
    if (!channel) return;
    const std::string& protocol = channel->accessProtocol;
    switch (type) {
    case kPanTiltIcon:
        creatVideoDirectionControlView();
        break;
    case kTalkIcon:
        startDoubleTalkVideoView(containerView);
        break;
    // The flip has two separate paths with their own stored state: ROROZEDA2 goes to setCameraData
    // and cameraResultDic, other protocols to setScreenOverturnRequest and turnModel. REDERIRE1
    // fails both tests and does nothing.
    case kFlipIcon:
        // A first-generation channel has neither flip operation (its icon is removed at setup).
        if (protocol == "ROROZEDA2") setCameraData();
        else if (protocol != "REDERIRE1") setScreenOverturnRequest();
        break;
    case kDayNightIcon:
        // Tested here too, so that a tap arriving before removeFirstGenerationIcons has run opens
        // no page.
        if (protocol != "REDERIRE1") openDayNightPage();
        break;
    }
}

// ---- Pan-tilt panel ----

void SAContractorVideoPreviewController::creatVideoDirectionControlView() {
    auto channel = operatedChannel(*this);
    if (!channel || !containerView) return;
    // The earlier panel is hidden while the page still points to it; the assignment below
    // overwrites that pointer.
    if (videoDirectionControlView) videoDirectionControlView->hideAlertview();
    // A refusal belongs to the press that met it. Left set, it would swallow the new panel's moves
    // until the first stop code.
    ptzControlRefused = false;
    const auto weak = weakSelf();
    // The page owns the panel and the panel keeps these blocks, so page and window are captured
    // weakly; strong pointers would form a cycle and keep both alive.
    const std::weak_ptr<SAVideoView> window = containerView;
    // Loss of control (3040): the control given back, so the next move starts afresh.
    const auto controlRefused = [weak, window] {
        auto page = weak.lock();
        if (!page || page->hasLeft()) return;
        SAVideoPTZTool::shareInstance()->releaseTokenVideoView(window.lock());
        page->ptzNumber = 0;
    };
    // isSupportPTZSet comes from resolutionSecondInfoDic, which leaves it false for a recorder's
    // channel. Until that reply is in, the panel opens without the settings part; it is not
    // updated afterwards here.
    const bool settingsShown = channel->shareType != "SHARED" && containerView->isSupportPTZSet();
    videoDirectionControlView = SARTVideoDirectionControlView::showVideoDirectionViewBlock(
        [weak, controlRefused](NSInteger code, float speed) {
            auto page = weak.lock();
            // A drag repeats its code while the finger stays in one zone. Reports of 3, 3, 3, 12
            // thus send one move and one stop, because ptzNumber already equals the repeated code.
            if (!page || page->hasLeft() || code == page->ptzNumber) return;
            // After a refusal the drag reports its zone on every movement: each would ask for control again.
            if (page->ptzControlRefused && code != kStopCode) return;
            // Reached with the flag set only by the stop code, so lifting the finger is what ends
            // a refusal and allows the next press to ask for control again.
            page->ptzControlRefused = false;
            page->ptzNumber = int32_t(code);
            auto tool = SAVideoPTZTool::shareInstance();
            if (code == kStopCode) {
                // The stop needs the direction that was running, and the code in hand is merely
                // 12; currentDirection still holds the last move.
                tool->stopControlVideoView(page->containerView, int(speed), page->currentDirection);
            } else {
                page->currentDirection = int32_t(code);
                tool->controlYZT(int(code), page->containerView, int(speed), [weak, controlRefused] {
                    auto again = weak.lock();
                    if (!again || again->hasLeft()) return;
                    // Still pressed when the refusal came home (the lift's 12 not yet reported).
                    again->ptzControlRefused = again->ptzNumber != kStopCode;
                    // Has to follow the flag's assignment: it sets ptzNumber to 0, and 0 differs
                    // from 12, so a finger already lifted would otherwise count as still pressed
                    // and the next move would be ignored.
                    controlRefused();
                });
            }
        },
        [weak] {
            // Unlike the other blocks this one does not test hasLeft, so control is given back
            // even when the panel closes while the page is leaving. Both drag fields return to
            // their idle values for the next panel.
            auto page = weak.lock();
            if (!page) return;
            SAVideoPTZTool::shareInstance()->releaseTokenVideoView(page->containerView);
            page->ptzNumber = 0;
            page->ptzControlRefused = false;
            page->videoDirectionControlView.reset();
        },
        channel->deviceSn + "_" + std::to_string(channel->remoteChannel()), settingsShown);

    // Under the video, down to the screen's bottom over the operation bar.
    auto key = UIApplication::sharedApplication()->keyWindow();
    // The panel's top is worked out in window coordinates, hence the conversion from the video's
    // own bounds. With a video ending at 300 on a screen 800 high, the panel starts at 300 and is
    // 500 high. Without a key window the frame in the parent view has to serve.
    const CGRect video = key ? containerView->convertRectToView(containerView->bounds(), key) : containerView->frame();
    const CGFloat top = CGRectGetMaxY(video);
    CGRect frame = videoDirectionControlView->frame();
    frame.origin.y = top;
    frame.size.height = lvScreenHeight() - top;
    videoDirectionControlView->setFrame(frame);

    // Kind 1 opens the PTZ page, any other kind starts the automatic rotation. No drag is
    // involved, so a refusal here gives control back without setting ptzControlRefused.
    videoDirectionControlView->setPTZSetClickBlock([weak, controlRefused](NSInteger kind, float speed) {
        auto page = weak.lock();
        if (!page || page->hasLeft()) return;
        if (kind == 1) page->ptzSetPushVideoView(page->containerView);
        else SAVideoPTZTool::shareInstance()->controlYZT(kAutoRotation, page->containerView, int(speed), controlRefused);
    });
}

// ---- PTZ page ----

void SAContractorVideoPreviewController::ptzSetPushVideoView(const SAVideoView::Ptr& videoView) {
    auto channel = operatedChannel(*this);
    if (!videoView || !channel) return;
    const auto weak = weakSelf();
    const std::weak_ptr<SAVideoView> window = videoView;
    // Shared by both ways in: called directly for the protocols that need no control token, and
    // after the token reply for the others. It looks page and window up again because either may
    // be gone by then.
    const auto open = [weak, window] {
        auto page = weak.lock();
        auto shown = window.lock();
        if (!page || !shown || page->hasLeft()) return;
        // Recording and audio are released first, while the window's channel is still connected;
        // the loop then disconnects channels 1 to 16, not just the one on show.
        page->releaseRecordAndAudioNlocalChannel(shown->nLocalChannelNumber(), false);
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        for (int ch = 1; ch <= kPlayerWindows; ++ch) sdk->disconnect(ch);
        shown->setVideoStatus(0);
        shown->setIsShowVideoView(0);
        auto ptzPage = NSNew<SASingleCloudControlController>();
        // The window's model is preferred for the same reason as in operatedChannel: it carries
        // the login from the connection reply.
        ptzPage->setDeviceChannelModel(shown->channelModel() ? shown->channelModel() : page->deviceChannelModel);
        ptzPage->setCallBackReloadConnectBlock([weak] {
            auto again = weak.lock();
            if (!again || again->hasLeft()) return;
            // This return connects; the foreground's reconnect on appearing would be a second one.
            again->_reconnectOnReturn = false;
            again->connectVideo();
        });
        if (auto navigation = page->navigationController()) navigation->pushViewController(ptzPage, true);
    };
    // These two protocols are operated without a token from the service, so the page opens at once
    // and no progress display is needed.
    if (channel->accessProtocol == "ROROZEDA2" || channel->accessProtocol == "REDERIRE1") {
        open();
        return;
    }
    STProgressHUD::show();
    SAVideoRequest::getControlTokenWithParame(
        {{"deviceSn", channel->deviceSn}, {"channelId", (long long)channel->remoteChannel()}},
        [weak, open](const Task&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, open, reply] {
                STProgressHUD::dismiss();
                auto page = weak.lock();
                if (!page || page->hasLeft()) return;
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                // A reply that cannot be mapped gets -1, which takes the same error path as a code
                // other than 1000.
                const long long code = model ? model->code() : -1;
                if (code != 1000) {
                    STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getServeceDetailCode(PlistValue(code)));
                    return;
                }
                const PlistValue& data = model->data();
                if (!data.isDictionary()) return;
                // The token is stored before open() runs, so it is in place when the PTZ page
                // appears. A missing or non-string token leaves the stored one as it was.
                if (data.contains("controlToken") && data["controlToken"].isString())
                    SADevicePTZSendCmdRequest::setPtzToken(data["controlToken"].stringValue());
                open();
            });
        },
        [](const Task&, const NSError&) { dispatch_async(dispatch_get_main_queue(), [] { STProgressHUD::dismiss(); }); });
}

// ---- Flip, cloud protocol ----

void SAContractorVideoPreviewController::getScreenOverturnRequest() {
    auto channel = operatedChannel(*this);
    // A first-generation channel's flip icon went at setup: its state would serve nothing.
    if (!channel || channel->accessProtocol == "REDERIRE1") return;
    STProgressHUD::show();
    const auto weak = weakSelf();
    // A flip needs a known starting state, so the icon goes whenever that state cannot be had:
    // request failed, code other than 1000, data not a dictionary, or nothing mapped from it.
    const auto unreadable = [weak] {
        STProgressHUD::dismiss();
        auto page = weak.lock();
        if (!page || page->hasLeft()) return;
        page->turnModel.reset();
        if (page->operationView) page->operationView->handleTypeRemoveType(kFlipIcon);
    };
    SAHomeModuleRequest::getScreenOverturnWithParame(
        {{"deviceSn", channel->deviceSn}, {"channelId", channel->channelId}},
        [weak, unreadable](const Task&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, unreadable, reply] {
                STProgressHUD::dismiss();
                auto page = weak.lock();
                if (!page || page->hasLeft()) return;
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                if (!model || model->code() != 1000 || !model->data().isDictionary()) {
                    unreadable();
                    return;
                }
                // "rotation" comes as a boolean or as a number; both read as a flag.
                page->turnModel = mj_objectWithKeyValues<SADeviceOverTurnModel>(model->data());
                if (!page->turnModel) unreadable();
            });
        },
        [unreadable](const Task&, const NSError&) { dispatch_async(dispatch_get_main_queue(), unreadable); });
}

void SAContractorVideoPreviewController::setScreenOverturnRequest() {
    auto channel = operatedChannel(*this);
    // turnModel is filled by getScreenOverturnRequest; until its reply arrives a tap does nothing,
    // as there is no state to invert. The two flags are inverted separately: overTurn false with
    // rotation true asks for true and false.
    if (!channel || !turnModel) return;
    // The flipped state is kept only once the device took it: after a failure the next tap asks for it again.
    const bool overTurn = !turnModel->overTurn, rotation = !turnModel->rotation;
    STProgressHUD::show();
    const auto weak = weakSelf();
    SAHomeModuleRequest::setScreenOverturnWithParame(
        {{"deviceSn", channel->deviceSn}, {"channelId", channel->channelId}, {"overTurn", overTurn}, {"rotation", rotation}},
        [weak, overTurn, rotation](const Task&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, overTurn, rotation, reply] {
                STProgressHUD::dismiss();
                auto page = weak.lock();
                if (!page || page->hasLeft()) return;
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                if (!model || model->code() != 1000) {
                    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_trans_fail", ""));
                    return;
                }
                // The model may have been dropped by a failed read while this request was under
                // way. The values written are those sent, captured above, not a second inversion
                // of whatever is stored now.
                if (page->turnModel) {
                    page->turnModel->overTurn = overTurn;
                    page->turnModel->rotation = rotation;
                }
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_trans_success", ""));
            });
        },
        [weak](const Task&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak] {
                STProgressHUD::dismiss();
                auto page = weak.lock();
                if (page && !page->hasLeft())
                    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_trans_fail", ""));
            });
        });
}

// ---- Flip, second generation ----

void SAContractorVideoPreviewController::getDeviceImageAbility() {
    // First step of the second generation's chain: the ability reply decides whether getCameraData
    // runs, and its result is what setCameraData later inverts. A break at either step removes the
    // flip icon.
    auto channel = operatedChannel(*this);
    if (!channel) return;
    const auto weak = weakSelf();
    SASecondReply::send(
        channel, "image_get_ability", {{"channelid", (long long)channel->remoteChannel()}},
        [weak](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || page->hasLeft()) return;
            // Kept whatever the flip flag says, since openDayNightPage hands the same dictionary
            // to the day/night page.
            page->secondAbilityDic = handleCallBackData(reply);
            if (SASecondReply::flag(page->secondAbilityDic, "bSTSup")) page->getCameraData();
            else if (page->operationView) page->operationView->handleTypeRemoveType(kFlipIcon);
        },
        [weak] {
            auto page = weak.lock();
            if (page && !page->hasLeft() && page->operationView) page->operationView->handleTypeRemoveType(kFlipIcon);
        });
}

void SAContractorVideoPreviewController::getCameraData() {
    auto channel = operatedChannel(*this);
    if (!channel) return;
    const auto weak = weakSelf();
    const auto unreadable = [weak] {
        auto page = weak.lock();
        if (!page || page->hasLeft()) return;
        page->cameraResultDic.clear();
        page->hasCameraResult = false;
        if (page->operationView) page->operationView->handleTypeRemoveType(kFlipIcon);
    };
    SASecondReply::send(
        channel, "image_get_adjust_param", {{"channelid", (long long)channel->remoteChannel()}},
        [weak, unreadable](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || page->hasLeft()) return;
            page->cameraResultDic = handleCallBackData(reply);
            // An empty dictionary counts as a failed read; the flag is what setCameraData tests
            // before it builds a command.
            page->hasCameraResult = !page->cameraResultDic.empty();
            if (!page->hasCameraResult) unreadable();
        },
        unreadable);
}

void SAContractorVideoPreviewController::setCameraData() {
    auto channel = operatedChannel(*this);
    if (!channel || !hasCameraResult) return;
    // The whole parameter set is copied and sent back with just the flip flags and the channel
    // changed, so the other image settings keep the values last read.
    NSDictionary param = cameraResultDic;
    // bEnableST alone decides the direction and both flags receive the result: ST false with MI
    // true gives true for both, and the next tap gives false for both.
    const bool flipped = !SASecondReply::flag(cameraResultDic, "bEnableST");
    param["bEnableST"] = flipped;
    param["bEnableMI"] = flipped;
    param["channelid"] = (long long)channel->remoteChannel();
    STProgressHUD::show();
    const auto weak = weakSelf();
    SASecondReply::send(
        channel, "image_set_adjust_param", param,
        [weak, param](const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page || page->hasLeft()) return;
            if (!handleCallBackDataSuccess(reply)) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_trans_fail", ""));
                return;
            }
            // Replaced only after a strict success, so a failed command leaves the old state and
            // the next tap repeats the same request.
            page->cameraResultDic = param;
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_trans_success", ""));
        },
        [weak] {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (page && !page->hasLeft())
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_trans_fail", ""));
        });
}

bool SAContractorVideoPreviewController::handleCallBackDataSuccess(const PlistValue& reply) {
    // Only the presence of a result matters here; its content is dropped.
    return SASecondReply::strictResult(reply).has_value();
}

// ---- Day/night ----

void SAContractorVideoPreviewController::openDayNightPage() {
    auto channel = operatedChannel(*this);
    auto navigation = navigationController();
    if (!channel || !navigation) return;
    if (channel->accessProtocol == "ROROZEDA2") {
        auto page = NSNew<QZCSecondDayANDNightViewController>();
        page->setDeviceModel(channel);
        // These hold what earlier queries stored. Nothing is awaited here, so either dictionary
        // may still be empty when the page opens.
        page->setDeviceInfoDeviceDict(infoResultDic);
        page->setImageAbilityResultDic(secondAbilityDic);
        page->setIsServer(true);
        navigation->pushViewController(page, true);
        return;
    }
    // The cloud page takes a settings model instead of the channel, so the three values that
    // identify the device and channel are copied into one.
    auto setModel = NSNew<SADeviceSetModel>();
    setModel->setDict({{"isBelongtoNVR", channel->isBelongtoNVR},
                       {"channelId", channel->channelId},
                       {"deviceSn", channel->deviceSn}});
    auto page = NSNew<SADayANDNightViewController>();
    page->setSetModel(setModel);
    page->setIsServer(true);
    navigation->pushViewController(page, true);
}
