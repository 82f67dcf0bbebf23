#pragma once
// What the tests of the service clients share, against any service on loopback: what a caller's blocks
// heard, a request of either client by method, and a fixture that points both clients at a service and
// puts everything back afterwards. Reached as "app/network/road/ServiceClientTestSupport.h".

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/AFHTTPSessionManager.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UILabel.h"
#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAReNewTokenTools.h"
#include "network/SARequestManager.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace NimbravaTest {

// Whether neither client has a request out.
inline bool serviceClientsIdle() {
    return SARequestManager::sharedManager()->sessionManager()->tasks().empty() &&
           SADeviceRequestManager::sharedManager()->sessionManager()->tasks().empty();
}

// What a caller's blocks heard.
struct Answers {
    int successes = 0;
    int failures = 0;
    PlistValue reply;
    NSError error;
    bool hadTask = false;
    std::vector<std::string>* order = nullptr;
    std::string name;

    SARequestSuccess success() {
        return [this](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& responseObject) {
            ++successes;
            reply = responseObject;
            hadTask = task != nullptr;
            if (order) order->push_back(name);
        };
    }
    SARequestFail fail() {
        return [this](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& failure) {
            ++failures;
            error = failure;
            hadTask = task != nullptr;
            if (order) order->push_back(name);
        };
    }
    int answered() const { return successes + failures; }
};

enum class Client { Account, Device };

// Sends one request of the client with the method through the class operations callers use.
inline void sendRequest(Client client, const std::string& method, const std::string& apiName,
                        const PlistValue& params, Answers& answers) {
    if (client == Client::Account) {
        if (method == "GET") SARequestManager::GET(apiName, params, answers.success(), answers.fail());
        if (method == "POST") SARequestManager::POST(apiName, params, answers.success(), answers.fail());
        if (method == "PUT") SARequestManager::PUT(apiName, params, answers.success(), answers.fail());
        if (method == "DELETE") SARequestManager::DELETE(apiName, params, answers.success(), answers.fail());
    } else {
        if (method == "GET") SADeviceRequestManager::GET(apiName, params, answers.success(), answers.fail());
        if (method == "POST") SADeviceRequestManager::POST(apiName, params, answers.success(), answers.fail());
        if (method == "PUT") SADeviceRequestManager::PUT(apiName, params, answers.success(), answers.fail());
    }
}

inline bool allAnswered(const std::vector<Answers>& answers) {
    for (const auto& a : answers)
        if (a.answered() < 1) return false;
    return true;
}

class ServiceClientTest : public KeyWindowTest<RunLoopTest> {
protected:
    ServiceClientTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        SVProgressHUD::resetForTesting();
        _savedSettings = SAAppSettings::shared();
        SAReNewTokenTools::resetForTesting();
        SAUserInfo::clearUserToken();
    }
    void TearDown() override {
        // A page still shown may have work on another thread whose block then asks the service (a live
        // page's sweep ends in a connect): it comes home while the session lasts, so its request meets the
        // cancel below and not a client already signed out.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        SARequestManager::cancelRequest();
        SADeviceRequestManager::cancelRequest();
        loop->runUntil(serviceClientsIdle, 10);
        SAUserInfo::clearUserToken();
        dropClients();
        SAReNewTokenTools::resetForTesting();
        AFNetworkReachabilityManager::setStatusForTesting(std::nullopt);
        SAAppSettings::setShared(_savedSettings);
        SVProgressHUD::resetForTesting();
        NSUserDefaults::resetStandardUserDefaults();
        KeyWindowTest::TearDown();
    }
    // Both clients on the service from their next use; empty identifiers keep the settings' own.
    void pointAt(const std::string& baseURL, const std::string& caFile, const std::string& realm,
                 const std::string& tenantId, const std::string& clientId) {
        SAAppSettings settings = _savedSettings;
        settings.accountBaseURL = baseURL;
        settings.deviceBaseURL = baseURL;
        settings.caFile = caFile;
        if (!realm.empty()) settings.realm = realm;
        if (!tenantId.empty()) settings.tenantId = tenantId;
        if (!clientId.empty()) settings.clientId = clientId;
        SAAppSettings::setShared(settings);
        dropClients();
    }
    // Signs in with the password grant and keeps the session's token, as the login page does.
    void signInWithPassword(const std::string& account, const std::string& password, const std::string& clientId,
                            const std::string& tenantId) {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", account},
                                                   {"password", password},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", clientId},
                                                   {"attributes", NSDictionary{{"tenantId", tenantId}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
    }
    static void dropClients() {
        SARequestManager::sharedManager()->destory();
        SADeviceRequestManager::sharedManager()->destory();
    }
    // Runs the loop until the condition holds. The loop looks at the condition when work runs; what only a
    // service thread changes is looked at every 20 ms as well.
    bool waitFor(const std::function<bool()>& condition, NSTimeInterval limit = 10) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(limit * 1000));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            loop->runUntil(condition, 0.02);
        }
        return true;
    }
    // The HUD's text while it shows, else empty.
    static std::string hudText() {
        return SVProgressHUD::isVisible() ? SVProgressHUD::sharedView()->statusLabel()->text() : "";
    }

private:
    SAAppSettings _savedSettings;
};

}  // namespace NimbravaTest
