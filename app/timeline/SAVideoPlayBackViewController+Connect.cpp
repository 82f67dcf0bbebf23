// The cloud-protocol playback page's connection: the day's playback address in window 1, the player's events
// and positions, and seeking from both sliders. A stopped connection's late events are not the current one's.
#include "timeline/SAVideoPlayBackViewController.h"

#include <algorithm>

#include "Foundation/NSDispatch.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSString+LVString.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "network/SABaseModel.h"
#include "network/requests/SAPBVideoRequest.h"
#include "playback/SAVideoTimeInfoModel.h"
#include "timeline/SAVideoPlayBackViewController+Private.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;
using SAVideoPlayBackPage::kPageWindow;
using SAVideoPlayBackPage::pageDayOf;
using SAVideoPlayBackPage::pageSdk;
using SAVideoPlayBackPage::playbackPageText;

constexpr double kSeekWait = 1;        // a seek waits for the slider to settle
constexpr double kHoldAfterSeek = 3;   // the sliders stay where the user left them while the seek lands
constexpr double kHoldAfterPlay = 4;   // and after playback starts
constexpr const char* kPlaybackPositionFormat = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";  // the player's "time_pos"

std::string seekText(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyy-MM-dd'T'HH:mm:ssXXX"); }

}  // namespace

// ---- Address and connecting ----

bool SAVideoPlayBackViewController::isPlayableCloudURL(const std::string& url, const std::string& cloudHost) {
    const std::string prefix = "https://" + cloudHost + "/";
    if (cloudHost.empty() || url.size() <= prefix.size() || url.compare(0, prefix.size(), prefix) != 0) return false;
    // One line of printable text: nothing that could end the address early or smuggle a second one.
    return std::all_of(url.begin(), url.end(), [](char c) { return c > ' ' && c < 127 && c != '\\'; });
}

void SAVideoPlayBackViewController::getVideoUrlWithStartTime(const std::string& start, const std::string& end) {
    releaseRecordAndAudio();
    isOpenPrivacy = false;
    configVideoPrivacyView();
    holdSliders(true);
    STProgressHUD::show();
    _previewView->setVideoStatus(0);
    _previewView->setLoadingNumberValue(0, "tvm_secrity_connect");
    const bool cloud = currentSourceIsCloud();
    const ListRequest request = currentRequest();
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    SAPBVideoRequest::getDeviceVideUrlWithDateParame(
        NSDictionary{{"deviceSn", devideSn}, {"channelId", channelId}, {"startTime", start}, {"endTime", end}}, cloud,
        [weak, request, cloud, start, end](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || !page->requestIsCurrent(request)) return;
            STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!base || base->code() != 1000) {
                std::string text = base ? SAVideoTool::getServeceDetailCode(PlistValue(base->code())) : "";
                if (text.empty()) text = reply["msg"].stringValue();
                if (!text.empty()) STProgressHUD::saas_showErrorWithStatus(text);
                page->connectFail();
                return;
            }
            const UIView::Ptr video = page->_previewView->videoView();
            if (cloud) {
                const std::string url = base->data()["url"].stringValue();
                if (!isPlayableCloudURL(url, pageSdk()->cloudRecordHost())) return page->connectFail();
                pageSdk()->CloudDeviceConnect(url, kPageWindow, video, int(page->channelId), 1, 0);
            } else {
                const auto info = base->data().isDictionary() ? LVString::lv_jsonStringWithObject(base->data())
                                                              : std::optional<std::string>();
                if (!info) return page->connectFail();
                pageSdk()->playerBackDeviceInfo(*info, std::nullopt, int(page->channelId), start, end, video, "1", 0);
            }
        },
        [weak, request](const Task&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak, request] {
                auto page = weak.lock();
                if (!page || !page->requestIsCurrent(request)) return;
                page->connectFail();
                STProgressHUD::dismiss();
            });
        });
}

void SAVideoPlayBackViewController::disconnectWindow() {
    pageSdk()->disconnect(kPageWindow);
    // The player posts nothing more of this connection once disconnect returns; what it posted before is
    // still on its way to the main queue.
    ++_connection;
}

void SAVideoPlayBackViewController::windowDisconnected() {
    ++_connection;
    if (_previewView) _previewView->setVideoStatus(5);
}

void SAVideoPlayBackViewController::VideoEventCallBackChannel(int channel, int state, const NSDictionary& msg) {
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    PlistValue code = msg.count("code") ? msg.at("code") : PlistValue();
    const unsigned connection = _connection.load();
    dispatch_async(dispatch_get_main_queue(), [weak, channel, state, code, connection] {
        auto page = weak.lock();
        // Another window's events (a live page still running) are not this page's, and a stopped connection's
        // late ones are not the current one's: left for the album, the page must still reload on its return.
        if (!page || channel != kPageWindow || connection != page->_connection.load()) return;
        const auto& window = page->_previewView;
        switch (state) {
        case 0: case 12: case 13: case 14: return;
        case 1:
            window->setVideoStatus(2);
            window->setIsShowVideoView(2);
            window->setLoadingNumberValue(30, "tvm_secrity_connect");
            return;
        case 2: case 3: case 4:
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            page->connectFailMessage(SAVideoTool::getConnectDetailCode(code));
            return;
        case 5:
            page->releaseRecordAndAudio();
            page->resetSpeedLabels();
            page->isRecordOver = true;
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            page->playBtnStatus(true);
            window->showSingleLabel(playbackPageText("tvm_back_end"));
            page->coverLastPicture();
            window->setVideoStatus(5);
            window->setIsShowVideoView(5);
            return;
        case 6:
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            page->connectFail();
            return;
        case 7: window->setLoadingNumberValue(60, "tvm_secrity_connect"); return;
        case 9: {
            if (page->lastDate) pageSdk()->playBackStepChannel(kPageWindow, seekText(*page->lastDate));
            // The picture plays: the connecting indicator and the saved picture over it go.
            window->stopConnectTimer();
            window->areaStopTimerAndProgress();
            window->hiddenSceneImage();
            window->setVideoStatus(3);
            window->setIsShowVideoView(3);
            page->playBtnStatus(false);
            page->configVideoPrivacyView();
            page->chenNetworkState();
            cancelTimer(page->_allowTimer);
            page->_allowTimer = NSTimer::scheduledTimerWithTimeInterval(kHoldAfterPlay, false, [weak](NSTimer&) {
                if (auto again = weak.lock()) again->afterAllowScrollView();
            });
            return;
        }
        case 10:
            page->isOpenPrivacy = true;
            page->configVideoPrivacyView();
            return;
        default: page->connectFail(); return;
        }
    });
}

std::string SAVideoPlayBackViewController::reportedPosition(const NSDictionary& info) {
    const auto model = mj_objectWithKeyValues<SAVideoTimeInfoModel>(PlistValue(info));
    return model && model->result ? model->result->time_pos : std::string();
}

void SAVideoPlayBackViewController::playBackTimeInfoChannel(int channel, const NSDictionary& info) {
    if (channel != kPageWindow) return;
    std::string position = reportedPosition(info);
    if (position.empty()) return;
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    dispatch_async(dispatch_get_main_queue(), [weak, position]() mutable {
        auto page = weak.lock();
        if (!page) return;
        page->currentTimeString = SAVideoTool::getTZtimeBeforeTen(position);
        page->scrollViewTimeString = SAVideoTool::getTZCurrentTime(position);
        page->judgeCurrentDownStatus();
        if (page->slidersHeld()) return;
        // The sliders never pass the end of the shown day.
        const std::string dayEnd = pageDayOf(page->currentDate.value_or(NSDate::date())) + "235959";
        if (SAVideoTool::getTZSimpleCurrentTime(position) > dayEnd)
            position = SATimeSliderTools::formatTime(dayEnd, "yyyyMMddHHmmss", kPlaybackPositionFormat);
        // The report carries its own offset and is read as it stands, as the records are read in the phone's
        // zone: a detour through Shanghai's wall time put the rulers hours ahead on a phone outside UTC+8.
        const auto date = SATimeSliderTools::dateformString(position, kPlaybackPositionFormat);
        if (!date) return;
        page->bottomBoxView->setCurrentTime(date);
        page->videoLanPanlView->setCurrentTime(date);
    });
}

void SAVideoPlayBackViewController::connectFail() { connectFailMessage(playbackPageText("tvm_back_fail")); }

void SAVideoPlayBackViewController::connectFailMessage(const std::string& text) {
    releaseRecordAndAudio();
    resetSpeedLabels();
    _previewView->showSingleLabel(text);
    coverLastPicture();
    _previewView->setVideoStatus(5);
    _previewView->setIsShowVideoView(5);
    playBtnStatus(true);
}

void SAVideoPlayBackViewController::coverLastPicture() {
    // The player leaves its last picture in the window; the stopped window's text would be written over the
    // picture's own texts (its clock), unreadable, so the window goes black behind it.
    if (const auto& video = _previewView->videoView()) video->layer()->setContents(nullptr);
}

void SAVideoPlayBackViewController::resetConnectPlayBackVideo() { reloadDay(currentDate.value_or(NSDate::date()), false); }

// ---- Seeking ----

void SAVideoPlayBackViewController::holdSliders(bool held) {
    bottomBoxView->sliderStandView()->setIsTimeDragging(held);
    videoLanPanlView->sliderView()->setIsTimeDragging(held);
}

bool SAVideoPlayBackViewController::slidersHeld() const {
    return bottomBoxView->isTimeDragging() || videoLanPanlView->isTimeDragging();
}

namespace {

// What every seek does once the views are moved: a step after the slider settles while playing, a reload
// that plays from the time while stopped.
void seekTo(SAVideoPlayBackViewController& page, const NSDate& time, std::shared_ptr<NSTimer>& stepTimer,
            std::shared_ptr<NSTimer>& allowTimer, const std::function<void()>& step) {
    const int status = page.previewView()->videoStatus();
    if (status == 3) {
        page.stepTimeString = seekText(time);
        if (stepTimer) stepTimer->invalidate();
        if (allowTimer) allowTimer->invalidate();
        allowTimer.reset();
        stepTimer = NSTimer::scheduledTimerWithTimeInterval(kSeekWait, false, [step](NSTimer&) { step(); });
    } else if (status == 5) {
        page.scrollViewDate = time;
        page.reloadDay(page.currentDate.value_or(NSDate::date()), true);
    }
}

}  // namespace

void SAVideoPlayBackViewController::timeSliderSelectedTime(const std::optional<NSDate>& date) {
    if (!date) return;
    lastDate = date;
    bottomBoxView->setCurrentTime(date);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    seekTo(*this, *date, _stepTimer, _allowTimer, [weak] { if (auto page = weak.lock()) page->afterPlayBackStepMethod(); });
}

void SAVideoPlayBackViewController::timeSliderStandSelectedTime(const std::optional<NSDate>& date) {
    if (!date) return;
    lastDate = date;
    videoLanPanlView->setCurrentTime(date);
    bottomBoxView->onlySetRightViewOffsetForDate(*date);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    seekTo(*this, *date, _stepTimer, _allowTimer, [weak] { if (auto page = weak.lock()) page->afterPlayBackStepMethod(); });
}

void SAVideoPlayBackViewController::timeSliderStandVideoBoxSelectedTime(const NSDate& date) {
    lastDate = date;
    videoLanPanlView->setCurrentTime(date);
    bottomBoxView->rightSetContentLabelText(date);
    bottomBoxView->sliderStandView()->onlySetOffsetDate(date);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    seekTo(*this, date, _stepTimer, _allowTimer, [weak] { if (auto page = weak.lock()) page->afterPlayBackStepMethod(); });
}

void SAVideoPlayBackViewController::timeSliderStandVideoBoxClickFileModel(const SAVideoRecordFileModel::Ptr& model) {
    if (!model) return;
    const auto time = model->startDate();
    if (!time) return;
    lastDate = time;
    holdSliders(true);
    bottomBoxView->rightSetContentLabelText(time);
    bottomBoxView->onlySetRightViewOffsetForDate(*time);
    bottomBoxView->sliderStandView()->onlySetOffsetDate(time);
    videoLanPanlView->setCurrentTime(time);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    seekTo(*this, *time, _stepTimer, _allowTimer, [weak] { if (auto page = weak.lock()) page->afterPlayBackStepMethod(); });
}

void SAVideoPlayBackViewController::afterPlayBackStepMethod() {
    _stepTimer.reset();
    if (_previewView->videoStatus() == 3) {
        releaseRecordAndAudio();
        pageSdk()->playBackStepChannel(kPageWindow, stepTimeString);
        playBtnStatus(false);
    }
    cancelTimer(_allowTimer);
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    _allowTimer = NSTimer::scheduledTimerWithTimeInterval(kHoldAfterSeek, false, [weak](NSTimer&) {
        if (auto page = weak.lock()) page->afterAllowScrollView();
    });
}

void SAVideoPlayBackViewController::afterAllowScrollView() {
    _allowTimer.reset();
    holdSliders(false);
}
