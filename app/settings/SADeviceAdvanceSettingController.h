#pragma once
// The advanced settings of a first-generation device, over the data channel of the local window selectLocalChannel:
// the image flip, the date and time page, the device password (on the device, then on the device service),
// restart and factory reset. Each appearance asks the device for its basic information, from which the page takes
// the flip state, the zone, the date format and the network-time switch it hands to the date and time page.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UITableView.h"
#include "UIKit/UITextField.h"
#include "common/alerts/SAAlertView.h"
#include "common/cells/SAListBaseItem.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SAAllConnectViewController;

class SADeviceAdvanceSettingController : public SABaseViewController,
                                         public UITableViewDataSource,
                                         public UITableViewDelegate,
                                         public NimbravaSendDataDelegate {
public:
    using Ptr = std::shared_ptr<SADeviceAdvanceSettingController>;
    using Sections = std::vector<std::vector<SAListBaseItem::Ptr>>;
    // What the confirmation alert asks about.
    enum TipsType : int { TipsPassword = 0, TipsRestart = 1, TipsReset = 2 };
    // The longest password the field keeps: the rule's longest.
    static constexpr size_t kPasswordLimit = 15;
    static constexpr int kGuardSeconds = 15;
    static constexpr int kPasswordTimeout = 15;
    static constexpr double kNotifyDelay = 1.5;

    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    int32_t selectLocalChannel = 0;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // Created on first use.
    const UITableView::Ptr& setTableView();
    const Sections& dataArray() const { return _dataArray; }
    // The flip value the next tap sends (0 or 6), and what the device last told of its clock.
    int effect_flag() const { return _effectFlag; }
    const std::string& zoneStr() const { return _zoneStr; }
    const std::string& formatteStr() const { return _formatteStr; }
    bool netTimingIsOn() const { return _netTimingIsOn; }
    const std::string& passwordStr() const { return _passwordStr; }
    // The alert open now (null when none), and the alert offering to send the password to the service again.
    UIAlertController::Ptr tipsAlert() const { return _tipsAlert.lock(); }
    SAAlertView::Ptr retryAlert() const { return _retryAlert.lock(); }
    bool guardRunning() const { return _guardTimer != nullptr; }
    // How many new passwords the service has kept since the page loaded.
    int passwordsKept() const { return _passwordsKept; }

    void layoutPage();
    void addTableviewData();
    void showDeviceSettingTipsWithType(int type, const std::string& message);
    // The password field's editing: trimmed, at most kPasswordLimit whole characters.
    void textChanged(UITextField& field);
    void toChangePwdNet(const SADeviceBaseModel::Ptr& model, const std::string& pwd);
    static bool devicePwdIsStrong(const std::string& password);
    void deviceUpdataSeverPwd();
    void creatTimer();

    // Any thread; handled on the main queue.
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_dataArray.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    ~SADeviceAdvanceSettingController() override;

private:
    SAListBaseItem::Ptr row(const char* title, const char* rightTitle, void (*tap)(SADeviceAdvanceSettingController&));
    void handleReply(int channel, const NSDictionary& reply);
    void flipImage();
    void openDateAndTime();
    void restartOrReset(int type);
    // The models that connect to the device take the password it now runs.
    void takeNewPassword(const std::string& password);
    void serviceRefused(long long code);

    SADeviceBaseModel::Ptr _channelModel;
    UITableView::Ptr _tableView;
    Sections _dataArray;
    std::shared_ptr<SAAllConnectViewController> _allConnectViewCManager;
    int _effectFlag = 0;
    std::string _zoneStr, _formatteStr;
    bool _netTimingIsOn = false;
    int _passwordsKept = 0;
    std::string _passwordStr;
    SADeviceBaseModel::Ptr _currentOneModel;
    std::string _oneNewPwd;
    std::shared_ptr<NSTimer> _guardTimer;
    std::weak_ptr<UIAlertController> _tipsAlert;
    std::weak_ptr<SAAlertView> _retryAlert;
};
