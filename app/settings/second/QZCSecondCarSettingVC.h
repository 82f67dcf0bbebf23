#pragma once
// The vehicle mode of a second-generation channel: one switch over the device's "bEnableCPMode", one of its
// expert image settings. The page sends back every other expert setting as it read it, so it sends nothing
// until a read succeeded (a set of the one flag alone could reset the others); the switch changes only when the
// device confirms, and a set unanswered for 15 ticks is told as failed. A refused read closes the page.

#include <memory>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "home/SADeviceBaseModel.h"
#include "settings/second/SASecondSetGuard.h"
#include "shell/SABaseViewController.h"

class QZCSecondCarSettingVC : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondCarSettingVC>;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void getData();
    void autoButtonClick();
    // A device answer {"method", "error", "result"}, on the main queue.
    void OCTSetDevcieCallBack(const PlistValue& answer);

    bool isAuto() const { return _isAuto; }
    bool hasRead() const { return _hasRead; }
    const NSDictionary& resultMuDic() const { return _resultMuDic; }
    const UIButton::Ptr& autoIpButton() const { return _autoIpButton; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const SASecondSetGuard& setGuard() const { return _guard; }

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override { return 1; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;

private:
    void send(const char* method, const NSDictionary& param);

    SADeviceBaseModel::Ptr _deviceModel;
    NSDictionary _resultMuDic;
    bool _isAuto = false;
    bool _hasRead = false;
    UIButton::Ptr _autoIpButton;
    UITableView::Ptr _tableView;
    SASecondSetGuard _guard;
};
