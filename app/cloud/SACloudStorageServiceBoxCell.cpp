/*
 * Draws the service box as a table inside a cell: a header view for the package in effect, one row
 * per waiting package shown, and a footer with the expand button. The page pushes data in through
 * the setters, and taps travel out through _serviceBoxBlock and _expandBlock. The cell changes no
 * package or expand state itself; it waits for the page to refill it.
 */
#include "cloud/SACloudStorageServiceBoxCell.h"

#include <algorithm>

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "cloud/SACloudServiceBoxItemCell.h"
#include "cloud/SACloudStorageFooterView.h"
#include "home/SADeviceBaseModel.h"

void SACloudStorageServiceBoxCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    UITableViewCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setUI();
}

// Runs once from initWithStyle, after the base class has set up the cell; the setters below use
// _boxTopView and _tableview without a null check.
void SACloudStorageServiceBoxCell::setUI() {
    _boxTopView = NSAlloc<SACloudServiceBoxTopView>();
    _boxTopView->initWithFrame(
        CGRectMake(lvAdaptedWidth(17), 0, lvScreenWidth() - lvAdaptedWidth(34), lvAdaptedWidth(160)));

    _tableview = UITableView::tableViewWithFrame(contentView()->bounds(), UITableViewStylePlain);
    _tableview->setBackgroundColor(LVColor::lv_colorWithHexString("#000000"));
    _tableview->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableview->setScrollEnabled(false);
    // It never scrolls: a safe-area inset it gets as the page scrolls it under the bar must not move its content.
    _tableview->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    _tableview->setContentInset(UIEdgeInsetsMake(lvAdaptedWidth(36), 0, 0, 0));
    _tableview->setTableFooterView(NSNew<UIView>());
    _tableview->setTableHeaderView(_boxTopView);
    _tableview->registerClass<SACloudServiceBoxItemCell>(SACloudServiceBoxItemCell::reuseIdentifier);
    auto self = this->self<SACloudStorageServiceBoxCell>();
    _tableview->setDataSource(std::static_pointer_cast<UITableViewDataSource>(self));
    _tableview->setDelegate(std::static_pointer_cast<UITableViewDelegate>(self));
    contentView()->addSubview(_tableview);
}

// Falls back to the device name when the channel has none. A null model clears the label, so a
// reused cell does not keep an old name.
void SACloudStorageServiceBoxCell::setChannelModel(std::shared_ptr<SADeviceBaseModel> channelModel) {
    _channelModel = std::move(channelModel);
    std::string name;
    if (_channelModel) name = _channelModel->channelName.empty() ? _channelModel->deviceName : _channelModel->channelName;
    _boxTopView->nameLab()->setText(name);
    _boxTopView->setNeedsLayout();
}

void SACloudStorageServiceBoxCell::setEnableSource(ModelList enableSource) {
    _enableSource = std::move(enableSource);
    // An empty list shows the box as off, and the return keeps front() from being called on an
    // empty vector.
    if (_enableSource.empty()) {
        _boxTopView->setIsOpen(false);
        return;
    }
    _boxTopView->setIsOpen(true);
    // Only the first package in effect is shown, even if the list holds more.
    _boxTopView->setItemModel(_enableSource.front());
}

void SACloudStorageServiceBoxCell::setDisenableSource(ModelList disenableSource) {
    _disenableSource = std::move(disenableSource);
    // Rebuilds the rows and the footer, so the expand flag must be current by now.
    _tableview->reloadData();
}

void SACloudStorageServiceBoxCell::setIsLocked(bool isLocked) {
    _isLocked = isLocked;
    _boxTopView->setIsLocked(isLocked);
}

NSInteger SACloudStorageServiceBoxCell::numberOfRowsInSection(UITableView&, NSInteger) {
    const NSInteger count = NSInteger(_disenableSource.size());
    // Five packages give 2 rows collapsed and 5 expanded; a single package gives 1 either way. The
    // page's getServiceBoxHeight counts the same way and must change with this.
    return _isExpand ? count : std::min<NSInteger>(count, 2);
}

UITableViewCell::Ptr SACloudStorageServiceBoxCell::cellForRowAtIndexPath(UITableView& tableView,
                                                                         const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SACloudServiceBoxItemCell>(
        tableView.dequeueReusableCellWithIdentifier(SACloudServiceBoxItemCell::reuseIdentifier, indexPath));
    if (!cell) return cell;
    const NSInteger row = indexPath.row;
    // A row past the list gets a null model instead of reading out of bounds.
    cell->setItemModel(row >= 0 && size_t(row) < _disenableSource.size() ? _disenableSource[size_t(row)] : nullptr);
    std::weak_ptr<SACloudStorageServiceBoxCell> weak = self<SACloudStorageServiceBoxCell>();
    // The row is captured by value; reloadData binds it afresh whenever the list is replaced.
    cell->setServiceBoxItemBlock([weak, row](bool enable) {
        auto box = weak.lock();
        if (box && box->_serviceBoxBlock) box->_serviceBoxBlock(row, enable);
    });
    return cell;
}

CGFloat SACloudStorageServiceBoxCell::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    // The page's getServiceBoxHeight uses the same 110 for each row.
    return lvAdaptedWidth(110);
}

CGFloat SACloudStorageServiceBoxCell::heightForFooterInSection(UITableView&, NSInteger) { return lvAdaptedWidth(40); }

UIView::Ptr SACloudStorageServiceBoxCell::viewForFooterInSection(UITableView&, NSInteger) {
    auto footer = NSAlloc<SACloudStorageFooterView>();
    footer->initWithFrame(CGRectMake(0, 0, lvScreenWidth(), lvAdaptedWidth(40)));
    // Each reload makes a new footer, so the state has to be given again or the arrow would point
    // down in an expanded box.
    footer->setIsExpand(_isExpand);
    // With two packages or fewer, all of them are already visible and there is nothing to expand.
    // The footer keeps its 40 height even so.
    footer->expanBtnHidden(_disenableSource.size() < 3);
    std::weak_ptr<SACloudStorageServiceBoxCell> weak = self<SACloudStorageServiceBoxCell>();
    // Only passes the tap on; the page flips its flag and reloads this row, which sets the new
    // state here.
    footer->setExpandBlock([weak](bool expanded) {
        auto box = weak.lock();
        if (box && box->_expandBlock) box->_expandBlock(expanded);
    });
    return footer;
}

void SACloudStorageServiceBoxCell::layoutSubviews() {
    UITableViewCell::layoutSubviews();
    // The inner table follows the cell, whose height the page recalculates when the box expands or
    // its list changes.
    _tableview->setFrame(contentView()->bounds());
}
