#pragma once
// The mine tab's root page; made by class name with a plain initialiser. For now one row: the company
// certification, which asks the service for the account's record and opens the form or the state page.

#include <memory>

#include "UIKit/UITableView.h"
#include "shell/SABaseViewController.h"

class SAMineViewController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMineViewController>;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // The certification row's tap.
    void requestForState();

    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    UITableView::Ptr tableView;

private:
    bool _asking = false;
};
