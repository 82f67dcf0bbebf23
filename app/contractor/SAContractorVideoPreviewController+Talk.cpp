// The preview's talk: what the channel can do (talk mode, pan-tilt settings) and its talk gain, learnt once it
// connects; the start (hold-to-talk panel for one-way devices, the player SDK's talk for the others) with its
// 20 s guard; the SDK's chat events; the talk panel; and every way a talk ends. Main thread; the SDK's events
// and the gain query hop through the queues.
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "contractor/SAContractorVideoPreviewController.h"
#include "live/SALiveTalkStart.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SAVideoRequest.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

std::string talkText(const char* key) { return NSLocalizedString(key, ""); }

// Gives null when the list is missing or empty. The caller's read block skips null, so the window
// then keeps the talk type it was given at the start.
PlistValue firstOfAll(const PlistValue& features) {
    const PlistValue& all = features["all"];
    return all.isArray() && all.count() > 0 ? all[0] : PlistValue();
}

// What keeps a realtime reply from starting a talk, whatever the protocol: the envelope's code, then the first
// entry's own. A reply without any entry is left to the "no data" text.
std::optional<std::string> talkRefusal(const PlistValue& reply) {
    // An empty optional means nothing speaks against the talk; a text is the refusal to show. An
    // envelope of 1000 whose first entry says 1001 is refused with the text for 1001.
    const auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    if (!model || !reply.contains("code")) return talkText("tvm_talking_fail_reset");
    if (model->code() != 1000) return SAVideoTool::getServeceDetailCode(reply["code"]);
    const PlistValue& data = reply["data"];
    // An absent list, an empty one or an entry without a code passes as no refusal; talkVideoView
    // then finds no connect text and shows its own message.
    if (!data.isArray() || data.count() == 0 || !data[0].isDictionary() || !data[0].contains("code")) return std::nullopt;
    const PlistValue& code = data[0]["code"];
    if (code.integerValue() == 1000) return std::nullopt;
    return SAVideoTool::getServeceDetailCode(code);
}

// A held hold-to-talk button is let go: the page may turn again.
void releaseHeldButton(const SATalkView::Ptr& panel) {
    // Acts only on a button that is held, so orientation notifications are not started for a panel
    // that had not stopped them.
    if (!panel || !panel->isLongGes()) return;
    panel->setIsLongGes(false);
    SALiveTalkStart::startOrientationNotifications();
}

// Every id a talk of the page or its panel may still run under is stopped: the SDK ignores one it stopped
// already, and a start the device never answered would otherwise keep the microphone open.
void stopEveryTalk(std::initializer_list<int> ids) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    std::vector<int> stopped;
    for (const int id : ids) {
        // Zero and negative values stand for no talk, and an id named twice is stopped once: {7,
        // 7} and {0, 7} both lead to a single stopTalk(7).
        if (id <= 0 || std::find(stopped.begin(), stopped.end(), id) != stopped.end()) continue;
        stopped.push_back(id);
        sdk->stopTalk(id);
    }
}

}  // namespace

// ---- What the channel can do ----

void SAContractorVideoPreviewController::getDeviceInfoVideoView(const SAVideoView::Ptr& videoView) {
    if (!videoView) return;
    // Starting value until a reply brings the real one. Type 3 takes neither the hold-to-talk path
    // (2) nor the extra chat-mode command (1), so a talk begun early uses the SDK's plain start.
    // Protocols outside the two below keep it.
    videoView->setSupportChatType(3);
    const auto model = videoView->channelModel() ? videoView->channelModel() : deviceChannelModel;
    if (!model || (model->accessProtocol != "ROROZEDA2" && model->accessProtocol != "PUBLICCLOUD")) return;
    const auto weak = weakSelf();
    const std::weak_ptr<SAVideoView> weakWindow = videoView;
    // A channel's features come as the first of its "all" list; a camera's information as it stands.
    const auto read = [weak, weakWindow](const PlistValue& info, bool keep) {
        auto page = weak.lock();
        auto window = weakWindow.lock();
        if (!page || !window || page->hasLeft()) return;
        // keep is true just for a directly connected ROROZEDA2 camera, whose information the
        // day/night page receives later. It is stored before the null test, so a result that is no
        // dictionary empties the store.
        if (keep) page->infoResultDic = info.isDictionary() ? info.dictionaryValue() : NSDictionary{};
        if (!info.isNull()) page->resolutionSecondInfoDic(info, window);
    };
    const auto ignored = [](const Task&, const NSError&) {};
    const long long remote = model->remoteChannel();
    const bool recorder = model->isBelongtoNVR;
    // Four cases follow from protocol and recorder: ROROZEDA2 is asked directly, PUBLICCLOUD
    // through the cloud service. A recorder is asked for the features of one channel, a camera for
    // its device information.
    if (model->accessProtocol == "ROROZEDA2" && recorder) {
        SASecondVideoTRequest::secondSendDataWithModel(
            model, {{"method", "channels_features_get"}, {"param", NSDictionary{{"channelid", remote}}}},
            [read](const Task&, const PlistValue& reply) { read(firstOfAll(PlistValue(handleCallBackData(reply))), false); },
            ignored);
    } else if (model->accessProtocol == "ROROZEDA2") {
        SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(model, [read](bool succeeded, const PlistValue& result) {
            // A success without a dictionary becomes an empty one, not null, so the window's
            // abilities are still worked out, with PTZ settings off.
            if (succeeded) read(result.isDictionary() ? result : PlistValue(NSDictionary{}), true);
        });
    } else {
        NSDictionary body{{"channelId", remote}, {"deviceSn", model->deviceSn}};
        // An empty optional means the command failed or its code was not 1000; the callers then
        // leave the window's abilities untouched.
        const auto cloudData = [](const PlistValue& reply) -> std::optional<PlistValue> {
            const auto base = SADeviceSendCmdRequest::changeBaseModel(mj_objectWithKeyValues<SABaseModel>(reply));
            if (!base || base->code() != 1000) return std::nullopt;
            return base->data();
        };
        if (recorder) {
            body["param"] = NSDictionary{{"channelid", remote}};
            SADeviceSendCmdRequest::deviceGetChannelsFeaturesWithParame(
                body,
                [read, cloudData](const Task&, const PlistValue& reply) {
                    if (const auto data = cloudData(reply)) read(firstOfAll(*data), false);
                },
                ignored);
        } else {
            SADeviceSendCmdRequest::deviceGetInfoWithParame(
                body,
                [read, cloudData](const Task&, const PlistValue& reply) {
                    if (const auto data = cloudData(reply)) read(*data, false);
                },
                ignored);
        }
    }
    // Runs beside the ability query without waiting for it; the two replies set different fields
    // of the window, so their order does not matter.
    getDeviceTypeVideoView(videoView);
}

void SAContractorVideoPreviewController::getDeviceTypeVideoView(const SAVideoView::Ptr& videoView) {
    // A null window yields a null model here, so the next line returns before it reads the window.
    // A window already marked U3CE is not asked again.
    const auto model = videoView ? (videoView->channelModel() ? videoView->channelModel() : deviceChannelModel) : nullptr;
    if (!model || videoView->isU3CE()) return;
    const std::weak_ptr<SAVideoView> weakWindow = videoView;
    const auto weak = weakSelf();
    const std::string serial = model->deviceSn;
    const auto answered = [weak, weakWindow](const Task&, const PlistValue& reply) {
        auto page = weak.lock();
        auto window = weakWindow.lock();
        const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
        if (!page || page->hasLeft() || !window || !base || base->code() != 1000 || !base->data().isDictionary()) return;
        const PlistValue& data = base->data();
        window->setIsU3CE(data["status"].boolValue());
        const double strength = data["strength"].doubleValue();
        // A missing or non-finite strength leaves the earlier multiple in place; it would
        // otherwise reach the SDK's gain setting when a talk starts.
        if (data.contains("strength") && std::isfinite(strength)) window->setAgcMutiple(float(strength));
    };
    // The gain is asked from a global queue; the service client itself belongs to the main thread.
    dispatch_async(dispatch_get_global_queue(0, 0), [serial, answered] {
        dispatch_async(dispatch_get_main_queue(), [serial, answered] {
            SAVideoRequest::deviceVoiceStrengthWithParame({{"deviceId", serial}}, answered, [](const Task&, const NSError&) {});
        });
    });
}

void SAContractorVideoPreviewController::resolutionSecondInfoDic(const PlistValue& info, const SAVideoView::Ptr& videoView) {
    if (!videoView) return;
    videoView->setSupportChatType(SAGetCloudDeviceInfo::supportChatTypeWitDict(info));
    const auto model = videoView->channelModel() ? videoView->channelModel() : deviceChannelModel;
    // One branch is a temporary, so the conditional yields a value; binding it to the const
    // reference keeps it alive to the end of the method.
    const PlistValue& ptz = info.isDictionary() ? info["bPtzSupport"] : PlistValue();
    // A recorder's channel gets false even when bPtzSupport is true.
    // creatVideoDirectionControlView reads this to decide whether its panel shows the settings.
    videoView->setIsSupportPTZSet(!(model && model->isBelongtoNVR) && ptz.boolValue());
}

NSDictionary SAContractorVideoPreviewController::handleCallBackData(const PlistValue& reply) {
    return SARTVideoPreviewViewController::handleCallBackData(reply);
}

// ---- Starting a talk ----

bool SAContractorVideoPreviewController::talkInProgress() const {
    // A talk passes through several stages and no single field covers them: the start still
    // pending, the guard running, the SDK's id, the panel, the window's flag. An open hold-to-talk
    // panel counts even while its button is not pressed.
    return talkView || chatID > 0 || _talkStarting || _talkGuardTask != 0 || (containerView && containerView->isTalking());
}

void SAContractorVideoPreviewController::startDoubleTalkVideoView(const SAVideoView::Ptr& videoView) {
    if (!videoView) return;
    if (videoView->supportChatType() == 2) {
        // Hold-to-talk: the panel's button runs each talk.
        setListenStatus(true, videoView);
        videoView->setIsTalking(true);
        voiceButtonStatus(true);
        creatTalkViewVideoView(videoView);
        return;
    }
    STProgressHUD::show();
    // Numbers each start so late replies can be told apart. A start given 5 is void once
    // stopDoubleTalkChannel or a second tap has raised the counter to 6, because current() then
    // returns null.
    const int start = ++_talkStart;
    _talkStarting = true;
    const auto weak = weakSelf();
    const std::weak_ptr<SAVideoView> weakWindow = videoView;
    // A reply that comes after the page let the talk go (or left) starts nothing.
    const auto current = [weak, start]() -> SAContractorVideoPreviewController::Ptr {
        auto page = weak.lock();
        return page && !page->hasLeft() && page->_talkStart == start ? page : nullptr;
    };
    SAVideoTool::getMicrophonePermisionSuccess(
        [current, weakWindow] {
            auto page = current();
            auto window = weakWindow.lock();
            if (!page || !window) return;
            // A guard left from an earlier talk would otherwise run out during this start and end
            // it.
            page->cancelTalkGuard();
            const auto model = window->channelModel() ? window->channelModel() : page->deviceChannelModel;
            SALiveTalkStart::requestConnectInfo(
                model,
                [current, weakWindow](const PlistValue& reply) {
                    auto page = current();
                    auto window = weakWindow.lock();
                    if (!page || !window) return;
                    if (const auto refusal = talkRefusal(reply)) {
                        STProgressHUD::saas_otherShowErrorWithStatus(*refusal);
                        // The start ends here without a chat id or a guard, so clearing this flag
                        // is what lets talkInProgress report false again.
                        page->_talkStarting = false;
                        page->voiceButtonStatus(false);
                        return;
                    }
                    // _talkStarting stays true across this call; talkVideoView clears it once its
                    // own block runs on the main queue.
                    page->talkVideoView(window, reply);
                },
                [current] {
                    if (auto page = current()) {
                        page->_talkStarting = false;
                        page->voiceButtonStatus(false);
                    }
                });
        },
        [current] {
            dispatch_async(dispatch_get_main_queue(), [current] {
                auto page = current();
                if (!page) return;
                page->_talkStarting = false;
                page->voiceButtonStatus(false);
                STProgressHUD::saas_otherShowErrorWithStatus(talkText("tvm_please_talk_power"));
            });
        });
}

void SAContractorVideoPreviewController::talkVideoView(const SAVideoView::Ptr& videoView, const PlistValue& responseObject) {
    const auto weak = weakSelf();
    const std::weak_ptr<SAVideoView> weakWindow = videoView;
    // The block below runs later, so the number is taken now and compared there again; a talk let
    // go in between must not open the microphone.
    const int start = _talkStart;
    dispatch_async(dispatch_get_main_queue(), [weak, weakWindow, start, responseObject] {
        auto page = weak.lock();
        auto window = weakWindow.lock();
        if (!page || !window || page->hasLeft() || page->_talkStart != start) return;
        page->_talkStarting = false;
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        // Listening is switched off before the SDK's talk opens. handleChatEvent switches it on
        // again when the talk is established.
        if (window->isAudioing()) {
            window->setIsAudioing(false);
            page->voiceButtonStatus(false);
            sdk->playerControlSoundChannel(kLocalChannel, false);
        }
        // No usable connect text means nothing to start: a message is shown and the method leaves
        // before the delegate, the id or the guard is touched.
        const auto text = SALiveTalkStart::connectText(responseObject);
        if (!text) {
            STProgressHUD::saas_otherShowErrorWithStatus(talkText("tvm_device_opened_talk"));
            page->voiceButtonStatus(false);
            return;
        }
        if (window->supportChatType() == 1) page->sendSetChatVideoView(window);
        // Applies the values getDeviceTypeVideoView stored in the window, ahead of startTalk so
        // that the talk begins with them.
        SAVideoTool::talkSetAgcU3CE(window->isU3CE(), window->agcMutiple());
        // Set before startTalk, so that an event sent as soon as the talk starts already finds the
        // page.
        sdk->setChatSdkDelegate(page->weakAs<ChatEventDelegate>());
        const auto model = window->channelModel() ? window->channelModel() : page->deviceChannelModel;
        page->chatID = sdk->startTalk(*text, model ? model->remoteChannel() : 0);
        page->cancelTalkGuard();
        // Armed for a device that does not answer: a chat event cancels it, otherwise the talk is
        // stopped and the failure shown.
        page->_talkGuardTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kTalkGuard, [weak] {
            auto again = weak.lock();
            if (!again) return;
            // The task has just fired, so its number is cleared first; cancelTalkGuard would
            // otherwise cancel a task that is already running.
            again->_talkGuardTask = 0;
            if (!again->hasLeft()) again->dismissProgressHUD();
        });
    });
}

void SAContractorVideoPreviewController::sendSetChatVideoView(const SAVideoView::Ptr& videoView) {
    SALiveTalkStart::sendChatMode(videoView && videoView->channelModel() ? videoView->channelModel() : deviceChannelModel,
                                  false);
}

void SAContractorVideoPreviewController::cancelTalkGuard() {
    // Zero means no guard is pending, which makes repeated calls harmless.
    if (_talkGuardTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_talkGuardTask);
    _talkGuardTask = 0;
}

void SAContractorVideoPreviewController::dismissProgressHUD() {
    cancelTalkGuard();
    if (containerView) containerView->setIsTalking(false);
    // The stop comes before the message, so the talk and its panel are already gone when the
    // failure text appears.
    stopDoubleTalkChannel(kLocalChannel);
    STProgressHUD::dismiss();
    STProgressHUD::saas_otherShowErrorWithStatus(talkText("tvm_talking_fail_reset"));
}

// ---- The SDK's chat events ----

void SAContractorVideoPreviewController::ChatEventCallBackChannel(int, int withEventState, const NSDictionary& withJsonData) {
    // Hops to the main queue because the event touches views and page state. The dictionary is
    // captured by copy, as the reference need not outlive this call.
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, withJsonData] {
        auto page = weak.lock();
        if (page && !page->hasLeft()) page->handleChatEvent(withEventState, withJsonData);
    });
}

void SAContractorVideoPreviewController::handleChatEvent(int state, const NSDictionary& json) {
    // Whatever the event says, the device has answered, so the guard has done its work.
    cancelTalkGuard();
    const auto window = containerView;
    // State 1 is the established talk: listening, flag, button and panel are set here and not at
    // startTalk, so a talk that fails to connect does not show a panel.
    if (state == 1) {
        if (!window) return;
        setListenStatus(true, window);
        window->setIsTalking(true);
        voiceButtonStatus(true);
        STProgressHUD::dismiss();
        creatTalkViewVideoView(window);
        if (window->supportChatType() == 1) sendSetChatVideoView(window);
        return;
    }
    // State 4 only forgets the id; the views are left to the stop methods, which have already
    // dealt with them when they ended the talk.
    if (state == 4) {
        chatID = 0;
        return;
    }
    voiceButtonStatus(false);
    // A failed or unknown end forgets the id; it is stopped first, so no talk runs on unseen.
    stopEveryTalk({chatID});
    chatID = 0;
    // States 2 and 3 show a text looked up from the event's code, with null passed when it has
    // none. Other states just close the progress display.
    if (state == 2 || state == 3) {
        if (window) window->setIsTalking(false);
        const auto code = json.find("code");
        STProgressHUD::saas_otherShowErrorWithStatus(
            SAVideoTool::getConnectDetailCode(code == json.end() ? PlistValue() : code->second));
    } else {
        STProgressHUD::dismiss();
    }
}

// ---- The talk panel ----

void SAContractorVideoPreviewController::creatTalkViewVideoView(const SAVideoView::Ptr& videoView) {
    if (!videoView) return;
    // One panel at a time: a second start replaces the first.
    removeTalkView();
    auto key = UIApplication::sharedApplication()->keyWindow();
    const auto holder = videoView->superview();
    // Converted to window coordinates because the panel is added to the key window. A video at y
    // 80 and 220 high gives 300, so on a screen 800 high the panel takes the lower 500.
    const CGRect video = holder && key ? holder->convertRectToView(videoView->frame(), key) : videoView->frame();
    const CGFloat y = CGRectGetMaxY(video);
    talkView = NSAlloc<SATalkView>();
    // Talk type 2 makes a panel of kind 1, hold-to-talk; every other type makes kind 0, for a talk
    // that is already running.
    talkView->initWithFrame(CGRectMake(0, y, lvScreenWidth(), lvScreenHeight() - y), videoView->supportChatType() == 2 ? 1 : 0,
                            videoView);
    talkView->setDelegate(weakAs<TalkViewDelegate>());
    talkView->setChatID(chatID);
    if (key) key->addSubview(talkView);
}

void SAContractorVideoPreviewController::removeTalkView() {
    if (talkView) talkView->removeFromSuperview();
    talkView.reset();
}

// ---- Ending a talk ----

void SAContractorVideoPreviewController::stopDoubleTalkChannel(int) {
    // Raising the counter voids replies and queued blocks of a start still under way, so none can
    // open a talk after this stop.
    ++_talkStart;
    _talkStarting = false;
    cancelTalkGuard();
    if (containerView) containerView->setIsTalking(false);
    voiceButtonStatus(false);
    setListenStatus(false, containerView);
    QZSPlayerSDK::shareInstanceSDK()->setChatSdkDelegate(weakAs<ChatEventDelegate>());
    // Read before the panel is removed: in hold-to-talk the running id may be known to the panel
    // and not to the page.
    const int panelChat = talkView ? talkView->chatID() : 0;
    // A one-way panel whose button is not held runs no talk: its presses stopped their own.
    const bool idlePanel = talkView && talkView->talkType() != 0 && !talkView->isLongGes();
    // Must follow the idle test above, since it clears isLongGes; a held panel would then pass for
    // an idle one and its id would be zeroed too soon.
    releaseHeldButton(talkView);
    stopEveryTalk({chatID, panelChat});
    // In the other cases chatID keeps its value after the stop and is cleared by the SDK's state 4
    // event, which the delegate set above receives. An idle panel has no such event to wait for.
    if (idlePanel) chatID = 0;
    removeTalkView();
}

void SAContractorVideoPreviewController::stopTalkDelegateCallBackType(NSInteger type, int chatId) {
    ++_talkStart;
    _talkStarting = false;
    cancelTalkGuard();
    if (containerView) containerView->setIsTalking(false);
    setListenStatus(false, containerView);
    voiceButtonStatus(false);
    // Taken before releaseHeldButton clears it. A non-zero type with the button up takes the short
    // path; type 0, or a button still held, means a talk is running and has to be ended through
    // the SDK.
    const bool held = talkView && talkView->isLongGes();
    if (type != 0 && !held) {
        // The panel's hold-to-talk ended its own talks; an id it reported is stopped again (the SDK ignores it).
        stopEveryTalk({chatId, chatID});
        // Cleared at once because no closing event is awaited on this path; below, the id stays
        // until state 4 arrives.
        chatID = 0;
        removeTalkView();
        return;
    }
    releaseHeldButton(talkView);
    QZSPlayerSDK::shareInstanceSDK()->setChatSdkDelegate(weakAs<ChatEventDelegate>());
    stopEveryTalk({chatId, chatID});
    removeTalkView();
}

// Replaces the id without stopping the old one; the stop methods act on whichever value is stored
// when they run.
void SAContractorVideoPreviewController::updateChatID(int chatId) { chatID = chatId; }
