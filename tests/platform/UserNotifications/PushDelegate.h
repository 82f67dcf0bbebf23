#pragma once
// An application delegate that records what remote push tells it (tokens, failures, settings, payloads), and
// the fixture that makes it the delegate of a fresh application.

#include <string>
#include <vector>

#include "UserNotifications/UNRemotePush.h"
#include "support/RunLoopTest.h"

namespace NimbravaTest {

class PushDelegate : public UIApplicationDelegate, public UIApplicationRemoteNotificationDelegate {
public:
    std::vector<std::string> tokens;
    std::vector<std::string> failures;
    std::vector<NSUInteger> settingsTypes;
    std::vector<NSDictionary> payloads;
    bool answerTwice = false;  // calls the fetch handler a second time

    void didRegisterForRemoteNotificationsWithDeviceToken(UIApplication&, const std::string& token) override {
        tokens.push_back(token);
    }
    void didFailToRegisterForRemoteNotificationsWithError(UIApplication&, const std::string& reason) override {
        failures.push_back(reason);
    }
    void didRegisterUserNotificationSettings(UIApplication&, const UIUserNotificationSettings& settings) override {
        settingsTypes.push_back(settings.types);
    }
    void didReceiveRemoteNotification(UIApplication&, const NSDictionary& userInfo,
                                      std::function<void(UIBackgroundFetchResult)> handler) override {
        payloads.push_back(userInfo);
        handler(UIBackgroundFetchResultNewData);
        if (answerTwice) handler(UIBackgroundFetchResultFailed);
    }
};

class PushTest : public RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        app->resetForTesting();
        app->setDelegate(delegate);
    }
    void TearDown() override {
        app->resetForTesting();
        RunLoopTest::TearDown();
    }
    UIApplication::Ptr app = UIApplication::sharedApplication();
    std::shared_ptr<PushDelegate> delegate = std::make_shared<PushDelegate>();
};

}  // namespace NimbravaTest
