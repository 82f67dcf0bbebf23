#pragma once
// The push switches of the account: which messages the service pushes to it. Opening reads the service's
// four switches into the stored flags; changing one sends all four back, after a confirmation when it
// switches off. The flags change only once the service has accepted a change, so a refused or lost change
// leaves them as they were and the form shows them again.

#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UITableView.h"
#include "common/cells/LVFormTableViewCell.h"
#include "messagecenter/SAMessageSettingFormModel.h"
#include "shell/SABaseViewController.h"

class SAMessageSettingViewController : public SABaseViewController,
                                       public UITableViewDelegate,
                                       public UITableViewDataSource,
                                       public FormCellDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageSettingViewController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Made on first use.
    const UITableView::Ptr& tableView();
    const SAMessageSettingFormModel::Ptr& formModel() const { return _formModel; }

    // The get request: the service's switches into the flags, then the form rebuilt.
    void loadData();
    void switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model, const NSIndexPath& indexPath) override;
    // Sends all four switches with the one of the tag changed (closing: off).
    void changePushStateWithType(NSInteger type, bool state);

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    LVFormItemModel::Ptr item(NSInteger section, NSInteger row) const;
    void reload();

    UITableView::Ptr _tableView;
    SAMessageSettingFormModel::Ptr _formModel;
};
