#pragma once
// The timed-task tab of the pan-tilt page: the device's timed tasks, one row each. It only shows the page's
// array and tells the page which row's switch or set button was tapped; the page sends the commands.

#include <memory>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "ptz/SATimeTaskModel.h"
#include "ptz/SATimeTaskTableCell.h"

class EmptyStateView;

class TimeTaskClickDelegate {
public:
    virtual ~TimeTaskClickDelegate() = default;
    // 1: the row's switch, 2: its set button.
    virtual void timeTaskClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) = 0;
};

class SADeviceTimingView : public UIView,
                           public UITableViewDataSource,
                           public UITableViewDelegate,
                           public TimeTaskCellClickDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceTimingView>;
    using TimeTasks = std::vector<SATimeTaskModel::Ptr>;

    void initWithFrame(CGRect frame) override;
    void setFrame(CGRect frame) override;

    // The page's timed tasks (the same objects), shown in their order; setting them reloads the list.
    const TimeTasks& timeTaskS() const { return _timeTaskS; }
    void setTimeTaskS(TimeTasks tasks);
    void setTimeTaskDelegate(std::weak_ptr<TimeTaskClickDelegate> delegate) { _timeTaskDelegate = std::move(delegate); }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const std::shared_ptr<EmptyStateView>& emptyStateView() const { return _emptyState; }

    void timeTaskCellClickCallBackType(NSInteger type, const NSIndexPath& withIndexPath) override;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

private:
    void creatSubView();
    void showCount();

    TimeTasks _timeTaskS;
    std::weak_ptr<TimeTaskClickDelegate> _timeTaskDelegate;
    UITableView::Ptr _tableView;
    std::shared_ptr<EmptyStateView> _emptyState;
};
