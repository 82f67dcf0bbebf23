#pragma once
// The personal-message detail page; plain initialiser, setModel before it is shown, refreshData for
// another message while it is visible. Loading it (and each refreshData) marks the message read on the
// service: by its ID when it has one (opened from the list), else by its uuid (opened from a notification).
// A read reply marks the message it was sent for, even when another one is shown by then.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "UIKit/UITableView.h"
#include "messagecenter/SAMessagePersonalContentHeaderView.h"
#include "messagecenter/SAMessagePersonalContentHeaderViewModel.h"
#include "messagecenter/SAMessagePersonalModel.h"
#include "shell/SABaseViewController.h"

class SAMessagePersonalContentController : public SABaseViewController,
                                           public UITableViewDataSource,
                                           public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalContentController>;

    const SAMessagePersonalModel::Ptr& model() const { return _model; }
    void setModel(SAMessagePersonalModel::Ptr model) { _model = std::move(model); }
    // Shows another message in the open page and marks it read.
    virtual void refreshData(const SAMessagePersonalModel::Ptr& model);

    // Nil before the first load.
    const SAMessagePersonalContentHeaderViewModel::Ptr& contentModel() const { return _contentModel; }
    // Made on first use.
    const SAMessagePersonalContentHeaderView::Ptr& headerView();
    const UITableView::Ptr& tableView();

    void viewDidLoad() override;

    // The header model made once and loaded from the message, and handed to the header.
    void managerData();
    void setUI();
    // "personal_msg/update" with {"msgIdList": ids}, or {} without ids.
    void readAllMsgActionWithIds(const std::optional<std::vector<int64_t>>& ids);
    // "personal_msg/update_by_uuid" with {"msgId": the message's uuid}, when it has one.
    void readFromPush();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 80; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

private:
    // By ID, else by uuid, else nothing.
    void markRead();
    void handleReadReply(const SAMessagePersonalModel::Ptr& message, const PlistValue& reply);

    SAMessagePersonalModel::Ptr _model;
    SAMessagePersonalContentHeaderViewModel::Ptr _contentModel;
    SAMessagePersonalContentHeaderView::Ptr _headerView;
    UITableView::Ptr _tableView;
};
