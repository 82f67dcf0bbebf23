/*
 * Shows one channel's protection time in a table and sends changes to the device. On loading, the
 * page makes itself the SDK's receiver and asks for the basic information; the answer hops to the
 * main queue, where handleReport stores it in deviceInfoDict and reloads the rows. The all-day
 * switch and the save button both end in sendRange, which takes the times from the texts of
 * _begintime and _endtime, so these labels hold a pick until it is sent. _isSetting is raised by a
 * send and lowered by handleReport.
 */
#include "alarm/schedules/QZCAlarmTimeViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCControlFactory.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"

namespace {

// The three constants must agree: switching all day on sends the start and end below, and
// handleReport recognises all day by an exact match with this range.
constexpr const char* kProtectAllDayRange = "00:00:00-23:59:59";
constexpr const char* kProtectDayStart = "00:00:00";
constexpr const char* kProtectDayEnd = "23:59:59";
constexpr NSInteger kProtectTimeAlertTag = 1;

// Dividing by 255.0 keeps the fraction; an integer division would turn components below 255 into
// 0.
UIColor::Ptr protectTimeRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Takes the member itself so that it ends up null, which makes a second call harmless.
// Invalidating comes first because the run loop keeps a scheduled timer going after the page drops
// its pointer.
void stopProtectTimeGuard(std::shared_ptr<NSTimer>& timer) {
    if (timer) timer->invalidate();
    timer.reset();
}

// Text of four characters or fewer counts as no range and gives the start of the day. In
// "08:00:00-18:30:00" the dash is at 8, so the first eight characters, "08:00:00", are returned;
// without a dash the whole text is.
std::string protectStartOf(const std::string& range) {
    return range.size() > 4 ? range.substr(0, range.find('-')) : kProtectDayStart;
}

// The counterpart for the end: the last dash of "08:00:00-18:30:00" is at 8, so the text from 9
// on, "18:30:00", is returned.
std::string protectEndOf(const std::string& range) {
    if (range.size() <= 4) return kProtectDayEnd;
    const size_t dash = range.rfind('-');
    return dash == std::string::npos ? range : range.substr(dash + 1);
}

}  // namespace

QZCAlarmTimeViewController::~QZCAlarmTimeViewController() {
    stopProtectTimeGuard(_timer);
    stopProtectTimeGuard(_timer2);
}

void QZCAlarmTimeViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("protect_time", ""));
    auto self = std::static_pointer_cast<QZCAlarmTimeViewController>(shared_from_this());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _tableView->setBackgroundColor(protectTimeRgb(249, 249, 249));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleSingleLine);
    _tableView->setSeparatorColor(protectTimeRgb(237, 237, 238));
    _tableView->setRowHeight(48);
    // Zero estimates switch off the table's height estimation, so the fixed row and header heights
    // are used from the start.
    _tableView->setEstimatedRowHeight(0);
    _tableView->setEstimatedSectionHeaderHeight(0);
    _tableView->setEstimatedSectionFooterHeight(0);
    _tableView->registerClass<UITableViewCell>("cellIndentifiy");
    _tableView->setTableFooterView(creatBtn());
    view()->addSubview(_tableView);
    // The page must be the receiver before it asks, or the answer could go to the previous one.
    claimDelegate();
    SAOneSendData::sendRemoteGetBasicInfo(selectChannel);
}

void QZCAlarmTimeViewController::viewDidLayoutSubviews() {
    if (_tableView) _tableView->setFrame(view()->bounds());
}

void QZCAlarmTimeViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // The HUD does not belong to this page's view, so one left from a running send would stay over
    // the next page.
    STProgressHUD::dismiss();
}

UIView::Ptr QZCAlarmTimeViewController::creatBtn() {
    const CGFloat width = lvScreenWidth();
    auto footer = UIView::viewWithFrame(CGRectMake(0, 0, width, 100));
    // Narrow 320-point screens get a 240-point button, starting at x = 40; on a 375-point screen
    // the 300-point one starts at 37.5.
    const CGFloat buttonWidth = width == 320 ? 240 : 300;
    _saveBtn = UIButton::buttonWithType(UIButtonTypeCustom);
    _saveBtn->setFrame(CGRectMake((width - buttonWidth) / 2, 30, buttonWidth, 40));
    _saveBtn->setTitle(NSLocalizedString("save", ""), UIControlStateNormal);
    _saveBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    _saveBtn->setBackgroundImage(UIImage::imageNamed("btn_n"), UIControlStateNormal);
    _saveBtn->setBackgroundImage(UIImage::imageNamed("btn_h"), UIControlStateHighlighted);
    _saveBtn->setTag(kSaveTag);
    // The page owns the button, so a strong pointer in its handler would keep both alive for good.
    auto weak = NSWeak(this);
    _saveBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->saveBtnClicked(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "saveBtnClicked:");
    footer->addSubview(_saveBtn);
    return footer;
}

// Called again before each send, since another page may have registered itself with the shared SDK
// instance in the meantime.
void QZCAlarmTimeViewController::claimDelegate() {
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<QZCAlarmTimeViewController>(shared_from_this()));
}

// Empty before the first report or when the entry is absent; protectStartOf and protectEndOf turn
// that into the whole day.
std::string QZCAlarmTimeViewController::reportedRange() const {
    const auto found = deviceInfoDict.find("alarmTime0");
    return found == deviceInfoDict.end() ? std::string() : found->second;
}

// ---- Rows ----

UIView::Ptr QZCAlarmTimeViewController::viewForHeaderInSection(UITableView&, NSInteger) {
    auto header = UIView::viewWithFrame(CGRectMake(0, 0, view()->bounds().size.width, 10));
    header->setBackgroundColor(protectTimeRgb(249, 249, 249));
    return header;
}

// Builds the row's controls anew on each call and points _allDayBtn, _begintime and _endtime at
// the newest ones. The times come from the last report, so a reload replaces a picked time that
// was not sent.
UITableViewCell::Ptr QZCAlarmTimeViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("cellIndentifiy", indexPath);
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // Loops over a copy, because removing a view changes the list of subviews being walked.
    for (const auto& each : std::vector<UIView::Ptr>(cell->contentView()->subviews())) each->removeFromSuperview();
    const CGFloat width = view()->bounds().size.width;
    auto title = NSNew<UILabel>();
    title->setFrame(CGRectMake(15, 0, width - 130, 48));
    title->setFont(UIFont::systemFontOfSize(16));
    cell->contentView()->addSubview(title);
    if (indexPath.section == 0) {
        title->setText(NSLocalizedString("AllDay", ""));
        title->setTextColor(protectTimeRgb(57, 57, 67));
        auto weak = NSWeak(this);
        _allDayBtn = QZCControlFactory::creatButtonWithFrameImageSelected(
            CGRectMake(width - 60, 10, 38, 23), "", shared_from_this(),
            [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto page = weak.lock()) page->allDayBtnClicked(std::dynamic_pointer_cast<UIButton>(sender));
            },
            kAllDayTag, UIImage::imageNamed("device_off"), UIImage::imageNamed("device_on"));
        // The new switch takes its state from _isSelect, not from the button it replaces.
        _allDayBtn->setSelected(_isSelect);
        _allDayBtn->setAccessibilityIdentifier("protectAllDay");
        cell->contentView()->addSubview(_allDayBtn);
        return cell;
    }
    const std::string range = reportedRange();
    const bool start = indexPath.row == 0;
    title->setText(NSLocalizedString(start ? "startTime" : "endTime", ""));
    title->setNumberOfLines(start ? 1 : 0);
    // Both time rows are greyed while all day is on, matching didSelectRowAtIndexPath, which then
    // ignores taps.
    title->setTextColor(_isSelect ? protectTimeRgb(164, 164, 177) : protectTimeRgb(57, 57, 67));
    auto time = NSNew<UILabel>();
    time->setFrame(CGRectMake(width - 100, 2, 90, 44));
    time->setTextAlignment(NSTextAlignmentRight);
    time->setFont(UIFont::systemFontOfSize(16));
    time->setTextColor(_isSelect ? protectTimeRgb(185, 185, 195) : protectTimeRgb(112, 112, 130));
    time->setText(start ? protectStartOf(range) : protectEndOf(range));
    cell->contentView()->addSubview(time);
    (start ? _begintime : _endtime) = time;
    return cell;
}

void QZCAlarmTimeViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // Asks the switch itself rather than _isSelect, which only follows with the report; the rows
    // are locked as soon as the switch is turned on.
    if (indexPath.section != 1 || (_allDayBtn && _allDayBtn->isSelected())) return;
    showTimerPickerWithIndex(indexPath.row);
}

// ---- Picking ----

void QZCAlarmTimeViewController::showTimerPickerWithIndex(NSInteger row) {
    // Remembers which label the pick goes to: row 0 is the start, any other the end.
    _selectedIndex = int32_t(row);
    showTimeView();
}

void QZCAlarmTimeViewController::showTimeView() {
    const CGRect frame = CGRectMake(0, 0, HcdDateTimePickerView::pickerWidth, HcdDateTimePickerView::pickerHeight);
    _dateTimePickerView = NSNew<HcdDateTimePickerView>();
    _dateTimePickerView->initWithDatePickerMode(1, NSDate::date());
    auto weak = NSWeak(this);
    // The picked value comes back through this block, which then hands it to
    // alarmTimeBtnCallBackWithTime.
    _dateTimePickerView->setClickedOkBtn([weak](const std::string& dateTimeStr) {
        auto page = weak.lock();
        if (!page) return;
        // Keeps what follows the last blank: in "day 08:30:00" it is at 3, so the text from 4 on,
        // "08:30:00", remains. Text without a blank is used whole.
        const size_t blank = dateTimeStr.rfind(' ');
        page->alarmTimeBtnCallBackWithTime(blank == std::string::npos ? dateTimeStr : dateTimeStr.substr(blank + 1));
    });
    _dateTimePickerView->setFrame(frame);
    _dateTimePickerView->showHcdDateTimePicker(frame);
    // Hides the alert of an earlier pick, so that two pickers are not open at once.
    if (_alert) _alert->hide();
    _alert = NSNew<QZAlertView>();
    auto self = std::static_pointer_cast<QZCAlarmTimeViewController>(shared_from_this());
    _alert->initWithCustomStyle(4, 1, NSLocalizedString(_selectedIndex == 0 ? "startTime" : "endTime", ""),
                                _dateTimePickerView, self, NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    _alert->setTag(kProtectTimeAlertTag);
    _alert->show(self);
}

void QZCAlarmTimeViewController::alertView(QZAlertView& alertView, NSInteger buttonIndex) {
    // Only this page's picker answers: the closing notification would close every other live picker too.
    if (alertView.tag() == kProtectTimeAlertTag && buttonIndex == 1 && _dateTimePickerView) _dateTimePickerView->setDateFormat();
}

// Changes only the label; the device learns of the time when sendRange reads it.
void QZCAlarmTimeViewController::alarmTimeBtnCallBackWithTime(const std::string& time) {
    const auto& label = _selectedIndex == 0 ? _begintime : _endtime;
    if (label) label->setText(time);
}

// ---- Sending ----

std::shared_ptr<NSTimer> QZCAlarmTimeViewController::startGuard(void (QZCAlarmTimeViewController::*tick)()) {
    // Starting either guard also refills the count for the other.
    _second = kGuardCount;
    auto weak = NSWeak(this);
    auto timer = NSTimer::scheduledTimerWithTimeInterval(1, true, [weak, tick](NSTimer& timer) {
        if (auto page = weak.lock()) ((*page).*tick)();
        else timer.invalidate();
    });
    return timer;
}

// The common end of both ways to send. Labels that were not built yet are replaced by the limits
// of the day.
void QZCAlarmTimeViewController::sendRange() {
    STProgressHUD::show();
    claimDelegate();
    SAOneSendData::RemoteSetAlarmTime(selectChannel, _begintime ? _begintime->text() : kProtectDayStart,
                                      _endtime ? _endtime->text() : kProtectDayEnd);
    // Asked for after the set command, because the report that answers it is what ends the waiting
    // state.
    SAOneSendData::sendRemoteGetBasicInfo(selectChannel);
}

void QZCAlarmTimeViewController::allDayBtnClicked(const UIButton::Ptr& button) {
    if (!button) return;
    button->setSelected(!button->isSelected());
    // Switching off sends nothing: it only unlocks the two time rows, and the save button sends
    // the range.
    if (!button->isSelected()) {
        _isSelect = false;
        if (_tableView) _tableView->reloadData();
        return;
    }
    // Must come before sendRange, which reads these texts.
    if (_begintime) _begintime->setText(kProtectDayStart);
    if (_endtime) _endtime->setText(kProtectDayEnd);
    _isSetting = true;
    // An earlier guard still scheduled would go on lowering the shared count beside the new one.
    stopProtectTimeGuard(_timer);
    _timer = startGuard(&QZCAlarmTimeViewController::secondCount);
    // Firing at once uses up the first step, 20 to 19, without waiting a second.
    _timer->fire();
    sendRange();
}

void QZCAlarmTimeViewController::saveBtnClicked(const UIButton::Ptr& button) {
    if (_isSetting) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("settingPleaseOperationLater", ""));
        return;
    }
    // The switch has already sent the whole day, so there is nothing to save; the button is merely
    // shown pressed.
    if (_allDayBtn && _allDayBtn->isSelected()) {
        if (button) button->setHighlighted(true);
        return;
    }
    _isSetting = true;
    stopProtectTimeGuard(_timer2);
    _timer2 = startGuard(&QZCAlarmTimeViewController::secondCountTimer2);
    _timer2->fire();
    sendRange();
}

// The two guards share one countdown; either may find it already past 0 when both run, and still ends.
void QZCAlarmTimeViewController::secondCount() {
    // With one guard running, the count goes 20 to 19 at the start and reaches 0 after 19 seconds;
    // the tick at 20 seconds lands here. _isSetting stays set, so saving remains refused until a
    // report arrives.
    if (_second <= 0) {
        stopProtectTimeGuard(_timer);
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("set_timeout", ""));
    }
    --_second;
}

// The save's guard takes the HUD down without a message, unlike secondCount, which shows the
// timeout.
void QZCAlarmTimeViewController::secondCountTimer2() {
    if (_second <= 0) {
        stopProtectTimeGuard(_timer2);
        STProgressHUD::dismiss();
    }
    --_second;
}

// ---- Reports ----

void QZCAlarmTimeViewController::nimbravaSendDataCallBackChannel(int channel, int, const NSDictionary& withJsonData) {
    auto weak = NSWeak(this);
    // The block holds the report as its own value, since the parameter is a reference that may not
    // outlive this call, and it holds the page weakly so that a late report does not prolong its
    // life.
    dispatch_async(dispatch_get_main_queue(), [weak, channel, report = PlistValue(withJsonData)] {
        if (auto page = weak.lock()) page->handleReport(channel, report);
    });
}

// Ends the waiting state and refreshes the page, but only for basic information of the page's
// channel; other reports leave guards and rows alone.
void QZCAlarmTimeViewController::handleReport(int channel, const PlistValue& report) {
    ++_reportCount;
    if (channel != selectChannel) return;
    const auto reply = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, 1, report);
    if (!reply || reply->chatType() != SAOneRecevieData::kBasicInfo) return;
    _isSelect = false;
    // Replaces the whole dictionary, so items of an earlier report do not linger; a reply without
    // items empties it.
    deviceInfoDict = reply->afterDict().value_or(Items{});
    if (_tableView) _tableView->reloadData();
    STProgressHUD::dismiss();
    // Both guards stop, as the report does not tell which of the two sends it follows.
    stopProtectTimeGuard(_timer);
    stopProtectTimeGuard(_timer2);
    _isSetting = false;
    const auto found = deviceInfoDict.find("alarmTime0");
    // A device that reports no range counts as protected all day.
    if (found == deviceInfoDict.end()) {
        _isSelect = true;
        return;
    }
    const std::string range = found->second;
    // An exact text comparison: "00:00:00-23:59:00" is an ordinary range.
    _isSelect = range == kProtectAllDayRange;
    if (_allDayBtn) _allDayBtn->setSelected(_isSelect);
    if (_begintime) _begintime->setText(protectStartOf(range));
    if (_endtime) _endtime->setText(protectEndOf(range));
    if (_tableView) _tableView->reloadData();
}
