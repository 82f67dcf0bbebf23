#pragma once
// The contractor mode's user-centre tab: the account header with its badge, the company information (the
// certification form read-only) and the mode switch. Made by the contractor tab bar by class name.

#include <memory>
#include <vector>

#include "UIKit/UINavigationController.h"
#include "UIKit/UITableView.h"
#include "common/cells/GYListBaseItem.h"
#include "contractor/SAContractorsUserCenterHeaderView.h"
#include "shell/SABaseViewController.h"

class SAContractorsUserCenterController : public SABaseViewController,
                                          public UITableViewDataSource,
                                          public UITableViewDelegate,
                                          public UINavigationControllerDelegate {
public:
    using Ptr = std::shared_ptr<SAContractorsUserCenterController>;
    static constexpr const char* kEnterprisePath = "/v1/ums/enterprise/get";

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void setUI();
    // The two rows: company information, then the mode switch.
    void configData();
    // Company information: the record, then the certification form read-only.
    void requestForState();

    const UITableView::Ptr& tableView();
    const std::vector<GYListBaseItem::Ptr>& dataArr() const { return _dataArr; }
    const SAContractorsUserCenterHeaderView::Ptr& headerView() const { return _headerView; }
    UINavigationController::Ptr navController() const { return _navController.lock(); }
    // Replies and failures of the record request handled so far.
    uint64_t stateAnswers() const { return _stateAnswers; }

    void willShowViewController(UINavigationController& navigationController, const UIViewController::Ptr& viewController,
                                bool animated) override;

    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void takeNavigationDelegate(bool animated);

    UITableView::Ptr _tableView;
    std::vector<GYListBaseItem::Ptr> _dataArr;
    SAContractorsUserCenterHeaderView::Ptr _headerView;
    std::weak_ptr<UINavigationController> _navController;
    uint64_t _stateAnswers = 0;
};
