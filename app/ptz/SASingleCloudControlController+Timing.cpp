// The timed-task tab: the task kinds, the timed tasks with their kinds' names, a task's switch and its editor.
#include "ptz/SASingleCloudControlController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "UIKit/UINavigationController.h"
#include "common/hud/STProgressHUD.h"
#include "ptz/SADevicePTZSendCmdRequest.h"
#include "ptz/SAPTZCommonTool.h"
#include "ptz/SAPtzTimeSetController.h"

namespace {

// A missing key or a value that is not an array gives an empty list, so callers need no test of
// their own before storing the result.
template <class Model> std::vector<std::shared_ptr<Model>> listOf(const NSDictionary& result, const char* key) {
    const auto found = result.find(key);
    if (found == result.end() || !found->second.isArray()) return {};
    return mj_objectArrayWithKeyValuesArray<Model>(found->second);
}

}  // namespace

const SADeviceTimingView::Ptr& SASingleCloudControlController::timingView() {
    if (!_timingView) {
        _timingView = NSNew<SADeviceTimingView>();
        _timingView->setTimeTaskDelegate(weakAs<TimeTaskClickDelegate>());
    }
    return _timingView;
}

// Fetches the kinds whose names getTimeTasks copies into the tasks. That copying happens only when
// the tasks arrive, so kinds that come later name nothing until the tasks are read again.
void SASingleCloudControlController::getTimeTaskList() {
    auto weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(&SADevicePTZSendCmdRequest::devicePTZTimeTaskListGetWithParame, {},
        [weak](const PlistValue& reply) {
            if (auto page = weak.lock()) page->_taskList = listOf<SATimeTaskListModel>(handleSendCallBackData(reply), "list");
        },
        nullptr);
}

void SASingleCloudControlController::getTimeTasks() {
    STProgressHUD::show();
    auto weak = weakAs<SASingleCloudControlController>();
    sendPTZCommand(&SADevicePTZSendCmdRequest::devicePTZTimeTaskGetWithParame, {{"taskid", PlistValue(-1LL)}},
        [weak](const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) return;
            page->_timeTaskArray = listOf<SATimeTaskModel>(handleSendCallBackData(reply), "task");
            // A later kind with the same number wins, as the device lists them.
            if (page->_taskList)
                for (const auto& kind : *page->_taskList)
                    for (const auto& task : page->_timeTaskArray)
                        if (kind && task && task->list_id == kind->ID) task->taskName = kind->name;
            // Comes after the names are filled in, so the rows have them. A task whose list_id
            // matches no kind keeps the taskName it came with.
            page->timingView()->setTimeTaskS(page->_timeTaskArray);
            STProgressHUD::dismiss();
        },
        [] { STProgressHUD::dismiss(); });
}

void SASingleCloudControlController::timeTaskClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) {
    const NSInteger row = withIndexPath.row;
    // A row that the current array does not hold is ignored, as the view may still show an older
    // list.
    if (row < 0 || size_t(row) >= _timeTaskArray.size()) return;
    const SATimeTaskModel::Ptr task = _timeTaskArray[size_t(row)];
    if (type == 1) return timeTaskActionModel(task);
    if (type != 2) return;
    // The editor changes its own array and hands it back when the device took the change.
    auto shared = std::make_shared<SAPtzTimeSetController::TimeTasks>(_timeTaskArray);
    auto editor = NSNew<SAPtzTimeSetController>();
    // The array is a copy, but of pointers: the editor and the page share the task objects, while
    // adding or removing entries touches only the editor's array.
    editor->setTimeTaskArray(shared);
    editor->setChannelModel(_deviceChannelModel);
    editor->setTimeTaskModel(task);
    auto weak = weakAs<SASingleCloudControlController>();
    // The block shares ownership of the editor's array, so the array is still there when the
    // editor reports. Until then the page's own array stays in place, and leaving the editor
    // without a report does not replace it.
    editor->setTaskCallBackReloadBlock([weak, shared] {
        auto page = weak.lock();
        if (!page) return;
        page->_timeTaskArray = *shared;
        page->timingView()->setTimeTaskS(page->_timeTaskArray);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(editor, true);
}

void SASingleCloudControlController::timeTaskActionModel(const SATimeTaskModel::Ptr& model) {
    const auto at = std::find(_timeTaskArray.begin(), _timeTaskArray.end(), model);
    // The position found here is used to pick the same task out of the list sent, so a task that
    // is not in the array cannot be switched.
    if (!model || at == _timeTaskArray.end()) return;
    const size_t index = size_t(at - _timeTaskArray.begin());
    const bool status = !model->bEnable;
    const char* failed = status ? "ptz_cmd_open_fail" : "ptz_close_fail";
    // Every task goes to the device, this one switched; the object itself changes only when the device took it.
    NSArray list;
    for (const auto& task : _timeTaskArray) {
        // A null task still adds an empty entry; skipping it would shift the later ones and make
        // index point at the wrong task.
        NSDictionary members = task ? mj_keyValues(*task) : NSDictionary{};
        // The page fills in this name from the task kinds for display, so it is left out of what
        // the device gets.
        members.erase("taskName");
        list.push_back(PlistValue(std::move(members)));
    }
    // The entry is taken out as a copy, changed and put back, which leaves model itself untouched
    // if the command fails.
    NSDictionary switched = list[index].dictionaryValue();
    switched["bEnable"] = PlistValue(status);
    list[index] = PlistValue(std::move(switched));
    // Only a task switched on can clash with another; switching one off always goes through.
    if (status && !SAPTZCommonTool::judgeIndex(long(index), list)) return tellUser("ptz_setttings_timing_time_across");
    // The command replaces nothing singly: it carries the full list. The list is moved into the
    // request, so the clash check has to come before this.
    sendPTZChange(
        &SADevicePTZSendCmdRequest::devicePTZTimeTaskSetWithParame, {{"task", PlistValue(std::move(list))}},
        [model, status](SASingleCloudControlController& page) {
            // The callback changes the object the tap was on, then redraws from the page's current
            // array.
            model->bEnable = status;
            page.timingView()->setTimeTaskS(page._timeTaskArray);
        },
        status ? "ptz_cmd_open_success" : "ptz_close_success", failed);
}
