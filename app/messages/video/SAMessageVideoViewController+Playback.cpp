// The alarm video page's clip: its source (cloud storage, else the device's card), the player's events and
// position reports, play and pause, back ten seconds, speeds, listening and the failure states. Each request
// and connect takes the page's current clip number; a reply or event that carries an older one is dropped.
#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "network/SABaseModel.h"
#include "Foundation/NSTimeZone.h"
#include "common/tools/QZCDateFormatter.h"
#include "network/requests/SAMessageRequest.h"
#include "playback/SAVideoTimeInfoModel.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;
QZSPlayerSDK::Ptr messagePlaybackSdk() { return QZSPlayerSDK::shareInstanceSDK(); }
std::string messagePlaybackText(const char* key) { return NSLocalizedString(key, ""); }
std::string stepText(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyy-MM-dd'T'HH:mm:ssXXX"); }
std::string compactPlaybackTime(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyyMMddHHmmss"); }

// Fractions are cut off and a negative time counts as zero. 3725.9 becomes 3725, and then 3725 /
// 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5 give "01:02:05".
std::string playbackClock(double seconds) {
    const long total = std::max(0L, long(seconds));
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    return text;
}

}  // namespace

// ---- Tables ----

const char* SAMessageVideoViewController::speedLabelOfIndex(int index) {
    static const char* labels[] = {"8x", "4x", "2x", "1x", "1/2x", "1/4x", "1/8x"};
    return index >= 0 && index < 7 ? labels[index] : "1x";
}

// The code is the power of two of the speed: index 0 gives 3 (8x), index 3 gives 0 (1x) and index
// 6 gives -3 (1/8x). An index out of range falls back to 0, matching the "1x" label.
int SAMessageVideoViewController::speedCodeOfIndex(int index) { return index >= 0 && index < 7 ? 3 - index : 0; }

// The window opens five seconds before the alarm and closes at the stop time the tool works out.
// An alarm at 10:00:30 with a stop at 10:00:50 gives 10:00:25 to 10:00:50, so 25 seconds. A
// missing message, an empty alarm time or a time that can't be read gives no window, and callers
// must handle that.
std::optional<std::pair<NSDate, NSDate>> SAMessageVideoViewController::clipWindowOf(const SAMessageModel::Ptr& model) {
    if (!model || LVString::lv_checkEmptyWithString(model->alarmTime)) return std::nullopt;
    const auto alarm = SATimeSliderTools::dateformString(model->alarmTime);
    const auto end = SATimeSliderTools::dateformString(SACommonTools::getStopTimeWithModelModel(model));
    if (!alarm || !end) return std::nullopt;
    return std::make_pair(alarm->dateByAddingTimeInterval(-5), *end);
}

// ---- Starting a clip ----

void SAMessageVideoViewController::getRecordVideoUrlWithMsgModel(const SAMessageModel::Ptr& model) {
    if (!model) return;
    if (_cloudTipsView) _cloudTipsView->removeFromSuperview();
    messagePlaybackSdk()->disconnect(1);
    // Taking the new number here makes replies and queued events of the previous clip fail their
    // comparison. Without it a slow reply for the row tapped before could connect over this one.
    const uint64_t number = ++*_clipNumber;
    currentTimeString.clear();
    // The target for going back belongs to the old clip. Once it is cleared, backTenTarget falls
    // back to the start of the new clip until the first position report arrives.
    _backTenDate.reset();
    configVideoPanelWithState(false);
    setRateLabel("1x");
    _videoPanlView->soundBtn()->setSelected(false);
    calculateVideoTimeWithMsgModel(model, true);
    configVideoDownloadStateWithMsgModel(model);
    STProgressHUD::show();
    _videoView->setVideoStatus(0);
    _videoView->setLoadingNumberValue(0, "msg_video_connect_state1");
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    const NSDictionary body{{"deviceSn", model->deviceSn},
                            {"channelId", static_cast<long long>(model->channelId)},
                            {"alarmUuid", model->alarmUuid}};
    SAMessageRequest::getMsgWarnRecordVideoUrlWithParame(
        body,
        [weak, number, model](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || number != *page->_clipNumber) return;
            STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A reply that can't be read counts as code 0 and so ends in the last branch, with an
            // error and the no-data state. It also means that base is not null wherever a non-zero
            // code has matched.
            const long code = base ? long(base->code()) : 0;
            if (code == 1000) {
                page->currentP2pinfo = base->data()["url"].stringValue();
                // The source has to be set before setVideoDownloadState, which reads it to decide
                // whether downloading is offered. It also comes before the connect, because a
                // negative result runs connectFail, which sets the source back to 0.
                page->videoSource = 1;
                page->setVideoDownloadState();
                if (messagePlaybackSdk()->CloudDeviceConnect(page->currentP2pinfo, 1, page->_videoView->videoView(),
                                                             int(model->channelId), 1, 0) < 0)
                    page->connectFail();
            } else if (code == 3026) {
                page->getLocalRecordVideoUrlWithMsgModel(model);
            } else if (code == 3049) {
                page->connectNoData();
                // The cloud offer is shown when the account is not a sub-account and cloud storage
                // is off. Otherwise the no-data state is all the user sees.
                if (!page->isSubAccount && !page->cloudState) {
                    STProgressHUD::saas_otherShowErrorWithStatus(messagePlaybackText("msg_ability_cloud_none"));
                    page->showCloudTips();
                }
            } else {
                STProgressHUD::saas_showErrorWithStatus(SAVideoTool::getServeceDetailCode(PlistValue(NSInteger(code))));
                page->connectNoData();
            }
        },
        [weak, number](const Task&, const NSError&) {
            auto page = weak.lock();
            if (!page || number != *page->_clipNumber) return;
            STProgressHUD::dismiss();
            page->connectFailCodeString(messagePlaybackText("failPlay"));
        });
}

// Second step of the same start, so it reads the current clip number and does not take a new one.
// The service's answer is handed to the player as text, together with the start and end of the
// clip's window.
void SAMessageVideoViewController::getLocalRecordVideoUrlWithMsgModel(const SAMessageModel::Ptr& model) {
    const uint64_t number = *_clipNumber;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    SAMessageRequest::getMsgWarnLocalRecordVideoUrlWithParame(
        NSDictionary{{"deviceSn", model->deviceSn},
                     {"channelId", static_cast<long long>(model->channelId)},
                     {"alarmUuid", model->alarmUuid}},
        [weak, number, model](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || number != *page->_clipNumber) return;
            STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            const long code = base ? long(base->code()) : 0;
            if (code == 1000 && base->data().isDictionary()) {
                // The connect text goes as the service wrote it: slashes unescaped, nothing stripped.
                const auto info = NSJSONSerialization::stringWithJSONObject(base->data(), NSJSONWritingWithoutEscapingSlashes);
                // The player needs explicit start and end times on this path, so a message without
                // a readable window ends as no data even though the service answered 1000.
                const auto window = clipWindowOf(model);
                if (!info || !window) return page->connectNoData();
                page->videoSource = 2;
                page->setVideoDownloadState();
                page->currentP2pJsoninfo = *info;
                page->playFromConnectInfo(compactPlaybackTime(window->first), compactPlaybackTime(window->second));
            } else if (code == 3024 || code == 3049) {
                page->connectNoData();
                if (!page->isSubAccount && !page->cloudState) {
                    STProgressHUD::saas_otherShowErrorWithStatus(messagePlaybackText("msg_ability_cloud_none"));
                    page->showCloudTips();
                }
            } else {
                page->connectNoData();
            }
        },
        [weak, number](const Task&, const NSError&) {
            auto page = weak.lock();
            if (!page || number != *page->_clipNumber) return;
            // Not left connecting for ever: the same state as an unreachable cloud path.
            STProgressHUD::dismiss();
            page->connectFailCodeString(messagePlaybackText("failPlay"));
        });
}

// Expects currentP2pJsoninfo to be filled already, and start and end as fourteen digits without
// separators, as compactPlaybackTime writes them. A negative result from the player is treated as
// a failed connection.
void SAMessageVideoViewController::playFromConnectInfo(const std::string& start, const std::string& end) {
    const int channel = _msgModel ? int(_msgModel->channelId) : 0;
    if (messagePlaybackSdk()->playerBackDeviceInfo(currentP2pJsoninfo, std::nullopt, channel, start, end,
                                                   _videoView->videoView(), "1", 0) < 0)
        connectFail();
}

// Used when a message has no stop time yet: it fetches the details, writes the stop time into the
// shared message object and then starts the clip. Because the list holds the same object, the next
// play of that row finds the stop time and skips this request.
void SAMessageVideoViewController::getWarnmsgWithMsgModel(const SAMessageModel::Ptr& model) {
    if (!model) return;
    const uint64_t number = ++*_clipNumber;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    SAMessageRequest::getMsgWarnDetailWithParame(
        NSDictionary{{"alarmUuid", model->alarmUuid}},
        [weak, number, model](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            // The message is compared as well as the number, so the reply is used only while this
            // very object is still the page's chosen message.
            if (!page || number != *page->_clipNumber || page->_msgModel != model) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!base || base->code() != 1000) return;
            const auto record = mj_objectWithKeyValues<SAMessageModel>(base->data());
            if (record && !LVString::lv_checkEmptyWithString(record->stopTime)) model->stopTime = record->stopTime;
            const auto at = std::find(page->_dataSource.begin(), page->_dataSource.end(), model);
            if (at != page->_dataSource.end()) page->reloadRow(size_t(at - page->_dataSource.begin()));
            // This takes another clip number, so the one taken for the detail request is finished
            // from here on. The clip is started even if the details brought no stop time.
            page->getRecordVideoUrlWithMsgModel(model);
        },
        [](const Task&, const NSError&) {});
}

// Sets the slider to run in seconds from the start of the clip's window. For the window 10:00:25
// to 10:00:50, times is 25 and the slider goes from 0 to 25, which lets handlePosition write
// elapsed seconds straight into it.
void SAMessageVideoViewController::calculateVideoTimeWithMsgModel(const SAMessageModel::Ptr& model, bool) {
    const auto window = clipWindowOf(model);
    auto slider = _videoPanlView->slider();
    if (!window) {
        _videoPanlView->curtimeLab()->setText("00:00:00");
        _videoPanlView->toltimeLab()->setText("00:00:00");
        slider->setValue(0);
        _videoPanlView->setNeedsLayout();
        return;
    }
    times = window->second.timeIntervalSinceDate(window->first);
    slider->setMinimumValue(0);
    slider->setMaximumValue(float(times));
    _videoPanlView->toltimeLab()->setText(SACommonTools::convertTTimeToString(times));
    _videoPanlView->curtimeLab()->setText("00:00:00");
    slider->setValue(0);
    _videoPanlView->setNeedsLayout();
}

// ---- The player's reports ----

void SAMessageVideoViewController::VideoEventCallBackChannel(int channel, int state, const NSDictionary& msg) {
    if (channel != nlocalChannel) return;
    // The clip the event belongs to is the one asked for when it was sent.
    const uint64_t number = *_clipNumber;
    const PlistValue code = msg.count("code") ? msg.at("code") : PlistValue();
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, number, state, code] {
        auto page = weak.lock();
        if (page && number == *page->_clipNumber) page->handleVideoEvent(state, code);
    });
}

void SAMessageVideoViewController::handleVideoEvent(int state, const PlistValue& code) {
    switch (state) {
    case 1:
        // While connecting, the status goes through 2 and reaches 3 when event 9 arrives. The
        // page's controls test for 3, so at this point capture, recording and listening are still
        // refused.
        _videoView->setVideoStatus(2);
        _videoView->setIsShowVideoView(2);
        _videoView->setLoadingNumberValue(30, "msg_video_connect_state1");
        return;
    case 2: case 3: case 4:
        connectFailCodeString(SAVideoTool::getConnectDetailCode(code));
        return;
    // The end of the clip: the clock shows the full length and the slider stands at its right end.
    // Status 0 makes the next press of play request the clip again, where status 3 would only have
    // sent a resume to the player.
    case 5:
        configVideoPanelWithState(false);
        _centerView->setCurrentState(1);
        videoSource = 0;
        setRateLabel("1x");
        _videoView->showSingleLabel(messagePlaybackText("msg_video_connect_state3"));
        setPlayPaused(true);
        _videoPanlView->soundBtn()->setSelected(false);
        _videoView->setVideoStatus(0);
        _videoView->setIsShowVideoView(0);
        _videoPanlView->curtimeLab()->setText(_videoPanlView->toltimeLab()->text());
        _videoPanlView->slider()->setValue(float(times));
        return;
    case 6:
        // Status 0 means the clip has already ended or failed. The check keeps this event from
        // replacing the text shown by event 5 or by an earlier failure with the general one.
        if (_videoView->videoStatus() != 0) connectFail();
        return;
    case 7:
        setPlayPaused(false);
        _videoView->setLoadingNumberValue(60, "msg_video_connect_state1");
        return;
    case 8:
        connectFail();
        return;
    case 9:
        // The picture is there, so the connect timer and the progress are stopped before the panel
        // is enabled. Status 3 is what judgeCurrentVideoConnectStatus and playOrPause take as
        // playing.
        _videoView->stopConnectTimer();
        _videoView->areaStopTimerAndProgress();
        configVideoPanelWithState(true);
        _centerView->setCurrentState(0);
        _videoView->setVideoStatus(3);
        _videoView->setIsShowVideoView(3);
        setPlayPaused(false);
        chenNetworkState();
        return;
    default: return;
    }
}

void SAMessageVideoViewController::playBackTimeInfoChannel(int channel, const NSDictionary& info) {
    if (channel != nlocalChannel || info.empty()) return;
    const auto model = mj_objectWithKeyValues<SAVideoTimeInfoModel>(PlistValue(info));
    // Reports without a position are dropped before anything is queued, so handlePosition gets a
    // non-empty text.
    if (!model || !model->result || model->result->time_pos.empty()) return;
    const uint64_t number = *_clipNumber;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, number, position = model->result->time_pos] {
        auto page = weak.lock();
        if (page && number == *page->_clipNumber) page->handlePosition(position);
    });
}

// Turns a position report into the clock, the slider and the target for going back ten seconds. In
// a clip whose window starts at 10:00:25, a report of 10:00:32 gives 7 seconds elapsed, "00:00:07"
// on the clock and 10:00:22 as the target.
void SAMessageVideoViewController::handlePosition(const std::string& timePos) {
    // The report carries its own offset, so it is read as it stands: a detour through another zone's wall
    // time put the elapsed time hours off on a phone outside that zone.
    const auto at = SATimeSliderTools::dateformString(timePos, "yyyy-MM-dd'T'HH:mm:ss.SSSZ");
    if (!at) return;
    // Ten seconds back, written from the date just read (a second parse of the same text cost as much again).
    _backTenDate = at->dateByAddingTimeInterval(-10);
    currentTimeString =
        QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd'T'HH:mm:ssXXX")->stringFromDate(*_backTenDate);
    // Ten reports a second read the same clip: its window (wall times of the phone's zone) is read again only
    // when the message's times or the zone change.
    const std::string key =
        _msgModel ? _msgModel->alarmTime + "|" + _msgModel->stopTime + "|" + NSTimeZone::defaultTimeZone()->name()
                  : std::string();
    // An empty key means that no message is chosen. It is never taken as a match, so a start kept
    // from an earlier message is cleared and the clock is left alone.
    if (key != _positionClipKey || key.empty()) {
        _positionClipKey = key;
        const auto window = clipWindowOf(_msgModel);
        _positionClipStart = window ? std::optional<NSDate>(window->first) : std::nullopt;
    }
    if (!_positionClipStart) return;
    // A report slightly before the window shows as 0 and one past the end as the full length. The
    // inner max keeps the upper bound from falling below the lower one, because std::clamp has
    // undefined behaviour in that case.
    const double elapsed = std::clamp(at->timeIntervalSinceDate(*_positionClipStart), 0.0, std::max(times, 0.0));
    _videoPanlView->curtimeLab()->setText(playbackClock(elapsed));
    _videoPanlView->slider()->setValue(float(elapsed));
}

// ---- Failure states ----

void SAMessageVideoViewController::connectFail() {
    connectFailCodeString(messagePlaybackText("msg_video_connect_state2"));
}

// Puts the page in the idle state with the given text. The play button shows paused and the status
// is 0, so pressing play starts the request from the beginning. The clocks and slider keep their
// values, unlike in connectNoData.
void SAMessageVideoViewController::connectFailCodeString(const std::string& text) {
    configVideoPanelWithState(false);
    videoSource = 0;
    _centerView->setCurrentState(1);
    _videoView->showSingleLabel(text);
    setPlayPaused(true);
    _videoView->setVideoStatus(0);
    _videoView->setIsShowVideoView(0);
}

void SAMessageVideoViewController::connectNoData() {
    configVideoPanelWithState(false);
    videoSource = 0;
    _centerView->setCurrentState(1);
    _videoPanlView->curtimeLab()->setText("00:00:00");
    _videoPanlView->toltimeLab()->setText("00:00:00");
    _videoPanlView->setNeedsLayout();  // the panel sizes its clocks to their texts
    _videoPanlView->slider()->setValue(0);
    _videoView->showOnlyLabel(messagePlaybackText("msg_video_nodata"));
    setPlayPaused(true);
    _videoView->setVideoStatus(0);
    _videoView->setIsShowVideoView(0);
}

void SAMessageVideoViewController::showCloudTips() {
    videoSource = 0;
    _centerView->setCurrentState(1);
    _videoView->showOnlyLabel("");
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    // The view is added on a later turn of the main queue, by which time the page may be gone,
    // hence the weak pointer and the check.
    dispatch_async(dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->view()->addSubview(page->cloudTipsView());
        page->view()->bringSubviewToFront(page->cloudTipsView());
    });
}

// Sources 1 (cloud) and 2 (the device's recording) can be downloaded, and 0 can't. Call it after
// videoSource changes, since the two views hold their own copy of the answer.
void SAMessageVideoViewController::setVideoDownloadState() {
    const bool available = videoSource == 1 || videoSource == 2;
    _centerView->disDownloade = !available;
    _lanRightView->setDisDownloade(!available);
}

// ---- Enabling ----

void SAMessageVideoViewController::setRateLabel(const std::string& text) { _videoPanlView->controlView()->rateLab()->setText(text); }

void SAMessageVideoViewController::setPlayPaused(bool paused) { _videoPanlView->controlView()->playBtn()->setSelected(paused); }

// Switches the panel's buttons together and ends a running recording first, whichever way it
// switches. The play button is left out on purpose of use: playOrPause must stay reachable to
// start a clip while the rest is off.
void SAMessageVideoViewController::configVideoPanelWithState(bool on) {
    if (_centerView->isRecording) recordVideoMethodOpen(false);
    auto box = _videoPanlView->controlView();
    _videoPanlView->soundBtn()->setEnabled(on);
    box->pre15Btn()->setEnabled(on);
    box->next15Btn()->setEnabled(on);
    _lanLeftView->downBtn()->setEnabled(on);
    _lanRightView->topBtn()->setEnabled(on);
    _lanRightView->centerBtn()->setEnabled(on);
    // The landscape download button stays usable while the view reports isDownloade, even when the
    // rest of the panel is off.
    _lanRightView->downBtn()->setEnabled(on || _lanRightView->isDownloade());
    const auto colour = LVColor::lv_colorWithHexString(on ? "#ffffff" : "#999999");
    box->seconsLab()->setTextColor(colour);
    box->rateLab()->setTextColor(colour);
}

// At another speed than 1x, capture, recording, listening and going back are switched off.
// next15Btn and the rate label are left as they are. It must run after
// configVideoPanelWithState(true), which would switch the same buttons on again.
void SAMessageVideoViewController::speedChangeGrayState(bool normalSpeed) {
    _lanRightView->topBtn()->setEnabled(normalSpeed);
    _lanRightView->centerBtn()->setEnabled(normalSpeed);
    _centerView->getControlBtnWithTag(0)->setEnabled(normalSpeed);
    _centerView->getControlBtnWithTag(1)->setEnabled(normalSpeed);
    _videoPanlView->controlView()->pre15Btn()->setEnabled(normalSpeed);
    _lanLeftView->downBtn()->setEnabled(normalSpeed);
    _videoPanlView->soundBtn()->setEnabled(normalSpeed);
    _videoPanlView->controlView()->seconsLab()->setTextColor(LVColor::lv_colorWithHexString(normalSpeed ? "#ffffff" : "#999999"));
}

void SAMessageVideoViewController::pauseGray() {
    setPlayPaused(true);
    _centerView->setCurrentState(1);
    _videoPanlView->soundBtn()->setEnabled(false);
    _videoPanlView->controlView()->pre15Btn()->setEnabled(false);
    _videoPanlView->controlView()->next15Btn()->setEnabled(false);
    _videoPanlView->curtimeLab()->setText("00:00:00");
    _videoPanlView->toltimeLab()->setText("00:00:00");
    _videoPanlView->slider()->setValue(0);
}

// A refusal also shows a message, so this suits answers to a user's tap and not silent checks of
// the state.
bool SAMessageVideoViewController::judgeCurrentVideoConnectStatus() {
    if (_videoView->videoStatus() == 3) return true;
    STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("msg_video_connect_tips"));
    return false;
}

void SAMessageVideoViewController::listenOperationisOpen(bool on) {
    _videoView->setIsAudioing(on);
    messagePlaybackSdk()->playerControlSoundChannel(nlocalChannel, on);
}

// Ends listening and recording on the clip that is playing. It does nothing unless the status is
// 3, so it has to be called before the status is reset or the player is disconnected. The panel
// views are checked for null before use.
void SAMessageVideoViewController::releaseRecordAndAudio() {
    if (!_videoView || _videoView->videoStatus() != 3) return;
    if (_videoView->isAudioing() || (_videoPanlView && _videoPanlView->soundBtn()->isSelected())) listenOperationisOpen(false);
    if (_videoPanlView) _videoPanlView->soundBtn()->setSelected(false);
    if (_lanLeftView) _lanLeftView->downBtn()->setSelected(false);
    if (!_videoView->isRecordingVideo()) return;
    // The recording stops; its event 4 then keeps or drops the file by its length (the badge keeps its count).
    if (_lanRightView) _lanRightView->centerBtn()->setSelected(false);
    // The flag is cleared before the player is told to stop. A later configVideoPanelWithState
    // then finds no recording and does not call recordVideoMethodOpen a second time.
    _centerView->isRecording = false;
    _centerView->setCurrentState(2);
    _videoView->setIsRecordingVideo(false);
    otherRemoveTimeView();
    messagePlaybackSdk()->playRecordChannel(nlocalChannel, "", "", false);
}

// The player is called on a background queue, and the label changes on the main queue after that
// call returns. The label is more than decoration: backTenSeconds and playOrPause read it to know
// whether the clip runs at normal speed.
void SAMessageVideoViewController::setSpeedIndex(int index) {
    const int code = speedCodeOfIndex(index);
    const std::string label = speedLabelOfIndex(index);
    const int channel = nlocalChannel;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, channel, code, label] {
        messagePlaybackSdk()->playBackSetSpeedChannel(channel, code);
        dispatch_async(dispatch_get_main_queue(), [weak, label] {
            if (auto page = weak.lock()) page->setRateLabel(label);
        });
    });
}

// ---- Actions ----

void SAMessageVideoViewController::playOrPause() {
    auto play = _videoPanlView->controlView()->playBtn();
    play->setSelected(!play->isSelected());
    const bool paused = play->isSelected();
    _centerView->setCurrentState(paused ? 1 : 2);
    _videoPanlView->soundBtn()->setEnabled(!paused);
    _videoPanlView->controlView()->pre15Btn()->setEnabled(!paused);
    _videoPanlView->controlView()->next15Btn()->setEnabled(!paused);
    if (_videoView->videoStatus() == 3) {
        configVideoPanelWithState(!paused);
        messagePlaybackSdk()->playBackPauseChannel(nlocalChannel, paused);
        // Resuming has just enabled the whole panel, so the limits of a changed speed are put back
        // here. At 4x, for example, the sound button is switched on by configVideoPanelWithState
        // and off again by this call.
        if (!paused) speedChangeGrayState(_videoPanlView->controlView()->rateLab()->text() == "1x");
        return;
    }
    if (!_msgModel) return pauseGray();
    if (LVString::lv_checkEmptyWithString(_msgModel->stopTime)) return getWarnmsgWithMsgModel(_msgModel);
    if (_dataSource.empty()) return pauseGray();
    getRecordVideoUrlWithMsgModel(_msgModel);
}

// Gives the time to jump to, or an empty text when the clip has no window. With a start of
// 10:00:25, a report of 10:00:32 would lead to 10:00:22, so the start is returned; a report of
// 10:00:40 leads to 10:00:30, which is kept as it is.
std::string SAMessageVideoViewController::backTenTarget() const {
    const auto window = clipWindowOf(_msgModel);
    if (!window) return {};
    if (!_backTenDate || _backTenDate->timeIntervalSinceDate(window->first) < 0) return stepText(window->first);
    return currentTimeString;
}

void SAMessageVideoViewController::backTenSeconds() {
    if (_videoPanlView->controlView()->rateLab()->text() != "1x") {
        STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("tvm_speed_no_use"));
        return;
    }
    const std::string target = backTenTarget();
    if (target.empty()) return;
    STProgressHUD::saas_otherShowErrorWithStatus(messagePlaybackText("tvm_back_ten"));
    // Listening and recording end before the jump, so a recording does not run across the break in
    // the picture.
    releaseRecordAndAudio();
    messagePlaybackSdk()->playBackStepChannel(nlocalChannel, target);
}

void SAMessageVideoViewController::saClickVideoPanlWithAction(NSInteger action, bool) {
    // Actions 0 (play) and 4 (landscape) work without a running clip. Play has to, because it is
    // also how a clip gets started.
    if (action != 0 && action != 4 && !judgeCurrentVideoConnectStatus()) return;
    switch (action) {
    case 1: {
        auto sound = _videoPanlView->soundBtn();
        sound->setSelected(!sound->isSelected());
        listenOperationisOpen(sound->isSelected());
        return;
    }
    case 4: landscapeButtonDidClick(); return;
    case 7: backTenSeconds(); return;
    case 8: {
        std::vector<std::string> rates;
        // The text keys count from 1 and the sheet's answer from 0, so "msg_video_rate4" is index
        // 3, the normal speed. The order must match speedLabelOfIndex.
        for (int i = 1; i <= 7; ++i)
            rates.push_back(messagePlaybackText(("msg_video_rate" + std::to_string(i)).c_str()));
        std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
        showSheetWithTitle("", "", rates, std::nullopt, [weak](NSInteger index, const std::string&) {
            auto page = weak.lock();
            if (!page || index < 0 || index > 6) return;
            page->setSpeedIndex(int(index));
            // A change to any speed but normal ends listening and recording first, and then their
            // buttons are greyed. Going back to normal only enables the buttons again.
            if (index != 3) page->releaseRecordAndAudio();
            page->speedChangeGrayState(index == 3);
        }, [] {});
        return;
    }
    default: playOrPause(); return;
    }
}

void SAMessageVideoViewController::saClickVideoControlWithAction(NSInteger action, bool select) {
    if (!judgeCurrentVideoConnectStatus()) return;
    if (action == 0) return captureVideoView();
    if (action == 1) {
        // Here true is the refusing case: the storage message is shown and nothing is recorded.
        // The controls then go back to state 2, the one playOrPause sets for a running clip.
        if (SAVideoTool::availableMemory()) {
            STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("msg_memory_over_tips"));
            _centerView->setCurrentState(2);
            return;
        }
        return recordVideoMethodOpen(select);
    }
    if (action == 2 && (videoSource == 1 || videoSource == 2)) {
        if (SAVideoTool::availableMemory()) {
            STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("msg_memory_over_tips"));
            _centerView->setCurrentState(2);
            return;
        }
        downloadVideoAction();
    }
}

void SAMessageVideoViewController::clickLeftViewIndex(int index, bool select) {
    if (index == 1) {
        // A selected button means the rotation is locked, so both the page's flag and the lock
        // setting take the opposite value.
        _autoLand = !select;
        Property::setDelegateLockScreenTurn(*this, !select);
        return;
    }
    if (index != 2) return;
    if (!judgeCurrentVideoConnectStatus()) {
        // On a refusal the selection is cleared, so the button does not show listening as on when
        // no sound was started. The paused case below does the same.
        _lanLeftView->downBtn()->setSelected(false);
        return;
    }
    if (_videoPanlView->controlView()->playBtn()->isSelected()) {
        _lanLeftView->downBtn()->setSelected(false);
        STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("msg_pause_disuse"));
        return;
    }
    listenOperationisOpen(select);
}

void SAMessageVideoViewController::clickPBRightViewIndex(int index, bool) {
    if (!judgeCurrentVideoConnectStatus()) return;
    // A paused clip still has status 3 and passes the check above, so pausing is tested separately
    // for capture, recording and download.
    if (_videoPanlView->controlView()->playBtn()->isSelected()) {
        STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("msg_pause_disuse"));
        return;
    }
    if (index == 1) return captureVideoView();
    if (index == 2) {
        if (SAVideoTool::availableMemory())
            return STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("msg_memory_over_tips"));
        auto record = _lanRightView->centerBtn();
        // The button is toggled here, after the checks, so a refusal leaves it as it was. The new
        // selection then decides whether recording starts or stops.
        record->setSelected(!record->isSelected());
        return recordVideoMethodOpen(record->isSelected());
    }
    if (index == 3 && (videoSource == 1 || videoSource == 2)) {
        if (SAVideoTool::availableMemory())
            return STProgressHUD::saas_showErrorWithStatus(messagePlaybackText("msg_memory_over_tips"));
        downloadVideoAction();
    }
}
