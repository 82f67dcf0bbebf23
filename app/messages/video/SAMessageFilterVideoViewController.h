#pragma once
// The alarm clip batch deletion page: the alarms of the six clip categories of the opener's channel, ten at a
// time, each row tickable; select all, the count in the title, and deletion of the ticked ones after a
// confirmation. A successful deletion calls filterVideoBlock, tells the message pages and closes the page.
//
// Its rows name no device, so the list keeps to the channel the opener shows: ticking all there never
// deletes another device's alarms. Without a channel (deviceSn empty) it lists the account's alarms.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "MJRefresh/MJRefreshAutoFooter.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "messages/model/SAMessageModel.h"
#include "messages/video/SAMessageWarnVideoCell.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class SAMessageFilterVideoViewController : public SABaseViewController,
                                           public UITableViewDataSource,
                                           public UITableViewDelegate,
                                           public SAMessageWarnVideoDelegate {
public:
    using Ptr = std::shared_ptr<SAMessageFilterVideoViewController>;
    std::function<void()> filterVideoBlock;
    // The channel whose alarms are listed, as the opener's list names it.
    std::string deviceSn;
    PlistValue channelId;

    void viewDidLoad() override;
    void loadData();
    void getMessageData();
    void calculateSelectCount();
    void selectAction();
    void deleteAction();
    void backAction();
    std::vector<int64_t> getSelectIds() const;
    void clearAllMsgActionWithIds(const std::vector<int64_t>& ids);
    void selectItemIndex(const NSIndexPath& indexPath, bool state) override;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_dataSource.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 90; }
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;

    const std::vector<SAMessageModel::Ptr>& dataSource() const { return _dataSource; }
    int64_t startId() const { return _startId; }
    const UITableView::Ptr& tableview() const { return _tableview; }
    const UIButton::Ptr& selectBtn() const { return _selectBtn; }
    const UIButton::Ptr& cancelBtn() const { return _cancelBtn; }
    const UIButton::Ptr& deleteBtn() const { return _deleteBtn; }
    const std::shared_ptr<EmptyStateView>& emptyState() const { return _emptyState; }
    MJRefreshAutoFooter::Ptr footer() const;
    // The six categories in the order this page asks for them.
    static NSArray categories();

private:
    void setNavi();
    bool _isEdit = false;
    std::vector<SAMessageModel::Ptr> _dataSource;
    int64_t _startId = -1;
    uint64_t _loadNumber = 0;
    UITableView::Ptr _tableview;
    UIButton::Ptr _selectBtn, _cancelBtn, _deleteBtn;
    std::shared_ptr<EmptyStateView> _emptyState;
};
