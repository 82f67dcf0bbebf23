/*
 * Shows cloud orders as a table with one section per order, and lets the user load more, pay for
 * an order or open its details. The orders live in _dataSource, whose index is also the section
 * number; list replies append to it, while detail replies and the detail page swap single entries.
 * The list can change while a request, a payment or the detail page is in progress, so those steps
 * find their order again by its number. The table and empty state are built before the first
 * fetch, because replies update both.
 */
#include "cloud/SACloudOrderListVC.h"
#include "cloud/SACloudUnits.h"

#include <algorithm>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "MJRefresh/UIScrollView+MJRefresh.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "cloud/SACloudPaymentStep.h"
#include "cloud/SACloudStorageController.h"
#include "cloud/SAOrderDetailVC.h"
#include "common/hud/STProgressHUD.h"
#include "network/requests/SACloudStorageRequest.h"

namespace {

constexpr const char* kOrderCellIdentifier = "SACloudOrderTableViewCell";

using Cell = SACloudOrderTableViewCell;

// The integer value of the reply's "code": a reply without one is not a success.
long long orderReplyCode(const PlistValue& reply) { return reply["code"].longLongValue(); }

}  // namespace

SACloudOrderListVC::~SACloudOrderListVC() = default;

void SACloudOrderListVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("tvm_my_order", ""));
    _dataSource.clear();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    creatUI();
    getData();
}

void SACloudOrderListVC::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // replaceOrder changes the list without redrawing it, so an order swapped while the detail
    // page was on top shows up through this reload. The check covers a call made before the table
    // exists.
    if (_myTableView) _myTableView->reloadData();
}

void SACloudOrderListVC::creatUI() {
    const CGRect bounds = view()->bounds();
    // A bottom safe margin selects the taller navigation height. A view 812 high with a margin of
    // 34 gives a table of 812 - 88 - 34 = 690; the max below keeps a very small view from
    // producing a negative height.
    const CGFloat navigation = lvTabbarSafeBottomMargin() > 0 ? 88 : 64;
    _myTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, bounds.size.width,
                   std::max<CGFloat>(0, bounds.size.height - navigation - lvTabbarSafeBottomMargin())),
        UITableViewStyleGrouped);
    auto self = this->self<SACloudOrderListVC>();
    _myTableView->setDataSource(self);
    _myTableView->setDelegate(self);
    _myTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _myTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // In UIKit a grouped table without a header view leaves a default gap at the top; this almost
    // flat view takes its place.
    _myTableView->setTableHeaderView(UIView::viewWithFrame(CGRectMake(0, 0, bounds.size.width, 0.01)));
    _myTableView->setSectionHeaderTopPadding(0);
    _myTableView->registerClass<SACloudOrderTableViewCell>(kOrderCellIdentifier);
    _myTableView->setAccessibilityIdentifier("orderList");
    view()->addSubview(_myTableView);
    _emptyState = EmptyStateView::emptyViewWithImage("order_nodata", NSLocalizedString("tvm_no_order", ""), "");
    _emptyState->attachTo(_myTableView);
    _emptyState->setHidden(true);
    // The page owns the table, which holds the footer and its block, so a strong capture here
    // would form a cycle and keep the page alive.
    std::weak_ptr<SACloudOrderListVC> weak = self;
    MJRefresh::setMj_footer(*_myTableView, MJRefreshAutoFooter::footerWithRefreshingBlock([weak] {
        if (auto page = weak.lock()) page->getData();
    }));
}

MJRefreshAutoFooter::Ptr SACloudOrderListVC::footer() const {
    return _myTableView ? MJRefresh::mj_footer(*_myTableView) : nullptr;
}

// The empty state follows the same list as the table; reloading the table alone could leave the
// "no order" view out of step with the rows.
void SACloudOrderListVC::reloadList() {
    _myTableView->reloadData();
    _emptyState->updateForItemCount(NSInteger(_dataSource.size()));
}

// Serves both the first load and the footer's pull. With 100 or more orders held, the request
// continues from the last order's otherId and the reply is appended. With fewer, the list is
// emptied and no start id is sent, so the reply fills it afresh.
void SACloudOrderListVC::getData() {
    STProgressHUD::show();
    NSDictionary body{{"pageSize", kPageSize}};
    if (_dataSource.size() > 99)
        body["pageStartId"] = static_cast<long long>(_dataSource.back()->otherId);
    else
        _dataSource.clear();
    auto weak = NSWeak<SACloudOrderListVC>(this);
    SACloudStorageRequest::getCloudStorageOrderListWithParame(
        body,
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->handleListReply(reply);
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            // Dismissed before the page is checked, so the indicator goes away even if the page
            // has been released.
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            // getData may have emptied the list before sending, so the table and empty state must
            // be brought in line after a failure too.
            page->reloadList();
            if (auto footer = page->footer()) footer->endRefreshing();
        });
}

void SACloudOrderListVC::handleListReply(const PlistValue& reply) {
    auto footer = this->footer();
    if (orderReplyCode(reply) == 1000) {
        const PlistValue& data = reply["data"];
        // A success without data adds nothing and leaves the footer ready for another pull, unlike
        // a short page, which marks the end of the list.
        if (data.isNull()) {
            reloadList();
            STProgressHUD::dismiss();
            if (footer) footer->endRefreshing();
            return;
        }
        size_t count = 0;
        for (const auto& item : data["items"].arrayValue()) {
            // What is not an order object is left out; the count is of what came.
            ++count;
            if (auto order = SAOrderModel::fromKeyValues(item)) _dataSource.push_back(std::move(order));
        }
        if (footer) {
            // Ten items of which one is malformed add nine orders but still count as 10, so the
            // footer stays usable; nine or fewer items end paging.
            if (count > 9)
                footer->endRefreshing();
            else
                footer->endRefreshingWithNoMoreData();
        }
    } else if (footer) {
        // A refused page leaves the footer ready for another pull, not stuck refreshing.
        footer->endRefreshing();
    }
    reloadList();
    STProgressHUD::dismiss();
}

// Gives the first match, or -1 when the order is no longer listed; callers must test for that
// before using the result as an index.
NSInteger SACloudOrderListVC::indexOfOrderNumber(const std::string& orderNumber) const {
    const auto found = std::find_if(_dataSource.begin(), _dataSource.end(),
                                    [&](const SAOrderModel::Ptr& order) { return order->orderNumber == orderNumber; });
    return found == _dataSource.end() ? -1 : NSInteger(found - _dataSource.begin());
}

// An unknown order number or a null model leaves both the list and _selectIndex untouched. On
// success _selectIndex moves to where the order stands now. Redrawing is left to the caller or to
// viewWillAppear.
void SACloudOrderListVC::replaceOrder(const std::string& orderNumber, const SAOrderModel::Ptr& model) {
    const NSInteger index = indexOfOrderNumber(orderNumber);
    if (index < 0 || !model) return;
    _selectIndex = index;
    _dataSource[size_t(index)] = model;
}

void SACloudOrderListVC::payClickDelegateIndexPath(const NSIndexPath& indexPath) {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _dataSource.size()) return;
    const std::string orderNumber = _dataSource[size_t(indexPath.section)]->orderNumber;
    // The strong capture keeps the page alive through the payment and the delay after it. Being
    // alive does not mean still being on the stack, hence the separate check before refreshing.
    auto self = this->self<SACloudOrderListVC>();
    SACloudPaymentStep::payOrder(orderNumber, {}, [self](bool paid, const std::string& number) {
        STProgressHUD::dismiss();
        if (!paid) return;
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(0.5 * NSEC_PER_SEC)), dispatch_get_main_queue(),
                       [self, number] {
                           // The card is found by its order now: a pull-up meanwhile may have moved or dropped it,
                           // and a page that has left its stack has no card to refresh.
                           if (!SACloudPaymentStep::isOnNavigationStack(self)) return;
                           const NSInteger index = self->indexOfOrderNumber(number);
                           if (index < 0) return;
                           // Shown only once the order is found, because getOrderDetail then takes
                           // over and dismisses it on each of its paths, a bad index included.
                           STProgressHUD::show();
                           self->_selectIndex = index;
                           self->getOrderDetail();
                       });
    });
}

// Refreshes the order at _selectIndex, which must be set beforehand. The index is used only to
// read the order number; the reply is matched by that number, so a list that shifts meanwhile does
// not put the model on another card.
void SACloudOrderListVC::getOrderDetail() {
    if (_selectIndex < 0 || size_t(_selectIndex) >= _dataSource.size()) {
        STProgressHUD::dismiss();
        return;
    }
    const std::string orderNumber = _dataSource[size_t(_selectIndex)]->orderNumber;
    auto weak = NSWeak<SACloudOrderListVC>(this);
    SACloudStorageRequest::getCloudStorageOrderDetailWithParame(
        {{"orderNumber", orderNumber}},
        [weak, orderNumber](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto page = weak.lock();
            if (!page) {
                STProgressHUD::dismiss();
                return;
            }
            if (orderReplyCode(reply) == 1000) {
                const PlistValue& data = reply["data"];
                if (data.isNull()) {
                    STProgressHUD::dismiss();
                    return;
                }
                // Only the same order replaces its card; the list may have changed while the request ran.
                auto model = SAOrderModel::fromKeyValues(data);
                if (model && model->orderNumber == orderNumber) page->replaceOrder(orderNumber, model);
            }
            page->reloadList();
            STProgressHUD::dismiss();
        },
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (auto page = weak.lock()) page->reloadList();
        });
}

// When _isFromCloud is set, this pops straight to the first storage page found in the stack,
// skipping the pages between. If there is none, or the flag is off, the ordinary back step runs.
void SACloudOrderListVC::back() {
    if (_isFromCloud) {
        if (auto navigation = navigationController()) {
            for (const auto& controller : navigation->viewControllers()) {
                if (std::dynamic_pointer_cast<SACloudStorageController>(controller)) {
                    navigation->popToViewController(controller, true);
                    return;
                }
            }
        }
    }
    SABaseViewController::back();
}

NSInteger SACloudOrderListVC::numberOfSectionsInTableView(UITableView&) { return NSInteger(_dataSource.size()); }

// Each order is a section of its own with a single row, so the section headers form the gaps
// between cards.
NSInteger SACloudOrderListVC::numberOfRowsInSection(UITableView&, NSInteger) { return 1; }

UITableViewCell::Ptr SACloudOrderListVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SACloudOrderTableViewCell>(
        tableView.dequeueReusableCellWithIdentifier(kOrderCellIdentifier, indexPath));
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setIndexPath(indexPath);
    if (indexPath.section >= 0 && size_t(indexPath.section) < _dataSource.size())
        cell->setOrderModel(_dataSource[size_t(indexPath.section)]);
    // Passed as a weak pointer: the page owns the table and the table its cells, so a strong link
    // back would be a cycle.
    cell->setPayClickDelegate(std::weak_ptr<PayClickDelegate>(self<SACloudOrderListVC>()));
    return cell;
}

CGFloat SACloudOrderListVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // An order waiting for payment gets a taller card, 360 design units against 260. The height
    // comes from the current model, so a card shrinks at the next reload once its order stops
    // waiting. An index outside the list gets the shorter height.
    const bool waiting = indexPath.section >= 0 && size_t(indexPath.section) < _dataSource.size() &&
                         _dataSource[size_t(indexPath.section)]->isWaitPay();
    return cloudDesignUnit(waiting ? 360 : 260);
}

CGFloat SACloudOrderListVC::heightForHeaderInSection(UITableView&, NSInteger) { return cloudDesignUnit(20); }

UIView::Ptr SACloudOrderListVC::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = NSNew<UIView>();
    header->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    return header;
}

// UIKit's grouped tables may treat a zero height as a request for the default footer, so a tiny
// positive value is used to hide it.
CGFloat SACloudOrderListVC::heightForFooterInSection(UITableView&, NSInteger) { return 0.0001; }

void SACloudOrderListVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _dataSource.size()) return;
    const SAOrderModel::Ptr& order = _dataSource[size_t(indexPath.section)];
    auto detail = NSNew<SAOrderDetailVC>();
    // The detail page's type is 0 for an order waiting for payment, 1 for a paid one and 2 for any
    // other state.
    detail->setType(order->isWaitPay() ? 0 : order->isPaid() ? 1 : 2);
    detail->setOrderModel(order);
    detail->setSelectIndex(int(indexPath.section));
    auto weak = NSWeak<SACloudOrderListVC>(this);
    const std::string orderNumber = order->orderNumber;
    detail->setBackClickBlock([weak, orderNumber](int index, const std::shared_ptr<SAOrderModel>& model) {
        auto page = weak.lock();
        if (!page || !model) return;
        // If the order is still listed, replaceOrder overwrites this with its current position. If
        // it is gone, the passed index stays, and getOrderDetail checks its range before use.
        page->_selectIndex = index;
        // The card the detail was opened from, by its order: the index alone may point at another card by now.
        page->replaceOrder(orderNumber, model);
    });
    if (auto navigation = navigationController()) navigation->pushViewController(detail, true);
}
