/*
 * Declares a table page that is its own data source and delegate. Its owner sets the channel, the
 * shared task array and the task before the view loads, because viewDidLoad fills the rows from
 * the task and sends the first request to the channel. The task must be an element of that array,
 * the same object and not a copy, or saving is refused. The three row items hold the edited values
 * as text, and the pickers write into them.
 */
#pragma once
// The editor of one timed task: the start and end of its daily period and the kind of task it runs, each
// chosen in a bottom-sheet string picker. Saving sends every timed task of the channel in one
// "ptz_time_task_set", after the overlap check; the shared array takes the saved task only when the device
// accepted.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "StringPicker/StringPickerView.h"
#include "UIKit/UITableView.h"
#include "common/cells/GYListBaseItem.h"
#include "common/cells/GYListSectionItem.h"
#include "home/SAChannelModel.h"
#include "ptz/SATimeTaskListModel.h"
#include "ptz/SATimeTaskModel.h"
#include "shell/SABaseViewController.h"

class SAPtzTimeSetController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAPtzTimeSetController>;
    using TimeTasks = std::vector<SATimeTaskModel::Ptr>;

    const std::shared_ptr<SAChannelModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SAChannelModel> model) { _channelModel = std::move(model); }
    // The list page's own array: a save made here is seen there.
    const std::shared_ptr<TimeTasks>& timeTaskArray() const { return _timeTaskArray; }
    // Shares the vector instead of copying it. It must not be null, since getTimeTaskList and
    // saving dereference it.
    void setTimeTaskArray(std::shared_ptr<TimeTasks> tasks) { _timeTaskArray = std::move(tasks); }
    // After an accepted save this is a new object, the one now in the array; a pointer fetched
    // earlier still shows the old values.
    const SATimeTaskModel::Ptr& timeTaskModel() const { return _timeTaskModel; }
    void setTimeTaskModel(SATimeTaskModel::Ptr model) { _timeTaskModel = std::move(model); }
    // Called after an accepted save, once the array is updated and before the page is popped. It
    // may be left unset.
    void setTaskCallBackReloadBlock(std::function<void()> block) { _taskCallBackReloadBlock = std::move(block); }

    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::vector<GYListSectionItem::Ptr>& dataArr() const { return _dataArr; }
    const GYListBaseItem::Ptr& begainTimeItem() const { return _begainTimeItem; }
    const GYListBaseItem::Ptr& endTimeItem() const { return _endTimeItem; }
    const GYListBaseItem::Ptr& taskItem() const { return _taskItem; }
    const std::vector<SATimeTaskListModel::Ptr>& taskList() const { return _taskList; }
    const SATimeTaskListModel::Ptr& selectTimeTaskListModel() const { return _selectTimeTaskListModel; }
    // Made on first use.
    const StringPickerView::Ptr& pickerView();
    // Call this and endView only after viewDidLoad, which makes the rows they are tied to.
    const StringPickerView::Ptr& begainView();
    const StringPickerView::Ptr& endView();
    const UIButton::Ptr& saveButton() const { return _saveButton; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void rightItemAction();
    void getTimeTaskList();
    void timeTaskActionModel(const SATimeTaskModel::Ptr& model);
    static NSDictionary handleSendCallBackData(const PlistValue& reply);
    static long long handleCallBackDataSuccess(const PlistValue& reply);

    // The row handlers.
    void showBeginPicker();
    void showEndPicker();
    void showTaskPicker();

    // Zero until configData has run, so the table that setUI makes first starts out empty.
    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_dataArr.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    // The same 48 that setUI gives the table as its row height; the delegate's answer takes
    // precedence, so keep them equal.
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    // A grouped table reads a height of 0 as a request for its default footer, so a tiny value is
    // used to leave practically no gap.
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void setUI();
    void configData();
    GYListBaseItem::Ptr itemAt(const NSIndexPath& indexPath) const;
    StringPickerView::Ptr makeClockPicker(const GYListBaseItem::Ptr& row);
    void showClockPicker(const StringPickerView::Ptr& picker, const GYListBaseItem::Ptr& row);

    std::shared_ptr<SAChannelModel> _channelModel;
    // Starts as an empty array, not as null, so the page can load without the setter; no task is
    // found in it, and a save is refused.
    std::shared_ptr<TimeTasks> _timeTaskArray = std::make_shared<TimeTasks>();
    SATimeTaskModel::Ptr _timeTaskModel;
    std::function<void()> _taskCallBackReloadBlock;
    UITableView::Ptr _tableView;
    std::vector<GYListSectionItem::Ptr> _dataArr;
    // The same objects as in the sections of _dataArr. Writing a rightTitle here reaches the table
    // with the next reload.
    GYListBaseItem::Ptr _begainTimeItem, _endTimeItem, _taskItem;
    std::vector<SATimeTaskListModel::Ptr> _taskList;
    // The names of _taskList in the same order. While it is empty, pickerView falls back to its
    // placeholders.
    std::vector<std::string> _taskNames{};
    // Null until a reply matches the task's kind or the user picks one.
    SATimeTaskListModel::Ptr _selectTimeTaskListModel;
    StringPickerView::Ptr _pickerView, _begainView, _endView;
    UIButton::Ptr _saveButton;
};
