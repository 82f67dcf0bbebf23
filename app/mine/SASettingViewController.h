#pragma once
// The application's settings page, pushed by the mine tab: the mobile-network reminder, the cache size
// and its clearing, the jump to the system settings and echo suppression for talk, which the player SDK
// takes at once. The form is built once per page; nothing is handed back to the opener.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UITableView.h"
#include "common/cells/LVFormTableViewCell.h"
#include "mine/SASettingFormModel.h"
#include "shell/SABaseViewController.h"

class SASettingViewController : public SABaseViewController,
                                public UITableViewDelegate,
                                public UITableViewDataSource,
                                public FormCellDelegate {
public:
    using Ptr = std::shared_ptr<SASettingViewController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Made on first use.
    const UITableView::Ptr& tableView();
    const SASettingFormModel::Ptr& formModel() const { return _formModel; }

    void switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model, const NSIndexPath& indexPath) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    LVFormItemModel::Ptr item(NSInteger section, NSInteger row) const;
    void reloadRow(const NSIndexPath& indexPath);
    void showClearCacheAlert(const NSIndexPath& indexPath);

    UITableView::Ptr _tableView;
    SASettingFormModel::Ptr _formModel;
};
