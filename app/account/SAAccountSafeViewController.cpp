/*
 * Runs the account security page: a table of sign-in methods, an optional biometric switch, the
 * device list and account closing, with sign-out in the footer. SAAccountFormModel builds the rows
 * once and the page addresses them by position, so the row order ties together the builder, the
 * status texts and the tap handling. Binding flags live in the user model, and a successful bind
 * or unbind updates flag and row together. Turning the switch on waits for the biometric callback.
 * Sign-out, given a network, first stops push messages and logs out at the service, then ends the
 * local session.
 */
#include "account/SAAccountSafeViewController.h"

#include <cstdlib>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "MJExtension/MJExtension.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "TencentOpenAPI/TencentOAuth.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIDevice.h"
#include "UIKit/UIFont.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "WechatOpenSDK/WXApi.h"
#include "account/SAAccountCloseApplyViewController.h"
#include "account/SAAccountCommon.h"
#include "account/SAChangePwdViewController.h"
#include "account/SAFormTableLook.h"
#include "account/SAGetSmsCodeViewController.h"
#include "account/SAInputPhoneViewController.h"
#include "account/SATerminalDeviceListVC.h"
#include "account/SAUserInfoModel.h"
#include "common/alerts/SAAlertManager.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIColor+Extension.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "network/SAAppSettings.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "shell/SAAppleLoginManager.h"
#include "shell/SAMallTool.h"
#include "shell/SAQQApiManager.h"
#include "shell/WXApiManager.h"

namespace {

std::string accountSafeText(const std::string& key) { return NSLocalizedString(key, ""); }

const char* const kBlue = "#46B2FF";
const char* const kGrey = "#999999";

LVFormItemModel::Ptr accountSafeRow(const std::string& titleKey, NSInteger accessory) { return SAFormTableLook::row(accountSafeText(titleKey), accessory); }

LVFormSectionModel::Ptr section(LVFormSectionModel::Items items) {
    auto model = NSNew<LVFormSectionModel>();
    model->itemArray = std::move(items);
    return model;
}

// A null item is ignored, so callers can address the Apple ID row without checking whether this
// system has it.
void setDetail(const LVFormItemModel::Ptr& item, const std::string& detail, const char* colour) {
    if (!item) return;
    item->detailText = detail;
    item->detailTextColor = UIColorExtension::colorWithHexString(colour);
}

// atof reads the leading number and stops at the second dot: "13.4.1" gives 13.4 and passes,
// "12.5.7" gives 12.5 and does not.
bool hasAppleIdRow() { return std::atof(UIDevice::currentDevice()->systemVersion().c_str()) >= 13; }

// Can be null, which callers treat as no password, no phone and nothing bound.
std::shared_ptr<SAUserInfoModel> profile() { return SAUserInfo::userInfo()->userInfoModel(); }

}  // namespace

// ---- The sections ----

void SAAccountFormModel::init() {
    setupSections();
}

// The row positions are a contract: 0 password, 1 phone, 2 WeChat, 3 QQ, 4 Apple ID.
// getLoginBindStatus, didSelectRowAtIndexPath, tapSocial and updataWXBindStatus use these numbers
// directly, so moving a row here means changing them too.
void SAAccountFormModel::setupSections() {
    const auto held = profile();
    // pwdSet is text, and a value other than the exact "YES" counts as no password. The tap on row
    // 0 applies the same test to choose between changing and setting one.
    const bool pwdSet = held && held->pwdSet == "YES";
    LVFormSectionModel::Items methods = {
        accountSafeRow(pwdSet ? "mine_account_item0" : "mine_account_item0_1", LVFormItemModel::AccessoryArrow),
        accountSafeRow("mine_account_item1", LVFormItemModel::AccessoryArrow),
        accountSafeRow("mine_account_item2", LVFormItemModel::AccessoryArrow),
        accountSafeRow("mine_account_item5", LVFormItemModel::AccessoryArrow)};
    // Added last, so that leaving it out moves no other row.
    if (hasAppleIdRow()) {
        methods.push_back(SAFormTableLook::row("Apple ID", LVFormItemModel::AccessoryArrow));
    }
    for (size_t i = 0; i < methods.size(); ++i) {
        methods[i]->showLine = i < 4;
        // A starting text for the social rows; getLoginBindStatus replaces it with the state from
        // the user model.
        if (i >= 2) setDetail(methods[i], accountSafeText("mine_account_item2_d"), kBlue);
    }
    _sectionArray = {section(std::move(methods))};
    // This section is optional and shifts the two after it, so the table has three or four
    // sections. Taps on the last two are therefore counted from the end.
    if (SATouchIDManager::shareManager()->isSupportTouchId()) {
        auto biometric = accountSafeRow("mine_account_item32", LVFormItemModel::AccessorySwitch);
        // For this row gender holds the on or off state of the switch, loaded from the saved
        // setting.
        biometric->gender = SAUserDefaultsTools::isOpenTouchId();
        _sectionArray.push_back(section({biometric}));
    }
    _sectionArray.push_back(section({accountSafeRow("mine_account_item3", LVFormItemModel::AccessoryArrow)}));
    _sectionArray.push_back(section({accountSafeRow("mine_account_item4", LVFormItemModel::AccessoryArrow)}));
}

// ---- The page ----

LVFormItemModel::Ptr SAAccountSafeViewController::item(NSInteger sectionIndex, NSInteger rowIndex) const {
    // Null before the form model exists. Callers also rely on null for a row that is not there,
    // such as row 4 without Apple ID.
    return _formModel ? SAFormTableLook::item(_formModel->sectionArray(), sectionIndex, rowIndex) : nullptr;
}

void SAAccountSafeViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(accountSafeText("mine_userinfo_item3"));
    // Empty for now; switchValueChanged puts the touched row here for the biometric callback.
    _curItemModel = NSNew<LVFormItemModel>();
    _formModel = NSNew<SAAccountFormModel>();

    // shared_from_this works once a shared pointer owns the page, so this set-up could not move
    // into a constructor.
    auto self = std::static_pointer_cast<SAAccountSafeViewController>(shared_from_this());
    _tableView = SAFormTableLook::makeTable(self, self);
    // Needs the form model and the table, since it writes into the rows and reloads section 0. It
    // works from the user model already in memory, so the rows have their texts before
    // loadUserInfo gets an answer.
    getLoginBindStatus();
    view()->addSubview(_tableView);
    _tableView->setTableFooterView(getFooterView());
    loadUserInfo();
}

void SAAccountSafeViewController::viewWillLayoutSubviews() {
    if (!_tableView) return;
    const CGRect bounds = view()->bounds();
    _tableView->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - lvTabbarSafeBottomMargin()));
}

UIView::Ptr SAAccountSafeViewController::getFooterView() {
    // The shorter screen side, so the button keeps its portrait width however the device is held:
    // 375 x 812 and 812 x 375 both give 375, and a button of 305 with 35 points on either side.
    const CGFloat width = std::min(lvScreenWidth(), lvScreenHeight());
    auto footer = UIView::viewWithFrame(CGRectMake(0, 0, width, 74));
    _logoutButton = SAAccountCommon::gradientButton(accountSafeText("mine_set_item3"), "signOut");
    _logoutButton->setEnabled(true);
    _logoutButton->titleLabel()->setFont(UIFont::systemFontOfSize(16));
    // Sits at the bottom of the 74-point footer, which leaves 30 points between the last row and
    // the button.
    _logoutButton->setFrame(CGRectMake(35, 74 - 44, width - 70, 44));
    SAAccountCommon::onTap(_logoutButton, std::static_pointer_cast<SAAccountSafeViewController>(shared_from_this()),
                           &SAAccountSafeViewController::saveAction, "saveAction:");
    footer->addSubview(_logoutButton);
    return footer;
}

void SAAccountSafeViewController::loadUserInfo() {
    auto weak = NSWeak(this);
    SAMineModuleRequest::getUserInfoWithParame(
        NSDictionary(),
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // Three conditions guard the stored profile: the reply maps to a model, its code is
            // 1000 and its data is a dictionary. Otherwise the profile stays as it was and a
            // message is shown.
            if (!model || model->code() != 1000 || !model->data().isDictionary()) {
                SACommonTools::showAccountWithMessage(model);
                return;
            }
            // Applied even if the page has gone, since the profile is not the page's own; the
            // reload below does need the page.
            SAUserInfoModel::applyProfile(model->data(), true);
            if (auto page = weak.lock()) page->_tableView->reloadData();
        },
        SAAccountCommon::leaveNetworkMessage());
}

// Turns the user model into row texts, which name what a tap will do: blue offers binding, grey
// offers unbinding. The phone row differs, as a bound number is itself shown in grey and the row's
// title changes with it.
void SAAccountSafeViewController::getLoginBindStatus() {
    const auto held = profile();
    if (auto phone = item(0, 1)) {
        if (!held || held->phone.empty()) {
            phone->funcName = accountSafeText("mine_account_item1");
            setDetail(phone, accountSafeText("mine_wx_bind"), kBlue);
        } else {
            phone->funcName = accountSafeText("mine_account_item1_1");
            setDetail(phone, SACommonTools::lv_getSecrectStringWithPhoneNumber(held->phone), kGrey);
        }
    }
    // Same order as rows 2, 3 and 4. Without an Apple ID row, item(0, 4) is null and setDetail
    // skips it.
    const bool bound[] = {held && held->wxBind, held && held->qqBind, held && held->iosBind};
    for (NSInteger i = 0; i < 3; ++i)
        setDetail(item(0, 2 + i), accountSafeText(bound[i] ? "mine_wx_unbind" : "mine_wx_bind"),
                  bound[i] ? kGrey : kBlue);
    if (_tableView) _tableView->reloadSections({0}, UITableViewRowAnimationAutomatic);
}

// ---- The table ----

NSInteger SAAccountSafeViewController::numberOfSectionsInTableView(UITableView&) {
    return NSInteger(_formModel->sectionArray().size());
}

NSInteger SAAccountSafeViewController::numberOfRowsInSection(UITableView&, NSInteger sectionIndex) {
    return SAFormTableLook::rowCount(_formModel->sectionArray(), sectionIndex);
}

UITableViewCell::Ptr SAAccountSafeViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) {
    return SAFormTableLook::cell(tableView, path, item(path.section, path.row),
                                 std::static_pointer_cast<SAAccountSafeViewController>(shared_from_this()));
}

CGFloat SAAccountSafeViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& path) {
    return SAFormTableLook::rowHeight(item(path.section, path.row));
}

CGFloat SAAccountSafeViewController::heightForHeaderInSection(UITableView&, NSInteger sectionIndex) {
    return SAFormTableLook::headerHeight(sectionIndex);
}

UIView::Ptr SAAccountSafeViewController::viewForHeaderInSection(UITableView&, NSInteger sectionIndex) {
    return SAFormTableLook::headerView(sectionIndex);
}

// Runs the row's own action first, if it has one, then navigates by position. With four sections,
// closing the account is section 3 and the device list section 2; with three they are 2 and 1. The
// biometric section matches none of the tests and returns, because its switch does the work.
void SAAccountSafeViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& path) {
    tableView.deselectRowAtIndexPath(path, true);
    if (auto model = item(path.section, path.row); model && model->executeCode) model->executeCode();
    const NSInteger sections = NSInteger(_formModel->sectionArray().size());
    auto navigation = navigationController();
    // Ends the handling for the social rows too, although they push no page themselves.
    if (!navigation) return;
    const auto held = profile();
    if (path.section == sections - 1) {
        navigation->pushViewController(NSNew<SAAccountCloseApplyViewController>(), true);
        return;
    }
    if (path.section == sections - 2) {
        navigation->pushViewController(NSNew<SATerminalDeviceListVC>(), true);
        return;
    }
    if (path.section != 0) return;
    switch (path.row) {
        case 0:
            if (held && held->pwdSet == "YES") navigation->pushViewController(NSNew<SAChangePwdViewController>(), true);
            else navigation->pushViewController(NSNew<SASettingPwdViewController>(), true);
            return;
        case 1: {
            // Without a number this is a first binding, so there is nothing to change and no
            // question to ask. With one, the user has to agree before the code page for the
            // present number opens.
            if (!held || held->phone.empty()) {
                auto page = NSNew<SAInputPhoneViewController>();
                page->setIsFirstBind(true);
                navigation->pushViewController(page, true);
                return;
            }
            auto weak = NSWeak(this);
            // A copy for the callback, because the user model can be refreshed while the alert is
            // open.
            const std::string phone = held->phone;
            SAAlertView::showWithTitle(
                accountSafeText("mine_change_phone_tip"), "",
                {accountSafeText("msg_filter_cancel_btn"), accountSafeText("msg_filter_submit_btn")},
                [weak, phone](NSInteger index) {
                    if (index != 1) return;
                    auto page = weak.lock();
                    if (!page) return;
                    if (!SAAccountCommon::networkReachable()) {
                        STProgressHUD::saas_otherShowErrorWithStatus(accountSafeText("network_error"));
                        return;
                    }
                    auto code = NSNew<SAGetSmsCodeViewController>();
                    code->setCodeTyoe(0);
                    code->setMobilePhone(phone);
                    if (auto stack = page->navigationController()) stack->pushViewController(code, true);
                });
            return;
        }
        case 2: tapSocial(2, held && held->wxBind); return;
        case 3: tapSocial(3, held && held->qqBind); return;
        case 4: tapSocial(4, held && held->iosBind); return;
        default: return;
    }
}

// rowIndex must be 2, 3 or 4, the values didSelectRowAtIndexPath passes. Less 2 it indexes both
// tables, so 3 picks "QQ" and its tip; the two tables have to keep the order of the rows.
void SAAccountSafeViewController::tapSocial(NSInteger rowIndex, bool bound) {
    static const char* const kTypes[] = {"WX", "QQ", "IOS"};
    static const char* const kUnbindTips[] = {"mine_unbind_wx_tip", "mine_unbind_qq_tip", "mine_unbind_ios_tip"};
    const std::string socialType = kTypes[rowIndex - 2];
    auto weak = NSWeak(this);
    if (bound) {
        SAAlertManager::showDeviceTipsAlertWithText(accountSafeText(kUnbindTips[rowIndex - 2]), [weak, socialType](const std::string&, NSInteger index) {
            if (index != 1) return;
            // Unbinding is described by the provider alone, so the open id stays empty.
            if (auto page = weak.lock()) page->loginedBindOpenId("", "UNBIND", socialType);
        });
        return;
    }
    // Binding takes two steps: the provider signs the user in and returns an open id, then
    // loginedBindOpenId sends it to the service. WeChat and QQ need their app, which is tested
    // before the spinner appears, since the early return has no callback to end it.
    if (socialType == "WX") {
        if (!WXApi::isWXAppInstalled()) {
            STProgressHUD::saas_otherShowErrorWithStatus(accountSafeText("Login_Not_Installed_WeChat"));
            return;
        }
        STProgressHUD::show();
        WXApiManager::sendWXAuthRequestInViewController(std::static_pointer_cast<UIViewController>(shared_from_this()), [weak](bool success, const PlistValue& info) {
            STProgressHUD::dismiss();
            if (!success) {
                STProgressHUD::saas_otherShowErrorWithStatus(accountSafeText("Login_WeChat_Login_Failed"));
                return;
            }
            if (auto page = weak.lock()) page->loginedBindOpenId(info["openid"].stringValue(), "BIND", "WX");
        });
    } else if (socialType == "QQ") {
        if (!TencentOAuth::iphoneQQInstalled()) {
            STProgressHUD::saas_otherShowErrorWithStatus(accountSafeText("Login_Not_Installed_QQ"));
            return;
        }
        STProgressHUD::show();
        // Set before the sign-in starts, so HSAppWillEnterForeground can tell that one is open.
        // The callback clears it before it looks at the result, so a failure ends the wait as
        // well.
        _isQQAuthing = true;
        SAQQApiManager::shareInstance()->startQQLogin([weak](bool success, const NSDictionary& info) {
            auto page = weak.lock();
            if (page) page->_isQQAuthing = false;
            STProgressHUD::dismiss();
            if (!success) {
                STProgressHUD::saas_otherShowErrorWithStatus(accountSafeText("mine_auth_qq_fail"));
                return;
            }
            const auto found = info.find("openid");
            if (page) page->loginedBindOpenId(found == info.end() ? "" : found->second.stringValue(), "BIND", "QQ");
        });
    } else {
        // There is no installation test here: signing in with Apple is part of the system, and the
        // row exists from version 13 on.
        STProgressHUD::show();
        SAAppleLoginManager::startAuthAction([] { return true; }, [weak](bool success, const NSDictionary& info) {
            STProgressHUD::dismiss();
            if (!success) {
                STProgressHUD::saas_otherShowErrorWithStatus(accountSafeText("mine_auth_ios_fail"));
                return;
            }
            const auto found = info.find("openid");
            if (auto page = weak.lock()) page->loginedBindOpenId(found == info.end() ? "" : found->second.stringValue(), "BIND", "IOS");
        });
    }
}

// One request serves both directions: type is "BIND" or "UNBIND", and socialType is one of the
// kTypes values. Flags and texts change on code 1000 and not before, so a refused or lost request
// leaves the page as it was.
void SAAccountSafeViewController::loginedBindOpenId(const std::string& openId, const std::string& type, const std::string& socialType) {
    NSDictionary body;
    body["openID"] = openId;
    body["type"] = type;
    body["socialType"] = socialType;
    STProgressHUD::show();
    auto weak = NSWeak(this);
    SAMineModuleRequest::loginedBindWXWithParame(
        body,
        [weak, type, socialType](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const NSInteger code = SAAccountCommon::replyCode(reply);
            switch (code) {
                case 1000:
                    STProgressHUD::saas_showWithStatus(accountSafeText(type == "UNBIND" ? "mine_unbind_success" : "mine_bind_success"));
                    // type is compared again here because the reply's code does not say which
                    // direction was asked for; the captured copy does.
                    if (auto page = weak.lock()) page->updataWXBindStatus(type == "BIND", socialType);
                    return;
                case 2222:
                    // This text depends on the provider, while the other codes listed here share
                    // one text among the three.
                    STProgressHUD::saas_otherShowErrorWithStatus(
                        accountSafeText(socialType == "WX" ? "mine_wx_bind_other" : socialType == "QQ" ? "mine_qq_bind_other" : "mine_ios_bind_other"));
                    return;
                case 2034: STProgressHUD::saas_showWithStatus(accountSafeText("mine_bind_2034")); return;
                case 2234: STProgressHUD::saas_showWithStatus(accountSafeText("account_code_2234")); return;
                case 2004: STProgressHUD::saas_showWithStatus(accountSafeText("mine_bind_2004")); return;
                case 2007: STProgressHUD::saas_showWithStatus(accountSafeText("mine_bind_2007")); return;
                default: STProgressHUD::saas_otherShowErrorWithStatus(SAAccountCommon::accountCodeText(code)); return;
            }
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

// Shows a confirmed change without asking the service again. Row 4 is the default and stands for
// "IOS"; where that row is absent, the method returns before it touches the user model.
void SAAccountSafeViewController::updataWXBindStatus(bool bound, const std::string& socialType) {
    NSInteger rowIndex = 4;
    if (socialType == "QQ") rowIndex = 3;
    else if (socialType == "WX") rowIndex = 2;
    else if (!item(0, 4)) return;
    // didSelectRowAtIndexPath reads these flags on the next tap. Without the update, a provider
    // that was just bound would be offered for binding again.
    if (auto held = profile()) {
        if (rowIndex == 2) held->wxBind = bound;
        else if (rowIndex == 3) held->qqBind = bound;
        else held->iosBind = bound;
    }
    setDetail(item(0, rowIndex), accountSafeText(bound ? "mine_wx_unbind" : "mine_wx_bind"), bound ? kGrey : kBlue);
    _tableView->reloadSections({0}, UITableViewRowAnimationAutomatic);
}

// ---- Biometric sign-in ----

void SAAccountSafeViewController::reloadRow(const NSIndexPath& path) {
    if (_tableView) _tableView->reloadRowsAtIndexPaths({path}, UITableViewRowAnimationNone);
}

void SAAccountSafeViewController::switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model, const NSIndexPath& path) {
    // An event that matches the stored state asks for no change and is dropped, so it starts
    // neither a biometric check nor an alert.
    if (!model || isOn == model->gender) return;
    if (isOn) {
        // gender keeps its old value until the check succeeds. The row and its path are stored
        // because touchCallBackMethodType receives just a number and could not tell which row to
        // update. This and the delegate come before openTouchId, so they are in place whenever the
        // answer comes.
        _curItemModel = model;
        _curIndexPath = path;
        auto manager = SATouchIDManager::shareManager();
        manager->setTouchDelegate(std::static_pointer_cast<SAAccountSafeViewController>(shared_from_this()));
        manager->openTouchId(false);
        return;
    }
    auto weak = NSWeak(this);
    // Switching off needs a confirmation. On cancel gender is still true, so reloading the row
    // puts the switch back. On submit the setting is saved even if the page has gone, because the
    // handler holds the model strongly.
    SAAlertView::showWithTitle(accountSafeText("mine_switch_touchid_tip"), "",
                               {accountSafeText("msg_filter_cancel_btn"), accountSafeText("msg_filter_submit_btn")},
                               [weak, model, path](NSInteger index) {
                                   if (index == 1) {
                                       model->gender = false;
                                       SAUserDefaultsTools::updateTouchIdStatus(false);
                                   }
                                   if (auto page = weak.lock()) page->reloadRow(path);
                               });
}

void SAAccountSafeViewController::touchCallBackMethodType(NSInteger type) {
    auto weak = NSWeak(this);
    // The table, the HUD and the alert must be used on the main thread, so the work moves to the
    // main queue. The page is looked up inside the block, as it can go away before the block runs.
    dispatch_async(dispatch_get_main_queue(), [weak, type] {
        auto page = weak.lock();
        if (!page || !page->_curItemModel) return;
        // 1000 is the one value that turns the setting on. Other values set gender to false and
        // redraw the row, which moves the switch back; 3 also offers a way to the system settings.
        if (type == 1000) {
            page->_curItemModel->gender = true;
            SAUserDefaultsTools::updateTouchIdStatus(true);
            STProgressHUD::saas_showWithStatus(accountSafeText("mine_open_success"));
            page->reloadRow(page->_curIndexPath);
            return;
        }
        page->_curItemModel->gender = false;
        page->reloadRow(page->_curIndexPath);
        if (type != 3) return;
        SAAlertView::showWithTitle(accountSafeText("mine_touchid_noability"), accountSafeText("mine_touchid_toset"),
                                   {accountSafeText("msg_filter_cancel_btn"), accountSafeText("mine_touchid_input")},
                                   [](NSInteger index) {
                                       if (index == 1) lvOpenURL(UIApplicationOpenSettingsURLString);
                                   });
    });
}

void SAAccountSafeViewController::HSAppWillEnterForeground() {
    // Still set means that the QQ callback has not come since the sign-in began. Clearing it keeps
    // the message from appearing again on the next return to the app.
    if (_isQQAuthing) {
        _isQQAuthing = false;
        STProgressHUD::saas_showWithStatus(accountSafeText("mine_cancel_auth"));
    }
    // WeChat is looked at a second later, and isAuthing is read inside the block: if the sign-in
    // ends within that second, no cancel message appears. The block works on the shared manager
    // and so does not need the page.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, int64_t(1 * NSEC_PER_SEC)), dispatch_get_main_queue(), [] {
        auto manager = WXApiManager::sharedManager();
        if (!manager->isAuthing()) return;
        STProgressHUD::saas_showWithStatus(accountSafeText("mine_cancel_auth"));
        manager->setIsAuthing(false);
    });
}

// ---- Sign-out ----

void SAAccountSafeViewController::saveAction(const UIButton::Ptr&) { logoutAction(); }

// Sign-out runs in steps: confirm, stop push messages, log out at the service, end the session
// here. Without a network the two requests are left out.
void SAAccountSafeViewController::logoutAction() {
    auto weak = NSWeak(this);
    SAAlertView::showWithTitle(accountSafeText("mine_logout_tips"), "",
                               {accountSafeText("msg_filter_cancel_btn"), accountSafeText("msg_filter_submit_btn")},
                               [weak](NSInteger index) {
                                   if (index != 1) return;
                                   auto page = weak.lock();
                                   // A second confirmation while a sign-out is running stops here.
                                   // The flag stays set, since the steps that follow lead to
                                   // endSessionHere.
                                   if (!page || page->_signingOut) return;
                                   page->_signingOut = true;
                                   STProgressHUD::show();
                                   NSInteger state = -1;
                                   // Has to call back before it returns, because state is a local
                                   // captured by reference and is read right after. If nothing is
                                   // reported it keeps -1, which counts as no network.
                                   SACommonTools::getCurrentNetworkState([&state](NSInteger status) { state = status; });
                                   // Without a network the service cannot hear of it: the session ends here anyway.
                                   if (state == 0 || state == -1) {
                                       page->endSessionHere();
                                       return;
                                   }
                                   NSDictionary body;
                                   body["appType"] = "APP";
                                   // Takes whatever arguments it is given, as success and failure
                                   // both lead on to logoutAccount: a push request that fails must
                                   // not keep the user signed in. The push request goes first,
                                   // while the session still exists.
                                   const auto next = [weak](auto&&...) {
                                       if (auto held = weak.lock()) held->logoutAccount();
                                   };
                                   SALoginModuleRequest::stopPushMsgWithParame(
                                       body, [next](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue&) { next(); },
                                       [next](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { next(); });
                               });
}

void SAAccountSafeViewController::logoutAccount() {
    NSDictionary body;
    body["clientID"] = SAAppSettings::shared().clientId;
    // Held strongly, unlike in the page's other requests: the reply has to reach endSessionHere
    // even if the page has left the screen in the meantime.
    auto self = std::static_pointer_cast<SAAccountSafeViewController>(shared_from_this());
    // Whatever the service answers, the user asked to leave: a refusal or a lost reply still ends the session.
    SAMineModuleRequest::logoutWithParame(
        body, [self](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue&) { self->endSessionHere(); },
        [self](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { self->endSessionHere(); });
}

// The common end of sign-out with and without a network. It first takes down the spinner that
// logoutAction put up. endSession stands last because it has the window choose a new root, which
// replaces this page.
void SAAccountSafeViewController::endSessionHere() {
    STProgressHUD::dismiss();
    SAMallTool::loginOutMethod();
    UIApplication::sharedApplication()->setApplicationIconBadgeNumber(0);
    SAAccountCommon::endSession();
}
