// The cloud-protocol playback page's sources and days: which source the user may play, the day's records and
// the month's record days from the device service, and the cloud-storage offer. Replies are applied only while
// they still belong to the latest load of the shown day and source.
#include "timeline/SAVideoPlayBackViewController.h"

#include "Foundation/NSDispatch.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "cloud/SACloudStorageController.h"
#include "cloud/SACloudTipView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "home/SAChannelModel.h"
#include "network/SABaseModel.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAPBVideoRequest.h"
#include "timeline/SAVideoPlayBackViewController+Private.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;
using SAVideoPlayBackPage::pageDayOf;
using SAVideoPlayBackPage::playbackPageText;

}  // namespace

// ---- Sources ----

bool SAVideoPlayBackViewController::cloudAvailable() const {
    // Both the page's own flag and the channel's ability must allow the source; without a channel
    // neither source is available.
    return isSupportCloudBack && channelModel && SADeviceBaseModel::hasAbility(channelModel->ability, "cloudstorage");
}

bool SAVideoPlayBackViewController::localAvailable() const {
    return isSupportLocalBack && channelModel && SADeviceBaseModel::hasAbility(channelModel->ability, "localstorage");
}

// Without a channel the device counts as not shared.
bool SAVideoPlayBackViewController::isShared() const { return channelModel && channelModel->shareType == "SHARED"; }

// The header view holds the chosen source, so setCloudStatus must come before any load that is
// meant for the new source. Before the header exists the answer is local.
bool SAVideoPlayBackViewController::currentSourceIsCloud() const { return dateHeaderView && dateHeaderView->getCloudStatus(); }

// Chooses the first source and starts the first load; the header, calendar, slider and preview
// views must exist by then. From live view, a source the user may not play gives way to the other
// one: isCloud without cloud rights selects local, and local without local rights selects cloud.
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
    // Cloud wins when both sources are available. The list handed over is not used on this path,
    // as reloadDay fetches a new one.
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
        // A record chosen in live view is kept; otherwise playback starts at the list's last
        // record.
        if (!currentFileModel) currentFileModel = dataSource.back();
        lastDate = currentFileModel->startDate();
        bottomBoxView->setHisBlockArray(dataSource);
        bottomBoxView->setCurrentTime(lastDate);
        videoLanPanlView->setHisBlockArray(dataSource);
        videoLanPanlView->setCurrentTime(lastDate);
        showBuyCloudView();
        // The address asked for spans the whole day on which the record ends: an endTime starting
        // with 20240305 asks for 20240305000000 to 20240305235959. The place within the day comes
        // from lastDate, to which the player is stepped once its picture plays, so lastDate has to
        // be set first.
        const std::string endDay = currentFileModel->endTime.substr(0, 8);
        getVideoUrlWithStartTime(endDay + "000000", endDay + "235959");
        if (lastDate) bottomBoxView->onlySetRightViewOffsetForDate(*lastDate);
    } else {
        isFirstNoData = true;
        emptyTheSliders();
        showNoRecordOnWindow();
        playBtnStatus(true);
        // Only the local source of a device that is not shared asks again here; until its reply
        // the window keeps the no-record text.
        if (!currentSourceIsCloud() && !isShared()) getDeviceStorageRequestDate(NSDate::date(), true);
        noRecordTimeScrollView();
        showBuyCloudView();
    }
    dateHeaderView->setVideoRecordCount(NSInteger(dataSource.size()));
    calendarView->setBitMap(timeBitmap);
}

// Ends loading for this page: while the flag is set, reloadDay, the month request and day
// selection all return at once.
void SAVideoPlayBackViewController::showNoPermission() {
    showsNoPermission = true;
    // Makes every list or address reply still under way stale, so none can fill the emptied page.
    ++_generation;
    dataSource.clear();
    emptyTheSliders();
    _previewView->setVideoStatus(5);
    _previewView->setIsShowVideoView(5);
    _previewView->otherBackShowSingleLabel(playbackPageText("tvm_no_power"), false);
    coverLastPicture();
    dateHeaderView->setVideoRecordCount(0);
    playBtnStatus(true);
    // A stale reply returns before it dismisses the progress display, so it has to be taken down
    // here.
    STProgressHUD::dismiss();
}

// Snapshot of what a reply must still match. Take it after currentDate and _generation have been
// updated, or the load would reject its own reply.
SAVideoPlayBackViewController::ListRequest SAVideoPlayBackViewController::currentRequest() const {
    return {_generation, currentSourceIsCloud(), pageDayOf(currentDate.value_or(NSDate::date()))};
}

bool SAVideoPlayBackViewController::requestIsCurrent(const ListRequest& request) const {
    const ListRequest now = currentRequest();
    // The generation catches a newer load of the same day; source and day catch a switch in the
    // header or a new currentDate that has not started a load yet. Days are compared as text, so
    // two times on one day match.
    return now.generation == request.generation && now.cloud == request.cloud && now.day == request.day;
}

// ---- Days and lists ----

void SAVideoPlayBackViewController::reloadDay(const NSDate& date, bool isScro) {
    // The common way into a load. The local source of a device that is not shared first asks about
    // the device's storage; cloud and shared devices go straight to the record list.
    if (showsNoPermission) return;
    // A source the user may not play is never asked.
    if (currentSourceIsCloud() ? !cloudAvailable() : !localAvailable()) {
        // Set before the refusal so that the page stays on the day that was asked for.
        currentDate = date;
        showNoPermission();
        return;
    }
    if (!currentSourceIsCloud() && !isShared()) getDeviceStorageRequestDate(date, isScro);
    else getVideoRecordListWithDate(date, 1, isScro);
}

// First half of a local load: asks for the device's storage and goes on to the record list only if
// the service names at least one. The list call starts a generation of its own, which retires this
// request.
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
            // The progress display is left alone, since it may now belong to the newer load.
            if (!page || !page->requestIsCurrent(request)) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // Three outcomes: a filled array goes on to the list, an empty array with code 1000
            // ends with noAbility true, and any other reply ends with noAbility false.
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

// Fetches the day's records page by page, calling itself for each further page. Page 1, or
// anything lower, starts a new load and stops the running playback; later pages keep the
// generation, so they remain part of the same load.
void SAVideoPlayBackViewController::getVideoRecordListWithDate(const NSDate& date, int page, bool isScro) {
    isRecordOver = false;
    bottomBoxView->setNoAbility(false);
    currentDate = date;
    if (page <= 1) {
        page = 1;
        resetSpeedLabels();
        ++_generation;
        // Also raises the connection count, so events the old playback has already posted cannot
        // change the status set next.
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
            // Code 3008 is a failure as well: it marks the bottom box and then still goes through
            // failedList below.
            if (base) self->bottomBoxView->setNoAbility(base->code() == 3008);
            if (!base || base->code() != 1000) {
                self->failedList(base ? SAVideoTool::getServeceDetailCode(PlistValue(base->code())) : "",
                                 base && base->code() == 3004);
                return;
            }
            if (base->data().isDictionary()) {
                const PlistValue& items = base->data()["items"];
                auto records = mj_objectArrayWithKeyValuesArray<SAVideoRecordFileModel>(items);
                // The old list stays until the first page has arrived, and later pages append to
                // it.
                if (page == 1) self->dataSource.clear();
                self->dataSource.insert(self->dataSource.end(), records.begin(), records.end());
                // A full page asks for the next, up to the bound: a service answering full pages forever ends
                // with what came.
                if (items.count() == NSUInteger(SAVideoRecordFileModel::kRecordPageSize) &&
                    page < SAVideoRecordFileModel::kMaxRecordPages) {
                    // Returns without cleaning or showing anything, so the sliders never get a
                    // partial list. The page size is checked on the raw items, not on the parsed
                    // records.
                    self->getVideoRecordListWithDate(date, page + 1, isScro);
                    return;
                }
                // Runs once over all pages together, after the last one, and before listDone
                // relies on the order of the list.
                SAVideoRecordFileModel::cleanDayList(self->dataSource, request.day);
            }
            dispatch_async(dispatch_get_main_queue(), [weak, request, isScro] {
                auto again = weak.lock();
                // Checked a second time because the day or source can change while this block
                // waits in the main queue.
                if (again && again->requestIsCurrent(request)) again->listDone(isScro);
            });
        },
        [weak, request](const Task&, const NSError&) {
            auto self = weak.lock();
            if (self && self->requestIsCurrent(request)) self->failedList("", false);
        });
}

// Ends a load whose list could not be had. Only code 3004 shows the service's own text; other
// failures show the general playback failure text.
void SAVideoPlayBackViewController::failedList(const std::string& text, bool service3004) {
    dataSource.clear();
    isOpenPrivacy = false;
    configVideoPrivacyView();
    emptyTheSliders();
    dateHeaderView->setCurrentDate(currentDate.value_or(NSDate::date()));
    dateHeaderView->setVideoRecordCount(0);
    // Has to follow emptyTheSliders, because the offer depends on the bottom box having no blocks.
    showBuyCloudView();
    STProgressHUD::dismiss();
    if (service3004) connectFailMessage(text);
    else connectFail();
}

// Shows a complete list and starts playing it, or shows the empty day. With isScro the user's time
// wins: a seek to 14:20 while stopped stores it in scrollViewDate and reloads, so lastDate becomes
// 14:20 instead of the last record's start.
void SAVideoPlayBackViewController::listDone(bool isScro) {
    if (!dataSource.empty()) {
        // Releases the sliders while they are placed; getVideoUrlWithStartTime holds them again
        // until playback has started.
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
        // A record whose start cannot be read gives no date, and the right view then stays where
        // it is.
        if (const auto at = isScro ? scrollViewDate : lastDate) bottomBoxView->onlySetRightViewOffsetForDate(*at);
        const std::string endDay = last->endTime.substr(0, 8);
        // Asked for only after lastDate is set, since the player steps to that time when its
        // picture starts.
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

// The empty end of a storage request. noAbility is true only when the service answered properly
// with no storage, not when the call failed.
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
    // Needed because the storage request does not stop the player itself: without it the previous
    // day's playback would go on behind the no-record text.
    disconnectWindow();
    STProgressHUD::dismiss();
    noRecordTimeScrollView();
}

void SAVideoPlayBackViewController::emptyTheSliders() {
    bottomBoxView->setHisBlockArray({});
    videoLanPanlView->setHisBlockArray({});
}

void SAVideoPlayBackViewController::showNoRecordOnWindow() {
    // Status 5 is the one in which a seek reloads the day, so moving a slider here asks for the
    // list again.
    _previewView->setVideoStatus(5);
    _previewView->setIsShowVideoView(5);
    _previewView->otherBackShowSingleLabel(playbackPageText("tvm_no_record"), true);
    coverLastPicture();
}

// Frees the sliders and puts the landscape one at the start of the shown day: the first ten
// characters, such as 2024-03-05, followed by 00:00:00.
void SAVideoPlayBackViewController::noRecordTimeScrollView() {
    holdSliders(false);
    const std::string day = LVDate::lv_getDateStringWithDate(currentDate.value_or(NSDate::date()), "yyyy-MM-dd HH:mm:ss");
    videoLanPanlView->setCurrentTime(SATimeSliderTools::dateformString(day.substr(0, 10) + " 00:00:00"));
}

// Asks which days of the date's month have records. Year and month are sent as numbers, so "03"
// becomes 3.
void SAVideoPlayBackViewController::getVideoRecordMaskWithDate(const NSDate& date) {
    if (showsNoPermission) return;
    STProgressHUD::show();
    const NSDictionary params{{"deviceSn", devideSn},
                              {"channelId", channelId},
                              {"year", NSInteger(std::stoi(LVDate::lv_getDateStringWithDate(date, "yyyy")))},
                              {"month", NSInteger(std::stoi(LVDate::lv_getDateStringWithDate(date, "MM")))}};
    std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
    // Shared by success and failure, so the progress display goes and the calendar opens even when
    // the call fails. The bitmap replaces the stored one whatever day is shown.
    const auto apply = [weak](const std::string& bitmap) {
        auto page = weak.lock();
        if (!page) return;
        page->timeBitmap = bitmap;
        STProgressHUD::dismiss();
        page->calendarView->setBitMap(bitmap);
        // Turning the month in an open calendar only replaces its marks; the first request opens
        // it.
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
    // The reply may come after another page has been pushed over this one, and the calendar must
    // not open behind it.
    if (top.get() == this) calendarView->show();
}

// Shows or removes the cloud-storage offer. It needs a channel that is not shared, has the cloud
// ability and reports no cloud status, with cloud as the source and no blocks in the bottom box.
// Call it again after any of these changes, and after the sliders have received their list.
void SAVideoPlayBackViewController::showBuyCloudView() {
    const bool show = channelModel && !isShared() && SADeviceBaseModel::hasAbility(channelModel->ability, "cloudstorage") &&
                      currentSourceIsCloud() && bottomBoxView->hisBlockArray().empty() && !channelModel->cloudStatus();
    if (!show) {
        if (cloudTipView) cloudTipView->removeFromSuperview();
        return;
    }
    // Built on first need and reused afterwards, with the size the bottom box has at that moment.
    if (!cloudTipView) {
        cloudTipView = NSAlloc<SACloudTipView>();
        const CGRect box = bottomBoxView->frame();
        cloudTipView->initWithFrame(CGRectMake(0, 0, box.size.width, box.size.height));
        std::weak_ptr<SAVideoPlayBackViewController> weak = weakAs<SAVideoPlayBackViewController>();
        // The page owns the view and the view keeps this block, so a strong reference to the page
        // would keep both alive for good.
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

// Asks whether cloud storage is enabled for the channel and then loads the shown day again, also
// when the call fails.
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
            // The status is written before the reload, because the reload decides anew whether to
            // show the offer. A reply without "enable" leaves the old status.
            if (base && base->code() == 1000 && base->data()["enable"].boolValue())
                page->channelModel->cloudStorageStatus = "OPEN";
            reload();
        },
        [reload](const Task&, const NSError&) { reload(); });
}

// Type 1 opens the calendar, 2 loads the cloud source and 3 the local one; other values do
// nothing. The source itself is not set here: the requests read it from the header, which must
// already have switched.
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
    // Cloud and shared devices need no storage request, so their rights are checked here and the
    // list is asked for directly; the remaining case leaves both to reloadDay.
    if (type == 2 || isShared()) {
        if (type == 2 ? !cloudAvailable() : !localAvailable()) return showNoPermission();
        getVideoRecordListWithDate(day, 1, false);
    } else {
        reloadDay(day, false);
    }
}

// The calendar is moved first, so it already stands on the new day when it is next opened.
void SAVideoPlayBackViewController::dateHeaderDayChanged(const NSDate& day) {
    calendarView->setCurrentDate(day);
    calenderViewSelectCalendarDate(day);
}

void SAVideoPlayBackViewController::calenderViewSelectCalendarDate(const NSDate& date) {
    if (currentSourceIsCloud() || isShared()) {
        // Without rights a selected day is silently ignored, and currentDate stays as it was;
        // reloadDay would show the no-permission text instead.
        if (showsNoPermission || (currentSourceIsCloud() ? !cloudAvailable() : !localAvailable())) return;
        getVideoRecordListWithDate(date, 1, false);
    } else {
        reloadDay(date, false);
    }
}

// Only the marks are fetched; the day being played does not change.
void SAVideoPlayBackViewController::calenderViewChangeCalendarMonth(const NSDate& date) { getVideoRecordMaskWithDate(date); }
