/*
 * Shows the advanced settings of one channel as a grouped table and sends the changes to the
 * device. On loading it asks the device several questions at once, waits for them as a group and
 * builds the rows from the answers, leaving out rows the device does not support. A tapped row
 * pushes a page or starts a command here, whose reply block holds the page weakly. The picture and
 * on-screen-name answers are also the base for saving: a change is made on a copy, the copy is
 * sent whole, and it replaces the stored answer only when the device accepts it.
 */
#include "settings/second/SASecondHighSetVC.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "MJExtension/MJExtension.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIButton.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/devicelink/SAOneSendData.h"
#include "settings/general/SASetTitleContentCell.h"
#include "settings/general/SASetTitleContentClickCell.h"
#include "settings/general/SASetTitleDetailClickCell.h"
#include "settings/image/QZCSecondImagePages.h"
#include "settings/second/QZCSecondCarSettingVC.h"
#include "settings/second/QZCSecondIPSettingViewController.h"
#include "settings/second/SASecondReply.h"

namespace {

constexpr int64_t kHighSetSuccess = 1000;
// The position in this table is a row's cellType, so the order must match the numbers given in
// buildSections: the flip row has type 2 and gets the third name.
const char* const kCellNames[] = {"SASetTitleContentClickCell", "SASetTitleContentCell", "SASetTitleDetailClickCell"};

// Takes a key of the string table, not the text itself. Success and failure texts both go through
// here.
void showHighSetText(const std::string& key) {
    STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(key, ""));
}

// cellType picks the cell class and the row height; contentType is what didSelectRowAtIndexPath
// switches on, so it alone decides what a tap does.
SASetingBaseModel::Ptr highSetRow(const std::string& title, int64_t cellType, int32_t contentType,
                           const std::string& detail = {}, const std::string& content = {}) {
    auto model = NSNew<SASetingBaseModel>();
    model->title = title;
    model->cellType = cellType;
    model->contentType = contentType;
    model->detail = detail;
    model->content = content;
    return model;
}

// An answer that never came reads as an unset flag, so the rows can be built even if the device
// stayed silent.
bool flagOf(const std::optional<NSDictionary>& result, const char* key) {
    return result && SASecondReply::flag(*result, key);
}

// Spaces and tabs off both ends.
std::string trimmedHighSet(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t");
    // substr throws for a start of npos, so a text of nothing but blanks has to leave here.
    if (first == std::string::npos) return {};
    // For " ab " the first kept position is 1 and the last is 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

void SASecondHighSetVC::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    // The bars are taken off the height, 800 less 90 giving 710, and the result is kept from going
    // below zero.
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 UITableViewStyleGrouped);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    _tableView->setSeparatorStyle(UITableViewCellSeparatorStyleNone);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    _tableView->setShowsVerticalScrollIndicator(false);
    // The table is placed under the bars already; an inset for them would count them twice.
    _tableView->setContentInsetAdjustmentBehavior(UIScrollViewContentInsetAdjustmentNever);
    // Dequeuing with an index path needs a class registered under the identifier, so all three are
    // registered before the data source is set.
    _tableView->registerClass<SASetTitleContentClickCell>(kCellNames[0]);
    _tableView->registerClass<SASetTitleContentCell>(kCellNames[1]);
    _tableView->registerClass<SASetTitleDetailClickCell>(kCellNames[2]);
    auto self = std::static_pointer_cast<SASecondHighSetVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    view()->addSubview(_tableView);
    // The table is already in the view at this point; its rows come later, with the reloadData at
    // the end of load.
    if (_channelModel && _channelModel->isBelongtoNVR) nvrGetData();
    else getSourceData();
    setTitle(NSLocalizedString("device_high_set", ""));
}

void SASecondHighSetVC::getSourceData() { load(false); }
void SASecondHighSetVC::nvrGetData() { load(true); }

// Without a model the channel sent is 0.
NSDictionary SASecondHighSetVC::channelParam() const {
    return {{"channelid", PlistValue(static_cast<long long>(_channelModel ? _channelModel->remoteChannel() : 0))}};
}

// Gathers the device's answers through one dispatch group. Each question enters the group before
// it is sent and leaves it on an answer or a failure while the page lives, so the rows are built
// once, after the last of them. A recorder's channel is asked one question, any other channel
// four.
void SASecondHighSetVC::load(bool recorderChannel) {
    STProgressHUD::show();
    _group = dispatch_group_create();
    auto group = _group;
    auto queue = dispatch_queue_create("dataQueue", DISPATCH_QUEUE_CONCURRENT);
    auto weak = NSWeak<SASecondHighSetVC>(this);
    const NSDictionary channel = channelParam();
    dispatch_async(queue, [weak, group, recorderChannel, channel] {
        auto page = weak.lock();
        if (!page) return;
        // The last argument is a pointer to the member that takes the answer, so one query method
        // serves all the questions.
        const auto ask = [&](const char* method, const NSDictionary& param, std::optional<NSDictionary> SASecondHighSetVC::*into) {
            // The enter must come before the send: an answer arriving first would leave a group
            // nobody had entered, which traps.
            dispatch_group_enter(group);
            page->query(method, param, into);
        };
        if (!recorderChannel) ask("dev_get_hwinfo", {}, &SASecondHighSetVC::_infoResultDic);
        ask("chnosd_get_param", channel, &SASecondHighSetVC::_osdMuDic);
        if (!recorderChannel) {
            ask("image_get_ability", channel, &SASecondHighSetVC::_carResultDic);
            ask("image_get_adjust_param", channel, &SASecondHighSetVC::_cameraResultDic);
        }
        // Set up after the enters above, because a notify on an empty group fires at once and
        // would build the rows without any answer. It runs on the main queue, as it touches the
        // table.
        dispatch_group_notify(group, dispatch_get_main_queue(), [weak, recorderChannel] {
            auto page = weak.lock();
            if (!page) return;
            // Cleared first, so that a leave arriving after this finds no group and does nothing.
            page->_group = nullptr;
            page->buildSections(recorderChannel);
            page->_tableView->reloadData();
            // The rows are shown in either case; the status only decides whether the progress ends
            // with an error text or simply goes away.
            const NSInteger status = SARequestManager::sharedManager()->status();
            if (status == 0 || status == -1) showHighSetText("network_error");
            else STProgressHUD::dismiss();
        });
    });
}

void SASecondHighSetVC::query(const char* method, const NSDictionary& param,
                              std::optional<NSDictionary> SASecondHighSetVC::*into) {
    auto weak = NSWeak<SASecondHighSetVC>(this);
    // Used for the answer and for the failure alike, so a question that fails also gives up its
    // place in the group and does not hold back the whole list.
    const auto leave = [weak] {
        auto page = weak.lock();
        if (page && page->_group) dispatch_group_leave(page->_group);
    };
    SASecondReply::send(_channelModel, method, param, [weak, into, leave](const PlistValue& reply) {
        // Stored before the leave, which may be the last one and start building the rows from this
        // very member.
        if (auto page = weak.lock()) (*page).*into = SASecondReply::result(reply);
        leave();
    }, leave);
}

// Rebuilds every section from the stored answers. With the three picture flags set and
// bWifiSupport unset, the sections hold 1, 5, 3 and 2 rows; if the device answered nothing they
// hold 1, 2, 3 and 2, since only day and night and the timing need no flag among the picture rows.
// A recorder's channel gets just the name and one section of two.
void SASecondHighSetVC::buildSections(bool recorderChannel) {
    _sourceArray.clear();
    const std::string name = _channelModel ? _channelModel->mName() : std::string();
    // A channel with an empty name is listed by its deviceSn instead.
    const std::string first = name.empty() && _channelModel ? _channelModel->deviceSn : name;
    _sourceArray.push_back({highSetRow(first, 1, kName)});
    if (recorderChannel) {
        _sourceArray.push_back({highSetRow(NSLocalizedString("device_video_timing", ""), 0, kTiming),
                                highSetRow(NSLocalizedString("devset_dev_name", ""), 0, kOSD)});
        return;
    }
    std::vector<SASetingBaseModel::Ptr> image = {
        highSetRow(NSLocalizedString("second_image_seting_turn", ""), 2, kFlip,
                   NSLocalizedString("second_image_seting_turn_detail", "")),
        highSetRow(NSLocalizedString("second_set_light_night_change", ""), 0, kDayNight),
        highSetRow(NSLocalizedString("device_video_timing", ""), 0, kTiming),
        highSetRow(NSLocalizedString("second_setting_playback_pic", ""), 0, kSnapshot),
        highSetRow(NSLocalizedString("car_type_alarm", ""), 0, kVehicle)};
    // From the end first, so that the earlier positions stay where the table has them.
    const auto drop = [&image](int32_t contentType) {
        // Each contentType occurs once in the list, and erase invalidates the iterator, so the
        // loop ends at the first match.
        for (auto it = image.begin(); it != image.end(); ++it)
            if ((*it)->contentType == contentType) return void(image.erase(it));
    };
    if (!flagOf(_carResultDic, "bCPModeSup")) drop(kVehicle);
    if (!flagOf(_infoResultDic, "bSnapTimingSupport")) drop(kSnapshot);
    if (!flagOf(_carResultDic, "bSTSup")) drop(kFlip);
    _sourceArray.push_back(std::move(image));
    std::vector<SASetingBaseModel::Ptr> device = {highSetRow(NSLocalizedString("devset_dev_name", ""), 0, kOSD)};
    // This flag works the other way round: the address row is there unless the device reports
    // bWifiSupport, so it also shows when no answer came.
    if (!flagOf(_infoResultDic, "bWifiSupport"))
        device.push_back(highSetRow(NSLocalizedString("second_set_modificateIP", ""), 0, kAddress));
    device.push_back(highSetRow(NSLocalizedString("device_modifypassword", ""), 0, kPassword));
    _sourceArray.push_back(std::move(device));
    _sourceArray.push_back({highSetRow(NSLocalizedString("device_device_restart", ""), 0, kRestart),
                            highSetRow(NSLocalizedString("device_device_reset", ""), 0, kReset, {},
                                NSLocalizedString("device_device_reset_tips", ""))});
}

NSInteger SASecondHighSetVC::numberOfRowsInSection(UITableView&, NSInteger section) {
    // A section that has not been built has no rows. The negative check comes before the cast,
    // which would turn -1 into a huge number.
    return section >= 0 && size_t(section) < _sourceArray.size() ? NSInteger(_sourceArray[size_t(section)].size()) : 0;
}

CGFloat SASecondHighSetVC::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    const auto& model = _sourceArray.at(size_t(indexPath.section)).at(size_t(indexPath.row));
    // Type 2, used by the flip row with its detail text, is ten points taller than the rest.
    return model->cellType == 2 ? 58 : 48;
}

UITableViewCell::Ptr SASecondHighSetVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    const auto& rows = _sourceArray.at(size_t(indexPath.section));
    const auto& model = rows.at(size_t(indexPath.row));
    // A type outside 0 to 2 falls back to the first name, which keeps the index within kCellNames.
    const size_t type = model->cellType >= 0 && model->cellType <= 2 ? size_t(model->cellType) : 0;
    auto cell = std::dynamic_pointer_cast<SASetingBaseCell>(tableView.dequeueReusableCellWithIdentifier(kCellNames[type], indexPath));
    if (!cell) return nullptr;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    cell->setIndexPath(indexPath);
    cell->setModel(model);
    // True only for the last row of a section: with three rows, row 2 gives 2 + 1 == 3.
    cell->setIsHiddenLion(size_t(indexPath.row) + 1 == rows.size());
    cell->setClickDelegate(std::static_pointer_cast<SASecondHighSetVC>(shared_from_this()));
    return cell;
}

UIView::Ptr SASecondHighSetVC::viewForHeaderInSection(UITableView&, NSInteger) {
    auto strip = UIView::viewWithFrame(CGRectMake(0, 0, UIScreen::mainScreen()->bounds().size.width, 10));
    // The same grey as the table's background, so the strip reads as a gap of ten points between
    // sections.
    strip->setBackgroundColor(LVColor::lv_colorWithHexString("#F7F7F8"));
    return strip;
}

void SASecondHighSetVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    // An index path outside the built rows is ignored here, where the at() calls above would
    // throw. A negative index becomes a huge number in the cast and is caught as well.
    if (size_t(indexPath.section) >= _sourceArray.size() || size_t(indexPath.row) >= _sourceArray[size_t(indexPath.section)].size())
        return;
    auto navigation = navigationController();
    switch (_sourceArray[size_t(indexPath.section)][size_t(indexPath.row)]->contentType) {
    case kFlip: return setCameraData();
    case kDayNight: {
        auto page = NSNew<QZCSecondDayANDNightViewController>();
        page->setDeviceModel(_channelModel);
        // The page takes a plain dictionary, so an answer that never came is handed over as an
        // empty one.
        page->setDeviceInfoDeviceDict(_infoResultDic.value_or(NSDictionary{}));
        page->setImageAbilityResultDic(_carResultDic.value_or(NSDictionary{}));
        if (navigation) navigation->pushViewController(page, true);
        return;
    }
    case kTiming: {
        auto page = NSNew<QZCSecondTimingViewController>();
        page->setDeviceModel(_channelModel);
        if (navigation) navigation->pushViewController(page, true);
        return;
    }
    case kSnapshot: {
        auto page = NSNew<QZCSecondPlaybackPicSettingViewController>();
        page->setDeviceModel(_channelModel);
        if (navigation) navigation->pushViewController(page, true);
        return;
    }
    case kVehicle: return toCarSet();
    case kOSD: return modifyDeviceOSD();
    case kAddress: {
        auto page = NSNew<QZCSecondIPSettingViewController>();
        page->setDeviceModel(_channelModel);
        if (navigation) navigation->pushViewController(page, true);
        return;
    }
    case kPassword: return modifyDevicePwd();
    case kRestart: return restartDevice();
    case kReset: return resetDevice();
    // The name row has no case above, so tapping it does nothing.
    default: return;
    }
}

void SASecondHighSetVC::toCarSet() {
    auto page = NSNew<QZCSecondCarSettingVC>();
    page->setDeviceModel(_channelModel);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

// ---- Flip ----

void SASecondHighSetVC::setCameraData() {
    STProgressHUD::show();
    // The command sends the whole parameter set back, so without the device's own answer there is
    // nothing to build it on.
    if (!_cameraResultDic) return showHighSetText("devset_dev_Fail");
    auto found = _cameraResultDic->find("bEnableST");
    // The new state is the opposite of the stored one. A missing bEnableST counts as off, so the
    // first tap turns the flip on.
    const bool flipped = !(found != _cameraResultDic->end() && found->second.boolValue());
    NSDictionary param = *_cameraResultDic;
    param["bEnableST"] = PlistValue(flipped);
    // Both keys get the same value whatever this one held before: with bEnableST true and
    // bEnableMI false, both are sent as false.
    param["bEnableMI"] = PlistValue(flipped);
    param["channelid"] = channelParam()["channelid"];
    auto weak = NSWeak<SASecondHighSetVC>(this);
    SASecondReply::send(_channelModel, "image_set_adjust_param", param, [weak, param](const PlistValue& reply) {
        auto page = weak.lock();
        if (!page) return;
        if (!SASecondReply::isSuccess(reply)) return showHighSetText("devset_dev_Fail");
        // Kept only once the device has accepted it, so the next tap starts from the state the
        // device really has. After a refusal the old set stands.
        page->_cameraResultDic = param;
        showHighSetText("device_trans_success");
    }, [] { showHighSetText("devset_dev_Fail"); });
}

// ---- The on-screen name ----

void SASecondHighSetVC::modifyDeviceOSD() {
    // Stays empty if no answer came or channelName is not a string; the alert then opens with an
    // empty input.
    std::string current;
    if (_osdMuDic) {
        auto found = _osdMuDic->find("channelName");
        if (found != _osdMuDic->end() && found->second.isString()) current = found->second.stringValue();
    }
    auto weak = NSWeak<SASecondHighSetVC>(this);
    _alert = SAAlertView::showWithTitleInputText(
        NSLocalizedString("devset_dev_name", ""), current, NSLocalizedString("device_name_setosd", ""), 10,
        {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
        [weak](const std::string& text) {
            // The alert reports the text and the button through separate blocks, so the text waits
            // in _osdName until a button is tapped.
            if (auto page = weak.lock()) page->_osdName = text;
        },
        [weak](NSInteger index) {
            auto page = weak.lock();
            // The buttons count from 0 in the order of the titles, so 1 is the confirming one and
            // 0 is cancel.
            if (!page || index != 1) return;
            if (page->_osdName.empty()) return showHighSetText("device_set_notNull");
            if (!Replace::matchAction(page->_osdName)) {
                return STProgressHUD::saas_otherShowErrorWithStatus(
                    NSString::stringWithFormat(NSLocalizedString("device_inputlimits", ""), std::string("10")));
            }
            // Left unset when the device's attributes were never read. setDeviceOSD then reports a
            // failure instead of sending a name without the attributes that belong with it.
            std::optional<NSDictionary> attributes;
            if (page->_osdMuDic) {
                attributes = *page->_osdMuDic;
                (*attributes)["channelName"] = PlistValue(page->_osdName);
            }
            STProgressHUD::show();
            page->setDeviceOSD(attributes);
        });
}

// Sends the full attribute set, nested under attr beside the channel. The sent copy becomes the
// stored answer after the device accepts it, so the next edit opens with the new name.
void SASecondHighSetVC::setDeviceOSD(const std::optional<NSDictionary>& attributes) {
    if (!attributes) return showHighSetText("devset_dev_Fail");
    NSDictionary param = channelParam();
    param["attr"] = PlistValue(*attributes);
    auto weak = NSWeak<SASecondHighSetVC>(this);
    const NSDictionary sent = *attributes;
    SASecondReply::send(_channelModel, "chnosd_set_param", param, [weak, sent](const PlistValue& reply) {
        auto page = weak.lock();
        if (!page) return;
        if (!SASecondReply::isSuccess(reply)) return showHighSetText("devset_dev_Fail");
        page->_osdMuDic = sent;
        showHighSetText("setSuccess");
    }, [] { showHighSetText("devset_dev_Fail"); });
}

// ---- The device password ----

void SASecondHighSetVC::setKNewPassword(const std::string& password) { _kNewPassword = trimmedHighSet(password); }

bool SASecondHighSetVC::devicePwdIsStrong(const std::string& password) {
    return SACommonTools::checkStrongPassword(password, 8, 15, 2);
}

// Changes the password in two steps: the device first, then, only after it has agreed, the service
// through deviceUpdataSeverPwd. The other order could leave the service holding a password the
// device refused.
void SASecondHighSetVC::modifyDevicePwd() {
    auto weak = NSWeak<SASecondHighSetVC>(this);
    auto alert = SAAlertView::showWithTitleInputTitle(
        NSLocalizedString("device_modifypassword", ""), NSLocalizedString("deviece_inputpasswork", ""), 15,
        {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
        [weak](const std::string& text) {
            // Goes through the setter, so that the check and the command both see the password
            // without blanks at its ends.
            if (auto page = weak.lock()) page->setKNewPassword(text);
        },
        [weak](NSInteger index) {
            auto page = weak.lock();
            if (!page || index != 1) return;
            if (!devicePwdIsStrong(page->_kNewPassword)) {
                // A password that fails the check opens the question again rather than ending it;
                // nothing has been sent so far.
                page->modifyDevicePwd();
                return showHighSetText("device_pwd_rule");
            }
            STProgressHUD::show();
            // The command names the account to change; without a model that is admin.
            const NSDictionary command{
                {"method", "account_modify_user"},
                {"level", "Administrator"},
                {"param", NSDictionary{{"name", PlistValue(page->_channelModel ? page->_channelModel->deviceUser() : "admin")},
                                       {"passwd", PlistValue(page->_kNewPassword)},
                                       {"description", "This is Adiministrator"}}}};
            SASecondReply::sendCommand(page->_channelModel, command, [weak](const PlistValue& reply) {
                auto page = weak.lock();
                if (!page) return STProgressHUD::dismiss();
                auto model = mj_objectWithKeyValues<SABaseModel>(reply);
                // Two codes have to agree. This one belongs to the reply as a whole; the one
                // inside its data, compared below as the text "1000", is the device's own verdict.
                // A reply with 1000 outside and another code inside still ends as a failure.
                if (model && model->code() == kHighSetSuccess) {
                    // The device's answer comes as JSON text.
                    model->setData(SACommonTools::strToDict(model->data()));
                    model->manageDetailModel();
                    auto detail = model->detailData();
                    const auto error = detail ? detail->error : nullptr;
                    if (error && error->errorcode() == "1000") return page->deviceUpdataSeverPwd();
                    STProgressHUD::dismiss();
                    // An error without a message, or no error at all, falls back to the general
                    // text, so the notice is not left blank.
                    const std::string message = error ? error->message() : std::string();
                    return STProgressHUD::saas_otherShowErrorWithStatus(message.empty() ? NSLocalizedString("tvm_modify_fail", "")
                                                                                        : message);
                }
                STProgressHUD::dismiss();
                // A reply that could not be read has no code to look up and gets the general text,
                // as does a code without words.
                const std::string text = model ? SAMessageTools::getCodeMessageWithCode(model->code()) : std::string();
                STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? NSLocalizedString("tvm_modify_fail", "") : text);
            }, [] {
                STProgressHUD::dismiss();
                showHighSetText("tvm_modify_fail");
            });
        });
    // The new password is typed hidden; the eye shows it while the user checks it.
    if (alert) {
        if (auto field = alert->inputTextField()) {
            field->setSecureTextEntry(true);
            auto eye = UIButton::buttonWithType(UIButtonTypeCustom);
            eye->setFrame(CGRectMake(0, 0, 40, 40));
            eye->setImage(UIImage::imageNamed("field_look_off"), UIControlStateNormal);
            eye->setImage(UIImage::imageNamed("field_look_on"), UIControlStateSelected);
            // The button ends up inside the alert's own field, so a strong capture would let the
            // alert keep itself alive.
            std::weak_ptr<SAAlertView> weakAlert = alert;
            eye->addTarget(alert, [weakAlert](const std::shared_ptr<UIControl>& sender, UIEvent*) {
                if (auto shown = weakAlert.lock()) shown->showHiddenPwd(std::static_pointer_cast<UIButton>(sender));
            }, UIControlEventTouchUpInside, "showHiddenPwd:");
            field->setRightView(eye);
            field->setRightViewMode(UITextFieldViewModeAlways);
        }
    }
    _alert = alert;
}

// Hands the password the device has already accepted to the service. The retry in its own alert
// calls it again, so it may run several times for one change; setting the model's password again
// does no harm then.
void SASecondHighSetVC::deviceUpdataSeverPwd() {
    auto model = _channelModel;
    const std::string password = _kNewPassword;
    // The device runs the new password from now on, whatever the service keeps.
    if (model) model->devicePwd = password;
    auto weak = NSWeak<SASecondHighSetVC>(this);
    SAOneSendData::changeSeverPwd(password, model, [weak](bool ok, long long code) {
        STProgressHUD::dismiss();
        auto page = weak.lock();
        // Success needs no page: the notification and the text go out even if the user has left in
        // the meantime.
        if (ok) {
            NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationAddDeviceComplete);
            return showHighSetText("tvm_modify_success");
        }
        // The retry does need one, as the page holds the alert and the password to send again.
        if (!page) return;
        // The service's copy failed: say so, with the code's words, and offer to send it again.
        std::string text = SAMessageTools::getCodeMessageWithCode(code);
        const std::string failed = NSLocalizedString("device_pwd_server_fail", "");
        page->_alert = SAAlertView::showWithTitle(
            "", text.empty() ? failed : failed + "\n" + text,
            {NSLocalizedString("cancel", ""), NSLocalizedString("device_pwd_server_retry", "")}, [weak](NSInteger index) {
                auto page = weak.lock();
                if (!page || index != 1) return;
                STProgressHUD::show();
                // Only this step is repeated. The device has changed its password already and is
                // not asked a second time.
                page->deviceUpdataSeverPwd();
            });
    });
}

// ---- Restart and factory reset ----

void SASecondHighSetVC::deviceCommand(const char* method, const NSDictionary& param, const char* successKey,
                                      const char* failedKey) {
    // Shared by restart and factory reset, which differ only in method, parameters and texts.
    auto weak = NSWeak<SASecondHighSetVC>(this);
    // The reply block outlives this call, so it holds its own copies of the keys.
    const std::string success = successKey, failed = failedKey;
    SASecondReply::send(_channelModel, method, param, [weak, success, failed](const PlistValue& reply) {
        // A device that refuses is told as failing, like one that did not answer.
        if (!SASecondReply::isSuccess(reply)) return showHighSetText(failed);
        showHighSetText(success);
        // The second's delay leaves the success text readable before the page goes. The user may
        // have gone back by then, so both the page and its navigation controller are checked
        // again.
        dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(NSEC_PER_SEC)), dispatch_get_main_queue(), [weak] {
            auto page = weak.lock();
            if (page && page->navigationController()) page->navigationController()->popToRootViewControllerAnimated(true);
        });
    }, {});
}

void SASecondHighSetVC::restartDevice() {
    auto weak = NSWeak<SASecondHighSetVC>(this);
    _alert = SAAlertView::showWithTitle("", NSLocalizedString("device_reStart_tips", ""),
                                        {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")}, [weak](NSInteger index) {
        auto page = weak.lock();
        if (!page || index != 1) return;
        // Here channelid is the model's own channelId, or the text "0" without a model, not the
        // number that channelParam gives.
        page->deviceCommand("dev_reboot",
                            {{"channelid", PlistValue(page->_channelModel ? page->_channelModel->channelId : "0")},
                             {"delaymSec", 1000LL}},
                            "device_restart_success", "restart_failed");
    });
}

void SASecondHighSetVC::resetDevice() {
    // The reset is sent only after the confirming button. Its parameters carry just bHard and name
    // no channel.
    auto weak = NSWeak<SASecondHighSetVC>(this);
    _alert = SAAlertView::showWithTitle("", NSLocalizedString("device_reSet_tips", ""),
                                        {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")}, [weak](NSInteger index) {
        auto page = weak.lock();
        if (!page || index != 1) return;
        page->deviceCommand("dev_factory_default", {{"bHard", true}}, "device_reset_success", "rest_fail_f");
    });
}
