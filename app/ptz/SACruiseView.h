#pragma once
// The cruise tab of the PTZ page: one row a patrol with its run switch and its set button, or an empty state.
// It shows the page's patrols and hands the two taps up; the page sends the commands.

#include <memory>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "ptz/SAPatrolModel.h"
#include "ptz/SAPatrolTableCell.h"

class EmptyStateView;

class PatrolClickDelegate {
public:
    virtual ~PatrolClickDelegate() = default;
    // 1 the run switch, 2 the set button.
    virtual void PatrolClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SACruiseView : public UIView,
                     public UITableViewDataSource,
                     public UITableViewDelegate,
                     public PatrolCellClickDelegate {
public:
    using Ptr = std::shared_ptr<SACruiseView>;
    static constexpr const char* kCellIdentifier = "SAPatrolTableCell";

    // init (a zero frame) builds the table and the empty state.
    void initWithFrame(CGRect frame) override;
    void setFrame(CGRect frame) override;

    const std::vector<SAPatrolModel::Ptr>& patrols() const { return _patrols; }
    // Stores the list and reloads the table.
    void setPatrols(std::vector<SAPatrolModel::Ptr> patrols);
    void setPatrolDelegate(std::weak_ptr<PatrolClickDelegate> delegate) { _patrolDelegate = std::move(delegate); }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::shared_ptr<EmptyStateView>& emptyStateView() const { return _emptyState; }

    void patrolCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) override;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_patrols.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

private:
    void creatSubView();

    std::vector<SAPatrolModel::Ptr> _patrols;
    std::weak_ptr<PatrolClickDelegate> _patrolDelegate;
    UITableView::Ptr _tableView;
    std::shared_ptr<EmptyStateView> _emptyState;
};
