// The cloud-protocol playback page: its source, the day's records and the month's record days from the device
// service, the day's playback address in window 1, the player's events and positions, and seeking from both
// sliders. Replies are applied only while they still belong to the latest load of the shown day and source.
#include "timeline/SAVideoPlayBackViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UINavigationController.h"
#include "cloud/SACloudStorageController.h"
#include "cloud/SACloudTipView.h"
#include "common/categories/NSObject+Property.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAPageNotices.h"
#include "common/tools/SATimeSliderTools.h"
#include "home/SAChannelModel.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAPBVideoRequest.h"
#include "playback/SAPlaybackPageEvents.h"
#include "playback/SAVideoTimeInfoModel.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

constexpr double kSeekWait = 1;        // a seek waits for the slider to settle
constexpr double kHoldAfterSeek = 3;   // the sliders stay where the user left them while the seek lands
constexpr double kHoldAfterPlay = 4;   // and after playback starts
constexpr int kPageWindow = 1;             // the page always plays in the SDK's window 1

std::string playbackPageText(const char* key) { return NSLocalizedString(key, ""); }
std::string pageDayOf(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyyMMdd"); }
std::string seekText(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyy-MM-dd'T'HH:mm:ssXXX"); }
QZSPlayerSDK::Ptr pageSdk() { return QZSPlayerSDK::shareInstanceSDK(); }

}  // namespace

SAVideoPlayBackViewController::~SAVideoPlayBackViewController() {
    // The fade and the pop-up's hiding hold the page weakly: nothing to cancel here, where the run loop may
    // already be gone at exit.
    cancelTimer(_stepTimer);
    cancelTimer(_allowTimer);
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

void SAVideoPlayBackViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto device = UIDevice::currentDevice();
    if (!device->isGeneratingDeviceOrientationNotifications()) device->beginGeneratingDeviceOrientationNotifications();
    if (channelModel) setTitle(channelModel->mName());
    autoLand = true;
    Property::setDelegateLockScreenTurn(*this, true);
    isShowPanel = true;
    auto player = pageSdk();
    player->setConnectDelegate(weakAs<ConnectDelegate>());
    player->setPlayBackCallBackDelegate(weakAs<PlayBackCallBackDelegate>());
    nlocalChannel = kPageWindow;
    // The page opens in portrait; the snapshot and download code read the orientation from here.
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setBool(false, "GYLand");
    defaults->synchronize();
    setNavi();
    setUI();
    _previewView->setNLocalChannelNumber(kPageWindow);
    _previewView->setChannelModel(std::dynamic_pointer_cast<SAChannelModel>(channelModel));

    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    dateHeaderView->pbVideoDateHeaderBlock = [weak](NSInteger type) {
        if (auto page = weak.lock()) page->dateHeaderTapped(type);
    };
    dateHeaderView->pbVideoDateHeaderForDayBlock = [weak](const NSDate& day) {
        if (auto page = weak.lock()) page->dateHeaderDayChanged(day);
    };
    setUpSource();
    as_delayControlView(3, true);
    addObserve();
}

void SAVideoPlayBackViewController::addObserve() {
    SAPageNotices::observe(self<SAVideoPlayBackViewController>(),
                           {{SANotificationNetworkWWAN, &SAVideoPlayBackViewController::chenNetworkState},
                            {SANotificationWillEnterForeground, &SAVideoPlayBackViewController::enterForeground},
                            {SANotificationDidEnterBackGround, &SAVideoPlayBackViewController::enterBackGround},
                            {SANotificationCloudStorageBuySuccess, &SAVideoPlayBackViewController::getDeviceCloudState}});
}

void SAVideoPlayBackViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // A locked landscape page comes back in landscape.
    if (lanLeftView && lanLeftView->topBtn()->isSelected())
        SAPlaybackPageEvents::turnThroughLock(*this, autoLand, &SAVideoPlayBackViewController::landscapeButtonDidClick);
    // Back from a page that stopped playback: the page takes the player's events again and reloads.
    if (_previewView && _previewView->videoStatus() == 5 && !isFirstNoData && !showsNoPermission) {
        _previewView->setLoadingNumberValue(0, "tvm_secrity_connect");
        pageSdk()->setConnectDelegate(weakAs<ConnectDelegate>());
        pageSdk()->setPlayBackCallBackDelegate(weakAs<PlayBackCallBackDelegate>());
        reloadDay(currentDate.value_or(NSDate::date()), true);
    }
    isFirstNoData = false;
    UIApplication::sharedApplication()->setIdleTimerDisabled(true);
    showVideoPlayBackGuide();
}

void SAVideoPlayBackViewController::viewDidAppear(bool animated) {
    SABaseViewController::viewDidAppear(animated);
    if (verticalCenter.x == 0 && verticalCenter.y == 0)
        if (auto download = portraitButton(SAPBVideoControlView::kDownloadTag)) verticalCenter = download->center();
}

void SAVideoPlayBackViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    hideCaptureViewMethod();
    cancelTimer(_stepTimer);
    cancelTimer(_allowTimer);
    UIApplication::sharedApplication()->setIdleTimerDisabled(false);
    if (navigationController() && !isMovingFromParentViewController()) return;
    if (_fadeTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_fadeTask);
    _fadeTask = 0;
    ++_generation;
    disconnectWindow();
    STProgressHUD::dismiss();
}

void SAVideoPlayBackViewController::cancelTimer(std::shared_ptr<NSTimer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

// ---- Sources ----

bool SAVideoPlayBackViewController::cloudAvailable() const {
    return isSupportCloudBack && channelModel && SADeviceBaseModel::hasAbility(channelModel->ability, "cloudstorage");
}

bool SAVideoPlayBackViewController::localAvailable() const {
    return isSupportLocalBack && channelModel && SADeviceBaseModel::hasAbility(channelModel->ability, "localstorage");
}

bool SAVideoPlayBackViewController::isShared() const { return channelModel && channelModel->shareType == "SHARED"; }

bool SAVideoPlayBackViewController::currentSourceIsCloud() const { return dateHeaderView && dateHeaderView->getCloudStatus(); }

void SAVideoPlayBackViewController::setUpSource() {
    const bool cloud = cloudAvailable(), local = localAvailable();
    const NSDate day = currentDate.value_or(NSDate::date());
    dateHeaderView->setCurrentDate(day);
    calendarView->setCurrentDate(day);
    if (!cloud && !local) {
        // Nothing this user may play here: say so and ask nothing.
        dateHeaderView->setCloudStatus(true);
        showNoPermission();
        return;
    }
    if (cloud && !local) dateHeaderView->changeBtnFrameOnlyCloud(true);
    else if (!cloud && local) dateHeaderView->changeBtnFrameOnlyCloud(false);
    else dateHeaderView->recoveryBtnFrame();
    if (isFromHome) {
        dateHeaderView->setCloudStatus(cloud);
        reloadDay(day, false);
        return;
    }
    // From live view: its source, when this user may play it; its list as it handed it over.
    dateHeaderView->setCloudStatus(isCloud ? cloud : !local);
    std::vector<SAVideoRecordFileModel::Ptr> handed = dataSource;
    SAVideoRecordFileModel::cleanDayList(handed, pageDayOf(day));
    dataSource = std::move(handed);
    if (!dataSource.empty()) {
        if (!currentFileModel) currentFileModel = dataSource.back();
        lastDate = currentFileModel->startDate();
        bottomBoxView->setHisBlockArray(dataSource);
        bottomBoxView->setCurrentTime(lastDate);
        videoLanPanlView->setHisBlockArray(dataSource);
        videoLanPanlView->setCurrentTime(lastDate);
        showBuyCloudView();
        const std::string endDay = currentFileModel->endTime.substr(0, 8);
        getVideoUrlWithStartTime(endDay + "000000", endDay + "235959");
        if (lastDate) bottomBoxView->onlySetRightViewOffsetForDate(*lastDate);
    } else {
        isFirstNoData = true;
        emptyTheSliders();
        showNoRecordOnWindow();
        playBtnStatus(true);
        if (!currentSourceIsCloud() && !isShared()) getDeviceStorageRequestDate(NSDate::date(), true);
        noRecordTimeScrollView();
        showBuyCloudView();
    }
    dateHeaderView->setVideoRecordCount(NSInteger(dataSource.size()));
    calendarView->setBitMap(timeBitmap);
}

void SAVideoPlayBackViewController::showNoPermission() {
    showsNoPermission = true;
    ++_generation;
    dataSource.clear();
    emptyTheSliders();
    _previewView->setVideoStatus(5);
    _previewView->setIsShowVideoView(5);
    _previewView->otherBackShowSingleLabel(playbackPageText("tvm_no_power"), false);
    dateHeaderView->setVideoRecordCount(0);
    playBtnStatus(true);
    STProgressHUD::dismiss();
}

SAVideoPlayBackViewController::ListRequest SAVideoPlayBackViewController::currentRequest() const {
    return {_generation, currentSourceIsCloud(), pageDayOf(currentDate.value_or(NSDate::date()))};
}

bool SAVideoPlayBackViewController::requestIsCurrent(const ListRequest& request) const {
    const ListRequest now = currentRequest();
    return now.generation == request.generation && now.cloud == request.cloud && now.day == request.day;
}

// ---- Days and lists ----

void SAVideoPlayBackViewController::reloadDay(const NSDate& date, bool isScro) {
    if (showsNoPermission) return;
    // A source the user may not play is never asked.
    if (currentSourceIsCloud() ? !cloudAvailable() : !localAvailable()) {
        currentDate = date;
        showNoPermission();
        return;
    }
    if (!currentSourceIsCloud() && !isShared()) getDeviceStorageRequestDate(date, isScro);
    else getVideoRecordListWithDate(date, 1, isScro);
}

void SAVideoPlayBackViewController::getDeviceStorageRequestDate(const NSDate& date, bool isScro) {
    isRecordOver = false;
    currentDate = date;
    ++_generation;
    const ListRequest request = currentRequest();
    STProgressHUD::show();
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    SAHomeModuleRequest::getDeviceStorageWithParame(
        NSDictionary{{"deviceSn", channelModel ? channelModel->deviceSn : devideSn}},
        [weak, request, date, isScro](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || !page->requestIsCurrent(request)) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (base && base->code() == 1000 && base->data().isArray() && base->data().count() > 0)
                page->getVideoRecordListWithDate(date, 1, isScro);
            else
                page->noRecordState(date, base && base->code() == 1000 && base->data().isArray());
        },
        [weak, request, date](const Task&, const NSError&) {
            auto page = weak.lock();
            if (page && page->requestIsCurrent(request)) page->noRecordState(date, false);
        });
}

void SAVideoPlayBackViewController::getVideoRecordListWithDate(const NSDate& date, int page, bool isScro) {
    isRecordOver = false;
    bottomBoxView->setNoAbility(false);
    currentDate = date;
    if (page <= 1) {
        page = 1;
        resetSpeedLabels();
        ++_generation;
        disconnectWindow();
        _previewView->setVideoStatus(0);
        _previewView->setLoadingNumberValue(0, "tvm_secrity_connect");
    }
    const ListRequest request = currentRequest();
    NSDictionary params{{"deviceSn", devideSn},
                        {"channelId", channelId},
                        {"pageStart", page},
                        {"pageSize", SAVideoRecordFileModel::kRecordPageSize},
                        {"startTime", request.day + "000000"},
                        {"endTime", request.day + "235959"}};
    STProgressHUD::show();
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    SAPBVideoRequest::getDeviceLocalRecordVideosWithParame(
        params, request.cloud,
        [weak, request, date, page, isScro](const Task&, const PlistValue& reply) {
            auto self = weak.lock();
            if (!self || !self->requestIsCurrent(request)) return;
            STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (base) self->bottomBoxView->setNoAbility(base->code() == 3008);
            if (!base || base->code() != 1000) {
                self->failedList(base ? SAVideoTool::getServeceDetailCode(PlistValue(base->code())) : "",
                                 base && base->code() == 3004);
                return;
            }
            if (base->data().isDictionary()) {
                const PlistValue& items = base->data()["items"];
                auto records = mj_objectArrayWithKeyValuesArray<SAVideoRecordFileModel>(items);
                if (page == 1) self->dataSource.clear();
                self->dataSource.insert(self->dataSource.end(), records.begin(), records.end());
                // A full page asks for the next, up to the bound: a service answering full pages forever ends
                // with what came.
                if (items.count() == NSUInteger(SAVideoRecordFileModel::kRecordPageSize) &&
                    page < SAVideoRecordFileModel::kMaxRecordPages) {
                    self->getVideoRecordListWithDate(date, page + 1, isScro);
                    return;
                }
                SAVideoRecordFileModel::cleanDayList(self->dataSource, request.day);
            }
            dispatch_async(dispatch_get_main_queue(), [weak, request, isScro] {
                auto again = weak.lock();
                if (again && again->requestIsCurrent(request)) again->listDone(isScro);
            });
        },
        [weak, request](const Task&, const NSError&) {
            auto self = weak.lock();
            if (self && self->requestIsCurrent(request)) self->failedList("", false);
        });
}

void SAVideoPlayBackViewController::failedList(const std::string& text, bool service3004) {
    dataSource.clear();
    isOpenPrivacy = false;
    configVideoPrivacyView();
    emptyTheSliders();
    dateHeaderView->setCurrentDate(currentDate.value_or(NSDate::date()));
    dateHeaderView->setVideoRecordCount(0);
    showBuyCloudView();
    STProgressHUD::dismiss();
    if (service3004) connectFailMessage(text);
    else connectFail();
}

void SAVideoPlayBackViewController::listDone(bool isScro) {
    if (!dataSource.empty()) {
        holdSliders(false);
        const auto last = dataSource.back();
        if (isScro) {
            if (!scrollViewDate) scrollViewDate = last->startDate();
            lastDate = scrollViewDate;
        } else {
            lastDate = last->startDate();
        }
        bottomBoxView->setCurrentTime(lastDate);
        bottomBoxView->setHisBlockArray(dataSource);
        videoLanPanlView->setCurrentTime(lastDate);
        videoLanPanlView->setHisBlockArray(dataSource);
        if (const auto at = isScro ? scrollViewDate : lastDate) bottomBoxView->onlySetRightViewOffsetForDate(*at);
        const std::string endDay = last->endTime.substr(0, 8);
        getVideoUrlWithStartTime(endDay + "000000", endDay + "235959");
        showBuyCloudView();
    } else {
        isOpenPrivacy = false;
        configVideoPrivacyView();
        emptyTheSliders();
        showBuyCloudView();
        showNoRecordOnWindow();
        playBtnStatus(true);
        disconnectWindow();
        noRecordTimeScrollView();
    }
    dateHeaderView->setCurrentDate(currentDate.value_or(NSDate::date()));
    dateHeaderView->setVideoRecordCount(NSInteger(dataSource.size()));
}

void SAVideoPlayBackViewController::noRecordState(const NSDate& date, bool noAbility) {
    currentDate = date;
    dataSource.clear();
    showNoRecordOnWindow();
    playBtnStatus(true);
    dateHeaderView->setCurrentDate(date);
    dateHeaderView->setVideoRecordCount(0);
    emptyTheSliders();
    bottomBoxView->setNoAbility(noAbility);
    showBuyCloudView();
    disconnectWindow();
    STProgressHUD::dismiss();
    noRecordTimeScrollView();
}

void SAVideoPlayBackViewController::emptyTheSliders() {
    bottomBoxView->setHisBlockArray({});
    videoLanPanlView->setHisBlockArray({});
}

void SAVideoPlayBackViewController::showNoRecordOnWindow() {
    _previewView->setVideoStatus(5);
    _previewView->setIsShowVideoView(5);
    _previewView->otherBackShowSingleLabel(playbackPageText("tvm_no_record"), true);
}

void SAVideoPlayBackViewController::noRecordTimeScrollView() {
    holdSliders(false);
    const std::string day = LVDate::lv_getDateStringWithDate(currentDate.value_or(NSDate::date()), "yyyy-MM-dd HH:mm:ss");
    videoLanPanlView->setCurrentTime(SATimeSliderTools::dateformString(day.substr(0, 10) + " 00:00:00"));
}

void SAVideoPlayBackViewController::getVideoRecordMaskWithDate(const NSDate& date) {
    if (showsNoPermission) return;
    STProgressHUD::show();
    const NSDictionary params{{"deviceSn", devideSn},
                              {"channelId", channelId},
                              {"year", NSInteger(std::stoi(LVDate::lv_getDateStringWithDate(date, "yyyy")))},
                              {"month", NSInteger(std::stoi(LVDate::lv_getDateStringWithDate(date, "MM")))}};
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    const auto apply = [weak](const std::string& bitmap) {
        auto page = weak.lock();
        if (!page) return;
        page->timeBitmap = bitmap;
        STProgressHUD::dismiss();
        page->calendarView->setBitMap(bitmap);
        if (!page->calendarView->isShow()) page->showCalendarView();
    };
    SAPBVideoRequest::getDeviceRecordMaskWithParame(
        params, currentSourceIsCloud(),
        [apply](const Task&, const PlistValue& reply) {
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            const bool answered = base && base->code() == 1000 && base->data()["bitmap"].isString();
            apply(answered ? base->data()["bitmap"].stringValue() : "");
        },
        [apply](const Task&, const NSError&) { apply(""); });
}

void SAVideoPlayBackViewController::showCalendarView() {
    auto top = ToolBox::instance()->findCurrentViewController();
    if (top.get() == this) calendarView->show();
}

void SAVideoPlayBackViewController::showBuyCloudView() {
    const bool show = channelModel && !isShared() && SADeviceBaseModel::hasAbility(channelModel->ability, "cloudstorage") &&
                      currentSourceIsCloud() && bottomBoxView->hisBlockArray().empty() && !channelModel->cloudStatus();
    if (!show) {
        if (cloudTipView) cloudTipView->removeFromSuperview();
        return;
    }
    if (!cloudTipView) {
        cloudTipView = NSAlloc<SACloudTipView>();
        const CGRect box = bottomBoxView->frame();
        cloudTipView->initWithFrame(CGRectMake(0, 0, box.size.width, box.size.height));
        std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
        cloudTipView->setOpenBlock([weak] {
            auto page = weak.lock();
            if (!page) return;
            auto cloud = NSNew<SACloudStorageController>();
            cloud->setChannelModel(page->channelModel);
            if (auto navigation = page->navigationController()) navigation->pushViewController(cloud, true);
        });
    }
    bottomBoxView->addSubview(cloudTipView);
    bottomBoxView->bringSubviewToFront(cloudTipView);
}

void SAVideoPlayBackViewController::getDeviceCloudState() {
    if (!channelModel) return;
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    const auto reload = [weak] {
        if (auto page = weak.lock()) page->calenderViewSelectCalendarDate(page->currentDate.value_or(NSDate::date()));
    };
    SACloudStorageRequest::getCloudStorageServiceStateWithParame(
        NSDictionary{{"deviceSn", channelModel->deviceSn},
                     {"channelId", std::to_string(channelModel->remoteChannel())}},
        [weak, reload](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (base && base->code() == 1000 && base->data()["enable"].boolValue())
                page->channelModel->cloudStorageStatus = "OPEN";
            reload();
        },
        [reload](const Task&, const NSError&) { reload(); });
}

void SAVideoPlayBackViewController::dateHeaderTapped(NSInteger type) {
    const NSDate day = currentDate.value_or(NSDate::date());
    if (type == 1) {
        calendarView->setCurrentDate(day);
        getVideoRecordMaskWithDate(day);
        return;
    }
    if (type != 2 && type != 3) return;
    if (cloudTipView) cloudTipView->removeFromSuperview();
    setDownButtonStatus();
    if (type == 2 || isShared()) {
        if (type == 2 ? !cloudAvailable() : !localAvailable()) return showNoPermission();
        getVideoRecordListWithDate(day, 1, false);
    } else {
        reloadDay(day, false);
    }
}

void SAVideoPlayBackViewController::dateHeaderDayChanged(const NSDate& day) {
    calendarView->setCurrentDate(day);
    calenderViewSelectCalendarDate(day);
}

void SAVideoPlayBackViewController::calenderViewSelectCalendarDate(const NSDate& date) {
    if (currentSourceIsCloud() || isShared()) {
        if (showsNoPermission || (currentSourceIsCloud() ? !cloudAvailable() : !localAvailable())) return;
        getVideoRecordListWithDate(date, 1, false);
    } else {
        reloadDay(date, false);
    }
}

void SAVideoPlayBackViewController::calenderViewChangeCalendarMonth(const NSDate& date) { getVideoRecordMaskWithDate(date); }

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
            position = SATimeSliderTools::formatTime(dayEnd, "yyyyMMddHHmmss", "yyyy-MM-dd'T'HH:mm:ss.SSSZ");
        const auto date = SATimeSliderTools::dateformString(SATimeSliderTools::getDateFormateUTCDate(position));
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
    _previewView->setVideoStatus(5);
    _previewView->setIsShowVideoView(5);
    playBtnStatus(true);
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
