/*
 * Shows and edits one channel's record plan in a table whose sections follow the plan's kind.
 * Loading builds the table and asks the service; the reply fills the model's dictionary,
 * keepStored takes the values as the fallback, and setupData picks the sections. An edit made here
 * changes that dictionary first and sends it afterwards, so the screen runs ahead of the service
 * until the reply renews the fallback or puts it back. Single weekdays are edited through the
 * picker, whole weeks through the quick page, which does its own write. The closures hold the page
 * weakly, so a reply may come after it has gone.
 */
#include "settings/cloud/SADeviceRecordModelVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/cloud/SADeviceQuickRecordSetVC.h"
#include "settings/cloud/SADeviceRecordTimeCell.h"
#include "settings/cloud/SADeviceRecordTimeDetailCell.h"
#include "settings/cloud/SADeviceRecordTypeCell.h"
#include "settings/cloud/SADeviceTimePicker.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

using RecordTask = std::shared_ptr<NSURLSessionDataTask>;

constexpr int64_t kRecordSuccess = 1000;
constexpr int64_t kRecordOffline = 3004;
constexpr int64_t kRecordUnsupported = 3008;
constexpr NSInteger kRecordSwitchIndex = 4;
// The section of the time segments in the bundle's table, and where the shown one must stand for taps.
constexpr size_t kRecordSegmentSection = 3;
constexpr NSInteger kRecordTappedSection = 2;
// Row 0 opens the quick page and row 1 ignores taps, so weekday index = row - 2: row 4 is index 2,
// "WEN".
constexpr NSInteger kRecordFirstWeekdayRow = 2;

// These names serve both as the reuse identifiers registered in setupView and as the texts
// compared with a row's `cell`; the table and the code must keep the same spelling.
const char* const kRecordDetailCell = "SADeviceSetDetailCell";
const char* const kRecordKindCell = "SADeviceRecordTypeCell";
const char* const kRecordRulerCell = "SADeviceRecordTimeCell";
const char* const kRecordDayCell = "SADeviceRecordTimeDetailCell";

UIColor::Ptr recordHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

// The entry shape the service sends and takes. Both times are six digits with the seconds last,
// 08:00 being "080000".
PlistValue recordDayEntry(const std::string& week, const std::string& start, const std::string& end) {
    return PlistValue::dictionary({{"startTime", PlistValue(start)}, {"endTime", PlistValue(end)}, {"week", PlistValue(week)}});
}

// Six-digit times keep their order as numbers: "080000" gives 80000, which is below 220000.
long long recordTimeNumber(const std::string& text) { return PlistValue(text).longLongValue(); }

}  // namespace

// The index is the day everywhere in this page, Monday being 0. The codes are matched exactly
// against an entry's "week", and SADeviceRecordTimeDetailCell has its own table of the same
// spellings, so the two must change together.
const std::vector<std::string>& SADeviceRecordModelVC::weekArray() {
    static const std::vector<std::string> codes{"MON", "TUE", "WEN", "THU", "FRI", "SAT", "SUN"};
    return codes;
}

// Built once, on the first call, with one entry for each code of weekArray. It stands in when a
// successful read brings no time list, so the weekday rows still have something to show.
const PlistValue& SADeviceRecordModelVC::times() {
    static const PlistValue plan = [] {
        PlistValue list = PlistValue::array();
        for (const auto& week : weekArray()) list.mutableArray().push_back(recordDayEntry(week, "080000", "220000"));
        return list;
    }();
    return plan;
}

// Gives an empty value when the page has no model, so callers can read without checking first.
PlistValue SADeviceRecordModelVC::fact(const char* key) const { return setModel() ? setModel()->fact(key) : PlistValue(); }

void SADeviceRecordModelVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    // The read's reply writes through setModel() without a check, so a model must exist before the
    // request goes out.
    if (!setModel()) setSetModel(NSNew<SADeviceSetModel>());
    setupView();
    getRecordModelStatusRequest();
}

void SADeviceRecordModelVC::setupView() {
    setTitle(NSLocalizedString("device_local_recordPlan", ""));
    view()->setBackgroundColor(recordHex("#ffffff"));
    _tableView = SADeviceSetTable::pageTable(100);
    _tableView->registerClass<SADeviceSetDetailCell>(kRecordDetailCell);
    _tableView->registerClass<SADeviceRecordTypeCell>(kRecordKindCell);
    _tableView->registerClass<SADeviceRecordTimeDetailCell>(kRecordDayCell);
    _tableView->registerClass<SADeviceRecordTimeCell>(kRecordRulerCell);
    // The page must already be owned by a shared pointer when its view loads, since it hands
    // itself over as data source and delegate.
    auto self = std::static_pointer_cast<SADeviceRecordModelVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
}

// Takes whatever the dictionary holds at the call, so call it just when the dictionary and the
// service agree: after a read has filled it, or after a write was confirmed. Called after an
// unconfirmed edit, it would make a refused plan the one that gets restored.
void SADeviceRecordModelVC::keepStored() {
    _storedType = fact("recordType");
    _storedTime = fact("recordTime");
}

// The text found for the code wins; the service's own message is the fallback when the lookup
// gives nothing.
void SADeviceRecordModelVC::showRefusal(int64_t code, const std::string& msg) const {
    const std::string text = SAVideoTool::getServeceDetailCode(PlistValue(static_cast<long long>(code)));
    STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? msg : text);
}

// Reads the plan and makes it both the shown and the fallback state. Replies other than success
// leave the dictionary as it was.
void SADeviceRecordModelVC::getRecordModelStatusRequest() {
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceRecordModelVC>(this);
    SAHomeModuleRequest::deviceGetRecordModelWithParame(
        {{"deviceSn", fact("deviceSn")}, {"channelId", fact("channelId")}},
        [weak](const RecordTask&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (!model) return;
            if (model->code() == kRecordSuccess) {
                const PlistValue& data = model->data();
                const PlistValue& type = data["type"];
                const PlistValue& time = data["time"];
                auto& facts = *page->setModel()->dict;
                // A type that is not text becomes the empty string, which setupData treats as an
                // unknown kind and answers with all the table's sections.
                facts["recordType"] = PlistValue(type.isString() ? type.stringValue() : std::string());
                // A missing or empty list is replaced by the default plan in the dictionary alone;
                // nothing is written to the service here.
                facts["recordTime"] = time.isArray() && time.count() > 0 ? time : times();
                // Must follow the two assignments above, because it reads the values back from the
                // dictionary.
                page->keepStored();
                page->setupData();
            } else if (model->code() == kRecordUnsupported) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_not_support", ""));
                // Goes back 1 s after the message. The page is looked up again at that moment,
                // since it may have been left in between.
                dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
                    auto shown = weak.lock();
                    // A page already left has no navigation controller: nothing else goes back.
                    if (auto navigation = shown ? shown->navigationController() : nullptr) navigation->popViewControllerAnimated(true);
                });
            } else if (model->code() == kRecordOffline) {
                STProgressHUD::saas_showWithStatus(NSLocalizedString("device_not_online", ""));
                page->reportRefresh("3");
            } else {
                page->showRefusal(model->code(), model->msg());
            }
        },
        [](const RecordTask&, const NSError&) { STProgressHUD::dismiss(); });
}

// Sends the kind and the week as the dictionary holds them now, so a caller changes the dictionary
// first. The fallback is captured before the request goes out, and the same restore step serves a
// refusal, an unreadable reply and a failed transport.
void SADeviceRecordModelVC::setRecordModelStatusRequest() {
    if (!setModel()) return;
    const PlistValue type = fact("recordType"), time = fact("recordTime");
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceRecordModelVC>(this);
    // A write that does not stand puts back what the service holds, in the shared dictionary even when this page
    // has gone, so neither this page nor its opener shows a plan the device does not run.
    const SADeviceSetModel::Dictionary facts = setModel()->dict;
    const PlistValue storedType = _storedType, storedTime = _storedTime;
    auto restore = [weak, facts, storedType, storedTime] {
        (*facts)["recordType"] = storedType;
        (*facts)["recordTime"] = storedTime;
        if (auto page = weak.lock()) page->setupData();
    };
    // The write converts the two identifiers, unlike the read, which passes them as held: a
    // channelId of "1" goes out as the number 1.
    SAHomeModuleRequest::deviceSetRecordModelWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn").stringValue())},
         {"channelId", PlistValue(fact("channelId").longLongValue())},
         {"type", type},
         {"time", time}},
        [weak, restore](const RecordTask&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            auto page = weak.lock();
            if (model && model->code() == kRecordSuccess) {
                // With the page gone there is nothing to update: the shared dictionary already
                // holds the plan that was just stored.
                if (!page) return;
                STProgressHUD::saas_showWithStatus(NSLocalizedString("modify_success", ""));
                page->keepStored();
                page->setupData();
                page->reportRefresh("");
                return;
            }
            // Runs before the page check, so the dictionary is put back even after the page was
            // left. A reply that gives no model is undone as well, but without a message.
            restore();
            if (!page || !model) return;
            if (model->code() == kRecordOffline) {
                STProgressHUD::saas_showWithStatus(NSLocalizedString("device_not_online", ""));
                page->reportRefresh("3");
            } else {
                page->showRefusal(model->code(), model->msg());
            }
        },
        [restore](const RecordTask&, const NSError&) {
            STProgressHUD::dismiss();
            restore();
        });
}

// Rebuilds the shown sections from the full table after any change of kind. The table is read on
// the first call and its rows get the page's dictionary, so an edit made in a row is what fact()
// reads afterwards.
void SADeviceRecordModelVC::setupData() {
    if (_plists.empty()) {
        _plists = SADeviceSetTable::readTable("RecordModel");
        if (setModel()) SADeviceSetTable::shareDict(_plists, setModel()->dict);
    }
    // Starting from the full table brings back sections that the former kind had removed.
    _sources = _plists;
    const PlistValue type = fact("recordType");
    const std::string kind = type.isString() ? type.stringValue() : std::string();
    if (kind == "STOP") {
        // Keeps the first section; the minimum stops resize from adding empty sections when the
        // table could not be read.
        _sources.resize(std::min<size_t>(_sources.size(), 1));
    } else if (kind == "ALL_DAY") {
        // Of the sections 0, 1, 2, 3 this leaves 0, 1, 2, dropping the time segments.
        if (_sources.size() > 3) _sources.pop_back();
    } else if (kind == "DAY_PARTING") {
        // Leaves 0, 1, 3, so the time segments move up to index 2, the place
        // didSelectRowAtIndexPath expects.
        if (_sources.size() > 2) _sources.erase(_sources.begin() + 2);
    }
    if (_tableView) _tableView->reloadData();
}

void SADeviceRecordModelVC::deviceSetClick(NSInteger index) {
    if (index == kRecordSwitchIndex) setRecordModelStatusRequest();
}

NSInteger SADeviceRecordModelVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceRecordModelVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto row = SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row);
    // A table naming another cell gets the summary cell: a resource's text picks no class.
    std::string identifier = row ? row->cell : std::string();
    if (identifier != kRecordKindCell && identifier != kRecordRulerCell && identifier != kRecordDayCell) identifier = kRecordDetailCell;
    auto cell = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(tableView.dequeueReusableCellWithIdentifier(identifier, indexPath));
    // A cell of another class ends up null here and is returned so, before it is used.
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setModel(row);
    cell->setDelegate(std::static_pointer_cast<SADeviceRecordModelVC>(shared_from_this()));
    auto weak = NSWeak<SADeviceRecordModelVC>(this);
    // By the time this runs the cell has changed the dictionary. The sections are rebuilt first,
    // so the new kind shows at once, and a refused write rebuilds them again. The weak pointer
    // avoids a cycle, as the page owns the table and the table its cells.
    cell->setCallBackBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        page->setupData();
        page->setRecordModelStatusRequest();
    });
    return cell;
}

CGFloat SADeviceRecordModelVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceRecordModelVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceRecordModelVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    const CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, width, SADeviceSetTable::headerHeight(_sources, section)));
    strip->setBackgroundColor(recordHex("#F6F7FA"));
    auto first = SADeviceSetTable::firstRow(_sources, section);
    if (!first || first->headerName.empty()) return strip;
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(15, 5, std::max<CGFloat>(0, width - 30), 20));
    label->setText(NSLocalizedString(first->headerName, ""));
    label->setTextColor(recordHex("#999999"));
    label->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
    label->setAdjustsFontSizeToFitWidth(true);
    strip->addSubview(label);
    return strip;
}

void SADeviceRecordModelVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Taps act in the time segments alone: the third section shown, when the kind shows that section there.
    if (indexPath.section != kRecordTappedSection || _plists.size() <= kRecordSegmentSection || _sources.size() <= size_t(kRecordTappedSection) ||
        _sources[size_t(kRecordTappedSection)] != _plists[kRecordSegmentSection])
        return;
    // Comparing the section itself, not just its index, matters: for "ALL_DAY" index 2 holds the
    // table's own third section, and taps there do nothing.
    auto row = SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row);
    if (!row) return;
    if (indexPath.row == 0) return openQuickRecordSet(row);
    if (indexPath.row >= kRecordFirstWeekdayRow) showTimeAlertWithIndex(indexPath.row - kRecordFirstWeekdayRow);
}

void SADeviceRecordModelVC::openQuickRecordSet(const SADeviceSetModel::Ptr& row) {
    auto quick = NSNew<SADeviceQuickRecordSetVC>();
    // The quick page gets the row itself, which shares this page's dictionary, so a week it stored
    // is already visible to fact() when the block below runs.
    quick->setSetModel(row);
    quick->setIsSmartArming(false);
    auto weak = NSWeak<SADeviceRecordModelVC>(this);
    quick->setRefreshVoidBlock([weak](const std::string& text) {
        auto page = weak.lock();
        if (!page) return;
        // The quick page tells the empty text only once the service stored its week.
        if (text.empty()) page->keepStored();
        if (page->_tableView) page->_tableView->reloadData();
        page->reportRefresh(text);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(quick, true);
}

// The picker is kept for later openings, so its callback holds the page weakly; a strong pointer
// would keep both alive.
const StringPickerView::Ptr& SADeviceRecordModelVC::pickerView() {
    if (!_pickerView) {
        auto weak = NSWeak<SADeviceRecordModelVC>(this);
        _pickerView = SADeviceTimePicker::make([weak](const std::vector<std::string>& values) {
            if (auto page = weak.lock()) page->formatterTimeValueWithArr(values);
        });
    }
    return _pickerView;
}

void SADeviceRecordModelVC::showTimeAlertWithIndex(NSInteger index) {
    if (index < 0 || size_t(index) >= weekArray().size()) return;
    // Remembered for formatterTimeValueWithArr, because the picker's values do not say which
    // weekday they belong to. An index outside 0 to 6 has returned before this and leaves the
    // former day in place.
    _index = index;
    const PlistValue entry = SADeviceRecordTimeDetailCell::weekFilteredArray(fact("recordTime"), weekArray()[size_t(index)]);
    // Both ends must be six digits; a segment the service garbled opens as none.
    auto start = SADeviceRecordTimeDetailCell::hourAndMinute(entry["startTime"]);
    auto end = SADeviceRecordTimeDetailCell::hourAndMinute(entry["endTime"]);
    // One unreadable end resets both: a start of "0800" with an end of "220000" opens as 00:00 to
    // 00:00.
    if (!start || !end) start = end = std::pair{0, 0};
    const auto& picker = pickerView();
    picker->setSelectIndexs(SADeviceTimePicker::selection(start->first, start->second, end->first, end->second));
    picker->show();
}

void SADeviceRecordModelVC::formatterTimeValueWithArr(const std::vector<std::string>& values) {
    if (values.empty()) return;
    const auto segment = SADeviceTimePicker::startAndEnd(values);
    if (!segment) return;
    const auto& [start, end] = *segment;
    // Equal ends are refused too, so a stored segment has a length and lies within one day: 22:00
    // to 06:00 compares 220000 with 60000 and is turned down.
    if (recordTimeNumber(start) >= recordTimeNumber(end)) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_endDate_startDate", ""));
        auto weak = NSWeak<SADeviceRecordModelVC>(this);
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(2 * NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
            auto page = weak.lock();
            // The picker keeps what the person chose; it comes back only over this page.
            if (page && page->isAppeared()) page->pickerView()->show();
        });
        return;
    }
    // The clamp keeps the lookup inside the seven codes whatever the index holds.
    const std::string& week = weekArray()[size_t(std::clamp<NSInteger>(_index, 0, NSInteger(weekArray().size()) - 1))];
    const PlistValue current = fact("recordTime");
    // A new list is built and the held one left alone, because the fallback or the default plan
    // may be that very value. Entries of other weekdays are carried over as they are.
    PlistValue list = PlistValue::array();
    bool removed = false;
    for (const auto& item : current.arrayValue()) {
        // The weekday's entry (its first, the one the page shows) leaves its place.
        if (!removed && item.isDictionary() && item["week"].isString() && item["week"].stringValue() == week) {
            removed = true;
            continue;
        }
        list.mutableArray().push_back(item);
    }
    // Editing "TUE" in a Monday-first week gives MON, WEN, THU, FRI, SAT, SUN, TUE. The order does
    // not affect the rows, which find their entry by its code.
    list.mutableArray().push_back(recordDayEntry(week, start, end));
    (*setModel()->dict)["recordTime"] = list;
    if (_tableView) _tableView->reloadData();
    // Comes after the dictionary took the new list, since the request reads the week from there.
    setRecordModelStatusRequest();
}
