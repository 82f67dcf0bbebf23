#pragma once
// The quick time-segment page: one segment for every day, or one for Monday to Friday and one for the weekend,
// written in one save. The opener's row decides what is written by its deployTimeType: 0 the record plan
// ("set_record_model", "recordTime" of the row's `dict`), 1 the motion-detection schedule ("mdetect_set_param",
// the `mdetectDict` "task"), 2 the perimeter schedule ("ivp_rl_set_param", the `perimeterDict` "pTask", the key
// the device keeps it under). Nothing is sent before save; the row's dictionaries take the new week only once
// the write succeeded. Success tells the opener "" and returns to it after 1 s.

#include <string>
#include <vector>

#include "StringPicker/StringPickerView.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "network/SAServiceRequestManager.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SADeviceQuickRecordSetVC : public SADeviceSetBaseVC, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceQuickRecordSetVC>;

    // Set before the page loads: true for an arming schedule (weekday codes "Mon", "Tues" ...).
    bool isSmartArming() const { return _isSmartArming; }
    void setIsSmartArming(bool arming) { _isSmartArming = arming; }

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SADeviceSetTable::Sections& sources() const { return _sources; }
    // The week being edited: seven entries {"startTime", "endTime", "week"}, Monday first.
    const PlistValue::Array& times() const { return _times; }
    const std::vector<std::string>& weekArray();
    // The shown section whose range the picker edits: 1 or 2.
    NSInteger selectIndex() const { return _selectIndex; }
    // Made on first use, at 00:00 to 23:59.
    const StringPickerView::Ptr& pickerView();
    const UIView::Ptr& footView() const { return _footView; }
    const UIButton::Ptr& saveButton() const { return _saveButton; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

    void saveClick();
    // The week back to 00:00-23:59 every day after the kind changed, the range texts with it.
    void switchTime();
    // The picker's seven column texts.
    void formatterTimeValueWithArr(const std::vector<std::string>& values);
    void setRecordModelStatusRequest();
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
    void setupData();
    void setupView();
    NSInteger kind() const;
    // The settings with the week as their schedule under the key: the kept task's other members stay.
    NSDictionary armingSettings(const NSDictionary& settings, const std::string& key) const;
    using ArmingWrite = void (*)(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // The command with the device's address; a failed transport says "message_code_2009".
    void sendArmingWrite(ArmingWrite operation, const PlistValue& param, const std::string& key,
                         const NSDictionary& settings, bool showSuccess);
    void finishArmingWrite(const PlistValue& reply, const std::string& key, NSDictionary sent, bool showSuccess);
    PlistValue channelNumber() const;
    void succeeded(const std::string& text);

    bool _isSmartArming = false;
    bool _loaded = false;
    SADeviceSetTable::Sections _plists, _sources;
    PlistValue::Array _times;
    std::vector<std::string> _weekArray;
    NSInteger _selectIndex = 0;
    StringPickerView::Ptr _pickerView;
    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
    UIButton::Ptr _saveButton;
};
