#pragma once
// The installer's list of devices that owners opened to remote operation: one section a device, an NVR's
// channels under a header that opens and closes it, a camera or DVR as one row. "debugging" opens the
// contractor preview of that channel with the login the service handed out; the bottom button opens the code
// page in its entering mode, whose successful accept pulls this list afresh.
//
// The reply is turned into models on a global queue and installed on the main queue, where the table reads
// it; a refused, failed or unreadable reply keeps the previous list.

#include <cstdint>
#include <memory>
#include <string>

#include "MJRefresh/MJRefreshHeader.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "contractor/SAContractorsRemoteOperationModel.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SAContractorsRemoteOperationController : public SABaseViewController,
                                               public UITableViewDataSource,
                                               public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAContractorsRemoteOperationController>;
    static constexpr const char* kListPath = "/v1/udms/enterprise/remote_operations_list";
    ~SAContractorsRemoteOperationController() override;

    UITableView::Ptr tableView;
    UIView::Ptr reSearchView;  // the bottom bar
    UIButton::Ptr sureButton;

    // The devices shown, in reply order (made empty on first use).
    SAContractorsRemoteOperationModel::List& dataArr() { return _dataArr; }
    const SAContractorsRemoteOperationModel::List& dataArr() const { return _dataArr; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    MJRefreshHeader::Ptr header() const;
    // List replies installed so far (a test waits for the next).
    uint64_t loadCount() const { return _loadCount; }

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    void nes_getList();
    void nes_creat();
    void pMethodRefreshView();
    // Builds the preview's channel model from a row and pushes the preview.
    void openPreview(const SAContractorsRemoteOperationModel::Ptr& row);
    // The channel model a row hands to the preview.
    static SAChannelModel::Ptr channelModelOf(const SAContractorsRemoteOperationModel& row);
    // The bottom bar's height: scaled 30 and the home-indicator or plain bar.
    static CGFloat bottomBarHeight();

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView&, NSInteger section) override;

private:
    void setupViews();
    void layoutViews();
    void installList(SAContractorsRemoteOperationModel::List list);
    SAContractorsRemoteOperationModel::Ptr deviceAt(NSInteger section) const;

    SAContractorsRemoteOperationModel::List _dataArr;
    std::shared_ptr<EmptyStateView> _emptyState;
    uint64_t _loadCount = 0;
    uint64_t _requestNumber = 0, _installedNumber = 0;
};
