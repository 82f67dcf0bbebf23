#pragma once
// The accounts one device of this account is shared with: how many of the ten shares are used, a new share
// by QR code or phone number, one share's permissions, and cancelling all shares. The list is fetched again
// every time the page is shown.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "share/SASharePersonModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SASharePersonsViewController : public SABaseViewController,
                                     public UITableViewDataSource,
                                     public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SASharePersonsViewController>;
    // The fixed number of shares a device may have.
    static constexpr NSInteger kMaxShareCount = 10;
    static constexpr NSInteger kQRShareTag = 300;
    static constexpr NSInteger kPhoneShareTag = 301;

    ~SASharePersonsViewController() override;

    std::string devideSn;
    std::string deviceName;
    std::string accessProtocol;

    const std::vector<SASharePersonModel::Ptr>& dataSource() const { return _dataSource; }
    const UITableView::Ptr& myTableView() const { return _myTableView; }
    const UIButton::Ptr& addButton() const { return _addButton; }
    // The navigation bar's cancel-all button; hidden until a list reply fills at least one share.
    const UIButton::Ptr& cancelButton() const { return _cancelButton; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    // The section header as last built (rebuilt on every reload).
    const UIView::Ptr& headerView() const { return _headerView; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void creatUI();
    void getData();
    // One of the header's add buttons (tag 300 QR code, 301 phone number).
    void shareButtonClick(const UIButton::Ptr& sender);
    void cancelButtonClick(const UIButton::Ptr& sender);
    void addButtonClick(const UIButton::Ptr& sender);

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0; }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    void handleListReply(const PlistValue& reply);
    void reloadList();
    UIView::Ptr makeHeaderView();
    void cancelAllShares();

    std::vector<SASharePersonModel::Ptr> _dataSource;
    UITableView::Ptr _myTableView;
    UIButton::Ptr _addButton;
    UIButton::Ptr _cancelButton;
    UIView::Ptr _bottomView;
    UIView::Ptr _headerView;
    std::shared_ptr<EmptyStateView> _emptyState;
};
