/*
 * Draws the landscape control bar and runs hold-to-talk on its sound button. Plain taps toggle a
 * button and go to the delegate as a type number. A long press passes through pressAllowed, the
 * microphone permission, a connect request and startTalk, after which chat events decide how the
 * attempt ends. The steps are asynchronous and the finger may lift between them, so isSingTalking,
 * isLongGes, isSingTalkCallBack and chatID carry the state across. A guard timer ends an attempt
 * for which no chat event arrives.
 */
#include "live/SARTVideoPreviewLanPanelView.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "PLXUIKit/UIButton+LVButton.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAGradientLayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIImage.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "live/SALiveScreen.h"
#include "live/SALiveTalkStart.h"
#include "network/devicelink/SAVideoView.h"

namespace {

// Sets the pressed states explicitly because UIButton falls back to the normal picture for a state
// without one; a selected button would otherwise flash its unselected picture while held down.
void setLanPanelImages(const UIButton::Ptr& button, const char* normal, const char* selected, const char* disabled) {
    button->setImage(UIImage::imageNamed(normal), UIControlStateNormal);
    button->setImage(UIImage::imageNamed(normal), UIControlStateHighlighted);
    button->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
    button->setImage(UIImage::imageNamed(selected), UIControlStateSelected | UIControlStateHighlighted);
    button->setImage(UIImage::imageNamed(disabled), UIControlStateDisabled);
}

using SALiveScreen::hasBottomInset;

}  // namespace

SARTVideoPreviewLanPanelView::~SARTVideoPreviewLanPanelView() {
    // The timer's block holds the panel weakly, so cancelling here just drops a timer that has
    // nothing left to do.
    if (_guard) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_guard);
}

void SARTVideoPreviewLanPanelView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

void SARTVideoPreviewLanPanelView::setUI() {
    const CGFloat height = lvAdaptedWidth(50) + (hasBottomInset() ? 21 : 0);
    // The backdrop is as wide as the screen is high, and layoutSubviews does not resize it.
    _backView = UIView::viewWithFrame(CGRectMake(0, 0, lvScreenHeight(), height));
    _backView->setUserInteractionEnabled(false);
    _gradient = SACommonTools::colorGradient(
        _backView, {UIColor::colorWithRed(0, 0, 0, 0), UIColor::colorWithRed(0, 0, 0, 0.5)}, CGPointMake(0.5, 0),
        CGPointMake(0.5, 1), {0, 1});
    _backView->layer()->addSublayer(_gradient);
    addSubview(_backView);

    setLanPanelImages(playBtn(), "rt_video_pause", "rt_video_play", "rt_video_gray");
    // btnAction toggles this button's selected state as well, so the same picture is set for each
    // state to keep its look constant.
    for (UIControlState state : std::initializer_list<UIControlState>{UIControlStateNormal, UIControlStateHighlighted,
                                                                      UIControlStateSelected,
                                                                      UIControlStateSelected | UIControlStateHighlighted,
                                                                      UIControlStateDisabled})
        split4Btn()->setImage(UIImage::imageNamed("screen_split4_icon"), state);
    const std::string sd = NSLocalizedString("tvm_sd", ""), hd = NSLocalizedString("tvm_hd", "");
    streamBtn()->setTitle(sd, UIControlStateNormal);
    streamBtn()->setTitle(hd, UIControlStateSelected);
    streamBtn()->setTitle(sd, UIControlStateDisabled);
    // Selected and disabled together need their own title; without it a disabled button set to HD
    // would fall back to the SD text.
    streamBtn()->setTitle(hd, UIControlStateSelected | UIControlStateDisabled);
    const auto white = LVColor::lv_colorWithHexString("#ffffff"), grey = LVColor::lv_colorWithHexString("#878787");
    streamBtn()->setTitleColor(white, UIControlStateNormal);
    streamBtn()->setTitleColor(grey, UIControlStateDisabled);
    streamBtn()->setTitleColor(grey, UIControlStateSelected | UIControlStateDisabled);
    streamBtn()->titleLabel()->setFont(lvSystemFont(15));
    setLanPanelImages(soundBtn(), "rt_yuyin_lan", "rt_yuyin_lanrt_yuyin_lan", "rt_yuyin_lan_gray");
    setLanPanelImages(fullBtn(), "PZT_icon_lan", "PZT_icon_sel_lan", "PZT_icon_sel_lan_gray");

    std::weak_ptr<SARTVideoPreviewLanPanelView> weak = self<SARTVideoPreviewLanPanelView>();
    for (const auto& item : {playBtn(), split4Btn(), streamBtn(), soundBtn(), fullBtn()}) {
        LVButton::setLv_touchAreaInsets(item, UIEdgeInsetsMake(8, 8, 8, 8));
        item->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto panel = weak.lock()) panel->btnAction(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "btnAction:");
        addSubview(item);
    }

    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Taking the shorter and longer sides makes the tip's frame the same whichever way the screen
    // is turned when setUI runs. On an 812 by 375 screen the tip is 85 wide and 36 high, with x at
    // (812 - 85) / 2 = 363.5.
    const CGFloat m = std::min(screen.width, screen.height), M = std::max(screen.width, screen.height);
    _singleTipView = UIView::viewWithFrame(
        CGRectMake((M - m * 170 / 750) / 2, (m - m * 70 / 750) / 2, m * 170 / 750, m * 72 / 750));
    _singleTipView->setBackgroundColor(UIColor::colorWithRed(0, 0, 0, 0.6));
    _singleTipView->layer()->setCornerRadius(5);
    _singleTipView->setClipsToBounds(true);
    auto tip = UILabel::labelWithFrame(_singleTipView->bounds());
    tip->setTextColor(UIColor::whiteColor());
    tip->setFont(lvSystemFont(15));
    tip->setTextAlignment(NSTextAlignmentCenter);
    tip->setText(NSLocalizedString("stop_talk", ""));
    // The tip is only prepared here. handleChatEvent adds it to the key window when a talk opens,
    // and lifting the finger removes it.
    _singleTipView->addSubview(tip);
}

void SARTVideoPreviewLanPanelView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGFloat width = bounds().size.width, middle = bounds().size.height / 2, h = 50;
    // sizeToFit supplies the natural width; place then overrides the height with 50.
    const auto widthOf = [](const UIButton::Ptr& item) {
        item->sizeToFit();
        return item->frame().size.width;
    };
    const auto place = [&](const UIButton::Ptr& item, CGFloat x) {
        const CGFloat w = widthOf(item);
        item->setFrame(CGRectMake(x, middle - h / 2, w, h));
        return item->frame();
    };
    const CGRect play = place(playBtn(), lvAdaptedWidth(50));
    place(split4Btn(), CGRectGetMaxX(play) + lvAdaptedWidth(30));
    // The right-hand group is placed from the edge inwards, each button starting from the frame of
    // the one before, so the order of these calls matters. With a width of 812, a scale of 1 and
    // buttons 30 wide, fullBtn starts at 812 - 50 - 30 = 732 and soundBtn at 732 - 30 - 30 = 672.
    const CGRect full = place(fullBtn(), width - lvAdaptedWidth(50) - widthOf(fullBtn()));
    const CGRect sound = place(soundBtn(), full.origin.x - lvAdaptedWidth(30) - widthOf(soundBtn()));
    place(streamBtn(), sound.origin.x - lvAdaptedWidth(30) - widthOf(streamBtn()));
}

void SARTVideoPreviewLanPanelView::btnAction(const UIButton::Ptr& sender) {
    if (!sender) return;
    sender->setSelected(!sender->isSelected());
    // A sender that matches none of the four comparisons is reported as 4, which is how fullBtn
    // gets its number. A sixth button using this handler would need its own case.
    const NSInteger type = sender == _playBtn ? 0 : sender == _split4Btn ? 1 : sender == _streamBtn ? 2 : sender == _soundBtn ? 3 : 4;
    if (auto receiver = deleagte.lock()) receiver->clickLanPanelItemWithType(type, sender->isSelected());
}

// ---- Hold to talk ----

void SARTVideoPreviewLanPanelView::addLongGestureVideoView(const std::shared_ptr<SAVideoView>& window) {
    _currentVideoView = window;
    // Drops the recognizer from an earlier call, since two on the same button would run
    // talkLongPress twice for one press.
    if (_longPressGe) soundBtn()->removeGestureRecognizer(_longPressGe);
    _longPressGe = NSNew<UILongPressGestureRecognizer>();
    std::weak_ptr<SARTVideoPreviewLanPanelView> weak = self<SARTVideoPreviewLanPanelView>();
    _longPressGe->addTarget(nullptr, [weak](UIGestureRecognizer& press) {
        if (auto panel = weak.lock()) panel->talkLongPress(press.state());
    }, "talkLongPress:");
    soundBtn()->addGestureRecognizer(_longPressGe);
}

// Checks the conditions in order and reports just the first that fails; passing false for report
// gives the answer without a message. With supportChatType 1 the sound button must already be
// selected, while with 2 an unselected button passes and talkLongPress selects it.
bool SARTVideoPreviewLanPanelView::pressAllowed(bool report) {
    const auto fail = [report](const char* key) {
        if (report) STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, ""));
        return false;
    };
    if (!_currentVideoView || _currentVideoView->videoStatus() != 3) return fail("tvm_please_wait_operation");
    if (_currentVideoView->supportChatType() != 2 && !soundBtn()->isSelected()) return fail("please_click_start_double_talk");
    if (talkType == 0) return fail("please_click_start_double_talk");
    return true;
}

// Runs the press from start to release. The release and the first chat event can come in either
// order, and the later one closes the talk: this method if the event has already arrived, or the
// state 1 branch of handleChatEvent if the finger lifted first.
void SARTVideoPreviewLanPanelView::talkLongPress(UIGestureRecognizerState state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (state == UIGestureRecognizerStateBegan) {
        // Comes before the permission check, so even a refused press stops the notifications. The
        // end of the press restarts them before it looks at isLongGes, which keeps the two calls
        // paired.
        SALiveTalkStart::stopOrientationNotifications();
        if (!pressAllowed(true)) return;
        // Cleared for each press, so an event from an earlier talk does not count as an answer to
        // this one.
        isSingTalkCallBack = false;
        if (!soundBtn()->isSelected()) {
            soundBtn()->setSelected(true);
            if (auto receiver = deleagte.lock()) receiver->changeSingleTalkStausVideoView(_currentVideoView);
        }
        isLongGes = true;
        // The channel's sound call gets false for the length of the talk and true once it closes.
        sdk->playerControlSoundChannel(_currentVideoView->nLocalChannelNumber(), false);
        startDoubleTalkVideoView(_currentVideoView);
        return;
    }
    // A press the system takes away ends like a lifted finger, so the microphone never stays open.
    if (state != UIGestureRecognizerStateEnded && state != UIGestureRecognizerStateCancelled) return;
    SALiveTalkStart::startOrientationNotifications();
    // A press that started a talk ends it even when the window stopped playing meanwhile.
    if (!isLongGes) return;
    isSingTalking = false;
    isLongGes = false;
    _singleTipView->removeFromSuperview();
    // Without an event so far there may be no open talk to stop, so closing is left to
    // handleChatEvent, which sees isSingTalking already false.
    if (isSingTalkCallBack && _currentVideoView) {
        sdk->playerControlSoundChannel(_currentVideoView->nLocalChannelNumber(), true);
        if (chatID > 0) sdk->stopTalk(chatID);
    }
}

// Sets isSingTalking before the asynchronous steps because talkVideoView checks it to learn
// whether the finger is still down. The window is captured strongly, so the connect reply is used
// for the window that was pressed even if _currentVideoView changes meanwhile.
void SARTVideoPreviewLanPanelView::startDoubleTalkVideoView(const std::shared_ptr<SAVideoView>& window) {
    isSingTalking = true;
    STProgressHUD::show();
    std::weak_ptr<SARTVideoPreviewLanPanelView> weak = self<SARTVideoPreviewLanPanelView>();
    SAVideoTool::getMicrophonePermisionSuccess(
        [weak, window] {
            auto panel = weak.lock();
            if (!panel) return;
            // Stops a guard left from an earlier attempt from firing in the middle of this one.
            panel->cancelGuard();
            SALiveTalkStart::requestConnectInfo(
                window ? window->channelModel() : nullptr,
                [weak, window](const PlistValue& reply) {
                    if (auto again = weak.lock()) again->talkVideoView(window, reply);
                },
                [weak] {
                    if (auto again = weak.lock()) again->stopTalkChatId(0);
                });
        },
        [weak] {
            auto panel = weak.lock();
            if (!panel) return;
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_please_talk_power", ""));
            panel->stopTalkChatId(0);
        });
}

void SARTVideoPreviewLanPanelView::talkVideoView(const std::shared_ptr<SAVideoView>& window, const PlistValue& responseObject) {
    std::weak_ptr<SARTVideoPreviewLanPanelView> weak = self<SARTVideoPreviewLanPanelView>();
    // Moves the work to the main queue, where the panel's talk state is read and changed. The
    // reply is captured by value because the reference may not outlive the call.
    dispatch_async(dispatch_get_main_queue(), [weak, window, responseObject] {
        auto panel = weak.lock();
        if (!panel) return;
        const auto text = SALiveTalkStart::connectText(responseObject);
        if (!text) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_device_opened_talk", ""));
            panel->stopTalkChatId(0);
            return;
        }
        // If the finger lifted before the reply came, no talk is started and the attempt ends in
        // dismissProgressHUD.
        if (panel->isSingTalking && window && window->channelModel()) {
            SAVideoTool::talkSetAgcU3CE(window->isU3CE(), window->agcMutiple());
            auto sdk = QZSPlayerSDK::shareInstanceSDK();
            // Set before startTalk, so that events raised while the talk opens already reach the
            // panel.
            sdk->setChatSdkDelegate(std::weak_ptr<ChatEventDelegate>(panel));
            panel->chatID = sdk->startTalk(*text, window->channelModel()->remoteChannel());
            if (auto receiver = panel->deleagte.lock()) receiver->updateChatID(panel->chatID);
            // isSingTalking is read again because it may have changed while startTalk or the
            // delegate ran. An id below 1 also waits under the guard, while a positive id whose
            // press has ended is stopped straight away.
            if (panel->chatID < 1 || panel->isSingTalking) {
                panel->armGuard();
                return;
            }
            sdk->stopTalk(panel->chatID);
        }
        panel->dismissProgressHUD();
    });
}

void SARTVideoPreviewLanPanelView::armGuard() {
    // Cancelling first keeps at most one guard pending, since _guard can hold a single handle.
    cancelGuard();
    std::weak_ptr<SARTVideoPreviewLanPanelView> weak = self<SARTVideoPreviewLanPanelView>();
    _guard = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kTalkGuard, [weak] {
        if (auto panel = weak.lock()) {
            // The timer has fired, so its handle is cleared before dismissProgressHUD calls
            // cancelGuard, which would otherwise cancel a spent one.
            panel->_guard = 0;
            panel->dismissProgressHUD();
        }
    });
}

void SARTVideoPreviewLanPanelView::cancelGuard() {
    if (_guard) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_guard);
    _guard = 0;
}

// Ends a failed attempt, reached from the guard's timeout and from talkVideoView when the press is
// already over. A chatID of 7 is passed on as 7, and one of -1 as 0.
void SARTVideoPreviewLanPanelView::dismissProgressHUD() {
    cancelGuard();
    // A talk the SDK already opened goes with the attempt: its id, not 0, so the microphone does not stay open.
    stopTalkChatId(chatID > 0 ? chatID : 0);
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_talking_fail_reset", ""));
}

void SARTVideoPreviewLanPanelView::sendSetChatSingle(bool oneWay) {
    SALiveTalkStart::sendChatMode(_currentVideoView ? _currentVideoView->channelModel() : nullptr, oneWay);
}

// Tells the delegate and nothing else; code here that must close a talk in the SDK calls stopTalk
// on it directly.
void SARTVideoPreviewLanPanelView::stopTalkChatId(int chatId) {
    if (auto receiver = deleagte.lock()) receiver->lanPanelViewStopTalkChatId(chatId);
}

void SARTVideoPreviewLanPanelView::ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) {
    std::weak_ptr<SARTVideoPreviewLanPanelView> weak = self<SARTVideoPreviewLanPanelView>();
    // The channel is compared when the block runs, not when the event arrives, so an event for a
    // window replaced in between is dropped. The dictionary is copied into the block because the
    // reference may not outlive the callback.
    dispatch_async(dispatch_get_main_queue(), [weak, channel, withEventState, withJsonData] {
        auto panel = weak.lock();
        // Only the talks of the panel's own window are its business.
        if (!panel || !panel->_currentVideoView || channel != panel->_currentVideoView->nLocalChannelNumber()) return;
        panel->handleChatEvent(withEventState, withJsonData);
    });
}

// Relies on its caller having checked _currentVideoView, which is used below without a test. The
// first event of whatever state ends the guard's wait and marks the press as answered.
void SARTVideoPreviewLanPanelView::handleChatEvent(int state, const NSDictionary& json) {
    cancelGuard();
    isSingTalkCallBack = true;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (state == 1) {
        // Still held, the talk goes on and the tip replaces the progress display. Already
        // released, the sound is switched back and the talk just opened is stopped, because
        // talkLongPress left that undone.
        if (isSingTalking) {
            if (_currentVideoView->supportChatType() == 1) sendSetChatSingle(true);
            if (auto key = UIApplication::sharedApplication()->keyWindow()) key->addSubview(_singleTipView);
            STProgressHUD::dismiss();
        } else {
            sdk->playerControlSoundChannel(_currentVideoView->nLocalChannelNumber(), true);
            if (chatID > 0) sdk->stopTalk(chatID);
        }
        return;
    }
    if (state == 2 || state == 3) {
        const auto code = json.find("code");
        STProgressHUD::saas_otherShowErrorWithStatus(
            SAVideoTool::getConnectDetailCode(code == json.end() ? PlistValue() : code->second));
        stopTalkChatId(0);
        // Clearing the id keeps a later release of the finger from calling stopTalk for a talk
        // that has failed.
        chatID = 0;
        return;
    }
    STProgressHUD::dismiss();
    chatID = 0;
}
