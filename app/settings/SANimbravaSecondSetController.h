#pragma once
// The settings of a second-generation ("ROROZEDA2") device; refreshRequestBlock after a rename or a deletion.
// The list starts with the device header (its tap opens the rename page); the firmware row shows what the device
// runs, with the update hint when the device offers a newer firmware, and opens the upgrade page; an online
// channel that is no recorder has the advanced settings row.

#include "Foundation/PlistValue.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListBaseItem.h"
#include "home/SADeviceBaseModel.h"
#include "settings/SANimbravaOneSetHeaderView.h"
#include "shell/SABaseViewController.h"

class SANimbravaSecondSetController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SANimbravaSecondSetController>;
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }

    void viewDidLoad() override;
    const UITableView::Ptr& tableView() const { return _tableView; }
    const SANimbravaOneSetHeaderView::Ptr& headerView() const { return _headerView; }
    // The rows by section, as shown.
    const std::vector<std::vector<SAListBaseItem::Ptr>>& sections() const { return _sections; }
    // The online channel is no recorder: it has the advanced settings.
    bool showsAdvanced() const;

    void openUpgrade();
    void openAdvanced();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sections.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.001; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void buildRows();
    void query(const char* method, const NSDictionary& param, NSDictionary SANimbravaSecondSetController::*into);

    SADeviceBaseModel::Ptr _channelModel;
    UITableView::Ptr _tableView;
    SANimbravaOneSetHeaderView::Ptr _headerView;
    std::vector<std::vector<SAListBaseItem::Ptr>> _sections;
    NSDictionary _hardwareInfo, _updateCheck;
};
