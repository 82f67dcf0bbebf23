/*
 * Takes the playback page from loading to leaving and turns player events into what the window
 * shows. viewDidLoad builds the views and asks what the device can do; judgeToWhereVCWithDict then
 * either swaps in the first-generation page or sends the realtime request, whose reply fills
 * connectJsonString and leads to the day's list. Player events hop to the main queue and end in
 * handleVideoEvent. _isLeft marks a page on its way out, so late replies to these requests are
 * dropped. Window status 5 stands for stopped and makes viewWillAppear load the day again if
 * connect info is held.
 */
#include "playback/SAPlaybackFaults.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "playback/SAPlaybackPageEvents.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIWindow.h"
#include "common/alerts/SAAlertView.h"
#include "common/alerts/SAMobileDataAlert.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "live/SAVideoPrivacyShowView.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "network/requests/SAVideoRequest.h"
#include "playback/SAFirstPlayBackController.h"
#include "playback/SAGuidSecondBackViewController.h"

namespace {

std::string forTwoText(const char* key) { return NSLocalizedString(key, ""); }

constexpr NSTimeInterval kForTwoAllowScrollDelay = 2;

}  // namespace

SAVideoPlayBackControllerForTwo::~SAVideoPlayBackControllerForTwo() {
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// ---- Lifecycle ----

void SAVideoPlayBackControllerForTwo::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    // UIKit counts the begin calls and wants an end for each, so the loop begins while
    // notifications are off and makes no call when they are already on.
    auto device = UIDevice::currentDevice();
    while (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    if (channelModel) setTitle(channelModel->mName());
    _autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    isShowPanel = true;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // The player is one shared object and another page may take these delegates, so viewWillAppear
    // claims both again on the way back.
    sdk->setConnectDelegate(self<SAVideoPlayBackControllerForTwo>());
    sdk->setPlayBackCallBackDelegate(self<SAVideoPlayBackControllerForTwo>());
    nlocalChannel = 1;
    setUI();
    addObserve();
    getDeviceInfo();
}

void SAVideoPlayBackControllerForTwo::addObserve() { SAPlaybackPageEvents::observeApplication(self<SAVideoPlayBackControllerForTwo>()); }

void SAVideoPlayBackControllerForTwo::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Appearing again means the page has not left after all: a back swipe that is begun and then
    // cancelled runs viewWillDisappear, which sets the flag, and then this method. Without the
    // reset, later replies would be dropped.
    _isLeft = false;
    if (lanLeftView && lanLeftView->topBtn()->isSelected())
        SAPlaybackPageEvents::turnThroughLock(*this, _autoLand, &SAVideoPlayBackControllerForTwo::landscapeButtonDidClick);
    if (previewView && previewView->videoStatus() == 5) {
        // Back from the record list, picture playback or the album: the day again from its start.
        previewView->setLoadingNumberValue(0, forTwoText("tvm_secrity_connect"));
        auto sdk = QZSPlayerSDK::shareInstanceSDK();
        sdk->setPlayBackCallBackDelegate(self<SAVideoPlayBackControllerForTwo>());
        sdk->setConnectDelegate(self<SAVideoPlayBackControllerForTwo>());
        if (!connectJsonString.empty()) getPlayBackListWithDate(currentDate, false);
    }
    // The setting belongs to the whole app, so viewWillDisappear switches it back; otherwise the
    // screen would stay awake on other pages too.
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    if (isLandWhenToOtherView) {
        // Cleared before turning, so one trip to another page brings landscape back once.
        isLandWhenToOtherView = false;
        landscapeButtonDidClick();
    }
    scheduleAllowScroll();
}

void SAVideoPlayBackControllerForTwo::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Taken off the stack without its own back (the system's back, a pop to the root): what is still on its
    // way plays nothing into the window the page below takes over.
    if (isMovingFromParentViewController()) _isLeft = true;
    hideCaptureViewMethod();
    cancelStepTasks();
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
}

bool SAVideoPlayBackControllerForTwo::isVisiblePage() const { return SAVideoTool::getCurrentViewController().get() == this; }

// Compares classes, not objects: typeid takes the dynamic type on both sides, so a page of a
// subclass matches its own kind. isVisiblePage asks for this very object through another lookup,
// and the background and foreground handlers require both.
bool SAVideoPlayBackControllerForTwo::ownClassOnTop() const {
    const auto top = ToolBox::instance()->findCurrentViewController();
    return top && typeid(*top) == typeid(*this);
}

void SAVideoPlayBackControllerForTwo::stopRecordAndAudioOnBackground() {
    releaseRecordAndAudio();
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
}

void SAVideoPlayBackControllerForTwo::enterBackGround() {
    if (ownClassOnTop() && isVisiblePage()) stopRecordAndAudioOnBackground();
}

void SAVideoPlayBackControllerForTwo::enterForeground() {
    if (!ownClassOnTop() || !isVisiblePage()) return;
    previewView->setLoadingNumberValue(0, forTwoText("tvm_secrity_connect"));
    // With recordings and connect info still in memory, the first recording in the list is started
    // again and the axis goes back to 00:00:00 without a new list request. If either is missing,
    // the list is fetched anew.
    if (!playBackListArray.empty() && !connectJsonString.empty()) {
        speedLabelsNormal();
        toPlayVideoWithModel(playBackListArray.front());
        axisLoadData("00:00:00", playBackListArray);
        upDateTimeAxisViewLineAndTimeWithTime("00:00:00");
        return;
    }
    getPlayBackListWithDate(currentDate, false);
}

void SAVideoPlayBackControllerForTwo::back() {
    _isLeft = true;
    releaseRecordAndAudio();
    QZSPlayerSDK::shareInstanceSDK()->disconnect(nlocalChannel);
    auto manager = SAAllConnectViewController::shareAllVideoManageVC();
    // isFromHome drops the manager's windows altogether. Otherwise the number counts from 1: a
    // selectLocalChannel of 2 resets videosArray[1] to status 0, so that the live page finds it as
    // a fresh window.
    if (isFromHome) {
        manager->videosArray.clear();
    } else if (selectLocalChannel >= 1 && size_t(selectLocalChannel) <= manager->videosArray.size()) {
        // The live window the page was opened from; a number outside the manager's windows touches none.
        const auto& window = manager->videosArray[size_t(selectLocalChannel - 1)];
        window->setVideoStatus(0);
        window->setIsShowVideoView(0);
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

// ---- Capabilities ----

void SAVideoPlayBackControllerForTwo::getDeviceInfo() {
    const auto channel = std::dynamic_pointer_cast<SAChannelModel>(channelModel);
    ++_deviceInfoRequests;
    STProgressHUD::show();
    const auto weak = weakSelf();
    // The success flag is not looked at; the result alone decides. One without
    // bSupportTimePointPlay leads to the first-generation page, and so does the empty value passed
    // straight in below when there is no SAChannelModel to ask about.
    const auto done = [weak](bool, const PlistValue& result) {
        auto page = weak.lock();
        // A reply after leaving changes nothing.
        if (!page || page->_isLeft) return;
        STProgressHUD::dismiss();
        page->judgeToWhereVCWithDict(result);
    };
    if (!channel) return done(false, PlistValue());
    SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(channel, done);
}

bool SAVideoPlayBackControllerForTwo::supportsTimePointPlay(const PlistValue& dict) {
    if (!dict.isDictionary() || !dict.dictionaryValue().count("bSupportTimePointPlay")) return false;
    return dict["bSupportTimePointPlay"].boolValue();
}

bool SAVideoPlayBackControllerForTwo::isAccurateWithDict(const PlistValue& dict) {
    // A side effect beside the answer: the picture button follows bSnapTimingSupport, and stays as
    // it was when the reply lacks that key.
    if (dict.isDictionary() && dict.dictionaryValue().count("bSnapTimingSupport"))
        bottomStatusTipView()->setIsShowPicButton(dict["bSnapTimingSupport"].boolValue());
    return supportsTimePointPlay(dict);
}

SABaseViewController::Ptr SAVideoPlayBackControllerForTwo::fallbackPage() {
    const auto channel = std::dynamic_pointer_cast<SAChannelModel>(channelModel);
    auto first = NSNew<SAFirstPlayBackController>();
    first->devideSn = channel ? channel->deviceSn : devideSn;
    first->timeBitmap = timeBitmap;
    first->channelId = channel ? channel->remoteChannel() : channelId;
    first->selectLocalChannel = selectLocalChannel;
    first->isFromHome = isFromHome;
    first->channelModel = channelModel;
    first->isCloud = false;
    first->currentDate = NSDate::date();
    first->isSupportCloudBack = false;
    first->isSupportLocalBack = true;
    // The connect progress shown so far, where the first-generation page takes it.
    const int shown = previewView ? previewView->loadingNumber() : 0;
    // An if constexpr drops its untaken branch only inside a template, which is why the assignment
    // sits in a generic lambda: the field is set if the page class has it, and the code still
    // compiles if it does not.
    [shown](auto& page) {
        if constexpr (requires { page.fromeRorozeda2Num; }) page.fromeRorozeda2Num = shown;
    }(*first);
    return first;
}

void SAVideoPlayBackControllerForTwo::removeFromNavigation() {
    auto navigation = navigationController();
    if (!navigation) return;
    willMoveToParentViewController(nullptr);
    auto stack = navigation->viewControllers();
    // This pointer keeps the page alive until the method ends, even if the stack held the last
    // other reference to it.
    const auto me = self<UIViewController>();
    stack.erase(std::remove(stack.begin(), stack.end(), me), stack.end());
    navigation->setViewControllers(stack, false);
}

void SAVideoPlayBackControllerForTwo::judgeToWhereVCWithDict(const PlistValue& dict) {
    if (!isAccurateWithDict(dict)) {
        auto navigation = navigationController();
        if (!navigation) return;
        // Marked as left first, so replies still under way change nothing here. From a stack of
        // [list, this], the push makes [list, this, first] and the removal leaves [list, first].
        _isLeft = true;
        navigation->pushViewController(fallbackPage(), false);
        // Out of the stack, so that leaving the new page returns to the page below this one.
        removeFromNavigation();
        return;
    }
    _boxRevealed = true;
    if (bottomBoxView->isHidden() && !isLand) {
        bottomBoxView->setHidden(false);
        bottomBoxView->setAlpha(0);
        const std::weak_ptr<UIView> box = bottomBoxView;
        UIView::animateWithDuration(0.5, [box] {
            if (auto view = box.lock()) view->setAlpha(1);
        });
    }
    showVideoControlGuide();
    getVideoUrlNeedReset(true);
}

// ---- Connect info ----

void SAVideoPlayBackControllerForTwo::prepareConnect() {
    // The flag has to fall before configVideoPrivacyView reads it, or a badge from the previous
    // playback could stay up during the new connection.
    isOpenPrivacy = false;
    configVideoPrivacyView();
    releaseRecordAndAudio();
    previewView->setVideoStatus(0);
}

void SAVideoPlayBackControllerForTwo::getVideoUrlNeedReset(bool reset) {
    prepareConnect();
    STProgressHUD::show();
    const auto channel = std::dynamic_pointer_cast<SAChannelModel>(channelModel);
    const NSDictionary body{{"deviceChannels", NSArray{NSDictionary{{"deviceSn", channel ? channel->deviceSn : devideSn},
                                                                     {"channelId", channel ? channel->remoteChannel() : 0}}}}};
    // Numbers the requests so that the newest wins. After two quick calls, rounds 1 and 2, the
    // reply to round 1 finds _realtimeSent at 2 and is dropped, which leaves the progress display
    // to round 2.
    const int round = ++_realtimeSent;
    const auto weak = weakSelf();
    auto success = [weak, round, reset](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
        // The checks sit inside the main-queue block, so they are made at the moment the views are
        // touched, and a page left during the hop is still noticed.
        dispatch_async(dispatch_get_main_queue(), [weak, round, reset, reply] {
            auto page = weak.lock();
            if (!page || page->_isLeft || round != page->_realtimeSent) return;
            page->applyRealtimeReply(reply, reset);
        });
    };
    auto failure = [weak, round](const std::shared_ptr<NSURLSessionDataTask>&, const NSError& error) {
        const std::string why = SAPlaybackFaults::serviceFailureText(error);
        dispatch_async(dispatch_get_main_queue(), [weak, round, why] {
            auto page = weak.lock();
            if (!page || page->_isLeft || round != page->_realtimeSent) return;
            STProgressHUD::dismiss();
            page->connectFailMessage(why);
            STProgressHUD::saas_otherShowErrorWithStatus(why);
        });
    };
    SAVideoRequest::getCloudDeviceRealtimeWithParame(body, success, failure);
}

void SAVideoPlayBackControllerForTwo::applyRealtimeReply(const PlistValue& reply, bool reset) {
    STProgressHUD::dismiss();
    // A refusal of the whole request holds no connect info, whatever else it carries.
    const bool answered = reply.isDictionary() && (!reply.dictionaryValue().count("code") || reply["code"].integerValue() == 1000);
    // A reply without a code counts as answered; a code other than 1000 leaves data empty. Data
    // that is empty or no array gives an empty entry, so refusals and unexpected shapes share the
    // failure branch below.
    const PlistValue data = answered ? reply["data"] : PlistValue();
    const PlistValue entry = data.isArray() && data.count() > 0 ? data.arrayValue().front() : PlistValue();
    // An entry the service refused (its own code) holds nothing to play with.
    const bool refused = entry.isDictionary() && entry.dictionaryValue().count("code") && entry["code"].integerValue() != 1000;
    if (!entry.isDictionary() || refused) {
        connectFailMessage("");
        STProgressHUD::saas_otherShowErrorWithStatus(forTwoText("tvm_back_fail"));
        return;
    }
    // Written as the live page writes it: a password holding "\" or "/" stays the device's password.
    connectJsonString = SAAllConnectViewController::connectTextOf(entry);
    getPlayBackListWithDate(currentDate, reset);
}

// Starts over with the connect info already held: the list alone is fetched again. A request
// manager status of 0 ends in the network error message and leaves the window as it is.
void SAVideoPlayBackControllerForTwo::resetConnectPlayBackVideo() {
    if (SARequestManager::sharedManager()->status() != 0) {
        previewView->setLoadingNumberValue(0, forTwoText("tvm_secrity_connect"));
        getPlayBackListWithDate(currentDate, false);
        return;
    }
    dispatch_async(dispatch_get_main_queue(), [] {
        STProgressHUD::dismiss();
        STProgressHUD::saas_otherShowErrorWithStatus(forTwoText("network_error_again"));
    });
}

// ---- Video events ----

void SAVideoPlayBackControllerForTwo::VideoEventCallBackChannel(int, int state, const NSDictionary& msg) {
    // The event's channel number is ignored, as the page has a single window. The message is
    // copied into the block because msg is a reference that need not outlive this call.
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_main_queue(), [weak, state, msg] {
        if (auto page = weak.lock()) page->handleVideoEvent(state, PlistValue(msg));
    });
}

// A normal start goes through state 1 (loading value 30), 7 (60) and 9 (playing, status 3). State
// 5 ends playback, 10 raises the privacy flag, and 2, 3, 4 and 6 go to connectFailMessage, the
// first three with a text looked up from the message's code.
void SAVideoPlayBackControllerForTwo::handleVideoEvent(int state, const PlistValue& msg) {
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    switch (state) {
    case 0: case 12: case 13: case 14: return;
    case 1:
        previewView->setVideoStatus(2);
        previewView->setIsShowVideoView(2);
        previewView->setLoadingNumberValue(30, forTwoText("tvm_secrity_connect"));
        playBtn()->setEnabled(true);
        landPlayBtn()->setEnabled(true);
        return;
    case 2: case 3: case 4:
        isOpenPrivacy = false;
        configVideoPrivacyView();
        connectFailMessage(SAVideoTool::getConnectDetailCode(msg.isDictionary() ? msg["code"] : PlistValue()));
        return;
    case 5:
        isRecordOver = true;
        isOpenPrivacy = false;
        configVideoPrivacyView();
        // The record event that follows finishes the recording as one the user stopped.
        if (previewView->isRecordingVideo()) stopRecordType = 2;
        if (previewView->isAudioing()) {
            // The sound buttons of both orientations are cleared together; one left selected would
            // be carried over to the other at the next turn.
            videoPanlView->soundBtn()->setSelected(false);
            lanLeftView->downBtn()->setSelected(false);
            previewView->setIsAudioing(false);
            sdk->playerControlSoundChannel(1, false);
        }
        showPortraitAndLandscapePaused(true);
        previewView->areaStopTimerAndProgress();
        previewView->showSingleLabel(forTwoText("tvm_back_end"));
        previewView->setVideoStatus(5);
        previewView->setIsShowVideoView(5);
        // State 1 enables both play buttons again when a new connection starts.
        playBtn()->setEnabled(false);
        landPlayBtn()->setEnabled(false);
        setSpeedTexts("1x");
        modifySpeedGrayStatus();
        modifyAllButtonGrayStatus();
        return;
    case 6:
        isOpenPrivacy = false;
        configVideoPrivacyView();
        connectFailMessage("");
        return;
    case 7: previewView->setLoadingNumberValue(60, forTwoText("tvm_secrity_connect")); return;
    case 9:
        previewView->stopConnectTimer();
        previewView->areaStopTimerAndProgress();
        // The status must be 3 before configVideoPrivacyView runs below, since the badge needs it.
        // A state 10 that came while still connecting thus takes effect here.
        previewView->setVideoStatus(3);
        previewView->setIsShowVideoView(3);
        chenNetworkState();
        showPortraitAndLandscapePaused(false);
        modifyAllButtonGrayStatus();
        configVideoPrivacyView();
        scheduleAllowScroll();
        return;
    case 10:
        isOpenPrivacy = true;
        configVideoPrivacyView();
        return;
    // Numbers not listed, 8 and 11 among them, count as failures and stop playback. A new harmless
    // state has to join the ignored cases at the top.
    default: connectFailMessage(""); return;
    }
}

// The common end for a refused request and a failed connection. An empty text becomes the general
// tvm_back_fail message, and status 5 lets viewWillAppear try again later.
void SAVideoPlayBackControllerForTwo::connectFailMessage(const std::string& text) {
    releaseRecordAndAudio();
    previewView->areaStopTimerAndProgress();
    previewView->showSingleLabel(text.empty() ? forTwoText("tvm_back_fail") : text);
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    showPortraitAndLandscapePaused(true);
    modifyAllButtonGrayStatus();
    setSpeedTexts("1x");
    if (auto list = toolBarButton(SAPBVideoControlView::kDownloadTag)) list->setEnabled(false);
    modifySpeedGrayStatus();
}

void SAVideoPlayBackControllerForTwo::configVideoPrivacyView() {
    if (!privacyView) return;
    // The badge goes with the panels: it needs the privacy flag, status 3 and at least one panel
    // with an alpha above 0. With the flag on and status 3 but both alphas at 0 it is hidden, so
    // code that changes one of these has to call this method again.
    const bool shown = (videoPanlView && videoPanlView->alpha() > 0) || (videoLanPanlView && videoLanPanlView->alpha() > 0);
    privacyView->setHidden(!(isOpenPrivacy && previewView && previewView->videoStatus() == 3 && shown));
}

// ---- Mobile data and the guide ----

void SAVideoPlayBackControllerForTwo::chenNetworkState() {
    const auto weak = weakSelf();
    SAMobileDataAlert::whenDue(this, [weak] {
        if (auto page = weak.lock()) page->showMobileDataAlert();
    });
}

void SAVideoPlayBackControllerForTwo::showMobileDataAlert() {
    const auto weak = weakSelf();
    // The first block stores the tick in isCloseMobileNetAert and the second reads it back, giving
    // false once the page is gone; the third goes on to playVideoActionWithState.
    SAMobileDataAlert::show(
        SAMobileDataAlert::videoTexts(),
        [weak](bool selected) {
            if (auto page = weak.lock()) page->isCloseMobileNetAert = selected;
        },
        [weak] {
            auto page = weak.lock();
            return page && page->isCloseMobileNetAert;
        },
        [weak] {
            if (auto page = weak.lock()) page->playVideoActionWithState(true);
        });
}

void SAVideoPlayBackControllerForTwo::showVideoControlGuide() {
    // The guide is presented over the window's root: while the root still presents the menu that opened this
    // page (on its way out), it waits for it, a few times at the most, rather than being lost.
    auto window = UIApplication::sharedApplication()->keyWindow();
    auto root = window ? window->rootViewController() : nullptr;
    // Ten waits of 0.5 s make about 5 s at the most; after that the guide is attempted even if the
    // root still presents something. Leaving the page ends the waiting.
    if (root && root->presentedViewController() && _guideWaits < 10) {
        ++_guideWaits;
        const auto weak = weakSelf();
        NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(0.5, [weak] {
            auto page = weak.lock();
            if (page && !page->_isLeft) page->showVideoControlGuide();
        });
        return;
    }
    // Once per installation, shared with the hotspot twin; no turning while it is on screen.
    const auto weak = weakSelf();
    SAGuidSecondBackViewController::showOnce([weak](bool guiding) {
        if (auto page = weak.lock()) page->isGuide = guiding;
    });
}
