#pragma once
// Date and time of a second-generation channel: network time, the device's date and time, its zone and the date
// format its picture shows. Three reads at load ("dev_ntp_get", "dev_gtime", "chnosd_get_param"), each applied on
// its own; the sets go out from a global queue with the last reading they change. A date or time is set only over
// a clock reading the device gave: without one the command would carry nothing but "tminfo" and could reset the
// device's zone.

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/PlistValue.h"
#include "UIKit/UIButton.h"
#include "UIKit/UILabel.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UITableView.h"
#include "common/alerts/QZAlertView.h"
#include "common/pickers/HcdDateTimePickerView.h"
#include "home/SADeviceBaseModel.h"
#include "settings/image/QZCSecondTimeZoneViewController.h"
#include "shell/SABaseViewController.h"

// The date format choice inside the format alert: three names, one marked.
class QZCTimeFormatView : public UIView {
public:
    using Ptr = std::shared_ptr<QZCTimeFormatView>;
    static const std::vector<std::string>& formats();

    // `timeFormat` the index of the current format (none marked when it is no index).
    void initWithFrame(CGRect frame, int timeFormat, const SADeviceBaseModel::Ptr& deviceModel);
    int selectedIndex() const { return _selectedIndex; }
    // Button 301 + i tapped.
    void chooseFormat(int index);
    UIButton::Ptr button(int index) const;

private:
    int _selectedIndex = 0;
    std::vector<UIButton::Ptr> _buttons;
};

class QZCSecondTimingViewController : public SABaseViewController,
                                      public UITableViewDataSource,
                                      public UITableViewDelegate,
                                      public QZAlertViewDelegate,
                                      public QZCSecondTimeZoneViewControllerDelegate {
public:
    using Ptr = std::shared_ptr<QZCSecondTimingViewController>;
    enum AlertTag : NSInteger { kFormatAlert = 0, kDateAlert = 1, kTimeAlert = 2 };

    const SADeviceBaseModel::Ptr& deviceModel() const { return _deviceModel; }
    void setDeviceModel(SADeviceBaseModel::Ptr model) { _deviceModel = std::move(model); }

    bool isNetTiming() const { return _isNetTiming; }
    const std::string& manualDate() const { return _manualDate; }
    const std::string& manualTime() const { return _manualTime; }
    const std::string& timeZone() const { return _timeZone; }
    const std::string& timeFormat() const { return _timeFormat; }
    const std::string& savePreTimeFormate() const { return _savePreTimeFormate; }
    const NSDictionary& timeMuDic() const { return *_timeMuDic; }
    const NSDictionary& netTimingMuDic() const { return _netTimingMuDic; }
    const NSDictionary& osdMuDic() const { return _osdMuDic; }
    static const std::vector<std::string>& realArray() { return QZCTimeFormatView::formats(); }
    const UITableView::Ptr& tableView() const { return _tableView; }
    const UISwitch::Ptr& btn() const { return _btn; }
    const UILabel::Ptr& dateLabel() const { return _dateLabel; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UILabel::Ptr& timeZoneLabel() const { return _timeZoneLabel; }
    const UILabel::Ptr& dateFormat() const { return _dateFormat; }
    const QZAlertView::Ptr& alertView() const { return _alertView; }
    const QZCTimeFormatView::Ptr& alarmTimeView() const { return _alarmTimeView; }
    const HcdDateTimePickerView::Ptr& picker() const { return _picker; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The three reads the page starts with, each applied on its own; how many read answers were applied.
    void loadDeviceSettings();
    int appliedReads() const { return _appliedReads; }
    // The switch's value-changed action.
    void checkBtn();
    // The rows' taps: date and time pickers, the format choice, the zone list.
    void showPicker(NSInteger tag);
    void showFormatAlert();
    void openZoneList();
    // A picker's answer "yyyy-MM-dd HH:mm:ss" for the date (tag 1) or time (tag 2) row.
    void pickedTime(NSInteger tag, const std::string& dateTimeStr);

    // Text helpers of the page (no state).
    static std::string changeLowTen(const std::string& value);
    static std::string normalisedZone(const std::string& tz);
    static std::string changeTimeFormat(const std::string& format, const std::string& year, const std::string& month,
                                        const std::string& day);
    // Year, month and day of a shown date written in `format`; nothing for a text that does not read as a date.
    static std::optional<std::array<std::string, 3>> getFormatDate(const std::string& date, const std::string& format);

    // QZAlertViewDelegate.
    void alertView(QZAlertView& alertView, NSInteger buttonIndex) override;
    // QZCSecondTimeZoneViewControllerDelegate.
    void transmitZoneIndex(const std::string& zone) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return 2; }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 0.01; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 10; }
    UIView::Ptr viewForFooterInSection(UITableView& tableView, NSInteger section) override;
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

private:
    void read(const char* method, const PlistValue& param);
    void readAnswered(const PlistValue& reply);
    void readFailed(const std::string& method);
    void sendSet(const std::string& method, const NSDictionary& param);
    void setAnswered(const std::string& method, const PlistValue& reply);
    void setFailed(const std::string& method);
    void restoreSwitch();
    void hideAlert();
    std::string shownDate() const;
    std::string shownTime() const;
    UILabel::Ptr valueRow(const UITableViewCell::Ptr& cell, CGFloat width, const char* title, const char* hint,
                          const std::string& value);

    SADeviceBaseModel::Ptr _deviceModel;
    bool _isNetTiming = false;
    bool _hasClock = false;  // a "dev_gtime" reading came
    int _appliedReads = 0;
    std::string _manualDate, _manualTime, _timeZone, _timeFormat, _savePreTimeFormate;
    std::shared_ptr<NSDictionary> _timeMuDic = std::make_shared<NSDictionary>();
    NSDictionary _netTimingMuDic, _osdMuDic;
    std::vector<std::string> _arrayList, _secondArrayList;
    UITableView::Ptr _tableView;
    UISwitch::Ptr _btn;
    UILabel::Ptr _dateLabel, _timeLabel, _timeZoneLabel, _dateFormat;
    QZAlertView::Ptr _alertView;
    QZCTimeFormatView::Ptr _alarmTimeView;
    HcdDateTimePickerView::Ptr _picker;
};
