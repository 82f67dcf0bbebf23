/*
 * Feeds device tokens, registration failures, payloads and notification settings straight into
 * UNRemotePush and the application, with no push server, and checks what the recording delegate
 * was told. Tokens and failures pass only once the application has registered. Each payload
 * delivery returns a record of how the fetch handler was answered.
 */
#include <gtest/gtest.h>

#include "PushDelegate.h"
#include "UserNotifications/UNRemotePush.h"
#include "support/RunLoopTest.h"

namespace {

using UNRemotePushTest = NimbravaTest::PushTest;

TEST_F(UNRemotePushTest, ATokenArrivesOnlyAfterTheApplicationRegistered) {
    const uint8_t bytes[] = {0x00, 0xab, 0x10, 0xff};
    auto token = NSData::dataWithBytes(bytes, sizeof bytes);
    // The return value says whether the delivery was passed on; before the registration both a
    // token and a failure are turned away, not kept for later.
    EXPECT_FALSE(UNRemotePush::deliverDeviceTokenForTesting(token));
    EXPECT_FALSE(UNRemotePush::failRegistrationForTesting("no service"));
    EXPECT_TRUE(delegate->tokens.empty());

    app->registerForRemoteNotifications();
    EXPECT_TRUE(UNRemotePush::deliverDeviceTokenForTesting(token));
    ASSERT_EQ(delegate->tokens.size(), 1u);
    EXPECT_EQ(delegate->tokens[0], std::string("\x00\xab\x10\xff", 4)) << "the bytes, not a text made of them";
    EXPECT_TRUE(UNRemotePush::failRegistrationForTesting("no service"));
    EXPECT_EQ(delegate->failures, std::vector<std::string>{"no service"});
}

TEST_F(UNRemotePushTest, ARemoteNotificationReachesADelegateThatTakesThem) {
    auto fetch = UNRemotePush::deliverRemoteNotificationForTesting({{"message_type", "device_login_message"}});
    ASSERT_EQ(delegate->payloads.size(), 1u);
    EXPECT_EQ(delegate->payloads.back().at("message_type").stringValue(), "device_login_message");
    EXPECT_TRUE(fetch->completed);
    EXPECT_EQ(fetch->result, UIBackgroundFetchResultNewData);

    delegate->answerTwice = true;
    // The delegate answers NewData and then Failed. The first answer stands and the second is only
    // counted, in a record that belongs to this delivery alone.
    fetch = UNRemotePush::deliverRemoteNotificationForTesting({});
    EXPECT_EQ(fetch->result, UIBackgroundFetchResultNewData) << "the first answer stays";
    EXPECT_EQ(fetch->ignoredCalls, 1);

    // This delegate lacks the UIApplicationRemoteNotificationDelegate part that PushDelegate adds,
    // so the fetch handler stays unanswered.
    app->setDelegate(std::make_shared<UIApplicationDelegate>());
    EXPECT_FALSE(UNRemotePush::deliverRemoteNotificationForTesting({})->completed);
}

TEST_F(UNRemotePushTest, RegisteredSettingsAreKeptAndToldOnTheMainQueue) {
    UIApplicationRegisterUserNotificationSettings(
        *app, UIUserNotificationSettings::settingsForTypes(UIUserNotificationTypeBadge | UIUserNotificationTypeAlert));
    // The settings can be read back as soon as the call returns, while the delegate hears of them
    // only when the main queue runs.
    EXPECT_EQ(app->currentUserNotificationSettings().types, UIUserNotificationTypeBadge | UIUserNotificationTypeAlert);
    EXPECT_TRUE(delegate->settingsTypes.empty()) << "told later, not inside the call";
    loop->runUntilIdle();
    EXPECT_EQ(delegate->settingsTypes, std::vector<NSUInteger>{UIUserNotificationTypeBadge | UIUserNotificationTypeAlert});
}

}  // namespace
