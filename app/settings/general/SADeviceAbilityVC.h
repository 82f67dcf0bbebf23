#pragma once
// What a device or a recorder's channel can do: the device's name row and the grid of its abilities
// ("DeviceAbility"); the header texts are shown as the table gives them.

#include "settings/general/SADeviceSetTableVC.h"

class SADeviceAbilityVC : public SADeviceSetTableVC {
public:
    using Ptr = std::shared_ptr<SADeviceAbilityVC>;

    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.001; }
    UIView::Ptr viewForFooterInSection(UITableView&, NSInteger) override { return NSNew<UIView>(); }

protected:
    std::string tableName() const override { return "DeviceAbility"; }
    std::string titleKey() const override { return "device_function"; }
    void registerCells(UITableView& tableView) override;
};
