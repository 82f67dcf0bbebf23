/*
 * Shows a page of rows read from a bundle table and passes the table view's questions on to
 * SADeviceSetTable. viewDidLoad fills _sources before the table view gets its data source, so
 * counts, heights and cells come from the same sections. A subclass supplies the table name, the
 * title key and further cell classes through virtuals that viewDidLoad calls.
 */
#include "settings/general/SADeviceSetTableVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "settings/general/SADeviceSetNameCell.h"

void SADeviceSetTableVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    _sources = SADeviceSetTable::readTable(tableName());
    // Without a set model the rows stay as readTable made them.
    if (setModel()) SADeviceSetTable::shareDict(_sources, setModel()->dict);
    setTitle(NSLocalizedString(titleKey(), ""));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 UITableViewStylePlain);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    SASceneReply::stylePlainTable(*_tableView);
    // Set after stylePlainTable, so this colour stands whatever the styling chose.
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _tableView->registerClass<SADeviceSetNameCell>("SADeviceSetNameCell");
    _tableView->registerClass<SADeviceSetDetailCell>("SADeviceSetDetailCell");
    // The cells are registered before the data source is attached, because rowCell dequeues them
    // by the names the rows carry.
    registerCells(*_tableView);
    // shared_from_this needs the page to be owned by a shared pointer before its view loads.
    auto self = std::static_pointer_cast<SADeviceSetTableVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
}

NSInteger SADeviceSetTableVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::rowCount(_sources, section);
}

UITableViewCell::Ptr SADeviceSetTableVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowCell(tableView, _sources, indexPath);
}

CGFloat SADeviceSetTableVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SADeviceSetTable::rowHeight(_sources, indexPath);
}

CGFloat SADeviceSetTableVC::heightForHeaderInSection(UITableView&, NSInteger section) {
    return SADeviceSetTable::headerHeight(_sources, section);
}
