#pragma once
// The protection time of a first-generation device's channel: all day, or one daily range from a start to an
// end time ("alarmTime0" of the basic information, "HH:mm:ss-HH:mm:ss"). Switching all day on sends the whole
// day at once; a range is picked on the wheel picker and sent by the save button. Each send is followed by a
// request for the basic information, whose report alone redraws the page.
//
// A send is guarded by a countdown of 20 on a one-second timer; a save is refused until a report came since the
// last one. Reports arrive on the player SDK's thread and are handled on the main queue, in order; only those of
// selectChannel are read.

#include <cstdint>
#include <map>
#include <string>

#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableView.h"
#include "common/alerts/QZAlertView.h"
#include "common/pickers/HcdDateTimePickerView.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class QZCAlarmTimeViewController : public SABaseViewController,
                                   public UITableViewDataSource,
                                   public UITableViewDelegate,
                                   public QZAlertViewDelegate,
                                   public NimbravaSendDataDelegate {
public:
    using Ptr = std::shared_ptr<QZCAlarmTimeViewController>;
    using Items = std::map<std::string, std::string>;

    ~QZCAlarmTimeViewController() override;

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }
    int32_t selectChannel = 0;
    Items deviceInfoDict;

    bool isSelect() const { return _isSelect; }
    bool isSetting() const { return _isSetting; }
    int32_t selectedIndex() const { return _selectedIndex; }
    int64_t second() const { return _second; }
    const std::shared_ptr<NSTimer>& timer() const { return _timer; }
    const std::shared_ptr<NSTimer>& timer2() const { return _timer2; }
    const UILabel::Ptr& begintime() const { return _begintime; }
    const UILabel::Ptr& endtime() const { return _endtime; }
    const UIButton::Ptr& allDayBtn() const { return _allDayBtn; }
    const UIButton::Ptr& saveBtn() const { return _saveBtn; }
    const HcdDateTimePickerView::Ptr& dateTimePickerView() const { return _dateTimePickerView; }
    const QZAlertView::Ptr& timeAlert() const { return _alert; }
    const UITableView::Ptr& tableView() const { return _tableView; }
    // The reports handled so far, of any window and kind.
    size_t reportCount() const { return _reportCount; }

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;

    UIView::Ptr creatBtn();
    void allDayBtnClicked(const UIButton::Ptr& button);
    void saveBtnClicked(const UIButton::Ptr& button);
    void secondCount();
    void secondCountTimer2();
    void showTimerPickerWithIndex(NSInteger row);
    void showTimeView();
    void alarmTimeBtnCallBackWithTime(const std::string& time);

    // QZAlertViewDelegate: 0 cancel, 1 sure.
    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;
    // Any thread; handled on the main queue.
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 2; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override { return section == 0 ? 1 : 2; }
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 48; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    static constexpr int64_t kGuardCount = 20;
    static constexpr NSInteger kAllDayTag = 10, kSaveTag = 202;

private:
    void claimDelegate();
    std::shared_ptr<NSTimer> startGuard(void (QZCAlarmTimeViewController::*tick)());
    void sendRange();
    void handleReport(int channel, const PlistValue& report);
    std::string reportedRange() const;

    SADeviceBaseModel::Ptr _deviceModel;
    UITableView::Ptr _tableView;
    UILabel::Ptr _begintime, _endtime;
    UIButton::Ptr _allDayBtn, _saveBtn;
    HcdDateTimePickerView::Ptr _dateTimePickerView;
    QZAlertView::Ptr _alert;
    std::shared_ptr<NSTimer> _timer, _timer2;
    int64_t _second = 0;
    int32_t _selectedIndex = 0;
    bool _isSelect = false, _isSetting = false;
    size_t _reportCount = 0;
};
