/*
 * Plays a day's recordings after fetching fresh connect info from the device service. A day's
 * request takes a new number from _dayRequest, asks the service, and on a usable answer asks the
 * SDK for the record list off the main queue; the inherited page takes the list from there.
 * Answers carrying an older number are dropped, so changing the day or leaving needs no
 * cancelling. Failures meet in connectInfoFailed(), which empties the held day and shows the
 * reason. The mobile-data warning runs beside this, started by playback or by a network
 * notification.
 */
#include "playback/SAFirstPlayBackController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "common/alerts/SAAlertView.h"
#include "common/alerts/SAMobileDataAlert.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "network/requests/SAVideoRequest.h"
#include "playback/SAPlaybackFaults.h"

namespace {

std::string firstPlaybackText(const char* key) { return NSLocalizedString(key, ""); }

}  // namespace

void SAFirstPlayBackController::viewDidLoad() {
    // Orientation events come only while asked for; asked until the device says it sends them.
    auto device = UIDevice::currentDevice();
    while (!device->isGeneratingDeviceOrientationNotifications())
        device->beginGeneratingDeviceOrientationNotifications();
    // Set before the inherited set-up runs and cleared after the first appearance, because
    // restartsOnAppear() is its negation.
    isFirstNoData = true;
    SAAPFirstPlayBackController::viewDidLoad();
    // The observer's block holds the page weakly, so the notification centre does not keep a
    // closed page alive.
    const std::weak_ptr<SAFirstPlayBackController> weak = self<SAFirstPlayBackController>();
    NSNotificationCenter::defaultCenter()->addObserver(
        self<NSObject>(),
        [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->chenNetworkState();
        },
        "SANotificationNetworkWWAN", nullptr);
    // The page's own names for the steps scripts and tests.
    previewView->setAccessibilityIdentifier("firstPlaybackVideo");
    playBtn->setAccessibilityIdentifier("firstPlaybackPlay");
    landPlayBtn->setAccessibilityIdentifier("firstPlaybackLandPlay");
    landBackBtn->setAccessibilityIdentifier("firstPlaybackLandBack");
    videoPanlView->fullBtn()->setAccessibilityIdentifier("firstPlaybackFullScreen");
    videoPanlView->soundBtn()->setAccessibilityIdentifier("firstPlaybackSound");
    videoPanlView->controlView()->next15Btn()->setAccessibilityIdentifier("firstPlaybackSpeed");
    listBtn->setAccessibilityIdentifier("firstPlaybackList");
    // The toolbar may have no button for a tag, so each lookup is tested before it is named.
    if (auto button = toolBarButton(SAPBVideoControlView::kSnapshotTag))
        button->setAccessibilityIdentifier("firstPlaybackSnapshot");
    if (auto button = toolBarButton(SAPBVideoControlView::kRecordTag))
        button->setAccessibilityIdentifier("firstPlaybackRecord");
    videoSlider->setAccessibilityIdentifier("firstPlaybackSlider");
    seebackBtn->setAccessibilityIdentifier("firstPlaybackBackToLive");
    if (timeControll) timeControll->timeScrollView()->setAccessibilityIdentifier("firstPlaybackRuler");
    dateHeaderView->setAccessibilityIdentifier("firstPlaybackDay");
    dateHeaderView->countBtn()->setAccessibilityIdentifier("firstPlaybackDate");
    dateHeaderView->preDayBtn()->setAccessibilityIdentifier("firstPlaybackPreviousDay");
    dateHeaderView->nextDayBtn()->setAccessibilityIdentifier("firstPlaybackNextDay");
}

void SAFirstPlayBackController::viewWillAppear(bool animated) {
    SAAPFirstPlayBackController::viewWillAppear(animated);
    // Must follow the inherited call: cleared earlier, the first appearance would count as a
    // return and restart playback before a list has arrived.
    isFirstNoData = false;
}

void SAFirstPlayBackController::back() {
    // Answers still on their way belong to no request any more: nothing plays in window 1 once the page left.
    ++_dayRequest;
    STProgressHUD::dismiss();
    // Recording and audio are closed before the disconnect, while the channel still exists.
    releaseRecordAndAudio();
    QZSPlayerSDK::shareInstanceSDK()->disconnect(nlocalChannel);
    // A reference, not a copy: clearing it below empties the list the live pages share.
    auto& windows = SAAllConnectViewController::shareAllVideoManageVC()->videosArray;
    if (isFromHome) {
        windows.clear();
    } else if (selectLocalChannel >= 1 && size_t(selectLocalChannel) <= windows.size() &&
               windows[size_t(selectLocalChannel - 1)]) {
        // selectLocalChannel counts from one, so channel 1 is windows[0]. Zero, a number past the
        // list's end and an empty slot are passed over by the test above.
        windows[size_t(selectLocalChannel - 1)]->setVideoStatus(0);
        windows[size_t(selectLocalChannel - 1)]->setIsShowVideoView(0);
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

// ---- Connect info and the day's list ----

NSDictionary SAFirstPlayBackController::connectInfoBody() const {
    const NSDictionary channel{{"deviceSn", devideSn}, {"channelId", channelId}};
    return NSDictionary{{"deviceChannels", PlistValue(NSArray{PlistValue(channel)})}};
}

std::string SAFirstPlayBackController::monthTimePattern() const { return "yyyy-MM-dd'T'HH:mm:ss.sssXXX"; }

void SAFirstPlayBackController::requestForPlayBackListWithStartTime(const std::string& start, const std::string& end) {
    STProgressHUD::show();
    // The number travels with both callbacks. If day 4 is asked while 3 is under way, the answer
    // to 3 finds _dayRequest at 4 and is ignored.
    const int round = ++_dayRequest;
    _requestedSpan = {start, end};
    const std::weak_ptr<SAFirstPlayBackController> weak = self<SAFirstPlayBackController>();
    SAVideoRequest::getCloudDeviceRealtimeWithParame(
        connectInfoBody(),
        [weak, round, start, end](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, round, reply, start, end] {
                if (auto page = weak.lock()) page->connectInfoAnswered(round, reply, start, end);
            });
        },
        [weak, round](const std::shared_ptr<NSURLSessionDataTask>&, const NSError& error) {
            // The text is made here, so only a string has to cross to the main queue.
            const std::string why = SAPlaybackFaults::serviceFailureText(error);
            dispatch_async(dispatch_get_main_queue(), [weak, round, why] {
                if (auto page = weak.lock()) page->connectInfoFailed(round, why);
            });
        });
}

void SAFirstPlayBackController::connectInfoAnswered(int round, const PlistValue& reply, const std::string& start,
                                                    const std::string& end) {
    if (round != _dayRequest) return;  // a later day was asked meanwhile
    // A reply that is not a dictionary turns into nulls here and ends at the missing-entry check
    // below, with the general failure text. A missing code is not a refusal: just a code present
    // and different from 1000 is.
    const PlistValue code = reply.isDictionary() ? reply["code"] : PlistValue();
    const PlistValue data = reply.isDictionary() ? reply["data"] : PlistValue();
    const PlistValue first = data.isArray() && data.count() > 0 ? data[0] : PlistValue();
    // A refusal of the request or of the channel says why; a reply without a usable entry says it failed.
    if (!code.isNull() && code.integerValue() != 1000)
        return connectInfoFailed(round, SAVideoTool::getServeceDetailCode(code));
    if (!first.isDictionary()) return connectInfoFailed(round, std::string());
    if (!first["code"].isNull() && first["code"].integerValue() != 1000)
        return connectInfoFailed(round, SAVideoTool::getServeceDetailCode(first["code"]));
    // Written without escaping slashes, so nothing needs stripping: a password keeps its "\" and '"'. Kept in
    // memory only.
    infoJsonString = SAAllConnectViewController::connectTextOf(first);
    if (infoJsonString.empty()) return connectInfoFailed(round, std::string());
    // Marks the list about to be asked for as belonging to this number. acceptsListReply()
    // compares the two, so once another day is asked, or back() has raised _dayRequest, a late
    // list no longer matches and is refused.
    _sdkRequestOf = round;
    ++_listSent;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Both delegates are in place before the request leaves, so no callback can come ahead of its
    // receiver.
    sdk->setConnectDelegate(self<SAFirstPlayBackController>());
    sdk->setPlayBackCallBackDelegate(self<SAFirstPlayBackController>());
    // Copies for the background block: it uses no member of the page, which may be released or
    // start another request while the SDK call runs.
    const std::string info = infoJsonString;
    const int remote = int(channelId);
    dispatch_async(dispatch_get_global_queue(0, 0), [sdk, info, remote, start, end] {
        sdk->playBackCloudDeviceRecordListConnectInfo(info, remote, 1, start, end);
    });
}

void SAFirstPlayBackController::connectInfoFailed(int round, const std::string& text) {
    // Tested before the progress sign is dismissed; otherwise the failure of an old request would
    // hide the sign of the newer one and wipe its day.
    if (round != _dayRequest) return;
    STProgressHUD::dismiss();
    const std::string shown = text.empty() ? firstPlaybackText("tvm_back_fail") : text;
    STProgressHUD::saas_otherShowErrorWithStatus(shown);
    // The day asked is not the day held: the ruler and the list must not play the earlier day's files.
    if (dataModel && dataModel->result) dataModel->result->records.clear();
    // The controls follow the emptied list: no records counted, and the slider back at 0 and
    // locked, so no position can be picked in a day that isn't there.
    hasRecord = false;
    dateHeaderView->setVideoRecordCount(0);
    videoSlider->setUserInteractionEnabled(false);
    videoSlider->setValue(0);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(nlocalChannel);
    // Shows the same text in the window as in the passing message, so the reason stays readable
    // after that has gone.
    connectFailMessage(shown);
    modifyAllButtonGrayStatus();
}

void SAFirstPlayBackController::resetConnectPlayBackVideo() {
    // Without a chosen day, today is loaded.
    const NSDate day = currentDate.value_or(NSDate::date());
    previewView->setLoadingNumberValue(0, firstPlaybackText("tvm_secrity_connect"));
    const auto span = transForRfcTimeWithDate(day);
    // This takes a new number, so a retry also makes any answer still due from the earlier attempt
    // stale.
    requestForPlayBackListWithStartTime(span[0], span[1]);
}

void SAFirstPlayBackController::calenderViewSelectCalendarDate(const NSDate& date) {
    // Every pick loads its day, the one shown too.
    changeDay(date);
}

void SAFirstPlayBackController::sliderValueChange(const SAPlayBackVideoSlider::Ptr& slider) {
    // Status 3 hands the release to the inherited seek. In any other status no seek is made, and
    // what follows merely ends a running recording and the drag.
    if (previewView->videoStatus() == 3) return SAAPFirstPlayBackController::sliderValueChange(slider);
    if (previewView->isRecordingVideo()) {
        previewView->setIsRecordingVideo(false);
        recordVideoMethodOpen(false);
    }
    // The inherited method is not called on this path, so the drag has to be ended here.
    slider->isSliding = false;
}

void SAFirstPlayBackController::fileWithoutPath(NSInteger index) {
    // Nothing would ever play it: the next file plays, and after the last one the window says it failed.
    const size_t count = dataModel && dataModel->result ? dataModel->result->records.size() : 0;
    // With 3 records, index 1 moves on to 2, while index 2 gives 3, which is not below the count,
    // and the failure is shown. An absent list counts as 0 and fails at once. The count is cast so
    // that the comparison stays signed.
    if (index + 1 < NSInteger(count)) return startPlayVideoWithFileIndex(index + 1);
    connectFailMessage(std::string());
}

// ---- The mobile-data warning ----

void SAFirstPlayBackController::chenNetworkState() {
    const std::weak_ptr<SAFirstPlayBackController> weak = self<SAFirstPlayBackController>();
    // Both the network notification and the start of a file lead here, so the calls can come close
    // together.
    SAMobileDataAlert::whenDue(this, [weak] {
        auto page = weak.lock();
        // The page may have gone by the time the warning is due, and a warning still held in
        // netAlertView stops a second one from covering it.
        if (!page || page->netAlertView) return;
        // Each new warning starts with the box unticked, whatever was chosen in an earlier one.
        page->isCloseMobileNetAert = false;
        // The blocks share the page's state: the first stores the box, the second reads it back,
        // the third resumes playback and the last lets go of the alert. They hold the page weakly
        // because the page holds the alert, and strong pointers would form a circle.
        page->netAlertView = SAMobileDataAlert::show(
            SAMobileDataAlert::videoTexts(),
            [weak](bool selected) {
                if (auto shown = weak.lock()) shown->isCloseMobileNetAert = selected;
            },
            [weak] {
                auto shown = weak.lock();
                return shown && shown->isCloseMobileNetAert;
            },
            [weak] {
                if (auto shown = weak.lock()) shown->playVideoActionWithState(true);
            },
            [weak] {
                // Until this reset the test above turns away further warnings.
                if (auto shown = weak.lock()) shown->netAlertView.reset();
            });
    });
}
