#pragma once
// The cloud-recording switch of one channel: the channel's name and one switch written to the service at
// once. The opener hears of every accepted change through storageSettingBlock (YES: recording now off).
// A refused or failed change redraws the switch from the unchanged row, so it always shows what the
// service keeps.

#include <functional>
#include <memory>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UITableView.h"
#include "cloud/SACloudStorageSettingFormModel.h"
#include "common/cells/LVFormTableViewCell.h"
#include "shell/SABaseViewController.h"

class SADeviceBaseModel;

class SACloudStorageSettingController : public SABaseViewController,
                                        public UITableViewDelegate,
                                        public UITableViewDataSource,
                                        public FormCellDelegate {
public:
    using Ptr = std::shared_ptr<SACloudStorageSettingController>;
    using StorageSettingBlock = std::function<void(bool locked)>;

    const std::shared_ptr<SADeviceBaseModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SADeviceBaseModel> model) { _channelModel = std::move(model); }
    const StorageSettingBlock& storageSettingBlock() const { return _storageSettingBlock; }
    void setStorageSettingBlock(StorageSettingBlock block) { _storageSettingBlock = std::move(block); }
    // Made on first use.
    UITableView::Ptr tableView();
    const SACloudStorageSettingFormModel::Ptr& formModel() const { return _formModel; }

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void loadData();
    void switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model, const NSIndexPath& indexPath) override;
    void changeServiceState(bool value, const LVFormItemModel::Ptr& model, const NSIndexPath& indexPath);

    NSInteger numberOfSectionsInTableView(UITableView&) override;
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void redrawRow(const NSIndexPath& indexPath);

    std::shared_ptr<SADeviceBaseModel> _channelModel;
    StorageSettingBlock _storageSettingBlock;
    UITableView::Ptr _tableView;
    SACloudStorageSettingFormModel::Ptr _formModel;
};
