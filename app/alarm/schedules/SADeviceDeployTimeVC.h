#pragma once
// The arming schedule of one detection of a cloud-protocol channel: the motion "task" (row key "task") or the
// perimeter "pTask" (row key "pTask") of the opener's own parameter dictionaries, one slot a weekday on the
// 24-hour bar, from the bundle's "DeployTime" table. A weekday's pick is sent at once, the whole parameters
// with it ("mdetect_set_param" inside "md", "ivp_rl_set_param" with "channelId"), "maxTime" 8 and "bAllTime" by
// the full-day rule. A save the device refuses, or that never reaches it, is taken back and its reason shown.
// The quick setting row opens the quick time-segment page on the same dictionaries.

#include <string>
#include <vector>

#include "StringPicker/StringPickerView.h"
#include "UIKit/UITableView.h"
#include "network/SAServiceRequestManager.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SADeviceDeployTimeVC : public SADeviceSetBaseVC, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceDeployTimeVC>;

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SADeviceSetTable::Sections& plists() const { return _plists; }
    const SADeviceSetTable::Sections& sources() const { return _sources; }
    // The working list of the edited schedule's slots.
    const PlistValue::Array& taskTime() const { return _taskTime; }
    // The weekday being edited: 0 Monday ... 6 Sunday.
    NSInteger index() const { return _index; }
    const StringPickerView::Ptr& pickerView();

    // The weekday codes, Monday first.
    static const std::vector<std::string>& weekCodes();
    // A number as its decimal text, a "0" before a single digit.
    static std::string changeLowTen(const PlistValue& value);
    // Whether a slot keeps the schedule from being armed around the clock: a begin after 00:00:00, an end before
    // 23:59:00, or an end without its seconds.
    static bool breaksFullDay(const PlistValue& slot);
    // The schedule's "bAllTime": no slot breaks the full day (none at all included).
    static bool isFullDay(const PlistValue& time);

    void viewDidLoad() override;
    void setupData();
    void dealTime();
    void showTimeAlertWithIndex(NSInteger index);
    // The picker's seven column texts.
    void formatterTimeValueWithArr(const std::vector<std::string>& values);
    void setDeviceMdetectRequest();
    void setDevicePerimeterRequest();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    bool isPerimeter() const;
    // The edited parameters: the perimeter's for "pTask", the motion detection's otherwise.
    NSDictionary& edited() const;
    std::string scheduleKey() const { return isPerimeter() ? "pTask" : "task"; }
    PlistValue channelNumber() const;
    // "bAllTime" of the parameters' schedule under the key worked out, then the command sent under the spinner.
    using Write = void (*)(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    void send(Write write, NSDictionary& parameters, const std::string& key);
    void openQuickSetting(const SADeviceSetModel::Ptr& row);

    // What the edited parameters and the working list were before the change in flight: put back when the
    // device does not take it.
    NSDictionary _beforeChange;
    PlistValue::Array _listBeforeChange;
    bool _undoArmed = false;
    bool _read = false;
    SADeviceSetTable::Sections _plists, _sources;
    PlistValue::Array _taskTime;
    NSInteger _index = 0;
    StringPickerView::Ptr _pickerView;
    UITableView::Ptr _tableView;
};
