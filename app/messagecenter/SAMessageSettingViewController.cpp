#include "messagecenter/SAMessageSettingViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSValueObject.h"
#include "MJExtension/MJExtension.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UINavigationItem.h"
#include "account/SAFormTableLook.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIColor+Extension.h"
#include "common/controls/LQXSwitch.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "messagecenter/SAMessagePushStateModel.h"
#include "messages/list/SAMessageListParts.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/SARequestManager.h"
#include "network/requests/SAMessageRequest.h"

namespace {

using PushTag = SAMessageSettingFormModel::Tag;

std::string pushSettingText(const char* key) { return NSLocalizedString(key, ""); }

bool pushNetworkReachable() {
    return SARequestManager::sharedManager()->status() != 0 && AFNetworkReachabilityManager::sharedManager()->isReachable();
}

// The service's value of a switch the change leaves alone: its stored state.
long long pushStoredSwitch(bool closed) { return closed ? 0 : 1; }

NSDictionary pushSwitchesBody(NSInteger tag, bool closing) {
    const long long changed = closing ? 0 : 1;
    long long alarm = pushStoredSwitch(SAUserDefaultsTools::isCloseWarnMessagePush());
    long long user = pushStoredSwitch(SAUserDefaultsTools::isClosePersonalMessagePush());
    long long notice = pushStoredSwitch(SAUserDefaultsTools::isCloseSystemMessagePush());
    long long offline = pushStoredSwitch(SAUserDefaultsTools::isCloseOnlieMessagePush());
    switch (tag) {
    case PushTag::TagAlarm:
        alarm = changed;
        // Closed alarms carry their online notices with them; the flag keeps the notices' own choice.
        if (closing) offline = 0;
        break;
    case PushTag::TagPersonal: user = changed; break;
    case PushTag::TagSystem: notice = changed; break;
    case PushTag::TagMaster: alarm = user = notice = offline = changed; break;
    case PushTag::TagOnline: offline = changed; break;
    default: break;
    }
    return {{"alarmSwitch", alarm}, {"userSwitch", user}, {"noticeSwitch", notice}, {"offlineSwitch", offline}};
}

// The flags of what an accepted change touched.
void storeAcceptedPushChange(NSInteger tag, bool closing) {
    switch (tag) {
    case PushTag::TagAlarm: SAUserDefaultsTools::updateNeedWarnMessagePushStatus(closing); break;
    case PushTag::TagPersonal: SAUserDefaultsTools::updateNeedPersonalMessagePushStatus(closing); break;
    case PushTag::TagSystem: SAUserDefaultsTools::updateNeedSystemMessagePushStatus(closing); break;
    case PushTag::TagMaster:
        SAUserDefaultsTools::updateNeedWarnMessagePushStatus(closing);
        SAUserDefaultsTools::updateNeedPersonalMessagePushStatus(closing);
        SAUserDefaultsTools::updateNeedSystemMessagePushStatus(closing);
        SAUserDefaultsTools::updateNeedOnLinePushStatus(closing);
        // Only an accepted change moves the master flag, so a refused one cannot leave it wrong.
        SAUserDefaultsTools::updateNeedMessagePushStatus(closing);
        break;
    case PushTag::TagOnline: SAUserDefaultsTools::updateNeedOnLinePushStatus(closing); break;
    default: return;
    }
    if (tag == PushTag::TagAlarm || tag == PushTag::TagMaster || tag == PushTag::TagOnline)
        NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationMessageStateChanged,
                                                                    NSValueObject::withValue(PlistValue(closing ? 0LL : 1LL)));
}

void storeServicePushSwitches(const SAMessagePushStateModel& state) {
    SAUserDefaultsTools::updateNeedWarnMessagePushStatus(state.alarmSwitch != 1);
    SAUserDefaultsTools::updateNeedPersonalMessagePushStatus(state.userSwitch != 1);
    SAUserDefaultsTools::updateNeedSystemMessagePushStatus(state.noticeSwitch != 1);
    SAUserDefaultsTools::updateNeedOnLinePushStatus(state.offlineSwitch != 1);
    SAUserDefaultsTools::updateNeedMessagePushStatus(state.alarmSwitch != 1 && state.userSwitch != 1 && state.noticeSwitch != 1);
}

}  // namespace

void SAMessageSettingViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    navigationItem()->setTitle(pushSettingText("msg_set_title"));
    loadData();
    _formModel = NSNew<SAMessageSettingFormModel>();
    view()->addSubview(tableView());
}

void SAMessageSettingViewController::viewWillLayoutSubviews() {
    SABaseViewController::viewWillLayoutSubviews();
    if (!_tableView) return;
    const CGRect bounds = view()->bounds();
    _tableView->setFrame(CGRectMake(0, 0, bounds.size.width, bounds.size.height - lvTabbarSafeBottomMargin()));
}

const UITableView::Ptr& SAMessageSettingViewController::tableView() {
    if (!_tableView) {
        auto self = this->self<SAMessageSettingViewController>();
        _tableView = SAFormTableLook::makeTable(self, self);
    }
    return _tableView;
}

LVFormItemModel::Ptr SAMessageSettingViewController::item(NSInteger section, NSInteger row) const {
    return _formModel ? SAFormTableLook::item(_formModel->sectionArray(), section, row) : nullptr;
}

void SAMessageSettingViewController::reload() {
    if (_tableView) _tableView->reloadData();
}

void SAMessageSettingViewController::loadData() {
    STProgressHUD::show();
    auto weak = NSWeak<SAMessageSettingViewController>(this);
    SAMessageRequest::getMessagePushStateWithParame(
        {},
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            const auto state = answer && answer->code() == 1000 && answer->data().isDictionary()
                                   ? mj_objectWithKeyValues<SAMessagePushStateModel>(answer->data())
                                   : nullptr;
            auto page = weak.lock();
            if (state) {
                storeServicePushSwitches(*state);
                if (page && page->_formModel) page->_formModel->refreshData();
            } else {
                // A 1000 without readable switches says what an unreadable reply says.
                STProgressHUD::saas_otherShowErrorWithStatus(
                    SAMessageListParts::refusalText(answer && answer->code() != 1000 ? answer : nullptr));
            }
            if (page) page->reload();
        },
        [](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { STProgressHUD::dismiss(); });
}

void SAMessageSettingViewController::switchValueChanged(bool isOn, const LVFormItemModel::Ptr& model,
                                                        const NSIndexPath& indexPath) {
    if (!model || isOn == model->gender) return;
    if (!pushNetworkReachable()) {
        reload();
        STProgressHUD::saas_otherShowErrorWithStatus(pushSettingText("network_error"));
        return;
    }
    // The master row's change shows its own position until the reply rebuilds the form from the flags.
    if (isOn) {
        changePushStateWithType(model->tag, false);
        model->gender = true;
        reload();
        return;
    }
    auto weak = NSWeak<SAMessageSettingViewController>(this);
    const bool master = indexPath.section == 0;
    SAAlertView::showWithTitle(
        NSString::stringWithFormat(pushSettingText("msg_close_push_tips"), model->funcName), "",
        {pushSettingText("msg_filter_cancel_btn"), pushSettingText("msg_filter_submit_btn")},
        [weak, model, master](NSInteger index) {
            auto page = weak.lock();
            if (!page) return;
            if (index == 1) {
                model->gender = false;
                page->changePushStateWithType(model->tag, true);
            } else if (master && page->_formModel) {
                page->_formModel->setupSections();
            }
            page->reload();
        });
}

void SAMessageSettingViewController::changePushStateWithType(NSInteger type, bool state) {
    STProgressHUD::show();
    auto weak = NSWeak<SAMessageSettingViewController>(this);
    SAMessageRequest::changeMessagePushStateWithParame(
        pushSwitchesBody(type, state),
        [weak, type, state](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const auto answer = mj_objectWithKeyValues<SABaseModel>(reply);
            const int64_t code = answer ? answer->code() : -1;
            if (code == 1000) {
                storeAcceptedPushChange(type, state);
                STProgressHUD::saas_showWithStatus(pushSettingText("msg_tips_success"));
            } else if (code == 1003) {
                STProgressHUD::saas_otherShowErrorWithStatus(pushSettingText("msg_tips_fail"));
            } else {
                STProgressHUD::saas_otherShowErrorWithStatus(SAMessageListParts::refusalText(answer));
            }
            auto page = weak.lock();
            if (!page) return;
            if (page->_formModel) page->_formModel->refreshData();
            page->reload();
        },
        // Nothing was stored: the form goes back to the flags, the moved switch with it.
        [weak](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            auto page = weak.lock();
            if (!page) return;
            if (page->_formModel) page->_formModel->refreshData();
            page->reload();
        });
}

// ---- The table ----

NSInteger SAMessageSettingViewController::numberOfSectionsInTableView(UITableView&) {
    return _formModel ? NSInteger(_formModel->sectionArray().size()) : 0;
}

NSInteger SAMessageSettingViewController::numberOfRowsInSection(UITableView&, NSInteger section) {
    if (!_formModel) return 0;
    const NSInteger rows = SAFormTableLook::rowCount(_formModel->sectionArray(), section);
    if (section != 1 || rows < 2) return rows;
    // The online/offline row only under alarms switched on.
    auto alarm = item(1, 0);
    const bool both = alarm && alarm->gender;
    if (alarm) alarm->showLine = both;
    return both ? rows : 1;
}

UITableViewCell::Ptr SAMessageSettingViewController::cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    auto row = item(indexPath.section, indexPath.row);
    auto cell = SAFormTableLook::cell(tableView, indexPath, row, self<SAMessageSettingViewController>());
    if (auto form = std::dynamic_pointer_cast<LVFormTableViewCell>(cell); form && row)
        form->aswitch()->setAccessibilityIdentifier("messagePushSwitch" + std::to_string(row->tag));
    return cell;
}

CGFloat SAMessageSettingViewController::heightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath) {
    return SAFormTableLook::rowHeight(item(indexPath.section, indexPath.row));
}

CGFloat SAMessageSettingViewController::heightForHeaderInSection(UITableView&, NSInteger section) {
    if (section == 0 || !_formModel || size_t(section) >= _formModel->sectionArray().size()) return 0;
    return _formModel->sectionArray()[size_t(section)]->sectionHeaderHeight;
}

UIView::Ptr SAMessageSettingViewController::viewForHeaderInSection(UITableView&, NSInteger section) {
    if (section == 0 || !_formModel || size_t(section) >= _formModel->sectionArray().size()) {
        auto plain = NSNew<UIView>();
        plain->setBackgroundColor(UIColorExtension::colorWithHexString("#F6F7FA"));
        return plain;
    }
    const auto& model = _formModel->sectionArray()[size_t(section)];
    auto header = UILabel::labelWithFrame(
        CGRectMake(lvAdaptedWidth(15), 0, lvScreenWidth() - lvAdaptedWidth(30), model->sectionHeaderHeight));
    header->setFont(UIFont::systemFontOfSize(12));
    header->setTextColor(UIColorExtension::colorWithHexString("#999999"));
    header->setText(NSString::stringWithFormat("    %@", model->sectionHeaderName));
    return header;
}

void SAMessageSettingViewController::didSelectRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) {
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (auto row = item(indexPath.section, indexPath.row); row && row->executeCode) row->executeCode();
}
