#pragma once
// The system messages page of the message centre (its third page). The service lists no system messages,
// so it asks for nothing: its section header stands over the empty state, and the header's menu offers the
// same three entries as the personal page, each of which only closes the menu.

#include <memory>
#include <vector>

#include "Foundation/NSObject.h"
#include "UIKit/UITableView.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SAMessageSystemViewController : public SABaseViewController,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageSystemViewController>;
    static constexpr const char* cellIdentifier = "SAMessageSystemCell";

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // Made on first use.
    const UITableView::Ptr& tableview();
    // Never filled; the table does not read it.
    std::vector<std::shared_ptr<NSObject>>& dataSource() { return _dataSource; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    // The header's menu button.
    void moreAction();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 0; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override {}

private:
    UITableView::Ptr _tableview;
    std::vector<std::shared_ptr<NSObject>> _dataSource;
    std::shared_ptr<EmptyStateView> _emptyState;
};
