#pragma once
// The date-and-time page of a first-generation device: network time on or off, the device's date, time and date
// format, and the way to the zone list. Every packet goes over the data channel of the local window
// selectLocalChannel. The opener supplies the device's zone, format and synchronisation state from its basic
// information; the date and time rows start from the phone's clock.
//
// The device's own word is the basic information that follows a format or network-time change: when its
// "timeFormat" or "bSntp" differs from what was asked, the page says "devset_dev_Fail" and shows the device's
// value. A zone that is no whole number of hours from -12 to 12 is shown as it came, and a format that is none of
// the three names sends no clock packet.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSTimer.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "UIKit/UITableView.h"
#include "common/cells/SAListBaseItem.h"
#include "common/cells/SAListRightSwitchCell.h"
#include "home/SADeviceBaseModel.h"
#include "shell/SABaseViewController.h"

class SAHDateTimePickerView;
class SAOneRecordTypeView;

class SAAdjustTimeController : public SABaseViewController,
                               public UITableViewDataSource,
                               public UITableViewDelegate,
                               public SwitchControlDelegate,
                               public NimbravaSendDataDelegate {
public:
    using Ptr = std::shared_ptr<SAAdjustTimeController>;
    static constexpr int64_t guardSeconds = 15;
    static constexpr int zoneCount = 25;

    ~SAAdjustTimeController() override;

    const SADeviceBaseModel::Ptr& channelModel() const { return _channelModel; }
    void setChannelModel(SADeviceBaseModel::Ptr model) { _channelModel = std::move(model); }
    int32_t selectLocalChannel = 0;
    // Whole hours east of UTC as text (the device's "timezone"), the date format name (the device's "timeFormat"
    // before the blank) and whether network time is on (the device's "bSntp" is "1").
    std::string currenZoneStr;
    std::string formatteStr;
    bool switchIsOn = false;

    // The format names in index order.
    static const std::vector<std::string>& formatNames();
    // The index of a format name, nothing for another text.
    static std::optional<int> formatIndex(const std::string& name);
    // "yyyy-MM-dd HH:mm:ss" written in the format (0 m/d/y, 1 y-m-d, 2 d/m/y, then the time); empty for a text
    // without a whole "y-m-d" date or a format that is none of the names.
    static std::string dateInFormat(const std::string& dateTime, const std::string& format);
    // The zone list's row of a zone text (row i stands for 12 - i hours), nothing for a text that is no whole
    // number from -12 to 12.
    static std::optional<int> zoneRow(const std::string& zone);
    // The 25 zone texts in row order.
    static std::vector<std::string> zoneTexts();

    void viewDidLoad() override;

    // The rows from the phone's clock and the opener's values, redrawn.
    void addTableviewData();
    // The format pop-up's entries, the current one marked.
    std::vector<SAListBaseItem::Ptr> addDateformatteData() const;
    // The conversion the page sends with: the format's index becomes timeFormatteIndex when both are good.
    std::string getDateByDateFormatterWithTimeStr(const std::string& dateTime, const std::string& format);

    // The switch row.
    void switchControlAction(bool isOn) override;
    // The date (mode 0) or time (mode 1) picker over the window.
    void openDateTimePicker(int32_t mode);
    // What a picker hands back: "yyyy-MM-dd" or "HH:mm:ss".
    void dateTimePicked(const std::string& value);
    void openFormatView();
    void formatChosen(const SAListBaseItem::Ptr& chosen);
    void openZoneList();

    // Any thread; handled on the main queue.
    void nimbravaSendDataCallBackChannel(int channel, int withEventState, const NSDictionary& withJsonData) override;

    NSInteger numberOfSectionsInTableView(UITableView&) override { return NSInteger(_dataArray.size()); }
    NSInteger numberOfRowsInSection(UITableView&, NSInteger section) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override { return 60; }
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override { return 10; }
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override { return 0.01; }
    void didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;

    const UITableView::Ptr& itemTableView() const { return _itemTableView; }
    const std::vector<std::vector<SAListBaseItem::Ptr>>& dataArray() const { return _dataArray; }
    const std::vector<std::string>& timeAreaArray() const { return _timeAreaArray; }
    // -1 when the zone has no row.
    int zoneIndex() const { return _zoneIndex; }
    int timeFormatteIndex() const { return _timeFormatteIndex; }
    const std::string& selectDate() const { return _selectDate; }
    const std::string& selecTimee() const { return _selecTimee; }
    std::shared_ptr<SAOneRecordTypeView> formatteView() const { return _formatteView.lock(); }
    std::shared_ptr<SAHDateTimePickerView> dateTimePicker() const { return _picker.lock(); }
    // The guard's count while it runs, else nothing.
    std::optional<int64_t> guardCount() const;
    // A change waits for the basic information that confirms it.
    bool isConfirming() const { return _expectedFormat || _expectedNetTime; }

private:
    void takeReceiver();
    void sendClock(const std::string& dateTime, const std::string& format);
    void creatTimer();
    void stopTimer();
    void tick();
    void handleReply(int channel, const NSDictionary& reply);
    void confirm(const std::optional<std::map<std::string, std::string>>& items);
    void zoneConfirmed(NSInteger row);

    SADeviceBaseModel::Ptr _channelModel;
    std::vector<std::string> _timeAreaArray;
    int _zoneIndex = -1;
    int _timeFormatteIndex = 0;
    std::string _selectDate, _selecTimee;
    std::vector<std::vector<SAListBaseItem::Ptr>> _dataArray;
    UITableView::Ptr _itemTableView;
    std::weak_ptr<SAOneRecordTypeView> _formatteView;
    std::weak_ptr<SAHDateTimePickerView> _picker;
    std::shared_ptr<NSTimer> _timer;
    int64_t _count = 0;
    // What the next basic information must tell, and what the page showed before the change.
    std::optional<std::string> _expectedFormat;
    std::optional<bool> _expectedNetTime;
    std::string _formatBefore;
    bool _netTimeBefore = false;
};
