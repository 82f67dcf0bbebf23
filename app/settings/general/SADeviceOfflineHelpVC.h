#pragma once
// What to check when a device is offline ("OfflineHelper"): its model holds "deviceSn", "channelId",
// "onlineState", "deviceName" and, when known, "offlineTime".

#include "settings/general/SADeviceSetTableVC.h"

class SADeviceOfflineHelpVC : public SADeviceSetTableVC {
public:
    using Ptr = std::shared_ptr<SADeviceOfflineHelpVC>;

    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override { return SADeviceSetTable::headerStrip(10, "", false); }

protected:
    std::string tableName() const override { return "OfflineHelper"; }
    std::string titleKey() const override { return "device_offline_helper"; }
    void registerCells(UITableView& tableView) override;
};
