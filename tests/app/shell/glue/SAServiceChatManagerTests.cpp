/*
 * Exercises the customer service chat from manager creation to the pushed chat page, and the shop
 * sign-out at the end. Creating a manager registers a customer with the chat SDK and, when the
 * settings allow, starts it; asking for the page then either pushes the SDK's controller or leaves
 * a HUD that a time-out hides. The settings, SDK state, HUD and signed-in profile are
 * process-wide, so tests put back what they change. Time moves only when a test turns the loop,
 * which makes the time-out checks exact.
 */
#include <gtest/gtest.h>

#include "GlueTestSupport.h"
#include "UIKit/UINavigationController.h"
#include "YZBaseSDK/YZBaseSDK.h"
#include "account/SAUserInfoModel.h"
#include "network/SAUserInfo.h"
#include "shell/SAMallTool.h"
#include "shell/SAServiceChatManager.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

class SAServiceChatManagerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The settings must be in place before a test creates a manager, because the constructor
        // already registers the customer and starts the SDK.
        GlueTest::useBundledSettings();
        UdeskManager::resetForTesting();
        host = NSNew<UIViewController>();
        navigation = NSNew<UINavigationController>();
        navigation->setViewControllers({host}, false);
        window->setRootViewController(navigation);
        loop->runUntilIdle();
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        // Moves the loop past the longest wait, so a time-out left by a test runs out here, before
        // the HUD and SDK state are reset, and cannot fire into the next test.
        loop->advance(SAServiceChatManager::timeOutDelay + 1);
        SVProgressHUD::resetForTesting();
        UdeskManager::resetForTesting();
        SAAppSettings::setShared(_saved);
        KeyWindowTest::TearDown();
    }
    NimbravaTest::ScopedTemporaryHome home;
    // Initialised while the fixture is constructed, before SetUp swaps the settings, so it holds
    // the values from before the test.
    SAAppSettings _saved = SAAppSettings::shared();
    UIViewController::Ptr host;
    std::shared_ptr<UINavigationController> navigation;
};

// Each manager registers a fresh customer with the chat SDK and starts it with the configured organisation.
TEST_F(SAServiceChatManagerTest, EachManagerStartsTheChatWithAFreshCustomer) {
    auto first = std::make_shared<SAServiceChatManager>(host, UIStatusBarStyleDefault);
    ASSERT_TRUE(UdeskManager::isStarted());
    auto customer = UdeskManager::customer();
    ASSERT_TRUE(customer);
    EXPECT_EQ(customer->sdkToken, first->customer().token);
    EXPECT_EQ(customer->customerDescription, "SAAS_iOS用户");
    EXPECT_EQ(customer->email, "");
    auto second = std::make_shared<SAServiceChatManager>(host, UIStatusBarStyleDefault);
    EXPECT_NE(second->customer().token, first->customer().token);
    EXPECT_EQ(UdeskManager::customer()->sdkToken, second->customer().token);
    // One registration per manager: the second replaces the current customer in the SDK, while the
    // first manager keeps its own token.
    EXPECT_EQ(UdeskManager::callsForTesting().countOf("updateCustomer"), 2u);
}

// The customer is the signed-in person: nickname and phone from the session's profile, the stored
// nickname before a profile has loaded.
TEST_F(SAServiceChatManagerTest, TheCustomerIsTheSessionsUser) {
    struct Case {
        const char* name;
        std::string stored, nickname, phone, wantNickname, wantPhone;
    } cases[] = {
        {"a loaded profile", "Old name", "Ada", "13800001111", "Ada", "13800001111"},
        {"no phone bound", "", "Ada", "", "Ada", ""},
        {"before the profile", "Stored Ada", "", "", "Stored Ada", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAUserInfo::saveNickname(c.stored);
        auto profile = NSNew<SAUserInfoModel>();
        profile->nickname = c.nickname;
        profile->phone = c.phone;
        // The profile has to be set before the manager is created, since the customer is
        // registered during construction.
        SAUserInfo::userInfo()->setUserInfoModel(profile);
        auto manager = std::make_shared<SAServiceChatManager>(host, UIStatusBarStyleDefault);
        ASSERT_TRUE(UdeskManager::customer());
        EXPECT_EQ(UdeskManager::customer()->nickName, c.wantNickname);
        EXPECT_EQ(UdeskManager::customer()->cellphone, c.wantPhone);
    }
    // TearDown does not touch the session, so the nickname and phone are blanked here to keep them
    // out of later tests.
    SAUserInfo::userInfo()->setUserInfoModel(NSNew<SAUserInfoModel>());
    SAUserInfo::saveNickname("");
}

TEST_F(SAServiceChatManagerTest, TheChatPageIsTheSDKsInTheBlackStyle) {
    // The light status bar style is passed on purpose: the page's title must stay black whatever
    // style the host uses.
    auto manager = std::make_shared<SAServiceChatManager>(host, UIStatusBarStyleLightContent);
    manager->toServiceChatVc();
    loop->advance(1);
    auto chat = std::dynamic_pointer_cast<UdeskChatViewController>(navigation->topViewController());
    ASSERT_TRUE(chat);
    ASSERT_TRUE(chat->style);
    EXPECT_TRUE(chat->style->titleColor->isEqual(UIColor::blackColor()));
    EXPECT_TRUE(chat->style->recordViewColor->isEqual(UIColor::whiteColor()));
    EXPECT_TRUE(manager->isServiceChatPage());
    // A manager gone before the person leaves is not reached by the leave action.
    manager.reset();
    navigation->popViewControllerAnimated(false);
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), host);
}

TEST_F(SAServiceChatManagerTest, WithoutTheChatSettingsNothingIsPushedAndTheTimeOutHidesTheHud) {
    SAAppSettings settings = SAAppSettings::shared();
    // Clearing this one key is enough to keep the SDK from starting.
    settings.outsideSDK.chatAppKey.clear();
    SAAppSettings::setShared(settings);
    auto manager = std::make_shared<SAServiceChatManager>(host, UIStatusBarStyleDefault);
    EXPECT_FALSE(UdeskManager::isStarted());
    manager->toServiceChatVc();
    // The second request, made while the first is waiting, must not leave a time-out that outlives
    // the first.
    manager->toServiceChatVc();
    EXPECT_TRUE(SVProgressHUD::isVisible());
    // Stops 0.1 s short of the limit, where the time-out must still be pending; the next advance
    // of 0.2 s lands 0.1 s beyond it.
    loop->advance(SAServiceChatManager::timeOutDelay - 0.1);
    EXPECT_EQ(navigation->topViewController(), host);
    EXPECT_TRUE(manager->hasPendingTimeOut());
    loop->advance(0.2);
    EXPECT_FALSE(manager->hasPendingTimeOut());
    loop->advance(1);
    EXPECT_FALSE(SVProgressHUD::isVisible());
}

TEST(SAMallToolTest, SignOutLogsTheShopSDKOut) {
    auto shop = YZSDK::shared();
    shop->synchronizeAccessToken("token", "cookie_key", "cookie_value");
    // Proves the session exists first, so that the logged-out state below can only come from the
    // sign-out.
    ASSERT_TRUE(shop->isLoggedIn());
    SAMallTool::loginOutMethod();
    EXPECT_FALSE(shop->isLoggedIn());
    EXPECT_EQ(shop->cookie(), "");
}

}  // namespace
