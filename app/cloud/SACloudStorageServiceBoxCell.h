#pragma once
// The first row of a channel's cloud-storage page: the gold service box. It hosts an inner black table whose
// header is the package in effect and whose rows are the waiting packages, with the expand footer. It keeps
// only what the page hands it and sends every action back through the blocks.
//
// The page sets, in this order (each list setter reads the values set before it): setChannelModel, setIsExpand,
// setEnableSource, setDisenableSource (reloads the inner table), setIsLocked, then the blocks.

#include <functional>
#include <memory>
#include <vector>

#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "cloud/SACloudServiceBoxTopView.h"
#include "cloud/SACloudStorageModel.h"

class SADeviceBaseModel;

class SACloudStorageServiceBoxCell : public UITableViewCell, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SACloudStorageServiceBoxCell>;
    using ModelList = SACloudStorageModel::List;
    // A waiting row's button: its row and YES to open it (NO would unbind).
    using ServiceBoxBlock = std::function<void(NSInteger index, bool enable)>;
    // The footer's button: its new selected state.
    using ExpandBlock = std::function<void(bool expanded)>;
    static constexpr const char* reuseIdentifier = "SACloudStorageServiceBoxCell";

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;

    // The name shown: channelName, else deviceName.
    const std::shared_ptr<SADeviceBaseModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SADeviceBaseModel> channelModel);
    bool isExpand() const { return _isExpand; }
    void setIsExpand(bool isExpand) { _isExpand = isExpand; }
    // Packages in effect; the first is shown. Empty: the "off" state (the top view keeps its last package).
    const ModelList& enableSource() const { return _enableSource; }
    void setEnableSource(ModelList enableSource);
    // Waiting packages, one row each (two while collapsed); reloads the inner table.
    const ModelList& disenableSource() const { return _disenableSource; }
    void setDisenableSource(ModelList disenableSource);
    bool isLocked() const { return _isLocked; }
    void setIsLocked(bool isLocked);
    const ServiceBoxBlock& serviceBoxBlock() const { return _serviceBoxBlock; }
    void setServiceBoxBlock(ServiceBoxBlock block) { _serviceBoxBlock = std::move(block); }
    const ExpandBlock& expandBlock() const { return _expandBlock; }
    void setExpandBlock(ExpandBlock block) { _expandBlock = std::move(block); }

    const UITableView::Ptr& tableview() const { return _tableview; }
    const SACloudServiceBoxTopView::Ptr& boxTopView() const { return _boxTopView; }

    // Inner table.
    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForFooterInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;

    void layoutSubviews() override;

private:
    void setUI();

    std::shared_ptr<SADeviceBaseModel> _channelModel;
    bool _isExpand = false;
    bool _isLocked = false;
    ModelList _enableSource, _disenableSource;
    ServiceBoxBlock _serviceBoxBlock;
    ExpandBlock _expandBlock;
    UITableView::Ptr _tableview;
    SACloudServiceBoxTopView::Ptr _boxTopView;
};
