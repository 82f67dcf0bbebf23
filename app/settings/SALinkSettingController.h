#pragma once
// The connection settings the device service keeps for a device reached directly: its nickname, and the user
// and password the application connects with. The serial shows read-only. One save stores the filled-in values
// on the service (nothing goes to the device), puts them into the model, tells the opener "0" and leaves; an
// empty password is not sent, and the model keeps the one it had.

#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "settings/SALinkSetCell.h"
#include "settings/SALinkSetModel.h"
#include "shell/SABaseViewController.h"

class SALinkSettingController : public SABaseViewController,
                                public UITableViewDataSource,
                                public UITableViewDelegate,
                                public TFCallBackDelegate {
public:
    using Ptr = std::shared_ptr<SALinkSettingController>;
    using Sections = std::vector<std::vector<SALinkSetModel::Ptr>>;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    // The values being edited.
    const std::string& nickName() const { return _nickName; }
    const std::string& accoundName() const { return _accoundName; }
    const std::string& pwd() const { return _pwd; }
    // Made on first use.
    const UITableView::Ptr& itemTableview();
    const Sections& dataArray() const { return _dataArray; }
    const UIButton::Ptr& saveBtn() const { return _saveBtn; }

    // The most characters (UTF-16 units) a field of the tag keeps.
    static NSUInteger limitForTag(NSInteger tag);

    void viewDidLoad() override;
    // An edit: over the tag's limit the field keeps the first characters of its trimmed text; then the value
    // is stored by tag and the save button restyled.
    void tfChangedWithString(const UITextField::Ptr& textField, NSInteger tag) override;
    // Does nothing while all three fields are empty.
    void saveAction();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_dataArray.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override { return sectionStrip(); }
    UIView::Ptr viewForFooterInSection(UITableView&, NSInteger) override { return sectionStrip(); }

private:
    void configPage();
    void addPageData();
    UIView::Ptr getFooterView();
    // The gradient, or grey 151 while all three values are empty.
    void styleSaveButton();
    bool allEmpty() const { return _nickName.empty() && _accoundName.empty() && _pwd.empty(); }
    static UIView::Ptr sectionStrip();

    SADeviceBaseModel::Ptr _deviceModel;
    std::string _nickName;
    std::string _accoundName;
    std::string _pwd;
    UITableView::Ptr _itemTableview;
    Sections _dataArray;
    UIButton::Ptr _saveBtn;
};
