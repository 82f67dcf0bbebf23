#pragma once
// The purchase page of one channel's cloud storage: the packages on sale in the picker, the chosen one's price
// in the bar, and the buy button, which orders the package and pays it through the payment step. Paid: back
// to the channel's cloud-storage page; not paid: the purchase result page, where the order can be paid again.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UITableView.h"
#include "cloud/SACloudServiceBuyBottomView.h"
#include "cloud/SACloudStorageGoodsModel.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SACloudStorageBuyController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SACloudStorageBuyController>;

    // The channel served (an SAChannelModel from the cloud-storage page); its deviceSn and channelId are bought for.
    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    const std::vector<SACloudStorageGoodsModel::Ptr>& dataSource() const { return _dataSource; }
    NSInteger selIndex() const { return _selIndex; }
    // Made on first use.
    const UITableView::Ptr& tableview();
    const SACloudServiceBuyBottomView::Ptr& bottomView();

    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // The packages on sale, once.
    void loadData();
    // The picker's choice: recorded and priced in the bar.
    void calculatePriceWithIndexPath(const NSIndexPath& indexPath, const SACloudStorageGoodsModel::Ptr& model);
    // Orders the chosen package and pays it; nothing while no package is listed.
    void submitOrderAction();
    void _gy_handleResult(bool paid, const std::string& orderNum, const SACloudStorageGoodsModel::Ptr& model);
    // The help alert.
    void rightItemAction();

    // The picker's row height: 80 + 114 per line of two tiles (scaled).
    static CGFloat rowHeightForCount(size_t count);

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 1; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;

private:
    SADeviceBaseModel::Ptr _channelModel;
    std::vector<SACloudStorageGoodsModel::Ptr> _dataSource;
    NSInteger _selIndex = 0;
    UITableView::Ptr _tableview;
    SACloudServiceBuyBottomView::Ptr _bottomView;
};
