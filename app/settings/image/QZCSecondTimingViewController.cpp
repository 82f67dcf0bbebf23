/*
 * Shows a device's clock settings and writes changes back: network time, date, time, zone and date
 * format. Reads end in readAnswered, which sorts each answer by its method name into
 * _netTimingMuDic, _timeMuDic or _osdMuDic. A change edits the matching dictionary and sends it
 * through sendSet, so the other members of the last read travel with it. After an accepted set,
 * setAnswered reads the value again, and the table is drawn from what the device reports. The date
 * and time pickers and the format choice run inside one alert, told apart by its tag.
 */
#include "settings/image/QZCSecondTimingViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "settings/image/QZCSecondTimingReply.h"
#include "settings/second/SASecondReply.h"

namespace {

UIColor::Ptr timingRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Keeps empty parts and returns at least one: "a--b" split at "-" gives "a", "" and "b", and an
// empty text gives one empty part. Callers therefore check both the count and each part.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + 1)
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

// The limit of nine digits keeps the value within an int (999999999 at most), so std::stoi and
// std::stoll cannot throw on a text that passed. Signs, spaces and the empty text are refused.
bool isNumber(const std::string& text) {
    return !text.empty() && text.size() <= 9 && text.find_first_not_of("0123456789") == std::string::npos;
}

std::string phoneNow(const char* format) {
    auto formatter = NSNew<NSDateFormatter>();
    formatter->setDateFormat(format);
    return formatter->stringFromDate(NSDate::date());
}

// Accepts a clock member sent as text or as a number. Text passes through unchanged, so "07" keeps
// its zero.
std::string decimal(const PlistValue& value) {
    if (value.isString()) return value.stringValue();
    return std::to_string(value.longLongValue());
}

}  // namespace

// ---- The format choice ----

const std::vector<std::string>& QZCTimeFormatView::formats() {
    static const std::vector<std::string> names{"MM/DD/YYYY", "YYYY-MM-DD", "DD/MM/YYYY"};
    return names;
}

// Lays out one label and one button per format, 35 points apart: the rows start at 30, 65 and 100.
// A timeFormat outside 0 to 2, such as the -1 of an unknown format, selects no button and leaves
// _selectedIndex untouched.
void QZCTimeFormatView::initWithFrame(CGRect frame, int timeFormat, const SADeviceBaseModel::Ptr&) {
    UIView::initWithFrame(frame);
    const CGFloat width = frame.size.width;
    for (int i = 0; i < 3; ++i) {
        auto label = NSNew<UILabel>();
        label->setFrame(CGRectMake(20, 30 + 35 * i, width - 75, 25));
        label->setText(formats()[size_t(i)]);
        label->setTextColor(timingRgb(104, 104, 104));
        label->setFont(UIFont::systemFontOfSize(15));
        addSubview(label);
        auto button = UIButton::buttonWithType(UIButtonTypeCustom);
        button->setFrame(CGRectMake(20 + width - 75 + 10, 30 + 35 * i, 25, 25));
        button->setImage(UIImage::imageNamed("device_select_normal"), UIControlStateNormal);
        button->setImage(UIImage::imageNamed("device_select_select"), UIControlStateSelected);
        button->setTag(301 + i);
        // The view owns its buttons and each button owns its handler, so a strong reference here
        // would keep the view alive for good.
        auto weak = NSWeak<QZCTimeFormatView>(this);
        button->addTarget(nullptr, [weak, i](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto view = weak.lock()) view->chooseFormat(i);
        }, UIControlEventTouchUpInside, "chooseFormat:");
        if (i == timeFormat) {
            button->setSelected(true);
            _selectedIndex = i;
        }
        addSubview(button);
        _buttons.push_back(button);
    }
}

// Makes the buttons exclude one another by setting the state of each, not just the tapped one. The
// choice stays in _selectedIndex until the alert is confirmed.
void QZCTimeFormatView::chooseFormat(int index) {
    if (index < 0 || index >= int(_buttons.size())) return;
    _selectedIndex = index;
    for (size_t i = 0; i < _buttons.size(); ++i) _buttons[i]->setSelected(int(i) == index);
}

UIButton::Ptr QZCTimeFormatView::button(int index) const {
    return index >= 0 && index < int(_buttons.size()) ? _buttons[size_t(index)] : nullptr;
}

// ---- Texts ----

std::string QZCSecondTimingViewController::changeLowTen(const std::string& value) {
    // Pads a single digit, so "7" becomes "07". "12", the empty text and anything that is not a
    // digit come back unchanged.
    if (value.size() < 2 && isNumber(value) && std::stoi(value) <= 9) return "0" + value;
    return value;
}

// Brings a device offset into the form the zone list uses, because that list finds its ticked row
// by exact text. "+8:0" has one digit after the colon and becomes "+8:00"; its colon is then at
// position 2, so a zero goes in after the sign: "+08:00". "+10:00" passes unchanged, as does a
// text without a colon. The hour step counts on a leading sign.
std::string QZCSecondTimingViewController::normalisedZone(const std::string& tz) {
    std::string text = tz;
    if (text.empty() || text.find(':') == std::string::npos) return text;
    if (text.size() - text.rfind(':') - 1 == 1) text += "0";
    if (text.find(':') == 2) text.insert(1, "0");
    return text;
}

std::string QZCSecondTimingViewController::changeTimeFormat(const std::string& format, const std::string& year,
                                                            const std::string& month, const std::string& day) {
    // Only month and day are padded. Month 3 and day 7 start the text with "03/07/" in the first
    // format and "07/03/" in the last, which also serves any format text not recognised here.
    const std::string mm = changeLowTen(month), dd = changeLowTen(day);
    if (format == "MM/DD/YYYY") return mm + "/" + dd + "/" + year;
    if (format == "YYYY-MM-DD") return year + "-" + mm + "-" + dd;
    return dd + "/" + mm + "/" + year;
}

// Reverses changeTimeFormat and returns year, month and day in that order, whichever way the text
// was written.
std::optional<std::array<std::string, 3>> QZCSecondTimingViewController::getFormatDate(const std::string& date,
                                                                                     const std::string& format) {
    const bool dashed = date.find('-') != std::string::npos;
    const auto parts = split(date, dashed ? '-' : '/');
    // A date that does not read as three numbers is left as it is.
    if (parts.size() != 3 || (!dashed && date.find('/') == std::string::npos)) return std::nullopt;
    for (const auto& part : parts)
        if (!isNumber(part)) return std::nullopt;
    // A dashed date has its year first whatever the format says, so it can be read even while the
    // device's format is unknown.
    if (dashed) return std::array<std::string, 3>{parts[0], parts[1], parts[2]};
    // With slashes only the format tells month from day: "03/07/" at the start means month 3, day
    // 7 under the first format and day 3, month 7 under the other.
    if (format == realArray()[0]) return std::array<std::string, 3>{parts[2], parts[0], parts[1]};
    return std::array<std::string, 3>{parts[2], parts[1], parts[0]};
}

// ---- The page ----

void QZCSecondTimingViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_video_timing", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(timingRgb(245, 245, 245));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setTableHeaderView(UIView::viewWithFrame(CGRectMake(0, 0, view()->bounds().size.width, 10)));
    _tableView->registerClass<UITableViewCell>("cellIndentifiy");
    auto self = std::static_pointer_cast<QZCSecondTimingViewController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    // The row titles are filled before the reads start, since cellForRowAtIndexPath indexes both
    // lists without checking their size.
    _arrayList = {NSLocalizedString("device_set_adjustnettime", ""), NSLocalizedString("device_set_date", ""),
                  NSLocalizedString("device_set_time", "")};
    _secondArrayList = {NSLocalizedString("device_set_timearea", ""), NSLocalizedString("device_set_dateformate", "")};
    loadDeviceSettings();
}

// The reads go out together and may be answered in any order. If the clock comes before the
// format, the date is first written with dashes and rewritten once the format is known.
void QZCSecondTimingViewController::loadDeviceSettings() {
    read("dev_ntp_get", PlistValue(""));
    read("dev_gtime", PlistValue(""));
    read("chnosd_get_param",
         PlistValue(NSDictionary{{"channelid", PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0))}}));
}

void QZCSecondTimingViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // The flag is on while this page is showing and goes off in viewWillDisappear, so it is also
    // off while the zone list covers the page.
    NSUserDefaults::standardUserDefaults()->setBool(true, "GYSetting");
}

void QZCSecondTimingViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    NSUserDefaults::standardUserDefaults()->setBool(false, "GYSetting");
    hideAlert();
}

// Closes an open alert and lets go of its picker; with none open it does nothing. Both alert
// openers call it first, so a new alert replaces the old one.
void QZCSecondTimingViewController::hideAlert() {
    if (_alertView) _alertView->hide();
    _alertView = nullptr;
    _picker = nullptr;
}

// Shows no spinner, so the read that follows a set leaves the success message on screen. The name
// is kept for the failure block, which gets no reply to take it from.
void QZCSecondTimingViewController::read(const char* method, const PlistValue& param) {
    auto weak = NSWeak<QZCSecondTimingViewController>(this);
    const std::string name = method;
    SASecondReply::sendCommand(_deviceModel, {{"method", PlistValue(name)}, {"param", param}}, [weak](const PlistValue& reply) {
        if (auto page = weak.lock()) page->readAnswered(reply);
    }, [weak, name] {
        if (auto page = weak.lock()) page->readFailed(name);
    });
}

// The values held so far stay. A failed clock read redraws the table, where the date and time fall
// back to the phone's clock if the device's were never read.
void QZCSecondTimingViewController::readFailed(const std::string& method) {
    if (method == "dev_gtime") return _tableView->reloadData();
    if (method == "dev_ntp_get") STProgressHUD::dismiss();
}

void QZCSecondTimingViewController::readAnswered(const PlistValue& reply) {
    ++_appliedReads;
    const PlistValue answer = SASecondReply::answer(reply);
    // Without a readable answer there is no method to sort by, so only the spinner and the table
    // are refreshed.
    if (!answer.isDictionary()) {
        STProgressHUD::dismiss();
        return _tableView->reloadData();
    }
    const std::string method = answer["method"].stringValue();
    // An error code leaves the earlier values of that method in place.
    if (SASecondReply::errorcode(answer) != 0) return _tableView->reloadData();
    const NSDictionary result = answer["result"].dictionaryValue();
    // Looks a key up without inserting it and gives a null value for a missing one, so the
    // branches below can treat absent and present members alike.
    const auto member = [&result](const char* key) {
        auto found = result.find(key);
        return found == result.end() ? PlistValue() : found->second;
    };
    if (method == "chnosd_get_param") {
        // The device's format also covers the time, as in "MM/DD/YYYY hh:mm:ss". Only the part
        // before the first space is kept; a text without a space is kept whole.
        const std::string format = member("timeFormat").stringValue();
        _timeFormat = format.substr(0, format.find(' '));
        // A date already shown was written in the former format, so it is taken apart with
        // _savePreTimeFormate and put together again with the new one: "03/07/" at the start turns
        // into "07/03/" when month-first changes to day-first.
        if (!_manualDate.empty())
            if (auto parts = getFormatDate(_manualDate, _savePreTimeFormate))
                _manualDate = changeTimeFormat(_timeFormat, (*parts)[0], (*parts)[1], (*parts)[2]);
        _osdMuDic = result;
    } else if (method == "dev_gtime") {
        // An answer without a zone keeps the one shown. The reading is then copied into the
        // existing dictionary, not swapped for a new one, because an open zone list holds the same
        // pointer.
        const std::string tz = member("tz").stringValue();
        if (!tz.empty()) _timeZone = "UTC" + normalisedZone(tz);
        const PlistValue tminfo = member("tminfo");
        const std::string year = decimal(tminfo["year"]), month = decimal(tminfo["month"]), day = decimal(tminfo["day"]);
        // With no format known yet the date is written year first with dashes, the one form
        // getFormatDate reads without a format.
        _manualDate = !_timeFormat.empty() ? changeTimeFormat(_timeFormat, year, month, day)
                                           : year + "-" + changeLowTen(month) + "-" + changeLowTen(day);
        _manualTime = changeLowTen(decimal(tminfo["hour"])) + ":" + changeLowTen(decimal(tminfo["min"])) + ":" +
                      changeLowTen(decimal(tminfo["sec"]));
        *_timeMuDic = result;
        // From here on showPicker allows a date or time change, since _timeMuDic now holds the
        // device's own reading.
        _hasClock = true;
    } else if (method == "dev_ntp_get") {
        // _isNetTiming is the state the device confirmed, while _netTimingMuDic is what the next
        // set sends. They differ between a flip of the switch and its answer.
        _isNetTiming = SASecondReply::flag(result, "bEnableNtp");
        _netTimingMuDic = result;
    }
    _tableView->reloadData();
}

// Puts up the spinner, which setAnswered or setFailed later dismisses or replaces with a message.
// The method name goes with both blocks because each setting handles its outcome differently. The
// parameters are copied, so later edits on the page do not reach a command under way.
void QZCSecondTimingViewController::sendSet(const std::string& method, const NSDictionary& param) {
    STProgressHUD::show();
    auto weak = NSWeak<QZCSecondTimingViewController>(this);
    auto model = _deviceModel;
    dispatch_async(dispatch_get_global_queue(0, 0), [weak, model, method, param] {
        SASecondReply::send(model, method, param, [weak, method](const PlistValue& reply) {
            if (auto page = weak.lock()) page->setAnswered(method, reply);
        }, [weak, method] {
            if (auto page = weak.lock()) page->setFailed(method);
        });
    });
}

void QZCSecondTimingViewController::setAnswered(const std::string& method, const PlistValue& reply) {
    const bool done = QZCSecondTimingReply::setSucceeded(reply);
    if (method == "dev_ntp_set") {
        if (done) {
            STProgressHUD::saas_showWithStatus(NSLocalizedString("device_set_success", ""));
            // Reading again moves _isNetTiming to the new state, and with it the number of rows in
            // the first section.
            return read("dev_ntp_get", PlistValue(""));
        }
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("devset_dev_Fail", ""));
        return restoreSwitch();
    }
    if (done) {
        STProgressHUD::saas_showWithStatus(NSLocalizedString("tvm_modify_success", ""));
        if (method == "chnosd_set_param") {
            // At this point _timeFormat is still the old format, the one the shown date is written
            // in. It must be saved before the read below replaces it, or the date could not be
            // taken apart correctly.
            _savePreTimeFormate = _timeFormat;
            return read("chnosd_get_param", PlistValue(NSDictionary{
                {"channelid", PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0))}}));
        }
        // The remaining set is "dev_stime", so the clock is read again to show the date and time
        // the device now has.
        return read("dev_gtime", PlistValue(""));
    }
    if (!QZCSecondTimingReply::hasData(reply)) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
    STProgressHUD::dismiss();
}

// No reply arrived. A failed network time set gives no message; the switch moves back instead.
void QZCSecondTimingViewController::setFailed(const std::string& method) {
    if (method != "dev_ntp_set") return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
    STProgressHUD::dismiss();
    restoreSwitch();
}

void QZCSecondTimingViewController::restoreSwitch() {
    // The switch and what the next set sends go back to what the device has.
    _netTimingMuDic["bEnableNtp"] = PlistValue(_isNetTiming);
    // The redraw builds a new switch from _isNetTiming, which checkBtn left unchanged.
    _tableView->reloadData();
}

// Writes the wanted state only into the dictionary to be sent. The date and time rows appear or
// vanish later, when the device's state has been read again.
void QZCSecondTimingViewController::checkBtn() {
    if (!_btn) return;
    _netTimingMuDic["bEnableNtp"] = PlistValue(_btn->isOn());
    sendSet("dev_ntp_set", _netTimingMuDic);
}

// Until the device's date is known the phone's is shown, with dashes so that getFormatDate can
// read it back under any format.
std::string QZCSecondTimingViewController::shownDate() const {
    return _manualDate.empty() ? phoneNow("yyyy-MM-dd") : _manualDate;
}
// The fallback uses the 24-hour form with seconds, because pickedTime splits this text into
// exactly three numbers.
std::string QZCSecondTimingViewController::shownTime() const {
    return _manualTime.empty() ? phoneNow("HH:mm:ss") : _manualTime;
}

void QZCSecondTimingViewController::showPicker(NSInteger tag) {
    // Only over the device's own reading: a command of "tminfo" alone could reset its zone.
    if (!_hasClock) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
    hideAlert();
    _picker = NSNew<HcdDateTimePickerView>();
    // Mode 0 is used for the date alert and mode 1 for the time alert.
    _picker->initWithDatePickerMode(tag == kDateAlert ? 0 : 1, NSDate::date());
    _picker->showHcdDateTimePicker(CGRectMake(0, 0, HcdDateTimePickerView::pickerWidth, HcdDateTimePickerView::pickerHeight));
    auto weak = NSWeak<QZCSecondTimingViewController>(this);
    // The tag is kept with the block because the picker's answer holds a date and a time in either
    // mode, and pickedTime must know which half was asked for.
    _picker->setClickedOkBtn([weak, tag](const std::string& dateTimeStr) {
        if (auto page = weak.lock()) page->pickedTime(tag, dateTimeStr);
    });
    _alertView = NSNew<QZAlertView>();
    auto self = std::static_pointer_cast<QZCSecondTimingViewController>(shared_from_this());
    _alertView->initWithCustomStyle(4, 1, NSLocalizedString(tag == kDateAlert ? "device_set_alertdate" : "device_set_alerttime", ""),
                                    _picker, self, NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    _alertView->setTag(tag);
    _alertView->show(self);
}

void QZCSecondTimingViewController::showFormatAlert() {
    hideAlert();
    // Stays -1 when the device's format is unknown or not in the list, and the alert then opens
    // with no format selected.
    int index = -1;
    for (size_t i = 0; i < realArray().size(); ++i)
        if (realArray()[i] == _timeFormat) index = int(i);
    _alarmTimeView = NSNew<QZCTimeFormatView>();
    _alarmTimeView->initWithFrame(CGRectMake(0, 10, 280, 150), index, _deviceModel);
    _alertView = NSNew<QZAlertView>();
    auto self = std::static_pointer_cast<QZCSecondTimingViewController>(shared_from_this());
    _alertView->initWithCustomStyle(4, 1, NSLocalizedString("device_set_dateformate", ""), _alarmTimeView, self,
                                    NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    _alertView->setTag(kFormatAlert);
    _alertView->show(self);
}

void QZCSecondTimingViewController::openZoneList() {
    auto page = NSNew<QZCSecondTimeZoneViewController>();
    page->setDeviceModel(_deviceModel);
    page->setTimeZone(_timeZone);
    // Passes the pointer, not a copy: the zone list writes an accepted "tz" into this dictionary,
    // and the next date or time change sends it.
    page->setParamDic(_timeMuDic);
    page->setSecondTimeZoneVCDelegate(std::static_pointer_cast<QZCSecondTimingViewController>(shared_from_this()));
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void QZCSecondTimingViewController::alertView(QZAlertView& alertView, NSInteger buttonIndex) {
    const NSInteger tag = alertView.tag();
    // Button 1 is the confirming one; any other ends the alert without sending.
    if (buttonIndex != 1) {
        _alertView = nullptr;
        return;
    }
    if (tag == kFormatAlert) {
        const int index = _alarmTimeView ? _alarmTimeView->selectedIndex() : 0;
        // Puts back the time part that readAnswered cuts off, so choosing day-first sends
        // "DD/MM/YYYY hh:mm:ss". The edit is made in the last read attributes, which go out
        // together as "attr".
        _osdMuDic["timeFormat"] = PlistValue(realArray()[size_t(index)] + " hh:mm:ss");
        _alertView = nullptr;
        return sendSet("chnosd_set_param",
                       {{"channelid", PlistValue(static_cast<long long>(_deviceModel ? _deviceModel->remoteChannel() : 0))},
                        {"attr", PlistValue(_osdMuDic)}});
    }
    // Only the alert is let go here. _picker stays until pickedTime, since its answer is still to
    // come.
    _alertView = nullptr;
    // The picker answers through its block.
    NSNotificationCenter::defaultCenter()->postNotificationName(tag == kDateAlert ? "setDateFormat" : "setTimeFormat");
}

// Takes the picked half of "date time" and fills the other half from what the page shows, so
// choosing a date keeps the shown time and the reverse. Both halves are needed because "tminfo" is
// sent with all six numbers.
void QZCSecondTimingViewController::pickedTime(NSInteger tag, const std::string& dateTimeStr) {
    _picker = nullptr;
    const auto halves = split(dateTimeStr, ' ');
    // An answer that is not one date and one time separated by a single space is dropped, and
    // nothing is sent.
    if (halves.size() != 2) return;
    std::vector<std::string> date, time;
    if (tag == kDateAlert) {
        date = split(halves[0], '-');
        time = split(shownTime(), ':');
    } else {
        time = split(halves[1], ':');
        // The shown date follows the device's format, so it must be read with that format to tell
        // day from month.
        const auto parts = getFormatDate(shownDate(), _timeFormat);
        if (!parts) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
        date = {(*parts)[0], (*parts)[1], (*parts)[2]};
    }
    // The count is checked before the parts are indexed, and each part must be digits before
    // std::stoll runs, as it throws on other text.
    if (date.size() != 3 || time.size() != 3) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
    for (const auto* list : {&date, &time})
        for (const auto& part : *list)
            if (!isNumber(part)) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("tvm_modify_fail", ""));
    // The numbers lose their padding on the way: "07" is sent as 7.
    const auto number = [](const std::string& text) { return PlistValue(static_cast<long long>(std::stoll(text))); };
    (*_timeMuDic)["tminfo"] = PlistValue(NSDictionary{{"year", number(date[0])}, {"month", number(date[1])}, {"day", number(date[2])},
                                                      {"hour", number(time[0])}, {"min", number(time[1])}, {"sec", number(time[2])}});
    // The whole reading is sent with only "tminfo" replaced, so the device's zone goes with the
    // new time.
    sendSet("dev_stime", *_timeMuDic);
}

// Shows the accepted zone at once, then reads the clock, since the date and time shown still
// belong to the former zone.
void QZCSecondTimingViewController::transmitZoneIndex(const std::string& zone) {
    _timeZone = zone;
    if (_timeZoneLabel) _timeZoneLabel->setText(zone);
    read("dev_gtime", PlistValue(""));
}

// ---- The table ----

NSInteger QZCSecondTimingViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    // With network time on, the date and time rows are left out, so they cannot be tapped. The
    // second section keeps its two rows.
    if (section == 0) return _isNetTiming ? 1 : 3;
    return 2;
}

CGFloat QZCSecondTimingViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // The switch row is 48 high and rows with a hint are 72. The frames in cellForRowAtIndexPath
    // and valueRow repeat these numbers and must change with them.
    return indexPath.section == 0 && indexPath.row == 0 ? 48 : 72;
}

UIView::Ptr QZCSecondTimingViewController::viewForFooterInSection(UITableView& tableView, NSInteger) {
    auto footer = UIView::viewWithFrame(CGRectMake(0, 0, tableView.bounds().size.width, 10));
    footer->setBackgroundColor(timingRgb(245, 245, 245));
    return footer;
}

// The first row of the first section has no action here; its switch reports through checkBtn.
void QZCSecondTimingViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 1) return showPicker(kDateAlert);
    if (indexPath.section == 0 && indexPath.row == 2) return showPicker(kTimeAlert);
    if (indexPath.section == 1 && indexPath.row == 0) return openZoneList();
    if (indexPath.section == 1 && indexPath.row == 1) return showFormatAlert();
}

// Places the parts from the right edge: at a width of 375 the arrow starts at 348 and the value
// runs from 220 to 340, while the title ends at 220. The title comes in already localised, the
// hint as a key. The value label is returned so that its text can be changed without a redraw.
UILabel::Ptr QZCSecondTimingViewController::valueRow(const UITableViewCell::Ptr& cell, CGFloat width, const char* title,
                                                     const char* hint, const std::string& value) {
    auto titleLabel = NSNew<UILabel>();
    titleLabel->setFrame(CGRectMake(15, 14, width - 170, 22));
    titleLabel->setFont(UIFont::systemFontOfSize(16));
    titleLabel->setTextColor(timingRgb(25, 31, 37));
    titleLabel->setText(title);
    cell->contentView()->addSubview(titleLabel);
    auto hintLabel = NSNew<UILabel>();
    hintLabel->setFrame(CGRectMake(15, 40, width - 170, 18));
    hintLabel->setFont(UIFont::systemFontOfSize(14));
    hintLabel->setTextColor(UIColor::colorWithWhite(0.6, 1));
    hintLabel->setText(NSLocalizedString(hint, ""));
    cell->contentView()->addSubview(hintLabel);
    auto arrow = NSNew<UIImageView>();
    arrow->setImage(UIImage::imageNamed("home_enter"));
    arrow->setFrame(CGRectMake(width - 15 - 12, (72 - 12) / 2.0, 12, 12));
    cell->contentView()->addSubview(arrow);
    auto valueLabel = NSNew<UILabel>();
    valueLabel->setFrame(CGRectMake(width - 15 - 12 - 8 - 120, 0, 120, 72));
    valueLabel->setFont(UIFont::systemFontOfSize(14));
    valueLabel->setTextColor(UIColor::colorWithWhite(0.6, 1));
    valueLabel->setTextAlignment(NSTextAlignmentRight);
    valueLabel->setText(value);
    cell->contentView()->addSubview(valueLabel);
    return valueLabel;
}

UITableViewCell::Ptr QZCSecondTimingViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("cellIndentifiy", indexPath);
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // Reused cells still hold the views of their former row, which would show through the new
    // ones. The list is taken before the loop because removing a view changes the cell's own list.
    const auto previous = cell->contentView()->subviews();
    for (const auto& old : previous) old->removeFromSuperview();
    const CGFloat width = tableView.bounds().size.width;
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto title = NSNew<UILabel>();
        title->setFrame(CGRectMake(15, 0, width - 90, 48));
        title->setFont(UIFont::systemFontOfSize(16));
        title->setTextColor(timingRgb(25, 31, 37));
        title->setText(_arrayList[0]);
        cell->contentView()->addSubview(title);
        // A new switch is made whenever this row is drawn, and _btn follows it, so checkBtn reads
        // the one on screen.
        _btn = NSNew<UISwitch>();
        _btn->setFrame(CGRectMake(width - 53, (48 - 23) / 2.0, 38, 23));
        _btn->setTransform(CGAffineTransformMakeScale(0.75, 0.75));
        _btn->setOnTintColor(UIColorExtension::colorWithHexString("#46B2FF"));
        _btn->setOn(_isNetTiming);
        _btn->setAccessibilityIdentifier("networkTimeSwitch");
        // The page holds the switch and the switch holds its handler, so a strong reference to the
        // page would form a cycle.
        auto weak = NSWeak<QZCSecondTimingViewController>(this);
        _btn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->checkBtn();
        }, UIControlEventValueChanged, "checkBtn:");
        cell->contentView()->addSubview(_btn);
        return cell;
    }
    if (indexPath.section == 0) {
        if (indexPath.row == 1) _dateLabel = valueRow(cell, width, _arrayList[1].c_str(), "devset_dev_date_tip", shownDate());
        else _timeLabel = valueRow(cell, width, _arrayList[2].c_str(), "devset_dev_nowtime_hint", shownTime());
        return cell;
    }
    if (indexPath.row == 0) {
        // The default is stored as well as shown, so a zone list opened before the clock is read
        // ticks the same zone.
        if (_timeZone.empty()) _timeZone = "UTC+08:00";
        _timeZoneLabel = valueRow(cell, width, _secondArrayList[0].c_str(), "devset_dev_nowtime_timeZone", _timeZone);
    } else {
        // Here the default is only shown: _timeFormat stays empty, and the format alert then has
        // nothing selected.
        _dateFormat = valueRow(cell, width, _secondArrayList[1].c_str(), "devset_dev_timeformat_hint",
                               _timeFormat.empty() ? "YYYY-MM-DD" : _timeFormat);
    }
    return cell;
}
