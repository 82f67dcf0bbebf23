// The live page's video events and connection states: the player SDK's events turned into the windows' states,
// the capability and talk-gain queries they start, the activation prompt, and the stop clean-up of a window.
#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UINavigationController.h"
#include "adddevice/SAActiveDeviceFormVideoController.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "live/SARTVideoPreviewLeaving.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SAVideoRequest.h"

namespace {

// The connection failure code that leads to the activation prompt in the handling of events 2 to
// 4.
constexpr int kInactiveDeviceCode = 1014;

// The code may come as a number or as text. intValue alone would read a leading number out of
// mixed text, so a string must pass MatchLetter first; other kinds of value, null included, never
// match.
bool readsAs(const PlistValue& value, long long code) {
    if (value.isNumber()) return value.integerValue() == code;
    if (value.isString()) return SAVideoView::MatchLetter(value.stringValue()) && NSString::intValue(value.stringValue()) == code;
    return false;
}

}  // namespace

// ---- 1. The SDK's threads hop to the main queue ----

void SARTVideoPreviewViewController::VideoEventCallBackChannel(int channel, int withEventState, const NSDictionary& withMsg) {
    // The page is held strongly until the block has run, and the message is copied because the
    // caller's reference may not outlive the callback. hasLeft then drops events for a page that
    // has been left.
    auto page = self<SARTVideoPreviewViewController>();
    dispatch_async(dispatch_get_main_queue(), [page, channel, withEventState, msg = PlistValue(withMsg)] {
        if (SARTVideoPreviewLeaving::hasLeft(page)) return;
        // With no matching window this gives null and position 0. The cases below test the window,
        // and the release ignores position 0, so page-wide steps can still run.
        const auto [window, position] = page->windowOfLocalChannel(channel);
        // Queued before a sweep's disconnect returned: the window's state is the sweep's now.
        if (page->allConnectViewCManager && page->allConnectViewCManager->isLettingGo(window)) return;
        // A negative state becomes a very large number and ends in the default case, as a failed
        // connection.
        const unsigned state = unsigned(withEventState);
        // The position is captured by an explicit copy because a structured binding cannot
        // portably be captured by a lambda before C++20; the window below is handled the same way.
        const auto release = [&, position = position] { page->releaseRecordAndAudioNlocalChannel(position, false); };
        // Puts the window into status 1 with a localized text. Cases that also release must do so
        // first, because the release acts only while the status is still 3.
        const auto showError = [&, window = window](const char* key) {
            if (window) page->changeCurrentVideoStatus(1, NSLocalizedString(key, ""), window);
        };
        switch (state) {
        case 0: return;
        case 1:
            if (window) {
                // Status 2 marks a connection in progress. The loading value goes to 30 here and
                // to 60 on event 7, with the saved scene shown meanwhile.
                window->setVideoStatus(2);
                window->setLoadingNumberValue(30, NSLocalizedString("tvm_secrity_connect", ""));
                window->showSceneImage();
            }
            // The notification's name speaks of a deletion, but what triggers it here is this
            // event arriving while the page's channel is recorded as OFFLINE.
            if (page->channelModel && page->channelModel->channelState == "OFFLINE")
                NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationDeleteDeviceComplete");
            if (window) {
                // A provisional talk type, set before the capability query so that a reply can
                // replace it. It stays in force when no reply is applied.
                window->setSupportChatType(3);
                page->getDeviceTypeVideoView(window);
            }
            return;
        case 2: case 3: case 4: {
            const PlistValue code = msg["code"];
            const std::string text = SAVideoTool::getConnectDetailCode(code);
            // Encryption and privacy belong to the lost connection. Both are cleared before
            // configVideoPrivacyView runs, so that call works from the new state.
            if (window) window->setIsOpenEncrypt(false);
            page->isOpenPrivacy = false;
            release();
            if (window) page->changeCurrentVideoStatus(1, text, window);
            page->configVideoPrivacyView();
            // The prompt comes after the window already shows its error text, and
            // deviceWaittingToActive may still decline to show it, for instance in the
            // multi-window view.
            if (readsAs(code, kInactiveDeviceCode)) page->deviceWaittingToActive();
            if (window) window->setConnectErrorCode(int(code.integerValue()));
            return;
        }
        case 6:
            if (window) window->setIsOpenEncrypt(false);
            release();
            showError("tvm_device_connect_end");
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            // The event number itself serves as the error code here, whereas events 2 to 4 store
            // the code taken from the message.
            if (window) window->setConnectErrorCode(6);
            return;
        case 7:
            if (window) {
                window->setLoadingNumberValue(60, NSLocalizedString("tvm_secrity_connect", ""));
                window->showSceneImage();
            }
            return;
        case 8:
            // A decoding failure stops recording, sound, talk and pan-tilt but, unlike event 6,
            // leaves the encryption and privacy flags as they were.
            release();
            showError("tvm_decode_fail");
            page->configVideoPrivacyView();
            if (window) window->setConnectErrorCode(8);
            return;
        case 9: {
            if (!window) return;
            // The picture plays: the connecting indicator and the saved picture over it go.
            window->areaStopTimerAndProgress();
            window->hiddenSceneImage();
            // From here on the page's actions accept the window, and
            // releaseRecordAndAudioNlocalChannel will act on it. The status is therefore set
            // before the steps below that depend on a playing picture.
            window->setVideoStatus(3);
            page->configVideoPrivacyView();
            page->chenNetworkState();
            const auto& zoom = window->videoBackView();
            zoom->setDelegate(page->weakAs<UIScrollViewDelegate>());
            zoom->setMinimumZoomScale(1);
            zoom->setZoomScale(1);
            // Zooming up to 4 times is possible only while the multi-window view is hidden. With
            // it visible, minimum and maximum are both 1, so a pinch has no range to work in.
            zoom->setMaximumZoomScale(page->allConnectViewCManager->moreVideoView()->isHidden() ? 4 : 1);
            // The panels show the selected window, so a picture starting in another window must
            // not change their pause buttons.
            if (position == page->selectLocalChannel) {
                page->panelLanView->playBtn()->setSelected(window->isVideoPause());
                page->panelView()->playBtn()->setSelected(window->isVideoPause());
            }
            // The player starts a new connection running, so a pause kept on the window has to be
            // sent again.
            if (window->isVideoPause()) QZSPlayerSDK::shareInstanceSDK()->livePauseChannel(window->nLocalChannelNumber(), true);
            // Completes a stream switch made by reconnecting, for which switchStream noted on the
            // window whether it had been recording.
            page->restartRecordingAfterStreamChange(window);
            if (window->channelModel() && window->channelModel()->accessProtocol == "REDERIRE1") {
                QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(page->weakAs<NimbravaSendDataDelegate>());
                SAOneSendData::sendRemoteGetBasicInfo(window->nLocalChannelNumber());
            }
            // The grey states belong to the selected window, which need not be the one that has
            // just started playing.
            page->modifyAllButtonGrayStatus(page->selectedWindow());
            return;
        }
        case 10:
            // Only the two flags and the privacy view change here; the status is left alone and
            // nothing is released.
            if (window) window->setIsOpenEncrypt(true);
            page->isOpenPrivacy = true;
            page->configVideoPrivacyView();
            return;
        case 11:
            showError("tvm_password_fail");
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            if (window) window->setConnectErrorCode(11);
            // Raised last, when the window already carries the failure text and code 11.
            page->pwdErrorToChangeAlert();
            return;
        case 12:
            if (!window) return;
            // The old connection is dropped before getMts sets up the window again. The privacy
            // and encryption flags are not touched.
            QZSPlayerSDK::shareInstanceSDK()->disconnect(window->nLocalChannelNumber());
            page->allConnectViewCManager->getMts({window});
            return;
        case 13:
            if (!window) return;
            QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(page->weakAs<NimbravaSendDataDelegate>());
            // The reply comes through the delegate set just above and updates the stream type and
            // both stream buttons.
            SAOneSendData::sendRemoteGetBasicInfo(window->nLocalChannelNumber());
            return;
        case 14:
            if (window && msg["result"]["mode"].isString()) window->showConnectTypeLabel(msg["result"]["mode"].stringValue());
            return;
        default:
            // States without a case of their own, such as 5, end here and are treated as a failed
            // connection. No error code is stored for them.
            release();
            showError("tvm_connect_fail");
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            return;
        }
    });
}

void SARTVideoPreviewViewController::nimbravaSendDataCallBackChannel(int channel, int withEventState,
                                                                     const NSDictionary& withJsonData) {
    // The page is held weakly here, so a late reply does not prolong its life; the dictionary is
    // copied into the block for the hop to the main queue.
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, channel, withEventState, reply = withJsonData] {
        auto page = weak.lock();
        if (!page) return;
        const auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, withEventState, reply);
        if (!data) return;
        if (data->chatType() == SAOneRecevieData::kPasswordChanged) {
            // The wait for the password change is over, so its timer and progress indicator go
            // first. The server is told only if this page has a new password pending.
            NBVTimeOutTools::sharedInstance()->invalidate();
            STProgressHUD::dismiss();
            if (!page->oneNewPwd.empty()) page->deviceUpdataSeverPwd();
        } else if (data->chatType() == SAOneRecevieData::kBasicInfo && data->afterDict() && !data->afterDict()->empty()) {
            const auto [window, position] = page->windowOfLocalChannel(channel);
            // Kept even when no window matches; setBtnAction later hands it to the
            // first-generation settings page.
            page->nimbravaOneDeviceInfoDict = *data->afterDict();
            const auto quality = data->afterDict()->find("MobileQuality");
            // The value 1 means HD. A missing entry, or text that reads as another number, gives
            // SD.
            const bool hd = quality != data->afterDict()->end() && NSString::intValue(quality->second) == 1;
            if (window) window->setStreamBtnType(hd ? "HD" : "SD");
            page->panelView()->streamBtn()->setSelected(hd);
            page->panelLanView->streamBtn()->setSelected(hd);
            // This is the restart for a first-generation stream switch, which keeps its connection
            // and so cannot rely on event 9.
            if (window) page->restartRecordingAfterStreamChange(window);
        }
    });
}

// ---- 2. The window of a local channel ----

std::pair<SAVideoView::Ptr, int> SARTVideoPreviewViewController::windowOfLocalChannel(int channel) const {
    // The result pairs the window with its one-based position, the form that selectLocalChannel
    // and the release method use. Position 0 with a null window means not found.
    if (!allConnectViewCManager) return {nullptr, 0};
    const auto& windows = allConnectViewCManager->videosArray;
    // The SDK names a window above 16 by its player slot, so windows match by slot; several on one slot are
    // told apart below.
    const auto slot = [](int number) { return ((number - 1) % 16 + 16) % 16; };
    // Numbers 1 and 17 both give slot 0. The added 16 keeps the result non-negative, so 0 maps to
    // slot 15 rather than to -1.
    std::vector<size_t> matches;
    for (size_t i = 0; i < windows.size(); ++i)
        if (slot(windows[i]->nLocalChannelNumber()) == slot(channel)) matches.push_back(i);
    if (matches.empty()) return {nullptr, 0};
    size_t chosen = matches.front();
    if (matches.size() > 1) {
        // With one window on show, the selected one wins if it shares the slot; otherwise the
        // first match stands.
        if (allConnectViewCManager->moreVideoView()->isHidden()) {
            for (const size_t i : matches)
                if (int(i) + 1 == selectLocalChannel) chosen = i;
        } else {
            // Pages count from 1, so page 2 with 9 windows covers indexes 9 to 17. If windows 2
            // and 18 share slot 1, at indexes 1 and 17, the event goes to index 17, the one on
            // screen.
            const int page = allConnectViewCManager->moreVideoCurrentPage, n = allConnectViewCManager->currentWindowNumber;
            for (const size_t i : matches)
                if (int(i) >= (page - 1) * n && int(i) < page * n) {
                    chosen = i;
                    break;
                }
        }
    }
    return {windows[chosen], int(chosen) + 1};
}

void SARTVideoPreviewViewController::changeCurrentVideoStatus(int status, const std::string& withErrorString,
                                                              const SAVideoView::Ptr& withVideoView) {
    if (!withVideoView) return;
    // A stream change counts as over once a final state is shown. The text is put up before the
    // status is stored.
    withVideoView->setIsChangingSteam(false);
    withVideoView->secondShowConnectERR(withErrorString);
    withVideoView->setVideoStatus(status);
}

// ---- 4, 5, 8. Capabilities and talk gain ----

NSDictionary SARTVideoPreviewViewController::handleCallBackData(const PlistValue& reply) {
    // The reply carries the device's answer as JSON text inside its data field, so it has to be
    // parsed a second time. An empty dictionary stands for any failure.
    const PlistValue& text = reply["data"];
    if (!text.isString()) return {};
    const PlistValue answer = NSJSONSerialization::JSONObjectWithData(std::string_view(text.stringValue()));
    const PlistValue& code = answer["error"]["errorcode"];
    // The error code must be the number 0. A missing code or the text "0" is treated as a failure,
    // and so is a result that is not a dictionary.
    if (!answer.isDictionary() || !code.isNumber() || code.integerValue() != 0 || !answer["result"].isDictionary())
        return {};
    return answer["result"].dictionaryValue();
}

void SARTVideoPreviewViewController::resolutionSecondInfoDic(const PlistValue& info, const SAVideoView::Ptr& window) {
    if (!window) return;
    const PlistValue mode = info.isDictionary() ? info["RemoteChatAudioMode"] : PlistValue();
    // Anything but a dictionary is passed on as null, so the window gets a talk type in every
    // case.
    window->setSupportChatType(SAGetCloudDeviceInfo::supportChatTypeWitDict(info.isDictionary() ? info : PlistValue()));
    (void)mode;
    const bool nvr = window->channelModel() && window->channelModel()->isBelongtoNVR;
    const PlistValue& ptz = info.isDictionary() ? info["bPtzSupport"] : PlistValue();
    // Needs a stand-alone device and a numeric flag. With bPtzSupport 1, a stand-alone camera gets
    // true and a channel of an NVR false; the text "1" gives false as well.
    window->setIsSupportPTZSet(!nvr && ptz.isNumber() && ptz.boolValue());
}

void SARTVideoPreviewViewController::getDeviceTypeVideoView(const SAVideoView::Ptr& window) {
    const auto model = window ? window->channelModel() : nullptr;
    if (!model) return;
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    std::weak_ptr<SAVideoView> weakWindow = window;
    // Both the page and the window are held weakly, so a reply arriving after either has gone is
    // dropped.
    const auto apply = [weak, weakWindow](const PlistValue& info) {
        auto page = weak.lock();
        auto shown = weakWindow.lock();
        if (page && shown) page->resolutionSecondInfoDic(info, shown);
    };
    // NVR answers list their channels under "all"; one channel was asked for, so the first entry
    // is taken. An absent or empty list gives null, and the callers then apply nothing.
    const auto firstOfAll = [](const PlistValue& result) -> PlistValue {
        const PlistValue& all = result["all"];
        return all.isArray() && !all.arrayValue().empty() ? all[0] : PlistValue();
    };
    const int remote = model->remoteChannel();
    if (model->accessProtocol == "ROROZEDA2") {
        if (model->isBelongtoNVR) {
            SASecondVideoTRequest::secondSendDataWithModel(
                model, NSDictionary{{"method", "channels_features_get"}, {"param", NSDictionary{{"channelid", remote}}}},
                [apply, firstOfAll](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                    // A failed answer becomes an empty dictionary and from there null, so the
                    // provisional talk type set on connecting remains.
                    const PlistValue first = firstOfAll(PlistValue(handleCallBackData(reply)));
                    if (!first.isNull()) apply(first);
                },
                [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
        } else {
            SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(model, [apply](bool succeeded, const PlistValue& result) {
                // A failure here is still applied, as an empty dictionary: it replaces the
                // provisional talk type and turns pan-tilt support off.
                apply(succeeded && result.isDictionary() ? result : PlistValue(NSDictionary{}));
            });
        }
    } else if (model->accessProtocol == "PUBLICCLOUD") {
        const auto read = [](const PlistValue& reply) {
            return SADeviceSendCmdRequest::changeBaseModel(mj_objectWithKeyValues<SABaseModel>(reply));
        };
        const auto ignore = [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {};
        if (model->isBelongtoNVR) {
            SADeviceSendCmdRequest::deviceGetChannelsFeaturesWithParame(
                NSDictionary{{"channelId", remote}, {"deviceSn", model->deviceSn}, {"param", NSDictionary{{"channelid", remote}}}},
                [apply, read, firstOfAll](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                    const auto base = read(reply);
                    // Only code 1000 is success; with any other code the window keeps what it has.
                    if (!base || base->code() != 1000) return;
                    const PlistValue first = firstOfAll(base->data());
                    if (!first.isNull()) apply(first);
                },
                ignore);
        } else {
            SADeviceSendCmdRequest::deviceGetInfoWithParame(
                NSDictionary{{"channelId", remote}, {"deviceSn", model->deviceSn}},
                [apply, read](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                    const auto base = read(reply);
                    if (base && base->code() == 1000) apply(base->data());
                },
                ignore);
        }
    } else {
        // Other protocols, REDERIRE1 among them, have no capability query here and skip the talk
        // gain as well.
        return;
    }
    // The talk gain, asked from a global queue; its reply comes back on the main queue.
    if (window->isU3CE()) return;
    const std::string serial = model->deviceSn;
    dispatch_async(dispatch_get_global_queue(0, 0), [weakWindow, serial] {
        dispatch_async(dispatch_get_main_queue(), [weakWindow, serial] {
            SAVideoRequest::deviceVoiceStrengthWithParame(
                NSDictionary{{"deviceId", serial}},
                [weakWindow](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                    auto shown = weakWindow.lock();
                    const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
                    if (!shown || !base || base->code() != 1000 || !base->data().isDictionary()) return;
                    // The stored status also decides whether the next connection asks again: false
                    // repeats the query, true ends it.
                    shown->setIsU3CE(base->data()["status"].boolValue());
                    const double strength = base->data()["strength"].doubleValue();
                    // A value that is infinite or not a number is ignored, so the window keeps its
                    // earlier gain.
                    if (std::isfinite(strength)) shown->setAgcMutiple(float(strength));
                },
                [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {});
        });
    });
}

// ---- 7. An inactive device ----

void SARTVideoPreviewViewController::deviceWaittingToActive() {
    // The prompt concerns the selected window, so it is held back while several windows are shown.
    // It also needs a live page to be the controller on screen.
    if (!allConnectViewCManager || !allConnectViewCManager->moreVideoView()->isHidden()) return;
    if (!std::dynamic_pointer_cast<SARTVideoPreviewViewController>(ToolBox::instance()->findCurrentViewController())) return;
    // Repeated failures can each bring the event, so an earlier prompt is removed before a new one
    // is built instead of stacking up.
    if (activeView) activeView->removeFromSuperview();
    activeView = nullptr;
    const auto window = selectedWindow();
    if (!window) return;
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // The recipient of a shared device cannot activate it, so this prompt offers only the way
    // back.
    if (window->channelModel() && window->channelModel()->shareType == "SHARED") {
        activeView = SAAlertView::showWithTitle(
            NSLocalizedString("The_device_is_inactive_contact_account_activate_continue_access", ""), "",
            {NSLocalizedString("tvm_go_back", "")}, [weak](NSInteger) {
                if (auto page = weak.lock()) page->back();
            });
        return;
    }
    std::weak_ptr<SAVideoView> weakWindow = window;
    activeView = SAAlertView::showWithTitle(
        NSLocalizedString("The_device_is_inactive_continue_device_activation", ""), "",
        {NSLocalizedString("tvm_go_back", ""), NSLocalizedString("device_activation", "")},
        [weak, weakWindow](NSInteger index) {
            auto page = weak.lock();
            if (!page) return;
            // The index follows the order of the titles above: 0 goes back and 1 opens the
            // activation page.
            if (index == 0) {
                page->back();
            } else if (index == 1) {
                auto activation = NSNew<SAActiveDeviceFormVideoController>();
                if (auto shown = weakWindow.lock()) activation->channelModel = shown->channelModel();
                if (auto navigation = page->navigationController()) navigation->pushViewController(activation, true);
            }
        });
}

// ---- 10, 11. Reset and the stop clean-up ----

void SARTVideoPreviewViewController::resetConnectMethod() {
    const auto window = selectedWindow();
    if (!window) return;
    // Both flags are cleared before the window connects again, so the new connection starts
    // without the old privacy state and event 10 can set it afresh.
    isOpenPrivacy = false;
    window->setIsOpenEncrypt(false);
    allConnectViewCManager->getMts({window});
}

// The first argument is a one-based position on the page, not a player channel; 0 and positions
// beyond the list are ignored. Passing true for openTalk leaves a running talk alone, as the
// first-generation stream switch needs.
void SARTVideoPreviewViewController::releaseRecordAndAudioNlocalChannel(int window, bool openTalk) {
    if (!allConnectViewCManager || window <= 0 || size_t(window) > allConnectViewCManager->videosArray.size()) return;
    const auto shown = allConnectViewCManager->videosArray[size_t(window - 1)];
    // Nothing is released unless the window plays, so callers must come here before they change
    // its status.
    if (shown->videoStatus() != 3) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (lanRightView) lanRightView->downBtn()->setSelected(false);
    if (controlBox)
        if (auto record = controlBox->getControlBtnWithTag(1)) record->setSelected(false);
    if (shown->isRecordingVideo()) {
        // The flag and the stop type change only if a recording was running; the player's stop
        // call below is sent either way.
        shown->setIsRecordingVideo(false);
        stopRecordType = 2;
    }
    sdk->playRecordChannel(shown->nLocalChannelNumber(), "", "", false);
    // The counter stays alive so that the finish event still reads the recorded length.
    otherRemoveTimeView();
    // The position is passed on, not the channel number, matching the other callers of
    // stopDoubleTalkChannel.
    if (shown->isTalking() && !openTalk) stopDoubleTalkChannel(window);
    // Sound is switched off in the landscape controls, on the portrait panel, on the window and in
    // the player together, so none of them still shows it as on.
    if (shown->isAudioing()) {
        if (lanLeftView) lanLeftView->downBtn()->setSelected(false);
        panelView()->soundBtn()->setSelected(false);
        shown->setIsAudioing(false);
        sdk->playerControlSoundChannel(shown->nLocalChannelNumber(), false);
    }
    releasePTZOfWindow(shown);
}
