#pragma once
// One patrol's page: its speed (six codes) and its nodes. Each edit is one device command: the speed
// ("ptz_patrol_set_speed"), a node's deletion by its position in the route ("ptz_patrol_del_node"), and a new
// node through the add-node page. The shared patrol model changes only after the device accepted.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "home/SAChannelModel.h"
#include "ptz/SAPatrolAddNodeVC.h"
#include "ptz/SAPatrolModel.h"
#include "ptz/SAPresetModel.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class PatrolListReloadDelegate {
public:
    virtual ~PatrolListReloadDelegate() = default;
    virtual void patrolListReloadCallBack() = 0;
};

class SAPatrolNodesViewController : public SABaseViewController,
                                    public UITableViewDataSource,
                                    public UITableViewDelegate,
                                    public AddNodeReloadDelegate {
public:
    using Ptr = std::shared_ptr<SAPatrolNodesViewController>;

    const std::shared_ptr<SAChannelModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SAChannelModel> model) { _channelModel = std::move(model); }
    const SAPatrolModel::Ptr& patrolModel() const { return _patrolModel; }
    void setPatrolModel(SAPatrolModel::Ptr model) { _patrolModel = std::move(model); }
    const std::vector<SAPresetModel::Ptr>& presetS() const { return _presetS; }
    void setPresetS(std::vector<SAPresetModel::Ptr> presets) { _presetS = std::move(presets); }
    void setReloadDelegate(std::weak_ptr<PatrolListReloadDelegate> delegate) { _reloadDelegate = std::move(delegate); }
    const std::vector<std::string>& speedTitleArray() const { return _speedTitleArray; }
    const std::vector<int>& speedArray() const { return _speedArray; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UILabel::Ptr& speedLabel() const { return _speedLabel; }
    const UIView::Ptr& addBackView() const { return _addBackView; }
    const std::shared_ptr<EmptyStateView>& emptyStateView() const { return _emptyState; }

    void viewDidLoad() override;

    void speedButtonClick();
    void modifyPatrolSpeed(int speed, const std::string& title);
    // The "delete" row action: asks, then deletes the node at the row.
    void deleteRowAsked(NSInteger row);
    void deletePatrolNodeIndex(int row);
    void addNodeClick();
    void addNodeReloadCallBack() override;
    static long long handleCallBackDataSuccess(const PlistValue& reply);
    // The speed row's text: the code's title, or the code itself for one outside the table.
    std::string speedTitle(int speed) const;

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    bool canEditRowAtIndexPath(UITableView&, const NSIndexPath&) override { return true; }
    UITableViewCellEditingStyle editingStyleForRowAtIndexPath(UITableView&, const NSIndexPath&) override {
        return UITableViewCellEditingStyleDelete;
    }
    std::vector<UITableViewRowAction::Ptr> editActionsForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

private:
    void creatSubView();
    void reloadAll();
    void tellPatrolList();

    std::shared_ptr<SAChannelModel> _channelModel;
    SAPatrolModel::Ptr _patrolModel;
    std::vector<SAPresetModel::Ptr> _presetS;
    std::weak_ptr<PatrolListReloadDelegate> _reloadDelegate;
    std::vector<std::string> _speedTitleArray;
    std::vector<int> _speedArray;
    UITableView::Ptr _tableView;
    UILabel::Ptr _speedLabel;
    UIView::Ptr _addBackView;
    std::shared_ptr<EmptyStateView> _emptyState;
};
