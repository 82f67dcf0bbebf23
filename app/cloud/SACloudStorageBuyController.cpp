/*
 * Loads the packages on sale, shows them all in a single table row and turns a tap on the buy bar
 * into a payment. loadData fills _dataSource and reloads the table; the picker cell reports
 * choices to calculatePriceWithIndexPath, which prices the bar and records _selIndex, the index
 * submitOrderAction later orders by. The payment's outcome arrives in _gy_handleResult, which
 * picks the next page. Callbacks from the views and the list request hold the page weakly, while
 * the payment holds it strongly.
 */
#include "cloud/SACloudStorageBuyController.h"

#include <cmath>

#include "Foundation/NSBundle.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "cloud/SACloudPaymentStep.h"
#include "cloud/SACloudServiceComboBoxCell.h"
#include "cloud/SACloudServiceHelpAlert.h"
#include "cloud/SACloudStorageBuyFailController.h"
#include "common/hud/STProgressHUD.h"
#include "network/SABaseModel.h"
#include "network/requests/SACloudStorageRequest.h"

CGFloat SACloudStorageBuyController::rowHeightForCount(size_t count) {
    // Adding 1 before the integer division rounds an odd count up to a full line: 3 packages give
    // 2 lines and 80 + 228 = 308 before scaling. An empty list still gets the 80.
    return lvAdaptedWidth(CGFloat(80 + 114 * ((count + 1) / 2)));
}

void SACloudStorageBuyController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("cloud_service_title", ""));
    _selIndex = 0;
    // The load may start before the views are added, because the reply reaches the table and the
    // bar through getters that create them when needed.
    loadData();
    auto item = NSNew<UIBarButtonItem>();
    auto weak = NSWeak<SACloudStorageBuyController>(this);
    item->initWithTitle(NSLocalizedString("cloud_service_help", ""), UIBarButtonItemStylePlain, nullptr,
                        [weak](UIBarButtonItem&) {
                            if (auto page = weak.lock()) page->rightItemAction();
                        });
    navigationItem()->setRightBarButtonItem(item);
    view()->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(tableview());
    // Added after the table so that it is drawn above it; the table's frame extends beneath the
    // bar.
    view()->addSubview(bottomView());
}

void SACloudStorageBuyController::viewDidLayoutSubviews() {
    SABaseViewController::viewDidLayoutSubviews();
    tableview()->setFrame(CGRectMake(0, 0, lvScreenWidth(), view()->bounds().size.height - lvTabbarSafeBottomMargin()));
}

const UITableView::Ptr& SACloudStorageBuyController::tableview() {
    if (_tableview) return _tableview;
    _tableview = UITableView::tableViewWithFrame(CGRectZero, UITableViewStylePlain);
    // shared_from_this needs the page to be owned by a shared_ptr already, so this getter can't be
    // called from a constructor.
    auto self = std::static_pointer_cast<SACloudStorageBuyController>(shared_from_this());
    _tableview->setDataSource(self);
    _tableview->setDelegate(self);
    _tableview->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _tableview->setContentInset(UIEdgeInsetsMake(10, 0, 0, 0));
    _tableview->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableview->setTableFooterView(NSNew<UIView>());
    _tableview->registerClass<SACloudServiceComboBoxCell>(SACloudServiceComboBoxCell::reuseIdentifier);
    return _tableview;
}

const SACloudServiceBuyBottomView::Ptr& SACloudStorageBuyController::bottomView() {
    if (_bottomView) return _bottomView;
    const CGFloat height = lvAdaptedWidth(68);
    _bottomView = std::make_shared<SACloudServiceBuyBottomView>();
    // The top is counted in the view's coordinates, taken to begin below the navigation bar. With
    // a screen of 812, bars of 88, a safe margin of 34 and a height of 68, the bar starts at 622
    // and ends at 690, 34 above the view's bottom.
    _bottomView->initWithFrame(CGRectMake(0, lvScreenHeight() - lvStatusBarAndNavigationBarHeight() - height - lvTabbarSafeBottomMargin(),
                                          lvScreenWidth(), height));
    // The page owns the bar and the bar owns this block, so a strong capture would keep both
    // alive.
    auto weak = NSWeak<SACloudStorageBuyController>(this);
    _bottomView->setServiceBuyBlock([weak] {
        if (auto page = weak.lock()) page->submitOrderAction();
    });
    return _bottomView;
}

void SACloudStorageBuyController::loadData() {
    STProgressHUD::show();
    auto weak = NSWeak<SACloudStorageBuyController>(this);
    SACloudStorageRequest::getCloudStorageListWithParame(
        NSDictionary{},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Dismissed before the page is checked: the indicator is shared and must go even if
            // the page no longer exists.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // Only a parsed reply with code 1000 replaces the list. On any other reply the list
            // stays as it was and the message is shown.
            if (model && model->code() == 1000)
                page->_dataSource = SACloudStorageGoodsModel::goodsWithArray(model->data());
            else
                STProgressHUD::saas_otherShowErrorWithStatus(model ? model->msg() : std::string());
            // Chooses the first package here because the cell also goes back to tile 0 when it is
            // given a list; the price in the bar and the gold tile have to agree. With an empty
            // list the bar is left untouched.
            if (!page->_dataSource.empty())
                page->calculatePriceWithIndexPath(NSIndexPath::indexPathForRow(0, 0), page->_dataSource.front());
            page->tableview()->reloadData();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SACloudStorageBuyController::calculatePriceWithIndexPath(const NSIndexPath& indexPath,
                                                              const SACloudStorageGoodsModel::Ptr& model) {
    // The index is recorded even when the package is null; submitOrderAction tests the entry again
    // before it orders.
    _selIndex = indexPath.row;
    if (!model) return;
    bottomView()->priceLab()->setAttributedText(SACloudServiceComboBoxCell::priceText(model->price));
    // A new price can be wider or narrower than the last, so the bar is asked to lay itself out
    // again.
    bottomView()->setNeedsLayout();
}

void SACloudStorageBuyController::submitOrderAction() {
    // The index is checked against the list as it is now: with 3 packages only 0 to 2 pass, and an
    // empty list orders nothing.
    if (_dataSource.empty() || _selIndex < 0 || size_t(_selIndex) >= _dataSource.size()) return;
    // A copy of the pointer, captured below, so the result page gets the package that was ordered
    // even if another tile is tapped during the payment.
    auto goods = _dataSource[size_t(_selIndex)];
    if (!goods) return;
    // The amount goes out in the unit of the price field, undivided: a package shown as 19.99 is
    // sent as 1999. Without a channel both identifiers are sent empty.
    const NSDictionary body{{"deviceSn", _channelModel ? _channelModel->deviceSn : std::string()},
                            {"channelId", _channelModel ? _channelModel->channelId : std::string()},
                            {"tenantStorageId", static_cast<long long>(goods->ID)},
                            {"amount", static_cast<long long>(goods->price)}};
    // The payment's end holds the page: its text shows even after the user has left.
    auto self = std::static_pointer_cast<SACloudStorageBuyController>(shared_from_this());
    SACloudPaymentStep::purchase(body, {_channelModel, NSLocalizedString("cloud_service_buy_tips1", "")},
                                 [self, goods](bool paid, const std::string& orderNumber) {
                                     self->_gy_handleResult(paid, orderNumber, goods);
                                 });
}

void SACloudStorageBuyController::_gy_handleResult(bool paid, const std::string& orderNum,
                                                   const SACloudStorageGoodsModel::Ptr& model) {
    auto self = std::static_pointer_cast<SACloudStorageBuyController>(shared_from_this());
    // Null once the page has left its navigation controller; the unpaid path tests for that below.
    auto navigation = navigationController();
    if (paid) {
        STProgressHUD::saas_showWithStatus(NSLocalizedString("cloud_service_buy_success", ""));
        // A page the user has left moves no stack.
        if (SACloudPaymentStep::isOnNavigationStack(self)) SACloudPaymentStep::popToCloudStorage(navigation);
        return;
    }
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("cloud_service_buy_wait", ""));
    // Only over this page: never over whatever the user went on to.
    if (!navigation || navigation->topViewController() != self) return;
    // Both values must be set before the push, since the result page reads them once, in its
    // viewDidLoad, to write its texts.
    auto result = NSNew<SACloudStorageBuyFailController>();
    result->setGoodsModel(model);
    result->setOrderNum(orderNum);
    navigation->pushViewController(result, true);
}

// The pointer made here is gone when the statement ends; from then on the alert lives only through
// the window that show added it to.
void SACloudStorageBuyController::rightItemAction() { NSNew<SACloudServiceHelpAlert>()->show(); }

UITableViewCell::Ptr SACloudStorageBuyController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SACloudServiceComboBoxCell>(
        tableView.dequeueReusableCellWithIdentifier(SACloudServiceComboBoxCell::reuseIdentifier, indexPath));
    if (!cell) return cell;
    cell->setDataSource(_dataSource);
    // Weak because the page owns the table, which holds the cell and with it this block.
    auto weak = NSWeak<SACloudStorageBuyController>(this);
    cell->setServiceBoxSelectIndexBlock([weak](const NSIndexPath& path, const SACloudStorageGoodsModel::Ptr& model) {
        if (auto page = weak.lock()) page->calculatePriceWithIndexPath(path, model);
    });
    return cell;
}

// The single row holds every tile, so its height follows the list; the reload after loading makes
// the table ask again.
CGFloat SACloudStorageBuyController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return rowHeightForCount(_dataSource.size());
}
