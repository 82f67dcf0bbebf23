/*
 * Lays out a two-page talk panel and carries a talk from its start to its end. A start passes
 * through the microphone permission and, for a channel that is not apwifi, a request for connect
 * info; then the SDK opens the talk and a guard timer is armed. Chat events return through the
 * main queue, disarm the guard and settle or end the talk. Closing goes through the delegate,
 * while a released button or a switch to one-way stops the talk in the SDK directly. _talkType,
 * _chatID and _isSingTalking are shared by these asynchronous steps, which recheck them to drop a
 * talk whose button was released meanwhile.
 */
#include "live/SATalkView.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSTimer.h"
#include "PLXUIKit/UIView+LVGesture.h"
#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/SAChannelModel.h"
#include "live/SALiveTalkStart.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/devicelink/SAVideoView.h"
#include "network/requests/SAVideoRequest.h"

namespace {

// Design units of a 750-unit wide screen.
CGFloat talkViewUnits(CGFloat value) {
    // The shorter side counts, so a length is the same in portrait and landscape: on a 375 by 667
    // screen 20 units give 20 * 375 / 750 = 10 points.
    const CGRect bounds = UIScreen::mainScreen()->bounds();
    return value * std::min(bounds.size.width, bounds.size.height) / 750;
}

using SALiveTalkStart::startOrientationNotifications;
using SALiveTalkStart::stopOrientationNotifications;

UILabel::Ptr hint(const char* key) {
    auto label = UILabel::labelWithFrame(CGRectZero);
    label->setFont(UIFont::systemFontOfSize(13));
    label->setTextColor(UIColor::colorWithRed(112 / 255.0, 112 / 255.0, 130 / 255.0, 1));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setText(NSLocalizedString(key, ""));
    return label;
}

}  // namespace

// A pending guard is cancelled with the panel; its block locks a weak pointer, so even a late
// firing would find nothing to act on.
SATalkView::~SATalkView() {
    if (_guard) _guard->invalidate();
}

// The panel must already be owned by a shared_ptr, because the corner rounding and the delegates
// set in buildPages use shared_from_this. Nothing is started here: the owner starts the first
// talk.
void SATalkView::initWithFrame(CGRect frame, NSInteger isCurrentOneWayTalking,
                               const std::shared_ptr<SAVideoView>& withVideoView) {
    UIView::initWithFrame(frame);
    _talkType = isCurrentOneWayTalking;
    _currentVideoView = withVideoView;
    _isLongGes = false;
    setBackgroundColor(UIColor::whiteColor());
    RectCorners::setRectCorners(std::static_pointer_cast<UIView>(shared_from_this()),
                                UIRectCornerTopLeft | UIRectCornerTopRight, talkViewUnits(20));
    buildPages();

    // Values 2 and 3 mean a single mode: the switch is hidden and swiping is off, with 2 opening
    // on the second page and 3 on the first. Other values leave both modes open and begin on the
    // first page. The page follows this value and not the type passed in, so a caller has to pass
    // 1 when the value is 2.
    const NSInteger modes = _currentVideoView ? _currentVideoView->supportChatType() : 3;
    const CGFloat width = frame.size.width;
    _changeTalkView->setHidden(modes == 2 || modes == 3);
    _backScrollView->setScrollEnabled(modes != 2 && modes != 3);
    _backScrollView->setContentOffset(CGPointMake(modes == 2 ? width : 0, 0));
}

// The pages lie side by side in a content twice the panel's width, two-way at 0 and one-way at one
// width. The close button and the switch are children of the panel itself, so they stay in place
// while the pages move. Button actions hold the panel weakly, since the panel owns the buttons and
// a strong capture would form a cycle.
void SATalkView::buildPages() {
    const CGFloat width = bounds().size.width;
    auto weak = NSWeak<SATalkView>(this);

    _backScrollView = NSAlloc<UIScrollView>();
    _backScrollView->initWithFrame(CGRectMake(0, 0, width, talkViewUnits(700)));
    _backScrollView->setContentSize(CGSizeMake(width * 2, talkViewUnits(700)));
    _backScrollView->setPagingEnabled(true);
    _backScrollView->setShowsHorizontalScrollIndicator(false);
    _backScrollView->setShowsVerticalScrollIndicator(false);
    _backScrollView->setBackgroundColor(UIColor::whiteColor());
    _backScrollView->setDelegate(std::static_pointer_cast<SATalkView>(shared_from_this()));
    addSubview(_backScrollView);

    _closeBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _closeBtn->setTag(9);
    // Starting 61 units from the right with a width of 46 leaves a margin of 15 units.
    _closeBtn->setFrame(CGRectMake(width - talkViewUnits(61), talkViewUnits(20), talkViewUnits(46), talkViewUnits(46)));
    _closeBtn->setImage(UIImage::imageNamed("ptz_btn_close_n"), UIControlStateNormal);
    _closeBtn->setImage(UIImage::imageNamed("ptz_btn_close_p"), UIControlStateHighlighted);
    _closeBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) view->btnClick();
    }, UIControlEventTouchUpInside, "btnClick:");
    addSubview(_closeBtn);

    for (int page = 0; page < 2; ++page) {
        // Each item hangs from the one above it. In units the audio view spans 120 to 154, the
        // label 206 to 246 and the button 278 to 478, the same on both pages.
        const CGFloat left = width * page;
        auto voice = NSAlloc<QZCChatAudioView>();
        voice->initWithFrame(CGRectMake(left + (width - talkViewUnits(236)) / 2, talkViewUnits(120), talkViewUnits(236),
                                        talkViewUnits(34)));
        // The one-way page's audio view appears only while its button is held; talkLongPress shows
        // and hides it.
        voice->setHidden(page == 1);
        _backScrollView->addSubview(voice);
        auto label = hint(page == 0 ? "click_stop_talk" : "start_talk");
        label->setFrame(CGRectMake(left + (width - 200) / 2, CGRectGetMaxY(voice->frame()) + talkViewUnits(52), 200,
                                   talkViewUnits(40)));
        _backScrollView->addSubview(label);
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setTag(8);
        button->setFrame(CGRectMake(left + (width - talkViewUnits(200)) / 2,
                                    CGRectGetMaxY(label->frame()) + talkViewUnits(32), talkViewUnits(200),
                                    talkViewUnits(200)));
        _backScrollView->addSubview(button);
        if (page == 0) {
            _doubleChatAudioView = voice;
            _doubleTalkTipLabel = label;
            _doubleTalkBtn = button;
        } else {
            _singleChatAudioView = voice;
            _singTalkTipLabel = label;
            _singleTalkBtn = button;
        }
    }
    _doubleTalkBtn->setImage(UIImage::imageNamed("ptz_btn_talkdouble_n"), UIControlStateNormal);
    _doubleTalkBtn->setImage(UIImage::imageNamed("ptz_btn_talkdouble_n"), UIControlStateSelected);
    _doubleTalkBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) view->doubleButtonClick();
    }, UIControlEventTouchUpInside, "doubleButtonClick:");
    setSingleButtonImages(false);
    _singleTalkBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto view = weak.lock()) view->singleButtonClick();
    }, UIControlEventTouchUpInside, "singleButtonClick:");
    // Only a long press starts the one-way talk; a short tap ends in singleButtonClick, which
    // shows a hint.
    LVGesture::addLongPressGestureRecognizer(
        _singleTalkBtn, [weak](const UILongPressGestureRecognizer::Ptr& press, const std::string&) {
            if (auto view = weak.lock()) view->talkLongPress(press->state());
        });

    _changeTalkView = NSAlloc<SAChangeTalkView>();
    // Both pages have the same heights, so a place taken from the one-way button suits the two-way
    // page too: top at 478 + 50 = 528 units, 426 units wide and centred.
    _changeTalkView->initWithFrame(CGRectMake((width - 3 * talkViewUnits(142)) / 2,
                                              CGRectGetMaxY(_singleTalkBtn->frame()) + talkViewUnits(50),
                                              3 * talkViewUnits(142), talkViewUnits(50)));
    _changeTalkView->setDelegate(std::static_pointer_cast<SATalkView>(shared_from_this()));
    addSubview(_changeTalkView);
}

// With pressed true the normal and selected images change as well, so the button looks held for
// the whole gesture whatever its highlight does.
void SATalkView::setSingleButtonImages(bool pressed) {
    auto normal = UIImage::imageNamed(pressed ? "ptz_btn_talksingle_p" : "ptz_btn_talksingle_n");
    auto held = UIImage::imageNamed("ptz_btn_talksingle_p");
    _singleTalkBtn->setImage(normal, UIControlStateNormal);
    _singleTalkBtn->setImage(normal, UIControlStateSelected);
    _singleTalkBtn->setImage(held, UIControlStateHighlighted);
    _singleTalkBtn->setImage(held, UIControlStateSelected | UIControlStateHighlighted);
}

// ---- Modes ----

void SATalkView::btnChagneCallbackType(NSInteger type) {
    // The type is stored first because changeButtonDidClicked chooses by it. The switch reported
    // this change itself, so unlike after a swipe it is not told again.
    _talkType = type;
    changeButtonDidClicked();
}

// Going to one-way only ends the running talk and then waits for a hold; going to two-way starts a
// talk at once. The stop goes straight to the SDK because stopTalkChatId would ask the owner to
// close the panel.
void SATalkView::changeButtonDidClicked() {
    if (_talkType == 1) {
        sendSetChatSingle(true);
        if (_chatID > 0) QZSPlayerSDK::shareInstanceSDK()->stopTalk(_chatID);
        _backScrollView->setContentOffset(CGPointMake(bounds().size.width, 0));
    } else {
        sendSetChatSingle(false);
        startDoubleTalkVideoView(_currentVideoView);
        _backScrollView->setContentOffset(CGPointMake(0, 0));
    }
}

void SATalkView::scrollViewWillBeginDragging(UIScrollView&) { stopOrientationNotifications(); }

void SATalkView::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    startOrientationNotifications();
    // Paging settles on offset 0 or one full width, so an offset other than 0 means the one-way
    // page.
    const NSInteger page = scrollView.contentOffset().x != 0 ? 1 : 0;
    // A swipe that falls back to its own page must not restart the running talk.
    if (page == _talkType) return;
    _talkType = page;
    _changeTalkView->changeTalkType(page);
    changeButtonDidClicked();
}

void SATalkView::sendSetChatSingle(bool oneWay) { sendChatMode(_currentVideoView, oneWay); }

void SATalkView::sendChatMode(const std::shared_ptr<SAVideoView>& window, bool oneWay) {
    SALiveTalkStart::sendChatMode(window ? window->channelModel() : nullptr, oneWay);
}

// ---- Hold to talk ----

void SATalkView::singleButtonClick() {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("Long_press_to_open_intercom", ""));
}

// Began opens the talk, Ended and Cancelled close it, and other states are ignored. The release
// can come before the talk exists, so it stops the talk itself only after a chat event has arrived
// and otherwise leaves that to the pending steps.
void SATalkView::talkLongPress(UIGestureRecognizerState state) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    const int window = _currentVideoView ? _currentVideoView->nLocalChannelNumber() : 0;
    if (state == UIGestureRecognizerStateBegan) {
        // Reset for each press, so the release can tell whether an event has arrived since this
        // press began.
        _isSingTalkCallBack = false;
        _singTalkTipLabel->setText(NSLocalizedString("stop_talk", ""));
        _singleChatAudioView->setHidden(false);
        stopOrientationNotifications();
        // A finger drifting during the hold must not swipe to the other page, which would change
        // the type and start a two-way talk.
        _backScrollView->setScrollEnabled(false);
        _isLongGes = true;
        _changeTalkView->setIsLongGes(true);
        // The matching true is sent on release once an event has arrived, or by handleChatEvent
        // when the talk connects after the release.
        sdk->playerControlSoundChannel(window, false);
        startDoubleTalkVideoView(_currentVideoView);
        _singleTalkBtn->setHighlighted(true);
        setSingleButtonImages(true);
        return;
    }
    // A press the system takes away ends like a lifted finger, so the microphone never stays open.
    if (state != UIGestureRecognizerStateEnded && state != UIGestureRecognizerStateCancelled) return;
    // Without a hold in progress there is nothing to undo.
    if (!_isLongGes) return;
    _singleChatAudioView->setHidden(true);
    _singTalkTipLabel->setText(NSLocalizedString("start_talk", ""));
    startOrientationNotifications();
    _isLongGes = false;
    _changeTalkView->setIsLongGes(false);
    _backScrollView->setScrollEnabled(true);
    _singleTalkBtn->setHighlighted(false);
    setSingleButtonImages(false);
    // Tells the pending steps that the button is up: talkVideoView then gives up before starting,
    // afterStart stops a fresh talk and handleChatEvent stops one that has just connected.
    _isSingTalking = false;
    if (_isSingTalkCallBack) {
        sdk->playerControlSoundChannel(window, true);
        if (_chatID > 0) sdk->stopTalk(_chatID);
    }
}

// ---- Starting a talk ----

void SATalkView::startDoubleTalkVideoView(const std::shared_ptr<SAVideoView>& videoView) {
    // Serves both modes despite its name. The flag is true only for a one-way talk and means that
    // the button is still held; later checks test _talkType first, so a false flag does not end a
    // two-way talk.
    _isSingTalking = _talkType == 1;
    STProgressHUD::show();
    auto weak = NSWeak<SATalkView>(this);
    SAVideoTool::getMicrophonePermisionSuccess(
        [weak, videoView] {
            auto view = weak.lock();
            if (!view) return;
            // A guard left from an earlier start would otherwise run out during this one and end
            // it.
            view->cancelGuard();
            auto channel = videoView ? videoView->channelModel() : nullptr;
            if (!channel) {
                view->stopTalkChatId(0);
                return;
            }
            // The connect text is already in the channel, so no request is made. This path skips
            // the release check in talkVideoView and relies on the one in afterStart.
            if (channel->isApwifi) {
                view->startWithConnectText(channel->jsonDataString);
                return;
            }
            SALiveTalkStart::requestConnectInfo(
                channel,
                [weak, videoView](const PlistValue& reply) {
                    if (auto again = weak.lock()) again->talkVideoView(videoView, reply);
                },
                [weak] {
                    if (auto again = weak.lock()) again->stopTalkChatId(0);
                });
        },
        [weak] {
            auto view = weak.lock();
            if (!view) return;
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_please_talk_power", ""));
            view->stopTalkChatId(0);
        });
}

// The reply is copied into the block, as it is handled after this call has returned. The window
// argument is unused; the talk starts for _currentVideoView.
void SATalkView::talkVideoView(const std::shared_ptr<SAVideoView>&, const PlistValue& responseObject) {
    auto weak = NSWeak<SATalkView>(this);
    dispatch_async(dispatch_get_main_queue(), [weak, responseObject] {
        auto view = weak.lock();
        if (!view) return;
        const auto text = SALiveTalkStart::connectText(responseObject);
        if (!text) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_device_opened_talk", ""));
            view->stopTalkChatId(0);
            return;
        }
        // The button was released while the request was under way, so the attempt ends before
        // startTalk opens anything.
        if (view->_talkType == 1 && !view->_isSingTalking) {
            view->dismissProgressHUD();
            return;
        }
        view->startWithConnectText(*text);
    });
}

void SATalkView::startWithConnectText(const std::string& text) {
    auto channel = _currentVideoView ? _currentVideoView->channelModel() : nullptr;
    if (!channel) return;
    SAVideoTool::talkSetAgcU3CE(_currentVideoView->isU3CE(), _currentVideoView->agcMutiple());
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Set before startTalk, so that an event raised during the start already has a receiver.
    sdk->setChatSdkDelegate(std::static_pointer_cast<SATalkView>(shared_from_this()));
    _chatID = sdk->startTalk(text, channel->remoteChannel());
    // The owner learns the id before afterStart, which may stop that talk at once.
    if (auto delegate = _delegate.lock()) delegate->updateChatID(_chatID);
    afterStart();
}

// Catches a release that came before the id was known. An id below 1 has nothing to stop and goes
// on to the guard, which ends the attempt unless an event comes first.
void SATalkView::afterStart() {
    if (_talkType == 1 && _chatID >= 1 && !_isSingTalking) {
        QZSPlayerSDK::shareInstanceSDK()->stopTalk(_chatID);
        dismissProgressHUD();
        return;
    }
    armGuard();
}

// Runs once after kTalkGuard, 20 seconds. Cancelling the former timer first keeps at most one
// pending.
void SATalkView::armGuard() {
    cancelGuard();
    auto weak = NSWeak<SATalkView>(this);
    _guard = NSTimer::scheduledTimerWithTimeInterval(kTalkGuard, false, [weak](NSTimer&) {
        if (auto view = weak.lock()) view->dismissProgressHUD();
    });
}

void SATalkView::cancelGuard() {
    if (_guard) _guard->invalidate();
    _guard.reset();
}

// Reached from the guard and from a hold released too early, so the guard is cancelled here as
// well and cannot fire a second time.
void SATalkView::dismissProgressHUD() {
    cancelGuard();
    // The running talk goes with the panel: its id, not 0, so the microphone does not stay open.
    stopTalkChatId(_chatID > 0 ? _chatID : 0);
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_talking_fail_reset", ""));
}

// ---- Chat events ----

void SATalkView::ChatEventCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) {
    // Channel, state and data are captured by value, because the event's reference need not
    // outlive this call.
    auto weak = NSWeak<SATalkView>(this);
    dispatch_async(dispatch_get_main_queue(), [weak, channel, withEventState, withJsonData] {
        auto view = weak.lock();
        // Only the talks of the panel's own window are its business.
        if (!view || !view->_currentVideoView || channel != view->_currentVideoView->nLocalChannelNumber()) return;
        view->handleChatEvent(withEventState, withJsonData);
    });
}

// Any event counts as an answer, so the flag is set and the guard disarmed before the state is
// looked at. The caller has checked that _currentVideoView is not null.
void SATalkView::handleChatEvent(int state, const NSDictionary& json) {
    _isSingTalkCallBack = true;
    cancelGuard();
    if (state == 2 || state == 3) {
        // Cleared before the owner is called, so the ended talk's id is not used again. A missing
        // code is passed on as an empty value.
        _chatID = 0;
        auto code = json.find("code");
        STProgressHUD::saas_otherShowErrorWithStatus(
            SAVideoTool::getConnectDetailCode(code == json.end() ? PlistValue() : code->second));
        stopTalkChatId(0);
        return;
    }
    if (state == 1) {
        // The talk connected after the button was released; talkLongPress had no event to go by
        // then, so the sound is restored and the talk stopped here.
        if (_talkType == 1 && _chatID > 0 && !_isSingTalking) {
            auto sdk = QZSPlayerSDK::shareInstanceSDK();
            sdk->playerControlSoundChannel(_currentVideoView->nLocalChannelNumber(), true);
            sdk->stopTalk(_chatID);
            return;
        }
        // A window with value 1 can switch modes, so the mode is sent again once the talk is up:
        // type 1 sends true, type 0 false.
        if (_currentVideoView->supportChatType() == 1) sendSetChatSingle(_talkType == 1);
        STProgressHUD::dismiss();
        return;
    }
    // The remaining states drop the id and the progress display but leave the panel open.
    _chatID = 0;
    STProgressHUD::dismiss();
}

// ---- Stop and close ----

void SATalkView::stopTalkChatId(int chatId) {
    // The panel neither stops the talk nor removes itself here; both are left to the owner, and
    // with no owner alive nothing happens.
    if (auto delegate = _delegate.lock()) delegate->stopTalkDelegateCallBackType(_talkType, chatId);
}

void SATalkView::btnClick() { stopTalkChatId(_chatID); }

// A two-way talk runs without a hold, so this button only ends it, just as the close button does.
void SATalkView::doubleButtonClick() { stopTalkChatId(_chatID); }
