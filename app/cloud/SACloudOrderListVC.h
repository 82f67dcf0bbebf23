#pragma once
// The account's cloud-storage orders as cards, 100 to a page (the pull-up footer loads the next page once
// 100 are listed, else the first page afresh). A waiting order is paid from its card; half a second after a
// confirmed payment that order is fetched again and its card replaced, found by its order number, since a
// pull-up meanwhile may have moved or dropped it. A tap opens the order's detail, which hands a refreshed
// order back. Opened from the purchase result page, back returns to the channel's cloud-storage page.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "MJRefresh/MJRefreshAutoFooter.h"
#include "UIKit/UITableView.h"
#include "cloud/SACloudOrderTableViewCell.h"
#include "cloud/SAOrderModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SACloudOrderListVC : public SABaseViewController,
                           public UITableViewDataSource,
                           public UITableViewDelegate,
                           public PayClickDelegate {
public:
    using Ptr = std::shared_ptr<SACloudOrderListVC>;
    static constexpr NSInteger kPageSize = 100;

    ~SACloudOrderListVC() override;

    bool isFromCloud() const { return _isFromCloud; }
    void setIsFromCloud(bool isFromCloud) { _isFromCloud = isFromCloud; }
    const UITableView::Ptr& myTableView() const { return _myTableView; }
    const std::vector<SAOrderModel::Ptr>& dataSource() const { return _dataSource; }
    void setDataSource(std::vector<SAOrderModel::Ptr> orders) { _dataSource = std::move(orders); }
    NSInteger selectIndex() const { return _selectIndex; }
    void setSelectIndex(NSInteger index) { _selectIndex = index; }
    MJRefreshAutoFooter::Ptr footer() const;
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void back() override;

    void getData();
    // An order-list reply: its orders appended, the footer told whether more can come, the table reloaded and
    // the HUD hidden. Malformed members are left out.
    void handleListReply(const PlistValue& reply);
    void getOrderDetail();
    void payClickDelegateIndexPath(const NSIndexPath& indexPath) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    void creatUI();
    void reloadList();
    // The order's index in dataSource by its number, or -1.
    NSInteger indexOfOrderNumber(const std::string& orderNumber) const;
    void replaceOrder(const std::string& orderNumber, const SAOrderModel::Ptr& model);

    bool _isFromCloud = false;
    NSInteger _selectIndex = 0;
    // The order getOrderDetail asks for, fixed when the refresh is scheduled.
    std::string _selectOrderNumber;
    std::vector<SAOrderModel::Ptr> _dataSource;
    UITableView::Ptr _myTableView;
    std::shared_ptr<EmptyStateView> _emptyState;
};
