/*
 * Shows a device's details as a table and handles what can be done there: renaming it, opening a
 * row's page, and giving back a share. The rows come from the "DeviceDetail" table and are handed
 * the model's dictionary, into which a successful rename is written before the table reloads. A
 * rename runs from the alert to renameWithTitle, which checks the name and picks one of three
 * requests, and all three answer through finishRename. Giving back a share runs through a
 * confirmation and one request, and on success returns to the root page. Request handlers hold the
 * page weakly, so a late reply does not touch a page that has gone.
 */
#include "settings/general/SAEditDeviceNameVC.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScreen.h"
#include "common/alerts/QZCAlertHelper.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/NSString+Replace.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAVideoTool.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SAPreConnect.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "settings/general/SADeviceAbilityVC.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "settings/general/SADeviceSetNameCell.h"
#include "settings/general/SADeviceUpgradeVC.h"
#include "share/SAShareAllowViewController.h"

namespace {

using Task = std::shared_ptr<NSURLSessionDataTask>;

// Compared as one whole string with a row's contentKey, comma included; it is not split into two
// keys here.
constexpr const char* kNameKey = "deviceName,deviceSn";

// Cuts blanks, tabs and line ends from both ends and keeps inner ones: "  Hall cam \n" becomes
// "Hall cam". Text of blanks alone returns early, since substr would otherwise get npos as its
// start and throw.
std::string trimmedDeviceName(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Facts may arrive as numbers or as text, so 1 and "1" both give 1. Any other kind, a missing
// value included, gives 0, which the flag tests read as not set.
int64_t integerOf(const PlistValue& value) {
    if (value.isNumber()) return value.longLongValue();
    return value.isString() ? NSString::intValue(value.stringValue()) : 0;
}

}  // namespace

// Ties the page name in a row's vc to the class that is created for it. A further page opened by
// name from this table needs an entry here. The map is built on the first call and shared by all
// pages of this class.
const SADeviceSetTable::PageMakers& SAEditDeviceNameVC::pageMakers() {
    static const SADeviceSetTable::PageMakers makers = {
        {"SADeviceAbilityVC", SADeviceSetTable::pageMaker<SADeviceAbilityVC>()},
        {"SADeviceUpgradeVC", SADeviceSetTable::pageMaker<SADeviceUpgradeVC>()},
    };
    return makers;
}

// Numbers are turned into text here, so a numeric serial or share number can still be sent as a
// string.
std::string SAEditDeviceNameVC::fact(const char* key) const {
    if (!setModel()) return {};
    const PlistValue value = setModel()->fact(key);
    return value.isString() || value.isNumber() ? value.stringValue() : std::string();
}

bool SAEditDeviceNameVC::isDetailForm() const { return setModel() && integerOf(setModel()->fact("deviceDetail")) == 1; }

void SAEditDeviceNameVC::viewDidLoad() {
    SADeviceSetBaseVC::viewDidLoad();
    // The rows are prepared before the table is created, because its cells are filled from
    // _sources.
    setupData();
    setupView();
}

void SAEditDeviceNameVC::setupData() {
    _sources.clear();
    if (!setModel()) return;
    auto list = SADeviceSetTable::readTable("DeviceDetail");
    SADeviceSetTable::shareDict(list, setModel()->dict);
    if (list.empty()) return;
    // With sections A, B and C the detail form keeps A and B, and the other form keeps A and C.
    // The list is known not to be empty here, so pop_back and front have a section to work on; a
    // single section is removed by the detail form but kept by the other.
    if (isDetailForm()) {
        list.pop_back();
    } else {
        if (list.size() > 1) list.erase(list.begin() + 1);
        // Only this form turns on the edit mark, and only if the name row comes first in the first
        // section.
        if (!list.front().empty() && list.front().front()->contentKey == kNameKey) list.front().front()->isShowEdit = true;
        // Runs after the erase, so back() is the last section that remains, possibly the first
        // one. The size test leaves that section at least one row.
        if (fact("accessProtocol") != "PUBLICCLOUD" && list.back().size() >= 2) list.back().pop_back();
    }
    _sources = std::move(list);
}

void SAEditDeviceNameVC::setupView() {
    setTitle(NSLocalizedString(isDetailForm() ? "device_rdetail" : "device_base_info_Set", ""));
    view()->setBackgroundColor(LVColor::lv_colorWithHexString("#ffffff"));
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    const CGFloat bars = SASceneReply::barsHeight();
    _tableView = UITableView::tableViewWithFrame(CGRectMake(0, 0, screen.width, std::max<CGFloat>(0, screen.height - bars)),
                                                 UITableViewStylePlain);
    _tableView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth);
    SASceneReply::stylePlainTable(*_tableView);
    _tableView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
    _tableView->registerClass<SADeviceSetNameCell>("SADeviceSetNameCell");
    _tableView->registerClass<SADeviceSetDetailCell>("SADeviceSetDetailCell");
    auto self = std::static_pointer_cast<SAEditDeviceNameVC>(shared_from_this());
    _tableView->setDataSource(self);
    _tableView->setDelegate(self);
    // The remove button belongs to the detail form of a PUBLICCLOUD device only; in other cases
    // _footView stays null and the table gets no footer here.
    if (isDetailForm() && fact("accessProtocol") == "PUBLICCLOUD") {
        _footView = UIView::viewWithFrame(CGRectMake(0, 0, screen.width, 54));
        _footView->setBackgroundColor(LVColor::lv_colorWithHexString("#F6F7FA"));
        auto weak = NSWeak<SAEditDeviceNameVC>(this);
        auto remove = SASceneReply::textButton(CGRectMake(0, 10, screen.width, 44), NSLocalizedString("remove", ""), "#46B2FF", 17,
                                               [weak] {
            if (auto page = weak.lock()) page->removeClick();
        }, "removeClick");
        remove->setBackgroundColor(UIColor::whiteColor());
        _footView->addSubview(remove);
        _tableView->setTableFooterView(_footView);
    }
    view()->addSubview(_tableView);
}

UITableViewCell::Ptr SAEditDeviceNameVC::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto row = SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row);
    // Anything but the name cell, a missing row included, falls back to the detail cell, so the
    // identifier is one of the two registered in setupView.
    const std::string identifier = row && row->cell == "SADeviceSetNameCell" ? "SADeviceSetNameCell" : "SADeviceSetDetailCell";
    auto cell = std::dynamic_pointer_cast<SADeviceInfoBaseCell>(tableView.dequeueReusableCellWithIdentifier(identifier, indexPath));
    if (!cell) return cell;
    cell->setSelectionStyle(UITableViewCellSelectionStyleNone);
    // Cells are reused between rows, so the model and the callback are set each time; otherwise a
    // cell could show the row it served before.
    cell->setModel(row);
    auto weak = NSWeak<SAEditDeviceNameVC>(this);
    cell->setCallBackBlock([weak] {
        if (auto page = weak.lock()) page->showAlert();
    });
    return cell;
}

void SAEditDeviceNameVC::didSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    auto row = SADeviceSetTable::rowAt(_sources, indexPath.section, indexPath.row);
    if (!row) return;
    // Handled ahead of the lookup by name, because the share page takes separate fields instead of
    // a row as its model.
    if (row->contentKey == "shareDetail") return openShareDetail();
    auto page = SADeviceSetTable::makePage(pageMakers(), row->vc);
    // A row without a known page does nothing when tapped.
    if (!page) return;
    page->setSetModel(row);
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SAEditDeviceNameVC::openShareDetail() {
    auto page = NSNew<SAShareAllowViewController>();
    // Set for every protocol other than PUBLICCLOUD, a missing one included, since fact then gives
    // an empty text.
    page->isCloudDevice = fact("accessProtocol") != "PUBLICCLOUD";
    page->devideSn = fact("deviceSn");
    page->channelId = setModel() ? integerOf(setModel()->fact("channelId")) : 0;
    page->isOnlyShow = true;
    page->deviceName = fact("deviceName");
    page->isPopToRoot = true;
    if (auto navigation = navigationController()) navigation->pushViewController(page, true);
}

void SAEditDeviceNameVC::showAlert() {
    const std::string current = fact("deviceName");
    // Primes the stored input, so that pressing sure without typing sends the current name and not
    // text left by an earlier alert.
    if (!current.empty()) _inputString = current;
    auto weak = NSWeak<SAEditDeviceNameVC>(this);
    auto alert = SAAlertView::showWithTitleInputText(
        NSLocalizedString("device_edit_name", ""), current, NSLocalizedString("device_settingName", ""), 31,
        {NSLocalizedString("cancel", ""), NSLocalizedString("sure", "")},
        [weak](const std::string& text) {
            if (auto page = weak.lock()) page->_inputString = trimmedDeviceName(text);
        },
        [weak](NSInteger index) {
            auto page = weak.lock();
            // Index 1 is the second title, the sure button; cancel is 0 and changes nothing.
            if (page && index == 1) page->renameWithTitle(page->_inputString);
        });
    // A pre-filled input starts with its sure button off; the current name may be sent again as it is.
    auto field = alert ? alert->inputTextField() : nullptr;
    if (field && !field->text().empty() && alert->sureButton()) alert->sureButton()->setEnabled(true);
}

bool SAEditDeviceNameVC::renameWithTitle(const std::string& name) {
    const bool channel = setModel() && integerOf(setModel()->fact("isBelongtoNVR")) == 1;
    // Device names count GB 18030 bytes, channel names UTF-8 bytes; both at most 30.
    const bool fits = channel ? name.size() <= 30 : SACommonTools::charactorNumberWithString(name) < 31;
    if (!Replace::matchAction(name) || !fits) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_nameErrorTips", ""));
        return false;
    }
    // A device goes to the device request whatever its protocol. A recorder's channel is renamed
    // by a command when the protocol is PUBLICCLOUD, and by the cloud recorder request otherwise.
    if (!channel) deviceNameRequestWithTitle(name);
    else if (fact("accessProtocol") == "PUBLICCLOUD") channelNameSetRequestWithTitle(name);
    else deviceNameForCloudNvrRequestWithTitle(name);
    return true;
}

// Common end of the three rename requests. The command flag marks a reply that must go through
// changeBaseModel before its code is read; recorderChannel marks the rename that also calls the
// refresh block.
void SAEditDeviceNameVC::finishRename(const PlistValue& reply, bool command, const std::string& name, bool recorderChannel) {
    STProgressHUD::dismiss();
    auto model = SASceneReply::envelope(reply);
    if (model && command) model = SADeviceSendCmdRequest::changeBaseModel(model);
    if (!model) return STProgressHUD::saas_otherShowErrorWithStatus(SASceneReply::refusalText(reply));
    if (model->code() != 1000) {
        // The text known for the code comes first, and the service's own message is used when
        // there is none.
        const std::string text = SAMessageTools::getCodeMessageWithCode(model->code());
        STProgressHUD::saas_otherShowErrorWithStatus(text.empty() ? model->msg() : text);
        if (model->code() == 3004) reportRefresh("3");
        return;
    }
    // Reached with code 1000 only, so a refused rename leaves the old name in the model and on the
    // page.
    STProgressHUD::saas_showWithStatus(NSLocalizedString("modify_success", ""));
    (*setModel()->dict)["deviceName"] = PlistValue(name);
    // Must follow the write to the dictionary, as the reload is what brings the new name into the
    // cells.
    if (_tableView) _tableView->reloadData();
    reportRefresh("1");
    if (recorderChannel && refreshRequestBlock()) refreshRequestBlock()("1");
    // Posted for all three kinds of rename, after the model already holds the new name.
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationDeleteDeviceComplete);
}

void SAEditDeviceNameVC::deviceNameRequestWithTitle(const std::string& name) {
    STProgressHUD::show();
    const PlistValue road = setModel()->fact("accessProtocol");
    // The handler below takes its own copy of the name: the parameter may refer to _inputString,
    // which another alert can change before the reply comes.
    auto weak = NSWeak<SAEditDeviceNameVC>(this);
    SAHomeModuleRequest::editDeviceNameWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}, {"deviceName", PlistValue(name)},
         {"accessProtocol", PlistValue(road.isString() ? road.stringValue() : std::string())}},
        [weak, name](const Task&, const PlistValue& reply) {
            // finishRename takes down the progress display; when the page has gone, the else
            // branch has to do it, or the display would stay up.
            if (auto page = weak.lock()) page->finishRename(reply, false, name, false);
            else STProgressHUD::dismiss();
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAEditDeviceNameVC::deviceNameForCloudNvrRequestWithTitle(const std::string& name) {
    STProgressHUD::show();
    auto weak = NSWeak<SAEditDeviceNameVC>(this);
    // The new name travels as channelName, and the channel number goes out as a number even if the
    // fact holds text. finishRename still stores the name under "deviceName", the key this page
    // shows.
    SAHomeModuleRequest::editDeviceNameForCloudNVRWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}, {"channelName", PlistValue(name)},
         {"channelId", PlistValue(static_cast<long long>(integerOf(setModel()->fact("channelId"))))}},
        [weak, name](const Task&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->finishRename(reply, false, name, true);
            else STProgressHUD::dismiss();
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAEditDeviceNameVC::channelNameSetRequestWithTitle(const std::string& name) {
    STProgressHUD::show();
    const PlistValue channel(static_cast<long long>(integerOf(setModel()->fact("channelId"))));
    auto weak = NSWeak<SAEditDeviceNameVC>(this);
    // The channel number is sent twice, as channelId beside the serial and as channelid inside
    // param, where the name sits one level deeper under attr. Passing true to finishRename has the
    // command's reply converted first.
    SADeviceSendCmdRequest::channelNameSetWithParame(
        {{"deviceSn", PlistValue(fact("deviceSn"))}, {"channelId", channel},
         {"param", NSDictionary{{"channelid", channel}, {"attr", NSDictionary{{"channelName", PlistValue(name)}}}}}},
        [weak, name](const Task&, const PlistValue& reply) {
            if (auto page = weak.lock()) page->finishRename(reply, true, name, false);
            else STProgressHUD::dismiss();
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAEditDeviceNameVC::removeClick() {
    auto weak = NSWeak<SAEditDeviceNameVC>(this);
    SAAlertView::showWithTitle(NSLocalizedString("home_sure_remove", ""), "",
                               {NSLocalizedString("msg_filter_cancel_btn", ""), NSLocalizedString("msg_filter_submit_btn", "")},
                               [weak](NSInteger index) {
        // Only the second button, index 1, goes on to the request.
        if (index != 1) return;
        if (auto page = weak.lock()) page->removeSharedDeviceRequest();
    });
}

void SAEditDeviceNameVC::removeSharedDeviceRequest() {
    // An opener without the share's number (a settings page's header) cannot name the share to give back.
    const std::string number = fact("shareNumber");
    if (number.empty()) return STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("home_share_missing", ""));
    STProgressHUD::show();
    auto weak = NSWeak<SAEditDeviceNameVC>(this);
    // Read before sending and copied into the handler, so the clean-up after success uses the
    // serial the request was made for.
    const std::string serial = fact("deviceSn");
    SAShareRequest::modifyShareStatusWithParame(
        {{"shareNumber", PlistValue(number)}, {"shareStatus", PlistValue("SHARED_CANCEL")}},
        [weak, serial](const Task&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            auto model = SASceneReply::envelope(reply);
            if (!model || model->code() != 1000) {
                // A refusal with a readable reply is looked up by its code; without a reply model,
                // or when the code has no text, refusalText supplies the message.
                const std::string text = model ? SAVideoTool::getServeceDetailCode(PlistValue(static_cast<long long>(model->code())))
                                               : std::string();
                return STProgressHUD::saas_showWithStatus(text.empty() ? SASceneReply::refusalText(reply) : text);
            }
            SAPreConnect::deletePreconnectModel(serial);
            // The toast is shown on the key window and not in this page, which is popped right
            // after it.
            QZCAlertHelper::shareAlertHelper()->alertToastWithKeyWindowWithMessage(NSLocalizedString("home_remove_success", ""));
            if (page->refreshRequestBlock()) page->refreshRequestBlock()("");
            if (auto navigation = page->navigationController()) navigation->popToRootViewControllerAnimated(true);
        },
        [](const Task&, const NSError&) { STProgressHUD::dismiss(); });
}
