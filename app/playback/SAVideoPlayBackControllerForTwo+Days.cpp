// The second-generation page's day: the SDK's record list of the shown day and the month's record days, the
// whole day played from its first record, the axis and the landscape slider following the play position,
// seeking by a drag (sent 1 s after the last one, the displays held for 2 s after it), and the day changes.
#include "Foundation/NSBundle.h"
#include "Foundation/NSCalendar.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/ToolBox.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SAPlaybackFaults.h"
#include "playback/SASANimbravaPlayBackDatesModel.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "playback/SAVideoTimeInfoModel.h"

namespace {

std::string forTwoDaysText(const char* key) { return NSLocalizedString(key, ""); }

// ".sss" repeats the seconds as three digits; it is not a millisecond field.
constexpr const char* kQueryFormat = "yyyy-MM-dd'T'HH:mm:ss.sssXXX";
// Gives, for example, 2024-03-05T08:30:00+08:00: whole seconds, with no fraction.
constexpr const char* kStepFormat = "yyyy-MM-dd'T'HH:mm:ssXXX";
// Here the capital SSS is a real fraction of a second and Z an offset without a colon, as in
// 2024-03-05T08:30:00.040+0800.
constexpr const char* kPositionFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";
// Seconds. The second delay starts when the seek is sent, not when the finger lifts, so after a
// single drag the displays are released about 1 + 2 = 3 s later.
constexpr NSTimeInterval kStepDelay = 1, kDaysAllowScrollDelay = 2;

std::string formattedDay(const NSDate& date, const char* format) {
    // A new formatter at each call is fine for the occasional query or seek; showPlayPosition()
    // runs far more often and keeps its own.
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat(format);
    return formatter->stringFromDate(date);
}

}  // namespace

std::pair<std::string, std::string> SAVideoPlayBackControllerForTwo::queryBoundsOfDay(const NSDate& day) {
    const std::string start = SANimbravaPlackFileManger::playTimeStr(SATimeSliderTools::zeroOfDate(day));
    // The first eight characters are the date: 20240305000000 gives 20240305 and so
    // 20240305235959. Both ends belong to the day.
    const std::string end = start.substr(0, 8) + "235959";
    // Turns the compact form into the one the list query takes. The repeated seconds make the end
    // of the day read 23:59:59.059.
    return {SATimeSliderTools::formatTime(start, "yyyyMMddHHmmss", kQueryFormat),
            SATimeSliderTools::formatTime(end, "yyyyMMddHHmmss", kQueryFormat)};
}

std::pair<std::string, std::string> SAVideoPlayBackControllerForTwo::queryBoundsOfMonth(const NSDate& dayOfMonth) {
    const std::string first = SANimbravaPlackFileManger::playTimeStr(
        SATimeSliderTools::zeroOfDate(LVDate::lv_getMonthFirstDeteWithDate(dayOfMonth)));
    // Cutting to eight characters drops whatever time of day the last-day helper returns. For a
    // day in February 2024 the bounds are 20240201000000 and 20240229235959.
    const std::string last =
        SANimbravaPlackFileManger::playTimeStr(LVDate::lv_getMonthLastDayWithDate(dayOfMonth)).substr(0, 8) + "235959";
    return {SATimeSliderTools::formatTime(first, "yyyyMMddHHmmss", kQueryFormat),
            SATimeSliderTools::formatTime(last, "yyyyMMddHHmmss", kQueryFormat)};
}

// ---- The axis ----

void SAVideoPlayBackControllerForTwo::axisLoadData(const std::string& time,
                                                   const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& records) {
    ++_axisLoads;
    // showPlayPosition() skips a text equal to this one, so the axis has to be moved through this
    // method or the next. Moving it directly would leave the remembered text stale and the line in
    // the wrong place.
    _axisShownTime = time;
    timeControlView->axisLoadData(time, records);
}

void SAVideoPlayBackControllerForTwo::upDateTimeAxisViewLineAndTimeWithTime(const std::string& time) {
    _axisShownTime = time;
    timeControlView->upDateTimeAxisViewLineAndTimeWithTime(time);
}

// Read from the label itself, so it is the text on screen and not the remembered one.
std::string SAVideoPlayBackControllerForTwo::axisLineTime() const { return timeControlView->currentTimeLabel()->text(); }

// ---- The day ----

void SAVideoPlayBackControllerForTwo::getPlayBackListWithDate(const std::optional<NSDate>& date, bool reset) {
    // A query cannot be sent without the connect info, so that is asked for first. The page is
    // left as it was until then.
    if (connectJsonString.empty()) return getVideoUrlNeedReset(reset);
    if (!mayAskDevice()) return;
    setSpeedTexts("1x");
    STProgressHUD::show();
    // Emptied before the query goes out, so that the old day's records cannot be opened or played
    // while the new day is loading.
    playBackListArray.clear();
    if (auto list = toolBarButton(SAPBVideoControlView::kDownloadTag)) list->setEnabled(false);
    lanRightView->downBtn()->setEnabled(false);
    const NSDate day = date.value_or(NSDate::date());
    isOpenPrivacy = false;
    configVideoPrivacyView();
    dateHeaderView->setCurrentDate(day);
    dateHeaderView->setVideoRecordCount(0);
    // Used as a hold: while it is set, showPlayPosition() ignores positions, so a late one from
    // the old day cannot move the cleared displays. The reply lifts it, whether or not it brings
    // records.
    videoLanPanlView->sliderView()->setIsTimeDragging(true);
    // Has to run before the disconnect and before status 0, since it does nothing once the status
    // is no longer 3.
    releaseRecordAndAudio();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->disconnect(1);
    previewView->setVideoStatus(0);
    axisLoadData("00:00:00", {});
    upDateTimeAxisViewLineAndTimeWithTime("00:00:00");
    videoLanPanlView->setHisBlockArray({});
    const auto bounds = queryBoundsOfDay(day);
    // Registered before the query is sent, so that the answer comes to this page.
    sdk->setPlayBackCallBackDelegate(self<SAVideoPlayBackControllerForTwo>());
    playBtn()->setEnabled(true);
    landPlayBtn()->setEnabled(true);
    // Counted before the call, so a quick reply already finds its own query in the count.
    ++_listSent;
    const int remote = channelModel ? channelModel->remoteChannel() : 0;
    sdk->playBackCloudDeviceRecordListConnectInfo(connectJsonString, remote, 0, bounds.first, bounds.second);
}

void SAVideoPlayBackControllerForTwo::playBackRecordListData(const PlistValue& data) {
    // Parsed here on the SDK's thread; the page acts on the main queue.
    const auto model = mj_objectWithKeyValues<SANimbravaPlaybackFileModel>(data);
    // Text here means that the device refused or failed; an empty string leaves the ordinary
    // no-record message to noFile().
    const std::string refused = SAPlaybackFaults::deviceListFailureText(data);
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_main_queue(), [weak, model, refused] {
        auto page = weak.lock();
        if (!page || page->_isLeft) return;
        // The SDK has one receiver: a page that asked for no list (no connect info, nothing sent) gets another
        // page's answer, which must not start a playback in the window that page plays in.
        if (page->_listSent == 0 || page->connectJsonString.empty()) return;
        // Replies are matched by count alone. With two days picked quickly, _listSent is 2: the
        // first reply makes this 1 and is dropped, the second makes it 2 and is shown.
        ++page->_listAnswered;
        // A reply while a newer query is on its way is an earlier day's.
        if (page->_listAnswered < page->_listSent) return;
        // Takes back a surplus reply. With 2 sent and 3 counted, the count would stay one ahead,
        // and after two more queries the older one's reply would pass as the latest.
        page->_listAnswered = page->_listSent;
        STProgressHUD::dismiss();
        page->manageCallBackDeviceRecFileListCallBack(model, refused);
    });
}

void SAVideoPlayBackControllerForTwo::manageCallBackDeviceRecFileListCallBack(const SANimbravaPlaybackFileModel::Ptr& model,
                                                                               const std::string& refused) {
    // A reply that cannot be parsed, one without a result and one without records end alike;
    // refused decides which message is shown.
    if (!model || !model->result || model->result->records.empty()) {
        hasRecord = false;
        return noFile(refused);
    }
    hasRecord = true;
    playBackListArray.clear();
    // The list is worked out against currentDate, so that must already be the queried day. v holds
    // the records for the page and the axis, l the blocks for the landscape slider.
    const auto list = SANimbravaPlackFileManger::getTimeListWithList(model->result->records, currentDate);
    playBackListArray.insert(playBackListArray.end(), list.v.begin(), list.v.end());
    // The reply had records but none remained for this day. The device did answer, so the plain
    // no-record message is right.
    if (playBackListArray.empty()) {
        hasRecord = false;
        return noFile();
    }
    videoLanPanlView->sliderView()->setIsTimeDragging(false);
    dateHeaderView->setVideoRecordCount(NSInteger(playBackListArray.size()));
    // Which record is passed matters only for its date: playback is opened for the whole day.
    toPlayVideoWithModel(playBackListArray.front());
    axisLoadData("00:00:00", playBackListArray);
    upDateTimeAxisViewLineAndTimeWithTime("00:00:00");
    videoLanPanlView->setHisBlockArray(list.l);
    // An earlier empty day may have left the play buttons disabled in noFile().
    playBtn()->setEnabled(true);
    landPlayBtn()->setEnabled(true);
    if (auto button = toolBarButton(SAPBVideoControlView::kDownloadTag)) button->setEnabled(true);
    lanRightView->downBtn()->setEnabled(true);
}

void SAVideoPlayBackControllerForTwo::toPlayVideoWithModel(const SANimbravaPlaybackFile_Records_Model::Ptr& record) {
    // Returns before anything is changed, so a refused start leaves the status and the SDK's
    // delegate as they were.
    if (_isLeft || !record || !record->beginDate || !mayAskDevice()) return;
    // The whole day of the record: the record only chooses the day.
    const std::string day =
        SANimbravaPlackFileManger::playTimeStr(SATimeSliderTools::zeroOfDate(*record->beginDate)).substr(0, 8);
    // Status 2 goes in before the connection is opened; taps on the controls are refused until it
    // becomes 3.
    previewView->setVideoStatus(2);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Set before the call that connects, so that no early connection event is missed.
    sdk->setConnectDelegate(self<SAVideoPlayBackControllerForTwo>());
    ++_playStarts;
    // The bounds are in the compact form here, for example 20240305000000 to 20240305235959,
    // unlike those of the list query.
    sdk->playerBackDeviceInfo(connectJsonString, 0, playbackRemoteChannel(), day + "000000", day + "235959",
                              previewView->videoView(), "1", 0);
}

void SAVideoPlayBackControllerForTwo::noFile(const std::string& refused) {
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    previewView->areaStopTimerAndProgress();
    // A device that refused or did not answer says so: its day is not known to be empty.
    previewView->otherBackShowSingleLabel(refused.empty() ? forTwoDaysText("tvm_no_record") : refused, true);
    // Shown as paused first, because the greying below reads that state and so switches off sound,
    // recording and speed.
    showPortraitAndLandscapePaused(true);
    modifyAllButtonGrayStatus();
    // The greying does not touch the play buttons. They come back with a new query, with a list
    // that has records or with a seek.
    playBtn()->setEnabled(false);
    landPlayBtn()->setEnabled(false);
    noRecordTimeScrollView();
    dateHeaderView->setVideoRecordCount(0);
}

void SAVideoPlayBackControllerForTwo::noRecordTimeScrollView() {
    // Lifts the hold set when the query was sent, and the line below lifts the axis hold of a
    // drag. With no records, no seek will follow to do it.
    videoLanPanlView->sliderView()->setIsTimeDragging(false);
    timeControlView->setIsAccurateScrolling(false);
    axisLoadData("00:00:00", {});
    upDateTimeAxisViewLineAndTimeWithTime("00:00:00");
    videoLanPanlView->setHisBlockArray({});
    // The slider takes a full date where the axis takes a text, so it gets midnight of the shown
    // day, or of today if none is set.
    videoLanPanlView->setCurrentTime(SATimeSliderTools::zeroOfDate(currentDate.value_or(NSDate::date())));
    dateHeaderView->setVideoRecordCount(0);
}

// ---- Play position ----

void SAVideoPlayBackControllerForTwo::playBackTimeInfoChannel(int, const NSDictionary& info) {
    if (info.empty()) return;
    const auto model = mj_objectWithKeyValues<SAVideoTimeInfoModel>(PlistValue(info));
    if (!model || !model->result) return;
    // The hold flags belong to views of the main thread, and are read there.
    const std::string position = model->result->time_pos;
    const auto weak = weakSelf();
    dispatch_async(dispatch_get_main_queue(), [weak, position] {
        if (auto page = weak.lock()) page->showPlayPosition(position);
    });
}

void SAVideoPlayBackControllerForTwo::showPlayPosition(const std::string& position) {
    // While a finger or a pending seek holds either display, positions still come from the old
    // place and would pull it back.
    if (_isLeft || videoLanPanlView->isTimeDragging() || timeControlView->isAccurateScrolling()) return;
    // 25 a second: the formatters are made once (main thread only).
    static const auto reader = [] {
        auto formatter = NSNew<NSDateFormatter>();
        formatter->setDateFormat(kPositionFormat);
        return formatter;
    }();
    // Must give the same form as the "00:00:00" the axis is reset to, since the two texts are
    // compared below.
    static const auto clock = [] {
        auto formatter = NSNew<NSDateFormatter>();
        formatter->setDateFormat("HH:mm:ss");
        return formatter;
    }();
    const auto date = reader->dateFromString(position);
    if (!date) return;
    // Only positions on the shown day: playback run past midnight moves nothing. The day's bounds are worked
    // out once a shown day, not 25 times a second.
    const NSDate shownDay = currentDate.value_or(NSDate::date());
    if (!_positionDay || *_positionDay != shownDay) {
        _positionDay = shownDay;
        _positionDayStart = SATimeSliderTools::zeroOfDate(shownDay);
        // An exclusive end. With a day ending at 23:59:59, the added second makes the bound
        // midnight, so 23:59:59.960 still counts and 00:00:00 of the next day does not.
        _positionDayEnd = SATimeSliderTools::endOfDate(shownDay).dateByAddingTimeInterval(1);
    }
    if (*date < _positionDayStart || *date >= _positionDayEnd) return;
    // The displays show whole seconds: of the 25 positions of a second only the first changes them.
    const std::string text = clock->stringFromDate(*date);
    // After 08:30:00.040 has been shown, 08:30:00.080 gives the same text and stops here;
    // 08:30:01.000 is the next one to move the displays.
    if (text == _axisShownTime) return;
    upDateTimeAxisViewLineAndTimeWithTime(text);
    videoLanPanlView->setCurrentTime(*date);
}

// ---- Seeking ----

void SAVideoPlayBackControllerForTwo::cancelStepTasks() {
    // Drops the waiting seek and the waiting release together. A release left over from an earlier
    // seek would otherwise free the displays in the middle of a new drag. An id of 0 means nothing
    // is waiting.
    auto loop = NSRunLoop::mainRunLoop();
    if (_stepTask) loop->cancelScheduledBlock(_stepTask);
    if (_allowScrollTask) loop->cancelScheduledBlock(_allowScrollTask);
    _stepTask = _allowScrollTask = 0;
}

void SAVideoPlayBackControllerForTwo::scheduleAllowScroll() {
    auto loop = NSRunLoop::mainRunLoop();
    // A release already waiting is replaced, so the full delay counts from the latest seek.
    if (_allowScrollTask) loop->cancelScheduledBlock(_allowScrollTask);
    const auto weak = weakSelf();
    _allowScrollTask = loop->scheduleBlockAfterDelay(kDaysAllowScrollDelay, [weak] {
        auto page = weak.lock();
        if (!page) return;
        // Cleared as soon as the block runs, so a later cancel does not use the id of a finished
        // task.
        page->_allowScrollTask = 0;
        page->afterAllowScrollView();
    });
}

void SAVideoPlayBackControllerForTwo::axisScrollViewDidEndDragging(UIScrollView&, bool, const NSDate& date) {
    axisScrollViewDidEndDragging(date);
}

void SAVideoPlayBackControllerForTwo::axisScrollViewDidEndDragging(const NSDate& date) {
    // Ended as soon as the drag ends, before the seek is timed, so the recording does not run
    // across the jump.
    if (previewView->isRecordingVideo()) recordVideoMethodOpen(false);
    timeControlView->setIsAccurateScrolling(true);
    // Kept in a member because the seek is sent later: afterPlayBackStepMethod() reads it when the
    // timer fires, and the latest drag wins.
    stepTimeString = formattedDay(date, kStepFormat);
    if (previewView->videoStatus() != 3) return;
    playBtnStatus(false);
    // Each drag restarts the wait. Drags ending at 0, 0.4 and 0.8 s send a single seek, at about
    // 1.8 s.
    cancelStepTasks();
    const auto weak = weakSelf();
    _stepTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kStepDelay, [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->_stepTask = 0;
        page->afterPlayBackStepMethod();
    });
}

void SAVideoPlayBackControllerForTwo::timeSliderSelectedTime(const std::optional<NSDate>& picked) {
    if (!picked) return;
    NSDate date = *picked;
    if (SATimeSliderTools::zeroOfDate(date) == date) date = SATimeSliderTools::zeroOfDate(date, 0);
    // Checked before the time is stored, so a pick without a connection does not change
    // stepTimeString.
    if (previewView->videoStatus() != 3) return;
    stepTimeString = formattedDay(date, kStepFormat);
    // The slider and the axis share one task, so the last drag on either replaces a seek still
    // waiting from the other.
    cancelStepTasks();
    const auto weak = weakSelf();
    _stepTask = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(kStepDelay, [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->_stepTask = 0;
        page->afterPlayBackStepMethod();
    });
}

void SAVideoPlayBackControllerForTwo::timeSliderSelectedScale(NSInteger scale, double step) {
    // Hands the scale and step on to the landscape panel, so a zoom applies there as well.
    videoLanPanlView->setScaleMinute(scale);
    videoLanPanlView->setStepSpace(step);
}

void SAVideoPlayBackControllerForTwo::afterPlayBackStepMethod() {
    playBtn()->setEnabled(true);
    landPlayBtn()->setEnabled(true);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Read before playBtnStatus(false) below clears it: a page still marked as paused is resumed
    // before the seek is sent.
    if (playBtn()->isSelected()) sdk->playBackPauseChannel(nlocalChannel, false);
    // A time in 1970 is what a date near zero seconds formats to, not a recording time, so no seek
    // is sent. The buttons and the hold are still brought back to normal.
    if (stepTimeString.rfind("1970", 0) != 0) {
        ++_stepsSent;
        sdk->playBackStepChannel(nlocalChannel, stepTimeString);
    }
    playBtnStatus(false);
    // Started after the seek has gone out, so the displays stay held while positions from the old
    // place may still arrive.
    scheduleAllowScroll();
}

void SAVideoPlayBackControllerForTwo::afterAllowScrollView() {
    // Called from a timer, so the views are tested first. Once both flags are down, the next
    // position moves the displays again.
    if (videoLanPanlView) videoLanPanlView->sliderView()->setIsTimeDragging(false);
    if (timeControlView) timeControlView->setIsAccurateScrolling(false);
}

// ---- Days and months ----

void SAVideoPlayBackControllerForTwo::calenderViewSelectCalendarDate(const NSDate& date) {
    isRecordOver = false;
    setSpeedTexts("1x");
    bottomBoxView->setNoAbility(false);
    // Set before the query: the reply is sorted by this date, and play positions are checked
    // against it.
    currentDate = date;
    previewView->setLoadingNumberValue(0, forTwoDaysText("tvm_secrity_connect"));
    getPlayBackListWithDate(date, true);
}

void SAVideoPlayBackControllerForTwo::calenderViewChangeCalendarMonth(const NSDate& date) { getHasVideoDaysByMoth(date); }

void SAVideoPlayBackControllerForTwo::getHasVideoDaysByMoth(const NSDate& date) {
    if (!mayAskDevice()) return;
    STProgressHUD::show();
    // Stored before the question is sent, since applyMonthReply() uses it to tell whether an
    // answer belongs to the month asked last.
    currentMonth = date;
    ++_monthSent;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setPlayBackCallBackDelegate(self<SAVideoPlayBackControllerForTwo>());
    // Read here, on the calling thread. The background block captures no page, so it can finish
    // after the page is gone.
    const std::string info = connectJsonString;
    const int remote = channelModel ? channelModel->remoteChannel() : 0;
    dispatch_async(dispatch_get_global_queue(0, 0), [sdk, info, remote, date] {
        const auto bounds = queryBoundsOfMonth(date);
        sdk->playBackCloudDeviceRecordDatasConnectInfo(info, remote, 0, bounds.first, bounds.second);
    });
}

void SAVideoPlayBackControllerForTwo::playBackDateListData(const PlistValue& data) {
    const auto weak = weakSelf();
    // Parsing waits for the main queue too, because the check needs currentMonth, which belongs to
    // the page.
    dispatch_async(dispatch_get_main_queue(), [weak, data] {
        if (auto page = weak.lock()) page->applyMonthReply(data);
    });
}

void SAVideoPlayBackControllerForTwo::applyMonthReply(const PlistValue& data) {
    if (_isLeft) return;
    const auto model = mj_objectWithKeyValues<SASANimbravaPlayBackDatesModel>(data);
    // The questions go out from a global queue, so their answers may cross: one that lists days of another
    // month than the one asked last is an earlier question's.
    if (model && model->result && currentMonth) {
        const std::string month = formattedDay(*currentMonth, "yyyy-MM");
        // listed means the reply names at least one day, ours that at least one lies in the asked
        // month. With 2024-03 asked, a reply of 2024-02-11 alone sets listed but not ours.
        bool listed = false, ours = false;
        for (const auto& day : model->result->dates) {
            if (!day.isString()) continue;
            listed = true;
            ours = ours || day.stringValue().rfind(month, 0) == 0;
        }
        // Returns without closing the progress display, as the awaited answer is still to come. A
        // reply with no days cannot be assigned to a month and is accepted as an empty one.
        if (listed && !ours) return;
    }
    ++_monthAnswered;
    STProgressHUD::dismiss();
    // Also reached when the reply could not be parsed: the bitmap is made from a null model, and
    // the calendar still opens.
    timeBitmap = SASANimbravaPlayBackDatesModel::bitmapOfReply(model, currentMonth);
    calendarView->setBitMap(timeBitmap);
    // Changing the month in an open calendar just refreshes its marks; the first reply is what
    // opens it.
    if (!calendarView->isShow()) showCalendarView();
}

void SAVideoPlayBackControllerForTwo::showCalendarView() {
    // The reply may arrive after another page has been pushed. The calendar then stays closed, but
    // the bitmap it was given is kept.
    if (ownClassOnTop()) calendarView->show();
}
