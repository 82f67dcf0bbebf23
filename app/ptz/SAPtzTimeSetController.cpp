/*
 * Runs the edit page of one timed task: three rows are filled from the task, changed through
 * pickers and read back as text on saving. The row titles are the working state: configData and
 * the picker callbacks write "HH:MM", and showClockPicker and timeTaskActionModel split it again.
 * The task kinds come later from the device. Saving rebuilds the channel's whole list, has it
 * checked and writes the shared array only once the device accepts. Callbacks hold the page
 * weakly, so a late reply changes nothing once the page is gone.
 */
#include "ptz/SAPtzTimeSetController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/cells/GYListCell.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZCommonTool.h"
#include "ptz/SAPTZPageCommand.h"
#include "ptz/SAPTZSetList.h"

namespace {

const char* const kTimeSetCell = "GYListCell";

// When changeLowTen gives nothing the result is empty text, so timeSetClockText still puts its
// colon in and clockParts can split the title.
std::string twoDigitTime(int value) { return SAPTZCommonTool::changeLowTen(PlistValue((long long)value)).value_or(""); }

std::string timeSetClockText(int hour, int minute) { return twoDigitTime(hour) + ":" + twoDigitTime(minute); }

// The two parts of "HH:MM"; nothing when the text is not two parts around one ":".
std::optional<std::pair<std::string, std::string>> clockParts(const std::string& text) {
    // The second search starts after the first colon: "08:30" gives "08" and "30", while "0830"
    // and "08:30:00" give nothing. The parts themselves are not checked for digits.
    const auto colon = text.find(':');
    if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) return std::nullopt;
    return std::pair{text.substr(0, colon), text.substr(colon + 1)};
}

// numbered(24) gives "00" to "23", so a row's index equals the number it shows. showClockPicker
// relies on this when it passes a parsed hour or minute as a wheel index.
std::vector<std::string> numbered(int count) {
    std::vector<std::string> rows;
    for (int i = 0; i < count; ++i) rows.push_back(NSString::stringWithFormat("%02ld", long(i)));
    return rows;
}

StringPickerStyle pickerStyle() {
    const CGSize screen = lvScreenSize();
    // Takes the shorter side, so the fonts keep their size when the screen is turned. A side of
    // 375 points gives 17 for the title; 414 gives 17 * 414 / 375, about 18.8.
    const CGFloat scale = std::min(screen.width, screen.height) / 375;
    StringPickerStyle style;
    style.separatorColor = UIColor::colorWithRed(0xED / 255.0, 0xED / 255.0, 0xEE / 255.0, 0.5);
    style.doneTextColor = LVColor::lv_colorWithHexString("#46B2FF");
    style.titleTextColor = LVColor::lv_colorWithHexString("#000000");
    style.titleTextFont = UIFont::systemFontOfSize(scale * 17);
    style.topCornerRadius = 14;
    style.selectRowTextFont = UIFont::systemFontOfSize(scale * 24);
    style.doneBtnTitle = NSLocalizedString("sure", "");
    style.cancelBtnTitle = NSLocalizedString("cancel", "");
    return style;
}

}  // namespace

// The order matters: configData reloads the table that setUI made, and the reply to
// getTimeTaskList writes into the kind row that configData made.
void SAPtzTimeSetController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setUI();
    configData();
    getTimeTaskList();
}

void SAPtzTimeSetController::setUI() {
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("F7F7F8"));
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("F7F7F8"));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setRowHeight(48);
    _tableView->setEstimatedRowHeight(0);
    _tableView->registerClass<GYListCell>(kTimeSetCell);
    // Needs the page to be owned by a shared_ptr already, so this setup cannot move into a
    // constructor.
    auto self = std::static_pointer_cast<SAPtzTimeSetController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    _saveButton = UIButton::buttonWithType(UIButtonTypeCustom);
    _saveButton->setTitle(NSLocalizedString("save", ""), UIControlStateNormal);
    _saveButton->setTitleColor(LVColor::lv_colorWithHexString("333333"), UIControlStateNormal);
    _saveButton->titleLabel()->setFont(SAPTZSetList::pingFang(15));
    _saveButton->sizeToFit();
    // The page owns the button, so a strong capture in the button's action would form a cycle and
    // keep both alive.
    auto weak = NSWeak<SAPtzTimeSetController>(this);
    _saveButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
        if (auto page = weak.lock()) page->rightItemAction();
    }, UIControlEventTouchUpInside, "rightItemAction");
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(_saveButton);
    navigationItem()->setRightBarButtonItem(item);
}

void SAPtzTimeSetController::configData() {
    // Without a task a new model supplies the default times, so the page can still be drawn.
    // Saving is refused in that case, because timeTaskActionModel gets the null model.
    const auto task = _timeTaskModel ? _timeTaskModel : NSNew<SATimeTaskModel>();
    auto weak = NSWeak<SAPtzTimeSetController>(this);
    // Takes the handler as a member function pointer, so one lambda wires all three rows. The line
    // flag is false for the last row of each section.
    auto row = [&](const char* key, const std::string& right, bool line, void (SAPtzTimeSetController::*open)()) {
        auto item = SAPTZSetList::listRow(key, right, [weak, open](const GYListBaseItem::Ptr&) {
            if (auto page = weak.lock()) ((*page).*open)();
        });
        item->isShowLine = line;
        return item;
    };
    _begainTimeItem = row("startTime", timeSetClockText(task->begin_hour, task->begin_min), true,
                          &SAPtzTimeSetController::showBeginPicker);
    _endTimeItem = row("second_set_endTime", timeSetClockText(task->end_hour, task->end_min), false,
                       &SAPtzTimeSetController::showEndPicker);
    // The title stays blank until the kinds arrive and getTimeTaskList can name the one the task
    // runs.
    _taskItem = row("specific_tasks", "", false, &SAPtzTimeSetController::showTaskPicker);
    _dataArr.clear();
    // Section 0 holds the two times and section 1 the kind alone. The sections share the row
    // objects with the members, so a changed rightTitle needs only a table reload to show.
    for (auto items : {GYListSectionItem::Items{_begainTimeItem, _endTimeItem}, GYListSectionItem::Items{_taskItem}}) {
        auto section = NSNew<GYListSectionItem>();
        section->initWithTitle("", items);
        _dataArr.push_back(section);
    }
    // The title counts from one: taskid 0 is shown as 1. The cast has to come before the addition
    // to widen it.
    const long long number = static_cast<long long>(task->taskid) + 1;  // wider: a device's INT_MAX
    setTitle(NSString::stringWithFormat(NSLocalizedString("tasks_number", ""), number));
    _tableView->reloadData();
}

// Returns null for a path outside the sections or rows. didSelectRowAtIndexPath tests for that;
// cellForRowAtIndexPath hands the result to the cell as it is.
GYListBaseItem::Ptr SAPtzTimeSetController::itemAt(const NSIndexPath& indexPath) const {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _dataArr.size()) return nullptr;
    const auto& items = _dataArr[size_t(indexPath.section)]->itemArr;
    if (!items || indexPath.row < 0 || size_t(indexPath.row) >= items->size()) return nullptr;
    return (*items)[size_t(indexPath.row)];
}

NSInteger SAPtzTimeSetController::numberOfRowsInSection(UITableView&, NSInteger section) {
    // A section without an itemArr counts as empty, in step with itemAt, which finds no item in it
    // either.
    if (section < 0 || size_t(section) >= _dataArr.size() || !_dataArr[size_t(section)]->itemArr) return 0;
    return NSInteger(_dataArr[size_t(section)]->itemArr->size());
}

UITableViewCell::Ptr SAPtzTimeSetController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    // Dequeuing by path relies on setUI having registered GYListCell under this identifier.
    auto cell =
        std::dynamic_pointer_cast<GYListCell>(tableView.dequeueReusableCellWithIdentifier(kTimeSetCell, indexPath));
    if (cell) cell->setItem(itemAt(indexPath));
    return cell;
}

UIView::Ptr SAPtzTimeSetController::viewForHeaderInSection(UITableView& tableView, NSInteger) {
    // The height repeats heightForHeaderInSection; change the two together.
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, 10));
    header->setBackgroundColor(LVColor::lv_colorWithHexString("F7F7F8"));
    return header;
}

UIView::Ptr SAPtzTimeSetController::viewForFooterInSection(UITableView& tableView, NSInteger) {
    auto footer = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, 0.01));
    footer->setBackgroundColor(LVColor::lv_colorWithHexString("ffffff"));
    return footer;
}

void SAPtzTimeSetController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto item = itemAt(indexPath);
    // The item carries its own handler from configData, so a new row needs no case here.
    if (item && item->listItemHandler) item->listItemHandler(item);
}

const StringPickerView::Ptr& SAPtzTimeSetController::pickerView() {
    // Made by the first tap on the kind row or by the reply in getTimeTaskList, whichever comes
    // first. If the tap wins, the picker starts with two placeholder rows, and the reply replaces
    // them later.
    if (!_pickerView) {
        _pickerView = NSAlloc<StringPickerView>();
        _pickerView->initWithPickerMode(StringPickerModeSingle);
        _pickerView->setPickerStyle(pickerStyle());
        _pickerView->setTitle("");
        _pickerView->setDataSourceArr(_taskNames.empty() ? std::vector<std::string>{NSLocalizedString("xunhang1", ""),
                                                                                   NSLocalizedString("xunhang2", "")}
                                                         : _taskNames);
        auto weak = NSWeak<SAPtzTimeSetController>(this);
        _pickerView->setResultModelBlock([weak](const StringPickerResult& result) {
            auto page = weak.lock();
            // The placeholder rows shown before the task kinds came have no kind behind them.
            if (!page || result.index < 0 || size_t(result.index) >= page->_taskList.size()) return;
            // The picker's rows come from _taskNames, which getTimeTaskList fills in the same loop
            // order as _taskList, so the row index also finds the kind.
            page->_selectTimeTaskListModel = page->_taskList[size_t(result.index)];
            page->_taskItem->rightTitle = page->_selectTimeTaskListModel->name;
            page->_tableView->reloadData();
        });
    }
    return _pickerView;
}

StringPickerView::Ptr SAPtzTimeSetController::makeClockPicker(const GYListBaseItem::Ptr& row) {
    auto picker = NSAlloc<StringPickerView>();
    picker->initWithPickerMode(StringPickerModeMulti);
    picker->setPickerStyle(pickerStyle());
    picker->setTitle("");
    // Seven wheels: blank ones pad both sides, hours are wheel 2, the colon is wheel 3 and minutes
    // are wheel 4. The result block and showClockPicker use the same positions, so a change here
    // must be made there too.
    picker->setColumns({{""}, {""}, numbered(24), {":"}, numbered(60), {""}, {""}});
    picker->setSelectIndexs({0, 0, 0, 0, 0, 0, 0});
    auto weak = NSWeak<SAPtzTimeSetController>(this);
    // The picker stays tied to the row it was made for, and the weak pointer lets it drop a result
    // once that row is gone.
    std::weak_ptr<GYListBaseItem> weakRow = row;
    picker->setResultModelArrayBlock([weak, weakRow](const std::vector<StringPickerResult>& results) {
        auto page = weak.lock();
        auto item = weakRow.lock();
        if (!page || !item || results.size() < 5) return;
        // Hours "08" and minutes "30" give "08:30", the form clockParts accepts. Nothing but the
        // title changes here; the task itself is untouched until a save succeeds.
        item->rightTitle = results[2].value + ":" + results[4].value;
        page->_tableView->reloadData();
    });
    return picker;
}

const StringPickerView::Ptr& SAPtzTimeSetController::begainView() {
    // Call it only after configData: the picker is bound to the row that exists now, and one made
    // with a null row would drop every result.
    if (!_begainView) _begainView = makeClockPicker(_begainTimeItem);
    return _begainView;
}

const StringPickerView::Ptr& SAPtzTimeSetController::endView() {
    // A second picker rather than a shared one, so each writes to its own row and no flag has to
    // tell which time is being edited.
    if (!_endView) _endView = makeClockPicker(_endTimeItem);
    return _endView;
}

// "08:30" puts wheel 2 on 8 and wheel 4 on 30. A title that does not split leaves the wheels where
// they were, and the picker opens all the same.
void SAPtzTimeSetController::showClockPicker(const StringPickerView::Ptr& picker, const GYListBaseItem::Ptr& row) {
    // The picker holds each wheel inside its rows, so a device's 25:70 opens on 23:59.
    if (const auto parts = clockParts(row->rightTitle))
        picker->setSelectIndexs({0, 0, NSString::intValue(parts->first), 0, NSString::intValue(parts->second), 0, 0});
    picker->show();
}

void SAPtzTimeSetController::showBeginPicker() { showClockPicker(begainView(), _begainTimeItem); }
void SAPtzTimeSetController::showEndPicker() { showClockPicker(endView(), _endTimeItem); }

void SAPtzTimeSetController::showTaskPicker() {
    const auto& picker = pickerView();
    const auto rows = picker->dataSourceArr();
    // Looks the current title up by name, so of two kinds with the same name the first is
    // selected. A title that is not among the rows leaves the picker's selection alone.
    const auto found = std::find(rows.begin(), rows.end(), _taskItem->rightTitle);
    if (found != rows.end()) picker->setSelectIndex(NSInteger(found - rows.begin()));
    picker->show();
}

void SAPtzTimeSetController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Goes through the members, not the accessors, so a picker that was never opened is not made
    // just to be dismissed.
    for (const auto& picker : {_pickerView, _begainView, _endView})
        if (picker) picker->dismiss();
}

NSDictionary SAPtzTimeSetController::handleSendCallBackData(const PlistValue& reply) {
    return SADevicePTZSendCmdRequest::queryResult(reply);
}

long long SAPtzTimeSetController::handleCallBackDataSuccess(const PlistValue& reply) {
    return SADevicePTZSendCmdRequest::changeStatus(reply);
}

// Asks the device for the task kinds and joins them to the tasks, a kind's ID against a task's
// list_id. The join yields the task names, the picker's rows, the kind row's title and the current
// selection.
void SAPtzTimeSetController::getTimeTaskList() {
    auto weak = NSWeak<SAPtzTimeSetController>(this);
    SAPTZPageCommand::send(&SADevicePTZSendCmdRequest::devicePTZTimeTaskListGetWithParame, _channelModel, {},
                           [weak](const PlistValue& reply) {
        auto page = weak.lock();
        if (!page) return;
        const NSDictionary result = handleSendCallBackData(reply);
        const auto list = result.find("list");
        // A refused or unreadable reply holds no list: the placeholders stay and nothing is chosen.
        if (list == result.end() || !list->second.isArray()) return;
        page->_taskList = mj_objectArrayWithKeyValuesArray<SATimeTaskListModel>(list->second);
        SATimeTaskListModel::Ptr chosen;
        page->_taskNames.clear();
        for (const auto& kind : page->_taskList) {
            // The array is shared with the list page, so the names set here show up there too. A
            // task whose list_id matches no kind keeps the name it had.
            for (const auto& task : *page->_timeTaskArray)
                if (task && task->list_id == kind->ID) task->taskName = kind->name;
            // chosen stays null when no kind matches the edited task, and that null then replaces
            // the former selection.
            if (page->_timeTaskModel && page->_timeTaskModel->list_id == kind->ID) chosen = kind;
            page->_taskNames.push_back(kind->name);
        }
        // Has to follow the loop, which fills the names. The accessor makes the picker if no tap
        // has done so yet.
        page->pickerView()->setDataSourceArr(page->_taskNames);
        // Read from the task and not from chosen, so it depends on the loop above having named the
        // task, which it does for tasks in the shared array.
        page->_taskItem->rightTitle = page->_timeTaskModel ? page->_timeTaskModel->taskName : std::string();
        page->_selectTimeTaskListModel = chosen;
        page->_tableView->reloadData();
    }, nullptr);
}

void SAPtzTimeSetController::rightItemAction() { timeTaskActionModel(_timeTaskModel); }

// Saves the rows into the place model has in the shared array. It works on dictionaries made from
// the tasks, so a failed check, a refusal or a lost request leaves the array and the page's task
// as they were.
void SAPtzTimeSetController::timeTaskActionModel(const SATimeTaskModel::Ptr& model) {
    const auto& tasks = *_timeTaskArray;
    // Compares pointers, not taskid: a separate model with equal values is not found.
    const auto at = std::find(tasks.begin(), tasks.end(), model);
    // The null test is needed on its own, because the array may hold null entries and find would
    // match a null model to one of them.
    if (!model || at == tasks.end()) {
        // A task that is not the channel's has no place in the list that would be sent.
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", ""));
        return;
    }
    STProgressHUD::show();
    // Assembled here on the main queue, where the rows live; the spinner blocks them meanwhile.
    const size_t index = size_t(at - tasks.begin());
    NSArray list;
    // A null task becomes an empty dictionary instead of being skipped, so positions in list stay
    // equal to positions in tasks and index still names the edited one.
    for (const auto& task : tasks) list.push_back(task ? PlistValue(mj_keyValues(*task)) : PlistValue(NSDictionary{}));
    // Starts from the task's own members, so those this page does not edit are sent back with
    // their old values.
    NSDictionary edited = list[index].dictionaryValue();
    // Text that does not split gives two empty parts, which intValue turns into 0. "08:30" becomes
    // hour 8 and minute 30, sent as numbers without the leading zero.
    const auto begin = clockParts(_begainTimeItem->rightTitle).value_or(std::pair<std::string, std::string>{});
    const auto end = clockParts(_endTimeItem->rightTitle).value_or(std::pair<std::string, std::string>{});
    edited["begin_hour"] = PlistValue((long long)NSString::intValue(begin.first));
    edited["begin_min"] = PlistValue((long long)NSString::intValue(begin.second));
    edited["end_hour"] = PlistValue((long long)NSString::intValue(end.first));
    edited["end_min"] = PlistValue((long long)NSString::intValue(end.second));
    // The kind is sent by its ID, the value getTimeTaskList later matches against list_id.
    edited["list_id"] = PlistValue((long long)(_selectTimeTaskListModel ? _selectTimeTaskListModel->ID : 0));
    list[index] = PlistValue(edited);
    NSArray sent;
    for (const auto& task : list) {
        NSDictionary members = task.dictionaryValue();
        // taskName is a label this page fills in from the kinds, so it is taken out of each entry
        // before sending. list and edited still hold it.
        members.erase("taskName");
        sent.push_back(PlistValue(std::move(members)));
    }
    // The edited task is already in sent at index, so the check sees the new times and not the
    // stored ones. A refusal ends here, before anything goes to the device.
    if (!SAPTZCommonTool::judgeIndex(long(index), sent)) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("ptz_setttings_timing_time_across", ""));
        return;
    }
    auto weak = NSWeak<SAPtzTimeSetController>(this);
    // Kept from the moment of sending, so the name stored later belongs to the kind that was sent,
    // even if the selection changes before the reply.
    const auto kind = _selectTimeTaskListModel;
    SAPTZPageCommand::send(
        &SADevicePTZSendCmdRequest::devicePTZTimeTaskSetWithParame, _channelModel, {{"task", PlistValue(sent)}},
        [weak, index, edited, kind](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            // Only status 1000 counts as accepted; any other leaves the page open with the edits
            // still in its rows.
            if (handleCallBackDataSuccess(reply) != 1000) {
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", ""));
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_success", ""));
            // Builds a new model and leaves the old object alone, so another holder of the old
            // pointer keeps seeing the old values.
            auto saved = mj_objectWithKeyValues<SATimeTaskModel>(PlistValue(edited));
            // edited still carries the name from before the edit, so the name is set anew from the
            // kind that was sent.
            saved->taskName = kind ? kind->name : std::string();
            auto& tasks = *page->_timeTaskArray;
            // The array is shared and may have shrunk while the request was under way, hence the
            // bounds check.
            if (index < tasks.size()) tasks[index] = saved;
            // The slot and the page must hold the same object, or the pointer search would not
            // find the task on another save.
            page->_timeTaskModel = saved;
            // Runs after the array has taken the task, so a reload inside the block already reads
            // the new values.
            if (page->_taskCallBackReloadBlock) page->_taskCallBackReloadBlock();
            if (auto navigation = page->navigationController()) navigation->popViewControllerAnimated(true);
        },
        [] { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("save_fail", "")); });
}
