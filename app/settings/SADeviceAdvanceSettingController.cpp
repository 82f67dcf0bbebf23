/*
 * Builds a settings list whose rows carry their own tap handlers, and keeps in step with a remote
 * device by sending requests and reading replies that come later. When it appears, the page makes
 * itself the SDK's reply receiver and asks for the device's state; handleReply stores the answer,
 * and flipImage and openDateAndTime work from the stored values. A password change is a chain:
 * alert, toChangePwdNet, the device's reply, deviceUpdataSeverPwd, then the service's answer, with
 * _oneNewPwd and _currentOneModel carrying the data between the steps. Callbacks that need the
 * page hold it weakly, since an answer can come after it is gone.
 */
#include "settings/SADeviceAdvanceSettingController.h"

#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Masonry/MASConstraintMaker.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "common/categories/UIAlertController+Alert.h"
#include "common/cells/SAListCell.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/NBVTimeOutTools.h"
#include "common/tools/SACommonTools.h"
#include "home/SAChannelModel.h"
#include "live/SAAllConnectViewController.h"
#include "messages/model/SAMessageTools.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SAOneRecevieTools.h"
#include "network/devicelink/SAOneSendData.h"
#include "settings/SAAdjustTimeController.h"

namespace {

constexpr CGFloat kAdvanceRowHeight = 48;
// The non-zero flip value; _effectFlag only ever holds this or 0.
constexpr int kFlipped = 6;

UIColor::Ptr grey() { return UIColor::colorWithRed(151 / 255.0, 151 / 255.0, 151 / 255.0, 1); }

std::string text(const char* key) { return NSLocalizedString(key, ""); }

// The first `limit` whole characters of the text.
std::string wholeCharacters(const std::string& textIn, size_t limit) {
    std::string kept;
    size_t count = 0;
    NSString::enumerateComposedCharacters(textIn, [&](const std::string& character, NSRange, bool* stop) {
        // The test comes before the append, so with a limit of 15 the 16th character stops the
        // walk and 15 are kept. A shorter text is kept whole.
        if (count++ == limit) {
            *stop = true;
            return;
        }
        kept += character;
    });
    return kept;
}

}  // namespace

SADeviceAdvanceSettingController::~SADeviceAdvanceSettingController() {
    if (_guardTimer) _guardTimer->invalidate();
}

// The table must exist before addTableviewData, which reloads it only when it is there. The
// spinner shown here belongs to the request that viewWillAppear sends; it goes with a reply or,
// failing that, with the guard.
void SADeviceAdvanceSettingController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setTitle(text("device_high_set"));
    _allConnectViewCManager = SAAllConnectViewController::shareAllVideoManageVC();
    _dataArray.clear();
    layoutPage();
    addTableviewData();
    STProgressHUD::show();
    creatTimer();
}

void SADeviceAdvanceSettingController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    // The receiver is set before the request goes out, so that the answer comes to this page.
    // Doing it at each appearance also covers the return from the date and time page, which is a
    // receiver of the same kind.
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<SADeviceAdvanceSettingController>(shared_from_this()));
    SAOneSendData::sendRemoteGetBasicInfo(selectLocalChannel);
}

const UITableView::Ptr& SADeviceAdvanceSettingController::setTableView() {
    if (_tableView) return _tableView;
    // shared_from_this needs the page to be owned by a shared_ptr already, so this can't be called
    // from a constructor.
    auto self = std::static_pointer_cast<SADeviceAdvanceSettingController>(shared_from_this());
    _tableView = UITableView::tableViewWithFrame(view()->bounds(), UITableViewStyleGrouped);
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setRowHeight(kAdvanceRowHeight);
    // Zero turns the table's height estimates off, so it lays out with the real row, header and
    // footer heights.
    _tableView->setEstimatedRowHeight(0);
    _tableView->setEstimatedSectionFooterHeight(0);
    _tableView->setEstimatedSectionHeaderHeight(0);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _tableView->registerClass<SAListCell>(SAListCell::reuseIdentifier);
    return _tableView;
}

void SADeviceAdvanceSettingController::layoutPage() {
    auto table = setTableView();
    view()->addSubview(table);
    auto page = view();
    mas_makeConstraints(table, [&](MASConstraintMaker& make) { make.edges().equalTo(page); });
}

SAListBaseItem::Ptr SADeviceAdvanceSettingController::row(const char* title, const char* rightTitle,
                                                          void (*tap)(SADeviceAdvanceSettingController&)) {
    auto item = NSNew<SAListBaseItem>();
    // The page owns the items and each item owns its handler, so a strong pointer here would be a
    // cycle that keeps the page alive. The tap is a plain function pointer: the lambdas passed in
    // can't capture and get the page as their argument.
    auto weak = NSWeak(this);
    // A null right title gives an empty text and no colour; text() is not called with null.
    item->initWithIcon("", text(title), rightTitle ? text(rightTitle) : std::string(), "", nullptr,
                       rightTitle ? grey() : nullptr, nullptr, [weak, tap](const SAListBaseItem::Ptr&) {
        if (auto page = weak.lock()) tap(*page);
    });
    return item;
}

void SADeviceAdvanceSettingController::addTableviewData() {
    auto name = NSNew<SAListBaseItem>();
    // The name row has no handler, and didSelectRowAtIndexPath leaves row 0 of section 0 alone.
    // Another row put in that place would not react to taps.
    name->initWithIcon("", _channelModel ? _channelModel->mName() : std::string(), "", "", nullptr, nullptr, nullptr);
    name->accessoryType = SAListBaseItem::AccessoryNone;
    _dataArray = {
        {name, row("device_video_transform", "device_video_transform_tip", [](auto& page) { page.flipImage(); })},
        {row("device_video_timing", nullptr, [](auto& page) { page.openDateAndTime(); })},
        {row("device_modifypassword", nullptr,
             [](auto& page) { page.showDeviceSettingTipsWithType(TipsPassword, text("device_modifypassword")); })},
        {row("device_device_restart", nullptr,
             [](auto& page) { page.showDeviceSettingTipsWithType(TipsRestart, text("device_reStart_tips")); }),
         row("device_device_reset", "device_device_reset_tips",
             [](auto& page) { page.showDeviceSettingTipsWithType(TipsReset, text("device_reSet_tips")); })},
    };
    if (_tableView) _tableView->reloadData();
}

// ---- The guard ----

// The spinner goes at the 16th tick unless something hid it before. The count lives in the tick, so the HUD
// still goes when the page has left meanwhile.
void SADeviceAdvanceSettingController::creatTimer() {
    // One guard runs at a time: a new start drops the old timer and counts from the full time
    // again, as when a password is confirmed while the opening guard still runs.
    if (_guardTimer) _guardTimer->invalidate();
    auto count = std::make_shared<int>(kGuardSeconds);
    auto weak = NSWeak(this);
    _guardTimer = NSTimer::timerWithTimeInterval(1, true, [weak, count](NSTimer& timer) {
        // The count is tested before it is lowered: starting at 15, the 15th tick brings it to 0
        // and the 16th ends the guard.
        if (*count == 0) {
            timer.invalidate();
            auto page = weak.lock();
            // The field is cleared only if it still holds this very timer, so a guard started
            // later is not forgotten.
            if (page && page->_guardTimer.get() == &timer) page->_guardTimer = nullptr;
            STProgressHUD::dismiss();
        }
        --*count;
    });
    NSRunLoop::currentRunLoop()->addTimer(_guardTimer, NSRunLoopCommonModes);
}

// ---- The table ----

NSInteger SADeviceAdvanceSettingController::numberOfRowsInSection(UITableView&, NSInteger section) {
    // An unknown section counts as empty. The cell and tap methods rely on this: with 0 rows no
    // row index passes their check, so _dataArray is never indexed out of range.
    if (section < 0 || size_t(section) >= _dataArray.size()) return 0;
    return NSInteger(_dataArray[size_t(section)].size());
}

UITableViewCell::Ptr SADeviceAdvanceSettingController::cellForRowAtIndexPath(UITableView& tableView,
                                                                              const NSIndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<SAListCell>(
        tableView.dequeueReusableCellWithIdentifier(SAListCell::reuseIdentifier, indexPath));
    const NSInteger rows = numberOfRowsInSection(tableView, indexPath.section);
    if (cell && indexPath.row >= 0 && indexPath.row < rows)
        cell->loadItem(_dataArray[size_t(indexPath.section)][size_t(indexPath.row)], false);
    return cell;
}

void SADeviceAdvanceSettingController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    if (indexPath.section == 0 && indexPath.row == 0) return;
    if (indexPath.row < 0 || indexPath.row >= numberOfRowsInSection(tableView, indexPath.section)) return;
    const auto item = _dataArray[size_t(indexPath.section)][size_t(indexPath.row)];
    if (item->listItemHandler) item->listItemHandler(item);
}

// ---- Replies ----

void SADeviceAdvanceSettingController::nimbravaSendDataCallBackChannel(int channel, int, const NSDictionary& withJsonData) {
    auto weak = NSWeak(this);
    // The reply is copied into the closure because the caller's reference may be gone by the time
    // the main queue runs it. Handling it on the main thread keeps the page's fields and the HUD
    // to one thread without locks.
    const auto handle = [weak, channel, reply = withJsonData] {
        if (auto page = weak.lock()) page->handleReply(channel, reply);
    };
    if (NSThread::isMainThread()) handle();
    else dispatch_async(dispatch_get_main_queue(), handle);
}

void SADeviceAdvanceSettingController::handleReply(int channel, const NSDictionary& reply) {
    const auto data = SAOneRecevieTools::nimbravaSendDataCallBackChannel(channel, 1, PlistValue(reply));
    // The device has taken the new password. The timeout is stopped first, or it would still
    // report a failure while the service is being told. The spinner stays up for that second step,
    // hence the return before the dismissals.
    if (data->chatType() == SAOneRecevieData::kPasswordChanged) {
        NBVTimeOutTools::sharedInstance()->invalidate();
        return deviceUpdataSeverPwd();
    }
    STProgressHUD::dismiss();
    STProgressHUD::dismiss();
    if (!data->afterDict()) return;
    const auto& items = *data->afterDict();
    // Each value only when the one before it was told.
    const auto effect = items.find("effect_flag");
    // A missing key ends the reading here, and the values further down keep what an earlier reply
    // gave them.
    if (effect == items.end()) return;
    // This stores the value to send next, not the device's present one: a reply of "0" gives 6,
    // and a reply of "6" gives 0. An empty text changes nothing.
    if (!effect->second.empty()) _effectFlag = std::atoi(effect->second.c_str()) == 0 ? kFlipped : 0;
    const auto zone = items.find("timezone");
    if (zone == items.end()) return;
    _zoneStr = zone->second;
    const auto format = items.find("timeFormat");
    if (format == items.end()) return;
    const auto parts = NSString::componentsSeparatedByString(format->second, " ");
    // Only a text with exactly one blank is taken, and the part before it kept; any other shape
    // leaves the former format.
    if (parts.size() == 2) _formatteStr = parts[0];
    const auto sntp = items.find("bSntp");
    if (sntp == items.end()) return;
    _netTimingIsOn = sntp->second == "1";
}

// ---- Flip, date and time ----

void SADeviceAdvanceSettingController::flipImage() {
    // The value is sent before it is toggled, so tap after tap sends 6, 0, 6 and so on, until a
    // basic information reply sets it anew.
    SAOneSendData::flipScreeWithChannel(selectLocalChannel, _effectFlag);
    _effectFlag = _effectFlag == 0 ? kFlipped : 0;
    STProgressHUD::saas_showWithStatus(text("device_trans_success"));
}

void SADeviceAdvanceSettingController::openDateAndTime() {
    auto next = NSNew<SAAdjustTimeController>();
    next->setChannelModel(_channelModel);
    next->selectLocalChannel = selectLocalChannel;
    // These are copies of what the device last told. Before a first full reply the zone and format
    // are empty and the switch is off, and a reply that comes later does not reach the opened page
    // through them.
    next->currenZoneStr = _zoneStr;
    next->formatteStr = _formatteStr;
    next->switchIsOn = _netTimingIsOn;
    if (auto navigation = navigationController()) navigation->pushViewController(next, true);
}

// ---- The alerts ----

void SADeviceAdvanceSettingController::showDeviceSettingTipsWithType(int type, const std::string& message) {
    auto weak = NSWeak(this);
    auto alert = Alert::hb_alertControllerWithTitle(
        "", message, 0, text("tvm_sure"), text("tvm_cancel"), nullptr, grey(),
        [weak, type] {
            auto page = weak.lock();
            if (!page) return;
            // Everything but a password change goes to restartOrReset, which needs no text field
            // and starts no guard.
            if (type != TipsPassword) return page->restartOrReset(type);
            page->creatTimer();
            page->toChangePwdNet(page->_channelModel, page->_passwordStr);
        },
        nullptr);
    if (type == TipsPassword) {
        // Clearing the old entry means that confirming without typing hands on an empty password
        // rather than the one typed last time.
        _passwordStr.clear();
        alert->addTextFieldWithConfigurationHandler([weak](UITextField& field) {
            field.setPlaceholder(text("deviece_inputpasswork"));
            // A password is typed hidden and never leaves the page but in its packet and request.
            field.setSecureTextEntry(true);
            field.addTarget(
                nullptr,
                [weak](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                    auto page = weak.lock();
                    auto edited = std::dynamic_pointer_cast<UITextField>(sender);
                    if (page && edited) page->textChanged(*edited);
                },
                UIControlEventEditingChanged);
        });
    }
    _tipsAlert = alert;
    presentViewController(alert, true);
}

// The rule allows 15 characters, so the field keeps 15 (never half of one).
void SADeviceAdvanceSettingController::textChanged(UITextField& field) {
    // Blanks at the ends are dropped from the stored password but stay visible in the field while
    // it is within the limit. Over the limit the field is rewritten from the trimmed text: a blank
    // followed by 15 characters counts 16, and the field then shows just the 15.
    _passwordStr = NSString::stringByTrimmingCharactersInSet(field.text(), NSCharacterSet::whitespaceCharacterSet());
    if (NSString::composedCharacterCount(field.text()) > kPasswordLimit) {
        field.setText(wholeCharacters(_passwordStr, kPasswordLimit));
        // Read back from the field, so that what is sent is what is shown.
        _passwordStr = field.text();
    }
}

bool SADeviceAdvanceSettingController::devicePwdIsStrong(const std::string& password) {
    // The 15 repeats kPasswordLimit as a literal, so the two have to change together.
    return SACommonTools::checkStrongPassword(password, 8, 15, 2);
}

// ---- The password ----

void SADeviceAdvanceSettingController::toChangePwdNet(const SADeviceBaseModel::Ptr& model, const std::string& pwd) {
    if (!devicePwdIsStrong(pwd)) {
        // When called from the alert, pwd refers to _passwordStr itself, and opening the alert
        // again clears that string. After this call pwd must not be read any more.
        showDeviceSettingTipsWithType(TipsPassword, text("device_modifypassword"));
        return STProgressHUD::saas_showWithStatus(text("device_pwd_rule"));
    }
    // Both are kept before the packet goes out, because the device's reply leads to
    // deviceUpdataSeverPwd, which takes the model and the password from these fields.
    _currentOneModel = model;
    _oneNewPwd = pwd;
    STProgressHUD::show();
    QZSPlayerSDK::shareInstanceSDK()->setNimbravaSendDataDelegate(
        std::static_pointer_cast<SADeviceAdvanceSettingController>(shared_from_this()));
    SAOneSendData::sendChangePwdChannel(selectLocalChannel, model ? model->deviceUser() : "admin", pwd, "");
    // This closure captures nothing, so the failure is told even if the page has closed. A
    // password reply handled by the page cancels it.
    NBVTimeOutTools::sharedInstance()->fireWithInfo(PlistValue(""), kPasswordTimeout, [](const PlistValue&) {
        STProgressHUD::dismiss();
        STProgressHUD::saas_showWithStatus(text("tvm_modify_fail"));
    });
}

void SADeviceAdvanceSettingController::takeNewPassword(const std::string& password) {
    if (_currentOneModel) _currentOneModel->devicePwd = password;
    if (!_allConnectViewCManager) return;
    // From home there is no window (channel 0): only a real window's model is the device's.
    const auto& windows = _allConnectViewCManager->videosArray;
    // Windows count from 1 and the array from 0, so window 3 is windows[2]. The size check is
    // needed as well, since the array may hold fewer than 16.
    if (selectLocalChannel >= 1 && selectLocalChannel <= 16 && size_t(selectLocalChannel) <= windows.size()) {
        const auto& window = windows[size_t(selectLocalChannel - 1)];
        if (window && window->channelModel()) window->channelModel()->devicePwd = password;
    }
    // Only the models of this device: the other windows may show other devices.
    const std::string serial = _currentOneModel ? _currentOneModel->deviceSn : std::string();
    // There is no break after a match, because several models can stand for the same device and
    // each must get the new password.
    for (const auto& each : _allConnectViewCManager->deviceInfoModelArray)
        if (each && each->deviceSn == serial) each->devicePwd = password;
}

void SADeviceAdvanceSettingController::deviceUpdataSeverPwd() {
    // The device runs the new password from now on, whatever the service keeps.
    takeNewPassword(_oneNewPwd);
    auto weak = NSWeak(this);
    // The outcome is shown even without the page; only the retry offer and the count need it. A
    // retry comes back through this method and sends nothing to the device, and storing the same
    // password again changes nothing.
    SAOneSendData::changeSeverPwd(_oneNewPwd, _currentOneModel, [weak](bool ok, long long code) {
        STProgressHUD::dismiss();
        auto page = weak.lock();
        if (!ok) {
            if (page) page->serviceRefused(code);
            else STProgressHUD::saas_showWithStatus(text("tvm_modify_fail"));
            return;
        }
        if (page) ++page->_passwordsKept;
        STProgressHUD::saas_showWithStatus(text("tvm_modify_success"));
        // The delay leaves the success message on screen for 1.5 seconds before listeners are
        // notified and the HUD goes. The block needs no page, so it runs even after the page has
        // closed.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(kNotifyDelay * NSEC_PER_SEC)), dispatch_get_main_queue(), [] {
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationAddDeviceComplete);
            STProgressHUD::dismiss();
            STProgressHUD::dismiss();
        });
    });
}

// The device took the password, the service kept the old one: say so, with the code's words, and offer to send it
// again.
void SADeviceAdvanceSettingController::serviceRefused(long long code) {
    const std::string words = SAMessageTools::getCodeMessageWithCode(code);
    const std::string failed = text("device_pwd_server_fail");
    auto weak = NSWeak(this);
    // The service's words go on a second line when the code has any. The button index follows the
    // list: 0 is cancel, 1 sends again.
    _retryAlert = SAAlertView::showWithTitle(
        "", words.empty() ? failed : failed + "\n" + words, {text("cancel"), text("device_pwd_server_retry")},
        [weak](NSInteger index) {
            auto page = weak.lock();
            if (!page || index != 1) return;
            STProgressHUD::show();
            page->deviceUpdataSeverPwd();
        });
}

// ---- Restart and factory reset ----

void SADeviceAdvanceSettingController::restartOrReset(int type) {
    // Any type other than TipsRestart becomes a factory reset, so a new TipsType needs its own
    // branch before it can reach this line.
    const int sent = type == TipsRestart ? SAOneSendData::DeviceRestartWithChannel(selectLocalChannel)
                                         : SAOneSendData::DeviceResetWithChannel(selectLocalChannel);
    // Nothing reached the device: the page stays, and says so.
    if (sent != 0) return STProgressHUD::saas_showWithStatus(text("devset_dev_Fail"));
    // The connection is closed only after the command was sent, since the command travels over
    // that same channel. The page then returns to the root, as the pages on the way were opened
    // for a device that is now restarting.
    QZSPlayerSDK::shareInstanceSDK()->disconnect(selectLocalChannel);
    if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
}
