/*
 * Shows a device's alarm options as table rows and turns taps into commands for the device. The
 * rows are drawn mainly from deviceInfoDict, and a tap does not change it: the page sends the
 * command, asks for the information again and waits. Answers enter through
 * nimbravaSendDataCallBackChannel, move to the main queue and end in handleReport, which updates
 * the state and reloads the table. The SDK's delegate has to be claimed before a request goes out,
 * or the answer may go to another page. The guard timers share the countdown _second and end a
 * wait that gets no answer.
 */
#include "alarm/settings/QZCAlarmSettingViewController.h"

#include <cmath>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "UIKit/UINavigationController.h"
#include "alarm/schedules/QZCAlarmTimeViewController.h"
#include "alarm/settings/QZCAlarmSettingCell.h"
#include "common/alerts/SAAlertManager.h"
#include "common/hud/STProgressHUD.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"

namespace {

constexpr const char* kAlarmPageAllDay = "00:00:00-23:59:59";
// For a device that tells "MobileQuality", a report with the motion keys replaces deviceInfoDict
// only when it has more entries than this: 301 replace it, 300 do not.
constexpr size_t kAlarmPageReplacingReportSize = 300;

UIColor::Ptr alarmPageRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }
UIColor::Ptr alarmPageActiveText() { return alarmPageRgb(57, 57, 67); }
UIColor::Ptr alarmPageGreyText() { return alarmPageRgb(164, 164, 177); }

// Takes the member by reference so that it is cleared as well as stopped; null is allowed. The run
// loop holds a scheduled timer too, so a reset without invalidate would leave it firing.
void stopAlarmPageTimer(std::shared_ptr<NSTimer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

}  // namespace

QZCAlarmSettingViewController::~QZCAlarmSettingViewController() {
    stopAlarmPageTimer(_timer);
    stopAlarmPageTimer(_timer3);
}

void QZCAlarmSettingViewController::setTempSensitivity(const std::optional<std::string>& value) {
    // longLongValue gives 0 for text that does not begin with a number, so "abc" ends as "1" just
    // as "0" does, while "45" is kept as it came.
    _tempSensitivity = value && NSString::longLongValue(*value) != 0 ? *value : "1";
}

const std::vector<GYNMoreSetting::Ptr>& QZCAlarmSettingViewController::arrayList() {
    // Both lists are filled together on the first call, so an index means the same row in either;
    // later calls return what is there.
    if (!_arrayList.empty()) return _arrayList;
    struct Row {
        const char* title;
        const char* icon;
        uint64_t type;
    };
    // The order must match the Row enum, because drawing and selection switch on the row's index
    // and expect the kind of view given here.
    for (const Row& row : {Row{"protect_time", "protect_time_Icon", GYNMoreSetting::kTime},
                           Row{"alarm_push", "alarm_push_Icon", GYNMoreSetting::kSwitch},
                           Row{"catch_move", "catch_move_Icon", GYNMoreSetting::kSwitch},
                           Row{"catch_move_sensitivity", "move_detection_sensitivity_Icon", GYNMoreSetting::kValue},
                           Row{"start_alarm_sound", "start_alarm_sound_Icon", GYNMoreSetting::kSwitch}}) {
        auto setting = NSNew<GYNMoreSetting>();
        setting->itemName = NSLocalizedString(row.title, "");
        setting->iconName = row.icon;
        setting->type = row.type;
        _arrayList.push_back(setting);
        _arrayItem.push_back(setting->itemName);
    }
    return _arrayList;
}

const std::vector<std::string>& QZCAlarmSettingViewController::arrayItem() {
    // Called for its side effect of filling _arrayItem.
    arrayList();
    return _arrayItem;
}

void QZCAlarmSettingViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("alarm_set", ""));
    arrayList();
    auto self = std::static_pointer_cast<QZCAlarmSettingViewController>(shared_from_this());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _tableView->setScrollEnabled(false);
    _tableView->setBackgroundColor(alarmPageRgb(249, 249, 249));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    _tableView->setSeparatorColor(alarmPageRgb(237, 237, 238));
    _tableView->setRowHeight(kRowHeight);
    // Zero turns off UIKit's estimated heights, so the table works with the real row and header
    // heights from the start.
    _tableView->setEstimatedRowHeight(0);
    _tableView->setEstimatedSectionHeaderHeight(0);
    _tableView->setEstimatedSectionFooterHeight(0);
    _tableView->registerClass<QZCAlarmSettingCell>(QZCAlarmSettingCell::reuseIdentifier);
    view()->addSubview(_tableView);
}

void QZCAlarmSettingViewController::viewDidLayoutSubviews() {
    if (_tableView) _tableView->setFrame(view()->bounds());
}

void QZCAlarmSettingViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // Claimed on each appearance, and before the request below, because another page may have
    // taken the delegate while this one was covered.
    claimDelegate();
    _rereadsLeft = 1;
    // A window without a connection takes no packet and no answer will come: say so rather than spin.
    if (SAOneSendData::sendRemoteGetBasicInfo(selectChannel) != 0) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_not_connected", ""));
    } else {
        STProgressHUD::show();
        readSensitivity();
    }
    // Draws what is already known while the answer is on its way.
    if (_tableView) _tableView->reloadData();
}

void QZCAlarmSettingViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    STProgressHUD::dismiss();
}

void QZCAlarmSettingViewController::claimDelegate() {
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<QZCAlarmSettingViewController>(shared_from_this()));
}

// A missing key and text that is not a number both give 0, so a switch the device does not tell
// reads as off.
int64_t QZCAlarmSettingViewController::integerOf(const char* key) const {
    const auto found = deviceInfoDict.find(key);
    return found == deviceInfoDict.end() ? 0 : NSString::longLongValue(found->second);
}

// ---- Rows ----

NSInteger QZCAlarmSettingViewController::numberOfRowsInSection(UITableView&, NSInteger) {
    return NSInteger(arrayList().size());
}

UITableViewCell::Ptr QZCAlarmSettingViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                          const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QZCAlarmSettingCell>(
        tableView.dequeueReusableCellWithIdentifier(QZCAlarmSettingCell::reuseIdentifier, indexPath));
    if (!cell || indexPath.row < 0 || size_t(indexPath.row) >= arrayList().size()) return cell;
    // The cases below use timeLabel, desLabelTitle and checkBtn without a null check. That holds
    // only while arrayList gives row 0 the kind kTime, row 3 kValue and rows 1, 2 and 4 kSwitch.
    cell->initContentCells(arrayList()[size_t(indexPath.row)], kRowHeight);
    // Undoes what the motion row may have left on a reused cell.
    cell->setUserInteractionEnabled(true);
    // Rows may be drawn in any order; the motion rows follow the alarm switch, so it is read first.
    _openPush = deviceInfoDict.count("bAlarmEnable") && integerOf("bAlarmEnable") == 1;
    switch (indexPath.row) {
    case kProtectTime: {
        const auto found = deviceInfoDict.find("alarmTime0");
        // A missing time counts as the whole day; a range such as "08:00:00-18:00:00" is shown as
        // it came.
        const bool allDay = found == deviceInfoDict.end() || found->second == kAlarmPageAllDay;
        cell->timeLabel()->setFont(UIFont::systemFontOfSize(15));
        cell->timeLabel()->setTextAlignment(NSTextAlignmentRight);
        cell->timeLabel()->setText(allDay ? NSLocalizedString("AllDay", "") : found->second);
        break;
    }
    case kAlarm: cell->checkBtn()->setSelected(_openPush); break;
    case kMotion: {
        // Motion detection counts as on only while the alarm is on: with "bAlarmEnable" 0 and
        // "bMDEnable" 1 the button shows off, the title is grey and the row takes no touch.
        _moveIsOn = _openPush && deviceInfoDict.count("bMDEnable") && integerOf("bMDEnable") != 0;
        cell->checkBtn()->setSelected(_moveIsOn);
        cell->setUserInteractionEnabled(_openPush);
        cell->labelTitle()->setTextColor(_openPush ? alarmPageActiveText() : alarmPageGreyText());
        break;
    }
    case kSensitivity: {
        // Worked out again here, because the motion row may not have been drawn yet.
        _moveIsOn = _openPush && deviceInfoDict.count("bMDEnable") && integerOf("bMDEnable") != 0;
        const auto colour = _moveIsOn ? alarmPageActiveText() : alarmPageGreyText();
        cell->labelTitle()->setTextColor(colour);
        cell->desLabelTitle()->setTextColor(colour);
        const auto found = deviceInfoDict.find("nMDSensitivity");
        // Until the information carries a sensitivity, the row shows the one kept from the last
        // sensitivity report, which starts as "1".
        cell->desLabelTitle()->setText(found != deviceInfoDict.end() ? found->second : _tempSensitivity);
        break;
    }
    case kAlarmSound:
        cell->checkBtn()->setSelected(deviceInfoDict.count("bAlarmSound") && integerOf("bAlarmSound") != 0);
        break;
    }
    if (auto button = cell->checkBtn()) {
        // The tag carries the row to switchTapped, which picks the command by it.
        button->setTag(indexPath.row);
        // The page holds the table, which holds the cells and their buttons, so a strong capture
        // would close a cycle and keep the page alive.
        auto weak = NSWeak(this);
        button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            auto page = weak.lock();
            if (page) page->checkBtnClick(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "checkBtnClick:");
    }
    return cell;
}

void QZCAlarmSettingViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    switch (indexPath.row) {
    case kProtectTime: {
        auto next = NSNew<QZCAlarmTimeViewController>();
        next->setDeviceModel(_deviceModel);
        next->deviceInfoDict = deviceInfoDict;
        next->selectChannel = selectChannel;
        if (auto navigation = navigationController()) navigation->pushViewController(next, true);
        break;
    }
    case kAlarm:
    case kMotion:
    case kAlarmSound: {
        if (indexPath.row == kMotion && !_openPush) return;
        // Asks the table for the cell on show, so that a tap beside the button acts on the state
        // the user sees. A cell that is not on show gives nothing to switch.
        auto cell = std::dynamic_pointer_cast<QZCAlarmSettingCell>(tableView.UITableView::cellForRowAtIndexPath(indexPath));
        if (cell && cell->checkBtn()) checkBtnClick(cell->checkBtn());
        break;
    }
    case kSensitivity:
        if (_moveIsOn) setMotionDetectingValue();
        break;
    }
}

// ---- Changes ----

void QZCAlarmSettingViewController::checkBtnClick(const UIButton::Ptr& button) {
    if (!button) return;
    // The button is not flipped here: its selected state is what the device last reported, and the
    // next report redraws it.
    switchTapped(button->tag(), button->isSelected());
}

void QZCAlarmSettingViewController::switchTapped(NSInteger tag, bool shownOn) {
    // Comes before the spinner and the guard, so a tag without a switch starts no wait.
    if (tag != kAlarm && tag != kMotion && tag != kAlarmSound) return;
    STProgressHUD::show();
    startMainGuard();
    _rereadsLeft = 1;
    // Asks for the opposite of what is shown: a switch that is on sends 0, one that is off sends
    // 1.
    const int status = shownOn ? 0 : 1;
    if (tag == kAlarm) setAlarmStatus(status);
    else if (tag == kMotion) setMotionDetecting(status);
    else setDeviceAlarm(status);
}

void QZCAlarmSettingViewController::startMainGuard() {
    _second = kGuardCount;
    // A second change during a wait begins again at 20. Without this stop the old timer would go
    // on counting next to the new one and halve the time.
    stopAlarmPageTimer(_timer);
    auto weak = NSWeak(this);
    _timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [weak](NSTimer& timer) {
        if (auto page = weak.lock()) page->timerSecondCount(timer);
        else timer.invalidate();
    });
}

void QZCAlarmSettingViewController::setAlarmStatus(int status) {
    claimDelegate();
    SAOneSendData::RemoteSetAlarmStatus(selectChannel, status);
    // Sent after the command, so that the information asked for can already tell the new state.
    SAOneSendData::sendRemoteGetBasicInfo(selectChannel);
}

void QZCAlarmSettingViewController::setMotionDetecting(int status) {
    claimDelegate();
    SAOneSendData::RemoteSetMotionDetectingStatus(selectChannel, status);
    SAOneSendData::sendRemoteGetBasicInfo(selectChannel);
}

void QZCAlarmSettingViewController::setDeviceAlarm(int status) {
    stopAlarmPageTimer(_timer3);
    auto weak = NSWeak(this);
    _timer3 = NSTimer::scheduledTimerWithTimeInterval(1, true, [weak](NSTimer& timer) {
        if (auto page = weak.lock()) page->timer3SecondCount();
        else timer.invalidate();
    });
    // Must be set before the fire below: a countdown left at 0 would make that first tick stop the
    // new timer and dismiss the spinner at once.
    _second = kGuardCount;
    // Ticks once straight away, taking 20 to 19. With the main guard running too, each second then
    // takes off two: 17 after one second, 15 after two.
    _timer3->fire();
    claimDelegate();
    SAOneSendData::remoteSetDeviceAlarmSoundStatus(selectChannel, status);
    SAOneSendData::sendRemoteGetBasicInfo(selectChannel);
}

void QZCAlarmSettingViewController::timerSecondCount(NSTimer&) {
    // The wait ends on the tick that finds 0, not on the one that reaches it. With this timer
    // alone, twenty ticks bring 20 down to 0 and the next one, about 21 s after the start,
    // dismisses the spinner and redraws the rows.
    if (_second <= 0) {
        stopAlarmPageTimer(_timer);
        STProgressHUD::dismiss();
        if (_tableView) _tableView->reloadData();
        return;
    }
    --_second;
}

void QZCAlarmSettingViewController::timer3SecondCount() {
    // Does not reload the table. When the main guard runs as well, it finds the same 0 on its own
    // next tick and redraws the rows then.
    if (_second <= 0) {
        stopAlarmPageTimer(_timer3);
        STProgressHUD::dismiss();
        return;
    }
    --_second;
}

void QZCAlarmSettingViewController::stopGuards() {
    stopAlarmPageTimer(_timer);
    stopAlarmPageTimer(_timer3);
}

// Opens the dialog at the current sensitivity. A device that tells "MobileQuality" has it in
// deviceInfoDict, another one in _di from its last sensitivity report. If the place chosen has
// none, the dialog starts at 0.
void QZCAlarmSettingViewController::setMotionDetectingValue() {
    std::optional<std::string> current;
    if (deviceInfoDict.count("MobileQuality")) {
        if (auto found = deviceInfoDict.find("nMDSensitivity"); found != deviceInfoDict.end()) current = found->second;
    } else if (_di) {
        if (auto found = _di->find("nMDSensitivity"); found != _di->end()) current = found->second;
    }
    const int64_t value = current ? NSString::longLongValue(*current) : 0;
    auto weak = NSWeak(this);
    SAAlertManager::showDeviceSensitivitySetAlertWithTitle(NSLocalizedString("catch_move_sensitivity", ""), value, 100, 1,
                                                           [weak](float picked, NSInteger) {
        if (auto page = weak.lock()) page->setMotionDetectingSensitivity(picked);
    });
}

void QZCAlarmSettingViewController::setMotionDetectingSensitivity(double value) {
    STProgressHUD::show();
    claimDelegate();
    startMainGuard();
    _rereadsLeft = 1;
    // The slider hands back its position unrounded; the device takes a whole number.
    const long long whole = std::isfinite(value) ? (long long)std::trunc(value) : 0;
    // A picked 45.7 is sent as "nMDSensitivity=45;". A value that is not finite is sent as 0,
    // since converting it to an integer would be undefined.
    SAOneSendData::remoteSetSensitivity(selectChannel, "nMDSensitivity=" + std::to_string(whole) + ";");
    // Both reports are asked for because handleReport takes the sensitivity from different ones:
    // without "MobileQuality", _di is filled only by the answer to this read.
    readSensitivity();
    SAOneSendData::sendRemoteGetBasicInfo(selectChannel);
}

void QZCAlarmSettingViewController::readSensitivity() {
    auto weak = NSWeak(this);
    const auto read = [weak] {
        auto page = weak.lock();
        if (!page) return;
        // Claimed when the block runs, not when it was queued, as the delegate may have changed in
        // between.
        page->claimDelegate();
        SAOneSendData::RemoteReadSensitivity(page->selectChannel);
    };
    // On the main thread the read goes out at once and keeps its place before the caller's next
    // request; from any other thread it waits for the main queue.
    if (NSThread::isMainThread()) read();
    else dispatch_async(dispatch_get_main_queue(), read);
}

// ---- Reports ----

void QZCAlarmSettingViewController::nimbravaSendDataCallBackChannel(int channel, int, const NSDictionary& withJsonData) {
    auto weak = NSWeak(this);
    // The report is captured as a value of its own, because the block runs after this call, and
    // the reference it was given, may be gone.
    dispatch_async(dispatch_get_main_queue(), [weak, channel, report = PlistValue(withJsonData)] {
        if (auto page = weak.lock()) page->handleReport(channel, report);
    });
}

// Reports are taken one after another on the main queue, so "MobileQuality" is looked for in the information
// as the reports before this one left it.
void QZCAlarmSettingViewController::handleReport(int channel, const PlistValue& report) {
    ++_reportCount;
    if (channel != selectChannel) return;
    const auto reply = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, 1, report);
    if (!reply) return;
    // Taken before the dictionary is replaced below. The first basic information to bring
    // "MobileQuality" is therefore still handled as if the device did not tell it, and the branch
    // for such devices begins with the next report.
    const bool quality = deviceInfoDict.count("MobileQuality") > 0;
    const auto& items = reply->afterDict();
    if (reply->chatType() == SAOneRecevieData::kBasicInfo) {
        // An answer without items empties the information, and the rows fall back to switches off
        // and the whole day.
        deviceInfoDict = items.value_or(Items{});
        STProgressHUD::dismiss();
        if (_tableView) _tableView->reloadData();
    }
    if (quality) {
        // For such a device, a report of this channel that could be read ends the countdown,
        // whatever its kind.
        stopGuards();
        if (items && items->count("bMDEnable")) {
            // Holds until the motion or sensitivity row is next drawn, which works it out again
            // from deviceInfoDict.
            _moveIsOn = NSString::longLongValue(items->at("bMDEnable")) == 1;
            const auto sensitivity = items->find("nMDSensitivity");
            setTempSensitivity(sensitivity == items->end() ? std::nullopt : std::optional<std::string>(sensitivity->second));
            if (items->size() > kAlarmPageReplacingReportSize) deviceInfoDict = *items;
            if (reply->chatType() == SAOneRecevieData::kMotionSensitivity) {
                STProgressHUD::dismiss();
                if (_tableView) _tableView->reloadData();
            }
        } else if (_rereadsLeft > 0) {
            // After a change, the first report without "bMDEnable" uses up the one read allowed; a
            // second one asks for nothing.
            --_rereadsLeft;
            readSensitivity();
        }
        // Keeps these devices out of the steps below, so _di is filled only for those that do not
        // tell "MobileQuality".
        return;
    }
    if (reply->chatType() == SAOneRecevieData::kMotionSensitivity && items) {
        // Kept whole, as setMotionDetectingValue later takes the dialog's starting value from it.
        _di = *items;
        STProgressHUD::dismiss();
        const auto sensitivity = items->find("nMDSensitivity");
        setTempSensitivity(sensitivity == items->end() ? std::nullopt : std::optional<std::string>(sensitivity->second));
        if (_tableView) _tableView->reloadData();
    }
    // An answer about the motion setting leads to a new sensitivity read, whose own answer then
    // passes through the branch above and redraws the rows.
    if (reply->chatType() == SAOneRecevieData::kMotionSetting) readSensitivity();
}
