#pragma once
// A phone of the local cloud service as a person holds it: this program signed in to an account, its push service
// polling the service over loopback with its token bound to the account, then the tab bar on the window. Tests of
// pushes that arrive and are tapped derive from it. Reached as "app/shell/core/SignedInPhoneSupport.h".

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "Foundation/NSDispatch.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "UserNotifications/UNNotificationBanner.h"
#include "UserNotifications/UNRemotePushService.h"
#include "app/shell/core/ShellTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAPushToken.h"
#include "network/SARequestManager.h"
#include "network/requests/SALoginModuleRequest.h"
#include "shell/SAPushUploadMarker.h"
#include "shell/SATabBarController.h"
#include "support/LocalCloud.h"

namespace ShellTest {

class SignedInPhoneTest : public ShellTest {
protected:
    static void SetUpTestSuite() { cloud = new NimbravaTest::LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The service and the network, before the test makes its accounts.
    void SetUp() override {
        ShellTest::SetUp();
        cloud->reset();
        pointServicesAt(cloud->baseURL(), cloud->caFile());
        SAAppSettings settings = SAAppSettings::shared();
        settings.realm = cloud->realm();
        settings.tenantId = cloud->tenantId();
        settings.clientId = cloud->clientId();
        SAAppSettings::setShared(settings);
        dropClients();
        SARequestManager::sharedManager()->setStatus(2);
        AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
        UNUserNotificationCenter::setAuthorizationStatusForTesting(UNAuthorizationStatusAuthorized);
    }
    void TearDown() override {
        UNRemotePushService::stop();
        UNNotificationBanner::hide();
        if (navigation) navigation->popToRootViewControllerAnimated(false);
        navigation.reset();
        SARequestManager::cancelRequest();
        SADeviceRequestManager::cancelRequest();
        waitFor(NimbravaTest::serviceClientsIdle);
        SAUserInfo::clearUserToken();
        dropClients();
        AFNetworkReachabilityManager::setStatusForTesting(std::nullopt);
        ShellTest::TearDown();
    }
    // Signs in, starts the push service, shows the tabs: what the shell does after a sign-in.
    void openPhone(const std::string& account, const std::string& password) {
        signIn(account, password);
        if (HasFatalFailure()) return;
        startPush();
        if (HasFatalFailure()) return;
        showTabs();
    }
    static void dropClients() {
        SARequestManager::sharedManager()->destory();
        SADeviceRequestManager::sharedManager()->destory();
    }
    // Runs the loop until the condition holds or `limit` seconds of real time passed (the service and the push
    // poll answer in real time).
    bool waitFor(const std::function<bool()>& condition, double limit = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(limit * 1000));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            NSDispatchWaitForBackgroundWork();
            loop->runUntil(condition, 0.02);
        }
        return true;
    }
    void signIn(const std::string& account, const std::string& password) {
        NimbravaTest::Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", account},
                                                   {"password", password},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud->clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud->tenantId()}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
    }
    // The push service as the shell starts it, before the home page shows (which uploads the stored token, so an
    // empty one could end up the account's last): its token stored and uploaded for the account.
    void startPush() {
        application->registerForRemoteNotifications();
        UNRemotePushService::start(cloud->baseURL(), cloud->caFile());
        ASSERT_TRUE(waitFor([] {
            const std::string token = UNRemotePushService::deviceToken();
            return !token.empty() && SAPushToken::token() == token &&
                   SAPushUploadMarker::isUploaded(token, SAUserInfo::userInfo()->token());
        })) << "no push token was uploaded";
        // A poll that came before the upload was answered empty at once (the service holds only a bound token's
        // poll) and is asked again kRetryDelay later on the clock: the phone then polls with its token bound.
        loop->advance(UNRemotePushService::kRetryDelay);
        ASSERT_TRUE(waitFor([] {
            const PlistValue all = cloud->requests();
            bool uploaded = false;
            for (size_t i = 0; i < all.count(); ++i) {
                const std::string path = all[i]["path"].stringValue();
                if (path == "/v1/ums/upload_userInfo") uploaded = true;
                if (uploaded && path == "/push/poll") return true;
            }
            return false;
        })) << "the phone never polled with its token bound";
    }
    void showTabs() {
        auto tabs = NSNew<SATabBarController>();
        window->setRootViewController(tabs);
        loop->advance(1);
        UNUserNotificationCenter::currentNotificationCenter()->setDelegate(delegate);
        navigation = std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController());
        ASSERT_TRUE(navigation);
        waitFor(NimbravaTest::serviceClientsIdle);
    }

    static inline NimbravaTest::LocalCloud* cloud = nullptr;
    UINavigationController::Ptr navigation;
};

}  // namespace ShellTest
