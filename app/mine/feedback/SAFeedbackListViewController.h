#pragma once
// The feedback the user sent, ten to a page in the service's order: pull down for page 1 (which replaces the
// rows), pull up for the next page. One load runs at a time: a pull-up while one runs is dropped, and a
// pull-down supersedes it, whose late reply is then dropped, so an old page never lands after page 1.
// A row opens the feedback's detail page.

#include <cstdint>
#include <memory>
#include <vector>

#include "MJRefresh/MJRefreshAutoFooter.h"
#include "MJRefresh/MJRefreshHeader.h"
#include "UIKit/UITableView.h"
#include "mine/feedback/SAFeedbackListModel.h"
#include "shell/BasicViewController.h"

class EmptyStateView;

class SAFeedbackListViewController : public BasicViewController,
                                     public UITableViewDataSource,
                                     public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAFeedbackListViewController>;
    static constexpr NSInteger kPageSize = 10;

    ~SAFeedbackListViewController() override;

    const UITableView::Ptr& myTableView() const { return _myTableView; }
    // Created empty on first read.
    std::vector<SAFeedbackListModel::Ptr>& dataSource() { return _dataSource; }
    // The page the load-more footer asks for next.
    int32_t currentPage() const { return _currentPage; }
    void setCurrentPage(int32_t page) { _currentPage = page; }
    MJRefreshHeader::Ptr header() const;
    MJRefreshAutoFooter::Ptr footer() const;
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    bool isLoading() const { return _loading; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void getDataPage(int32_t page);
    void headRefreshData();
    void footRefreshData();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

private:
    void creatUI();
    CGRect tableFrame();
    // Its content 115 points below the table's top.
    void placeEmptyState();
    void reloadList();
    void handleListReply(const PlistValue& reply, int32_t page);
    void endRefreshing();

    std::vector<SAFeedbackListModel::Ptr> _dataSource;
    int32_t _currentPage = 1;
    bool _loading = false;
    // Numbers each load; a reply answers only the latest one.
    uint64_t _loadTurn = 0;
    UITableView::Ptr _myTableView;
    std::shared_ptr<EmptyStateView> _emptyState;
};
