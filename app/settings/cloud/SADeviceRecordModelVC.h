#pragma once
// The record plan of one channel of a cloud device: never ("STOP"), all day ("ALL_DAY") or one time segment a
// weekday ("DAY_PARTING"), read from and written to the device service at once on every change. The opener
// gives `setModel`, whose `dict` (the settings page's shared dictionary: "deviceSn", "channelId" as text) gets
// "recordType" and "recordTime" (day entries {"week", "startTime", "endTime"}); `refreshVoidBlock` hears the
// empty text after a stored change and "3" when the device is offline. A refused or failed write puts back
// the plan last read or stored.

#include <memory>
#include <string>
#include <vector>

#include "StringPicker/StringPickerView.h"
#include "UIKit/UITableView.h"
#include "settings/general/SADeviceInfoBaseCell.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SADeviceRecordModelVC : public SADeviceSetBaseVC,
                              public SADeviceSetProtocol,
                              public UITableViewDataSource,
                              public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceRecordModelVC>;
    using Sections = SADeviceSetTable::Sections;

    const UITableView::Ptr& tableView() const { return _tableView; }
    // The four sections of the bundle's "RecordModel", once read; the sections shown for the kind.
    const Sections& plists() const { return _plists; }
    const Sections& sources() const { return _sources; }
    // "MON" ... "SUN" (Wednesday "WEN"), index 0 Monday.
    static const std::vector<std::string>& weekArray();
    // The default plan: every weekday 08:00 to 22:00.
    static const PlistValue& times();
    // The weekday being edited.
    NSInteger index() const { return _index; }
    // Made on first use.
    const StringPickerView::Ptr& pickerView();

    void viewDidLoad() override;

    void getRecordModelStatusRequest();
    void setRecordModelStatusRequest();
    // The sections for the dictionary's "recordType"; the table reloads.
    void setupData();
    // Index 4, the record switch, writes the plan; every other index is ignored.
    void deviceSetClick(NSInteger index) override;
    // Opens the picker on weekday 0-6 with its segment (00:00 to 00:00 without a six-digit one).
    void showTimeAlertWithIndex(NSInteger index);
    // The picker's seven column texts: a segment that ends after it starts replaces the weekday's entry at the
    // end of the list and is written; any other is refused and the picker shows again 2 s later.
    void formatterTimeValueWithArr(const std::vector<std::string>& values);

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void setupView();
    PlistValue fact(const char* key) const;
    void openQuickRecordSet(const SADeviceSetModel::Ptr& row);
    // What the service holds now, taken after a read or a stored write; put back after a failed one.
    void keepStored();
    void showRefusal(int64_t code, const std::string& msg) const;

    UITableView::Ptr _tableView;
    Sections _plists, _sources;
    NSInteger _index = 0;
    StringPickerView::Ptr _pickerView;
    PlistValue _storedType, _storedTime;
};
