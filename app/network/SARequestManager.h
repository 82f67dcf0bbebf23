#pragma once
// The account-service client: sign-in, registration, renewal, profile and terminal requests, all under a
// realm prefix on the account-service base URL. It owns the network reachability status that every client
// consults. Main thread only (signOutAction excepted).

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "network/SAServiceRequestManager.h"

class SARequestManager : public SAServiceRequestManager {
public:
    // Created on first use, on SAAppSettings::shared().accountBaseURL.
    static std::shared_ptr<SARequestManager> sharedManager();
    void init();
    // Drops the shared instance (its session, header and status) so that the next sharedManager builds a
    // fresh one; dismisses the STProgressHUD.
    void destory();

    // -1 not yet determined, 0 not reachable, 1 mobile data, 2 Wi-Fi; 2 until the first change is reported.
    NSInteger status() const { return _status; }
    void setStatus(NSInteger status) { _status = status; }
    // Starts the HTTP client's reachability monitor: each change is stored in status and posts
    // "SANotificationNetworkWWAN".
    void startNetWorkMonitor();

    // "/v1/whale/api/realm/" + the realm; the two other prefixes callers pass explicitly.
    static std::string defaultRealmId();
    static std::string v2RealmId();
    static std::string beetleRealmId();

    static void GET(const std::string& apiName, const PlistValue& params, SARequestSuccess success, SARequestFail fail);
    static void POST(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                     SARequestFail fail);
    // An empty realm prefix is the default one.
    static void POST(const std::string& apiName, const std::string& realmId, const PlistValue& params,
                     SARequestSuccess success, SARequestFail fail);
    static void PUT(const std::string& apiName, const PlistValue& params, SARequestSuccess success, SARequestFail fail);
    static void DELETE(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                       SARequestFail fail);
    static void ordinaryPost(const PlistValue& params, const std::string& apiName, SARequestSuccess success,
                             SARequestFail fail);
    // The common road; the prepared request {"apiNameString", "timeoutInterval", "parameters"}, or nothing
    // when the request was failed or queued.
    static std::optional<NSDictionary> netDataApiName(const std::string& apiName, const PlistValue& params,
                                                      const std::string& netType, SARequestSuccess success,
                                                      SARequestFail fail);
    static std::optional<NSDictionary> netDataApiName(const std::string& apiName, const std::string& realmId,
                                                      const PlistValue& params, const std::string& netType,
                                                      SARequestSuccess success, SARequestFail fail);
    static void cancelRequest();

protected:
    bool isDeviceServer() const override { return false; }
    std::string logFolder() const override { return "AcoountLOG"; }
    ReplyAction replyAction(const std::string& method, long long code) const override;
    bool showsOfflineHUD(const std::string&) const override { return true; }
    std::string fullPath(const std::string& apiName, const std::string& realmId) const override;

private:
    NSInteger _status = 2;
};
