#pragma once
// Finds the devices on the phone's own network through the player SDK, asks the service what each is and drops
// those the account holds, lists the rest (those awaiting activation first) and adds a row's device, or opens
// the activation page for a factory-fresh one. A pass runs at a time: a reply during a pass starts a new one
// over the devices of both, and the earlier pass's answers are dropped, so no device shows twice.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "adddevice/SALanAddDeviceModel.h"
#include "adddevice/SALanAddViews.h"
#include "shell/SABaseViewController.h"

class SALanSearchController : public SABaseViewController,
                              public UITableViewDelegate,
                              public UITableViewDataSource,
                              public DeviceSearchCallBackDelegate {
public:
    using Ptr = std::shared_ptr<SALanSearchController>;
    static constexpr int kSearchMilliseconds = 8000;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;

    void net_beginToSearch();
    void deviceSearchCallBackData(const PlistValue& data) override;
    void manageDeviceData();
    void otherGetDeviceListRequest(std::map<std::string, SALanAddDeviceModel::Ptr> kept, int pass);
    void showWhichView();
    static bool canAddToList(const std::string& serial);
    void cellDidClicked(const SALanAddDeviceModel::Ptr& model);
    void releaseDelegate();

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return NSInteger(deviceArr.size()); }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 96; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForFooterInSection(UITableView&, NSInteger) override;
    void scrollViewDidScroll(UIScrollView& scrollView) override;

    SALanAddDefaultView::Ptr defaultView;
    UITableView::Ptr tableView;
    SALanAddSectionHeaderView::Ptr headerView;
    std::vector<SALanAddDeviceModel::Ptr> deviceArr;
    UILabel::Ptr titleLabel;
    UIView::Ptr reSearchView;
    UIButton::Ptr reSearchButton;

    // Tests: passes started, and whether one waits for the service.
    int passesStarted() const { return _pass; }
    bool passUnderWay() const { return !_inPass.empty(); }

private:
    // The pass's own results (serial list, working map) once the service answered; a stale pass ends here.
    void batchAnswered(const PlistValue& reply, bool failed, int pass, std::map<std::string, SALanAddDeviceModel::Ptr> working);
    void passEnded(int pass);
    int _pass = 0;
    // The devices of the pass under way, given again to a pass that replaces it.
    std::vector<SALanAddDeviceModel::Ptr> _inPass;
};
