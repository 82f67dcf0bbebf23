/*
 * Lists alarm records under day headers and, on a tap, shows the record's picture in an alert.
 * List replies are staged in _dataArray, and handleAlarmInfo moves them into _allSourceAlarmArr,
 * which feeds the table methods. A tap goes through downloadImageShowTip, which uses the cached
 * file or first obtains connect info into _jsonString and then starts an SDK transfer that ends in
 * handlePictureEvent. _downloading, _pathAccount and _downPlayerId together describe that one
 * fetch and are touched on the main queue. back sets _isBack first, and the list and picture
 * callbacks test it before they touch the page.
 */
#include "messages/legacy/QZCSecondAlarmViewController.h"

#include <algorithm>
#include <iterator>
#include <string_view>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "MJRefresh/MJRefreshAutoFooter.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/controls/SARefreshNormalHeader.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCControlFactory.h"
#include "common/tools/SAVideoTool.h"
#include "live/SAAllConnectViewController.h"
#include "messages/legacy/QZCSecondAlarmCell.h"
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"
#include "messages/list/SAMessageWarnItemCell.h"
#include "network/SABaseModel.h"
#include "network/requests/SAMessageRequest.h"
#include "network/requests/SAVideoRequest.h"

namespace {

const std::string kAlarmCell = "QZCSecondAlarmCell";
// Serves both as the size asked for and as the test for a further page: a reply of 20 items leaves
// the footer active, one of 7 ends it. Both uses must keep the same number.
constexpr int kPageSize = 20;

UIColor::Ptr alarmListRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

CGFloat alarmListUnit() { return QZCSecondAlarmCell::unit(); }

// Returns a copy, which sectionTitle needs as a key into _dateCountDic. "2024-05-06 07:08:09"
// gives "2024-05-06", and a shorter text comes back whole.
std::string alarmDayOf(const QZCAlarmModel& model) {
    return model.atss.substr(0, std::min<size_t>(10, model.atss.size()));
}

// "yyyy-MM-dd" as the number its digits make, for ordering days.
long long alarmDayNumber(std::string_view day) {
    long long number = 0;
    for (const char c : day)
        if (c >= '0' && c <= '9') number = number * 10 + (c - '0');
    return number;
}

// Records of these types are still listed and marked read, but showAlarmView returns before
// building an alert for them.
bool noAlertType(const std::string& type) { return type == "TEMPERATURE_DETECTION" || type == "MATERIAL_TEMPERATURE_DETECTION"; }

// Decodes the file instead of only checking that it exists, so a damaged cache file sends
// downloadImageShowTip down the fetching branch.
bool loadsAsImage(const std::string& path) { return !path.empty() && UIImage::imageWithContentsOfFile(path) != nullptr; }

}  // namespace

QZCSecondAlarmViewController::~QZCSecondAlarmViewController() = default;

std::string QZCSecondAlarmViewController::pageTitle(const SADeviceBaseModel& model) {
    if (!model.channelName.empty()) return model.channelName;
    // The channel is counted from one for display, while requests send remoteChannel() unchanged:
    // channel 2 of device "SN" is titled "SN_3".
    return NSString::stringWithFormat("%@_%d", model.deviceSn, model.remoteChannel() + 1);
}

void QZCSecondAlarmViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    if (_deviceModel) setTitle(pageTitle(*_deviceModel));
    // The navigation's back button, named for the steps scripts.
    for (const auto& item : navigationItem()->leftBarButtonItems())
        if (item && item->customView()) item->customView()->setAccessibilityIdentifier("legacyAlarmBack");
    view()->setBackgroundColor(UIColor::whiteColor());
    const CGRect bounds = view()->bounds();
    // The list stops short of the view's lower edge by more when there is a bottom safe margin: a
    // view 800 high gets a table of 678 with the margin and 736 without. The max below keeps a
    // very low view from giving a negative height.
    const CGFloat bottom = lvTabbarSafeBottomMargin() > 0 ? 122 : 64;
    _tableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, bounds.size.width, std::max<CGFloat>(0, bounds.size.height - bottom)), UITableViewStyleGrouped);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // A grouped table in UIKit leaves a gap above its first section when it has no header view. A
    // header of almost no height takes that place, and zero would be treated as unset.
    _tableView->setTableHeaderView(UIView::viewWithFrame(CGRectMake(0, 0, bounds.size.width, 0.01)));
    _tableView->registerClass<QZCSecondAlarmCell>(kAlarmCell);
    _tableView->setAccessibilityIdentifier("legacyAlarmList");
    auto self = this->self<QZCSecondAlarmViewController>();
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    _emptyState = EmptyStateView::emptyViewWithImage("image_file1_nodata", NSLocalizedString("alarm_only_200_error_info", ""), "");
    _emptyState->attachTo(_tableView);
    // The page owns the table, and the table holds the header and footer with their blocks. A
    // strong capture would close that circle and keep the page alive for good.
    std::weak_ptr<QZCSecondAlarmViewController> weak = self;
    MJRefresh::setMj_header(*_tableView, SARefreshNormalHeader::headerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->headerRefreshingData(true);
    }));
    MJRefresh::setMj_footer(*_tableView, MJRefreshAutoFooter::footerWithRefreshingBlock(
                                             [weak] {
                                                 if (auto page = weak.lock()) page->headerRefreshingData(false);
                                             },
                                             MJRefreshFooterStyle::Back));
    getPushData(true);
}

void QZCSecondAlarmViewController::headerRefreshingData(bool firstPage) {
    // Set only for pull refreshes and paging, not for the first load. While it is true,
    // didSelectRowAtIndexPath ignores taps, because the rows are about to be regrouped; both reply
    // handlers clear it.
    _refrashing = true;
    getPushData(firstPage);
}

void QZCSecondAlarmViewController::getPushData(bool firstPage) {
    if (!_deviceModel) return;
    STProgressHUD::show();
    NSDictionary body{{"devices", NSArray{NSDictionary{{"deviceSn", _deviceModel->deviceSn},
                                                        {"channelId", _deviceModel->remoteChannel()}}}},
                      {"pageSize", kPageSize}};
    // The next page starts after the last record the service sent, whatever grouping made of the order.
    if (!firstPage && _pageStartId) body["pageStartId"] = static_cast<long long>(*_pageStartId);
    auto weak = NSWeak<QZCSecondAlarmViewController>(this);
    // Ends whichever of the two controls was turning, so one closure serves first pages, later
    // pages and failures. Passing false also locks the footer until a later first page calls
    // resetNoMoreData.
    const auto ends = [weak](bool more) {
        auto page = weak.lock();
        if (!page || !page->_tableView) return;
        if (auto header = MJRefresh::mj_header(*page->_tableView)) header->endRefreshing();
        if (auto footer = MJRefresh::mj_footer(*page->_tableView)) {
            if (more) footer->endRefreshing();
            else footer->endRefreshingWithNoMoreData();
        }
    };
    SAMessageRequest::getMsgWarnListWithParame(
        body,
        [weak, firstPage, ends](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            // Past this test the table still exists, since back is the one place that drops it and
            // it sets _isBack beforehand.
            if (!page || page->_isBack) return;
            STProgressHUD::dismiss();
            page->_refrashing = false;
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            // A refused reply leaves the loaded sections and _pageStartId untouched. Ending with
            // true keeps the footer usable, so the same page can be asked for again.
            if (!answer || answer->code() != 1000) return ends(true);
            // Old records are dropped only once a good first page has arrived, so a failed refresh
            // keeps the list on screen.
            if (firstPage) {
                page->_allSourceAlarmArr.clear();
                page->_dataArray.clear();
                page->_pageStartId.reset();
                if (auto footer = MJRefresh::mj_footer(*page->_tableView)) footer->resetNoMoreData();
            }
            // Each good reply replaces the counts of the one before. A day that the new reply
            // leaves out falls back to its number of loaded records in sectionTitle.
            page->_dateCountDic.clear();
            const PlistValue days = answer->data()["dayCount"];
            if (days.isDictionary())
                for (const auto& [day, count] : days.dictionaryValue()) page->_dateCountDic[day] = count.integerValue();
            const PlistValue items = answer->data()["items"];
            const size_t count = items.isArray() ? items.count() : 0;
            for (size_t i = 0; i < count; ++i) page->_dataArray.push_back(QZCAlarmModel::initAlarmModelWithDictionary(items[i]));
            // Must be read before handleAlarmInfo, which moves the records out and clears the
            // staging list. With an empty page the earlier id stays.
            if (!page->_dataArray.empty()) page->_pageStartId = page->_dataArray.back()->ID;
            handleAlarmInfo(page->_allSourceAlarmArr, page->_dataArray);
            page->_emptyState->updateForItemCount(NSInteger(page->_allSourceAlarmArr.size()));
            page->_tableView->reloadData();
            ends(count >= size_t(kPageSize));
        },
        [weak, ends](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            auto page = weak.lock();
            if (!page || page->_isBack) return;
            STProgressHUD::dismiss();
            page->_refrashing = false;
            ends(true);
        });
}

// Works in three steps: group the staged records by day, append each group to the section of its
// day or open a new one, then sort the sections. With a section 05-06 [a] and staged b (05-06), c
// (05-05), d (05-06), the result is [a, b, d] followed by [c]. Every section holds at least one
// record on return, which the calls to front() here and in sectionTitle depend on.
void QZCSecondAlarmViewController::handleAlarmInfo(std::vector<Section>& sections, std::vector<QZCAlarmModel::Ptr>& staged) {
    const auto dayView = [](const QZCAlarmModel& model) {
        return std::string_view(model.atss).substr(0, std::min<size_t>(10, model.atss.size()));
    };
    // The staged records by day, days in the order they first appear, records in staging order.
    std::vector<std::pair<std::string_view, Section>> groups;
    for (auto& record : staged) {
        // The day's text lives in the record, which the group then holds.
        const std::string_view day = dayView(*record);
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == day; });
        if (group == groups.end()) group = groups.insert(groups.end(), {day, {}});
        group->second.push_back(std::move(record));
    }
    for (auto& [day, group] : groups) {
        // Later pages can continue a day that an earlier page began. Without this search such a
        // day would appear under two headers.
        auto same = std::find_if(sections.begin(), sections.end(),
                                 [&](const Section& section) { return !section.empty() && dayView(*section.front()) == day; });
        if (same != sections.end()) same->insert(same->end(), std::make_move_iterator(group.begin()), std::make_move_iterator(group.end()));
        else sections.push_back(std::move(group));
    }
    staged.clear();
    // Days newest first, each day's number worked out once.
    std::vector<std::pair<long long, Section>> keyed;
    keyed.reserve(sections.size());
    // The number is computed before the pair is built, so the section is still full when its front
    // record is read. Afterwards the slots in sections are empty shells until the last loop
    // refills them.
    for (auto& section : sections) keyed.emplace_back(alarmDayNumber(dayView(*section.front())), std::move(section));
    // Days with equal numbers keep their relative order, which matters for texts that yield no
    // date and all count as 0.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    // keyed has exactly one entry per section, so every emptied slot is filled again and the
    // vector keeps its size.
    for (size_t i = 0; i < keyed.size(); ++i) sections[i] = std::move(keyed[i].second);
}

std::string QZCSecondAlarmViewController::sectionTitle(NSInteger section) const {
    if (section < 0 || size_t(section) >= _allSourceAlarmArr.size()) return {};
    const Section& records = _allSourceAlarmArr[size_t(section)];
    const std::string day = alarmDayOf(*records.front());
    long count = long(records.size());
    // The service's count for the day wins over the number of loaded rows, so a header can
    // announce 35 messages while only 20 rows are there yet.
    if (const auto found = _dateCountDic.find(day); found != _dateCountDic.end()) count = long(found->second);
    const std::string messages = NSLocalizedString("alarm_messages", "");
    const std::string today = LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyyMMdd");
    // Comparing numbers bridges the two formats, dashes in the record and none in today's date.
    // Other days are shown as month and day, so "2024-05-06" becomes "05/06" followed by the count
    // in brackets.
    if (alarmDayNumber(day) == alarmDayNumber(today))
        return NSString::stringWithFormat("%@(%d%@)", NSLocalizedString("today", ""), count, messages);
    const std::string month = day.size() >= 7 ? day.substr(5, 2) : std::string();
    const std::string date = day.size() >= 10 ? day.substr(8, 2) : std::string();
    return NSString::stringWithFormat("%@/%@(%d%@)", month, date, count, messages);
}

NSInteger QZCSecondAlarmViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    return section >= 0 && size_t(section) < _allSourceAlarmArr.size() ? NSInteger(_allSourceAlarmArr[size_t(section)].size()) : 0;
}

UITableViewCell::Ptr QZCSecondAlarmViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Relies on the class registered in viewDidLoad under the same identifier; the result is used
    // without a null test.
    auto cell = std::dynamic_pointer_cast<QZCSecondAlarmCell>(
        tableView.dequeueReusableCellWithIdentifier(kAlarmCell, indexPath));
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->isNVR = _deviceModel && _deviceModel->isBelongtoNVR;
    cell->setAccessibilityIdentifier("legacyAlarmRow" + std::to_string(indexPath.section) + "_" + std::to_string(indexPath.row));
    if (size_t(indexPath.section) < _allSourceAlarmArr.size()) {
        const Section& records = _allSourceAlarmArr[size_t(indexPath.section)];
        cell->reloadDataWith(records[size_t(indexPath.row)], _deviceModel, view()->bounds().size.width, indexPath);
        // The last row of a section hides this view. In a section of three records that is row 2,
        // since 2 + 1 equals the size.
        cell->lionView()->setHidden(size_t(indexPath.row) + 1 == records.size());
    }
    return cell;
}

CGFloat QZCSecondAlarmViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return 180 * alarmListUnit();
}
// Must match the 90 units that viewForHeaderInSection uses for its frame, label and bottom line.
CGFloat QZCSecondAlarmViewController::heightForHeaderInSection(UITableView&, NSInteger) { return 90 * alarmListUnit(); }

UIView::Ptr QZCSecondAlarmViewController::viewForHeaderInSection(UITableView&, NSInteger section) {
    const CGFloat u = alarmListUnit(), width = view()->bounds().size.width;
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, width, 90 * u));
    header->setBackgroundColor(alarmListRgb(242, 243, 245));
    auto label = UILabel::labelWithFrame(CGRectMake(30 * u, 0, width - 30 * u, 90 * u));
    label->setFont(UIFont::systemFontOfSize(14));
    label->setTextColor(alarmListRgb(112, 112, 130));
    label->setText(sectionTitle(section));
    header->addSubview(label);
    // The first header has no line above it, while each header has one at its bottom edge, half a
    // point inside the frame.
    if (section > 0)
        header->addSubview(
            QZCControlFactory::creatLineWithFrame(CGRectMake(0, 0, width, 0.5), alarmListRgb(227, 227, 231)));
    header->addSubview(
        QZCControlFactory::creatLineWithFrame(CGRectMake(0, 90 * u - 0.5, width, 0.5), alarmListRgb(227, 227, 231)));
    return header;
}

void QZCSecondAlarmViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (_refrashing) return;
    if (size_t(indexPath.section) >= _allSourceAlarmArr.size()) return;
    const Section& records = _allSourceAlarmArr[size_t(indexPath.section)];
    if (size_t(indexPath.row) >= records.size()) return;
    // The position is kept beside the record so that handlePictureEvent can find the cell when the
    // picture arrives. It may be out of date by then, which is why the cell's record is compared
    // there.
    _selectSession = indexPath.section;
    _selectRow = indexPath.row;
    _selectedAlarmModel = records[size_t(indexPath.row)];
    const auto model = _selectedAlarmModel;
    auto weak = NSWeak<QZCSecondAlarmViewController>(this);
    // The alert work waits for the next turn of the main queue, so the read request has gone out
    // and "isVideoAddress" is stored before the alert is built.
    dispatch_async(dispatch_get_main_queue(), [weak, model] {
        if (auto page = weak.lock(); page && !page->_isBack) page->downloadImageShowTip(model);
    });
    // Records already read send nothing. A failed request leaves bRead at 0, so the next tap on
    // the record tries again.
    if (model->bRead == 0) alarmUpDateMsg(model);
    NSUserDefaults::standardUserDefaults()->setBool(model->hasClip(), "isVideoAddress");
}

std::string QZCSecondAlarmViewController::getRandomPicLocalPath(const std::string& alarmTime, const std::string& alarmGuid) const {
    return SAMessageWarnItemCell::getRandomPicLocalPath(alarmTime, alarmGuid, _deviceModel ? _deviceModel->deviceSn : "");
}

// Has three outcomes: the cached picture at once, a placeholder while the picture is fetched, or a
// placeholder for good when the record names no picture or no cache path can be made.
// showAlarmView puts a loading toast on the alert, so a branch with nothing left to wait for hides
// it afterwards.
void QZCSecondAlarmViewController::downloadImageShowTip(const QZCAlarmModel::Ptr& model) {
    if (!model) return;
    const std::string path = getRandomPicLocalPath(model->atss, model->aguid);
    auto defaults = NSUserDefaults::standardUserDefaults();
    // A cached file that does not decode counts as none: it is fetched again.
    if (loadsAsImage(path)) {
        defaults->setBool(false, "isDownLoadAlarmApic");
        showAlarmView(model, path);
        // Even with a cached picture the connect info is requested when it is not yet known,
        // because gotoAlarmVideo passes it on to the clip page.
        if (!_jsonString.empty()) hideLoading();
        else qmvOneConnectPicturePath(path);
    } else if (!model->apic.empty() && !path.empty()) {
        defaults->setBool(true, "isDownLoadAlarmApic");
        // Target path and record are set together before any request starts, so a connect reply
        // arriving later finds the pair of the latest tap that needed a fetch.
        _pathAccount = path;
        _downloading = model;
        if (_jsonString.empty()) qmvOneConnectPicturePath(path);
        else startDownPictureFilePath(path);
        showAlarmView(model, "");
    } else {
        defaults->setBool(false, "isDownLoadAlarmApic");
        showAlarmView(model, "");
        hideLoading();
    }
}

// Obtains the connect info for this channel. Both replies are put on the main queue and check the
// page again there, since it may have been left in the meantime.
void QZCSecondAlarmViewController::qmvOneConnectPicturePath(const std::string& path) {
    if (!_deviceModel) return;
    // The service client is the main thread's: the request goes out from here, only the SDK work leaves it.
    NSDictionary body{{"deviceChannels", NSArray{NSDictionary{{"deviceSn", _deviceModel->deviceSn},
                                                               {"channelId", _deviceModel->remoteChannel()}}}}};
    auto weak = NSWeak<QZCSecondAlarmViewController>(this);
    SAVideoRequest::getCloudDeviceRealtimeWithParame(
        body,
        [weak, path](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            dispatch_async(dispatch_get_main_queue(), [weak, path, reply] {
                if (auto page = weak.lock(); page && !page->_isBack) page->connectVideoViewResponseObject(reply, path);
            });
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            dispatch_async(dispatch_get_main_queue(), [weak] {
                if (auto page = weak.lock(); page && !page->_isBack) page->pictureStepFailed(NSLocalizedString("tvm_connect_fail", ""));
            });
        });
}

void QZCSecondAlarmViewController::pictureStepFailed(const std::string& text) {
    NSUserDefaults::standardUserDefaults()->setBool(false, "isDownLoadAlarmApic");
    hideLoading();
    STProgressHUD::saas_otherShowErrorWithStatus(text);
}

// Takes the first entry with code 1000 and ignores the rest; each refused entry before it is
// reported as a failure. With codes 1003 and 1000, one error is shown and the second entry is then
// used.
void QZCSecondAlarmViewController::connectVideoViewResponseObject(const PlistValue& reply, const std::string& picturePath) {
    const PlistValue data = reply.isDictionary() ? reply["data"] : PlistValue();
    // No entry at all, or none that answers 1000, would leave the spinner turning over the alert: a failure.
    if (!data.isArray() || data.count() == 0) return pictureStepFailed(NSLocalizedString("tvm_connect_fail", ""));
    for (const PlistValue& entry : data.arrayValue()) {
        if (!entry.isDictionary() || entry["code"].integerValue() != 1000) {
            pictureStepFailed(SAVideoTool::getServeceDetailCode(entry.isDictionary() ? entry["code"] : PlistValue()));
            continue;
        }
        // Nothing escaped and nothing stripped, so a password keeps its "\" and '"'.
        _jsonString = SAAllConnectViewController::connectTextOf(entry);
        // The path from the request serves only to see whether its picture is already cached. The
        // download uses _pathAccount instead, which a later tap may have changed along with
        // _downloading.
        if (loadsAsImage(picturePath)) hideLoading();
        else if (!_pathAccount.empty()) startDownPictureFilePath(_pathAccount);
        return;
    }
}

void QZCSecondAlarmViewController::startDownPictureFilePath(const std::string& path) {
    // _downloading is empty when the user cancelled the alert while the connect info was under
    // way, and then no transfer starts.
    if (!_downloading || _jsonString.empty()) return;
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Set again for each transfer, because viewWillDisappear removes it. The SDK object is shared,
    // and it gets only a weak reference to the page.
    sdk->setPlayerBackDownFileDelegate(std::weak_ptr<DownFileDelegate>(self<QZCSecondAlarmViewController>()));
    // The SDK writes under a temporary name: the cache file appears only once the picture is whole.
    _downPlayerId = sdk->playerStartDownloadPictureInfo(_jsonString, _downloading->apic, path);
    if (_downPlayerId < 0) pictureStepFailed(SAVideoTool::getConnectDetailCode(PlistValue()));
}

void QZCSecondAlarmViewController::stopDownPic() {
    // Only ids above zero name a running transfer: 0 means none, and a negative value is what a
    // failed start returned.
    if (_downPlayerId > 0) QZSPlayerSDK::shareInstanceSDK()->playerStopDownLoadPicturePlayerId(_downPlayerId);
    _downPlayerId = 0;
    _downloading.reset();
}

void QZCSecondAlarmViewController::downFilePlayerId(int playerId, int withEventState, const NSDictionary& withJsonData) {
    auto weak = NSWeak<QZCSecondAlarmViewController>(this);
    // The SDK's events are handled on the main queue, where the ids and the record they are
    // compared with are changed.
    dispatch_async(dispatch_get_main_queue(), [weak, playerId, withEventState, reply = PlistValue(withJsonData)] {
        if (auto page = weak.lock(); page && !page->_isBack) page->handlePictureEvent(playerId, withEventState, reply);
    });
}

// States 2, 3 and 6 end the transfer as failed and 5 as complete; in both cases the id and record
// are cleared before the alert is rebuilt. Other states leave the transfer running.
void QZCSecondAlarmViewController::handlePictureEvent(int playerId, int state, const PlistValue& reply) {
    // Another transfer's events (an earlier tap's, another page's) are not this picture's.
    if (playerId != _downPlayerId || !_downloading) return;
    // A copy of the pointer, because _downloading is reset below while the record is still needed.
    const auto model = _downloading;
    NSUserDefaults::standardUserDefaults()->setBool(false, "isDownLoadAlarmApic");
    if (state == 2 || state == 3 || state == 6) {
        // 6 is the source breaking off: as much a failure as 2 and 3.
        _downPlayerId = 0;
        _downloading.reset();
        const std::string text = SAVideoTool::getConnectDetailCode(reply["code"]);
        // Rebuilds the alert with the placeholder picture, which brings its loading toast back.
        // Hence the order: alert, hide the toast, then show the error text.
        showAlarmView(model, "");
        hideLoading();
        QZCAlertHelper::shareAlertHelper()->alertToastWithKeyWindowWithMessage(text);
    } else if (state == 5) {
        _downPlayerId = 0;
        _downloading.reset();
        model->alarmPic = _pathAccount;
        hideLoading();
        if (_pathAccount.empty()) {
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("picture_not_exist", ""));
            return;
        }
        if (_tableView)
            if (auto cell = std::dynamic_pointer_cast<QZCSecondAlarmCell>(
                    _tableView->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(NSInteger(_selectRow), NSInteger(_selectSession)))))
                if (cell->model() == model) cell->updateAlarmImage(_pathAccount);
        // The alert is replaced only if this record is still the selected one; otherwise the
        // picture just stays in the cache for its next tap.
        if (model == _selectedAlarmModel) {
            showAlarmView(model, _pathAccount);
            hideLoading();
        }
    }
}

void QZCSecondAlarmViewController::hideLoading() { QZCAlertHelper::shareAlertHelper()->alertHidenToastOnWindow(); }

// The delegate is removed before hiding, so closing from code cannot reach alertView, where it
// would count as a button press and could stop the download. Does nothing when no alert is open.
void QZCSecondAlarmViewController::closeAlert() {
    if (!_alertview) return;
    _alertview->setDelegate({});
    _alertview->hide();
    _alertview->removeAlertView();
    _alertview.reset();
    _alertImageView.reset();
}

void QZCSecondAlarmViewController::showAlarmView(const QZCAlarmModel::Ptr& model, const std::string& picturePath) {
    // An alert is built only while this page is the visible one, so a picture finishing behind the
    // clip page raises none.
    if (!model || SAVideoTool::getCurrentViewController().get() != this) return;
    if (noAlertType(model->atype)) return;
    const std::string& t = model->atss;
    // Cuts the fields by position and supplies its own separators: "2024-05-06T07:08:09" becomes
    // "2024-05-06 07:08:09". A text under 19 characters is shown as it is, since the cuts would
    // run past its end.
    const std::string title = t.size() >= 19 ? NSString::stringWithFormat("%@-%@-%@ %@:%@:%@", t.substr(0, 4), t.substr(5, 2),
                                                                          t.substr(8, 2), t.substr(11, 2), t.substr(14, 2),
                                                                          t.substr(17, 2))
                                             : t;
    const bool checkOnly = model->atype == "EBIKE_DETECTION_ALARM" && !model->hasClip();
    const std::string other = NSLocalizedString(checkOnly ? "check_pic" : "watchVideo", "");
    // One alert at a time: the placeholder alert is taken down before the one with the finished
    // picture replaces it.
    closeAlert();
    auto content = UIView::viewWithFrame(CGRectMake(0, 0, 280, 180));
    auto picture = UIImageView::imageViewWithImage(nullptr);
    picture->setFrame(CGRectMake(25, 20, 230, 140));
    const auto image = picturePath.empty() ? nullptr : UIImage::imageWithContentsOfFile(picturePath);
    picture->setImage(image ? image : UIImage::imageNamed("pic_alarmmsg"));
    picture->setAccessibilityIdentifier("legacyAlarmAlertPicture");
    content->addSubview(picture);
    _alertImageView = picture;
    _alertview = NSAlloc<QZAlertView>();
    _alertview->initWithCustomStyle(4, 7, title, content, std::weak_ptr<QZAlertViewDelegate>(self<QZCSecondAlarmViewController>()),
                                    NSLocalizedString("cancel", ""), other);
    _alertview->show(self<QZCSecondAlarmViewController>());
    // Every new alert starts with the loading toast on it. Callers that already have their final
    // picture must call hideLoading after this method, not before.
    QZCAlertHelper::shareAlertHelper()->alertToastWithController(_alertview->contentView());
}

void QZCSecondAlarmViewController::alertView(QZAlertView&, NSInteger buttonIndex) {
    _alertview.reset();
    hideLoading();
    if (buttonIndex == 1) {
        if (!_selectedAlarmModel) return;
        if (_selectedAlarmModel->atype == "EBIKE_DETECTION_ALARM" && !_selectedAlarmModel->hasClip()) return;  // showBigPic
        if (_selectedAlarmModel->hasClip()) gotoAlarmVideo();
        else QZCAlertHelper::shareAlertHelper()->alertToastMainThreadOnWindow(NSLocalizedString("noVideoFile", ""));
        return;
    }
    // Reached for buttons other than 1: dismissing the alert gives up a picture still being
    // fetched. Clearing _downloading also prevents a start that is still waiting for connect info.
    if (_downloading && _downloading->alarmPic.empty()) stopDownPic();
}

void QZCSecondAlarmViewController::gotoAlarmVideo() {
    const auto model = _selectedAlarmModel;
    auto navigation = navigationController();
    if (!model || !navigation) return;
    auto page = NSNew<QZCSecondAlarmVideoViewController>();
    page->alarmTime = model->atss;
    page->deviceSn = model->dguid;
    page->fileName = model->avd;
    page->channelId = model->channelNumber();
    // Only this device's connect info is handed over; another device's would carry its password.
    page->jsonString = model->dguid == (_deviceModel ? _deviceModel->deviceSn : "") ? _jsonString : "";
    page->deviceType = model->deviceType;
    page->channelName = model->channelName;
    navigation->pushViewController(page, true);
}

void QZCSecondAlarmViewController::alarmUpDateMsg(const QZCAlarmModel::Ptr& model) {
    NSDictionary body{{"alarmCategories", NSArray{model->alarmCategory}}, {"msgIdList", NSArray{static_cast<long long>(model->ID)}}};
    auto weak = NSWeak<QZCSecondAlarmViewController>(this);
    // Held weakly so that a pending request does not keep a dropped record alive; if it is gone
    // when the reply comes, there is nothing to mark.
    std::weak_ptr<QZCAlarmModel> record = model;
    SAMessageRequest::updateMsgWarnStateWithParame(
        body,
        [weak, record](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page || page->_isBack) return;
            STProgressHUD::dismiss();
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            auto model = record.lock();
            if (!answer || answer->code() != 1000 || !model) return;
            // The mark lands on the record it was sent for, wherever a refresh has put it.
            model->bRead = 1;
            if (page->_tableView) page->_tableView->reloadData();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (weak.lock()) STProgressHUD::dismiss();
        });
}

void QZCSecondAlarmViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    STProgressHUD::dismiss();
    // Also runs when the clip page is pushed on top. The next call to startDownPictureFilePath
    // registers the page again.
    QZSPlayerSDK::shareInstanceSDK()->setPlayerBackDownFileDelegate({});
    closeAlert();
}

void QZCSecondAlarmViewController::back() {
    // Set before anything is torn down, so callbacks already queued find the flag and leave the
    // page alone.
    _isBack = true;
    // The destructor stops no transfer, so a running one has to be ended here while its id is
    // still known.
    stopDownPic();
    if (_tableView) {
        _tableView->removeFromSuperview();
        _tableView.reset();
    }
    closeAlert();
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->removeObjectForKey("isVideoAddress");
    defaults->removeObjectForKey("isDownLoadAlarmApic");
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}
