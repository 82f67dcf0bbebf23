// The live page's control actions: the portrait panel, the control row, the landscape panel and the page
// buttons (settings, recordings, share) dispatched by type; pause, stream switch, the pan-tilt buttons with
// their control token, and the weak-password routing of a channel.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/requests/SAVideoRequest.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SARTVideoDirectionControlView.h"
#include "ptz/SARTVideoLanDirectionControlView.h"
#include "ptz/SAVideoPTZTool.h"
#include "settings/SADeviceSetVC.h"
#include "settings/SANimbravaOneSetController.h"
#include "settings/SANimbravaSecondSetController.h"
#include "share/SASharePersonsViewController.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

// Upper bound of the one-based player channels that setBtnAction and seeBackAction disconnect;
// both loops run from 1 through 16 inclusive.
constexpr int kPreviewPlayerWindows = 16;

// True for the two protocols whose pan-tilt pad opens at once, without a control token. A null
// channel gives false, so the caller goes on to requestControlToken, which returns without sending
// anything.
bool generations(const SAChannelModel::Ptr& channel) {
    return channel && (channel->accessProtocol == "ROROZEDA2" || channel->accessProtocol == "REDERIRE1");
}

void errorText(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

}  // namespace

// Status 3 is what event 9 sets once the picture plays; a null window counts as not playing. A
// refusal also shows the waiting message, so callers need only put their own button back and must
// not add a second message.
bool SARTVideoPreviewViewController::judgeCurrentVideoConnectStatus(const SAVideoView::Ptr& window) const {
    if (window && window->videoStatus() == 3) return true;
    errorText("tvm_please_wait_operation");
    return false;
}

// The dispatchers come here when no window is selected. Nothing is changed until both the
// landscape panel and the control row exist.
void SARTVideoPreviewViewController::resetPanelsForEmptyPage() {
    if (!panelLanView || !controlBox) return;
    // The same pair of settings is applied to the portrait and the landscape panel. On the
    // landscape panel fullBtn also carries the pan-tilt state that closeCloudHandle reads, so
    // clearing it marks the pad as closed.
    for (const auto& panel : {std::pair{panelView()->fullBtn(), panelView()->split4Btn()},
                              std::pair{panelLanView->fullBtn(), panelLanView->split4Btn()}}) {
        panel.first->setSelected(false);
        panel.second->setSelected(true);
    }
    for (const auto& button : {panelView()->streamBtn(), panelView()->playBtn(), panelView()->soundBtn(),
                               panelLanView->streamBtn(), panelLanView->playBtn(), panelLanView->soundBtn()})
        button->setSelected(false);
    // Tags 1, 2 and 3 are record, talk and pan-tilt. Tag 0 is the snapshot, which has no on state
    // to clear.
    for (NSInteger type : {1, 2, 3})
        if (auto button = controlBox->getControlBtnWithTag(type)) button->setSelected(false);
}

// ---- The three dispatchers ----

bool SARTVideoPreviewViewController::refusedUnlessPlaying(const SAVideoView::Ptr& window, const UIButton::Ptr& button) {
    // The result is inverted against the check it wraps: true means refused and the caller must
    // return. The button is forced off because record, talk or pan-tilt cannot be running on a
    // window that does not play.
    if (judgeCurrentVideoConnectStatus(window)) return false;
    if (button) button->setSelected(false);
    return true;
}

void SARTVideoPreviewViewController::talkFromButton(const SAVideoView::Ptr& window, bool on) {
    if (on) {
        // Pan-tilt and talk do not run together: the open pad and its token go first.
        closeCloudHandle(window);
        startDoubleTalkVideoView(window);
    } else {
        // Stopping goes by the window's one-based position on the page, while starting takes the
        // window itself. The player channel number would be the wrong argument here.
        stopDoubleTalkChannel(selectLocalChannel);
    }
}

// The flag is the state being asked for, not the one before the tap, which is why the refused
// cases below can work out what to restore.
void SARTVideoPreviewViewController::clickItemWithType(NSInteger type, bool select) {
    const auto window = selectedWindow();
    if (!window) return resetPanelsForEmptyPage();
    switch (type) {
    case 0: return pauseFromPanel(window, select, false);
    case 1:
        if (judgeCurrentVideoConnectStatus(window))
            listenOperationVideoView(window, select);
        else
            panelView()->soundBtn()->setSelected(false);
        return;
    case 2:
        // A refused switch puts the button back to the opposite of what was asked: a tap for HD
        // arrives with true and leaves the button false, since the window keeps its stream. The
        // sound button above is forced off instead, because nothing can be heard without a
        // picture.
        if (judgeCurrentVideoConnectStatus(window))
            switchStream(window, select, false);
        else
            panelView()->streamBtn()->setSelected(!select);
        return;
    case 3:
        showChangeScreenViewVideoView(window);
        return;
    case 4:
        as_delayControlView(3.0, true);
        setControllerOrientation(1);
        return;
    default:
        return;
    }
}

// Types 0, 1 and 2 are snapshot, record and talk; any other value falls through to pan-tilt below
// the switch. The button lookup may give null, so each use of it is guarded.
void SARTVideoPreviewViewController::clickControlItemWithType(NSInteger type, bool select) {
    const auto window = selectedWindow();
    if (!window) return resetPanelsForEmptyPage();
    const auto button = controlBox->getControlBtnWithTag(type);
    switch (type) {
    case 0:
        if (judgeCurrentVideoConnectStatus(window)) captureVideoView(window);
        return;
    case 1:
        if (refusedUnlessPlaying(window, button)) return;
        // A start needs room; a stop always goes through.
        if (select && SAVideoTool::availableMemory()) {
            // recordVideoMethodOpen is not reached on this path, so the button has to be returned
            // to off here. With a stop request the && above skips the memory query entirely.
            if (button) button->setSelected(false);
            errorText("tvm_memory_little");
            return;
        }
        recordVideoMethodOpen(select, window);
        return;
    case 2:
        if (refusedUnlessPlaying(window, button)) return;
        talkFromButton(window, select);
        return;
    default:
        break;
    }
    // Pan-tilt: the panel's presence decides, not the new state.
    if (refusedUnlessPlaying(window, button)) return;
    const auto& panel = ptzPanels()->videoDirectionControlView();
    // An open pad means this tap closes it: the token is given back, the pad hidden and the button
    // cleared, and no new token is asked for.
    if (ptzPanels()->isPortraitPadOpen()) {
        SAVideoPTZTool::shareInstance()->releaseTokenVideoView(window);
        panel->hideAlertview();
        if (button) button->setSelected(false);
        return;
    }
    // Talk and pan-tilt exclude each other in both directions; talkFromButton closes the pad
    // before talking, and opening the pad ends a talk.
    if (window->isTalking()) stopDoubleTalkChannel(selectLocalChannel);
    if (generations(window->channelModel()))
        creatVideoDirectionControlView();
    else
        requestControlToken(window, false);
}

// The numbering differs from the portrait panel: 1 is the screen layout, 2 the stream and 3 talk,
// with pan-tilt for the rest. The button names do not follow the use either, since soundBtn is the
// talk button here and fullBtn the pan-tilt button.
void SARTVideoPreviewViewController::clickLanPanelItemWithType(NSInteger type, bool select) {
    const auto window = selectedWindow();
    if (!window) return resetPanelsForEmptyPage();
    switch (type) {
    case 0: return pauseFromPanel(window, select, true);
    case 1: return showChangeScreenViewVideoView(window);
    case 2:
        if (judgeCurrentVideoConnectStatus(window))
            switchStream(window, select, true);
        else
            panelLanView->streamBtn()->setSelected(!select);
        return;
    case 3:
        if (refusedUnlessPlaying(window, panelLanView->soundBtn())) return;
        // In hold-to-talk mode a tap only explains; the talk ends when the finger lifts.
        if (!select && talkView && talkView->talkType() == 1) {
            // A tap that would switch off arrives with select false while talkType is 1. The
            // button is set on again and the method returns, so talkFromButton never gets the
            // stop.
            errorText("Long_press_to_open_intercom");
            panelLanView->soundBtn()->setSelected(true);
            return;
        }
        talkFromButton(window, select);
        return;
    default:
        break;
    }
    if (refusedUnlessPlaying(window, panelLanView->fullBtn())) return;
    // Here the requested state decides, unlike the control row, which looks at whether the pad is
    // open. Closing also zeroes both counters, the page's own and the one in ptzPanels, just as
    // closeCloudHandle does.
    if (!select) {
        lanCloudControlView()->removeFromSuperview();
        SAVideoPTZTool::shareInstance()->releaseTokenVideoView(window);
        ptzNumber = 0;
        ptzPanels()->resetPtzNumber();
        return;
    }
    if (window->isTalking()) stopDoubleTalkChannel(selectLocalChannel);
    if (generations(window->channelModel()))
        view()->addSubview(lanCloudControlView());
    else
        requestControlToken(window, true);
}

// ---- Pause and stream ----

void SARTVideoPreviewViewController::pauseFromPanel(const SAVideoView::Ptr& window, bool pause, bool fromLandscape) {
    // The tapped button is the one to correct after a refusal; after a success it is the other
    // panel's button that has to be brought into line.
    const auto& tapped = fromLandscape ? panelLanView->playBtn() : panelView()->playBtn();
    if (!judgeCurrentVideoConnectStatus(window)) {
        // The window's own pause flag is restored rather than a plain off, because a paused window
        // can lose its connection and still be meant to stay paused.
        tapped->setSelected(window->isVideoPause());
        return;
    }
    (fromLandscape ? panelView()->playBtn() : panelLanView->playBtn())->setSelected(pause);
    // The flag stays on the window beyond the present connection. When event 9 reports a picture
    // again, for instance after a reconnect, the handler reads it and pauses the player anew.
    window->setIsVideoPause(pause);
    QZSPlayerSDK::shareInstanceSDK()->livePauseChannel(window->nLocalChannelNumber(), pause);
    // Pausing ends recording, talk, sound and pan-tilt of the selected window; resuming starts
    // none of them again.
    if (pause) releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
    modifyAllButtonGrayStatus(window);
}

void SARTVideoPreviewViewController::switchStream(const SAVideoView::Ptr& window, bool hd, bool fromLandscape) {
    // This has to be read before the release below, which clears isRecordingVideo. A window that
    // is recording therefore carries true across the switch, and restartRecordingAfterStreamChange
    // is called for it once the new stream is reported.
    window->setIsChangeStream(window->isRecordingVideo());
    if (window->channelModel() && window->channelModel()->accessProtocol == "REDERIRE1") {
        // The device toggles its stream and only acknowledges the packet; its basic information, asked for
        // right after on the same channel, says which stream it sends now and sets the buttons.
        releaseRecordAndAudioNlocalChannel(selectLocalChannel, true);
        // The argument follows the stream the window has now, 1 for SD and 2 otherwise; hd is not
        // used on this path. The connection is kept, so the release above was told to leave a
        // running talk alone.
        SAOneSendData::RemoteWithDeviceSetFrameParamLocalChannel(window->nLocalChannelNumber(),
                                                                 window->streamBtnType() == "SD" ? 1 : 2);
        // The delegate goes in before the question so that the answer reaches
        // nimbravaSendDataCallBackChannel. Until it does, streamBtnType keeps its old value.
        QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(weakAs<NimbravaSendDataDelegate>());
        SAOneSendData::sendRemoteGetBasicInfo(window->nLocalChannelNumber());
        return;
    }
    // The other protocols switch by reconnecting. The release must come before the disconnect,
    // since it stops recording and sound on the channel that is still up, and here talk ends as
    // well.
    releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(window->nLocalChannelNumber());
    // The new type is on the window before getMts receives it, so anything read from the window
    // while connecting is the new choice. The panel that was not tapped is then brought into line.
    window->setStreamBtnType(hd ? "HD" : "SD");
    allConnectViewCManager->getMts({window});
    (fromLandscape ? panelView()->streamBtn() : panelLanView->streamBtn())->setSelected(hd);
}

// ---- Pan-tilt buttons ----

void SARTVideoPreviewViewController::requestControlToken(const SAVideoView::Ptr& window, bool landscape) {
    const auto channel = window->channelModel();
    // Without a channel there is nothing to ask for, and leaving before the progress indicator
    // appears means none is left hanging.
    if (!channel) return;
    STProgressHUD::show();
    // The page is held weakly so a slow request does not keep it alive, whereas the window is
    // captured strongly, so the reply can still return the token for that very window.
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    SAVideoRequest::getControlTokenWithParame(
        {{"deviceSn", channel->deviceSn}, {"channelId", (long long)channel->remoteChannel()}},
        [weak, window, landscape](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is looked up, so the indicator disappears even when the
            // page has gone in the meantime.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            const auto button = landscape ? page->panelLanView->fullBtn() : page->controlBox->getControlBtnWithTag(3);
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // An unreadable reply counts as -1 and takes the refusal path with a message. Code
            // 1000 without a dictionary also clears the button, but shows no message.
            const long long code = base ? base->code() : -1;
            if (code != 1000 || !base->data().isDictionary()) {
                // A success without a token object cannot open a panel either.
                if (button) button->setSelected(false);
                if (code != 1000)
                    STProgressHUD::saas_otherShowErrorWithStatus(SAVideoTool::getServeceDetailCode(PlistValue(code)));
                return;
            }
            // Switched off while waiting: the token goes back at once.
            if (!button || !button->isSelected()) {
                SAVideoPTZTool::shareInstance()->releaseTokenVideoView(window);
                return;
            }
            const PlistValue& token = base->data()["controlToken"];
            // The token is stored before a pad is shown, so it is in place when the first
            // direction command is sent.
            if (token.isString()) SADevicePTZSendCmdRequest::setPtzToken(token.stringValue());
            if (landscape)
                page->view()->addSubview(page->lanCloudControlView());
            else
                page->creatVideoDirectionControlView();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// Closes the pad of the present orientation and gives its token back. If that orientation's button
// is off, the method returns without releasing anything, so callers such as talkFromButton may
// call it without checking first.
void SARTVideoPreviewViewController::closeCloudHandle(const SAVideoView::Ptr& window) {
    auto tool = SAVideoPTZTool::shareInstance();
    const auto ptz = controlBox ? controlBox->getControlBtnWithTag(3) : nullptr;
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand")) {
        if (!panelLanView->fullBtn()->isSelected()) return;
        tool->releaseTokenVideoView(window);
        // Both counters restart together with the pad; the page's count and the one in ptzPanels
        // are reset as a pair.
        ptzNumber = 0;
        ptzPanels()->resetPtzNumber();
        panelLanView->fullBtn()->setSelected(false);
        lanCloudControlView()->removeFromSuperview();
        if (ptz) ptz->setSelected(false);
        return;
    }
    if (!ptz || !ptz->isSelected()) return;
    // Clearing the button also covers a token request still under way: its reply finds the button
    // off, returns the token and opens no pad.
    ptz->setSelected(false);
    tool->releaseTokenVideoView(window);
    if (const auto& panel = ptzPanels()->videoDirectionControlView()) panel->hideAlertview();
    panelLanView->fullBtn()->setSelected(false);
}

// ---- Page buttons ----

void SARTVideoPreviewViewController::setBtnAction() {
    const auto window = selectedWindow();
    if (!window) return;
    if (window->videoStatus() != 3) return errorText("msg_video_connect_tips");
    const auto channel = window->channelModel();
    if (!channel) return;
    if (isShared(channel)) return errorText("tvm_no_power");
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const int own = window->nLocalChannelNumber();
    // The picture is saved while the channel still plays, before the disconnects below. Without a
    // scene path the snapshot is skipped and the settings open all the same.
    if (const auto scene = SAVideoTool::getScenePathDeviceSn(channel->deviceSn, channel->channelId, true))
        sdk->playSnapshotChannel(own, *scene, 0);
    // Must come before the statuses are set to 0, because the release does nothing for a window
    // whose status is not 3.
    releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
    const bool first = channel->accessProtocol == "REDERIRE1";
    // First-generation settings talk over the selected window's data channel, so it stays connected.
    for (int ch = 1; ch <= kPreviewPlayerWindows; ++ch)
        if (!first || ch != own) sdk->disconnect(ch);
    // The window whose channel stays connected is reset too, so the page's actions treat it as not
    // playing until event 9 arrives again.
    for (const auto& each : allConnectViewCManager->videosArray) each->setVideoStatus(0);

    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // The text passed in is ignored; the title is read from the channel when the callback runs, so
    // a name changed by then is the one shown.
    const auto retitle = [weak, channel](const std::string&) {
        if (auto page = weak.lock()) page->changeTitleString(channel->mName());
    };
    const auto reload = [weak](const std::string& text) {
        auto page = weak.lock();
        if (page && page->refreshRequestBlock()) page->refreshRequestBlock()(text);
    };
    SABaseViewController::Ptr settings;
    if (first) {
        auto one = NSNew<SANimbravaOneSetController>();
        // This receives the player channel number, although the field has the same name as this
        // page's one-based window position. The settings use it to talk over the connection left
        // open above.
        one->selectLocalChannel = own;
        one->isFromHome = false;
        one->setChannelModel(channel);
        // Filled from the last basic information reply, which nimbravaSendDataCallBackChannel
        // stored on the page.
        one->deviceInfoDict = nimbravaOneDeviceInfoDict;
        one->setRefreshRequestBlock(reload);
        settings = one;
    } else if (channel->accessProtocol == "ROROZEDA2") {
        auto second = NSNew<SANimbravaSecondSetController>();
        second->setChannelModel(channel);
        second->setRefreshRequestBlock(reload);
        settings = second;
    } else {
        auto other = NSNew<SADeviceSetVC>();
        other->setChannelModel(channel);
        settings = other;
    }
    settings->setRefreshVoidBlock(retitle);
    if (auto navigation = navigationController()) navigation->pushViewController(settings, true);
}

void SARTVideoPreviewViewController::seeBackAction() {
    const auto window = selectedWindow();
    if (!window || !window->channelModel()) return;
    const auto channel = window->channelModel();
    // Each source needs both the window's support flag and the channel's ability; one without the
    // other does not count.
    const bool local = window->isSupportLocalBack() && hasAbility(channel, "localstorage");
    const bool cloud = window->isSupportCloudBack() && hasAbility(channel, "cloudstorage");
    // A shared channel plays back only what its owner allowed, whatever its protocol.
    const bool otherProtocol = channel->accessProtocol != "PUBLICCLOUD" &&
                               (!isShared(channel) || window->isSupportLocalBack() || window->isSupportCloudBack());
    // A PUBLICCLOUD channel needs a usable local or cloud source. An unshared channel of another
    // protocol passes even with neither flag set, while a shared one needs at least one of the
    // window's flags.
    if (!local && !cloud && !otherProtocol) return errorText("tvm_no_power");

    releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Unlike the settings action, this spares no channel, whatever the protocol. The release above
    // had to run first, while the window still had status 3.
    for (int ch = 1; ch <= kPreviewPlayerWindows; ++ch) sdk->disconnect(ch);
    for (const auto& each : allConnectViewCManager->videosArray) each->setVideoStatus(0);

    SABaseViewController::Ptr playback;
    // A second view of the object that playback owns, used to fill the fields the three pages have
    // in common. It is set in each branch and stays valid as long as playback holds the page.
    SAPlayBackEntry* entry = nullptr;
    if (channel->accessProtocol == "ROROZEDA2") {
        auto two = NSNew<SAVideoPlayBackControllerForTwo>();
        entry = two.get();
        playback = two;
    } else if (channel->accessProtocol == "PUBLICCLOUD") {
        auto cloudPage = NSNew<SAVideoPlayBackViewController>();
        entry = cloudPage.get();
        entry->isCloud = historyView->getCloudBtnStatus();
        playback = cloudPage;
    } else {
        auto first = NSNew<SAFirstPlayBackController>();
        entry = first.get();
        entry->isCloud = false;
        playback = first;
    }
    // The day, its bitmap and the window position are handed over before the push, so the playback
    // page already has them when it appears.
    entry->takeLiveDay(channel, _dataSource, timeBitmap, selectLocalChannel, playBackDate);
    if (channel->accessProtocol != "ROROZEDA2") {
        entry->isSupportCloudBack = window->isSupportCloudBack();
        entry->isSupportLocalBack = window->isSupportLocalBack();
    }
    if (auto navigation = navigationController()) navigation->pushViewController(playback, true);
}

void SARTVideoPreviewViewController::shareBtnAction() {
    const auto window = selectedWindow();
    if (!window || !window->channelModel()) return;
    const auto channel = window->channelModel();
    // A shared channel cannot be passed on to others. Sharing neither needs a playing picture nor
    // disconnects anything, so the live windows run on behind the pushed page.
    if (isShared(channel)) return errorText("tvm_no_power");
    auto share = NSNew<SASharePersonsViewController>();
    share->devideSn = channel->deviceSn;
    share->deviceName = channel->mName();
    share->accessProtocol = channel->accessProtocol;
    if (auto navigation = navigationController()) navigation->pushViewController(share, true);
}

void SARTVideoPreviewViewController::switchSpilt4WithState(bool state) {
    isSpilt4 = state;
    configVideoPrivacyView();
}

// ---- Weak-password routing ----

NSInteger SARTVideoPreviewViewController::eventType(const SAChannelModel::Ptr& model) const {
    // Zero means no routing: no channel, a PUBLICCLOUD channel or a strong password. The values 1
    // to 5 are therefore reached only with a password that devicePwdIsStrong rejects.
    if (!model || model->accessProtocol == "PUBLICCLOUD" || devicePwdIsStrong(model->devicePwd)) return 0;
    // Tested before the protocol, so a shared channel gives 1 whatever kind of device it is.
    if (isShared(model)) return 1;
    if (model->accessProtocol == "REDERIRE1") {
        // A stand-alone device gives 2. One belonging to an NVR gives 3 if its own type is NVR and
        // otherwise 0.
        if (!model->isBelongtoNVR) return 2;
        return model->channelType == "NVR" ? 3 : 0;
    }
    if (model->accessProtocol == "ROROZEDA2") {
        // Stand-alone or not makes no difference here; the type alone gives 4 for IPC and 5 for
        // NVR, and other types fall through to 0.
        if (model->channelType == "IPC") return 4;
        if (model->channelType == "NVR") return 5;
    }
    return 0;
}
