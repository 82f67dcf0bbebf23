/*
 * Runs the playback page of a camera reached over its own hotspot: it asks for a day's records,
 * keeps the reply in dataModel and plays its files by index. A day change sends a list request,
 * whose reply goes through applyListReply to recordsFound or noRecord; a start then disconnects
 * the channel, checks the hotspot and hands the file path to the player SDK. Player events come
 * back through VideoEventCallBackChannel, which sets the window's status and moves on to the next
 * file. SDK callbacks hop to the main queue with a weak pointer, so page state is touched there
 * and a closed page is skipped. Sent and answered counters keep replies for an earlier day or
 * month from replacing the newest one. infoJsonString is filled by the list request and read again
 * by file starts, so the list request has to come first.
 */
#include "playback/SAAPFirstPlayBackController.h"
#include "playback/SAPlaybackPageEvents.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIImage.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/SAAlertView.h"
#include "common/alerts/SAMobileDataAlert.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAHotspotTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "live/SAApVideoPreviewController.h"
#include "live/SAVideoPrivacyShowView.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SAPlayBackListController.h"
#include "playback/SAPlaybackFaults.h"
#include "playback/SASANimbravaPlayBackDatesModel.h"

namespace {

std::string apFirstPlaybackText(const char* key) { return NSLocalizedString(key, ""); }

// The T is quoted so that it is written literally, and Z adds the zone offset. The day's span uses
// this pattern, and so does the month's unless a subclass overrides monthTimePattern.
constexpr const char* kRecordTime = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

// Whether any record of a reply reads and lies in the span, or none reads at all (then it cannot tell).
bool touchesSpan(const PlistValue& data, const std::array<std::string, 2>& span) {
    const auto from = SANimbravaPlackFileManger::dateFromString(span[0]);
    const auto to = SANimbravaPlackFileManger::dateFromString(span[1]);
    const PlistValue& records = data["result"]["records"];
    if (!from || !to || !records.isArray()) return true;
    // Tells "no record could be read" from "records were read, but none lies in the span"; only
    // the second proves that the reply belongs to another day.
    bool anyRead = false;
    for (const auto& record : records.arrayValue()) {
        const auto begin = SANimbravaPlackFileManger::dateFromString(record["begin_time"].stringValue());
        const auto end = SANimbravaPlackFileManger::dateFromString(record["end_time"].stringValue());
        if (!begin || !end) continue;
        anyRead = true;
        // Two ranges overlap when each begins before the other ends. A record from 23:50 the day
        // before to 00:10 still touches a span starting at 00:00, because its end is past the
        // span's start.
        if (*begin <= *to && *end >= *from) return true;
    }
    // An empty record list also ends here with true, so the reply for a day without recordings is
    // accepted and can be shown as empty.
    return !anyRead;
}

}  // namespace

SAAPFirstPlayBackController::~SAAPFirstPlayBackController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// ---- Lifecycle ----

void SAAPFirstPlayBackController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    if (channelModel) setTitle(channelModel->mName());
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // The SDK is one shared instance and another window may take its delegates over, so the page
    // claims them again when it requests a list or starts a file.
    sdk->setConnectDelegate(self<SAAPFirstPlayBackController>());
    sdk->setPlayBackCallBackDelegate(self<SAAPFirstPlayBackController>());
    nlocalChannel = kLocalChannel;
    _autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    isShowPanel = true;
    _playIndex = 0;
    setUI();
    addObserve();
}

void SAAPFirstPlayBackController::addObserve() { SAPlaybackPageEvents::observeApplication(self<SAAPFirstPlayBackController>()); }

void SAAPFirstPlayBackController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Landscape locked before leaving: free for the turn, then locked again.
    if (lanLeftView && lanLeftView->topBtn()->isSelected())
        SAPlaybackPageEvents::turnThroughLock(*this, _autoLand, &SAAPFirstPlayBackController::landscapeButtonDidClick);
    // Status 5 is the stopped window, set on failure, at the end of playback and on entering the
    // background. Only then is the file restarted, so a return to a window that is still playing
    // leaves it alone.
    if (previewView && previewView->videoStatus() == 5 && restartsOnAppear()) {
        previewView->setLoadingNumberValue(0, apFirstPlaybackText("tvm_secrity_connect"));
        startPlayVideoWithFileIndex(_playIndex);
    }
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    if (isLandWhenToOtherView) {
        // Cleared before the turn so that one departure in landscape causes one turn on return,
        // not one at each later appearance.
        isLandWhenToOtherView = false;
        landscapeButtonDidClick();
    }
}

void SAAPFirstPlayBackController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    hideCaptureViewMethod();
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
}

// Status 5 set here is also what makes viewWillAppear restart the file if another page was on top
// when the app came back.
void SAAPFirstPlayBackController::enterBackGround() {
    releaseRecordAndAudio();
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
}

void SAAPFirstPlayBackController::enterForeground() {
    // With another page in front nothing is started behind it; the window stays at status 5 and
    // viewWillAppear picks it up later. The restart goes by _playIndex, and the slider's position
    // is not passed on.
    if (SAVideoTool::getCurrentViewController().get() != this) return;
    previewView->setLoadingNumberValue(30, apFirstPlaybackText("tvm_secrity_connect"));
    startPlayVideoWithFileIndex(_playIndex);
}

void SAAPFirstPlayBackController::chenNetworkState() { SAMobileDataAlert::remind(self<SAAPFirstPlayBackController>()); }

bool SAAPFirstPlayBackController::isVisiblePage() const { return SAVideoTool::getCurrentViewController().get() == this; }

// Recording and sound are released while the channel is still connected; the disconnect and the
// pop follow.
void SAAPFirstPlayBackController::back() {
    releaseRecordAndAudio();
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

// ---- Connection and events ----

std::string SAAPFirstPlayBackController::hotspotConnectInfo() const {
    return SAApVideoPreviewController::hotspotConnectInfo(channelModel ? channelModel->devicePwd : std::string(),
                                                          channelModel ? channelModel->accessProtocol : std::string());
}

std::string SAAPFirstPlayBackController::monthConnectInfo() const { return hotspotConnectInfo(); }

std::string SAAPFirstPlayBackController::monthTimePattern() const { return kRecordTime; }

bool SAAPFirstPlayBackController::judgeCurrentWifiName() {
    // The channel model's serial wins; devideSn serves when there is no model or its serial is
    // empty.
    const std::string serial = channelModel && !channelModel->deviceSn.empty() ? channelModel->deviceSn : devideSn;
    if (SAHotspotTools::isOnHotspotOfDevice(serial)) return true;
    // A failed check does more than return false: it closes the channel, stops the progress and
    // leaves the window at status 5, so callers only have to return.
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    previewView->areaStopTimerAndProgress();
    previewView->showSingleLabel(apFirstPlaybackText("ap_config_wifi_change_tip"));
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    playButtonsPaused(true);
    return false;
}

void SAAPFirstPlayBackController::resetConnectPlayBackVideo() { startPlayVideoWithFileIndex(_playIndex); }

// Selected means paused. The portrait and landscape buttons are set together so that a turn of the
// screen does not show a different state.
void SAAPFirstPlayBackController::playButtonsPaused(bool paused) {
    playBtn->setSelected(paused);
    landPlayBtn->setSelected(paused);
    modifyAllButtonGrayStatus();
}

void SAAPFirstPlayBackController::VideoEventCallBackChannel(int channel, int state, const NSDictionary& msg) {
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    // The block takes its own copy of msg, since the reference given by the SDK need not outlive
    // this call.
    dispatch_async(dispatch_get_main_queue(), [weak, channel, state, msg] {
        auto page = weak.lock();
        // Another window's events (the connect delegate is shared) are not this page's.
        if (!page || channel != page->nlocalChannel) return;
        const PlistValue message(msg);
        switch (state) {
        case 0: case 12: case 13: case 14: return;
        // Loading advances with the events: 30 here, 60 at event 7, and event 9 stops the timer
        // and shows the video.
        case 1:
            page->previewView->setVideoStatus(2);
            page->previewView->setIsShowVideoView(2);
            page->previewView->setLoadingNumberValue(30, apFirstPlaybackText("tvm_secrity_connect"));
            return;
        case 2: case 3: case 4:
            // The flag has to be cleared before configVideoPrivacyView, which works out the badge
            // from it.
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            page->connectFailMessage(SAVideoTool::getConnectDetailCode(message["code"]));
            return;
        // The stream has ended: a running recording is finished and listening switched off before
        // the window goes to status 5. Unlike event 6, this does not go on to the next file.
        case 5:
            page->isRecordOver = true;
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            if (page->previewView->isRecordingVideo()) {
                // Set before recordVideoFinsh so that the stop counts as one asked for by the
                // page.
                page->stopRecordType = 2;
                page->recordVideoFinsh();
            }
            if (page->previewView->isAudioing()) {
                page->lanLeftView->downBtn()->setSelected(false);
                page->videoPanlView->soundBtn()->setSelected(false);
                page->previewView->setIsAudioing(false);
                QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kLocalChannel, false);
            }
            page->playButtonsPaused(true);
            page->previewView->areaStopTimerAndProgress();
            page->previewView->showSingleLabel(apFirstPlaybackText("tvm_back_end"));
            page->previewView->setVideoStatus(5);
            page->previewView->setIsShowVideoView(5);
            return;
        // The failure state is set first, which releases recording and sound, and then the channel
        // is closed. Its text does not stay: playNextFile replaces it with loading progress or,
        // after the last file, with the closing message.
        case 6:
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            page->connectFailMessage("");
            QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
            page->playNextFile();
            return;
        case 7: page->previewView->setLoadingNumberValue(60, apFirstPlaybackText("tvm_secrity_connect")); return;
        case 9:
            page->previewView->stopConnectTimer();
            page->previewView->areaStopTimerAndProgress();
            // Status 3 is the playing state and must be set before configVideoPrivacyView below,
            // which hides the badge at any other status.
            page->previewView->setVideoStatus(3);
            page->previewView->setIsShowVideoView(3);
            page->chenNetworkState();
            page->playButtonsPaused(false);
            page->configVideoPrivacyView();
            page->didStartPlaying();
            return;
        case 10:
            // The event may come before playback has started. The flag is kept, and the badge then
            // appears when event 9 sets status 3.
            page->isOpenPrivacy = true;
            page->configVideoPrivacyView();
            return;
        // An event number not listed above counts as a failed connection, so a new harmless event
        // needs its own case.
        default: page->connectFailMessage(""); return;
        }
    });
}

// An empty text selects the general failure message. The window ends at status 5 with the buttons
// paused, so a later viewWillAppear can start the file again.
void SAAPFirstPlayBackController::connectFailMessage(const std::string& text) {
    releaseRecordAndAudio();
    previewView->areaStopTimerAndProgress();
    previewView->showSingleLabel(text.empty() ? apFirstPlaybackText("tvm_back_fail") : text);
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    playButtonsPaused(true);
    speedTextsNormal();
}

// The badge needs three things at once: the privacy flag, a playing window (status 3) and visible
// controls, either the portrait panel or the landscape play button. Call it again after changing
// any of them.
void SAAPFirstPlayBackController::configVideoPrivacyView() {
    const bool shown = (videoPanlView && videoPanlView->alpha() > 0) || (landPlayBtn && landPlayBtn->alpha() > 0);
    privacyView->setHidden(!(isOpenPrivacy && previewView->videoStatus() == 3 && shown));
}

// ---- Record list ----

std::array<std::string, 2> SAAPFirstPlayBackController::transForRfcTimeWithDate(const NSDate& date) {
    // For 5 March 2024 start is "20240305000000"; its first eight characters are the day, so end
    // becomes "20240305235959". Both are then rewritten in the record pattern.
    const std::string start = SANimbravaPlackFileManger::playTimeStr(SATimeSliderTools::zeroOfDate(date));
    const std::string end = start.substr(0, 8) + "235959";
    return {SATimeSliderTools::formatTime(start, "yyyyMMddHHmmss", kRecordTime),
            SATimeSliderTools::formatTime(end, "yyyyMMddHHmmss", kRecordTime)};
}

void SAAPFirstPlayBackController::requestForPlayBackListWithStartTime(const std::string& start, const std::string& end) {
    if (!judgeCurrentWifiName()) return;
    // Rebuilt for each list request and kept, because the file starts that follow send the same
    // string.
    infoJsonString = hotspotConnectInfo();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setConnectDelegate(self<SAAPFirstPlayBackController>());
    // Counted only after the hotspot check has passed. A request that was never sent gets no
    // reply, and counting it would make the next real reply look outdated.
    ++_listSent;
    _requestedSpan = {start, end};
    // The values are copied here so that the worker block does not read the page's fields off the
    // main thread.
    const std::string info = infoJsonString;
    const int remote = int(channelId);
    dispatch_async(dispatch_get_global_queue(0, 0), [sdk, info, remote, start, end] {
        sdk->playBackCloudDeviceRecordListConnectInfo(info, remote, 1, start, end);
    });
}

void SAAPFirstPlayBackController::playBackRecordListData(const PlistValue& data) {
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    dispatch_async(dispatch_get_main_queue(), [weak, data] {
        if (auto page = weak.lock()) page->applyListReply(data);
    });
}

void SAAPFirstPlayBackController::applyListReply(const PlistValue& data) {
    // Dropped replies count too. With two requests sent, the first reply makes this 1, below 2,
    // and is dropped; the second makes it 2 and is examined.
    ++_listAnswered;
    // A reply while a newer request is on its way, or one of records of another day, is an earlier day's.
    if (_listAnswered < _listSent || !acceptsListReply() || (data.isDictionary() && !touchesSpan(data, _requestedSpan))) return;
    // Brings the count back level after surplus replies. With 2 sent and 3 answered it returns to
    // 2; left at 3, the next request would make 3 sent, and a late old reply would pass as its
    // answer.
    _listAnswered = _listSent;
    STProgressHUD::dismiss();
    // A reply that is no dictionary holds no records to compare with the span, so it skips that
    // test and is treated as no answer.
    if (!data.isDictionary()) return noReply();
    // The model is replaced even when the new day has no records, so the files of the day before
    // can no longer be started by index.
    dataModel = mj_objectWithKeyValues<SANimbravaPlaybackFileModel>(data);
    if (dataModel && dataModel->result && !dataModel->result->records.empty()) recordsFound();
    else noRecord(SAPlaybackFaults::deviceListFailureText(data));
}

void SAAPFirstPlayBackController::recordsFound() {
    // A reference into dataModel, so the erase below shortens the list that _playIndex, the file
    // list and playAtTime use, and their indexes stay in step.
    auto& records = dataModel->result->records;
    const auto& first = *records.front();
    // A first file begun the day before is not the day's.
    if (first.begin_time.substr(0, 10) != first.end_time.substr(0, 10)) records.erase(records.begin());
    // Checked again because the erased record may have been the only one, for example a single
    // file from 23:50 to 00:10.
    if (records.empty()) return noRecord();
    videoSlider->setUserInteractionEnabled(true);
    dateHeaderView->setCurrentDate(currentDate);
    dateHeaderView->setVideoRecordCount(NSInteger(records.size()));
    _playIndex = 0;
    // Set before the start below, since startPlayVideoWithFileIndex can still call noRecord or
    // fail the hotspot check.
    hasRecord = true;
    playBtn->setEnabled(true);
    landPlayBtn->setEnabled(true);
    startPlayVideoWithFileIndex(0);
}

// Puts the page in its "nothing to play" state: channel closed, slider and play buttons disabled.
// It leaves dataModel as it is; a caller that must prevent an old list from playing clears it
// itself.
void SAAPFirstPlayBackController::noRecord(const std::string& refused) {
    dateHeaderView->setCurrentDate(currentDate);
    dateHeaderView->setVideoRecordCount(0);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    videoSlider->setUserInteractionEnabled(false);
    videoSlider->setValue(0);
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    previewView->areaStopTimerAndProgress();
    // A device that refused or did not answer says so: its day is not known to be empty.
    previewView->otherBackShowSingleLabel(refused.empty() ? apFirstPlaybackText("tvm_no_record") : refused, true);
    if (timeControll) timeControll->timeScrollView()->setContentOffset(CGPointZero);
    playBtn->setEnabled(false);
    landPlayBtn->setEnabled(false);
    // While this is false playAtTime does nothing and, unless a subclass decides otherwise,
    // viewWillAppear does not restart a file.
    hasRecord = false;
    playButtonsPaused(true);
}

// Emptying the list matters because enterForeground and resetConnectPlayBackVideo start a file
// without looking at hasRecord.
void SAAPFirstPlayBackController::noReply() {
    noRecord();
    // No file of the day before may be started from here.
    if (dataModel && dataModel->result) dataModel->result->records.clear();
}

void SAAPFirstPlayBackController::startPlayVideoWithFileIndex(NSInteger index) {
    // Each start goes back to normal speed, so the stored rate and both labels are reset together.
    rateString = "1x";
    if (vRateLabel) vRateLabel->setText("1x");
    if (videoPanlView) videoPanlView->controlView()->rateLab()->setText("1x");
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setConnectDelegate(self<SAAPFirstPlayBackController>());
    sdk->setPlayBackCallBackDelegate(self<SAAPFirstPlayBackController>());
    // The end of a file while recording finishes the recording before the next file starts.
    if (previewView->isRecordingVideo()) {
        previewView->setIsRecordingVideo(false);
        recordVideoMethodOpen(false);
    }
    // The old stream is closed before the checks below, so a call that returns early, for instance
    // with an index out of range, still stops what was playing.
    sdk->disconnect(kLocalChannel);
    const auto* records = dataModel && dataModel->result ? &dataModel->result->records : nullptr;
    if (!records || records->empty()) return noRecord();
    if (index < 0 || size_t(index) >= records->size()) return;
    if (!judgeCurrentWifiName()) return;
    // Stored only once the index and the hotspot have been checked; a refused start keeps the
    // previous index for a later retry.
    _playIndex = index;
    const auto record = (*records)[size_t(index)];
    if (!record->begin_time.empty() && timeControll) {
        // The begin time is first turned into local time. From "2024-03-05 14:20:00" the part
        // before the space moves the ruler to the day, and the time of day sets its position.
        const std::string local = SAVideoTool::getTZCurrentTime(record->begin_time);
        const std::string time = SATimeListRulerView::returnHourTimeStrWithString(local);
        if (!time.empty()) timeControll->updateTimeViewDate(local.substr(0, local.find(' ')), time, true);
    }
    // Comes after the disconnect and the ruler update, so a subclass that handles such files finds
    // the channel closed and the ruler in place.
    if (record->file_path.empty()) return fileWithoutPath(index);
    ++_fileStarts;
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    const std::string path = record->file_path;
    // The start is queued behind the current main-queue work. The path is fixed now, while the
    // connect info, channel and video view are read when the block runs.
    dispatch_async(dispatch_get_main_queue(), [weak, path] {
        auto page = weak.lock();
        if (!page) return;
        QZSPlayerSDK::shareInstanceSDK()->playerBackFileDeviceInfo(page->infoJsonString, path, int(page->channelId), "",
                                                                   "", page->previewView->videoView(), 0);
    });
}

void SAAPFirstPlayBackController::playNextFile() {
    const size_t count = dataModel && dataModel->result ? dataModel->result->records.size() : 0;
    ++_playIndex;
    // With three files, finishing index 2 gives 3, which is past the end: the closing message is
    // shown and the index returns to 0, so the next restart begins with the first file. A missing
    // list counts as 0 files and ends here too.
    if (size_t(_playIndex) >= count) {
        previewView->areaStopTimerAndProgress();
        previewView->showSingleLabel(apFirstPlaybackText("msg_video_connect_state3"));
        _playIndex = 0;
        return;
    }
    previewView->setLoadingNumberValue(0, apFirstPlaybackText("tvm_secrity_connect"));
    videoSlider->setValue(0);
    startPlayVideoWithFileIndex(_playIndex);
}

// ---- Progress ----

void SAAPFirstPlayBackController::playBackTimeInfoChannel(int, const NSDictionary& info) {
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    dispatch_async(dispatch_get_main_queue(), [weak, info] {
        auto page = weak.lock();
        // The drag flag is the slider's, read where the slider lives.
        if (!page || page->videoSlider->isSliding) return;
        auto model = mj_objectWithKeyValues<SATimeSliderModel>(PlistValue(info));
        if (!model || !model->result) return;
        page->timeSliderModel = model;
        // The maximum goes first so that the position is set against this file's length and not
        // the previous one's.
        page->videoSlider->setMaximumValue(float(model->result->duration_time));
        page->videoSlider->setValue(float(model->result->past_time), true);
    });
}

void SAAPFirstPlayBackController::sliderValueChange(const SAPlayBackVideoSlider::Ptr& slider) {
    // A recording is ended before the jump, so it does not run across two separate places of the
    // file.
    if (previewView->isRecordingVideo()) {
        previewView->setIsRecordingVideo(false);
        recordVideoMethodOpen(false);
    }
    // Progress reports are ignored while this is true; without clearing it the slider would stop
    // following playback after the first drag.
    slider->isSliding = false;
    // The cast drops the fraction, so a slider at 83.7 seeks to 83 seconds.
    QZSPlayerSDK::shareInstanceSDK()->localPlayBackStepChannel(kLocalChannel, double(int64_t(slider->value())));
}

// ---- Days and months ----

void SAAPFirstPlayBackController::changeDay(const NSDate& date) {
    if (calendarView) calendarView->setCurrentDate(date);
    // Set before the request because recordsFound and noRecord write currentDate into the header
    // when the reply comes. Until then the header shows the new day with 0 records.
    currentDate = date;
    dateHeaderView->setCurrentDate(date);
    dateHeaderView->setVideoRecordCount(0);
    previewView->setLoadingNumberValue(0, apFirstPlaybackText("tvm_secrity_connect"));
    const auto span = transForRfcTimeWithDate(date);
    requestForPlayBackListWithStartTime(span[0], span[1]);
}

void SAAPFirstPlayBackController::getVideoRecordMaskWithDate(const NSDate& date) {
    const auto& channel = channelModel;
    if (!channel) return;
    // For this protocol the calendar opens without asking the camera for the month's record days.
    if (channel->accessProtocol == "REDERIRE1") {
        if (!calendarView->isShow()) showCalendarView();
        return;
    }
    if (!judgeCurrentWifiName()) return;
    STProgressHUD::show();
    // Covers the whole month: for February 2024 from "20240201000000" to "20240229235959", then
    // rewritten in monthTimePattern.
    const std::string first = SANimbravaPlackFileManger::playTimeStr(SATimeSliderTools::zeroOfDate(LVDate::lv_getMonthFirstDeteWithDate(date)));
    const std::string last = SANimbravaPlackFileManger::playTimeStr(LVDate::lv_getMonthLastDayWithDate(date)).substr(0, 8) + "235959";
    const std::string begin = SATimeSliderTools::formatTime(first, "yyyyMMddHHmmss", monthTimePattern());
    const std::string end = SATimeSliderTools::formatTime(last, "yyyyMMddHHmmss", monthTimePattern());
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setPlayBackCallBackDelegate(self<SAAPFirstPlayBackController>());
    // Kept because the reply's day marks are worked out for this month in applyMonthReply.
    currentMonth = date;
    ++_monthSent;
    // Info from an earlier list request is reused; the month can also be asked for before any list
    // request, and then it is built here.
    const std::string info = infoJsonString.empty() ? monthConnectInfo() : infoJsonString;
    const int remote = channel->remoteChannel();
    dispatch_async(dispatch_get_global_queue(0, 0), [sdk, info, remote, begin, end] {
        sdk->playBackCloudDeviceRecordDatasConnectInfo(info, remote, std::nullopt, begin, end);
    });
}

void SAAPFirstPlayBackController::playBackDateListData(const PlistValue& data) {
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    dispatch_async(dispatch_get_main_queue(), [weak, data] {
        if (auto page = weak.lock()) page->applyMonthReply(data);
    });
}

void SAAPFirstPlayBackController::applyMonthReply(const PlistValue& data) {
    ++_monthAnswered;
    if (_monthAnswered < _monthSent) return;  // an earlier month's
    // Levels the counters after surplus replies, as applyListReply does for days.
    _monthAnswered = _monthSent;
    STProgressHUD::dismiss();
    const auto model = mj_objectWithKeyValues<SASANimbravaPlayBackDatesModel>(data);
    // currentMonth is the month asked for last, which fits because replies to earlier requests
    // have been turned away above.
    timeBitmap = SASANimbravaPlayBackDatesModel::bitmapOfReply(model, currentMonth);
    calendarView->setBitMap(timeBitmap);
    // When the month was changed inside the open calendar, only its marks are refreshed.
    if (!calendarView->isShow()) showCalendarView();
}

// A month reply can arrive after the user has moved on, so the calendar opens only while a page of
// this class is in front.
void SAAPFirstPlayBackController::showCalendarView() {
    if (std::dynamic_pointer_cast<SAAPFirstPlayBackController>(ToolBox::instance()->findCurrentViewController()))
        calendarView->show();
}

void SAAPFirstPlayBackController::calenderViewSelectCalendarDate(const NSDate& date) {
    // Choosing the day already shown sends nothing and leaves the playing file running.
    if (currentDate && *currentDate == date) return;
    changeDay(date);
}

void SAAPFirstPlayBackController::calenderViewChangeCalendarMonth(const NSDate& date) { getVideoRecordMaskWithDate(date); }

void SAAPFirstPlayBackController::playAtTime() {
    if (!hasRecord || !dataModel || !dataModel->result || dataModel->result->records.empty()) return;
    previewView->setLoadingNumberValue(0, apFirstPlaybackText("tvm_secrity_connect"));
    std::vector<std::string> begins;
    // One entry is added per record in the same order, so the index found among the begin times is
    // also the file's index in records.
    for (const auto& record : dataModel->result->records)
        begins.push_back(SATimeListRulerView::returnHourTimeStrWithString(SAVideoTool::getTZCurrentTime(record->begin_time)));
    const NSInteger index = SATimeListRulerView::fileIndexAtTime(timeControll->timeStr(), begins);
    if (index < 0) return;
    _playIndex = index;
    startPlayVideoWithFileIndex(index);
}

// ---- Controls ----

std::string SAAPFirstPlayBackController::listTimeOf(const SANimbravaPlaybackFile_Records_Model& record) {
    // showFileList stores the result in the record, so later openings of the list take this path
    // and do not convert the time again.
    if (!record.listTimeStr.empty()) return record.listTimeStr;
    const std::string local = SAVideoTool::getTZCurrentTime(record.begin_time);
    // "yyyy-MM-dd HH:mm:ss": the time from character 11; anything else shows no time.
    return local.size() == 19 && local[10] == ' ' ? local.substr(11) : std::string();
}

void SAAPFirstPlayBackController::showFileList() {
    // The list opens only while a file is playing (status 3); in a loading or stopped window the
    // button does nothing.
    if (previewView->videoStatus() != 3 || !dataModel || !dataModel->result) return;
    // Cleared so that viewWillAppear does not turn the page to landscape on return from the list.
    isLandWhenToOtherView = false;
    auto list = NSNew<SAPlayBackListController>();
    list->setChannelModel(channelModel);
    list->setInfoJsonString(infoJsonString);
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    // The row is used directly as a record index, which holds as long as the list shows the
    // records in the order handed over below. The weak pointer keeps the list from holding this
    // page alive.
    list->setCallBack([weak](const SANimbravaPlaybackFile_Records_Model::Ptr&, NSInteger row) {
        auto page = weak.lock();
        if (!page) return;
        page->_playIndex = row;
        page->previewView->setLoadingNumberValue(0, apFirstPlaybackText("tvm_secrity_connect"));
        page->startPlayVideoWithFileIndex(row);
    });
    // The times are filled in before loadData so that the list receives records that already carry
    // their text.
    for (const auto& record : dataModel->result->records) record->listTimeStr = listTimeOf(*record);
    list->loadData(dataModel->result->records);
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}
