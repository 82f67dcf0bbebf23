// Listening and talk of the live page's selected window: the listen and talk buttons' states, the talk start
// (microphone permission, a fresh talk address, the chat mode, the gain, the player SDK's start and the 20 s
// guard), the chat events of the page's own talks, the talk panel and every way the page stops a talk.
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SABaseModel.h"
#include "network/requests/SAVideoRequest.h"

namespace {

std::string talkText(const char* key) { return NSLocalizedString(key, ""); }

void showTalkError(const std::string& text) { STProgressHUD::saas_otherShowErrorWithStatus(text); }

// The first entry's own code when the reply says 1000 but the entry does not: the device refused.
std::optional<PlistValue> refusedEntryCode(const PlistValue& reply) {
    // A reply of code 1000 whose first entry has code 2001 gives 2001. A reply that failed as a
    // whole, has no entries or has an entry without a code gives nullopt, so a nullopt is no proof
    // of success.
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    const PlistValue& data = reply["data"];
    if (!model || model->code() != 1000 || !data.isArray() || data.count() == 0) return std::nullopt;
    const PlistValue& entry = data[0];
    if (!entry.isDictionary() || !entry.contains("code") || entry["code"].integerValue() == 1000) return std::nullopt;
    return entry["code"];
}

void startTalkOrientationNotifications() {
    auto device = UIDevice::currentDevice();
    // UIKit counts the begin calls, and each needs a matching end. The test keeps repeated presses
    // from raising that count.
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
}

// Matches the bar height used for the recording pop-ups. Without a window it falls back to 64.
CGFloat barHeight() {
    if (NSString::intValue(UIDevice::currentDevice()->systemVersion()) < 11) return 64;
    auto app = UIApplication::sharedApplication();
    auto window = app->delegate() ? app->delegate()->window() : nullptr;
    if (!window) window = app->keyWindow();
    return window && window->safeAreaInsets().bottom > 0 ? 88 : 64;
}

}  // namespace

// ---- Listening ----

void SARTVideoPreviewViewController::listenOperationVideoView(const SAVideoView::Ptr& window, bool withisOpen) {
    if (!window) return;
    // While talking, the requested state is ignored: the buttons are put back to selected, and
    // neither the window's flag nor the SDK's sound changes.
    if (window->isTalking()) {
        // Listening stays on while the window talks.
        panelView()->soundBtn()->setSelected(true);
        if (lanLeftView) lanLeftView->downBtn()->setSelected(true);
        return;
    }
    window->setIsAudioing(withisOpen);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(window->nLocalChannelNumber(), withisOpen);
}

// Sets the buttons, the window's flag and the SDK's sound together, without the talking check of
// listenOperationVideoView(), because starting and stopping a talk have to force the state.
// Without a window just the buttons change.
void SARTVideoPreviewViewController::setListenStatus(bool on, const SAVideoView::Ptr& withVideoView) {
    panelView()->soundBtn()->setSelected(on);
    if (lanLeftView) lanLeftView->downBtn()->setSelected(on);
    if (!withVideoView) return;
    withVideoView->setIsAudioing(on);
    QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(withVideoView->nLocalChannelNumber(), on);
}

// Keeps the talk buttons of the portrait control box and the landscape panel in step. Either may
// not exist yet.
void SARTVideoPreviewViewController::voiceButtonStatus(bool on) {
    if (controlBox)
        if (auto talk = controlBox->getControlBtnWithTag(2)) talk->setSelected(on);
    if (panelLanView) panelLanView->soundBtn()->setSelected(on);
}

// ---- Starting a talk ----

void SARTVideoPreviewViewController::startDoubleTalkVideoView(const SAVideoView::Ptr& window) {
    // One-way windows open the panel at once. Others go through microphone permission, an address
    // request and talkVideoView(), and their panel opens when chat event 1 arrives.
    if (!window || !window->channelModel()) return;
    if (window->supportChatType() == 2) {
        // One-way only: the panel's button starts a talk per press.
        setListenStatus(true, window);
        // A two-way talk gets this state from chat event 1. Here it is set directly, before the
        // panel opens.
        window->setIsTalking(true);
        voiceButtonStatus(true);
        creatTalkViewVideoView(window);
        return;
    }
    // Stays up through the permission and the request. Chat event 1 dismisses it, and the failure
    // paths show an error instead.
    STProgressHUD::show();
    auto weak = weakAs<SARTVideoPreviewViewController>();
    // The window may be closed while the permission prompt or the request is pending, so it is
    // held weakly and checked again at each step.
    std::weak_ptr<SAVideoView> weakWindow = window;
    SAVideoTool::getMicrophonePermisionSuccess(
        [weak, weakWindow] {
            auto page = weak.lock();
            auto window = weakWindow.lock();
            if (!page || !window) return;
            // A guard left from an earlier start could otherwise fire during this request and stop
            // the new attempt.
            page->cancelTalkGuard();
            auto channel = window->channelModel();
            NSDictionary entry{{"deviceSn", channel->deviceSn}, {"channelId", (long long)channel->remoteChannel()}};
            // Shared by both requests. No talk has started at this point, so resetting the button
            // and showing the message is enough.
            auto failed = [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
                auto again = weak.lock();
                if (!again) return;
                again->voiceButtonStatus(false);
                showTalkError(talkText("tvm_talking_fail_reset"));
            };
            // Either road's reply is checked alike: an entry the device refused starts no talk.
            auto replied = [weak, weakWindow](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                auto again = weak.lock();
                auto window = weakWindow.lock();
                if (!again || !window) return;
                if (auto code = refusedEntryCode(reply)) {
                    showTalkError(SAVideoTool::getServeceDetailCode(*code));
                    again->voiceButtonStatus(false);
                    return;
                }
                again->talkVideoView(window, reply);
            };
            // PUBLICCLOUD channels use their own request and add a stream id. Both requests wrap
            // the single entry in an array and share the same callbacks.
            if (channel->accessProtocol == "PUBLICCLOUD") {
                entry["streamId"] = 1LL;
                SAVideoRequest::getDeviceRealtimeWithParame({{"deviceChannels", NSArray{PlistValue(entry)}}}, replied, failed);
            } else {
                SAVideoRequest::getCloudDeviceRealtimeWithParame({{"deviceChannels", NSArray{PlistValue(entry)}}}, replied,
                                                                 failed);
            }
        },
        [weak] {
            // The button and the message belong on the main thread, whichever thread the refusal
            // arrives on.
            dispatch_async(dispatch_get_main_queue(), [weak] {
                auto page = weak.lock();
                if (!page) return;
                page->voiceButtonStatus(false);
                showTalkError(talkText("tvm_please_talk_power"));
            });
        });
}

// Turns the address reply into a running talk. It returns before the talk exists, and the outcome
// comes through ChatEventCallBackChannel() or the guard.
void SARTVideoPreviewViewController::talkVideoView(const SAVideoView::Ptr& window, const PlistValue& responseObject) {
    auto weak = weakAs<SARTVideoPreviewViewController>();
    std::weak_ptr<SAVideoView> weakWindow = window;
    dispatch_async(dispatch_get_main_queue(), [weak, weakWindow, responseObject] {
        auto page = weak.lock();
        auto window = weakWindow.lock();
        if (!page || !window) return;
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        // Listening is switched off before the talk starts. Chat event 1 turns it on again through
        // setListenStatus().
        if (window->isAudioing()) {
            window->setIsAudioing(false);
            page->panelView()->soundBtn()->setSelected(false);
            if (page->lanLeftView) page->lanLeftView->downBtn()->setSelected(false);
            sdk->playerControlSoundChannel(window->nLocalChannelNumber(), false);
        }
        // The data may be a list of entries or a single entry. Both [{...}] and {...} end up as
        // the same dictionary below.
        const PlistValue& data = responseObject["data"];
        // A reply without an entry to talk to reads like one without data.
        const PlistValue entry = data.isArray() ? (data.count() > 0 ? data[0] : PlistValue()) : data;
        if (!entry.isDictionary()) {
            showTalkError(talkText("tvm_device_opened_talk"));
            page->voiceButtonStatus(false);
            return;
        }
        // Sent before the start for windows of chat type 1, and again when chat event 1 confirms
        // the talk.
        if (window->supportChatType() == 1) page->sendSetChatVideoView(window);
        const std::string text = SAAllConnectViewController::connectTextOf(entry);
        SAVideoTool::talkSetAgcU3CE(window->isU3CE(), window->agcMutiple());
        // Set before startTalk(), so the first events of the new talk already have a receiver.
        sdk->setChatSdkDelegate(page->weakAs<ChatEventDelegate>());
        // Remembered because the user may select another window before the device answers. The
        // events and the guard then still act on the window that talks.
        page->_talkWindow = window;
        // A value above 0 is an id that can be stopped. The chat events set it back to 0 when the
        // talk fails or ends.
        page->chatID = sdk->startTalk(text, window->channelModel()->remoteChannel());
        page->cancelTalkGuard();
        // Runs when no chat event arrives in time, since the first event cancels it. It gives up
        // the talk through dismissProgressHUD().
        page->_talkGuardTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kTalkGuard, [weak] {
            auto again = weak.lock();
            if (!again) return;
            again->_talkGuardTask = 0;
            again->dismissProgressHUD();
        });
    });
}

// The page always asks for two-way talk.
void SARTVideoPreviewViewController::sendSetChatVideoView(const SAVideoView::Ptr& window) {
    SATalkView::sendChatMode(window, false);
}

// An id of 0 means no guard is pending, so this can be called at any time, including from the
// guard itself.
void SARTVideoPreviewViewController::cancelTalkGuard() {
    if (_talkGuardTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_talkGuardTask);
    _talkGuardTask = 0;
}

// ---- Chat events of the page's own talks ----

void SARTVideoPreviewViewController::ChatEventCallBackChannel(int, int withEventState, const NSDictionary& withJsonData) {
    // The channel argument is ignored: the window comes from _talkWindow, or from the selection if
    // that is gone. The event's data is copied into the block because it is used after this call
    // returns.
    auto weak = weakAs<SARTVideoPreviewViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, withEventState, withJsonData] {
        auto page = weak.lock();
        if (!page) return;
        // Any event counts as an answer from the device, including unknown ones, so the guard goes
        // before the other checks can return.
        page->cancelTalkGuard();
        if (!page->allConnectViewCManager || page->allConnectViewCManager->videosArray.empty()) return;
        // The talk's own window, which the selection may have left since the start.
        auto window = page->_talkWindow.lock();
        if (!window) window = page->selectedWindow();
        if (!window) return;
        switch (withEventState) {
        // The talk is up. Listening, the talking mark and the button are set together, and the
        // panel is opened with the id that startTalk() gave.
        case 1:
            page->setListenStatus(true, window);
            window->setIsTalking(true);
            page->voiceButtonStatus(true);
            STProgressHUD::dismiss();
            page->creatTalkViewVideoView(window);
            if (window->channelModel() && window->channelModel()->accessProtocol == "PUBLICCLOUD" && page->bottomview)
                page->bottomview->setContentOffset(CGPointMake(0, 0));
            if (window->supportChatType() == 1) page->sendSetChatVideoView(window);
            break;
        // The talk was refused or broke off. Clearing the id keeps a later stop from sending one
        // that is no longer running.
        case 2:
        case 3: {
            window->setIsTalking(false);
            page->voiceButtonStatus(false);
            // An event without a code passes an empty value, so a message is still looked up.
            auto code = withJsonData.find("code");
            showTalkError(SAVideoTool::getConnectDetailCode(code == withJsonData.end() ? PlistValue() : code->second));
            page->chatID = 0;
            break;
        }
        // Just the id is forgotten. The buttons and the window's mark stay as they are.
        case 4:
            page->chatID = 0;
            break;
        default:
            page->voiceButtonStatus(false);
            STProgressHUD::dismiss();
            page->chatID = 0;
        }
    });
}

// More than hiding the progress display: this gives up a talk that got no answer, stops it and
// shows the error.
void SARTVideoPreviewViewController::dismissProgressHUD() {
    cancelTalkGuard();
    if (!allConnectViewCManager || allConnectViewCManager->videosArray.empty()) return;
    auto window = _talkWindow.lock();
    const auto& windows = allConnectViewCManager->videosArray;
    const auto at = std::find(windows.begin(), windows.end(), window);
    // Position counted from 1, as stopDoubleTalkChannel() expects: the third window has index 2
    // and gives 3. If the talk's window is no longer listed, the selected position is used.
    const int position = at != windows.end() ? int(at - windows.begin()) + 1 : selectLocalChannel;
    if (auto given = position >= 1 && size_t(position) <= windows.size() ? windows[size_t(position - 1)] : nullptr) {
        given->setIsTalking(false);
        // This also clears _talkWindow, so the position has to be worked out before it.
        stopDoubleTalkChannel(position);
    }
    // Dismissed first, because the error uses the same display and would be removed along with it.
    STProgressHUD::dismiss();
    showTalkError(talkText("tvm_talking_fail_reset"));
}

// ---- Stopping ----

bool SARTVideoPreviewViewController::isPressActive() const {
    // A press may be held on the portrait panel or on the landscape one. Either counts.
    return (talkView && talkView->isLongGes()) || (panelLanView && panelLanView->isLongGes);
}

// Clears the press on both panels, so it doesn't matter which one was held, and makes sure
// orientation changes are reported again.
void SARTVideoPreviewViewController::endPress() {
    if (panelLanView) panelLanView->isLongGes = false;
    if (talkView) talkView->setIsLongGes(false);
    startTalkOrientationNotifications();
}

// The channel is a position counted from 1, not the SDK's channel number. A position out of range,
// such as 0, skips the window's state, but the talk itself is still stopped and its panel removed.
void SARTVideoPreviewViewController::stopDoubleTalkChannel(int channel) {
    if (allConnectViewCManager && channel >= 1 && size_t(channel) <= allConnectViewCManager->videosArray.size()) {
        const auto window = allConnectViewCManager->videosArray[size_t(channel - 1)];
        window->setIsTalking(false);
        voiceButtonStatus(false);
        setListenStatus(false, window);
    }
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setChatSdkDelegate(weakAs<ChatEventDelegate>());
    // Read before endPress(), which clears the flags it is based on.
    const bool pressed = isPressActive();
    // A start the device has not answered yet has no panel, and a panel opened after the device's modes
    // changed may show the one-way page over the page's own two-way talk: either way the microphone is open
    // until the running id is stopped (the SDK ignores an id it stopped already).
    const bool running = (talkView && talkView->talkType() == 0) || pressed || chatID > 0;
    if (running) {
        if (pressed) endPress();
        // The id is not cleared here, as that is left to the chat events.
        if (chatID > 0) sdk->stopTalk(chatID);
    }
    _talkWindow.reset();
    // The panel goes last, because the running test above still reads its talk type.
    removeTalkView();
    if (doubleTipView) doubleTipView->removeFromSuperview();
    if (panelLanView && panelLanView->singleTipView()) panelLanView->singleTipView()->removeFromSuperview();
}

// Called by the talk panel, and works on the selected window. The mark, the listening and the
// button are reset in each case; whether the SDK is told to stop depends on the type and on a held
// press.
void SARTVideoPreviewViewController::stopTalkDelegateCallBackType(NSInteger type, int chatId) {
    if (allConnectViewCManager && selectLocalChannel >= 1 &&
        size_t(selectLocalChannel) <= allConnectViewCManager->videosArray.size()) {
        const auto window = allConnectViewCManager->videosArray[size_t(selectLocalChannel - 1)];
        window->setIsTalking(false);
        setListenStatus(false, window);
    }
    voiceButtonStatus(false);
    const bool pressed = isPressActive();
    // A nonzero type with no press held has no talk to stop here, so closing the panel is enough.
    if (type != 0 && !pressed) {
        removeTalkView();
        return;
    }
    if (pressed) endPress();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setChatSdkDelegate(weakAs<ChatEventDelegate>());
    // Stops the id the panel passed in, which may differ from the page's own chatID.
    if (chatId > 0) sdk->stopTalk(chatId);
    _talkWindow.reset();
    removeTalkView();
}

// stopDoubleTalkChannel() stops whatever id is stored here, so the page has to be told when the id
// changes.
void SARTVideoPreviewViewController::updateChatID(int chatId) { chatID = chatId; }

// ---- The talk panel ----

void SARTVideoPreviewViewController::creatTalkViewVideoView(const SAVideoView::Ptr& window) {
    if (!window || !window->channelModel()) return;
    // One panel at a time: a second start replaces the first rather than stacking another over it.
    removeTalkView();
    // The panel starts below the 16:9 picture, the top bar and two scaled gaps. With a width of
    // 375, bar 64 and a scale of 1, top is 210.9 + 64 + 56 + 20 = 350.9, and the panel takes the
    // rest of the screen.
    const CGFloat top = lvScreenWidth() * 9 / 16 + barHeight() + lvAdaptedWidth(56) + lvAdaptedWidth(20);
    const CGRect frame = CGRectMake(0, top, lvScreenWidth(), lvScreenHeight() - top);
    // 1 is the one-way panel, 0 the two-way one. A REDERIRE1 channel gets the two-way panel even
    // when its window reports chat type 2.
    const NSInteger talkType = window->channelModel()->accessProtocol != "REDERIRE1" && window->supportChatType() == 2 ? 1 : 0;
    talkView = NSAlloc<SATalkView>();
    talkView->initWithFrame(frame, talkType, window);
    talkView->setDelegate(weakAs<TalkViewDelegate>());
    talkView->setChatID(chatID);
    auto key = UIApplication::sharedApplication()->keyWindow();
    if (key) key->addSubview(talkView);
    // In landscape the portrait panel is still created but hidden, because the stop methods read
    // the talk type and press state from it. The landscape panel takes over the display, and a
    // two-way talk adds its tip, which stopDoubleTalkChannel() removes.
    if (NSUserDefaults::standardUserDefaults()->boolForKey("GYLand")) {
        talkView->setHidden(true);
        panelLanView->talkType = int(talkType);
        if (talkType == 0 && doubleTipView && key) key->addSubview(doubleTipView);
    }
}

// Removes the panel without stopping the talk, which is up to the caller. creatTalkViewVideoView()
// relies on this to replace a panel while its talk goes on.
void SARTVideoPreviewViewController::removeTalkView() {
    if (!talkView) return;
    talkView->removeFromSuperview();
    talkView.reset();
}
