#pragma once
// Puts a camera reached over its own hotspot on the user's Wi-Fi network: the network chosen from the camera's
// own list (SAWifiListViewController), its password typed (hidden, with a reveal toggle), then
// "ifconfig_wifi_apconfig" to the hotspot address and the add-progress page. The network password leaves the
// phone only while it is on exactly "ZUD-A-" + serial and the discovery record the opener passed on is this
// camera's. A reply that comes after the user left only hides the spinner. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITableViewCell.h"
#include "UIKit/UITextField.h"
#include "adddevice/SALanAddDeviceModel.h"
#include "home/SAChannelModel.h"
#include "shell/SABaseViewController.h"

class SASetWifiViewController : public SABaseViewController, public UITextFieldDelegate {
public:
    using Ptr = std::shared_ptr<SASetWifiViewController>;

    void setDeviceSn(std::string value) { deviceSn = std::move(value); }
    void setValidateCode(std::string value) { validateCode = std::move(value); }
    void setUserName(std::string value) { userName = std::move(value); }
    void setPassword(std::string value) { password = std::move(value); }

    std::string deviceSn;      // the hotspot is "ZUD-A-" followed by it
    std::string validateCode;  // handed on to the add-progress page
    std::string ctString;      // the camera's configuration type; none from the hotspot live page
    std::string userName;
    std::string password;      // the camera's administrator password
    bool isFromHome = false;   // leaving goes back to the root
    SALanAddDeviceModel::Ptr searchModel;  // discovery's record of the camera, from the hotspot live page

    UILabel::Ptr titleL, wifiNameLabel;
    UIScrollView::Ptr myScrollView;
    UITextField::Ptr passwordTextField;
    UIButton::Ptr cancelButton, eyeButton, nextButton;
    UIView::Ptr nameRow;

    // The command target: the hotspot address with this page's user and password.
    static SAChannelModel::Ptr commandTarget(const std::string& user, const std::string& password);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void back() override;
    void creatUI();
    void ontapClick();
    void cancelButtonClick();
    void securityBtnClicked();
    void nextButtonClick();
    static bool handleCallBackDataSuccess(const PlistValue& reply);
    void pushFailVC();
    void apChangePophRoot();

    bool textFieldShouldBeginEditing(UITextField& textField) override;
    bool shouldChangeCharactersInRange(UITextField& textField, NSRange range, const std::string& string) override;

    // Tests: whether the camera's record lets a password go to the hotspot address.
    bool holdsOwnRecord() const { return searchModel && !deviceSn.empty() && searchModel->sn == deviceSn; }

private:
    bool isVisiblePage() const;
    void pushProgressPage();
    void popToPreparation();
};

class SAWiFiListCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<SAWiFiListCell>;
    static constexpr const char* reuseIdentifier = "SAWiFiListCell";
    void initWithStyle(UITableViewCellStyle style, const std::string& identifier) override;
    void layoutSubviews() override;
    void loadTitle(const std::string& title, bool isLast);

    UILabel::Ptr titleLabel, subLabel;
    UIView::Ptr line;
};

class SAWifiListViewController : public SABaseViewController, public UITableViewDataSource, public UITableViewDelegate {
public:
    using Ptr = std::shared_ptr<SAWifiListViewController>;

    std::string userName, password;
    std::function<void(const std::string&)> SetWifiNameBlock;
    UITableView::Ptr myTableView;
    std::vector<PlistValue> dataSourceArray;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void creatUI();
    void getWifiData();
    // The camera's parsed reply when it reads and reports errorcode 0, else an empty dictionary.
    static PlistValue handleCallBackData(const PlistValue& reply);
    // The entries to list, in the camera's order: no hotspot of a camera, no entry without a name.
    static std::vector<PlistValue> listedEntries(const PlistValue& apList);

    NSInteger numberOfRowsInSection(UITableView& tableView, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView& tableView, NSInteger section) override;
    UIView::Ptr viewForHeaderInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
};
