#pragma once
// The channels of one NVR the account owns, each with how many accounts it is shared with. Any row opens the
// share list of the whole NVR; the bar button cancels every share of the NVR at once. Loaded once, when the
// page is built. Opened from a my-shares row whose device item lists channels.
//
// A list reply that fails keeps the rows already shown (an error does not read as "no shares").

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "shell/SABaseViewController.h"
#include "share/SAMyShareModel.h"

class EmptyStateView;

class SAShareNVRViewController : public SABaseViewController,
                                 public UITableViewDataSource,
                                 public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAShareNVRViewController>;

    ~SAShareNVRViewController() override;

    // Set by the opener before the view loads.
    std::string devideSn;
    std::string deviceName;

    const std::vector<SAMyShareModel::Ptr>& dataSource() const { return _dataSource; }
    const UITableView::Ptr& myTableView() const { return _myTableView; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    const UIButton::Ptr& cancelButton() const { return _cancelButton; }

    void viewDidLoad() override;

    void getData();
    void cancelButtonClick(const std::shared_ptr<UIControl>& sender);
    // The channel models of a my-shares reply's "data", every device item's "channelList" in order.
    static std::vector<SAMyShareModel::Ptr> channelModelsOf(const PlistValue& data);

    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    void creatUI();
    void reloadList();
    void handleListReply(const PlistValue& reply);

    std::vector<SAMyShareModel::Ptr> _dataSource;
    UITableView::Ptr _myTableView;
    UIButton::Ptr _cancelButton;
    std::shared_ptr<EmptyStateView> _emptyState;
};
