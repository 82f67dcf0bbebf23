#pragma once
// The alarm page of the message centre: one row per alarm category the service keeps for the account, with
// its latest alarm and an unread dot; a row opens that category's list, the header's menu marks every alarm
// message read or (after a confirmation) deletes them all. Every appearance after the first reloads.

#include <memory>
#include <vector>

#include "UIKit/UITableView.h"
#include "messages/model/SAMessageModel.h"
#include "network/SAServiceRequestManager.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SAMessageWarnViewController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageWarnViewController>;
    ~SAMessageWarnViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    void loadData();
    void readAllMsgAction();
    void clearAllMsgAction();
    // The header's menu button.
    void moreAction();

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

    const std::vector<SAMessageModel::Ptr>& dataSource() const { return _dataSource; }
    const UITableView::Ptr& tableview() const { return _tableview; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    bool isRefresh() const { return _isRefresh; }

private:
    void settle(void (*operation)(const NSDictionary&, SARequestSuccess, SARequestFail));

    UITableView::Ptr _tableview;
    std::vector<SAMessageModel::Ptr> _dataSource;
    bool _isRefresh = false;
    bool _isFirstViewLoad = false;
    std::shared_ptr<EmptyStateView> _emptyState;
    std::vector<std::shared_ptr<NSObject>> _observers;
};
