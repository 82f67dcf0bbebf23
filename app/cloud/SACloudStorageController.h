#pragma once
// The cloud-storage services page of one channel: the service box (the package in effect, or "off", and the
// waiting packages with their open buttons), the feature grid, the buy button and the cloud-recording switch
// page. Openers set `channelModel` and push it. Every payment success ("SANotificationCloudStorageBuySuccess",
// from any sender) and every appearance fetch both package lists again; the recording state is asked once.
//
// The HUD: a reply hides only the spinner its own request raised, and once the page was left or covered its
// replies hide and show nothing (its own spinner goes as it leaves), so they never take down another page's
// spinner or text. The open and unbind alerts act on the package they were opened for, found again by its id,
// whatever list replies come in before the tap. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "Foundation/NSNotificationCenter.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "cloud/SACloudStorageModel.h"
#include "network/SAServiceRequestManager.h"
#include "shell/SABaseViewController.h"

class SADeviceBaseModel;

class SACloudStorageController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SACloudStorageController>;
    using List = SACloudStorageModel::List;

    ~SACloudStorageController() override;

    // Set by the opener before the page shows; the page reads deviceSn, channelId, channelName and deviceName.
    const std::shared_ptr<SADeviceBaseModel>& channelModel() const { return _channelModel; }
    void setChannelModel(std::shared_ptr<SADeviceBaseModel> model) { _channelModel = std::move(model); }

    // The waiting packages (list status 0) and those in effect (status 1); each reply replaces its list whole.
    List& dataSource() { return _dataSource; }
    List& dataSource1() { return _dataSource1; }
    // The channel's cloud recording is switched off: the package in effect shows paused.
    bool islocked() const { return _islocked; }
    // The box lists every waiting package rather than the first two; kept for the life of the page.
    bool isExpand() const { return _isExpand; }
    UITableView::Ptr tableview();
    UIButton::Ptr submitBtn();
    const UIView::Ptr& bottomView() const { return _bottomView; }

    // Both list requests, status 0 then 1.
    void loadData();
    void getComboListWithType(int type);
    void getCloudLockState();
    // The open and unbind confirmations for dataSource()[index]; an index past the list asks nothing.
    void changeServiceStateWithIndex(NSInteger index);
    void unbindServiceStateWithIndex(NSInteger index);
    CGFloat getServiceBoxHeight();
    void submitAction();
    void rightItemAction();
    // 1 portrait, 3 landscape right.
    void setDeviceOrientation(int orientation);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    bool shouldAutorotate() const override { return true; }
    UIInterfaceOrientationMask supportedInterfaceOrientations() const override {
        return UIInterfaceOrientationMaskPortrait;
    }

    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 2; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    void didSelectRowAtIndexPath(UITableView&, const NSIndexPath&) override {}

private:
    void setupNavigationBar();
    void setupView();
    // Confirms, then sends the package of `index` to `send`; the package is fixed when the alert opens.
    using PackageAction = void (*)(const NSDictionary&, SARequestSuccess, SARequestFail);
    void confirmPackage(NSInteger index, const std::string& title, const std::string& sureTitle, PackageAction send,
                        const char* successKey);
    void sendPackage(int64_t packageId, PackageAction send, const char* successKey);
    // The HUD is the page's only while it shows: a spinner is hidden only by the request that raised it (0: any
    // of the page's), and a page that has left shows and hides nothing.
    int showSpinner();
    void hideSpinner(int token);
    void showText(const std::string& text, bool error);
    void showRefusal(const PlistValue& reply);
    void reloadTable();
    NSDictionary channelParame(bool channelAsNumber) const;

    std::shared_ptr<SADeviceBaseModel> _channelModel;
    List _dataSource;
    List _dataSource1;
    bool _islocked = false;
    bool _isExpand = false;
    bool _hasLeft = false;
    bool _spinnerUp = false;
    int _spinnerToken = 0;
    UITableView::Ptr _tableview;
    UIButton::Ptr _submitBtn;
    UIView::Ptr _bottomView;
    std::shared_ptr<NSObject> _buySuccessObserver;
};
