/*
 * Sets a whole week's time plan in one go, either with one range for the seven days or with one
 * for the work days and one for the weekend. The week lives in `_times`, one entry a day in
 * `weekArray()` order, while the range texts that go with it live in the model's dictionary. A
 * picked range rewrites both, and a change of kind resets both to the whole day before the
 * sections are cut again. Saving turns `_times` into one of three requests, chosen by
 * `deployTimeType`. The model takes the new plan only from an accepted reply, after which the page
 * closes a second later.
 */
#include "settings/cloud/SADeviceQuickRecordSetVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "settings/cloud/SADeviceRecordTimeDetailCell.h"
#include "settings/cloud/SADeviceRecordTypeCell.h"
#include "settings/cloud/SADeviceTimePicker.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

const char* const kQuickKindKey = "quickRecordSetType";
// The same whole day is written in two forms, this one for the rows and the six-digit pair below
// for `_times`; `quickClock("235900")` gives the "23:59" used here. Changing one form means
// changing the other.
const char* const kQuickWholeDay = "00:00-23:59";
const char* const kQuickDayStart = "000000";
const char* const kQuickDayEnd = "235900";
constexpr int64_t kQuickSuccess = 1000;

UIColor::Ptr quickHex(const char* text) { return LVColor::lv_colorWithHexString(text); }

PlistValue quickEntry(const std::string& start, const std::string& end, const std::string& week) {
    return PlistValue::dictionary({{"startTime", PlistValue(start)}, {"endTime", PlistValue(end)}, {"week", PlistValue(week)}});
}

// "HHMM00" as "HH:MM".
std::string quickClock(const std::string& sixDigits) { return sixDigits.substr(0, 2) + ":" + sixDigits.substr(2, 2); }

// Reads a six-digit time as a plain number, so times compare by size: "000000" is 0 and "235900"
// is 235900.
long long quickTimeNumber(const PlistValue& entry, const char* key) { return NSString::longLongValue(entry[key].stringValue()); }

}  // namespace

// Built on the first call and then kept, so `_isSmartArming` has to be set before the view loads;
// a later change would not alter the names. Monday comes first in both lists, and
// `formatterTimeValueWithArr` relies on that to find the work days at 0 to 4 and the weekend at 5
// and 6.
const std::vector<std::string>& SADeviceQuickRecordSetVC::weekArray() {
    if (_weekArray.empty())
        _weekArray = _isSmartArming ? std::vector<std::string>{"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"}
                                    : std::vector<std::string>{"MON", "TUE", "WEN", "THU", "FRI", "SAT", "SUN"};
    return _weekArray;
}

void SADeviceQuickRecordSetVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    if (!setModel()) setSetModel(NSNew<SADeviceSetModel>());
    // Fills `_times` first. `_loaded` is still false here, so the range texts are left to
    // `setupData`, which also reads the table before `setupView` shows it.
    switchTime();
    setupData();
    setupView();
}

void SADeviceQuickRecordSetVC::viewWillDisappear(bool animated) {
    SADeviceSetBaseVC::viewWillDisappear(animated);
    // Tests the member rather than calling `pickerView()`, which would build a picker just to
    // dismiss it.
    if (_pickerView) _pickerView->dismiss();
}

// The chosen kind, read from the model's dictionary each time; 0 when the key is missing.
NSInteger SADeviceQuickRecordSetVC::kind() const {
    const NSDictionary& dict = *setModel()->dict;
    auto found = dict.find(kQuickKindKey);
    return found == dict.end() ? 0 : found->second.integerValue();
}

void SADeviceQuickRecordSetVC::setupData() {
    NSDictionary& dict = *setModel()->dict;
    // Runs once. Seeding again on a later call would put the kind back to 1 and undo the choice
    // that caused the call. The first load does overwrite a kind or range text already in the
    // dictionary.
    if (!_loaded) {
        _loaded = true;
        _plists = SADeviceSetTable::readTable("QuickRecordSet");
        SADeviceSetTable::shareDict(_plists, setModel()->dict);
        for (auto& section : _plists)
            for (auto& row : section) {
                row->mdetectDict = setModel()->mdetectDict;
                row->perimeterDict = setModel()->perimeterDict;
                row->deployTimeType = setModel()->deployTimeType;
            }
        dict[kQuickKindKey] = PlistValue(1LL);
        for (const char* key : {"everyDay", "workDay", "weekend"}) dict[key] = PlistValue(kQuickWholeDay);
    }
    // Each call starts from the full table because the cut below drops sections; going from kind 2
    // back to 1 needs the dropped one again.
    _sources = _plists;
    const NSInteger type = kind();
    // With four sections, kind 2 keeps 0, 2 and 3, and kind 1 keeps 0 and 1. Either way the range
    // rows start at section 1, which row selection counts on. The `min` stops `resize` from adding
    // empty sections to a shorter table.
    if (type == 2 && _sources.size() > 1) _sources.erase(_sources.begin() + 1);
    else if (type == 1) _sources.resize(std::min<size_t>(_sources.size(), 2));
    if (_tableView) _tableView->reloadData();
}

void SADeviceQuickRecordSetVC::setupView() {
    setTitle(NSLocalizedString(_isSmartArming ? "device_set_deploy_time" : "device_time_segment", ""));
    view()->setBackgroundColor(quickHex("#ffffff"));
    _tableView = SADeviceSetTable::pageTable(100);
    _tableView->registerClass<SADeviceSetDetailCell>("SADeviceSetDetailCell");
    _tableView->registerClass<SADeviceRecordTypeCell>("SADeviceRecordTypeCell");
    // The page holds the button, so its block takes the page weakly; a strong capture would keep
    // the page alive.
    auto weak = NSWeak<SADeviceQuickRecordSetVC>(this);
    _saveButton = SADeviceSetTable::addFooterButton(*_tableView, NSLocalizedString("save", ""), [weak] {
        if (auto page = weak.lock()) page->saveClick();
    }, "saveClick");
    _footView = _tableView->tableFooterView();
    auto self = std::static_pointer_cast<SADeviceQuickRecordSetVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
}

// ---- The table ----

NSInteger SADeviceQuickRecordSetVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceQuickRecordSetVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = SADeviceSetTable::rowCell(tableView, _sources, indexPath);
    auto settingsCell = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(cell);
    if (!settingsCell) return cell;
    auto weak = NSWeak<SADeviceQuickRecordSetVC>(this);
    settingsCell->setCallBackBlock([weak] {
        auto page = weak.lock();
        if (!page) return;
        // The week is reset before the sections are rebuilt, so the reload at the end of
        // `setupData` already shows the reset texts. Ranges picked under the former kind are lost.
        page->switchTime();
        page->setupData();
    });
    return cell;
}

CGFloat SADeviceQuickRecordSetVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceQuickRecordSetVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceQuickRecordSetVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    auto first = SADeviceSetTable::firstRow(_sources, section);
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, screen.width, SADeviceSetTable::headerHeight(_sources, section)));
    header->setBackgroundColor(quickHex("#F6F7FA"));
    // A section without a title keeps its plain strip at the height the table gives it.
    if (!first || first->headerName.empty()) return header;
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(15, 5, 300, 20));
    label->setText(NSLocalizedString(first->headerName, ""));
    label->setTextColor(quickHex("#999999"));
    label->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
    header->addSubview(label);
    return header;
}

void SADeviceQuickRecordSetVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Section 0 has no range to pick. The size test then matters for kind 1, where only two
    // sections are left.
    if (indexPath.section != 1 && indexPath.section != 2) return;
    if (size_t(indexPath.section) >= _sources.size()) return;
    // Stored before the picker shows, as its answer carries only the picked values and
    // `formatterTimeValueWithArr` reads the section from here.
    _selectIndex = indexPath.section;
    pickerView()->show();
}

// ---- The week ----

const StringPickerView::Ptr& SADeviceQuickRecordSetVC::pickerView() {
    if (!_pickerView) {
        auto weak = NSWeak<SADeviceQuickRecordSetVC>(this);
        _pickerView = SADeviceTimePicker::make([weak](const std::vector<std::string>& values) {
            if (auto page = weak.lock()) page->formatterTimeValueWithArr(values);
        });
        _pickerView->setSelectIndexs(SADeviceTimePicker::selection(0, 0, 23, 59));
    }
    return _pickerView;
}

// Puts every day back to 000000 to 235900, dropping the picked ranges.
void SADeviceQuickRecordSetVC::switchTime() {
    _times.clear();
    for (const auto& week : weekArray()) _times.push_back(quickEntry(kQuickDayStart, kQuickDayEnd, week));
    // The range texts follow the week back to the whole day, so what the rows say is what save writes.
    if (_loaded)
        for (const char* key : {"everyDay", "workDay", "weekend"}) (*setModel()->dict)[key] = PlistValue(kQuickWholeDay);
}

// Applies a picked range to the days it covers. Under kind 2 with section 1 selected, 080000 and
// 183000 go into entries 0 to 4 and "workDay" becomes "08:00-18:30", while the weekend entries
// stay as they were.
void SADeviceQuickRecordSetVC::formatterTimeValueWithArr(const std::vector<std::string>& values) {
    if (values.empty()) return;
    const auto range = SADeviceTimePicker::startAndEnd(values);
    if (!range) return;
    const auto& [start, end] = *range;
    // Equal times are refused, and so is a range over midnight: 22:00 to 06:00 compares 220000
    // with 60000. Nothing has been changed at this point.
    if (NSString::longLongValue(start) >= NSString::longLongValue(end)) {
        SADeviceTimePicker::refuseRange(NSWeak<SADeviceQuickRecordSetVC>(this).lock(), pickerView());
        return;
    }
    const auto& week = weekArray();
    std::string key;
    if (kind() == 1) {
        _times.clear();
        for (const auto& day : week) _times.push_back(quickEntry(start, end, day));
        key = "everyDay";
    } else {
        const bool workDays = _selectIndex == 1;
        // Work days run from 0 to 4 and the weekend from 5 to 6; the size test keeps the loop
        // inside `_times`.
        for (size_t i = workDays ? 0 : 5; i < (workDays ? 5 : 7) && i < _times.size(); ++i)
            _times[i] = quickEntry(start, end, week[i]);
        key = workDays ? "workDay" : "weekend";
    }
    (*setModel()->dict)[key] = PlistValue(quickClock(start) + "-" + quickClock(end));
    if (_tableView) _tableView->reloadData();
}

// ---- Saving ----

void SADeviceQuickRecordSetVC::saveClick() {
    if (!setModel()) return;
    // 0 writes the recording plan, 1 the "task" schedule in `mdetectDict`, and any other value the
    // schedule in `perimeterDict`.
    if (setModel()->deployTimeType == 0) return setRecordModelStatusRequest();
    if (setModel()->deployTimeType == 1) return setDeviceMdetectRequest();
    setDevicePerimeterRequest();
}

// Returns a copy of `settings` whose schedule under `key` holds the current week. The original
// stays untouched, so a refused write leaves the model as it was.
NSDictionary SADeviceQuickRecordSetVC::armingSettings(const NSDictionary& settings, const std::string& key) const {
    PlistValue::Array list;
    bool allDay = true;
    for (const auto& entry : _times) {
        // A time that cannot be read counts as 00:00.
        const auto begin = SADeviceRecordTimeDetailCell::hourAndMinute(entry["startTime"]).value_or(std::pair{0, 0});
        const auto finish = SADeviceRecordTimeDetailCell::hourAndMinute(entry["endTime"]).value_or(std::pair{0, 0});
        list.push_back(PlistValue::dictionary({{"week", entry["week"]},
                                               {"begin_hour", PlistValue(static_cast<long long>(begin.first))},
                                               {"begin_min", PlistValue(static_cast<long long>(begin.second))},
                                               {"end_hour", PlistValue(static_cast<long long>(finish.first))},
                                               {"end_min", PlistValue(static_cast<long long>(finish.second))}}));
        // True only if every day runs from 000000 to at least 235900; a single day starting at
        // 080000 makes the whole plan not all-day.
        allDay = allDay && quickTimeNumber(entry, "startTime") < 1 && quickTimeNumber(entry, "endTime") > 235899;
    }
    // The other members of an existing schedule are kept; a missing or non-dictionary value starts
    // from an empty one.
    auto kept = settings.find(key);
    NSDictionary task = kept != settings.end() && kept->second.isDictionary() ? kept->second.dictionaryValue() : NSDictionary();
    task["time"] = PlistValue(std::move(list));
    task["maxTime"] = PlistValue(8LL);
    task["bAllTime"] = PlistValue(allDay);
    NSDictionary copy = settings;
    copy[key] = PlistValue(std::move(task));
    return copy;
}

// The common end of an accepted write. An empty text skips the message but still reports the
// refresh and closes the page.
void SADeviceQuickRecordSetVC::succeeded(const std::string& text) {
    if (!text.empty()) STProgressHUD::saas_showWithStatus(NSLocalizedString(text, ""));
    reportRefresh("");
    auto weak = NSWeak<SADeviceQuickRecordSetVC>(this);
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
        auto page = weak.lock();
        // The page may have gone or left its navigation stack during that second, hence both
        // tests.
        if (page && page->navigationController()) page->navigationController()->popViewControllerAnimated(true);
    });
}

void SADeviceQuickRecordSetVC::setRecordModelStatusRequest() {
    const NSDictionary& dict = *setModel()->dict;
    const auto member = [&](const char* key) {
        auto found = dict.find(key);
        return found == dict.end() ? PlistValue() : found->second;
    };
    // A snapshot of the week, used for the request and again for the model, so an edit made while
    // the request runs cannot make the two differ.
    const PlistValue week(_times);
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceQuickRecordSetVC>(this);
    SAHomeModuleRequest::deviceSetRecordModelWithParame(
        {{"deviceSn", member("deviceSn")}, {"channelId", member("channelId")}, {"type", member("recordType")}, {"time", week}},
        [weak, week](const auto&, const PlistValue& reply) {
            // Comes before the page test, so the spinner goes even when the page has gone.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = SASceneReply::envelope(reply);
            if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
            if (model->code() != kQuickSuccess) {
                // The text found for the code is preferred; the reply's own message stands in when
                // there is none.
                const std::string text = SAVideoTool::getServeceDetailCode(PlistValue(static_cast<long long>(model->code())));
                return STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? model->msg() : text);
            }
            // The plan page's week changes only with the device's.
            (*page->setModel()->dict)["recordTime"] = week;
            page->succeeded("save_success");
        },
        [](const auto&, const NSError&) { STProgressHUD::dismiss(); });
}

// Judges the reply to either arming write. `key` must be the one the schedule was built under,
// because it also decides which dictionary takes the sent settings.
void SADeviceQuickRecordSetVC::finishArmingWrite(const PlistValue& reply, const std::string& key, NSDictionary sent,
                                                 bool showSuccess) {
    STProgressHUD::dismiss();
    auto model = SASceneReply::envelope(reply);
    if (model) model = SADeviceSendCmdRequest::changeBaseModel(model);
    if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
    if (model->code() != kQuickSuccess)
        return STProgressHUD::saas_otherShowErrorWithStatus(SAMessageTools::getCodeMessageWithCode(model->code()));
    // The schedule pages read the row's dictionary: it takes what the device now keeps.
    NSDictionary& settings = key == "task" ? *setModel()->mdetectDict : *setModel()->perimeterDict;
    // Replaces the contents behind the pointer, not the pointer itself, so the rows that were
    // given it in `setupData` see the new settings.
    settings = std::move(sent);
    succeeded(showSuccess ? "save_success" : "");
}

void SADeviceQuickRecordSetVC::sendArmingWrite(ArmingWrite operation, const PlistValue& param, const std::string& key,
                                               const NSDictionary& settings, bool showSuccess) {
    const NSDictionary& dict = *setModel()->dict;
    NSDictionary parame{{"param", param}};
    // Absent members are left out of the request rather than sent as null.
    for (const char* member : {"deviceSn", "channelId"})
        if (dict.count(member)) parame[member] = dict.at(member);
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceQuickRecordSetVC>(this);
    operation(
        parame,
        [weak, key, settings, showSuccess](const auto&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->finishArmingWrite(reply, key, settings, showSuccess);
            else STProgressHUD::dismiss();
        },
        [](const auto&, const NSError&) {
            STProgressHUD::dismiss();
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("message_code_2009", ""));
        });
}

PlistValue SADeviceQuickRecordSetVC::channelNumber() const {
    const NSDictionary& dict = *setModel()->dict;
    // Converts the channel to a number, with 0 when the dictionary has none.
    return PlistValue(dict.count("channelId") ? dict.at("channelId").longLongValue() : 0LL);
}

void SADeviceQuickRecordSetVC::setDeviceMdetectRequest() {
    // The whole settings dictionary is sent, not just its "task" part.
    const NSDictionary md = armingSettings(*setModel()->mdetectDict, "task");
    sendArmingWrite(SADeviceSendCmdRequest::deviceSetDeployWithParame,
                    PlistValue::dictionary({{"channelid", channelNumber()}, {"md", PlistValue(md)}}), "task", md, true);
}

void SADeviceQuickRecordSetVC::setDevicePerimeterRequest() {
    // This key has to differ from "task", or `finishArmingWrite` would store the result in
    // `mdetectDict`.
    const std::string key = SADeviceRecordTimeDetailCell::scheduleKey(2);
    NSDictionary perimeter = armingSettings(*setModel()->perimeterDict, key);
    // Added to the settings themselves, so it also ends up in `perimeterDict` once the write is
    // accepted.
    perimeter["channelId"] = channelNumber();
    // The final `false` means success closes the page without a message.
    sendArmingWrite(SADeviceSendCmdRequest::deviceSetPerimeterWithParame, PlistValue(perimeter), key, perimeter, false);
}
