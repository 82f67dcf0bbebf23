#pragma once
// The account's personal (share) messages, ten at a time: pulled down or told of a change it reloads from the
// first page, pulled up it asks for the page after the last message. Above them the open to-dos, whose rows
// lead to my shares. The section's "more" marks all read, deletes all after asking, or opens the edit page;
// a tapped row is marked read and opens its detail. Kept to portrait.
//
// One list request at a time. A reload while one is in flight supersedes it: its reply is dropped and the
// first page is asked for again, so a late page never replaces the list. A read mark lands on the messages
// with the IDs it was sent for, wherever a reload has moved them meanwhile.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Foundation/NSIndexPath.h"
#include "MJRefresh/MJRefreshAutoFooter.h"
#include "MJRefresh/MJRefreshHeader.h"
#include "UIKit/UITableView.h"
#include "messagecenter/SAMessagePersonalModel.h"
#include "messagecenter/SAMessagePersonalTodoModel.h"
#include "messagecenter/SAMessagePersonalTopView.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SAMessagePersonalViewController : public SABaseViewController,
                                        public UITableViewDataSource,
                                        public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalViewController>;
    static constexpr NSInteger kPageSize = 10;

    ~SAMessagePersonalViewController() override;

    // Made on first use.
    const UITableView::Ptr& tableview();
    const std::vector<SAMessagePersonalModel::Ptr>& dataSource() const { return _dataSource; }
    const std::vector<SAMessagePersonalTodoModel::Ptr>& todosSource() const { return _todosSource; }
    const SAMessagePersonalTopView::Ptr& topView() const { return _topView; }
    // -1: the next list request asks for the first page; else the ID of the last loaded message.
    int64_t startId() const { return _startId; }
    // 1 while a list request is in flight.
    int64_t isRefreshIng() const { return _isRefreshIng; }
    const std::optional<NSIndexPath>& selectIndexPath() const { return _selectIndexPath; }
    // The table's empty-state view of the last empty list reply; nil before one.
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    MJRefreshHeader::Ptr header() const;
    MJRefreshAutoFooter::Ptr footer() const;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidLayoutSubviews() override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
        return UIInterfaceOrientationMaskPortrait;
    }

    // From the first page: the to-dos, then the list.
    void loadData();
    void getMessageData();
    void getTodosData();
    // Nil marks all of the account's messages read (then reloads); IDs mark those.
    void readAllMsgActionWithIds(const std::optional<std::vector<int64_t>>& ids);
    // Deletes all of the account's messages; the IDs are not sent.
    void clearAllMsgActionWithIds(const std::vector<int64_t>& ids);
    // The section header's "more": read all, delete all (asked first), edit.
    void moreAction();
    // A push arrived for the list on screen: the list is shown afresh.
    virtual void receivePushMessage();
    void setDeviceOrientation(int32_t orientation);

    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    void handleListReply(const PlistValue& reply);
    void handleListFailure();
    // A reply of a superseded request: dropped, and the first page asked for.
    bool dropSupersededReply();
    void showEmptyState();
    void handleTodosReply(const PlistValue& reply);
    void markRead(const std::vector<int64_t>& ids);
    void confirmClearAll();

    UITableView::Ptr _tableview;
    std::vector<SAMessagePersonalModel::Ptr> _dataSource;
    std::vector<SAMessagePersonalTodoModel::Ptr> _todosSource;
    SAMessagePersonalTopView::Ptr _topView;
    int64_t _startId = -1;
    int64_t _isRefreshIng = 0;
    // A reload came while the list request in flight was out: its reply no longer answers what the list shows.
    bool _inFlightSuperseded = false;
    std::optional<NSIndexPath> _selectIndexPath;
    std::shared_ptr<EmptyStateView> _emptyState;
    std::vector<std::shared_ptr<NSObject>> _observers;
};
