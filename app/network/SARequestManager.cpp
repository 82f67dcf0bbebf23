/*
 * Binds the common request road of the base class to the account service. The static methods fetch
 * the shared instance and pass the call on with an HTTP method and a realm prefix, while the
 * overrides supply what is particular to this service: the full path and the reaction to reply
 * codes. The instance sits in a replaceable slot, so callers should ask sharedManager each time; a
 * pointer kept across destory refers to the dropped client.
 */
#include "network/SARequestManager.h"

#include "Foundation/NSNotificationCenter.h"
#include "Network/AFHTTPSessionManager.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "common/hud/STProgressHUD.h"
#include "network/SAAppSettings.h"
#include "network/SASharedSlot.h"

namespace {

SASharedSlot<SARequestManager>& requestManagerSlot() {
    static SASharedSlot<SARequestManager> shared;
    return shared;
}

}  // namespace

std::shared_ptr<SARequestManager> SARequestManager::sharedManager() {
    return requestManagerSlot().get();
}

// The base URL is read once, when the instance is set up; a changed setting reaches the client
// only through destory and a new sharedManager.
void SARequestManager::init() { initWithBaseURL(SAAppSettings::shared().accountBaseURL, {"GET", "HEAD"}); }

void SARequestManager::destory() {
    // This may drop the last reference to the instance, so nothing after it may touch a member.
    requestManagerSlot().reset(this);
    STProgressHUD::dismiss();
}

void SARequestManager::startNetWorkMonitor() {
    auto monitor = AFNetworkReachabilityManager::sharedManager();
    // Held weakly so that the monitor does not keep a dropped client alive. The block stays tied
    // to this instance: after destory the new one keeps its initial status until
    // startNetWorkMonitor is called on it.
    std::weak_ptr<SARequestManager> weakSelf = std::static_pointer_cast<SARequestManager>(shared_from_this());
    monitor->setReachabilityStatusChangeBlock([weakSelf](AFNetworkReachabilityStatus status) {
        // Stored before the notification goes out, so observers that read status find the new
        // value. The notification is posted even when the client is gone.
        if (auto self = weakSelf.lock()) self->setStatus(status);
        NSNotificationCenter::defaultCenter()->postNotificationName("SANotificationNetworkWWAN");
    });
    monitor->startMonitoring();
}

// Built anew on each call, so a changed realm takes effect at once. The realm "demo" gives
// "/v1/whale/api/realm/demo".
std::string SARequestManager::defaultRealmId() { return "/v1/whale/api/realm/" + SAAppSettings::shared().realm; }
std::string SARequestManager::v2RealmId() { return "/v2/whale/api/realm/" + SAAppSettings::shared().realm; }
std::string SARequestManager::beetleRealmId() { return "/v1/beetle/api/realm/" + SAAppSettings::shared().realm; }

std::string SARequestManager::fullPath(const std::string& apiName, const std::string& realmId) const {
    // The parts are joined without a separator, so apiName must start with "/" and the prefix must
    // not end with one: "/user/login" in the realm "demo" becomes
    // "/v1/whale/api/realm/demo/user/login".
    return (realmId.empty() ? defaultRealmId() : realmId) + apiName;
}

// The method plays no part in the choice. Codes other than these three, 1000 included, give
// Deliver.
SAServiceRequestManager::ReplyAction SARequestManager::replyAction(const std::string&, long long code) const {
    if (code == 2205 || code == 2206) return ReplyAction::SignOutTip;
    if (code == 2237) return ReplyAction::SignOutThenDeliver;
    return ReplyAction::Deliver;
}

std::optional<NSDictionary> SARequestManager::netDataApiName(const std::string& apiName, const PlistValue& params,
                                                             const std::string& netType, SARequestSuccess success,
                                                             SARequestFail fail) {
    return netDataApiName(apiName, "", params, netType, std::move(success), std::move(fail));
}

std::optional<NSDictionary> SARequestManager::netDataApiName(const std::string& apiName, const std::string& realmId,
                                                             const PlistValue& params, const std::string& netType,
                                                             SARequestSuccess success, SARequestFail fail) {
    return sharedManager()->road(apiName, realmId, params, netType, std::move(success), std::move(fail));
}

void SARequestManager::GET(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                           SARequestFail fail) {
    // The empty prefix stands for the default one, which fullPath fills in; PUT and DELETE do the
    // same, so only POST and netDataApiName can name another realm.
    sharedManager()->request("GET", apiName, "", params, std::move(success), std::move(fail));
}

void SARequestManager::POST(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                            SARequestFail fail) {
    POST(apiName, defaultRealmId(), params, std::move(success), std::move(fail));
}

void SARequestManager::POST(const std::string& apiName, const std::string& realmId, const PlistValue& params,
                            SARequestSuccess success, SARequestFail fail) {
    sharedManager()->request("POST", apiName, realmId, params, std::move(success), std::move(fail));
}

void SARequestManager::PUT(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                           SARequestFail fail) {
    sharedManager()->request("PUT", apiName, "", params, std::move(success), std::move(fail));
}

void SARequestManager::DELETE(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                              SARequestFail fail) {
    sharedManager()->request("DELETE", apiName, "", params, std::move(success), std::move(fail));
}

void SARequestManager::ordinaryPost(const PlistValue& params, const std::string& apiName, SARequestSuccess success,
                                    SARequestFail fail) {
    // The base class has to be named: an unqualified call would find this static method again and
    // recurse without end. The parameters come before the path here, the other way round from the
    // other methods.
    sharedManager()->SAServiceRequestManager::ordinaryPost(params, apiName, std::move(success), std::move(fail));
}

void SARequestManager::cancelRequest() { sharedManager()->cancelTasks(); }
