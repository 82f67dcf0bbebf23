#pragma once
// The scenes of one device or channel: every scene of the account, marked where the device belongs; the
// marks are saved in one request ("ADD" for each marked scene, "REMOVE" for each other), and the bar button
// creates a new scene in the editor. Opened by class name from a settings row: make, setSetModel (its
// `dict` holds "deviceSn" and "channelId"), push.

#include <memory>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "home/SASceneModel.h"
#include "settings/general/SADeviceSetBaseVC.h"

class SADeviceSceneSetVC : public SADeviceSetBaseVC, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceSceneSetVC>;

    const std::vector<SASceneModel::Ptr>& scenes() const { return _scenes; }
    const std::vector<std::vector<SADeviceSetModel::Ptr>>& sources() const { return _sources; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UIView::Ptr& footView() const { return _footView; }
    UIButton::Ptr sureBtn() const { return _sureBtn.lock(); }
    UIButton::Ptr addBtn() const { return _addBtn.lock(); }
    int loadsAnswered() const { return _loadsAnswered; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void loadScenes();
    void saveClick();
    void addSceneClick();

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_sources.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

private:
    SADeviceSetModel::Ptr rowAt(const NSIndexPath& indexPath) const;
    // The rows of the bundle's "DeviceSceneSet" table, fresh for every build.
    static std::vector<std::vector<SADeviceSetModel::Ptr>> tableSections();
    // A device fact of the opening row; empty when absent.
    std::string fact(const char* key) const;
    PlistValue channelNumber() const;

    std::vector<SASceneModel::Ptr> _scenes;
    std::vector<std::vector<SADeviceSetModel::Ptr>> _sources;
    UITableView::Ptr _tableView;
    UIView::Ptr _footView;
    std::weak_ptr<UIButton> _sureBtn, _addBtn;
    int _loadsAnswered = 0;
};
