#pragma once
// The scene editor: creates a scene (type 0) or changes one (type 1: a copy of the listed scene, whose
// members load from the service). The name comes from the scene name page, the members from the device
// search in its selection mode; saving or deleting tells the home page, calls the refresh block and pops.
// In modify mode saving stays off until the members have loaded, so a failed load can never clear them.
// Opened with: make, setType, setModel, optionally setRefreshRequestBlock, push.

#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "home/SASceneModel.h"
#include "shell/SABaseViewController.h"

class SAAddSceneVC : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAAddSceneVC>;
    static constexpr double kSavedDelay = 1.0, kDeletedDelay = 0.6;

    NSInteger type() const { return _type; }
    void setType(NSInteger type) { _type = type; }
    const SASceneModel::Ptr& model() const { return _model; }
    void setModel(SASceneModel::Ptr model) { _model = std::move(model); }

    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& footView() const { return _footView; }
    UIButton::Ptr createBtn() const { return _createBtn.lock(); }
    UIButton::Ptr deleteBtn() const { return _deleteBtn.lock(); }
    UIButton::Ptr retryBtn() const { return _retryBtn; }
    // Modify mode: the members arrived (create mode: always).
    bool membersLoaded() const { return _membersLoaded; }
    // Member loads answered (replies and failures).
    int loadsAnswered() const { return _loadsAnswered; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadMembers();
    // The scene name page for section 0, the device selection for section 1.
    void chooseName();
    void chooseMembers();
    void nameChosen(const std::string& name);
    void removeMember(const SADeviceBaseModel::Ptr& member);
    void saveClick();
    void deleteClick();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 3; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override { return section == 2 ? 30 : 10; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void updateSaveState();
    void finish(double delay, bool saved);

    NSInteger _type = 0;
    SASceneModel::Ptr _model;
    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
    std::weak_ptr<UIButton> _createBtn, _deleteBtn;
    UIButton::Ptr _retryBtn;
    bool _membersLoaded = true;
    bool _finishing = false;
    int _loadsAnswered = 0;
};
