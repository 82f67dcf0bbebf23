#pragma once
// The page that picks one of the channel's presets and a time in seconds for it: type 1 appends it to a
// patrol as a node ("ptz_patrol_add_node", 5 to 86400 s), type 2 makes it the keep-watch position
// ("ptz_guard_set", 3 to 65534 s). The models change only after the device accepted; the delegate is told,
// then the page closes. The choice mark is the shared presets' isAddNode, cleared when the page is left.

#include <memory>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "common/alerts/SAAlertView.h"
#include "home/SAChannelModel.h"
#include "ptz/SAGuardModel.h"
#include "ptz/SAPatrolModel.h"
#include "ptz/SAPresetModel.h"
#include "ptz/SAPTZTimeAlert.h"
#include "shell/SABaseViewController.h"

class EmptyStateView;

class AddNodeReloadDelegate {
public:
    virtual ~AddNodeReloadDelegate() = default;
    virtual void addNodeReloadCallBack() = 0;
};

class SAPatrolAddNodeVC : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAPatrolAddNodeVC>;
    static constexpr NSInteger clearButtonTag = SAPTZTimeAlert::clearButtonTag;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const std::shared_ptr<SAChannelModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SAChannelModel> model) { _channelModel = std::move(model); }
    const std::vector<SAPresetModel::Ptr>& presetS() const { return _presetS; }
    void setPresetS(std::vector<SAPresetModel::Ptr> presets) { _presetS = std::move(presets); }
    const SAPatrolModel::Ptr& patrolModel() const { return _patrolModel; }
    void setPatrolModel(SAPatrolModel::Ptr model) { _patrolModel = std::move(model); }
    const SAGuardModel::Ptr& guardModel() const { return _guardModel; }
    void setGuardModel(SAGuardModel::Ptr model) { _guardModel = std::move(model); }
    void setReloadDelegate(std::weak_ptr<AddNodeReloadDelegate> delegate) { _reloadDelegate = std::move(delegate); }
    const SAPresetModel::Ptr& presetModel() const { return _presetModel; }
    const SAAlertView::Ptr& timeAlertView() const { return _timeAlertView; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& addBackView() const { return _addBackView; }
    const UIButton::Ptr& addButton() const { return _addButton; }
    const std::shared_ptr<EmptyStateView>& emptyStateView() const { return _emptyState; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void back() override;

    void sureButtonClick();
    void showTimeAlertModel(const SAPresetModel::Ptr& preset);
    void clearTellField();
    // "sure" of the time question with the field's text.
    void timeEntered(const std::string& text);
    void addPatrolNode(const SAPresetModel::Ptr& preset, int staySeconds);
    void addGuardPreset(const SAPresetModel::Ptr& preset, int staySeconds);
    static long long handleCallBackDataSuccess(const PlistValue& reply);

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(_presetS.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void creatSubView();
    void closeAccepted();

    NSInteger _type = 0;
    std::shared_ptr<SAChannelModel> _channelModel;
    std::vector<SAPresetModel::Ptr> _presetS;
    SAPatrolModel::Ptr _patrolModel;
    SAGuardModel::Ptr _guardModel;
    std::weak_ptr<AddNodeReloadDelegate> _reloadDelegate;
    SAPresetModel::Ptr _presetModel;
    SAAlertView::Ptr _timeAlertView;
    UITableView::Ptr _tableView;
    UIView::Ptr _addBackView;
    UIButton::Ptr _addButton;
    std::shared_ptr<EmptyStateView> _emptyState;
};
