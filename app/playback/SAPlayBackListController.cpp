#include "playback/SAPlayBackListController.h"

#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "playback/SAPlayBackListCell.h"

const UITableView::Ptr& SAPlayBackListController::tableView() {
    if (!_tableView) {
        _tableView = NSAlloc<UITableView>();
        _tableView->initWithFrame(CGRectZero, UITableViewStylePlain);
        _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
        _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
        _tableView->registerClass<SAPlayBackListCell>(SAPlayBackListCell::kReuseIdentifier);
        _tableView->setTableHeaderView(
            UIView::viewWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 10)));
        _tableView->setDataSource(self<SAPlayBackListController>());
        _tableView->setDelegate(self<SAPlayBackListController>());
    }
    return _tableView;
}

void SAPlayBackListController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    view()->addSubview(tableView());
    if (channelModel) setTitle(channelModel->mName());
}

void SAPlayBackListController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    tableView()->setFrame(view()->bounds());
}

void SAPlayBackListController::loadData(const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& records) {
    if (records.empty()) return;
    dataMarr = records;
    tableView()->reloadData();
}

UITableViewCell::Ptr SAPlayBackListController::cellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAPlayBackListCell>(
        table.dequeueReusableCellWithIdentifier(SAPlayBackListCell::kReuseIdentifier, indexPath));
    const size_t row = size_t(indexPath.row);
    if (!cell || row >= dataMarr.size()) return cell;
    cell->loadData(dataMarr[row], row == 0, row + 1 == dataMarr.size());
    return cell;
}

CGFloat SAPlayBackListController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) { return lvAdaptedWidth(64); }

void SAPlayBackListController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const NSInteger row = indexPath.row;
    if (row < 0 || size_t(row) >= dataMarr.size() || !callBack) return;
    const auto record = dataMarr[size_t(row)];
    const auto block = callBack;
    block(record, row);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}
