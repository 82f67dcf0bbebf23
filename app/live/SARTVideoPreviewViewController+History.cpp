// The live page's recording strip: the channel's cloud-storage state, the SD-card check, the day's record list
// in pages, the month mask and calendar, the open-cloud prompt and opening a recording in the playback page.
// Replies are applied only while they still belong to the latest request of the selected channel, source and
// day; anything older is dropped.
#include <algorithm>
#include <functional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "cloud/SACloudStorageController.h"
#include "cloud/SACloudTipView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "live/SARTVideoPreviewViewController.h"
#include "network/SABaseModel.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAPBVideoRequest.h"
#include "playback/SAVideoPlayBackControllerForTwo.h"
#include "timeline/SAVideoPlayBackViewController.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

std::string historyPageText(const char* key) { return NSLocalizedString(key, ""); }
// The same text serves two purposes: it is compared as the day of a request, and it is the prefix
// of the list's time range. 5 March 2024 gives "20240305".
std::string historyDayOf(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyyMMdd"); }
// A missing channel gives an empty key, so two requests made without a channel compare as equal
// instead of failing on a null pointer.
std::string channelKey(const SAChannelModel::Ptr& channel) { return channel ? channel->deviceSn + "-" + channel->channelId : ""; }

// Reads the channel without a null check, so callers test it first. The channel goes out as the
// text of remoteChannel(), while channelKey compares by channelId.
NSDictionary channelParams(const SAChannelModel::Ptr& channel) {
    return NSDictionary{{"deviceSn", channel->deviceSn},
                        {"channelId", NSString::stringWithFormat("%d", channel->remoteChannel())}};
}

}  // namespace

// Builds the calendar on first use and returns the same one afterwards. It is handed the page as a
// weak delegate, so the calendar does not keep the page alive.
const SARTVideoCalendarView::Ptr& SARTVideoPreviewViewController::getCalendarView() {
    if (!calendarView) {
        calendarView = NSNew<SARTVideoCalendarView>();
        calendarView->setDelegate(weakAs<VideoCalenderViewDelegate>());
    }
    return calendarView;
}

// Takes a snapshot of what the strip is asking for at this moment. A request keeps its copy, and
// historyRequestIsCurrent takes a second one when the reply arrives to compare the two. With no
// day chosen yet, today stands in; with no strip, the source counts as not cloud.
SARTVideoPreviewViewController::HistoryRequest SARTVideoPreviewViewController::currentHistoryRequest() const {
    const auto window = selectedWindow();
    HistoryRequest request;
    request.generation = _historyGeneration;
    request.channel = channelKey(window ? window->channelModel() : nullptr);
    request.day = historyDayOf(playBackDate.value_or(NSDate::date()));
    request.cloud = historyView && historyView->getCloudBtnStatus();
    return request;
}

// The generation catches a newer load of the same channel, source and day, which the other fields
// could not tell apart. The card check passes false for sameDay, because it takes its snapshot
// while playBackDate still holds the earlier day.
bool SARTVideoPreviewViewController::historyRequestIsCurrent(const HistoryRequest& request, bool sameDay) const {
    const HistoryRequest now = currentHistoryRequest();
    return now.generation == request.generation && now.channel == request.channel && now.cloud == request.cloud &&
           (!sameDay || now.day == request.day);
}

// ---- Cloud-storage state ----

namespace {

// The cloud-storage state of the window's channel, then the list of the day `day` gives. From the strip's
// configuration (fromConfiguration) a refusal also hides the menu's badges; after a purchase it leaves them.
// The menu and the list follow only while the window is still the selected one.
void queryCloudState(const std::weak_ptr<SARTVideoPreviewViewController>& weak, const SAVideoView::Ptr& window,
                     bool fromConfiguration, std::function<NSDate(SARTVideoPreviewViewController&)> day) {
    // Both the page and the window are held weakly, so a slow reply does not keep a closed page or
    // a removed window alive.
    std::weak_ptr<SAVideoView> weakWindow = window;
    // Loads the list from its first page. The day is worked out here, when the answer comes, so a
    // day picked while the request was running is the one used by callers that read playBackDate.
    const auto finish = [weak, weakWindow, day] {
        auto page = weak.lock();
        if (page && page->selectedWindow() == weakWindow.lock()) page->getVideoRecordListWithDate(day(*page), 1);
    };
    SACloudStorageRequest::getCloudStorageServiceStateWithParame(
        channelParams(window->channelModel()),
        [weak, weakWindow, finish, fromConfiguration](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            auto window = weakWindow.lock();
            if (!page || !window) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // Code 1000 is the reply treated as success. The test also guards the next line: a
            // reply that gives no model leaves answered false, and data() is then not touched.
            const bool answered = base && base->code() == 1000;
            const bool enabled = answered && base->data()["enable"].boolValue();
            // Stored even when another window has been selected meanwhile, since the state belongs
            // to this window's channel. The menu below belongs to the selected window and needs
            // the extra test.
            window->setIsOpenCloud(enabled);
            if (page->selectedWindow() == window) {
                if (answered) {
                    page->menuBox->setShowCloudState(true);
                    page->menuBox->setState(historyPageText(enabled ? "tvm_in_use" : "tvm_no_have_open"), 0);
                } else if (fromConfiguration) {
                    page->menuBox->setShowCloudState(false);
                }
            }
            // Has to come after setIsOpenCloud: the list it loads ends in showHistoryList, which
            // reads isOpenCloud to decide on the open-cloud prompt.
            finish();
        },
        [weakWindow, finish](const Task&, const NSError&) {
            // A failed request counts as cloud storage not open, but the menu's badges stay as
            // they were. The list is still loaded.
            if (auto window = weakWindow.lock()) window->setIsOpenCloud(false);
            finish();
        });
}

}  // namespace

// Starts the strip on today, whatever day was shown before. The progress display opened here is
// closed at the end of the list load that follows the state query.
void SARTVideoPreviewViewController::getDeviceCloudStateVideoView(const SAVideoView::Ptr& window) {
    if (hasNoWindows() || !window || !window->channelModel()) return;
    STProgressHUD::show();
    queryCloudState(weakAs<SARTVideoPreviewViewController>(), window, true,
                    [](SARTVideoPreviewViewController&) { return NSDate::date(); });
}

// Asks for the state again but stays on the day the user is looking at, falling back to today when
// none was chosen.
void SARTVideoPreviewViewController::getDeviceCloudState() {
    if (hasNoWindows()) return;
    const auto window = selectedWindow();
    if (!window || !window->channelModel()) return;
    queryCloudState(weakAs<SARTVideoPreviewViewController>(), window, false,
                    [](SARTVideoPreviewViewController& page) { return page.playBackDate.value_or(NSDate::date()); });
}

// ---- The day's record list ----

void SARTVideoPreviewViewController::arrangeRecordList(std::vector<SAVideoRecordFileModel::Ptr>& list,
                                                       const std::string& day) {
    // Expects the records of the whole day, not of one page. If pages 1-2-3 and 4-5 were reversed
    // one at a time, the strip would read 3-2-1-5-4 instead of 5-4-3-2-1.
    SAVideoRecordFileModel::cleanDayList(list, day);
    // The strip shows the newest first.
    std::reverse(list.begin(), list.end());
}

void SARTVideoPreviewViewController::getVideoRecordListWithDate(const NSDate& date, int pageNumber) {
    if (hasNoWindows() || !historyView) return;
    // selectLocalChannel counts from 1, so channel 3 needs at least three windows. The lower bound
    // of 1 also stops the load when there are no windows and no channel is selected.
    if (allConnectViewCManager->videosArray.size() < size_t(std::max(selectLocalChannel, 1))) return;
    const auto window = selectedWindow();
    const SAChannelModel::Ptr channel = window ? window->channelModel() : nullptr;
    if (!channel) return;
    // Puts back the plain "no record" picture, because an earlier card check may have left the "no
    // card" one in the strip.
    historyView->changeNoDataTipImage("vide_record_nodata", historyPageText("tvm_no_record"));
    // Must be set before currentHistoryRequest below, which takes the day from playBackDate. In
    // the other order the query would ask for the previous day.
    playBackDate = date;
    // A first page starts a new load, and raising the generation makes replies of the earlier load
    // stale. Later pages keep the number, so they still belong to the load that asked for them.
    // Zero or a negative page is treated as page 1.
    if (pageNumber <= 1) {
        pageNumber = 1;
        ++_historyGeneration;
    }
    const HistoryRequest request = currentHistoryRequest();
    NSDictionary params = channelParams(channel);
    params["pageStart"] = pageNumber;
    params["pageSize"] = kRecordPageSize;
    // The range covers the full day to the second: "20240305" gives 20240305000000 to
    // 20240305235959.
    params["startTime"] = request.day + "000000";
    params["endTime"] = request.day + "235959";
    if (pageNumber >= 2) STProgressHUD::show();
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // Shared by refused replies and failed requests. A stale failure does nothing; a current one
    // empties the strip, including pages already gathered for this day. An empty message means no
    // error is shown.
    const auto failed = [weak, request](const std::string& message) {
        auto page = weak.lock();
        if (!page || !page->historyRequestIsCurrent(request)) return;
        // The progress display is closed first and the error is shown last, so that this dismissal
        // does not take the message away.
        STProgressHUD::dismiss();
        page->historyView->setCurrentDate(page->playBackDate.value_or(NSDate::date()));
        page->_dataSource.clear();
        page->historyView->setDataSource({});
        page->resetBottomViewFrame();
        page->removeGotobuy();
        if (!message.empty()) STProgressHUD::saas_otherShowErrorWithStatus(message);
    };
    SAPBVideoRequest::getDeviceLocalRecordVideosWithParame(
        params, request.cloud,
        [weak, request, date, pageNumber, failed](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || !page->historyRequestIsCurrent(request)) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!base || base->code() != 1000) {
                std::string message;
                // Code 3004 is the one refusal explained to the user: by the app's own text if
                // there is one, otherwise by the reply's msg. Other codes empty the strip without
                // a message.
                if (base && base->code() == 3004) {
                    message = SAVideoTool::getServeceDetailCode(PlistValue(3004LL));
                    if (message.empty()) message = reply["msg"].stringValue();
                }
                failed(message);
                return;
            }
            if (base->data().isDictionary()) {
                const PlistValue& items = base->data()["items"];
                auto records = mj_objectArrayWithKeyValuesArray<SAVideoRecordFileModel>(items);
                // A full page may have more behind it, so the next one is fetched, up to
                // kMaxRecordPages. A day that fills its last page exactly costs one more request,
                // whose empty page then ends the load. Nothing is shown until the last page is in.
                if (items.count() == NSUInteger(kRecordPageSize) && pageNumber < kMaxRecordPages) {
                    // The old day's records are dropped when the first page arrives, not when it
                    // is requested.
                    if (pageNumber == 1) page->_dataSource.clear();
                    page->_dataSource.insert(page->_dataSource.end(), records.begin(), records.end());
                    // Passes the same date on, so playBackDate keeps its value and the next page
                    // is compared with the same day and generation.
                    page->getVideoRecordListWithDate(date, pageNumber + 1);
                    return;
                }
                if (pageNumber == 1) page->_dataSource.clear();
                page->_dataSource.insert(page->_dataSource.end(), records.begin(), records.end());
                // Runs once, after the last page, because the cleaning and the reversal work on
                // the joined list.
                arrangeRecordList(page->_dataSource, request.day);
            }
            // The list is shown in a later turn of the main queue. Another channel, source or day
            // may be chosen before that, hence the second check inside.
            dispatch_async(dispatch_get_main_queue(), [weak, request] {
                auto page = weak.lock();
                if (page && page->historyRequestIsCurrent(request)) page->showHistoryList();
            });
        },
        [failed](const Task&, const NSError&) { failed(""); });
}

// Last step of a successful load: shows _dataSource and decides on the open-cloud prompt. The
// prompt needs all of these: cloud storage not open, a channel that is not shared but has the
// ability, an empty day, and the cloud source selected.
void SARTVideoPreviewViewController::showHistoryList() {
    historyView->collectionView()->setContentOffset(CGPointZero);
    historyView->setCurrentDate(playBackDate.value_or(NSDate::date()));
    historyView->setDataSource(_dataSource);
    const auto window = selectedWindow();
    const SAChannelModel::Ptr channel = window ? window->channelModel() : nullptr;
    if (window && !window->isOpenCloud() && !isShared(channel) && hasAbility(channel, "cloudstorage") &&
        _dataSource.empty() && historyView->getCloudBtnStatus()) {
        if (!cloudTipView) {
            auto tip = NSAlloc<SACloudTipView>();
            const CGSize strip = historyView->frame().size;
            // Leaves the top of the strip free. If lvAdaptedWidth(44) is 44 and the strip is 300
            // high, the prompt starts at 44 and is 256 high.
            tip->initWithFrame(CGRectMake(0, lvAdaptedWidth(44), strip.width, strip.height - lvAdaptedWidth(44)));
            std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
            // The page owns the prompt and the prompt owns this block, so a strong reference to
            // the page would keep both alive for good. The channel is looked up at the tap, so it
            // is the one selected then.
            tip->setOpenBlock([weak] {
                auto page = weak.lock();
                const auto selected = page ? page->selectedWindow() : nullptr;
                if (!selected) return;
                auto cloud = NSNew<SACloudStorageController>();
                cloud->setChannelModel(selected->channelModel());
                if (auto navigation = page->navigationController()) navigation->pushViewController(cloud, true);
            });
            cloudTipView = tip;
        }
        historyView->addSubview(cloudTipView);
    } else {
        removeGotobuy();
    }
    resetBottomViewFrame();
    STProgressHUD::dismiss();
}

void SARTVideoPreviewViewController::removeGotobuy() {
    if (cloudTipView) cloudTipView->removeFromSuperview();
    // Dropping the view as well as removing it makes the next prompt take the strip's size at that
    // time.
    cloudTipView = nullptr;
}

// ---- Sources and the SD card ----

void SARTVideoPreviewViewController::switchVideoSourceCloud(bool cloud) {
    // The list request takes its source from the strip's cloud button, not from the argument, so
    // the button must already show the new source. The user's own channels go through the card
    // check for local recordings; shared ones go straight to the list.
    if (hasNoWindows()) return;
    const auto window = selectedWindow();
    if (!window) return;
    STProgressHUD::show();
    const NSDate day = playBackDate.value_or(NSDate::date());
    if (isShared(window->channelModel()) || cloud)
        getVideoRecordListWithDate(day, 1);
    else
        getDeviceStorageRequest(window, day);
}

void SARTVideoPreviewViewController::showEmptyHistory(const NSDate& date, const NSDate& stripDate, const char* image,
                                                      const char* tip) {
    // The page's day and the day written on the strip are separate arguments. They differ after a
    // failed card request, where the strip gets today while playBackDate keeps the requested day.
    playBackDate = date;
    _dataSource.clear();
    historyView->setCurrentDate(stripDate);
    historyView->setDataSource({});
    resetBottomViewFrame();
    historyView->changeNoDataTipImage(image, historyPageText(tip));
    removeGotobuy();
    STProgressHUD::dismiss();
}

void SARTVideoPreviewViewController::getDeviceStorageRequest(const SAVideoView::Ptr& window, const NSDate& date) {
    if (!window || !window->channelModel() || !historyView) return;
    // Makes both an older card check and the pages of a running list load stale, so neither can
    // fill the strip after this check begins.
    ++_historyGeneration;
    const HistoryRequest request = currentHistoryRequest();
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    SAHomeModuleRequest::getDeviceStorageWithParame(
        NSDictionary{{"deviceSn", window->channelModel()->deviceSn}},
        [weak, request, date](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || !page->historyRequestIsCurrent(request, false)) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // Data with at least one entry counts as a card being present, and the list load then
            // starts with its own generation. A successful reply without entries shows "no card";
            // any other code shows "no record".
            if (base && base->code() == 1000 && base->data().count() > 0)
                page->getVideoRecordListWithDate(date, 1);
            else if (base && base->code() == 1000)
                page->showEmptyHistory(date, date, "vide_record_nocard", "tvm_no_card");
            else
                page->showEmptyHistory(date, date, "vide_record_nodata", "tvm_no_record");
        },
        [weak, request, date](const Task&, const NSError&) {
            auto page = weak.lock();
            if (page && page->historyRequestIsCurrent(request, false))
                page->showEmptyHistory(date, NSDate::date(), "vide_record_nodata", "tvm_no_record");
        });
}

void SARTVideoPreviewViewController::hiddenAllBottomView(const SAVideoView::Ptr& window) {
    // Replies still on their way become stale, so they cannot refill the area that is emptied
    // here.
    ++_historyGeneration;
    emptyBottomArea(window ? window->channelModel() : nullptr, false);
    STProgressHUD::dismiss();
    removeGotobuy();
    resetBottomViewFrame();
}

// ---- Calendar ----

void SARTVideoPreviewViewController::showSelectDateView() {
    if (hasNoWindows()) return;
    const auto window = selectedWindow();
    if (!window) return;
    const NSDate date = playBackDate.value_or(NSDate::date());
    // A shared channel needs the right for the source now selected: with cloud chosen, a right to
    // local playback alone is refused. Channels that are not shared skip this test.
    if (isShared(window->channelModel())) {
        const bool cloud = historyView->getCloudBtnStatus();
        if ((cloud && !window->isSupportCloudBack()) || (!cloud && !window->isSupportLocalBack())) {
            STProgressHUD::saas_otherShowErrorWithStatus(historyPageText("tvm_no_power"));
            return;
        }
    }
    // Sets the day but does not open the calendar; that happens when the month's answer arrives.
    getCalendarView()->setCurrentDate(date);
    getVideoRecordMaskWithDate(date);
}

void SARTVideoPreviewViewController::getVideoRecordMaskWithDate(const NSDate& date) {
    if (hasNoWindows()) return;
    const auto window = selectedWindow();
    if (!window || !window->channelModel()) return;
    STProgressHUD::show();
    // Counted apart from _historyGeneration, so leafing through months does not cancel a record
    // list that is still loading.
    const uint64_t generation = ++_maskGeneration;
    NSDictionary params = channelParams(window->channelModel());
    params["year"] = static_cast<long long>(LVDate::lv_getYearWithDate(date));
    params["month"] = static_cast<long long>(LVDate::lv_getMonthWithDate(date));
    std::weak_ptr<SARTVideoPreviewViewController> weak = weakAs<SARTVideoPreviewViewController>();
    // Only the newest month's answer is shown; an older one would mark the wrong days.
    const auto finish = [weak, generation](std::string bitmap) {
        auto page = weak.lock();
        if (!page || generation != page->_maskGeneration) return;
        // Kept on the page as well as in the calendar, because opening a recording hands it on to
        // the playback page.
        page->timeBitmap = std::move(bitmap);
        STProgressHUD::dismiss();
        page->getCalendarView()->setBitMap(page->timeBitmap);
        // The first answer opens the calendar; while it is open, a change of month just replaces
        // the marks.
        if (!page->calendarView->isShow()) page->showCalendarView();
    };
    SAPBVideoRequest::getDeviceRecordMaskWithParame(
        params, historyView->getCloudBtnStatus(),
        [finish](const Task&, const PlistValue& reply) {
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // A refusal or a bitmap that is not text becomes an empty one, as does a failed
            // request. The calendar still opens, so a day can be picked without the marks.
            const bool ok = base && base->code() == 1000 && base->data()["bitmap"].isString();
            finish(ok ? base->data()["bitmap"].stringValue() : std::string());
        },
        [finish](const Task&, const NSError&) { finish(""); });
}

void SARTVideoPreviewViewController::showCalendarView() {
    // The answer may come after the user has gone to another page, and the calendar must not open
    // over that one.
    if (std::dynamic_pointer_cast<SARTVideoPreviewViewController>(ToolBox::instance()->findCurrentViewController()))
        getCalendarView()->show();
}

void SARTVideoPreviewViewController::calenderViewChangeCalendarMonth(const NSDate& date) { getVideoRecordMaskWithDate(date); }

void SARTVideoPreviewViewController::calenderViewSelectCalendarDate(const NSDate& date) {
    if (hasNoWindows()) return;
    const auto window = selectedWindow();
    if (!window) return;
    STProgressHUD::show();
    // Same choice as when the source is switched: cloud and shared channels load the list
    // directly, the others check the card first.
    if (historyView->getCloudBtnStatus() || isShared(window->channelModel()))
        getVideoRecordListWithDate(date, 1);
    else
        getDeviceStorageRequest(window, date);
}

// ---- Opening a recording ----

void SARTVideoPreviewViewController::didHistoryVideoSelectIndex(NSInteger index) {
    if (hasNoWindows()) return;
    const auto window = selectedWindow();
    const SAChannelModel::Ptr channel = window ? window->channelModel() : nullptr;
    // The index comes from the strip, whose list may have been replaced since. Negative values are
    // ruled out before the conversion to an unsigned size, which would turn them into huge
    // numbers.
    if (!channel || index < 0 || size_t(index) >= _dataSource.size()) return;
    // One usable source is enough, but it needs both the right and the channel's ability. A local
    // right on a channel without "localstorage" does not count.
    const bool allowed = (window->isSupportLocalBack() && hasAbility(channel, "localstorage")) ||
                         (hasAbility(channel, "cloudstorage") && window->isSupportCloudBack());
    if (!allowed) {
        STProgressHUD::saas_otherShowErrorWithStatus(historyPageText("tvm_no_power"));
        return;
    }
    // Ends live viewing before playback opens: first recording and sound of the selected channel,
    // then player channels 1 to 16, then the windows' status.
    releaseRecordAndAudioNlocalChannel(selectLocalChannel, false);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    for (int local = 1; local <= 16; ++local) sdk->disconnect(local);
    for (const auto& each : allConnectViewCManager->videosArray)
        if (each) each->setVideoStatus(0);
    // A second-generation channel's recordings are on its card and play on the time axis of its own page; the
    // other channels' strip lists the cloud protocol's sources.
    SABaseViewController::Ptr playback;
    // Points into the page that playback owns, so it stays valid after the typed pointer in either
    // branch goes out of scope.
    SAPlayBackEntry* entry = nullptr;
    if (channel->accessProtocol == "ROROZEDA2") {
        auto two = NSNew<SAVideoPlayBackControllerForTwo>();
        two->currentFileModel = _dataSource[size_t(index)];
        entry = two.get();
        playback = two;
    } else {
        auto cloudPage = NSNew<SAVideoPlayBackViewController>();
        cloudPage->currentFileModel = _dataSource[size_t(index)];
        entry = cloudPage.get();
        entry->isCloud = historyView->getCloudBtnStatus();
        entry->isSupportCloudBack = window->isSupportCloudBack();
        entry->isSupportLocalBack = window->isSupportLocalBack();
        playback = cloudPage;
    }
    // Hands over the day's list, the month mask and the date before the push, so the playback page
    // has them by the time it appears.
    entry->takeLiveDay(channel, _dataSource, timeBitmap, selectLocalChannel, playBackDate);
    if (auto navigation = navigationController()) navigation->pushViewController(playback, true);
}
