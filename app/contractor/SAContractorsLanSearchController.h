#pragma once
// The contractor's LAN search and batch activation: lists the factory-fresh devices of the phone's network,
// lets the installer choose some or all and activates them at once with one "admin" password, one request
// every 100 ms, then shows each row's result. Only the first answer per chosen serial of the batch counts
// (late, repeated or foreign answers are dropped); a batch ends when every device answered or 10 s after the
// last request, the silent ones failed. Leaving stops the pending sends, the time-out and the alert. The
// password is held only while the batch is sent and never logged.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "adddevice/SALanAddDeviceModel.h"
#include "adddevice/SALanAddViews.h"
#include "common/alerts/SAAlertView.h"
#include "contractor/SAContractorsActiveCell.h"
#include "shell/SABaseViewController.h"

class SAContractorsLanSearchController : public SABaseViewController,
                                         public UITableViewDelegate,
                                         public UITableViewDataSource,
                                         public DeviceSearchCallBackDelegate {
public:
    using Ptr = std::shared_ptr<SAContractorsLanSearchController>;
    static constexpr int kSearchMilliseconds = 8000;
    static constexpr NSTimeInterval kSendInterval = 0.1;
    // The batch waits this long after its last request for the devices still silent.
    static constexpr NSTimeInterval kBatchTimeout = 10;
    static constexpr NSInteger kPasswordLength = 15;

    ~SAContractorsLanSearchController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void net_beginToSearch();
    void deviceSearchCallBackData(const PlistValue& data) override;
    void manageSearchDevice(const PlistValue& reply);
    // The reply's devices the list takes, in reply order (any thread: new models only).
    static std::vector<SALanAddDeviceModel::Ptr> listedDevices(const PlistValue& reply);
    static bool canAddToList(const std::string& serial);
    void toActiveAlert();
    void net_toActive(const std::string& password);
    static bool devicePwdIsStrong(const std::string& password);
    void manageActiveDevice(const PlistValue& reply);
    void showWhichView();
    void cellDidClicked(const SALanAddDeviceModel::Ptr& model, bool isFail);
    void releaseDelegate();

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(deviceArr.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 80; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 96; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView&, NSInteger) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;

    std::vector<SALanAddDeviceModel::Ptr> deviceArr;
    // Chosen devices, without order (held by identity).
    std::set<SALanAddDeviceModel::Ptr> toActiveArr;
    NSInteger count = 0;
    bool isFinishActive = false;
    UITableView::Ptr tableView;
    SALanAddSectionHeaderView::Ptr headerView;
    SALanAddDefaultView::Ptr defaultView;
    UIView::Ptr reSearchView;
    UIButton::Ptr activeBtn;
    UIImageView::Ptr failBgView;
    UILabel::Ptr failLabel;
    SAAlertView::Ptr alertView;
    UILabel::Ptr titleLabel;

    // Tests: whether a batch is being sent or awaited, and the requests not yet handed to the SDK.
    bool batchUnderWay() const { return !_awaiting.empty(); }
    size_t pendingSends() const { return _sends.size(); }

private:
    void showSearchResult(std::vector<SALanAddDeviceModel::Ptr> listed);
    void endBatch();
    void batchTimedOut();
    void cancelBatch();
    void selectAll(bool selected);
    void layoutBar(bool failed);
    void removeAlert();
    void updateHeader(SALanAddSectionHeaderView& header);
    // The serials of this batch whose first answer has not come.
    std::set<std::string> _awaiting;
    std::vector<std::shared_ptr<NSTimer>> _sends;
    std::shared_ptr<NSTimer> _batchTimer;
};
