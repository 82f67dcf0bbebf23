// The alarm video page's state, the day's list of the channel, the month's marks, the cloud state, read
// marks, the type and day choices and the way back. Playback is +Playback.cpp, layout and lifecycle
// +Layout.cpp.
#include "messages/video/SAMessageVideoViewController.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSString+LVString.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UINavigationController.h"
#include "cloud/SACloudStorageController.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAPathComponent.h"
#include "common/tools/SATimeSliderTools.h"
#include "common/tools/SAVideoTool.h"
#include "common/tools/ToolBox.h"
#include "home/SAChannelModel.h"
#include "media/SAPhotoOperationHelper.h"
#include "messages/list/SAMessageListParts.h"
#include "messages/model/SAMessageTools.h"
#include "messages/video/SAMessageFilterVideoViewController.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SACloudStorageRequest.h"
#include "network/requests/SAMessageRequest.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

// The six clip categories in the order the list asks for them.
const std::vector<std::string> kClipCategories = {"MOTION_DETECTION", "PD_ALARM",    "REGION_INVASION_ALARM",
                                                  "INTELLIGENCE",     "UNKNOWN_ALARM", "COVER_ALARM"};

// The same text is sent as the day of the list request and used to look up that day in the counts
// of the reply, so both uses depend on this one format.
std::string messageDayText(const NSDate& date) { return LVDate::lv_getDateStringWithDate(date, "yyyy-MM-dd"); }

QZSPlayerSDK::Ptr messageVideoSdk() { return QZSPlayerSDK::shareInstanceSDK(); }

}  // namespace

// The timer and the observer both refer to this page and must be gone before its memory is.
SAMessageVideoViewController::~SAMessageVideoViewController() {
    cancelHideTimer();
    NSNotificationCenter::defaultCenter()->removeObserver(this);
}

// ---- Type codes ----

NSArray SAMessageVideoViewController::categoriesOfType(int64_t code) {
    if (code >= 2 && code <= 6) {
        static const char* one[] = {"MOTION_DETECTION", "PD_ALARM", "REGION_INVASION_ALARM", "INTELLIGENCE", "UNKNOWN_ALARM"};
        return NSArray{std::string(one[code - 2])};
    }
    NSArray all;
    for (const auto& category : kClipCategories) all.push_back(category);
    return all;
}

// The request for the month's marks takes a single word where the list request takes an array, so
// the unfiltered case is "ALL". The range must stay the same as in categoriesOfType, whose first
// element is used here.
std::string SAMessageVideoViewController::maskCategoryOfType(int64_t code) {
    return code >= 2 && code <= 6 ? categoriesOfType(code)[0].stringValue() : "ALL";
}

// The numbers in the text keys are one lower than the codes: code 3 gives "msg_simple_name_2".
// Codes outside 2 to 6 share "msg_simple_name_0".
std::string SAMessageVideoViewController::titleKeyOfType(int64_t code) {
    return "msg_simple_name_" + std::to_string(code >= 2 && code <= 6 ? code - 1 : 0);
}

NSArray SAMessageVideoViewController::getAlarmCategoriesArray() const { return categoriesOfType(selectIndex); }
std::string SAMessageVideoViewController::getAlarmCategorie() const { return maskCategoryOfType(selectIndex); }

// A page opened from a device keeps listing that device, whatever message is playing. Otherwise
// the chosen message decides, and the page's own fields serve while there is none. listedChannel
// makes the same choice, so the pair always describes one channel.
std::string SAMessageVideoViewController::listedSerial() const {
    if (isFromDevice || !_msgModel) return deviceSn;
    return _msgModel->deviceSn;
}

PlistValue SAMessageVideoViewController::listedChannel() const {
    // An empty channel id goes as the number 0.
    const std::string channel = isFromDevice || !_msgModel ? channelId : std::to_string(_msgModel->channelId);
    if (channel.empty()) return PlistValue(NSInteger(0));
    return PlistValue(channel);
}

// ---- Loading ----

void SAMessageVideoViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    const std::string user = SAVideoTool::mediaUserName();
    downFiles.clear();
    // The user name becomes a folder name, so it is used only if the path check accepts it.
    // Otherwise downFiles stays empty.
    if (SAIsSafePathComponent(user)) SAPhotoOperationHelper::getAccountCaptureFilesWithPath(user + "/SASS_Video", downFiles);
    selectIndex = SAMessageTools::getIndexWithString(_msgModel ? _msgModel->alarmCategory : std::string());
    nlocalChannel = 1;
    videoSource = 0;
    isShowPanel = true;
    messageVideoSdk()->setConnectDelegate(weakAs<ConnectDelegate>());
    messageVideoSdk()->setPlayBackCallBackDelegate(weakAs<PlayBackCallBackDelegate>());
    setUI();
    configVideoData();
    addObserve();
}

void SAMessageVideoViewController::receivePushMessage() {
    configVideoData();
}

// Chooses the day and then starts the marks, the cloud state and, after that one has answered, the
// list. Opened for a message, the page goes to that message's day; opened from a device, or with
// an alarm time that can't be read, it takes the present day.
void SAMessageVideoViewController::configVideoData() {
    if (!_msgModel || isFromDevice) {
        selectDate = NSDate::date();
    } else {
        // Makes the list request begin at the chosen message and not at the newest of the day, and
        // lets the first row of the reply be opened. Choosing a day, month, type or filter clears
        // it.
        isPostion = true;
        selectDate = SATimeSliderTools::dateformString(_msgModel->alarmTime).value_or(NSDate::date());
    }
    calendarView()->setCurrentDate(selectDate);
    getDataMaskWithDate(selectDate);
    getCurrentDeviceState();
    initData();
}

void SAMessageVideoViewController::initData() {
    std::string title = deviceName;
    if (_msgModel && !isFromDevice)
        title = LVString::lv_checkEmptyWithString(_msgModel->channelName) ? _msgModel->deviceName : _msgModel->channelName;
    setTitle(title);
    if (_landBackBtn) _landBackBtn->setTitle(title, UIControlStateNormal);
}

void SAMessageVideoViewController::getCurrentDeviceState() {
    _videoView->setLoadingNumberValue(0, "msg_video_connect_state1");
    STProgressHUD::show();
    getDeviceCloudState();
}

// The list is loaded after this request whatever its result, because the cloud state only decides
// whether the cloud offer is shown. Waiting for it means that the state is known before the first
// clip can end without data.
void SAMessageVideoViewController::getDeviceCloudState() {
    const uint64_t number = ++_stateNumber;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    SACloudStorageRequest::getCloudStorageServiceStateWithParame(
        NSDictionary{{"deviceSn", listedSerial()}, {"channelId", listedChannel()}},
        [weak, number](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || number != page->_stateNumber) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (base && base->code() == 1000) {
                page->cloudState = base->data()["enable"].boolValue();
                // Code 1000 clears the sub-account mark and 3007 sets it. With other codes, or a
                // failed request, both values stay as they were.
                page->isSubAccount = false;
            } else if (base && base->code() == 3007) {
                page->isSubAccount = true;
            }
            page->loadData();
        },
        [weak, number](const Task&, const NSError&) {
            auto page = weak.lock();
            if (page && number == page->_stateNumber) page->loadData();
        });
}

// Marks have their own counter, apart from the list's, so changing the month does not drop a list
// that is on its way. If two months are asked for quickly, the reply to the first is ignored and
// can't paint its marks over the second.
void SAMessageVideoViewController::getDataMaskWithDate(const NSDate& date) {
    STProgressHUD::show();
    const uint64_t number = ++_maskNumber;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    SAMessageRequest::getSingleMsgWarnMaskCodeWithParame(
        NSDictionary{{"deviceSn", listedSerial()},
                     {"alarmCategories", getAlarmCategorie()},
                     {"yearMonth", LVDate::lv_getDateStringWithDate(date, "yyyyMM")}},
        [weak, number](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || number != page->_maskNumber) return;
            STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (base && base->code() == 1000) {
                page->timeBitmap = base->data()["bitmap"].stringValue();
                page->calendarView()->setBitMap(page->timeBitmap);
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(base));
            }
        },
        [weak, number](const Task&, const NSError&) {
            auto page = weak.lock();
            if (page && number == page->_maskNumber) STProgressHUD::dismiss();
        });
}

// Starts the list over: -1 stands for no page read yet, and the new number drops replies meant for
// the earlier day or type. Reading a further page must go to getMessageData directly, so that
// startId is kept.
void SAMessageVideoViewController::loadData() {
    startId = -1;
    ++_listNumber;
    // A footer that has reached the end of the previous list would otherwise stay in that state
    // for the new one.
    if (auto footer = this->footer()) footer->resetNoMoreData();
    _dateHeaderView->cloudBtn()->setTitle(NSLocalizedString(titleKeyOfType(selectIndex).c_str(), ""), UIControlStateNormal);
    _dateHeaderView->setNeedsLayout();
    getMessageData();
}

void SAMessageVideoViewController::getMessageData() {
    NSDictionary body{{"alarmCategories", getAlarmCategoriesArray()},
                      {"pageSize", 10},
                      {"devices", NSArray{NSDictionary{{"deviceSn", listedSerial()}, {"channelId", listedChannel()}}}},
                      {"alarmDate", messageDayText(selectDate)}};
    // The two ways to give the starting point exclude each other. The chosen message's uuid goes
    // first; without it, the ID of the last row read is sent, and a first page sends neither.
    if (isPostion && _msgModel)
        body["pageStartAlarmUuid"] = _msgModel->alarmUuid;
    else if (startId != -1)
        body["pageStartId"] = static_cast<long long>(startId);
    getDataMaskWithDate(selectDate);
    STProgressHUD::show();
    const uint64_t number = _listNumber;
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    SAMessageRequest::getMsgWarnListWithParame(
        body,
        [weak, number](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (page && number == page->_listNumber) page->listReplied(reply);
        },
        [weak, number](const Task&, const NSError&) {
            auto page = weak.lock();
            if (page && number == page->_listNumber) page->listFailed();
        });
}

// Adds one page of messages and then brings the header, the footer, the empty state and the table
// in line with it. A refused reply adds nothing but still goes through these steps.
void SAMessageVideoViewController::listReplied(const PlistValue& reply) {
    STProgressHUD::dismiss();
    tapDate = false;
    // Kept in a variable because startId moves on to the last row further down. The old rows are
    // cleared only now, so they stay visible while the request runs.
    const bool firstPage = startId == -1;
    if (firstPage) _dataSource.clear();
    auto footer = this->footer();
    const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
    std::vector<SAMessageModel::Ptr> batch;
    if (base && base->code() == 1000) {
        batch = mj_objectArrayWithKeyValuesArray<SAMessageModel>(base->data()["items"]);
        timeRecordCountDic.clear();
        const PlistValue days = base->data()["dayCount"];
        if (days.isDictionary())
            for (const auto& [day, count] : days.dictionaryValue()) timeRecordCountDic[day] = count.integerValue();
    } else {
        if (footer) footer->endRefreshing();
        STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(base));
    }
    _dataSource.insert(_dataSource.end(), batch.begin(), batch.end());
    // The first row starts playing by itself when a page opened from a device has nothing chosen
    // yet, or after a day was tapped. The flag is used up here, so later pages do not switch the
    // clip. With an empty day it stays set.
    if (firstPage && !batch.empty() && ((isFromDevice && !_msgModel) || isStartLoadData)) {
        isStartLoadData = false;
        openFirstMessage(batch.front());
    }
    if (isPostion && !_dataSource.empty()) openFirstMessage(_dataSource.front());
    _dateHeaderView->setCurrentDate(selectDate);
    const auto counted = timeRecordCountDic.find(messageDayText(selectDate));
    // The service's count covers the whole day, while the list may hold only its first pages. The
    // number of loaded rows is the fallback when the day is missing from the counts.
    _dateHeaderView->setVideoRecordCount(counted != timeRecordCountDic.end() ? NSInteger(counted->second)
                                                                             : NSInteger(_dataSource.size()));
    if (footer) {
        // A page holds 10 messages, so a full one means that more may follow. A day with 23
        // messages arrives as 10, 10 and 3, and the 3 ends the list.
        if (batch.size() > 9)
            footer->endRefreshing();
        else
            footer->endRefreshingWithNoMoreData();
    }
    if (!batch.empty()) startId = batch.back()->ID;
    _emptyState->updateForItemCount(NSInteger(_dataSource.size()));
    _tableview->reloadData();
    if (_dataSource.empty() && isFirst) {
        messageVideoSdk()->disconnect(nlocalChannel);
        // The new number comes with the disconnect so that events of the stopped clip can't write
        // over the no-data state set next.
        ++*_clipNumber;
        connectNoData();
    }
    if (auto header = MJRefresh::mj_header(*_tableview)) header->endRefreshing();
}

void SAMessageVideoViewController::listFailed() {
    STProgressHUD::dismiss();
    if (auto header = MJRefresh::mj_header(*_tableview)) header->endRefreshing();
    if (auto footer = this->footer()) footer->endRefreshing();
    // After a tap on another day the running clip belongs to the day just left, so it is
    // disconnected and its late events are dropped.
    if (tapDate) {
        tapDate = false;
        messageVideoSdk()->disconnect(nlocalChannel);
        ++*_clipNumber;
    }
    connectNoData();
}

void SAMessageVideoViewController::openFirstMessage(const SAMessageModel::Ptr& message) {
    // A row of the alarm list was marked by the list that opened this page; a pushed message (no id) is marked here.
    const bool markedByList = _msgModel && _msgModel->ID != 0 && _msgModel->ID == message->ID;
    if (message->isUnread() && !markedByList)
        readAllMsgActionWithIds({message->ID}, message, NSIndexPath::indexPathForRow(0, 0));
    // The chosen message changes only after the check above, which needs the previous one to tell
    // whether the list has already marked it. It has to change before the clip starts, since the
    // player's channel and the position reports are taken from _msgModel.
    _msgModel = message;
    getRecordVideoUrlWithMsgModel(message);
}

void SAMessageVideoViewController::readAllMsgActionWithIds(const std::vector<int64_t>& ids, const SAMessageModel::Ptr& model,
                                                           const NSIndexPath& indexPath) {
    if (ids.empty()) return;
    NSArray list;
    for (const int64_t id : ids) list.push_back(PlistValue(static_cast<long long>(id)));
    NSDictionary body{{"msgIdList", list}};
    if (selectIndex != 0) body["alarmCategories"] = getAlarmCategoriesArray();
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    // Held weakly because a reload may drop the message before the reply comes. In that case there
    // is nothing to mark, and the service already has the new state.
    std::weak_ptr<SAMessageModel> marked = model;
    SAMessageRequest::updateMsgWarnStateWithParame(
        body,
        [weak, marked, indexPath](const Task&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            if (base && base->code() == 1000) {
                // Remembered until the page is left, when back() tells the other message screens
                // to refresh.
                page->isHandle = true;
                // The mark lands on its own message, wherever the list has moved it since.
                if (auto message = marked.lock()) message->readStatus = "READ";
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(base));
            }
            (void)indexPath;
            page->_tableview->reloadData();
        },
        [](const Task&, const NSError&) {});
}

// ---- The table ----

UITableViewCell::Ptr SAMessageVideoViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAMessageWarnVideoCell>(
        tableView.dequeueReusableCellWithIdentifier(SAMessageWarnVideoCell::kIdentifier, indexPath));
    const auto& message = _dataSource[size_t(indexPath.row)];
    cell->setMsgModel(message);
    // Compared by uuid and not by object, so the highlight stays on the playing message after a
    // reload has replaced the objects.
    cell->setIsSelect(_msgModel && message->alarmUuid == _msgModel->alarmUuid);
    cell->setAccessibilityIdentifier("alarmVideoRow" + std::to_string(indexPath.row));
    return cell;
}

CGFloat SAMessageVideoViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(90); }

void SAMessageVideoViewController::reloadRow(size_t row) {
    if (row < _dataSource.size())
        _tableview->reloadRowsAtIndexPaths({NSIndexPath::indexPathForRow(NSInteger(row), 0)}, UITableViewRowAnimationNone);
}

void SAMessageVideoViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= _dataSource.size()) return;
    // This must come before the disconnect: it acts only on a playing clip, and it still sends the
    // player its orders to stop sound and recording on that channel.
    releaseRecordAndAudio();
    messageVideoSdk()->disconnect(nlocalChannel);
    ++*_clipNumber;
    _centerView->setCurrentState(1);
    // The previous row by identity: a reloaded list holds other objects, and then there is none.
    std::optional<size_t> previous;
    for (size_t i = 0; i < _dataSource.size(); ++i)
        if (_dataSource[i] == _msgModel) previous = i;
    // A copy of the shared pointer, so the message stays alive even if the list is cleared while
    // its clip is being prepared.
    const auto tapped = _dataSource[size_t(indexPath.row)];
    _msgModel = tapped;
    if (tapped->isUnread()) readAllMsgActionWithIds({tapped->ID}, tapped, indexPath);
    // Both rows are redrawn after _msgModel has changed, because the cell compares itself with it.
    // The previous row loses its highlight and the tapped one gains it.
    reloadRow(size_t(indexPath.row));
    if (previous && *previous != size_t(indexPath.row)) reloadRow(*previous);
    if (LVString::lv_checkEmptyWithString(tapped->stopTime))
        getWarnmsgWithMsgModel(tapped);
    else
        getRecordVideoUrlWithMsgModel(tapped);
}

// ---- Calendar, type and edit ----

void SAMessageVideoViewController::calenderViewSelectCalendarDate(const NSDate& date) {
    tapDate = true;
    selectDate = date;
    isPostion = false;
    isStartLoadData = true;
    loadData();
}

// Turning to another month fetches only its marks. The list and selectDate stay on the chosen day
// until a day is tapped.
void SAMessageVideoViewController::calenderViewChangeCalendarMonth(const NSDate& date) {
    isPostion = false;
    getDataMaskWithDate(date);
}

void SAMessageVideoViewController::dateHeaderTapped(NSInteger code) {
    if (code == 0) {
        // The calendar opens only if the screen in front is a page of this kind, so a late tap
        // does not raise it over another one.
        if (std::dynamic_pointer_cast<SAMessageVideoViewController>(ToolBox::instance()->findCurrentViewController()))
            calendarView()->show();
        return;
    }
    if (code == 1) {
        videoTypeView()->setSelectIndex(NSInteger(selectIndex));
        videoTypeView()->show();
        return;
    }
    auto filter = NSNew<SAMessageFilterVideoViewController>();
    filter->deviceSn = listedSerial();
    filter->channelId = listedChannel();
    std::weak_ptr<SAMessageVideoViewController> weak = weakAs<SAMessageVideoViewController>();
    // The filter page keeps this closure, so it holds the video page weakly and does nothing if
    // that page is gone.
    filter->filterVideoBlock = [weak] {
        auto page = weak.lock();
        if (!page) return;
        page->isPostion = false;
        page->loadData();
    };
    if (auto navigation = navigationController()) navigation->pushViewController(filter, true);
}

// The type is stored first because loadData reads it for the header's title and for the categories
// it requests. isStartLoadData is not set here, so a change of type does not by itself ask for the
// first row to be played.
void SAMessageVideoViewController::typeChosen(NSInteger code) {
    selectIndex = code;
    isPostion = false;
    loadData();
}

void SAMessageVideoViewController::gotoCloudVC() {
    auto channel = NSNew<SAChannelModel>();
    if (isFromDevice) {
        channel->deviceSn = deviceSn;
        channel->channelId = channelId;
        channel->channelName = deviceName;
    } else if (_msgModel) {
        channel->deviceSn = _msgModel->deviceSn;
        channel->channelId = std::to_string(_msgModel->channelId);
        channel->channelName = _msgModel->deviceName;
    }
    // An empty channel id becomes "0", in agreement with listedChannel, which sends the number 0.
    if (channel->channelId.empty()) channel->channelId = "0";
    auto cloud = NSNew<SACloudStorageController>();
    cloud->setChannelModel(channel);
    if (auto navigation = navigationController()) navigation->pushViewController(cloud, true);
}

// ---- Way back ----

void SAMessageVideoViewController::back() {
    if (isHandle) {
        auto center = NSNotificationCenter::defaultCenter();
        center->postNotificationName(SANotificationMessageChanged, nullptr);
        center->postNotificationName(SANotificationMessageChangedWarn, nullptr);
        center->postNotificationName(SANotificationMessageChangedWarnList, nullptr);
    }
    if (isLoading) {
        downPogressViewShow();
        return;
    }
    // The player is a shared instance that outlives the page, so the connection has to be closed
    // by hand. The new number then drops events that are still queued while the page goes away.
    messageVideoSdk()->disconnect(nlocalChannel);
    ++*_clipNumber;
    SABaseViewController::back();
}

// Makes the same choice as tapping a row: a message without a stop time gets its details first.
// Without a message or with an empty list it does nothing.
void SAMessageVideoViewController::resetConnectPlayBackVideo() {
    if (!_msgModel || _dataSource.empty()) return;
    if (LVString::lv_checkEmptyWithString(_msgModel->stopTime))
        getWarnmsgWithMsgModel(_msgModel);
    else
        getRecordVideoUrlWithMsgModel(_msgModel);
}

// Gives null while the table does not exist, and callers check the result before using it.
MJRefreshAutoFooter::Ptr SAMessageVideoViewController::footer() const {
    return _tableview ? MJRefresh::mj_footer(*_tableview) : nullptr;
}
