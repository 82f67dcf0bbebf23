/*
 * Lets the user edit a channel's weekly arming times, either as one range shared by chosen days or
 * as separate slots for each day. The models are filled from user-defaults caches and then from
 * the received parameter object, and the table draws the current mode from them. Edits change only
 * the models until a save puts a new "task" into the held parameter object and sends it from a
 * background queue. An accepted reply writes both caches, and leaving compares the current mode's
 * model with its cache to decide whether to ask first.
 */
#include "alarm/schedules/SASecondScheduleEditorVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "alarm/schedules/QZCSecondSelectWeekVC.h"
#include "alarm/schedules/SAScheduleTimeOverlay.h"
#include "common/alerts/SAAlertView.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/QZCCreatImage.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "settings/second/SASecondReply.h"

namespace {

constexpr CGFloat kScheduleRowHeight = 48;

// Lengths are given in 750ths of the screen's shorter side, so rotation leaves them unchanged: on
// a screen 375 points wide a unit is 0.5, and 30 units make 15 points.
CGFloat scheduleUnit() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 750;
}

UIColor::Ptr scheduleRgb(int red, int green, int blue) { return UIColor::colorWithRed(red / 255.0, green / 255.0, blue / 255.0, 1); }

void showScheduleText(const char* key) { STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, "")); }

// A missing key gives the null value and leaves the map untouched. For a key that is found, the
// reference points into the map, so the map must outlive its use.
const PlistValue& scheduleMember(const NSDictionary& map, const std::string& key) {
    auto found = map.find(key);
    return found == map.end() ? PlistValue::null() : found->second;
}

// The four numbers of two slots, by their integer values.
bool sameSlotTimes(const PlistValue& a, const PlistValue& b) {
    // Only the four bounds count; "week" and any further keys a slot carries play no part in the
    // comparison.
    for (const char* key : {"begin_hour", "begin_min", "end_hour", "end_min"})
        if (a[key].intValue() != b[key].intValue()) return false;
    return true;
}

// A per-day map's slots, Monday to Sunday, each day in its list order.
NSArray laidOutWeek(const NSDictionary& perDay) {
    NSArray slots;
    // Walking the fixed code list gives Monday to Sunday whatever order the map keeps its keys in;
    // a day without an entry adds nothing.
    for (const std::string& code : SASecondAlarmTask::weekCodes())
        for (const PlistValue& slot : scheduleMember(perDay, code).arrayValue()) slots.push_back(slot);
    return slots;
}

// A key that was never written gives an empty map, so the callers treat "no cache" and "empty
// cache" alike.
NSDictionary cachedEntry(const std::string& key) {
    return NSUserDefaults::standardUserDefaults()->dictionaryForKey(key).value_or(NSDictionary{});
}

// "HH:mm:ss" as seconds of the day; nothing for any other text.
std::optional<int> scheduleSecondsOf(const std::string& text) {
    // The checks on length, colons and digits come before std::stoi, which would throw on text
    // without digits. "08:30:00" gives 8 * 3600 + 30 * 60 = 30600. An empty bound arrives as ":00"
    // and gives nothing.
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return std::nullopt;
    for (size_t i : {0, 1, 3, 4, 6, 7})
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
    return std::stoi(text.substr(0, 2)) * 3600 + std::stoi(text.substr(3, 2)) * 60 + std::stoi(text.substr(6, 2));
}

}  // namespace

// The overlay is put on the app window and not in this page's view, so it would stay on screen
// after the page is gone if it were not taken down here.
SASecondScheduleEditorVC::~SASecondScheduleEditorVC() {
    if (_otherAlertView) _otherAlertView->removeFromSuperview();
}

// The pattern takes the device's serial text and the remote channel number, so two channels of one
// device keep separate caches.
std::string SASecondScheduleEditorVC::cacheKey(const char* pattern, const SAChannelModel& channel) {
    return NSString::stringWithFormat(pattern, channel.deviceSn, int(channel.remoteChannel()));
}

// The open key holds the same-time map and the close key the per-day map. Without a device model,
// the key is built from a default-constructed channel.
std::string SASecondScheduleEditorVC::openCacheKey() const {
    return _deviceModel ? cacheKey(_kind.openKeyPattern, *_deviceModel) : cacheKey(_kind.openKeyPattern, SAChannelModel());
}

std::string SASecondScheduleEditorVC::closeCacheKey() const {
    return _deviceModel ? cacheKey(_kind.closeKeyPattern, *_deviceModel) : cacheKey(_kind.closeKeyPattern, SAChannelModel());
}

// ---- Loading ----

void SASecondScheduleEditorVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(NSLocalizedString("second_set_protection", ""));

    _saveBtn = SAScheduleTimeOverlay::textButton(NSLocalizedString("second_set_save", ""), UIColor::blackColor(), 15);
    _saveBtn->setFrame(CGRectMake(0, 0, 70, 25));
    _saveBtn->setAccessibilityIdentifier("scheduleSave");
    // The button is held by the page, so a strong capture in its action would form a cycle and
    // keep the page alive; the weak one is locked at each tap.
    auto weak = NSWeak<SASecondScheduleEditorVC>(this);
    _saveBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->saveBtnClicked(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "saveBtnClicked:");
    auto item = NSNew<UIBarButtonItem>();
    item->initWithCustomView(_saveBtn);
    navigationItem()->setRightBarButtonItem(item);

    // The models must hold the cached values before readInput runs, because reading a parameter
    // object leaves in place whatever the device did not say.
    _task.weekMuArray.clear();
    _task.weekMuDic.clear();
    _task.openMuDic.clear();
    _task.closeMuDic.clear();
    if (auto open = NSUserDefaults::standardUserDefaults()->dictionaryForKey(openCacheKey())) {
        _task.openMuDic = *open;
        // The chosen day names are not cached themselves: they are rebuilt from the codes that key
        // the cached map, Monday first.
        _task.weekMuArray = SASecondAlarmTask::weekSortWeekMuArray(SASecondAlarmTask::keysOf(_task.openMuDic));
    }
    if (auto close = NSUserDefaults::standardUserDefaults()->dictionaryForKey(closeCacheKey())) _task.closeMuDic = *close;

    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(scheduleRgb(249, 249, 249));
    _tableView->setTableHeaderView(UIView::viewWithFrame(CGRectMake(0, 0, view()->bounds().size.width, 30 * scheduleUnit())));
    _tableView->registerClass<UITableViewCell>("cellIndentifiy");
    auto self = std::static_pointer_cast<SASecondScheduleEditorVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);

    // Per-day is the starting mode, and it stays when there is no input to read.
    _task.isSelect = false;
    readInput();
}

// Moves the received object into the models, the caches and _timeMuDic. Without input it shows the
// failure text and leaves _timeMuDic as it was; as long as that is unset, saveBtnClicked refuses
// to send, though the table still shows the cached times.
void SASecondScheduleEditorVC::readInput() {
    if (!_input) {
        STProgressHUD::dismiss();
        showScheduleText("get_failed");
        if (_tableView) _tableView->reloadData();
        return;
    }
    _task.readParamObject(*_input);
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The caches are brought level with what was just read, since back() later compares the models
    // against them. Only the mode that was read is stored as a rule; the other mode's cache stays.
    if (_task.isSelect) {
        defaults->setObject(PlistValue(_task.openMuDic), openCacheKey());
    } else {
        // In per-day mode the same-time cache is written only if the default map had to be filled
        // in, and the per-day cache only if slots were received. A task without slots therefore
        // does not overwrite the cached plan.
        if (_task.filledDefaultOpen) defaults->setObject(PlistValue(_task.openMuDic), openCacheKey());
        if (!_task.weekMuDic.empty()) defaults->setObject(PlistValue(_task.closeMuDic), closeCacheKey());
    }
    defaults->synchronize();
    // This copy is the base of the next save: its other settings travel back to the device
    // unchanged, and only "task", and for some kinds "channelid", are replaced.
    _timeMuDic = *_input;
    if (_tableView) _tableView->reloadData();
}

void SASecondScheduleEditorVC::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    STProgressHUD::dismiss();
    // The overlay hangs on the window, so pushing or popping a page would not take it away.
    removeOverlay();
}

// ---- Texts ----

std::string SASecondScheduleEditorVC::beginText() const {
    // All days share one range in same-time mode, so the first slot stands for the whole map. With
    // no day chosen the text is empty, and sendCurrentSelectTime then refuses a picked time.
    if (_task.openMuDic.empty()) return {};
    return SASecondAlarmTask::beginTimeText(_task.openMuDic.begin()->second.dictionaryValue());
}

std::string SASecondScheduleEditorVC::endText() const {
    if (_task.openMuDic.empty()) return {};
    // The shown form is used, so an end of 24:00 reads "23:59" here and also counts as 23:59 when
    // a new begin is checked against it.
    return SASecondAlarmTask::shownEndTimeText(_task.openMuDic.begin()->second.dictionaryValue());
}

std::string SASecondScheduleEditorVC::chosenDaysText() const {
    const auto& names = _task.weekMuArray;
    // Three or more days are cut to the first two names and an ellipsis, so the text fits the row;
    // one or two are joined in full.
    if (names.size() >= 3) return NSString::stringWithFormat("%@、%@...", names[0], names[1]);
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : "、") + name;
    return text;
}

// Gives 1 when the first time is earlier, -1 when it is later, and 0 when they are equal or either
// is unreadable. "08:00:00" against "23:59:00" gives 1.
int SASecondScheduleEditorVC::compareDate(const std::string& first, const std::string& second) {
    const auto a = scheduleSecondsOf(first), b = scheduleSecondsOf(second);
    if (!a || !b || *a == *b) return 0;
    return *a < *b ? 1 : -1;
}

// ---- Modes ----

void SASecondScheduleEditorVC::allButtonClick(const UIButton::Ptr&) {
    // Only the mode flips. Both models stay as they are, so switching back shows the earlier edits
    // again, and a save takes the model of the mode then showing.
    _task.isSelect = !_task.isSelect;
    _tableView->reloadData();
}

void SASecondScheduleEditorVC::allDayButtonClick(const UIButton::Ptr&) {
    // The map and the name list must change together: the table reads its times from the map and
    // its days from the list.
    _task.openMuDic = SASecondAlarmTask::defaultOpenMuDic();
    _task.weekMuArray = SASecondAlarmTask::weekNames();
    _tableView->reloadData();
}

// ---- The time picker ----

void SASecondScheduleEditorVC::showTimerPickerWithIndex(int32_t index) {
    // Row 1 means the begin and any other value the end. The choice is kept because the title, the
    // overlay's tag and sendCurrentSelectTime all depend on it.
    _selectedIndex = index;
    showTimeView();
}

void SASecondScheduleEditorVC::showTimeView() {
    creatSuViewsTitle(NSLocalizedString(_selectedIndex == 1 ? "second_DetailTime_startTime" : "second_DetailTime_endTime", ""),
                      std::string(), NSLocalizedString("sure", ""), NSLocalizedString("cancel", ""));
}

void SASecondScheduleEditorVC::creatSuViewsTitle(const std::string& title, const std::string&, const std::string& sureTitle,
                                                 const std::string& cancelTitle) {
    // Any earlier overlay goes first, since _otherAlertView can track just one and a second would
    // leave the first stranded on the window.
    removeOverlay();
    auto delegate = lvAppDelegateInstance();
    auto window = delegate ? delegate->window() : nullptr;
    if (!window) return;
    SAScheduleTimeOverlay::Style style;
    style.title = title;
    style.cancelTitle = cancelTitle;
    style.sureTitle = sureTitle;
    style.cornerRadius = 9 * scheduleUnit();
    style.titleFont = UIFont::systemFontOfSize(16);
    style.titleColor = scheduleRgb(49, 49, 49);
    style.cancelColor = scheduleRgb(112, 112, 130);
    style.sureColor = scheduleRgb(44, 158, 254);
    style.lineColor = scheduleRgb(237, 237, 238);
    style.veilIdentifier = "scheduleTimeOverlay";
    style.cancelIdentifier = "scheduleTimeCancel";
    style.sureIdentifier = "scheduleTimeSure";
    auto weak = NSWeak<SASecondScheduleEditorVC>(this);
    auto overlay = SAScheduleTimeOverlay::show(window, style, std::static_pointer_cast<SASecondScheduleEditorVC>(shared_from_this()),
                                               [weak](const UIButton::Ptr& button) {
                                                   if (auto page = weak.lock()) page->buttonClick(button);
                                               });
    _otherAlertView = overlay.veil;
    // The tag records which bound this overlay is for, and buttonClick reads it to pick the
    // notification to post.
    _otherAlertView->setTag(_selectedIndex);
    _picker = overlay.picker;
}

void SASecondScheduleEditorVC::removeOverlay() {
    if (_otherAlertView) _otherAlertView->removeFromSuperview();
    _otherAlertView = nullptr;
    _picker = nullptr;
}

void SASecondScheduleEditorVC::buttonClick(const UIButton::Ptr& button) {
    if (!button || !_otherAlertView) return;
    // Tag 1 is the confirming button; any other button closes the overlay and leaves the times as
    // they were.
    if (button->tag() != 1) return removeOverlay();
    const bool begin = _otherAlertView->tag() == 1;
    // The picker answers within the post, so it stays alive until the post has returned.
    auto overlay = _otherAlertView;
    // The local copies keep the overlay and picker alive even if the fields are cleared while the
    // notification is being handled.
    auto picker = _picker;
    overlay->removeFromSuperview();
    NSNotificationCenter::defaultCenter()->postNotificationName(begin ? "setupStartTime" : "setupEndTime");
    // If handling the post has opened a new overlay, the fields already refer to that one and must
    // not be cleared.
    if (_otherAlertView == overlay) removeOverlay();
}

// Takes the picked time, checks it against the other bound and rewrites that bound in every chosen
// day's slot. The text may have a date in front: "2024-05-01 08:30:45" is cut after its last blank
// to "08:30:45", then to "08:30:" plus "00", giving hour 8 and minute 30.
void SASecondScheduleEditorVC::sendCurrentSelectTime(const std::string& time) {
    const size_t blank = time.rfind(' ');
    const std::string clock = blank == std::string::npos ? time : time.substr(blank + 1);
    const std::string picked = clock.substr(0, std::min<size_t>(6, clock.size())) + "00";
    const int32_t hour = NSString::intValue(picked.substr(0, 2));
    const int32_t minute = NSString::intValue(picked.size() > 3 ? picked.substr(3, 2) : std::string());
    const bool begin = _selectedIndex == 1;
    const std::string other = (begin ? endText() : beginText()) + ":00";
    // A new begin must be strictly earlier than the shown end, and a new end strictly later than
    // the begin. Begin 08:00 with a picked end of 08:00 compares as 0 and is refused, and so is
    // unreadable text. A range therefore cannot run past midnight.
    if (compareDate(picked, other) != (begin ? 1 : -1)) return showScheduleText("devset_dev_alarm_time_tip");
    for (auto& [code, value] : _task.openMuDic) {
        // The old slot is copied out before its value is replaced, because the bound that was not
        // picked is still read from it. The rebuilt slot holds 32-bit numbers, and its "week" is
        // the map's own key.
        const NSDictionary old = value.dictionaryValue();
        const auto number = [&old](const char* key) { return int32_t(scheduleMember(old, key).intValue()); };
        value = begin ? SASecondAlarmTask::makeSlot(code, hour, minute, number("end_hour"), number("end_min"))
                      : SASecondAlarmTask::makeSlot(code, number("begin_hour"), number("begin_min"), hour, minute);
    }
    _tableView->reloadData();
}

// ---- The weekday page and the day editor ----

void SASecondScheduleEditorVC::openWeekdayPage() {
    auto page = NSNew<QZCSecondSelectWeekVC>();
    page->setSelectWeekArray(_task.weekMuArray);
    // The weekday page holds this block, so it refers to the editor weakly and does nothing if the
    // editor is gone.
    auto weak = NSWeak<SASecondScheduleEditorVC>(this);
    page->setBackBlock([weak](const std::vector<std::string>& names) {
        auto editor = weak.lock();
        if (!editor) return;
        auto& task = editor->_task;
        const auto& codes = SASecondAlarmTask::weekCodes();
        // Newly chosen days take over the range in use. When no day was chosen before there is no
        // slot to copy, so 00:00 to 23:59 is the starting range.
        NSDictionary templ = task.openMuDic.empty() ? SASecondAlarmTask::makeSlot("Mon", 0, 0, 23, 59)
                                                    : task.openMuDic.rbegin()->second.dictionaryValue();
        NSDictionary chosen;
        for (const std::string& name : names) {
            const std::string code = SASecondAlarmTask::getWeekString(name);
            // getWeekString turns a day name into its code but gives a placeholder for other text,
            // so the result is checked against the code list before it becomes a key.
            if (std::find(codes.begin(), codes.end(), code) == codes.end()) continue;
            NSDictionary slot = templ;
            // The template carries the "week" of the day it was copied from, so each copy has to
            // be given its own code.
            slot["week"] = code;
            chosen[code] = PlistValue(std::move(slot));
        }
        task.openMuDic = std::move(chosen);
        task.weekMuArray = names;
        editor->_tableView->reloadData();
    });
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SASecondScheduleEditorVC::openDayEditor(int32_t row) {
    const auto& codes = SASecondAlarmTask::weekCodes();
    // Rows 1 to 7 map to codes 0 to 6; row 0 is the mode switch and has no day behind it.
    if (row < 1 || row > int32_t(codes.size())) return;
    const std::string& code = codes[size_t(row - 1)];
    auto page = NSNew<QZCSecondWeekDetailVC>();
    page->setWeekString(code);
    auto day = _task.closeMuDic.find(code);
    // A day without an entry is passed as "no list" and not as an empty one.
    page->setDetailArray(day == _task.closeMuDic.end() ? std::nullopt : std::optional<NSArray>(day->second.arrayValue()));
    page->setIsNVR(_deviceModel && _deviceModel->isBelongtoNVR);
    page->setWeekDetailDelegate(std::static_pointer_cast<SASecondScheduleEditorVC>(shared_from_this()));
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SASecondScheduleEditorVC::sendWeekDetailVCDataSource(const NSArray& array, const std::string& weekString) {
    // Erasing the entry keeps the rule that a day without slots is absent from the map.
    if (array.empty()) _task.closeMuDic.erase(weekString);
    else _task.closeMuDic[weekString] = PlistValue(array);
    if (_tableView) _tableView->reloadData();
}

// ---- Saving ----

void SASecondScheduleEditorVC::saveBtnClicked(const UIButton::Ptr& sender) {
    // A null sender marks the save started from the leaving alert: replyArrived then closes the
    // page after success. A tap on the save button passes the button, and the page stays open.
    _isOut = !sender;
    // Without the device's parameter object there is nothing to carry the schedule: an object of "task" alone
    // would replace every other setting of the kind.
    if (!_timeMuDic) {
        STProgressHUD::dismiss();
        return showScheduleText("get_failed");
    }
    STProgressHUD::show();
    (*_timeMuDic)["task"] = PlistValue(_task.taskForSave(scheduleMember(*_timeMuDic, "task").dictionaryValue()));
    // The channel number goes into the held object too, so the object given to the success block
    // carries it as well.
    if (_kind.channelidInside && _deviceModel) (*_timeMuDic)["channelid"] = PlistValue(_deviceModel->remoteChannel());
    sendParam(*_timeMuDic);
}

void SASecondScheduleEditorVC::sendParam(const NSDictionary& paramObject) {
    // The pending request keeps the page alive until its answer has been handled.
    auto self = std::static_pointer_cast<SASecondScheduleEditorVC>(shared_from_this());
    // Model, kind and channel are taken before the switch to the background queue, so the request
    // is built from the values at the moment of saving and not from page fields that may change
    // meanwhile.
    auto model = _deviceModel;
    const Kind kind = _kind;
    const int32_t channel = model ? model->remoteChannel() : 0;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [self, model, kind, channel, paramObject] {
        NSDictionary param;
        // There are two request shapes. With channelidInside the settings object itself is "param"
        // and the channel number sits among its keys; otherwise "param" has two members, the
        // channel number and the settings under "md".
        if (kind.channelidInside) {
            param = paramObject;
            param["channelid"] = PlistValue(channel);
        } else {
            param = {{"channelid", PlistValue(channel)}, {"md", PlistValue(paramObject)}};
        }
        SASecondVideoTRequest::secondSendDataWithModel(
            model, {{"method", PlistValue(kind.method)}, {"param", PlistValue(std::move(param))}},
            [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { self->replyArrived(reply); },
            [self](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { self->sendFailed(); });
    });
}

std::optional<NSDictionary> SASecondScheduleEditorVC::handleCallBackData(const PlistValue& reply) {
    return SASecondReply::strictResult(reply);
}

void SASecondScheduleEditorVC::replyArrived(const PlistValue& reply) {
    STProgressHUD::dismiss();
    // An answer counts as success only if strictResult yields a result. Otherwise the caches stay
    // untouched, so unsaved edits still differ from them when the user leaves.
    if (!handleCallBackData(reply)) return showScheduleText("devset_dev_Fail");
    if (_setSuccessBackBlock && _timeMuDic) _setSuccessBackBlock(*_timeMuDic);
    writeCaches();
    // Leaving dismisses the HUD: the success text comes after, so the user still reads it.
    if (_isOut) pop();
    showScheduleText("devset_dev_success");
}

void SASecondScheduleEditorVC::sendFailed() {
    STProgressHUD::dismiss();
    showScheduleText("devset_dev_Fail");
}

// Both models are stored, not just the one that was sent, so that edits in the other mode are
// there when the page is next opened.
void SASecondScheduleEditorVC::writeCaches() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    defaults->setObject(PlistValue(_task.openMuDic), openCacheKey());
    defaults->setObject(PlistValue(_task.closeMuDic), closeCacheKey());
    defaults->synchronize();
}

// ---- Leaving ----

void SASecondScheduleEditorVC::pop() { SABaseViewController::back(); }

bool SASecondScheduleEditorVC::perDayUnchanged() const {
    const NSArray before = laidOutWeek(cachedEntry(closeCacheKey())), now = laidOutWeek(_task.closeMuDic);
    // The counts are compared first, which also keeps before[i] in range in the loop below.
    if (before.size() != now.size()) return false;
    for (size_t i = 0; i < now.size(); ++i)
        if (!sameSlotTimes(before[i], now[i])) return false;
    return true;
}

bool SASecondScheduleEditorVC::sameTimeUnchanged() const {
    const NSDictionary before = cachedEntry(openCacheKey());
    const NSDictionary& now = _task.openMuDic;
    // Nothing cached and all seven days chosen counts as unchanged when the range is 00:00 to
    // 23:59, as that is the default map and not an edit. One slot is enough to test because the
    // days share one range.
    if (before.empty() && now.size() == 7) return SASecondAlarmTask::isFullDay(now.begin()->second.dictionaryValue());
    if (before.size() != now.size()) return false;
    // With equal sizes, finding each current code in the cached map with the same times proves
    // that both hold the same days.
    for (const auto& [code, slot] : now) {
        auto old = before.find(code);
        if (old == before.end() || !sameSlotTimes(old->second, slot)) return false;
    }
    return true;
}

void SASecondScheduleEditorVC::back() {
    STProgressHUD::dismiss();
    // Only the mode on screen is compared. If nothing changed the page closes at once; otherwise
    // the alert decides.
    if (_task.isSelect ? sameTimeUnchanged() : perDayUnchanged()) return pop();
    showDifferentAlert();
}

void SASecondScheduleEditorVC::showDifferentAlert() {
    auto weak = NSWeak<SASecondScheduleEditorVC>(this);
    SAAlertView::showWithTitle(NSLocalizedString("second_Intrusion_different", ""), std::string(),
                               {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")}, [weak](NSInteger index) {
                                   // Index 1 is the second title, "sure", which saves and then
                                   // leaves once the device accepts. Cancel keeps the page open
                                   // with its edits.
                                   if (auto page = weak.lock(); page && index == 1) page->saveBtnClicked(nullptr);
                               });
}

// ---- The table ----

NSInteger SASecondScheduleEditorVC::numberOfRowsInSection(UITableView&, NSInteger) { return _task.isSelect ? 4 : 8; }

UITableViewCell::Ptr SASecondScheduleEditorVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCellWithIdentifier("cellIndentifiy");
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // Rows of both modes share one reuse identifier, so a reused cell may still hold another row's
    // views. The loop runs over a copy of the list because removal changes the original.
    for (const auto& subview : std::vector<UIView::Ptr>(cell->contentView()->subviews())) subview->removeFromSuperview();
    const auto content = cell->contentView();
    const CGFloat width = tableView.bounds().size.width, u = scheduleUnit();
    const NSInteger row = indexPath.row;

    std::string title;
    if (row == 0) title = NSLocalizedString("second_set_SingleProtection", "");
    else if (_task.isSelect) title = NSLocalizedString(row == 1 ? "second_set_startTime" : row == 2 ? "second_set_endTime" : "second_set_selectTime", "");
    else {
        // The clamp keeps the index within 0 to 6 whatever row is asked for; row 1 reads the first
        // code and row 7 the last.
        const std::string& code = SASecondAlarmTask::weekCodes()[size_t(std::clamp<NSInteger>(row, 1, 7) - 1)];
        const int count = int(scheduleMember(_task.closeMuDic, code).arrayValue().size());
        title = NSString::stringWithFormat(NSLocalizedString("second_set_securityPlan", ""),
                                           SASecondAlarmTask::geHanString(int32_t(row)), NSString::stringWithFormat("(%d)", count));
    }
    auto left = NSNew<UILabel>();
    left->setFont(UIFont::systemFontOfSize(15));
    left->setTextColor(scheduleRgb(57, 57, 67));
    left->setText(title);
    left->setFrame(CGRectMake(30 * u, 0, width * 0.6, kScheduleRowHeight));
    content->addSubview(left);

    if (row == 0) {
        _allDayBtn = UIButton::buttonWithType(UIButtonTypeCustom);
        _allDayBtn->setFrame(CGRectMake(width - 45 - 30 * u, (kScheduleRowHeight - 25) / 2, 45, 25));
        _allDayBtn->setImage(UIImage::imageNamed("device_off"), UIControlStateNormal);
        _allDayBtn->setImage(UIImage::imageNamed("device_on"), UIControlStateSelected);
        // The switch is built anew with the cell, so its state comes from the model;
        // allButtonClick shows a flip by reloading the table.
        _allDayBtn->setSelected(_task.isSelect);
        _allDayBtn->setAccessibilityIdentifier("scheduleModeSwitch");
        auto weak = NSWeak<SASecondScheduleEditorVC>(this);
        _allDayBtn->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
            if (auto page = weak.lock()) page->allButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
        }, UIControlEventTouchUpInside, "allButtonClick:");
        content->addSubview(_allDayBtn);
    } else {
        auto arrow = NSNew<UIImageView>();
        arrow->setImage(UIImage::imageNamed("home_enter"));
        // Some kinds centre the arrow on 100 units in per-day mode instead of the row height. On a
        // screen 375 points wide that is 50 points, so the arrow's top is at 18 and not 17.
        const CGFloat arrowHeight = _kind.tallArrow && !_task.isSelect ? 100 * u : kScheduleRowHeight;
        arrow->setFrame(CGRectMake(width - 30 * u - 8, (arrowHeight - 14) / 2, 8, 14));
        content->addSubview(arrow);
        if (_task.isSelect) {
            auto right = NSNew<UILabel>();
            right->setFont(UIFont::systemFontOfSize(15));
            right->setTextColor(scheduleRgb(112, 112, 130));
            right->setTextAlignment(NSTextAlignmentRight);
            const CGFloat x = width * 0.4;
            // The label ends 10 units before the arrow. At a width of 375 it runs from 150 to 347,
            // and the floor of 0 prevents a negative width in a very narrow table.
            right->setFrame(CGRectMake(x, 0, std::max<CGFloat>(0, CGRectGetMinX(arrow->frame()) - 10 * u - x), kScheduleRowHeight));
            right->setText(row == 1 ? beginText() : row == 2 ? endText() : chosenDaysText());
            right->setAccessibilityIdentifier(row == 1 ? "scheduleBegin" : row == 2 ? "scheduleEnd" : "scheduleDays");
            if (row == 1) _begintime = right;
            if (row == 2) _endtime = right;
            content->addSubview(right);
        }
    }
    auto line = UIView::viewWithFrame(CGRectMake(0, kScheduleRowHeight - 0.5, width, 0.5));
    line->setBackgroundColor(scheduleRgb(237, 237, 238));
    content->addSubview(line);
    return cell;
}

CGFloat SASecondScheduleEditorVC::heightForFooterInSection(UITableView&, NSInteger) {
    // A grouped table takes a footer height of 0 as a request for its default spacing, so a tiny
    // height is used to hide the footer in per-day mode.
    return _task.isSelect ? 140 * scheduleUnit() : 0.01;
}

UIView::Ptr SASecondScheduleEditorVC::viewForFooterInSection(UITableView& tableView, NSInteger) {
    if (!_task.isSelect) return nullptr;
    const CGFloat width = tableView.bounds().size.width, u = scheduleUnit();
    auto footer = UIView::viewWithFrame(CGRectMake(0, 0, width, 140 * u));
    auto button = SAScheduleTimeOverlay::textButton(NSLocalizedString("second_set_allTime", ""), UIColor::whiteColor(), 16);
    const CGRect frame = CGRectMake(40 * u, 60 * u, width - 80 * u, 80 * u);
    button->setFrame(frame);
    button->layer()->setCornerRadius(5);
    // Without clipping, the background images would paint over the rounded corners.
    button->setClipsToBounds(true);
    const CGRect imageFrame = CGRectMake(0, 0, frame.size.width, frame.size.height);
    button->setBackgroundImage(QZCCreatImage::creatImageFromColors({scheduleRgb(44, 158, 254), scheduleRgb(80, 173, 252)}, 1, imageFrame),
                               UIControlStateNormal);
    button->setBackgroundImage(QZCCreatImage::creatImageFromColors({scheduleRgb(5, 140, 254), scheduleRgb(44, 158, 254)}, 1, imageFrame),
                               UIControlStateHighlighted);
    button->setAccessibilityIdentifier("scheduleAllTime");
    auto weak = NSWeak<SASecondScheduleEditorVC>(this);
    button->addTarget(nullptr, [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
        if (auto page = weak.lock()) page->allDayButtonClick(std::dynamic_pointer_cast<UIButton>(sender));
    }, UIControlEventTouchUpInside, "allDayButtonClick:");
    footer->addSubview(button);
    return footer;
}

void SASecondScheduleEditorVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const NSInteger row = indexPath.row;
    // Row 0 is operated by its own switch button, so selecting the row itself does nothing.
    if (row <= 0) return;
    if (!_task.isSelect) return openDayEditor(int32_t(row));
    if (row == 1 || row == 2) return showTimerPickerWithIndex(int32_t(row));
    if (row == 3) openWeekdayPage();
}
