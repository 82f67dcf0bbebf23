/*
 * Edits the weekly arming schedule of one detection, motion or perimeter, and sends each change to
 * the device. The schedule lives in the opener's dictionary; dealTime unfolds it into the working
 * list _taskTime, and a pick in the time picker replaces one weekday's slot, writes the list back
 * and goes out through send. Dictionary and list must stay in step, so both are copied before a
 * pick and both are put back when the save fails. viewDidLoad has to run first, as it supplies the
 * model that the other steps dereference.
 */
#include "alarm/schedules/SADeviceDeployTimeVC.h"

#include <algorithm>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "alarm/settings/SACloudAlarmReply.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/cloud/SADeviceQuickRecordSetVC.h"
#include "settings/cloud/SADeviceRecordTimeCell.h"
#include "settings/cloud/SADeviceRecordTimeDetailCell.h"
#include "settings/cloud/SADeviceTimePicker.h"
#include "settings/general/SADeviceSetDetailCell.h"

namespace {

constexpr long long kDeployMaxTime = 8;
const char* const kDeploySlotKeys[] = {"begin_hour", "begin_min", "begin_sec", "end_hour", "end_min", "end_sec"};

PlistValue deployMember(const PlistValue& dict, const char* key) {
    if (!dict.isDictionary()) return PlistValue();
    const auto& members = dict.dictionaryValue();
    auto found = members.find(key);
    return found == members.end() ? PlistValue() : found->second;
}

std::string deployPlainText(const PlistValue& value) {
    if (value.isNull()) return "0";
    if (value.isString()) return value.stringValue();
    return std::to_string(value.longLongValue());
}

long long deployNumber(const PlistValue& value) {
    return value.isString() ? NSString::longLongValue(value.stringValue()) : value.longLongValue();
}

}  // namespace

// A code's position here is the weekday index held in _index, and the code itself is stored as a
// slot's "week", so neither order nor spelling can change alone.
const std::vector<std::string>& SADeviceDeployTimeVC::weekCodes() {
    static const std::vector<std::string> codes = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};
    return codes;
}

// 5 and "5" both become "05", while a text of two characters such as "05" passes unchanged. The
// padding lets joined hours, minutes and seconds compare as a six-digit time.
std::string SADeviceDeployTimeVC::changeLowTen(const PlistValue& value) {
    const std::string text = value.isString() ? value.stringValue() : value.isNull() ? std::string() : std::to_string(value.longLongValue());
    if (NSString::longLongValue(text) <= 9 && text.size() < 2) return "0" + text;
    return text;
}

bool SADeviceDeployTimeVC::breaksFullDay(const PlistValue& slot) {
    if (!slot.isDictionary()) return true;
    // Padding is not needed to test for zero: parts 0, 30, 0 join to "0300", which is 300, and
    // break the full day; 0, 0, 0 joins to "000" and passes.
    const std::string begin = deployPlainText(deployMember(slot, "begin_hour")) + deployPlainText(deployMember(slot, "begin_min")) +
                              deployPlainText(deployMember(slot, "begin_sec"));
    if (NSString::longLongValue(begin) > 0) return true;
    std::string end;
    for (const char* key : {"end_hour", "end_min", "end_sec"}) {
        const PlistValue part = deployMember(slot, key);
        // Without its seconds (or any part) an end is no six-digit time.
        if (part.isNull()) return true;
        end += changeLowTen(part);
    }
    // 23:59:00 joins to 235900 and 24:00:00 to 240000, so both count as the end of the day;
    // 23:58:59 joins to 235859 and breaks it.
    return NSString::longLongValue(end) <= 235899;
}

// A value that is no array answers true, like an empty list, so send marks a schedule without
// "time" as "bAllTime".
bool SADeviceDeployTimeVC::isFullDay(const PlistValue& time) {
    if (!time.isArray()) return true;
    for (const auto& slot : time.arrayValue())
        if (breaksFullDay(slot)) return false;
    return true;
}

bool SADeviceDeployTimeVC::isPerimeter() const { return setModel() && setModel()->contentKey == "pTask"; }

// Hands out a reference into the model's shared dictionary, not a copy: a write through it reaches
// the rows and the opener, and send compares its address to tell the two detections apart. The
// model and the chosen dictionary must exist.
NSDictionary& SADeviceDeployTimeVC::edited() const {
    return isPerimeter() ? *setModel()->perimeterDict : *setModel()->mdetectDict;
}

PlistValue SADeviceDeployTimeVC::channelNumber() const {
    const PlistValue channel = setModel() ? setModel()->fact("channelId") : PlistValue();
    return PlistValue(deployNumber(channel));
}

void SADeviceDeployTimeVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    if (!setModel()) setSetModel(NSNew<SADeviceSetModel>());
    setupData();
    setTitle(NSLocalizedString("device_set_deploy_time", ""));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    _tableView = SADeviceSetTable::pageTable(100);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _tableView->registerClass<SADeviceSetDetailCell>("SADeviceSetDetailCell");
    _tableView->registerClass<SADeviceRecordTimeCell>("SADeviceRecordTimeCell");
    _tableView->registerClass<SADeviceRecordTimeDetailCell>("SADeviceRecordTimeDetailCell");
    auto self = std::static_pointer_cast<SADeviceDeployTimeVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
}

void SADeviceDeployTimeVC::setupData() {
    if (!_read) {
        _read = true;
        _plists = SADeviceSetTable::readTable("DeployTime");
        for (auto& section : _plists)
            for (auto& row : section) {
                // The rows share the page's dictionaries instead of copying them, so they see
                // later edits and undos without being filled again.
                row->dict = setModel()->dict;
                row->mdetectDict = setModel()->mdetectDict;
                row->perimeterDict = setModel()->perimeterDict;
                row->deployTimeType = isPerimeter() ? 2 : 1;
            }
        dealTime();
    }
    _sources = _plists;
    if (_tableView) _tableView->reloadData();
}

// Rebuilds _taskTime in one of three ways: a single slot is repeated for the seven weekdays, any
// other array is taken as it stands, even an empty one, and without an array seven default slots
// are made. Only the last case writes to the dictionary; repeated slots stay in the working list
// until a pick saves them.
void SADeviceDeployTimeVC::dealTime() {
    _taskTime.clear();
    NSDictionary& parameters = edited();
    const std::string key = scheduleKey();
    auto kept = parameters.find(key);
    const PlistValue task = kept == parameters.end() ? PlistValue() : kept->second;
    const PlistValue time = deployMember(task, "time");
    if (time.isArray() && time.count() == 1) {
        // One slot stands for every day.
        const PlistValue& only = time[0];
        for (const auto& code : weekCodes()) {
            NSDictionary slot;
            for (const char* member : kDeploySlotKeys) {
                const PlistValue value = deployMember(only, member);
                if (!value.isNull()) slot[member] = value;
            }
            slot["week"] = PlistValue(code);
            _taskTime.push_back(PlistValue(std::move(slot)));
        }
        return;
    }
    if (time.isArray()) {
        _taskTime = time.arrayValue();
        return;
    }
    // Without a list, "bAllTime" alone decides the defaults: true gives 00:00:00 to 23:59:59,
    // false gives 00:00:00 to 00:00:00, which isFullDay reads as not full.
    const bool allTime = deployMember(task, "bAllTime").boolValue();
    for (const auto& code : weekCodes())
        _taskTime.push_back(PlistValue::dictionary({{"begin_hour", PlistValue(0LL)},
                                                    {"begin_min", PlistValue(0LL)},
                                                    {"begin_sec", PlistValue(0LL)},
                                                    {"end_hour", PlistValue(allTime ? 23LL : 0LL)},
                                                    {"end_min", PlistValue(allTime ? 59LL : 0LL)},
                                                    {"end_sec", PlistValue(allTime ? 59LL : 0LL)},
                                                    {"week", PlistValue(code)}}));
    NSDictionary copy = task.isDictionary() ? task.dictionaryValue() : NSDictionary();
    copy["time"] = PlistValue(_taskTime);
    parameters[key] = PlistValue(std::move(copy));
}

const StringPickerView::Ptr& SADeviceDeployTimeVC::pickerView() {
    if (!_pickerView) {
        // The page owns the picker and the picker owns this callback, so a strong capture would
        // keep both alive.
        auto weak = NSWeak<SADeviceDeployTimeVC>(this);
        _pickerView = SADeviceTimePicker::make([weak](const std::vector<std::string>& values) {
            if (auto page = weak.lock()) page->formatterTimeValueWithArr(values);
        });
    }
    return _pickerView;
}

// Remembers the weekday in _index, which formatterTimeValueWithArr reads when the picker answers.
// An index outside 0 to 6 opens nothing and leaves _index as it was.
void SADeviceDeployTimeVC::showTimeAlertWithIndex(NSInteger index) {
    if (index < 0 || size_t(index) >= weekCodes().size()) return;
    _index = index;
    const PlistValue slot = SADeviceRecordTimeDetailCell::weekFilteredArray(PlistValue(_taskTime), weekCodes()[size_t(index)]);
    const auto number = [&](const char* key) { return int(std::clamp<long long>(deployNumber(deployMember(slot, key)), 0, 59)); };
    const int beginHour = std::min(number("begin_hour"), 23);
    // Capping the hour alone would turn 24:00 into 23:00, so hour and minute are replaced together
    // once the stored end reaches 24.
    int endHour = number("end_hour"), endMinute = number("end_min");
    // The picker's day ends at 23:59: an end of 24:00 (or past it) is shown as the day's last minute.
    if (deployNumber(deployMember(slot, "end_hour")) >= 24) endHour = 23, endMinute = 59;
    pickerView()->setSelectIndexs(SADeviceTimePicker::selection(beginHour, number("begin_min"), std::min(endHour, 23), endMinute));
    pickerView()->show();
}

void SADeviceDeployTimeVC::formatterTimeValueWithArr(const std::vector<std::string>& values) {
    if (values.empty()) return;
    const auto range = SADeviceTimePicker::startAndEnd(values);
    if (!range) return;
    const auto& [begin, end] = *range;
    // The begin must lie before the end, so 22:00 to 06:00 is refused, and so are equal times,
    // with 00:00 to 00:00 as the one exception.
    const bool midnightToMidnight = begin == "000000" && end == "000000";
    if (!(NSString::longLongValue(begin) < NSString::longLongValue(end)) && !midnightToMidnight) {
        SADeviceTimePicker::refuseRange(NSWeak<SADeviceDeployTimeVC>(this).lock(), pickerView());
        return;
    }
    const std::string& code = weekCodes()[size_t(std::clamp<NSInteger>(_index, 0, 6))];
    // Hours and minutes sit at positions 0, 2, 4 and 6 of the column texts. "end_sec" must be
    // present for the full-day rule: a pick of 00:00 to 23:59 ends at 23:59:01, joins to 235901
    // and counts as full.
    const PlistValue slot = PlistValue::dictionary({{"begin_hour", PlistValue(NSString::longLongValue(values[0]))},
                                                    {"begin_min", PlistValue(NSString::longLongValue(values[2]))},
                                                    {"begin_sec", PlistValue(0LL)},
                                                    {"end_hour", PlistValue(NSString::longLongValue(values[4]))},
                                                    {"end_min", PlistValue(NSString::longLongValue(values[6]))},
                                                    {"end_sec", PlistValue(1LL)},
                                                    {"week", PlistValue(code)}});
    // Both copies must be taken before the list and the dictionary change below; the flag tells
    // send to use them.
    _beforeChange = edited();
    _listBeforeChange = _taskTime;
    _undoArmed = true;
    // The day's old slot is removed by equality and the new one goes to the end, so the list does
    // not keep weekday order and slots are looked up by weekday code. Null means the day had no
    // slot.
    const PlistValue replaced = SADeviceRecordTimeDetailCell::weekFilteredArray(PlistValue(_taskTime), code);
    if (!replaced.isNull()) _taskTime.erase(std::remove(_taskTime.begin(), _taskTime.end(), replaced), _taskTime.end());
    _taskTime.push_back(slot);
    NSDictionary& parameters = edited();
    const std::string key = scheduleKey();
    auto kept = parameters.find(key);
    NSDictionary task = kept != parameters.end() && kept->second.isDictionary() ? kept->second.dictionaryValue() : NSDictionary();
    task["time"] = PlistValue(_taskTime);
    task["maxTime"] = PlistValue(kDeployMaxTime);
    parameters[key] = PlistValue(std::move(task));
    if (isPerimeter()) setDevicePerimeterRequest();
    else setDeviceMdetectRequest();
    if (_tableView) _tableView->reloadData();
}

void SADeviceDeployTimeVC::setDeviceMdetectRequest() {
    NSDictionary& motion = *setModel()->mdetectDict;
    send(SADeviceSendCmdRequest::deviceSetDeployWithParame, motion, "task");
}

void SADeviceDeployTimeVC::setDevicePerimeterRequest() {
    NSDictionary& perimeter = *setModel()->perimeterDict;
    send(SADeviceSendCmdRequest::deviceSetPerimeterWithParame, perimeter, "pTask");
}

// Completes the schedule under the key, wraps the parameters for the chosen command and sends
// them. The parameters must be the model's own dictionary: a copy has another address and would go
// out in the motion form.
void SADeviceDeployTimeVC::send(Write write, NSDictionary& parameters, const std::string& key) {
    const bool perimeter = &parameters == setModel()->perimeterDict.get();
    // What goes back when the device does not take it: the state before the pick, else as it stands.
    NSDictionary before = _undoArmed ? _beforeChange : parameters;
    PlistValue::Array listBefore = _undoArmed ? _listBeforeChange : _taskTime;
    // The saved state serves one send only. Left armed, a later send without a pick would go back
    // past the previous change.
    _undoArmed = false;
    auto kept = parameters.find(key);
    NSDictionary task = kept != parameters.end() && kept->second.isDictionary() ? kept->second.dictionaryValue() : NSDictionary();
    // Written after the copies above were taken, so an undo also takes back "bAllTime" and, for
    // the perimeter, "channelId".
    task["bAllTime"] = PlistValue(isFullDay(deployMember(PlistValue(task), "time")));
    parameters[key] = PlistValue(std::move(task));
    PlistValue param;
    if (perimeter) {
        // The perimeter form stores the channel in the model's dictionary itself. The motion form
        // puts it beside "md" instead, under the all lower-case key "channelid".
        parameters["channelId"] = channelNumber();
        param = PlistValue(parameters);
    } else {
        param = PlistValue::dictionary({{"channelid", channelNumber()}, {"md", PlistValue(parameters)}});
    }
    NSDictionary parame{{"param", param}};
    for (const char* member : {"deviceSn", "channelId"}) {
        const PlistValue value = setModel()->fact(member);
        if (!value.isNull()) parame[member] = value;
    }
    STProgressHUD::show();
    auto weak = NSWeak<SADeviceDeployTimeVC>(this);
    std::weak_ptr<NSDictionary> target = perimeter ? setModel()->perimeterDict : setModel()->mdetectDict;
    // Carries its own copies, because a later pick overwrites _beforeChange while this request is
    // running. The dictionary is restored even when the page has gone, as the opener may still
    // hold it; the weak captures keep neither alive.
    const auto undo = [weak, target, before, listBefore] {
        auto page = weak.lock();
        if (auto dict = target.lock()) *dict = before;
        if (!page) return;
        page->_taskTime = listBefore;
        if (page->_tableView) page->_tableView->reloadData();
    };
    write(
        parame,
        [weak, undo](const auto&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            // Reaching the success callback is not enough: a reply that yields no model is undone
            // like a failed request, and reportRefresh runs only after an accepted save.
            if (SACloudAlarmReply::read(reply).model) {
                if (auto page = weak.lock()) page->reportRefresh("");
                return;
            }
            undo();
        },
        [undo](const auto&, const NSError&) {
            STProgressHUD::dismiss();
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("message_code_2009", ""));
            undo();
        });
}

void SADeviceDeployTimeVC::openQuickSetting(const SADeviceSetModel::Ptr& row) {
    auto quick = NSNew<SADeviceQuickRecordSetVC>();
    quick->setSetModel(row);
    quick->setIsSmartArming(true);
    auto weak = NSWeak<SADeviceDeployTimeVC>(this);
    quick->setRefreshVoidBlock([weak](const std::string&) {
        auto page = weak.lock();
        if (!page) return;
        // The quick page edits the same dictionary, which leaves _taskTime behind; without this
        // rebuild the next pick would write the old times back.
        page->dealTime();
        if (page->_tableView) page->_tableView->reloadData();
        page->reportRefresh("");
    });
    if (navigationController()) navigationController()->pushViewController(quick, true);
}

NSInteger SADeviceDeployTimeVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceDeployTimeVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowCell(tableView, _sources, indexPath);
}

CGFloat SADeviceDeployTimeVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceDeployTimeVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}

UIView::Ptr SADeviceDeployTimeVC::viewForHeaderInSection(UITableView&, NSInteger section) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, screen.width, SADeviceSetTable::headerHeight(_sources, section)));
    strip->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    auto first = SADeviceSetTable::firstRow(_sources, section);
    if (!first || first->headerName.empty()) return strip;
    // The table's header texts are shown as they stand.
    auto label = NSNew<UILabel>();
    label->setFrame(CGRectMake(15, 5, 300, 20));
    label->setText(first->headerName);
    label->setTextColor(LVColor::lv_colorWithHexString("#999999"));
    // Scaled by the shorter screen side, so rotation does not change it: 12 points at 375, about
    // 13.2 at 414.
    label->setFont(UIFont::systemFontOfSize(std::min(screen.width, screen.height) / 375 * 12));
    strip->addSubview(label);
    return strip;
}

void SADeviceDeployTimeVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto row = SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row);
    if (!row) return;
    if (row->contentKey == "deployTimeSet") return openQuickSetting(row);
    // The weekday rows start at row 2 of their section: row 2 gives 0, Monday, and row 8 gives 6,
    // Sunday. Adding or removing rows above them shifts the weekday that gets edited.
    if (row->contentKey.find("Week") != std::string::npos) showTimeAlertWithIndex(indexPath.row - 2);
}
