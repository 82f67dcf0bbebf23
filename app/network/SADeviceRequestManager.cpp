/*
 * Adapts the common service client to the device service: the static calls fetch the shared
 * instance and pass the request to the base class, while the overrides decide which reply codes
 * sign the user out and which failures stay without a HUD. GET, POST and netDataApiName take the
 * base class's common road. PUT makes its own network check, sets the bearer header and then sends
 * directly.
 */
#include "network/SADeviceRequestManager.h"

#include "Foundation/NSBundle.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "common/hud/STProgressHUD.h"
#include "network/SAAppSettings.h"
#include "network/SARequestManager.h"
#include "network/SASharedSlot.h"

namespace {

const std::string qrcodePath = "/v1/udms/device/share/create_qrcode";

SASharedSlot<SADeviceRequestManager>& deviceRequestSlot() {
    static SASharedSlot<SADeviceRequestManager> shared;
    return shared;
}

}  // namespace

std::shared_ptr<SADeviceRequestManager> SADeviceRequestManager::sharedManager() {
    return deviceRequestSlot().get();
}

// The address is read when the instance is built, so reloaded settings reach this client only
// after destory has dropped the instance and a new one is made.
void SADeviceRequestManager::init() { initWithBaseURL(SAAppSettings::shared().deviceBaseURL, {"GET", "HEAD", "DELETE"}); }

void SADeviceRequestManager::destory() {
    deviceRequestSlot().reset(this);
}

SAServiceRequestManager::ReplyAction SADeviceRequestManager::replyAction(const std::string& method,
                                                                         long long code) const {
    // 2206 signs out whatever the method. 2029 does so for methods other than PUT; a PUT answered
    // with 2029 has its reply delivered to the caller like an ordinary one.
    if (code == 2206) return ReplyAction::SignOutTip;
    if (code == 2029 && method != "PUT") return ReplyAction::SignOutRequestError;
    return ReplyAction::Deliver;
}

bool SADeviceRequestManager::showsOfflineHUD(const std::string& apiName) const { return apiName != qrcodePath; }

bool SADeviceRequestManager::showsPostFailureHUD(const std::string& apiName, const NSError& error) const {
    // Failures of these paths are left to the caller's fail block: the sharing QR code and the PTZ
    // token and movement commands. Paths are compared whole, so a path with anything appended is
    // not quiet.
    static const std::set<std::string> quietPaths{qrcodePath,
                                                  "/v1/udms/ptz/get_control_token",
                                                  "/v1/udms/ptz/release_control_token",
                                                  "/v1/udms/send_ptz_cmd",
                                                  "/v1/udms/ptz/control_move_start",
                                                  "/v1/udms/ptz/control_move_stop"};
    if (quietPaths.count(apiName)) return false;
    // This looks for the digits in the description, not at the error's code, so a text with "404"
    // anywhere in it is quiet.
    if (error.localizedDescription().find("404") != std::string::npos) return false;
    return SAServiceRequestManager::showsPostFailureHUD(apiName, error);
}

std::optional<NSDictionary> SADeviceRequestManager::netDataApiName(const std::string& apiName,
                                                                   const PlistValue& params,
                                                                   const std::string& netType,
                                                                   SARequestSuccess success, SARequestFail fail) {
    return sharedManager()->road(apiName, "", params, netType, std::move(success), std::move(fail));
}

void SADeviceRequestManager::GET(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                                 SARequestFail fail) {
    sharedManager()->request("GET", apiName, "", params, std::move(success), std::move(fail));
}

void SADeviceRequestManager::POST(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                                  SARequestFail fail) {
    sharedManager()->request("POST", apiName, "", params, std::move(success), std::move(fail));
}

void SADeviceRequestManager::PUT(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                                 SARequestFail fail) {
    auto manager = sharedManager();
    NSInteger status = SARequestManager::sharedManager()->status();
    // One source reporting no network is enough to refuse. The fail block then runs before PUT
    // returns and gets a null task, so it must not rely on having one.
    if (status == 0 || status == -1 || !AFNetworkReachabilityManager::sharedManager()->isReachable()) {
        STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("network_error", ""));
        if (fail) fail(nullptr, NSError::errorWithDomain(NSCocoaErrorDomain, 404));
        return;
    }
    // The session's own token, not whatever the builder held from the last request: a replayed PUT would
    // otherwise carry the token that was refused.
    manager->applyBearerHeader();
    // The path is given as it stands because fullPath adds nothing for this service.
    manager->send("PUT", apiName, "", apiName, params, 20, currentReplay(), std::move(success), std::move(fail));
}

void SADeviceRequestManager::ordinaryPost(const PlistValue& params, const std::string& apiName,
                                          SARequestSuccess success, SARequestFail fail) {
    // The base class must be named: the static method here hides the inherited one and takes the
    // same arguments, so an unqualified call would call itself without end.
    sharedManager()->SAServiceRequestManager::ordinaryPost(params, apiName, std::move(success), std::move(fail));
}

// The instance is shared, so this reaches the tasks of all its users, not just the caller's.
void SADeviceRequestManager::cancelRequest() { sharedManager()->cancelTasks(); }
