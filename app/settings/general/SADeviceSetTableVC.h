#pragma once
// The read-only device pages built like the settings page (abilities, offline help): rows from a bundle
// table whose every row takes the opening row's `dict`, one section a table section, a grey header of the
// first row's height, cells by the row's `cell`, the name cell registered for all.

#include <string>

#include "UIKit/UITableView.h"
#include "settings/general/SADeviceSetBaseVC.h"
#include "settings/general/SADeviceSetTable.h"

class SADeviceSetTableVC : public SADeviceSetBaseVC, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceSetTableVC>;

    const UITableView::Ptr& tableView() const { return _tableView; }
    const SADeviceSetTable::Sections& sources() const { return _sources; }

    void viewDidLoad() override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;

protected:
    // The bundle table and the title's text key.
    virtual std::string tableName() const = 0;
    virtual std::string titleKey() const = 0;
    // The page's own cells; the name cell is already there.
    virtual void registerCells(UITableView& tableView) = 0;

private:
    UITableView::Ptr _tableView;
    SADeviceSetTable::Sections _sources;
};
