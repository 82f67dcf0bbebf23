#pragma once
// Finds the devices on the phone's own network through the player SDK, asks the service what each is and drops
// those the account holds, lists the rest (those awaiting activation first) and adds a row's device, or opens
// the activation page for a factory-fresh one. Replies are gathered until they pause, and a pass asks only
// about serials no earlier pass of the search settled. A pass runs at a time: one that starts while another
// waits for the service cancels that one's request and takes its devices along, so no device shows twice and
// no serial is asked twice. A search takes a bounded number of replies; later ones are ignored.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Foundation/NSTimer.h"
#include "Foundation/NSURLSession.h"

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
    // A pass starts once the replies pause this long, and no reply waits longer than kLongestWait for one.
    static constexpr double kReplyPause = 0.3;
    static constexpr double kLongestWait = 1.0;
    // The replies one search takes: a network answering without end (or a hostile one) is not read on.
    static constexpr int kMostReplies = 256;

    ~SALanSearchController() override;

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

    // Tests: passes started, whether one waits (for the replies to pause or for the service), the replies
    // this search took.
    int passesStarted() const { return _pass; }
    bool passUnderWay() const { return !_inPass.empty() || _pauseTimer != nullptr; }
    int repliesTaken() const { return _replies; }

private:
    // The pass's own results (serial list, working map) once the service answered; a stale pass ends here.
    void batchAnswered(const PlistValue& reply, bool failed, int pass, std::map<std::string, SALanAddDeviceModel::Ptr> working);
    // answered: the service answered for the pass's devices (listed or not), so they are settled.
    void passEnded(int pass, bool answered);
    void takeReply(const PlistValue& devices);
    void endPause();
    // The request of the pass under way ends; its answer would be dropped anyway.
    void cancelPassRequest();
    void holdPassRequest(const std::string& path, NSUInteger newerThan);
    int _pass = 0;
    // The devices of the pass under way, given again to a pass that replaces it.
    std::vector<SALanAddDeviceModel::Ptr> _inPass;
    // Records of replies since the last pass began, waiting for the replies to pause.
    std::vector<SALanAddDeviceModel::Ptr> _waiting;
    // Serials whose pass ended in this search: listed, or dropped by the service or the account.
    std::set<std::string> _settled;
    int _replies = 0;
    std::shared_ptr<NSTimer> _pauseTimer;
    double _firstWaiting = -1;  // clock time of the oldest reply waiting for a pass
    std::weak_ptr<NSURLSessionTask> _passRequest;
};
