#pragma once
// A device's or channel's basic information ("DeviceDetail") and the one place it gets a new name: the name
// row's edit button asks for it, and by the kind and road it is stored as the device's name, as a first- or
// second-generation recorder channel's name, or as a cloud recorder channel's on-screen name. A rename writes
// "deviceName" into the opener's dictionary and tells it "1" (3004: "3"). The detail form ("deviceDetail" 1)
// of a shared cloud device offers to give the share back (refreshRequestBlock with "", then the root); its
// share row shows the share's permissions.

#include <string>

#include "UIKit/UITableView.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SAEditDeviceNameVC : public SADeviceSetBaseVC, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAEditDeviceNameVC>;

    void viewDidLoad() override;
    void setupData();
    void setupView();
    void showAlert();
    // The rename the dictionary calls for, with its name rules; false when a rule refused the name.
    bool renameWithTitle(const std::string& name);
    void deviceNameRequestWithTitle(const std::string& name);
    void deviceNameForCloudNvrRequestWithTitle(const std::string& name);
    void channelNameSetRequestWithTitle(const std::string& name);
    void removeClick();
    void removeSharedDeviceRequest();

    bool isDetailForm() const;
    const SADeviceSetTable::Sections& sources() const { return _sources; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& footView() const { return _footView; }
    const std::string& inputString() const { return _inputString; }
    void setInputString(std::string text) { _inputString = std::move(text); }

    // The rows' pages; a name outside the table opens nothing.
    static const SADeviceSetTable::PageMakers& pageMakers();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override { return SADeviceSetTable::rowCount(_sources, section); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override { return indexPath.section == 0 ? 90 : 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override { return SADeviceSetTable::headerStrip(10, "", false); }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::string fact(const char* key) const;
    void openShareDetail();
    // A rename's answer: the name kept and the opener told, or the refusal shown (3004 told as "3").
    void finishRename(const PlistValue& reply, bool command, const std::string& name, bool recorderChannel);

    SADeviceSetTable::Sections _sources;
    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
    std::string _inputString;
};
