#pragma once
// The wired interface of a second-generation device: DHCP, or a fixed address, mask, gateway and DNS server,
// each checked as it is entered. The last four entries are kept per device in the user defaults
// ("seocndIPCIPContent_" + serial) and shown at once the next time. The list always has its four places, so that
// an entry has somewhere to go even when neither the cache nor the device gave one; the fixed entries must be
// filled only for a fixed address. A device that takes its new address before it replies cannot answer at the old
// one: an unanswered save is told as unconfirmed, not as refused.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "common/alerts/QZAlertView.h"
#include "home/SADeviceBaseModel.h"
#include "settings/second/SASecondSetGuard.h"
#include "shell/SABaseViewController.h"

class QZCSecondIPSettingViewController : public SABaseViewController,
                                         public UITableViewDataSource,
                                         public UITableViewDelegate,
                                         public QZAlertViewDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondIPSettingViewController>;
    static constexpr const char* cachePrefix = "seocndIPCIPContent_";
    // The unsaved-changes question's key, spelled as its table spells it.
    static const std::string& unsavedChangesKey();
    static constexpr NSInteger entryAlertTag = 210;
    static constexpr NSInteger unsavedAlertTag = 220;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void back() override;
    void getData();
    void saveButton();
    void autoButtonClick();
    void showAlertContentString(const std::string& text, NSInteger row);
    void OCTSetDevcieCallBack(const PlistValue& answer);
    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;

    // address, gateway and DNS; the mask.
    static bool judgeIPAndDNSAndGateWay(const std::string& text);
    static bool judgeMask(const std::string& text);

    const std::vector<std::string>& contentMuArray() const { return _contentMuArray; }
    bool isAuto() const { return _isAuto; }
    const NSDictionary& resultMuDic() const { return _resultMuDic; }
    const QZAlertView::Ptr& alertview() const { return _alertview; }
    const UITextField::Ptr& contentTextField() const { return _contentTextField; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const SASecondSetGuard& setGuard() const { return _guard; }
    const std::vector<std::string>& titleArray() const { return _titleArray; }

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 2; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger section) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    std::string cacheKey() const;
    void cache();
    void hideAlert();

    SADeviceBaseModel::Ptr _deviceModel;
    NSDictionary _resultMuDic;
    std::vector<std::string> _contentMuArray = std::vector<std::string>(4);
    bool _isAuto = false;
    bool _beginBool = false;
    std::vector<std::string> _titleArray;
    UIButton::Ptr _autoIpButton;
    UITextField::Ptr _contentTextField;
    QZAlertView::Ptr _alertview;
    UITableView::Ptr _tableView;
    SASecondSetGuard _guard;
};
