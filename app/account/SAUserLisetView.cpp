/*
 * Shows the stored accounts as a short table and passes the user's choice on. A copy of the store
 * in _accountArr feeds both the rows and the view's height. Each cell's handler leads to
 * cellDidClicked, which forwards a plain tap, while a delete changes the store, reports, and then
 * reads the store again.
 */
#include "account/SAUserLisetView.h"

#include <algorithm>

#include "account/SAUserLisetCell.h"
#include "account/SAUserListManager.h"
#include "common/categories/UIColor+Extension.h"

namespace {

constexpr const char* kUserListCellId = "SAUserLisetCell";
constexpr CGFloat kRowHeight = 40;

}  // namespace

void SAUserLisetView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    _accountArr = SAUserListManager::userList();
    _tableView = UITableView::tableViewWithFrame(bounds(), UITableViewStylePlain);
    _tableView->setRowHeight(kRowHeight);
    _tableView->setEstimatedRowHeight(0);
    _tableView->setEstimatedSectionHeaderHeight(0);
    _tableView->setEstimatedSectionFooterHeight(0);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(UIColorExtension::colorWithHexString("#F1F2F5"));
    _tableView->registerClass<SAUserLisetCell>(kUserListCellId);
    // The view must already be owned by a shared_ptr here, so initWithFrame cannot be called from
    // a constructor or on a stack object.
    auto self = std::static_pointer_cast<SAUserLisetView>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    addSubview(_tableView);
    layer()->setCornerRadius(8);
    setClipsToBounds(true);
    fitHeight();
}

void SAUserLisetView::fitHeight() {
    CGRect rect = frame();
    // Three accounts give 120 points, none gives 0, and five or more give 200, where further rows
    // would scroll.
    rect.size.height = static_cast<CGFloat>(std::min<size_t>(_accountArr.size(), 5)) * kRowHeight;
    setFrame(rect);
}

void SAUserLisetView::layoutSubviews() {
    UIView::layoutSubviews();
    _tableView->setFrame(bounds());
}

void SAUserLisetView::reload() {
    _accountArr = SAUserListManager::userList();
    _tableView->reloadData();
}

void SAUserLisetView::cellDidClicked(const std::string& account, const std::string& sAccount, bool isDelete) {
    // The handler may drop the last outside reference to this view, and members are still used
    // after it returns.
    auto self = shared_from_this();
    if (!isDelete) {
        if (_handler) _handler(account, sAccount, _accountArr.size(), false);
        return;
    }
    // An account that is no longer in the copy is not reported to the handler, but the table is
    // still refreshed below.
    auto found = std::find(_accountArr.begin(), _accountArr.end(), account);
    if (found != _accountArr.end()) {
        // Erased before the handler runs, so the count it gets is what is left: deleting one of
        // three reports 2.
        _accountArr.erase(found);
        SAUserListManager::deleteAccount(account);
        if (_handler) _handler(account, sAccount, _accountArr.size(), true);
    }
    // Read again instead of trusting the copy: once the list is empty, userList can still return
    // "usrId" when that names another account.
    _accountArr = SAUserListManager::userList();
    fitHeight();
    _tableView->reloadData();
}

NSInteger SAUserLisetView::numberOfRowsInSection(UITableView&, NSInteger) {
    return static_cast<NSInteger>(_accountArr.size());
}

UITableViewCell::Ptr SAUserLisetView::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::static_pointer_cast<SAUserLisetCell>(tableView.dequeueReusableCellWithIdentifier(kUserListCellId, indexPath));
    const auto row = static_cast<size_t>(indexPath.row);
    cell->setAccount(row < _accountArr.size() ? _accountArr[row] : std::string());
    // Both colours are set each time because a reused cell keeps the colour of its former row.
    cell->accountLabel()->setTextColor(row == 0 ? UIColorExtension::colorWithHexString("#46B2FF") : UIColor::blackColor());
    // The view owns the table and, through it, the cells, so a strong capture in their handlers
    // would keep the view alive.
    auto weak = std::weak_ptr<SAUserLisetView>(std::static_pointer_cast<SAUserLisetView>(shared_from_this()));
    cell->setUserLisetCellHandler([weak](const std::string& account, const std::string& sAccount, bool isDelete) {
        if (auto view = weak.lock()) view->cellDidClicked(account, sAccount, isDelete);
    });
    return cell;
}

void SAUserLisetView::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (auto cell = std::dynamic_pointer_cast<SAUserLisetCell>(tableView.cellForRowAtIndexPath(indexPath))) cell->rowTapped();
}
