/*
 * Works out which start-up prompts are due and hands them out one at a time. startLoadData arms or
 * disarms the items through eight tasks, some answered on the spot and some by the service, and
 * each reports to hasFinishTaskOfRun. The last report settles the agreement item, which needs the
 * results of two tasks, and then calls nextAction. From there the page drives the chain by calling
 * nextAction after each prompt. All tasks share the run number, the countdown and the items, so a
 * task must report exactly once on every path.
 */
#include "home/SAHomeAlertManager.h"

#include "Foundation/NSDate.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "MJExtension/MJExtension.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXFoundation/NSString+LVString.h"
#include "UIKit/UIDevice.h"
#include "account/SAUserInfoModel.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/XQFastMethod.h"
#include "home/SAHomeUpdateAlert.h"
#include "network/SAAppSettings.h"
#include "network/SABaseModel.h"
#include "network/SAUserInfo.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "network/requests/SAShareRequest.h"

namespace {

// Types from here on end the chain: the last prompt is 6 and the finish item is 8.
constexpr NSInteger kChainLength = 7;

std::shared_ptr<NSUserDefaults> alertDefaults() { return NSUserDefaults::standardUserDefaults(); }

// A missing value and one that is not a string both read as empty text.
std::string stored(const char* key) {
    const PlistValue value = alertDefaults()->objectForKey(key);
    return value.isString() ? value.stringValue() : std::string();
}

// Empty parts are kept and there is at least one part: "3*2" gives "3" and "2", "*" gives two
// empty parts, and empty text gives one.
std::vector<std::string> splitAlertChain(const std::string& text, char mark) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(mark, start);
        parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) return parts;
        start = end + 1;
    }
}

// A task's failure still counts toward its run.
SARequestFail failureCounts(const std::weak_ptr<SAHomeAlertManager>& weak, NSUInteger run) {
    return [weak, run](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
        // Without this report the countdown would never reach zero and the run would hand out
        // nothing.
        if (auto manager = weak.lock()) manager->hasFinishTaskOfRun(run);
    };
}

}  // namespace

SAHomeAlertManagerItem::Ptr SAHomeAlertManagerItem::itemWithType(NSInteger type) {
    auto item = NSNew<SAHomeAlertManagerItem>();
    item->type = type;
    return item;
}

// Each item is made once and then reused, so its pointer identifies it across runs and a version
// reply stays on its item.
SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::made(SAHomeAlertManagerItem::Ptr& slot, NSInteger type) {
    if (!slot) slot = SAHomeAlertManagerItem::itemWithType(type);
    return slot;
}

const SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::privacyAgreementItem() { return made(_privacyAgreementItem, 1); }
const SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::acVersionItem() { return made(_acVersionItem, 2); }
const SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::binPhoneItem() { return made(_binPhoneItem, 3); }
const SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::changePwdItem() { return made(_changePwdItem, 4); }
const SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::deleteUserItem() { return made(_deleteUserItem, 5); }
const SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::guideItem() { return made(_guideItem, 6); }
const SAHomeAlertManagerItem::Ptr& SAHomeAlertManager::finishItem() { return made(_finishItem, 8); }

bool SAHomeAlertManager::isShowingPrompt() const {
    // nextAction disarms the current item first, so an item that is still armed has not been dealt
    // with. Type 0 is an item without a type, and 8 is the finish item.
    return _currentItem && _currentItem->type != 0 && _currentItem->type != 8 && _currentItem->needAlert;
}

void SAHomeAlertManager::startLoadData() {
    // A run while a prompt is up must not disarm it (it would be lost) nor raise another over it.
    const auto showing = isShowingPrompt() ? _currentItem : SAHomeAlertManagerItem::Ptr();
    // The order must follow the types upward, because nextAction walks this list and hands out the
    // first armed item it meets.
    _dataArr = {privacyAgreementItem(), acVersionItem(), binPhoneItem(), changePwdItem(), deleteUserItem(), guideItem(), finishItem()};
    for (const auto& item : _dataArr)
        if (item != showing) item->needAlert = false;
    // Seven items plus one give eight, the number of tasks below: the profile is asked for twice,
    // by loadUserInfo and refreshUserInfo. Adding or removing a task means changing this count. It
    // is set before the first task starts because some tasks report within their own call.
    _maxThread = NSInteger(_dataArr.size()) + 1;
    // From here on, replies that carry an older number change no item and are not counted.
    const NSUInteger run = ++_run;
    getAgreementUrl(run);
    getAppVersion(run);
    loadUserInfo(run);
    refreshUserInfo(run);
    getChangePwd(run);
    getAccountBindUserInfo(run);
    showAddDeviceGuide(run);
    finishItemMethod(run);
}

void SAHomeAlertManager::getAgreementUrl(NSUInteger run) {
    auto weak = NSWeak(this);
    NSDictionary body;
    body["tenantId"] = SAAppSettings::shared().tenantId;
    SAShareRequest::getAgreementUrlWithParame(
        body,
        [weak, run](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto manager = weak.lock();
            if (!manager) return;
            // On a refusal or an unexpected reply the versions stored earlier stay, and
            // checkAgreementState compares with those.
            if (run == manager->_run && reply.isDictionary() && reply["code"].integerValue() == 1000 && reply["data"].isDictionary()) {
                const PlistValue& data = reply["data"];
                // A missing or non-string field is stored as empty text, so it replaces the older
                // value.
                for (const char* key : {"agreementLink", "privacyLink", "agreementVersion", "privacyVersion"})
                    alertDefaults()->setObject(PlistValue(data[key].isString() ? data[key].stringValue() : std::string()), key);
            }
            manager->hasFinishTaskOfRun(run);
        },
        failureCounts(weak, run));
}

void SAHomeAlertManager::getAppVersion(NSUInteger run) {
    auto weak = NSWeak(this);
    NSDictionary body;
    body["aa"] = XQFastMethod::currentVersion();
    body["ff"] = UIDevice::currentDevice()->systemVersion();
    SAHomeModuleRequest::ACWithParame(
        body,
        [weak, run](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto manager = weak.lock();
            if (!manager) return;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (run == manager->_run && model && model->code() == 1000 && model->data().isDictionary()) {
                auto version = mj_objectWithKeyValues<SAAppUpdateModel>(model->data());
                auto& item = manager->acVersionItem();
                item->acModel = version;
                if (version) {
                    std::string bare;
                    // Drops every capital V, so "V2.1.0" becomes "2.1.0". A rest of fewer than two
                    // characters is not stored.
                    for (char c : version->aa)
                        if (c != 'V') bare.push_back(c);
                    if (bare.size() > 1) SAUserInfo::userInfo()->setNetVersion(bare);
                    // Compared as text, so the day under laterDayKey matches only if it was
                    // written with this same pattern.
                    const std::string today = LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy:MM:dd");
                    // The order decides: "YES" arms the item even when the stored day is today.
                    // Otherwise the stored day disarms it for that day, and on other days a
                    // non-empty bb arms it.
                    if (version->dd == "YES") item->needAlert = true;
                    else if (stored(laterDayKey) == today) item->needAlert = false;
                    else item->needAlert = !version->bb.empty();
                }
            }
            manager->hasFinishTaskOfRun(run);
        },
        failureCounts(weak, run));
}

// Arms no item itself. It fetches the account's own agreement versions, which
// checkVersionWithAgreement compares with the stored ones once all tasks have reported.
void SAHomeAlertManager::loadUserInfo(NSUInteger run) {
    auto weak = NSWeak(this);
    SAMineModuleRequest::getSUserInfoWithParame(
        NSDictionary(),
        [weak, run](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto manager = weak.lock();
            if (!manager) return;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (run == manager->_run) {
                if (model && model->code() == 1000 && model->data().isDictionary()) {
                    if (auto profile = mj_objectWithKeyValues<SAUserInfoModel>(model->data())) {
                        SAUserInfo::userInfo()->setAgreementVersion(profile->agreementVersion);
                        SAUserInfo::userInfo()->setPrivacyVersion(profile->privacyVersion);
                    }
                } else if (model && !model->msg().empty()) {
                    STProgressHUD::saas_otherShowErrorWithStatus(model->msg());
                }
            }
            manager->hasFinishTaskOfRun(run);
        },
        failureCounts(weak, run));
}

void SAHomeAlertManager::refreshUserInfo(NSUInteger run) {
    auto weak = NSWeak(this);
    SAMineModuleRequest::getUserInfoWithParame(
        NSDictionary(),
        [weak, run](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto manager = weak.lock();
            if (!manager) return;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            if (run == manager->_run) {
                if (model && model->code() == 1000 && model->data().isDictionary()) {
                    auto profile = SAUserInfoModel::applyProfile(model->data(), false);
                    // Due only when a profile was read and its phone is empty; an unreadable
                    // profile does not raise the prompt.
                    manager->binPhoneItem()->needAlert = profile && profile->phone.empty();
                } else if (model && !model->msg().empty()) {
                    STProgressHUD::saas_otherShowErrorWithStatus(model->msg());
                }
            }
            manager->hasFinishTaskOfRun(run);
        },
        [weak, run](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            if (auto manager = weak.lock()) manager->hasFinishTaskOfRun(run);
        });
}

// Purely local, so it reports before it returns, possibly ahead of every service reply.
void SAHomeAlertManager::getChangePwd(NSUInteger run) {
    changePwdItem()->needAlert = SAUserInfo::userInfo()->isWeakPwd();
    hasFinishTaskOfRun(run);
}

void SAHomeAlertManager::getAccountBindUserInfo(NSUInteger run) {
    auto weak = NSWeak(this);
    SAMineModuleRequest::checkMultiBindWithParam(
        NSDictionary(),
        [weak, run](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto manager = weak.lock();
            if (!manager) return;
            auto model = mj_objectWithKeyValues<SABaseModel>(reply);
            // Only an accepted answer counts: a refusal's data says nothing about the account.
            if (run == manager->_run && model && model->code() == 1000 && model->data().isDictionary()) {
                auto bind = mj_objectWithKeyValues<SAMultiBindModel>(model->data());
                manager->deleteUserItem()->needAlert = bind && bind->needAlert();
            }
            manager->hasFinishTaskOfRun(run);
        },
        failureCounts(weak, run));
}

void SAHomeAlertManager::showAddDeviceGuide(NSUInteger run) {
    // A flag that was never stored reads as false, which makes the guide due. Nothing here sets
    // the flag.
    guideItem()->needAlert = !alertDefaults()->boolForKey(guideShownKey);
    hasFinishTaskOfRun(run);
}

// The finish item is never armed, so the search in nextAction cannot pick it. The task only takes
// its place in the count.
void SAHomeAlertManager::finishItemMethod(NSUInteger run) {
    finishItem()->needAlert = false;
    hasFinishTaskOfRun(run);
}

void SAHomeAlertManager::hasFinishTaskOfRun(NSUInteger run) {
    // Counting an older run's answer would bring the new run to zero while its own tasks are still
    // open.
    if (run != _run) return;
    if (--_maxThread > 0) return;
    auto weak = NSWeak(this);
    const auto finish = [weak, run] {
        auto manager = weak.lock();
        // Checked again because a new run may have started while this waited for the main queue.
        if (!manager || run != manager->_run) return;
        // Done only now because it needs both the versions stored by getAgreementUrl and the
        // account's versions from loadUserInfo, whose replies come in no fixed order.
        manager->checkAgreementState();
        // The prompt on screen stays alone; the next one follows when it is dealt with.
        if (manager->isShowingPrompt()) return;
        manager->nextAction();
    };
    if (NSThread::isMainThread()) finish();
    else dispatch_async(dispatch_get_main_queue(), finish);
}

void SAHomeAlertManager::checkAgreementState() {
    // The stored text holds the agreement version, a '*' and the privacy version. "3*2" matches
    // the stored versions "3" and "2", so the prompt is not due and the handler is told. The test
    // for an empty front keeps a bare "*" from matching versions that were never stored.
    const auto parts = splitAlertChain(stored("SAAgreementUpdateKey"), '*');
    if (parts.size() >= 2 && !parts.front().empty() && parts.front() == stored("agreementVersion") &&
        parts.back() == stored("privacyVersion")) {
        privacyAgreementItem()->needAlert = false;
        if (_agreementHander) _agreementHander();
        return;
    }
    checkVersionWithAgreement(stored("agreementVersion"), stored("privacyVersion"));
}

void SAHomeAlertManager::checkVersionWithAgreement(const std::string& agreementVersion, const std::string& privacyVersion) {
    auto session = SAUserInfo::userInfo();
    std::string userId = session->userInfoModel() ? session->userInfoModel()->userId : std::string();
    // Falls back to the stored id when no user model is loaded or its id is empty.
    if (userId.empty()) userId = stored("SA_USERID_KEY");
    auto& item = privacyAgreementItem();
    // Without an account or its two versions there is nothing to compare, so the prompt is not
    // due.
    if (userId.empty() || session->agreementVersion().empty() || session->privacyVersion().empty()) {
        item->needAlert = false;
        return;
    }
    // One differing version is enough. When both agree the flag keeps its value, which
    // startLoadData has cleared unless this prompt is on screen.
    if (session->agreementVersion() != agreementVersion || session->privacyVersion() != privacyVersion) item->needAlert = true;
}

void SAHomeAlertManager::nextAction() {
    // Marks the shown prompt as dealt with; otherwise the search below would find the same item
    // again.
    if (_currentItem) _currentItem->needAlert = false;
    if (!_dataFinishHandler) {
        _currentItem = finishItem();
        return;
    }
    if (!_currentItem) _currentItem = privacyAgreementItem();
    // Reached when the chain already stands at its end: the page then gets the finish item, and no
    // other item is looked at.
    if (_currentItem->type >= kChainLength) {
        _currentItem = finishItem();
        _dataFinishHandler(finishItem());
        return;
    }
    const NSInteger from = _currentItem->type;
    // With 2 just dealt with, 3 not due and 4 due, from is 2: item 1 is passed over by its type, 2
    // and 3 are unarmed, and 4 is handed out.
    for (const auto& item : _dataArr) {
        // Set before the handler is called, so currentItem and isShowingPrompt already describe
        // the new prompt inside it.
        _currentItem = item;
        if (item->type >= from && item->needAlert) {
            _dataFinishHandler(item);
            return;
        }
    }
    // Nothing more is due: the chain moves to its end without calling the handler, which gets the
    // finish item only on a further call.
    _currentItem = finishItem();
}
