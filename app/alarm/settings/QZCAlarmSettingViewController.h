#pragma once
// The alarm settings of a first-generation device's channel: protection time, alarm, motion detection, its
// sensitivity and the alarm sound, as the device's basic information tells them. Every change goes as a packet
// on the data channel of the local window selectChannel, followed by a request for the basic information; a
// switch only ever shows what the device then reports.
//
// A change is guarded by a countdown of 20 on a one-second timer (the alarm sound's by two timers on the one
// countdown, about 10 s): when it runs out the spinner goes and the rows show the last report again; a late
// report still applies. Reports arrive on the player SDK's thread and are handled on the main queue, in order;
// only those of selectChannel are read, as another window's device may answer on the same delegate.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UITableView.h"
#include "alarm/settings/GYNMoreSetting.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCAlarmSettingViewController : public SABaseViewController,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate,
                                      public NimbravaSendDataDelegate {
public:
    using Ptr = std::shared_ptr<QZCAlarmSettingViewController>;
    using Items = std::map<std::string, std::string>;
    enum Row : NSInteger { kProtectTime = 0, kAlarm = 1, kMotion = 2, kSensitivity = 3, kAlarmSound = 4 };

    ~QZCAlarmSettingViewController() override;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    // The window whose data channel reaches the device, the device's basic information as the opener read it,
    // and the opener's kind (kept, not read).
    int32_t selectChannel = 0;
    Items deviceInfoDict;
    int64_t type = 0;

    bool openPush() const { return _openPush; }
    bool moveIsOn() const { return _moveIsOn; }
    const std::string& tempSensitivity() const { return _tempSensitivity; }
    // A missing value, or one whose whole number is 0, is kept as "1".
    void setTempSensitivity(const std::optional<std::string>& value);
    const std::optional<Items>& di() const { return _di; }
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    const std::shared_ptr<NSTimer>& timer3() const { return _timer3; }
    int64_t second() const { return _second; }
    const std::vector<GYNMoreSetting::Ptr>& arrayList();
    const std::vector<std::string>& arrayItem();
    const UITableView::Ptr& tableView() const { return _tableView; }
    // The reports handled so far, of any window and kind.
    size_t reportCount() const { return _reportCount; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    void checkBtnClick(const UIButton::Ptr& button);
    void timerSecondCount(NSTimer& timer);
    void timer3SecondCount();
    void setAlarmStatus(int status);
    void setMotionDetecting(int status);
    void setDeviceAlarm(int status);
    void setMotionDetectingValue();
    void setMotionDetectingSensitivity(double value);
    void readSensitivity();

    // Any thread; handled on the main queue.
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 1; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return kRowHeight; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 15; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    static constexpr CGFloat kRowHeight = 48;
    static constexpr int64_t kGuardCount = 20;

private:
    void claimDelegate();
    void startMainGuard();
    void stopGuards();
    void switchTapped(NSInteger tag, bool shownOn);
    void handleReport(int channel, const PlistValue& report);
    int64_t integerOf(const char* key) const;

    SADeviceBaseModel::Ptr _deviceModel;
    UITableView::Ptr _tableView;
    std::vector<GYNMoreSetting::Ptr> _arrayList;
    std::vector<std::string> _arrayItem;
    bool _openPush = false, _moveIsOn = false;
    std::string _tempSensitivity = "1";
    std::optional<Items> _di;
    std::shared_ptr<NSTimer> _timer, _timer3;
    int64_t _second = 0;
    // A device telling "MobileQuality" is read again when a report lacks the motion keys; one that never tells
    // them would be read without end, so each change allows one such read.
    int _rereadsLeft = 0;
    size_t _reportCount = 0;
};
