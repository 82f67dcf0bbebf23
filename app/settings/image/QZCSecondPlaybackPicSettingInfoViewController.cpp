/*
 * Edits one task of a snapshot list in a four-row table: a switch, a start, an end and an
 * interval. The page works on its own copy of the list and draws its rows from it, so an accepted
 * edit writes the copy and reloads the table. Start, end and interval come from dialogs whose
 * confirm button leads back into the page, where the value is checked against the rest of the task
 * before it is stored. Save checks the task again, hands the copied list to the delegate and pops
 * the page.
 */
#include "settings/image/QZCSecondPlaybackPicSettingInfoViewController.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDateFormatter.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "common/hud/STProgressHUD.h"
#include "settings/image/QZCSecondPlaybackPicSettingViewController.h"
#include "settings/general/SADeviceSetTable.h"

namespace {

// The last row number; it also bounds the lookup in kRowTitles, so the two have to change
// together.
constexpr NSInteger kIntervalRow = 3;
constexpr NSUInteger kIntervalLength = 4;
constexpr long long kLongestIntervalMinutes = 60;

CGFloat editorUnit() { return QZCSecondPlaybackPicSettingViewController::designUnit(); }

UIColor::Ptr editorRgb(int red, int green, int blue) { return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1); }

void showEditorText(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

std::string twoDigits(const PlistValue& value) { return QZCSecondPlaybackPicSettingViewController::changeLowTen(value); }

// "hh:mm" of a time object.
std::string clockText(const PlistValue& time) { return twoDigits(time["hour"]) + ":" + twoDigits(time["min"]); }

// "-1:-1" as the device reports it, "0:0" as this page empties it.
bool timeUnset(const PlistValue& time) {
    // A field with no text comes back from twoDigits as a lone "0", while a real zero becomes
    // "00". So a true midnight reads "00:00" and counts as set.
    const std::string text = clockText(time);
    return text == "-1:-1" || text == "0:0";
}

// The hour and minute written one after the other, as given: empty for a time this page emptied.
std::string rawClock(const PlistValue& time) {
    // Adds no padding, unlike clockText, so pickedTime can see from an empty string that there is
    // no other end to compare with.
    const auto raw = [](const PlistValue& value) { return value.isNull() ? std::string() : value.stringValue(); };
    return raw(time["hour"]) + raw(time["min"]);
}

const char* const kRowTitles[] = {"second_setting_pic_status", "second_setting_pic_start", "second_setting_pic_end",
                                  "second_setting_pic_interval"};

}  // namespace

// Works on text and number fields alike, and a cleared time counts as 0. For 08:30 with second 59
// the result is 8 * 3600 + 30 * 60 + 59 = 30659.
long long QZCSecondPlaybackPicSettingInfoViewController::secondsOfDay(const PlistValue& time, int second) {
    return NSString::longLongValue(twoDigits(time["hour"])) * 3600 + NSString::longLongValue(twoDigits(time["min"])) * 60 + second;
}

// The window test is needed on top of the two unset tests: 00:00 alone is a valid time, so
// midnight to midnight would otherwise pass as set.
bool QZCSecondPlaybackPicSettingInfoViewController::timesSet(const PlistValue& task) {
    return !timeUnset(task["time_start"]) && !timeUnset(task["time_end"]) &&
           QZCSecondPlaybackPicSettingViewController::windowText(task) != "00:00-00:00";
}

const PlistValue& QZCSecondPlaybackPicSettingInfoViewController::editedTask() const {
    if (_index < 0 || size_t(_index) >= _saveSnapArr.size()) return PlistValue::null();
    return _saveSnapArr[size_t(_index)];
}

// Has no bounds check: call it only after editedTask().isDictionary() has held, or the index may
// lie outside the array.
PlistValue& QZCSecondPlaybackPicSettingInfoViewController::edited() { return _saveSnapArr[size_t(_index)]; }

void QZCSecondPlaybackPicSettingInfoViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("second_setting_pic", ""));
    view()->setBackgroundColor(UIColor::whiteColor());
    // Values are copied whole: the list page's tasks stay as they are until Save.
    _saveSnapArr = _snapArr;
    // A window that is unset, or runs from midnight to midnight, is cleared to empty strings. Left
    // at 00:00, the end would block the first start picked: 08:00 reads as 80000, which is not
    // below 0, and pickedTime would refuse it. Once cleared, rawClock is empty and that comparison
    // is skipped.
    if (editedTask().isDictionary()) {
        const std::string window = QZCSecondPlaybackPicSettingViewController::windowText(editedTask());
        if (window == "00:00-00:00" || window == "-1:-1--1:-1")
            for (const char* time : {"time_start", "time_end"}) {
                PlistValue& value = edited()[time];
                for (const char* field : {"hour", "min", "sec"}) value[field] = PlistValue(std::string());
            }
    }
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setBackgroundColor(editorRgb(245, 245, 245));
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    // rowFrame dequeues cells under this same identifier, and UIKit raises an exception when
    // nothing is registered for it.
    _tableView->registerClass<UITableViewCell>("secondDetail");
    auto self = std::static_pointer_cast<QZCSecondPlaybackPicSettingInfoViewController>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    // The page's navigation item holds the button, so the closure captures the page weakly; a
    // strong capture would form an ownership cycle.
    navigationItem()->setRightBarButtonItem(SADeviceSetTable::saveBarItem(
        [weak = NSWeak<QZCSecondPlaybackPicSettingInfoViewController>(this)] {
            if (auto page = weak.lock()) page->saveButtonClick();
        },
        "saveButtonClick:"));
}

void QZCSecondPlaybackPicSettingInfoViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    if (_alertView) _alertView->hide();
}

void QZCSecondPlaybackPicSettingInfoViewController::replaceAlert(QZAlertView::Ptr alert) {
    // Keeps one dialog up at a time: the former one is hidden before its pointer is replaced.
    if (_alertView && _alertView != alert) _alertView->hide();
    _alertView = std::move(alert);
}

// Flips the task's switch in the copy; the delegate hears of it only at Save. The write has to
// come before reloadData, because the reload builds a new button and sets it from bEnable.
void QZCSecondPlaybackPicSettingInfoViewController::saveBtnClick() {
    if (!editedTask().isDictionary()) return;
    const bool on = !editedTask()["bEnable"].boolValue();
    if (_switchButton) _switchButton->setSelected(on);
    edited()["bEnable"] = PlistValue(on);
    _tableView->reloadData();
}

// ---- The time dialog ----

void QZCSecondPlaybackPicSettingInfoViewController::showTimeView() {
    if (!editedTask().isDictionary()) return;
    const PlistValue& time = editedTask()[_timeOperationType == 1 ? "time_start" : "time_end"];
    auto dayFormatter = NSNew<NSDateFormatter>();
    dayFormatter->setDateFormat("yyyy-MM-dd");
    auto momentFormatter = NSNew<NSDateFormatter>();
    momentFormatter->setDateFormat("yyyy-MM-dd HH:mm:ss");
    // An unset time has no usable clock, so the picker opens at midnight. It takes a full moment,
    // hence today's date in front; a string that does not parse falls back to the present moment.
    const std::string clock = timeUnset(time) ? "00:00" : clockText(time);
    const NSDate now = NSDate::date();
    const NSDate moment = momentFormatter->dateFromString(dayFormatter->stringFromDate(now) + " " + clock + ":00").value_or(now);

    _dateTimePickerView = NSNew<HcdDateTimePickerView>();
    _dateTimePickerView->initWithDatePickerMode(3, moment);
    _dateTimePickerView->setFrame(CGRectMake(0, 0, HcdDateTimePickerView::pickerWidth, HcdDateTimePickerView::pickerHeight));
    _dateTimePickerView->showHcdDateTimePicker(CGRectMake(0, 0, HcdDateTimePickerView::pickerWidth, HcdDateTimePickerView::pickerHeight));
    auto weak = NSWeak<QZCSecondPlaybackPicSettingInfoViewController>(this);
    // The page owns the picker and the picker keeps this callback, so the page is captured weakly
    // here too.
    _dateTimePickerView->setClickedOkBtn([weak](const std::string& dateTimeStr) {
        if (auto page = weak.lock()) page->pickedTime(dateTimeStr);
    });
    auto alert = NSNew<QZAlertView>();
    auto self = std::static_pointer_cast<QZCSecondPlaybackPicSettingInfoViewController>(shared_from_this());
    alert->initWithCustomStyle(4, 1, NSLocalizedString(_timeOperationType == 1 ? "second_setting_pic_start" : "second_setting_pic_end", ""),
                               _dateTimePickerView, self, NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    alert->setTag(timeAlertTag);
    replaceAlert(alert);
    alert->show(self);
}

// Tests a picked time against the other end of the window and the stored interval; a refusal shows
// a message and leaves the task unchanged.
void QZCSecondPlaybackPicSettingInfoViewController::pickedTime(const std::string& dateTimeStr) {
    if (!editedTask().isDictionary() || (_timeOperationType != 1 && _timeOperationType != 2)) return;
    const size_t blank = dateTimeStr.find(' ');
    if (blank == std::string::npos) return;
    const std::string t = dateTimeStr.substr(blank + 1);
    std::string digits;
    for (char c : t)
        if (c != ':') digits += c;
    // With the colons removed, a time compares as one number: "08:30:00" becomes 83000.
    const long long p = NSString::longLongValue(digits);
    // The size test keeps substr(3, 2) from throwing on a short string, whose minute is then 0.
    const long long hour = NSString::longLongValue(t.substr(0, 2)), minute = NSString::longLongValue(t.size() >= 5 ? t.substr(3, 2) : "");
    const long long picked = hour * 3600 + minute * 60;
    const long long interval = editedTask()["interval"].integerValue();
    const PlistValue& start = editedTask()["time_start"];
    const PlistValue& end = editedTask()["time_end"];
    if (_timeOperationType == 1) {
        if (!rawClock(end).empty()) {
            // The start must lie in an earlier minute than the end: for an end of 08:30 the bound
            // is 83000, so 08:30 is refused and 08:29, as 82900, passes. The padding matters,
            // since 9:05 has to read 090500 and not 9500.
            if (p >= NSString::longLongValue(twoDigits(end["hour"]) + twoDigits(end["min"]) + "00"))
                return showEditorText("second_setting_pic_tip_1");
            // The end counts through its last second. From 08:30 to 09:00 this gives 32459 - 30600
            // = 1859, so an interval of 1800 fits and one of 1860 does not.
            if (secondsOfDay(end, 59) - picked < interval) return showEditorText("second_setting_pic_tip_3");
        }
    } else if (!rawClock(start).empty()) {
        // The bound is the last second of the start's minute: for a start of 08:30 it is 83059, so
        // 08:30:00 is refused and 08:31:00, as 83100, passes.
        if (p <= NSString::longLongValue(twoDigits(start["hour"]) + twoDigits(start["min"]) + "59"))
            return showEditorText("second_setting_pic_tip_1");
        if (picked - secondsOfDay(start, 0) < interval) return showEditorText("second_setting_pic_tip_3");
    }
    // The picked seconds are dropped, so a stored time falls on a whole minute. The write stays
    // last because start and end refer into the task it changes.
    edited()[_timeOperationType == 1 ? "time_start" : "time_end"] =
        PlistValue::dictionary({{"hour", hour}, {"min", minute}, {"sec", 0LL}});
    _tableView->reloadData();
}

// ---- The interval dialog ----

void QZCSecondPlaybackPicSettingInfoViewController::showAlertContentString(const std::string& text, NSInteger row,
                                                                          const std::optional<std::string>& message) {
    auto custom = UIView::viewWithFrame(CGRectMake(0, 0, 280, 100));
    // A new field is made for each opening, and the member follows the latest one, which is where
    // intervalConfirmed reads the typed text.
    _contentTextField = NSNew<UITextField>();
    _contentTextField->setFrame(CGRectMake(20, 30, 240, 40));
    _contentTextField->setFont(UIFont::systemFontOfSize(15));
    _contentTextField->setKeyboardType(UIKeyboardTypeNumberPad);
    _contentTextField->setBackgroundColor(editorRgb(248, 248, 250));
    _contentTextField->setTextColor(editorRgb(112, 112, 130));
    _contentTextField->setTag(row);
    _contentTextField->setDelegate(std::static_pointer_cast<QZCSecondPlaybackPicSettingInfoViewController>(shared_from_this()));
    _contentTextField->setText(text);
    _contentTextField->setAccessibilityIdentifier("snapIntervalField");
    custom->addSubview(_contentTextField);
    const bool shown = message && !message->empty();
    _tipIcon = NSNew<UIImageView>();
    _tipIcon->setImage(UIImage::imageNamed("tip_Icon.png"));
    _tipIcon->setFrame(CGRectMake(20, 77, 13, 13));
    _tipIcon->setHidden(!shown);
    custom->addSubview(_tipIcon);
    _tipLabel = NSNew<UILabel>();
    _tipLabel->setFrame(CGRectMake(38, 72, 222, 24));
    _tipLabel->setFont(UIFont::systemFontOfSize(11));
    _tipLabel->setTextColor(UIColor::lightGrayColor());
    _tipLabel->setNumberOfLines(0);
    _tipLabel->setText(shown ? *message : std::string());
    _tipLabel->setHidden(!shown);
    custom->addSubview(_tipLabel);

    auto alert = NSNew<QZAlertView>();
    auto self = std::static_pointer_cast<QZCSecondPlaybackPicSettingInfoViewController>(shared_from_this());
    alert->initWithCustomStyle(4, 1, NSLocalizedString("second_modificateIP_Modificate", "") + NSLocalizedString("second_setting_pic_interval", ""),
                               custom, self, NSLocalizedString("cancel", ""), NSLocalizedString("sure", ""));
    alert->setTag(intervalAlertTag);
    replaceAlert(alert);
    alert->show(self);
}

void QZCSecondPlaybackPicSettingInfoViewController::intervalConfirmed() {
    if (!editedTask().isDictionary() || !_contentTextField) return;
    const std::string text = _contentTextField->text();
    const long long minutes = NSString::longLongValue(text);
    const char* refusal = nullptr;
    // The range is tested before the window. From 08:00 to 08:30 there are 1800 seconds, so 30
    // minutes fit exactly and 31, as 1860, are refused. Text that holds no number reads as 0 and
    // fails the lower bound.
    if (minutes < 1 || minutes > kLongestIntervalMinutes)
        refusal = "second_setting_pic_tip_4";
    else if (secondsOfDay(editedTask()["time_end"], 0) - secondsOfDay(editedTask()["time_start"], 0) < minutes * 60)
        refusal = "second_setting_pic_tip_3";
    if (refusal) {
        // Opened again, holding the refused number, once the pressed dialog has gone.
        auto weak = NSWeak<QZCSecondPlaybackPicSettingInfoViewController>(this);
        const std::string message = NSLocalizedString(refusal, "");
        dispatch_async(dispatch_get_main_queue(), [weak, text, message] {
            if (auto page = weak.lock()) page->showAlertContentString(text, kIntervalRow, message);
        });
        return;
    }
    // Both are needed: saveButtonClick checks the confirmed minutes, while the table and
    // pickedTime use the stored seconds.
    _confirmedMinutes = minutes;
    edited()["interval"] = PlistValue(minutes * 60);
    _tableView->reloadData();
}

// Acts on index 1, the confirm button. The interval is read straight from its field, whereas a
// time is written by pickedTime, through the callback set on the picker.
void QZCSecondPlaybackPicSettingInfoViewController::alertView(QZAlertView& alertView, NSInteger buttonIndex) {
    if (buttonIndex != 1) return;
    if (alertView.tag() == timeAlertTag) {
        if (_dateTimePickerView) _dateTimePickerView->setDateFormat();
        return;
    }
    if (alertView.tag() == intervalAlertTag) intervalConfirmed();
}

bool QZCSecondPlaybackPicSettingInfoViewController::shouldChangeCharactersInRange(UITextField& textField, NSRange range,
                                                                                const std::string& replacement) {
    // Deletions pass at once. Other edits are left to the field while the outcome stays below four
    // characters; at the limit a single character is added here and the text cut to four, so "123"
    // and "4" give "1234" and a further "5" changes nothing. Longer insertions that reach the
    // limit are refused whole.
    if (replacement.empty()) return true;
    const std::string text = textField.text();
    const NSUInteger length = NSString::length(text), added = NSString::length(replacement);
    // Clamped because the lengths are unsigned: a range longer than the text would make the
    // subtraction below wrap.
    const NSUInteger removed = std::min<NSUInteger>(range.length, length);
    if (length - removed + added < kIntervalLength) return true;
    // The cut cannot run past the end, since one added character reaches the limit only when the
    // text already has three. False follows because the text is already in place.
    if (added == 1) textField.setText(NSString::substringToIndex(text + replacement, kIntervalLength));
    return false;
}

bool QZCSecondPlaybackPicSettingInfoViewController::textFieldShouldBeginEditing(UITextField&) {
    if (_tipIcon) _tipIcon->setHidden(true);
    if (_tipLabel) _tipLabel->setHidden(true);
    return true;
}

// ---- Save ----

void QZCSecondPlaybackPicSettingInfoViewController::saveButtonClick() {
    const PlistValue& task = editedTask();
    if (!task.isDictionary()) return;
    if (task["interval"].integerValue() < 1) return showEditorText("second_setting_pic_tip_4");
    if (_confirmedMinutes > kLongestIntervalMinutes) return showEditorText("second_setting_pic_tip_4");
    if (!timesSet(task)) return showEditorText("second_setting_pic_tip_2");
    // Until an interval is confirmed the right side is 0, so this refuses only an end before the
    // start. After 10 minutes are confirmed, a window under 600 seconds is refused.
    if (secondsOfDay(task["time_end"], 0) - secondsOfDay(task["time_start"], 0) < _confirmedMinutes * 60)
        return showEditorText("second_setting_pic_tip_3");
    // The list is handed over before the pop. The delegate is held weakly; if it is gone, the page
    // still closes and nothing is passed on.
    if (auto delegate = _delegate.lock()) delegate->QZCSecondPlaybackPicSettingWithSnapArr(_saveSnapArr);
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(false);
}

// ---- The table ----

CGFloat QZCSecondPlaybackPicSettingInfoViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath&) {
    return QZCSecondPlaybackPicSettingViewController::rowHeight();
}

CGFloat QZCSecondPlaybackPicSettingInfoViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    return QZCSecondPlaybackPicSettingViewController::headerHeight(section);
}

UIView::Ptr QZCSecondPlaybackPicSettingInfoViewController::viewForHeaderInSection(UITableView& tableView, NSInteger section) {
    return QZCSecondPlaybackPicSettingViewController::headerView(tableView.bounds().size.width, section);
}

UITableViewCell::Ptr QZCSecondPlaybackPicSettingInfoViewController::cellForRowAtIndexPath(UITableView& tableView,
                                                                                         const NSIndexPath& indexPath) {
    // Each section has one row, so the sum is simply the section number, 0 to 3.
    const NSInteger row = indexPath.section + indexPath.row;
    const bool known = row >= 0 && row <= kIntervalRow;
    const auto frame = QZCSecondPlaybackPicSettingViewController::rowFrame(
        tableView, indexPath, known ? NSLocalizedString(kRowTitles[row], "") : std::string(), known && row != 0);
    if (!known) return frame.cell;
    const PlistValue& task = editedTask();
    const CGFloat unit = editorUnit(), height = QZCSecondPlaybackPicSettingViewController::rowHeight(),
                  width = tableView.bounds().size.width;

    if (row == 0) {
        // Made anew whenever row 0 is drawn, as rowFrame strips the cell; the member follows the
        // newest button.
        _switchButton = UIButton::buttonWithType(UIButtonTypeCustom);
        _switchButton->setFrame(CGRectMake(width - 45 - unit * 30, (height - 23) / 2, 38, 23));
        _switchButton->setBackgroundImage(UIImage::imageNamed("device_off"), UIControlStateNormal);
        _switchButton->setBackgroundImage(UIImage::imageNamed("device_on"), UIControlStateSelected);
        _switchButton->setSelected(task["bEnable"].boolValue());
        _switchButton->setAccessibilityIdentifier("snapTaskSwitch");
        auto weak = NSWeak<QZCSecondPlaybackPicSettingInfoViewController>(this);
        _switchButton->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto page = weak.lock()) page->saveBtnClick();
        }, UIControlEventTouchUpInside, "saveBtnClick:");
        frame.cell->contentView()->addSubview(_switchButton);
        return frame.cell;
    }

    auto value = NSNew<UILabel>();
    value->setFont(UIFont::systemFontOfSize(14));
    value->setTextColor(editorRgb(112, 112, 130));
    value->setTextAlignment(NSTextAlignmentRight);
    value->setTag(1000 + row);
    // The arrow can be read here because rowFrame makes one for known rows other than 0, and row 0
    // has already returned.
    const CGFloat right = CGRectGetMinX(frame.arrow->frame()) - unit * 20, left = CGRectGetMaxX(frame.title->frame()) + unit * 20;
    value->setFrame(CGRectMake(left, 0, std::max<CGFloat>(0, right - left), height));
    if (row == kIntervalRow) {
        // The division drops the remainder: 90 seconds show as 1 minute.
        value->setText(NSString::stringWithFormat("%d%@", int(task["interval"].integerValue() / 60), NSLocalizedString("minute", "")));
    } else {
        const PlistValue& time = task[row == 1 ? "time_start" : "time_end"];
        value->setText(timeUnset(time) ? std::string() : clockText(time));
    }
    frame.cell->contentView()->addSubview(value);
    return frame.cell;
}

void QZCSecondPlaybackPicSettingInfoViewController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const NSInteger row = indexPath.section + indexPath.row;
    if (row == 1 || row == 2) {
        // Set before the dialog opens, as showTimeView and pickedTime read it to choose which end
        // of the window they work on.
        _timeOperationType = int(row);
        return showTimeView();
    }
    if (row != kIntervalRow) return;
    // intervalConfirmed measures the number against the window, so both times must be set before
    // its dialog opens.
    if (!timesSet(editedTask())) return showEditorText("second_setting_pic_tip_2");
    showAlertContentString(NSString::stringWithFormat("%d", int(editedTask()["interval"].integerValue() / 60)), kIntervalRow, std::nullopt);
}
