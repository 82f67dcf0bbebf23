#pragma once
// The owner's remote-operation page: the account's devices that support remote operation, one selectable at
// a time; confirming shows a tip, then asks the service for a one-time code and opens the code page in its
// showing mode. A device without an id is never sent.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "MJRefresh/MJRefreshHeader.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "contractor/SARemoteOperationModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SAUserRemoteOperationController : public SABaseViewController,
                                        public UITableViewDataSource,
                                        public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAUserRemoteOperationController>;
    static constexpr const char* kListPath = "/v1/udms/enterprise/support_remote_list";
    static constexpr const char* kApplyPath = "/v1/udms/enterprise/request_remote_operations";
    ~SAUserRemoteOperationController() override;

    UITableView::Ptr tableView;
    UIView::Ptr reSearchView;  // the bottom bar
    UIButton::Ptr sureButton;

    SARemoteOperationModel::List& dataArr() { return _dataArr; }
    const SARemoteOperationModel::List& dataArr() const { return _dataArr; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    MJRefreshHeader::Ptr header() const;
    // List replies (and failures) handled so far; code replies (and failures) handled so far.
    uint64_t loadCount() const { return _loadCount; }
    uint64_t applyCount() const { return _applyCount; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void nes_getList();
    void creatCodeMehtod();
    void nes_creat(const std::vector<PlistValue>& list);
    void pMethodRefreshView();
    // The request list of the selected devices that have a usable id, in list order.
    std::vector<PlistValue> requestList() const;
    // The page's cell handler: one device at a time.
    void didToggle(const SARemoteOperationModel::Ptr& model);
    static CGFloat bottomBarHeight();

    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;

private:
    void setupViews();
    void layoutViews();
    void handleApplyReply(const PlistValue& reply);

    SARemoteOperationModel::List _dataArr;
    std::shared_ptr<EmptyStateView> _emptyState;
    uint64_t _loadCount = 0, _applyCount = 0;
};
