#pragma once
// The account mode switch: the mode in use (read off the window's root) first, the other with its switch button;
// the service is told first, then the root is replaced. Made with a plain initialiser and pushed.

#include <memory>
#include <vector>

#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "contractor/SAAccountSwitchModel.h"
#include "shell/SABaseViewController.h"

class SAAccountSwitchController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAAccountSwitchController>;
    static constexpr const char* kSwitchPath = "/v1/ums/engineer/switch";

    void viewDidLoad() override;
    // Mode type: 1 user mode, 2 contractor mode.
    void changeType(long long type);

    void setUI();
    // The two rows, the mode in use first.
    void configData();

    const UITableView::Ptr& tableView();
    const std::vector<SAAccountSwitchModel::Ptr>& dataArr() const { return _dataArr; }
    const UILabel::Ptr& titleLabel() const { return _titleLabel; }
    // Replies and failures of the switch handled so far.
    uint64_t answerCount() const { return _answerCount; }

    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    UITableView::Ptr _tableView;
    std::vector<SAAccountSwitchModel::Ptr> _dataArr;
    UILabel::Ptr _titleLabel;
    uint64_t _answerCount = 0;
};
