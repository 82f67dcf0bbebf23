#include "playback/SAAPFirstPlayBackController.h"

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
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAHotspotTools.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAApVideoPreviewController.h"
#include "live/SAVideoPrivacyShowView.h"
#include "playback/SANimbravaPlackFileManger.h"
#include "playback/SAPlayBackListController.h"
#include "playback/SASANimbravaPlayBackDatesModel.h"

namespace {

std::string L(const char* key) { return NSLocalizedString(key, ""); }

constexpr const char* kRecordTime = "yyyy-MM-dd'T'HH:mm:ss.SSSZ";

// Whether any record of a reply reads and lies in the span, or none reads at all (then it cannot tell).
bool touchesSpan(const PlistValue& data, const std::array<std::string, 2>& span) {
    const auto from = SANimbravaPlackFileManger::dateFromString(span[0]);
    const auto to = SANimbravaPlackFileManger::dateFromString(span[1]);
    const PlistValue& records = data["result"]["records"];
    if (!from || !to || !records.isArray()) return true;
    bool anyRead = false;
    for (const auto& record : records.arrayValue()) {
        const auto begin = SANimbravaPlackFileManger::dateFromString(record["begin_time"].stringValue());
        const auto end = SANimbravaPlackFileManger::dateFromString(record["end_time"].stringValue());
        if (!begin || !end) continue;
        anyRead = true;
        if (*begin <= *to && *end >= *from) return true;
    }
    return !anyRead;
}

}  // namespace

SAAPFirstPlayBackController::~SAAPFirstPlayBackController() { NSNotificationCenter::defaultCenter()->removeObserver(this); }

// ---- Lifecycle ----

void SAAPFirstPlayBackController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    if (channelModel) setTitle(channelModel->mName());
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setConnectDelegate(self<SAAPFirstPlayBackController>());
    sdk->setPlayBackCallBackDelegate(self<SAAPFirstPlayBackController>());
    nlocalChannel = kLocalChannel;
    _playIndex = 0;
    setUI();
    addObserve();
}

void SAAPFirstPlayBackController::setUI() {
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    previewView = NSAlloc<SAVideoView>();
    previewView->initWithFrame(CGRectMake(0, 0, width, width * 9 / 16));
    previewView->setNLocalChannelNumber(kLocalChannel);
    previewView->setCurrentWindowNumber(1);
    previewView->setAccessibilityIdentifier("hotspotFileVideo");
    view()->addSubview(previewView);

    privacyView = NSAlloc<SAVideoPrivacyShowView>();
    privacyView->initWithFrame(CGRectMake(10, 10, 120, 24));
    privacyView->setHidden(true);
    previewView->addSubview(privacyView);

    CGFloat y = CGRectGetMaxY(previewView->frame());
    videoSlider = NSAlloc<SAPlayBackVideoSlider>();
    videoSlider->initWithFrame(CGRectMake(15, y + 8, width - 30, 30));
    videoSlider->setMinimumTrackTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    videoSlider->setMaximumTrackTintColor(LVColor::lv_colorWithHexString("#D8D8D8"));
    videoSlider->setThumbTintColor(LVColor::lv_colorWithHexString("#46B2FF"));
    videoSlider->delegate = std::static_pointer_cast<BackSliderDelegate>(self<SAAPFirstPlayBackController>());
    videoSlider->setUserInteractionEnabled(false);
    view()->addSubview(videoSlider);
    y = CGRectGetMaxY(videoSlider->frame());

    dateHeaderView = NSNew<SAPBVideoDateHeaderView>();
    dateHeaderView->setFrame(CGRectMake(0, y + 4, width, 44));
    dateHeaderView->btnHidden();
    dateHeaderView->setCurrentDate(NSDate::date());
    dateHeaderView->setVideoRecordCount(0);
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    dateHeaderView->pbVideoDateHeaderForDayBlock = [weak](const NSDate& day) {
        if (auto page = weak.lock()) page->changeDay(day);
    };
    dateHeaderView->pbVideoDateHeaderBlock = [weak](NSInteger code) {
        auto page = weak.lock();
        if (!page || code != 1) return;
        page->getVideoRecordMaskWithDate(page->currentDate.value_or(NSDate::date()));
    };
    view()->addSubview(dateHeaderView);
    y = CGRectGetMaxY(dateHeaderView->frame());

    const auto button = [&](const char* image, const char* selected, CGFloat x, void (SAAPFirstPlayBackController::*action)()) {
        auto made = UIButton::buttonWithType(UIButtonTypeCustom);
        if (*image) made->setImage(UIImage::imageNamed(image), UIControlStateNormal);
        if (selected) made->setImage(UIImage::imageNamed(selected), UIControlStateSelected);
        made->setFrame(CGRectMake(x, y + 16, 44, 44));
        made->addTarget(nullptr, [weak, action](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) ((*page).*action)();
        }, UIControlEventTouchUpInside);
        view()->addSubview(made);
        return made;
    };
    playBtn = button("pb_video_pause", "pb_video_play", width / 2 - 60, &SAAPFirstPlayBackController::playButtonDidClicked);
    playBtn->setEnabled(false);
    playBtn->setAccessibilityIdentifier("hotspotFilePlay");
    listBtn = button("", nullptr, width / 2 + 16, &SAAPFirstPlayBackController::showFileList);
    listBtn->setFrame(CGRectMake(width / 2 + 16, y + 16, 100, 44));
    listBtn->setTitle(L("tvm_record_file_list"), UIControlStateNormal);
    listBtn->setTitleColor(LVColor::lv_colorWithHexString("#46B2FF"), UIControlStateNormal);
    listBtn->setAccessibilityIdentifier("hotspotFileList");
    videoSlider->setAccessibilityIdentifier("hotspotFileSlider");

    currentDate = NSDate::date();
    previewView->setLoadingNumberValue(fromeRorozeda2Num, L("tvm_secrity_connect"));
    const auto span = transForRfcTimeWithDate(*currentDate);
    requestForPlayBackListWithStartTime(span[0], span[1]);
}

void SAAPFirstPlayBackController::addObserve() {
    auto centre = NSNotificationCenter::defaultCenter();
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    const std::weak_ptr<NSObject> observer = self<NSObject>();
    const auto on = [&](const char* name, void (SAAPFirstPlayBackController::*handler)()) {
        centre->addObserver(observer, [weak, handler](const NSNotification&) {
            if (auto page = weak.lock()) ((*page).*handler)();
        }, name, nullptr);
    };
    on("WillEnterForeground", &SAAPFirstPlayBackController::enterForeground);
    on("didEnterBackGround", &SAAPFirstPlayBackController::enterBackGround);
}

void SAAPFirstPlayBackController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (previewView && previewView->videoStatus() == 5 && hasRecord) {
        previewView->setLoadingNumberValue(0, L("tvm_secrity_connect"));
        startPlayVideoWithFileIndex(_playIndex);
    }
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
}

void SAAPFirstPlayBackController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
}

void SAAPFirstPlayBackController::enterBackGround() {
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
}

void SAAPFirstPlayBackController::enterForeground() {
    if (SAVideoTool::getCurrentViewController().get() != this) return;
    previewView->setLoadingNumberValue(30, L("tvm_secrity_connect"));
    startPlayVideoWithFileIndex(_playIndex);
}

bool SAAPFirstPlayBackController::isVisiblePage() const { return SAVideoTool::getCurrentViewController().get() == this; }

void SAAPFirstPlayBackController::back() {
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

// ---- Connection and events ----

std::string SAAPFirstPlayBackController::hotspotConnectInfo() const {
    return SAApVideoPreviewController::hotspotConnectInfo(channelModel ? channelModel->devicePwd : std::string(),
                                                          channelModel ? channelModel->accessProtocol : std::string());
}

bool SAAPFirstPlayBackController::judgeCurrentWifiName() {
    const std::string serial = channelModel && !channelModel->deviceSn.empty() ? channelModel->deviceSn : devideSn;
    if (SAHotspotTools::isOnHotspotOfDevice(serial)) return true;
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    previewView->areaStopTimerAndProgress();
    previewView->showSingleLabel(L("ap_config_wifi_change_tip"));
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    playButtonsPaused(true);
    return false;
}

void SAAPFirstPlayBackController::resetConnectPlayBackVideo() { startPlayVideoWithFileIndex(_playIndex); }

void SAAPFirstPlayBackController::playButtonsPaused(bool paused) { playBtn->setSelected(paused); }

void SAAPFirstPlayBackController::VideoEventCallBackChannel(int, int state, const NSDictionary& msg) {
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    dispatch_async(dispatch_get_main_queue(), [weak, state, msg] {
        auto page = weak.lock();
        if (!page) return;
        const PlistValue message(msg);
        switch (state) {
        case 0: case 12: case 13: case 14: return;
        case 1:
            page->previewView->setVideoStatus(2);
            page->previewView->setIsShowVideoView(2);
            page->previewView->setLoadingNumberValue(30, L("tvm_secrity_connect"));
            return;
        case 2: case 3: case 4:
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            page->connectFailMessage(SAVideoTool::getConnectDetailCode(message["code"]));
            return;
        case 5:
            page->isRecordOver = true;
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            if (page->previewView->isAudioing()) {
                page->previewView->setIsAudioing(false);
                QZSPlayerSDK::shareInstanceSDK()->playerControlSoundChannel(kLocalChannel, false);
            }
            page->playButtonsPaused(true);
            page->previewView->areaStopTimerAndProgress();
            page->previewView->showSingleLabel(L("tvm_back_end"));
            page->previewView->setVideoStatus(5);
            page->previewView->setIsShowVideoView(5);
            return;
        case 6:
            page->isOpenPrivacy = false;
            page->configVideoPrivacyView();
            page->connectFailMessage("");
            QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
            page->playNextFile();
            return;
        case 7: page->previewView->setLoadingNumberValue(60, L("tvm_secrity_connect")); return;
        case 9:
            page->previewView->stopConnectTimer();
            page->previewView->areaStopTimerAndProgress();
            page->previewView->setVideoStatus(3);
            page->previewView->setIsShowVideoView(3);
            page->playButtonsPaused(false);
            page->configVideoPrivacyView();
            return;
        case 10:
            page->isOpenPrivacy = true;
            page->configVideoPrivacyView();
            return;
        default: page->connectFailMessage(""); return;
        }
    });
}

void SAAPFirstPlayBackController::connectFailMessage(const std::string& text) {
    previewView->areaStopTimerAndProgress();
    previewView->showSingleLabel(text.empty() ? L("tvm_back_fail") : text);
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    playButtonsPaused(true);
}

void SAAPFirstPlayBackController::configVideoPrivacyView() {
    privacyView->setHidden(!(isOpenPrivacy && previewView->videoStatus() == 3));
}

// ---- Record list ----

std::array<std::string, 2> SAAPFirstPlayBackController::transForRfcTimeWithDate(const NSDate& date) {
    const std::string start = SANimbravaPlackFileManger::playTimeStr(SATimeSliderTools::zeroOfDate(date));
    const std::string end = start.substr(0, 8) + "235959";
    return {SATimeSliderTools::formatTime(start, "yyyyMMddHHmmss", kRecordTime),
            SATimeSliderTools::formatTime(end, "yyyyMMddHHmmss", kRecordTime)};
}

void SAAPFirstPlayBackController::requestForPlayBackListWithStartTime(const std::string& start, const std::string& end) {
    if (!judgeCurrentWifiName()) return;
    infoJsonString = hotspotConnectInfo();
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setConnectDelegate(self<SAAPFirstPlayBackController>());
    ++_listSent;
    _requestedSpan = {start, end};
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
    ++_listAnswered;
    // A reply while a newer request is on its way, or one of records of another day, is an earlier day's.
    if (_listAnswered < _listSent || (data.isDictionary() && !touchesSpan(data, _requestedSpan))) return;
    _listAnswered = _listSent;
    STProgressHUD::dismiss();
    if (!data.isDictionary()) return noReply();
    dataModel = mj_objectWithKeyValues<SANimbravaPlaybackFileModel>(data);
    if (dataModel && dataModel->result && !dataModel->result->records.empty()) recordsFound();
    else noRecord();
}

void SAAPFirstPlayBackController::recordsFound() {
    auto& records = dataModel->result->records;
    const auto& first = *records.front();
    // A first file begun the day before is not the day's.
    if (first.begin_time.substr(0, 10) != first.end_time.substr(0, 10)) records.erase(records.begin());
    if (records.empty()) return noRecord();
    videoSlider->setUserInteractionEnabled(true);
    dateHeaderView->setCurrentDate(currentDate);
    dateHeaderView->setVideoRecordCount(NSInteger(records.size()));
    _playIndex = 0;
    hasRecord = true;
    playBtn->setEnabled(true);
    startPlayVideoWithFileIndex(0);
}

void SAAPFirstPlayBackController::noRecord() {
    dateHeaderView->setCurrentDate(currentDate);
    dateHeaderView->setVideoRecordCount(0);
    QZSPlayerSDK::shareInstanceSDK()->disconnect(kLocalChannel);
    videoSlider->setUserInteractionEnabled(false);
    videoSlider->setValue(0);
    previewView->setVideoStatus(5);
    previewView->setIsShowVideoView(5);
    previewView->areaStopTimerAndProgress();
    previewView->otherBackShowSingleLabel(L("tvm_no_record"), true);
    playBtn->setEnabled(false);
    hasRecord = false;
    playButtonsPaused(true);
}

void SAAPFirstPlayBackController::noReply() {
    noRecord();
    // No file of the day before may be started from here.
    if (dataModel && dataModel->result) dataModel->result->records.clear();
}

void SAAPFirstPlayBackController::startPlayVideoWithFileIndex(NSInteger index) {
    rateString = "1x";
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setConnectDelegate(self<SAAPFirstPlayBackController>());
    sdk->setPlayBackCallBackDelegate(self<SAAPFirstPlayBackController>());
    sdk->disconnect(kLocalChannel);
    const auto* records = dataModel && dataModel->result ? &dataModel->result->records : nullptr;
    if (!records || records->empty()) return noRecord();
    if (index < 0 || size_t(index) >= records->size()) return;
    if (!judgeCurrentWifiName()) return;
    _playIndex = index;
    const auto record = (*records)[size_t(index)];
    if (record->file_path.empty()) return;
    ++_fileStarts;
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    const std::string path = record->file_path;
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
    if (size_t(_playIndex) >= count) {
        previewView->areaStopTimerAndProgress();
        previewView->showSingleLabel(L("msg_video_connect_state3"));
        _playIndex = 0;
        return;
    }
    previewView->setLoadingNumberValue(0, L("tvm_secrity_connect"));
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
        page->videoSlider->setMaximumValue(float(model->result->duration_time));
        page->videoSlider->setValue(float(model->result->past_time), true);
    });
}

void SAAPFirstPlayBackController::sliderValueChange(const SAPlayBackVideoSlider::Ptr& slider) {
    slider->isSliding = false;
    QZSPlayerSDK::shareInstanceSDK()->localPlayBackStepChannel(kLocalChannel, double(int64_t(slider->value())));
}

// ---- Days and months ----

void SAAPFirstPlayBackController::changeDay(const NSDate& date) {
    currentDate = date;
    dateHeaderView->setCurrentDate(date);
    dateHeaderView->setVideoRecordCount(0);
    previewView->setLoadingNumberValue(0, L("tvm_secrity_connect"));
    const auto span = transForRfcTimeWithDate(date);
    requestForPlayBackListWithStartTime(span[0], span[1]);
}

void SAAPFirstPlayBackController::getVideoRecordMaskWithDate(const NSDate& date) {
    const auto& channel = channelModel;
    if (!channel || channel->accessProtocol == "REDERIRE1") return;
    if (!judgeCurrentWifiName()) return;
    STProgressHUD::show();
    const std::string first = SANimbravaPlackFileManger::playTimeStr(SATimeSliderTools::zeroOfDate(LVDate::lv_getMonthFirstDeteWithDate(date)));
    const std::string last = SANimbravaPlackFileManger::playTimeStr(LVDate::lv_getMonthLastDayWithDate(date)).substr(0, 8) + "235959";
    const std::string begin = SATimeSliderTools::formatTime(first, "yyyyMMddHHmmss", kRecordTime);
    const std::string end = SATimeSliderTools::formatTime(last, "yyyyMMddHHmmss", kRecordTime);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    sdk->setPlayBackCallBackDelegate(self<SAAPFirstPlayBackController>());
    currentMonth = date;
    ++_monthSent;
    const std::string info = infoJsonString.empty() ? hotspotConnectInfo() : infoJsonString;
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
    _monthAnswered = _monthSent;
    STProgressHUD::dismiss();
    const auto model = mj_objectWithKeyValues<SASANimbravaPlayBackDatesModel>(data);
    timeBitmap = model && model->error && model->result && model->error->errorcode() == "1000"
                     ? model->result->getTimeMapWithDate(currentMonth)
                     : std::string();
}

// ---- Controls ----

void SAAPFirstPlayBackController::playButtonDidClicked() {
    if (!hasRecord) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    if (previewView->videoStatus() != 3) {
        if (isRecordOver || previewView->videoStatus() == 5) startPlayVideoWithFileIndex(_playIndex);
        return;
    }
    const bool pause = !playBtn->isSelected();
    sdk->playBackPauseChannel(kLocalChannel, pause);
    playButtonsPaused(pause);
}

std::string SAAPFirstPlayBackController::listTimeOf(const SANimbravaPlaybackFile_Records_Model& record) {
    if (!record.listTimeStr.empty()) return record.listTimeStr;
    const std::string local = SAVideoTool::getTZCurrentTime(record.begin_time);
    // "yyyy-MM-dd HH:mm:ss": the time from character 11; anything else shows no time.
    return local.size() == 19 && local[10] == ' ' ? local.substr(11) : std::string();
}

void SAAPFirstPlayBackController::showFileList() {
    if (previewView->videoStatus() != 3 || !dataModel || !dataModel->result) return;
    auto list = NSNew<SAPlayBackListController>();
    list->setChannelModel(channelModel);
    list->setInfoJsonString(infoJsonString);
    const std::weak_ptr<SAAPFirstPlayBackController> weak = self<SAAPFirstPlayBackController>();
    list->setCallBack([weak](const SANimbravaPlaybackFile_Records_Model::Ptr&, NSInteger row) {
        auto page = weak.lock();
        if (!page) return;
        page->_playIndex = row;
        page->previewView->setLoadingNumberValue(0, L("tvm_secrity_connect"));
        page->startPlayVideoWithFileIndex(row);
    });
    for (const auto& record : dataModel->result->records) record->listTimeStr = listTimeOf(*record);
    list->loadData(dataModel->result->records);
    if (auto navigation = navigationController()) navigation->pushViewController(list, true);
}
