/*
 * Runs the page that sets a device's clock: network time, date, time, zone and date format. The
 * rows are rebuilt from the page's members, and a change is shown at once and then sent. What was
 * asked for is kept in _expectedNetTime and _expectedFormat until the device's basic information
 * arrives or the guard timer runs out; confirm then keeps the change or puts back a state that can
 * be vouched for. The zone is handled by a list page of its own, which reports back through
 * callbacks. The page makes itself the receiver of replies again before it sends a change.
 */
#include "settings/SAAdjustTimeController.h"

#include <algorithm>
#include <charconv>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UISwitch.h"
#include "UIKit/UIWindow.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "common/pickers/SAHDateTimePickerView.h"
#include "common/tools/XQFastMethod.h"
#include "home/scene/SASceneReply.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "settings/SAOneReplyOnMain.h"
#include "settings/SATiemAreaSettingController.h"
#include "settings/storage/SAOneRecordTypeView.h"

namespace {

constexpr const char* kClockSwitchCell = "SwitchListCell";
// Passed to the network-time packet by the design; not part of the packet.
constexpr int kClockNetTimeDeviceType = 1024;

// Keeps empty parts: an empty text gives one empty part, and two blanks in a row give an empty
// part between them. The callers check the number of parts and so turn down malformed text.
std::vector<std::string> clockSplit(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t from = 0;
    while (true) {
        const size_t at = text.find(separator, from);
        parts.push_back(text.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) return parts;
        from = at + 1;
    }
}

// The two halves of a "date time" text, nothing when it is not two.
std::optional<std::pair<std::string, std::string>> clockHalves(const std::string& text) {
    const auto parts = clockSplit(text, ' ');
    if (parts.size() != 2) return std::nullopt;
    return std::make_pair(parts[0], parts[1]);
}

// The format name of the device's "timeFormat" ("YYYY-MM-DD hh:mm:ss"): the first of exactly two parts.
std::string clockFormatOfDevice(const std::string& timeFormat) {
    // Any other shape gives an empty name, which is in no list of formats, so confirm takes it as
    // a format the device did not accept.
    const auto both = clockHalves(timeFormat);
    return both ? both->first : std::string();
}

SAListBaseItem::Ptr clockRow(const char* title, const std::string& value, SAListBaseItem::ListItemHandler handler = nullptr) {
    auto item = NSNew<SAListBaseItem>();
    item->initWithTitle(NSLocalizedString(title, ""), value, std::move(handler));
    item->rowHeight = 60;
    return item;
}

}  // namespace

SAAdjustTimeController::~SAAdjustTimeController() {
    // The run loop holds a scheduled timer too, so dropping the page's pointer alone would not
    // stop it.
    if (_timer) _timer->invalidate();
}

const std::vector<std::string>& SAAdjustTimeController::formatNames() {
    // The order matters beyond the pop-up: a name's position is the number sent in front of the
    // clock text, so moving an entry changes what the device is told.
    static const std::vector<std::string> names{"MM/DD/YYYY", "YYYY-MM-DD", "DD/MM/YYYY"};
    return names;
}

std::optional<int> SAAdjustTimeController::formatIndex(const std::string& name) {
    const auto& names = formatNames();
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end()) return std::nullopt;
    return int(found - names.begin());
}

// Rearranges the text without checking that the date exists: "2024-03-05 10:20:30" in "DD/MM/YYYY"
// gives "05/03/2024 10:20:30". An unknown format, or a date that is not three parts joined by
// dashes, gives an empty text, which the callers read as failure.
std::string SAAdjustTimeController::dateInFormat(const std::string& dateTime, const std::string& format) {
    const auto index = formatIndex(format);
    if (!index || dateTime.empty() || dateTime.find('-') == std::string::npos) return {};
    const size_t blank = dateTime.find(' ');
    const std::string date = dateTime.substr(0, blank);
    // A date without a time is allowed; the result then ends in a blank, so it still splits into
    // two halves, the second one empty.
    const std::string time = blank == std::string::npos ? std::string() : dateTime.substr(blank + 1);
    const auto ymd = clockSplit(date, '-');
    if (ymd.size() != 3) return {};
    const std::string &year = ymd[0], &month = ymd[1], &day = ymd[2];
    switch (*index) {
    case 0: return month + "/" + day + "/" + year + " " + time;
    case 1: return year + "-" + month + "-" + day + " " + time;
    default: return day + "/" + month + "/" + year + " " + time;
    }
}

// Rows run from +12 at 0 down to -12 at 24: "+8" is row 4 and "-5" is row 17. Text that is not a
// whole number throughout, such as "5:30", has no row.
std::optional<int> SAAdjustTimeController::zoneRow(const std::string& zone) {
    std::string_view digits = zone;
    // from_chars takes a minus sign but no plus, so the plus is removed first.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    int hours = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), hours);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() || hours < -12 || hours > 12)
        return std::nullopt;
    return 12 - hours;
}

std::vector<std::string> SAAdjustTimeController::zoneTexts() {
    std::vector<std::string> texts;
    // The keys count from 1 and the rows from 0: row 4, zone +8, is "HomeTimeZone_5".
    for (int n = 1; n <= zoneCount; ++n) texts.push_back(NSLocalizedString("HomeTimeZone_" + std::to_string(n), ""));
    return texts;
}

void SAAdjustTimeController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("device_video_timing", ""));
    // Filled before addTableviewData runs, which picks the zone's text from it by row.
    _timeAreaArray = zoneTexts();
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    _itemTableView = UITableView::tableViewWithFrame(
        CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - SASceneReply::barsHeight())), UITableViewStyleGrouped);
    _itemTableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _itemTableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _itemTableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _itemTableView->setRowHeight(60);
    _itemTableView->setSectionHeaderHeight(10);
    _itemTableView->setSectionFooterHeight(0.01);
    _itemTableView->registerClass<SAListRightSwitchCell>(kClockSwitchCell);
    _itemTableView->registerClass<SAListCell>(SAListCell::reuseIdentifier);
    // Works only while a shared pointer owns the page, so none of this can move into a
    // constructor.
    auto self = std::static_pointer_cast<SAAdjustTimeController>(shared_from_this());
    _itemTableView->setDataSource(self);
    _itemTableView->setDelegate(self);
    view()->addSubview(_itemTableView);
    addTableviewData();
    takeReceiver();
}

// Called again before a change is sent, so that its reply comes here even if another receiver was
// set in the meantime.
void SAAdjustTimeController::takeReceiver() {
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<SAAdjustTimeController>(shared_from_this()));
}

std::string SAAdjustTimeController::getDateByDateFormatterWithTimeStr(const std::string& dateTime,
                                                                     const std::string& format) {
    std::string text = dateInFormat(dateTime, format);
    // Besides returning the text, this keeps the format's number for sendClock. A text that is not
    // empty proves the format is in the list, so the index is there to read.
    if (!text.empty()) _timeFormatteIndex = *formatIndex(format);
    return text;
}

// Rebuilds both sections from the members. It also sets the chosen date and time back to the
// current time, so a caller that still needs the picked values must use them first.
void SAAdjustTimeController::addTableviewData() {
    _dataArray.clear();
    const std::string now = XQFastMethod::getCurrentTime();
    if (const auto both = clockHalves(now)) {
        _selectDate = both->first;
        _selecTimee = both->second;
    }
    const std::string shown = getDateByDateFormatterWithTimeStr(now, formatteStr);
    std::string dateValue = shown, timeValue;
    // In a format outside the list the shown text is empty and does not split, so the date and
    // time rows stay blank.
    if (const auto both = clockHalves(shown)) {
        dateValue = both->first;
        timeValue = both->second;
    }

    // A zone without a row is shown as the device gave it, and the list opens with nothing marked.
    std::string zoneValue = currenZoneStr;
    const auto zone = zoneRow(currenZoneStr);
    _zoneIndex = zone ? *zone : -1;
    if (zone) zoneValue = _timeAreaArray[size_t(*zone)];

    // The page owns the rows and the rows own their handlers; a strong pointer in a handler would
    // keep the page alive for good.
    auto weak = NSWeak(this);
    auto switchRow = clockRow("device_set_adjustnettime", "");
    switchRow->switchIsOn = switchIsOn;
    switchRow->cellIdentifier = kClockSwitchCell;
    std::vector<SAListBaseItem::Ptr> first{switchRow};
    // While network time is on, the switch is the section's only row. Code that reaches for rows 1
    // and 2 has to check the size first.
    if (!switchIsOn) {
        first.push_back(clockRow("device_set_date", dateValue, [weak](const SAListBaseItem::Ptr&) {
            if (auto page = weak.lock()) page->openDateTimePicker(0);
        }));
        first.push_back(clockRow("device_set_time", timeValue, [weak](const SAListBaseItem::Ptr&) {
            if (auto page = weak.lock()) page->openDateTimePicker(1);
        }));
    }
    std::vector<SAListBaseItem::Ptr> second{clockRow("device_set_timearea", zoneValue,
                                                 [weak](const SAListBaseItem::Ptr&) {
                                                     if (auto page = weak.lock()) page->openZoneList();
                                                 }),
                                             clockRow("device_set_dateformate", formatteStr, [weak](const SAListBaseItem::Ptr&) {
                                                 if (auto page = weak.lock()) page->openFormatView();
                                             })};
    _dataArray = {std::move(first), std::move(second)};
    if (_itemTableView) _itemTableView->reloadData();
}

std::vector<SAListBaseItem::Ptr> SAAdjustTimeController::addDateformatteData() const {
    std::vector<SAListBaseItem::Ptr> entries;
    for (size_t i = 0; i < formatNames().size(); ++i) {
        auto entry = NSNew<SAListBaseItem>();
        entry->initWithTitle(formatNames()[i], "");
        // The position in the list travels as text in ext; formatChosen goes by the title.
        entry->ext = std::to_string(i);
        entry->accessoryType = SAListBaseItem::AccessorySwitch;
        // If formatteStr is none of the names, no entry is marked, and the pop-up can come back
        // without a choice.
        entry->switchIsOn = formatNames()[i] == formatteStr;
        entries.push_back(entry);
    }
    return entries;
}

NSInteger SAAdjustTimeController::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (section < 0 || size_t(section) >= _dataArray.size()) return 0;
    return NSInteger(_dataArray[size_t(section)].size());
}

UITableViewCell::Ptr SAAdjustTimeController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto& rows = _dataArray[size_t(indexPath.section)];
    const auto& item = rows[size_t(indexPath.row)];
    // This position must match the switch row that addTableviewData puts first, because the cell
    // is cast to the switch class without a check.
    if (indexPath.section == 0 && indexPath.row == 0) {
        auto cell = std::static_pointer_cast<SAListRightSwitchCell>(tableView.dequeueReusableCellWithIdentifier(kClockSwitchCell, indexPath));
        cell->addDataWithModel(item);
        cell->controlSwitch()->setOn(switchIsOn);
        cell->controlSwitch()->setAccessibilityIdentifier("netTimeSwitch");
        cell->setDelegate(std::static_pointer_cast<SAAdjustTimeController>(shared_from_this()));
        return cell;
    }
    auto cell = std::static_pointer_cast<SAListCell>(tableView.dequeueReusableCellWithIdentifier(SAListCell::reuseIdentifier, indexPath));
    cell->loadItem(item, size_t(indexPath.row) + 1 == rows.size());
    return cell;
}

void SAAdjustTimeController::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    if (indexPath.section < 0 || size_t(indexPath.section) >= _dataArray.size()) return;
    const auto& rows = _dataArray[size_t(indexPath.section)];
    // The switch row does nothing when tapped; it reports through switchControlAction instead.
    if (indexPath.row < 0 || size_t(indexPath.row) >= rows.size() || (indexPath.section == 0 && indexPath.row == 0)) return;
    const auto item = rows[size_t(indexPath.row)];
    if (item->listItemHandler) item->listItemHandler(item);
}

void SAAdjustTimeController::switchControlAction(bool isOn) {
    // What to show when the device does not confirm: the last state it did not leave in doubt.
    if (!_expectedNetTime) _netTimeBefore = switchIsOn;
    switchIsOn = isOn;
    // Rebuilt before the device answers, so the date and time rows come or go with the switch at
    // once; confirm rebuilds again if the change did not hold.
    addTableviewData();
    STProgressHUD::show();
    creatTimer();
    takeReceiver();
    SAOneSendData::RemoteSetDeviceNetTimer(selectLocalChannel, kClockNetTimeDeviceType, isOn ? 1 : 0);
    // The device's answer to the switch tells nothing; its basic information says whether it took it.
    _expectedNetTime = isOn;
    // Asked for only after the expected state is noted, so that the reply is compared with it.
    SAOneSendData::sendRemoteGetBasicInfo(selectLocalChannel);
}

void SAAdjustTimeController::openDateTimePicker(int32_t mode) {
    auto picker = NSNew<SAHDateTimePickerView>();
    picker->initWithDatePickerMode(mode, std::nullopt);
    picker->setTitle(NSLocalizedString(mode == 0 ? "device_set_alertdate" : "device_set_alerttime", ""));
    auto weak = NSWeak(this);
    picker->setClickedOkBtn([weak](const std::string& value) {
        if (auto page = weak.lock()) page->dateTimePicked(value);
    });
    // A page that is not in a window falls back to the key window; without either, the picker is
    // not shown.
    UIView::Ptr window = view()->window();
    if (!window) window = UIApplication::sharedApplication()->keyWindow();
    if (!window) return;
    window->addSubview(picker);
    picker->showHcdDateTimePicker();
    _picker = picker;
}

void SAAdjustTimeController::dateTimePicked(const std::string& value) {
    auto& rows = _dataArray[0];
    // The dash tells the two kinds of value apart: "2024-03-05" is a date, "10:20:30" a time. The
    // part that was not picked keeps its last value, and both are sent together.
    if (value.find('-') != std::string::npos) {
        _selectDate = value;
        // The whole clock text is formatted and its first half taken, so the row shows the date as
        // the device will get it. A failure leaves the row blank.
        const auto shown = clockHalves(dateInFormat(value + " " + _selecTimee, formatteStr));
        if (rows.size() > 1) rows[1]->rightTitle = shown ? shown->first : std::string();
    } else {
        _selecTimee = value;
        if (rows.size() > 2) rows[2]->rightTitle = value;
    }
    // Kept only when no format is in doubt. If "YYYY-MM-DD" is chosen over "MM/DD/YYYY" and then
    // "DD/MM/YYYY" before an answer, the format to go back to is still "MM/DD/YYYY".
    if (!_expectedFormat) _formatBefore = formatteStr;
    sendClock(_selectDate + " " + _selecTimee, formatteStr);
    if (_itemTableView) _itemTableView->reloadData();
}

// The clock packet in the format; a format the device cannot be told sends nothing rather than "0:".
void SAAdjustTimeController::sendClock(const std::string& dateTime, const std::string& format) {
    // Comes first because it also sets _timeFormatteIndex, which is written into the packet below.
    const std::string written = getDateByDateFormatterWithTimeStr(dateTime, format);
    if (written.empty()) return;
    STProgressHUD::show();
    creatTimer();
    takeReceiver();
    _expectedFormat = format;
    // For 10:20:30 on 5 March 2024 in "YYYY-MM-DD" this sends "1:2024-03-05 10:20:30".
    SAOneSendData::RemoteSetDeviceTimerInfo(selectLocalChannel, std::to_string(_timeFormatteIndex) + ":" + written);
}

void SAAdjustTimeController::openFormatView() {
    // Only a weak pointer to the pop-up is kept, so one that is already gone needs no care, and
    // one still open is closed before the next appears.
    if (auto open = _formatteView.lock()) open->dismiss();
    auto popUp = NSNew<SAOneRecordTypeView>();
    popUp->init();
    popUp->titleLabel()->setText(NSLocalizedString("device_set_dateformate", ""));
    auto weak = NSWeak(this);
    popUp->setCallback([weak](const SAListBaseItem::Ptr& chosen) {
        if (auto page = weak.lock()) page->formatChosen(chosen);
    });
    popUp->show();
    popUp->loadStrArr(addDateformatteData());
    _formatteView = popUp;
}

void SAAdjustTimeController::formatChosen(const SAListBaseItem::Ptr& chosen) {
    // Nothing marked (the device's format is none of the names): the pop-up stays for a choice.
    if (!chosen) return;
    if (!_expectedFormat) _formatBefore = formatteStr;
    formatteStr = chosen->title;
    // Sent before addTableviewData, which would replace a picked date and time with the current
    // ones.
    sendClock(_selectDate + " " + _selecTimee, formatteStr);
    if (auto open = _formatteView.lock()) open->dismiss();
    addTableviewData();
}

void SAAdjustTimeController::openZoneList() {
    auto zones = NSNew<SATiemAreaSettingController>();
    zones->timeAreaArr = _timeAreaArray;
    zones->selectAreaIndex = _zoneIndex;
    zones->selectLocalChannel = selectLocalChannel;
    auto weak = NSWeak(this);
    zones->indexCallBack = [weak](NSInteger chosen) {
        if (auto page = weak.lock()) page->zoneConfirmed(chosen);
    };
    // The zone packet turns network time on as well: the switch follows what the device confirmed.
    zones->netTimeCallBack = [weak](bool isOn) {
        if (auto page = weak.lock()) {
            page->switchIsOn = isOn;
            page->addTableviewData();
        }
    };
    if (auto navigation = navigationController()) navigation->pushViewController(zones, true);
}

void SAAdjustTimeController::zoneConfirmed(NSInteger chosen) {
    if (chosen < 0 || chosen >= NSInteger(_timeAreaArray.size())) return;
    _zoneIndex = int(chosen);
    // The reverse of zoneRow: row 4 gives "8" and row 17 gives "-5". The plus sign is left out,
    // and zoneRow reads the text either way.
    currenZoneStr = std::to_string(12 - chosen);
    // Only this row's text is changed. A full rebuild would also reset the chosen date and time.
    if (_dataArray.size() > 1) _dataArray[1][0]->rightTitle = _timeAreaArray[size_t(chosen)];
    if (_itemTableView) _itemTableView->reloadData();
}

void SAAdjustTimeController::creatTimer() {
    // The old timer has to go first, or both would count down _count. Each new change thus gets
    // the full time again.
    if (_timer) _timer->invalidate();
    _count = guardSeconds;
    auto weak = NSWeak(this);
    _timer = NSTimer::timerWithTimeInterval(1.0, true, [weak](NSTimer& timer) {
        if (auto page = weak.lock()) page->tick();
        else timer.invalidate();
    });
    // In the common modes the guard goes on counting while the user scrolls the table.
    NSRunLoop::mainRunLoop()->addTimer(_timer, NSRunLoopCommonModes);
}

void SAAdjustTimeController::stopTimer() {
    if (_timer) _timer->invalidate();
    // Clearing the pointer is what makes guardCount report that no guard is running.
    _timer = nullptr;
}

std::optional<int64_t> SAAdjustTimeController::guardCount() const {
    if (!_timer) return std::nullopt;
    return _count;
}

void SAAdjustTimeController::tick() {
    // Looked at before counting down, so the guard gives up one tick after reaching zero: a start
    // value of 10 ends on the eleventh tick.
    if (_count == 0) {
        stopTimer();
        STProgressHUD::dismiss();
        // A change nobody confirmed in time is not taken for done.
        if (isConfirming()) confirm(std::nullopt);
        return;
    }
    --_count;
}

void SAAdjustTimeController::nimbravaSendDataCallBackChannel(int channel, int, const NSDictionary& withJsonData) {
    SAOneReplyOnMain(this, channel, withJsonData, &SAAdjustTimeController::handleReply);
}

void SAAdjustTimeController::handleReply(int channel, const NSDictionary& reply) {
    const auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, 1, PlistValue(reply));
    STProgressHUD::dismiss();
    // Only basic information can settle a change. Other replies take the spinner away but leave
    // the expected values standing.
    if (data && data->chatType() == SAOneRecevieData::kBasicInfo && isConfirming()) {
        stopTimer();
        confirm(data->afterDict());
        return;
    }
    // The guard stops with the answer, so it cannot hide a later spinner of another page; while a change waits
    // for the device's word it goes on, so that a device that never tells fails.
    if (!isConfirming()) stopTimer();
}

// Called with the device's items, or with nothing when the time ran out. In that case every value
// is missing, so each change still waiting counts as refused.
void SAAdjustTimeController::confirm(const std::optional<std::map<std::string, std::string>>& items) {
    const auto value = [&](const char* key) -> std::optional<std::string> {
        if (!items) return std::nullopt;
        const auto found = items->find(key);
        if (found == items->end()) return std::nullopt;
        return found->second;
    };
    bool refused = false;
    if (_expectedFormat) {
        const std::string told = clockFormatOfDevice(value("timeFormat").value_or(""));
        if (told != *_expectedFormat) {
            refused = true;
            // The device's own word wins when it names a known format: asked for "DD/MM/YYYY" but
            // told "YYYY-MM-DD hh:mm:ss", the page shows "YYYY-MM-DD". Without a usable answer it
            // returns to the format held before the change.
            formatteStr = formatIndex(told) ? told : _formatBefore;
        }
    }
    if (_expectedNetTime) {
        const auto told = value("bSntp");
        // Only "1" means on; any other text counts as off. A missing item is a refusal whichever
        // state was asked for, and the switch then returns to its earlier state.
        if (!told || (*told == "1") != *_expectedNetTime) {
            refused = true;
            switchIsOn = told ? *told == "1" : _netTimeBefore;
        }
    }
    // Both are cleared together, since one set of items answers both questions; a value left
    // behind would be held against a later, unrelated reply.
    _expectedFormat.reset();
    _expectedNetTime.reset();
    // An accepted change needs no rebuild, because the rows have shown it since it was made.
    if (!refused) return;
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("devset_dev_Fail", ""));
    addTableviewData();
}
