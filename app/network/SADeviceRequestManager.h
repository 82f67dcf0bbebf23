#pragma once
// The device-service client: devices, scenes, messages, sharing, cloud storage, feedback, installer
// functions and device commands relayed by the service, on the device-service base URL, paths as given.
// Main thread only (signOutAction excepted).

#include <memory>
#include <optional>
#include <string>

#include "network/SAServiceRequestManager.h"

class SADeviceRequestManager : public SAServiceRequestManager {
public:
    // Created on first use, on SAAppSettings::shared().deviceBaseURL.
    static std::shared_ptr<SADeviceRequestManager> sharedManager();
    void init();
    // Drops the shared instance; leaves the HUD alone.
    void destory();

    static void GET(const std::string& apiName, const PlistValue& params, SARequestSuccess success, SARequestFail fail);
    static void POST(const std::string& apiName, const PlistValue& params, SARequestSuccess success,
                     SARequestFail fail);
    // Off the common road: no token check (the bearer header is set from the session's token all the same);
    // refused unless both the status and the reachability monitor say the network is there.
    static void PUT(const std::string& apiName, const PlistValue& params, SARequestSuccess success, SARequestFail fail);
    static void ordinaryPost(const PlistValue& params, const std::string& apiName, SARequestSuccess success,
                             SARequestFail fail);
    static std::optional<NSDictionary> netDataApiName(const std::string& apiName, const PlistValue& params,
                                                      const std::string& netType, SARequestSuccess success,
                                                      SARequestFail fail);
    static void cancelRequest();

protected:
    bool isDeviceServer() const override { return true; }
    std::string logFolder() const override { return "SaasLOG"; }
    ReplyAction replyAction(const std::string& method, long long code) const override;
    bool showsOfflineHUD(const std::string& apiName) const override;
    bool showsPostFailureHUD(const std::string& apiName, const NSError& error) const override;
    std::string fullPath(const std::string& apiName, const std::string&) const override { return apiName; }
};
