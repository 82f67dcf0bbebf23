/*
 * Takes the chat SDK from its start to its page: which organisations and customers a start
 * refuses, when a customer update completes, and how the chat page goes onto a navigation stack
 * and comes off it. The fixture makes a navigation controller with one host page the root of the
 * key window, and the tests move animations and completions along through the run loop. The SDK's
 * state is static, so it is reset before and after each test.
 */
#include <gtest/gtest.h>

#include "UIKit/UINavigationController.h"
#include "UdeskSDK/UdeskSDK.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"

namespace {

// Complete by default; a test passes an empty key to get an organisation that the start must
// refuse.
UdeskOrganization::Ptr organization(std::string key = "0123456789abcdef0123456789abcdef") {
    auto made = NSAlloc<UdeskOrganization>();
    made->initWithUdeskDomain("chat.localhost", std::move(key), "0123456789abcdef");
    return made;
}

UdeskCustomer::Ptr customer(std::string token = "3141592653") {
    auto made = NSAlloc<UdeskCustomer>();
    made->sdkToken = std::move(token);
    made->nickName = "Li Lei";
    made->cellphone = "13800000000";
    made->customerDescription = "SAAS_iOS用户";
    return made;
}

class UdeskSDKTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // The member initialisers have run by now, so navigation exists here, but it gets its host
    // page only in SetUp.
    UdeskSDKTest() { rootViewController = navigation; }
    void SetUp() override {
        UdeskManager::resetForTesting();
        // The host is initialised and made the bottom of the stack before KeyWindowTest::SetUp
        // runs, so the base finds a complete root controller.
        host->init();
        navigation->initWithRootViewController(host);
        KeyWindowTest::SetUp();
    }
    void TearDown() override {
        KeyWindowTest::TearDown();
        UdeskManager::resetForTesting();
    }
    // The host's manager, as the application's chat glue builds it.
    UdeskSDKManager::Ptr manager(std::function<void()> leave) {
        auto actions = NSAlloc<UdeskSDKActionConfig>();
        actions->leaveChatViewControllerBlock = std::move(leave);
        auto made = NSAlloc<UdeskSDKManager>();
        made->initWithSDKStyle(UdeskSDKStyle::customStyle(), UdeskSDKConfig::customConfig(), actions);
        return made;
    }
    UIViewController::Ptr host = NSAlloc<UIViewController>();
    std::shared_ptr<UINavigationController> navigation = NSAlloc<UINavigationController>();
};

TEST_F(UdeskSDKTest, TheSDKStartsOnlyWithAWholeOrganisationAndACustomerToken) {
    // Each of these three calls breaks one thing: an empty key, an empty token, a null
    // organisation. None of them may leave the SDK started.
    EXPECT_FALSE(UdeskManager::initWithOrganization(organization(""), customer()));
    EXPECT_FALSE(UdeskManager::initWithOrganization(organization(), customer("")));
    EXPECT_FALSE(UdeskManager::initWithOrganization(nullptr, customer()));
    EXPECT_FALSE(UdeskManager::isStarted());

    auto person = customer();
    int updated = 0;
    // The update is asked for before the start. Its completion is counted after the loop has run,
    // and must have come exactly once by then.
    UdeskManager::updateCustomer(person, [&] { ++updated; });
    EXPECT_TRUE(UdeskManager::initWithOrganization(organization(), person));
    // Compares pointers, so the manager must hand back this very customer and not an equal one.
    EXPECT_EQ(UdeskManager::customer(), person);
    loop->runUntilIdle();
    EXPECT_EQ(updated, 1);
    auto start = UdeskManager::callsForTesting().lastCallNamed("initWithOrganization");
    EXPECT_EQ(start->arguments.at("domain").stringValue(), "chat.localhost");
    EXPECT_EQ(start->arguments.at("sdkToken").stringValue(), "3141592653");
    EXPECT_EQ(start->arguments.at("customerDescription").stringValue(), "SAAS_iOS用户");
}

TEST_F(UdeskSDKTest, ThePushCompletesWhenThePageShowsAndLeavingRunsTheLeaveActionOnce) {
    ASSERT_TRUE(UdeskManager::initWithOrganization(organization(), customer()));
    int left = 0, shown = 0;
    auto chat = manager([&] { ++left; });
    chat->pushUdeskInViewController(host, [&] { ++shown; });
    EXPECT_EQ(shown, 0) << "the push is animated";
    // Moves the clock past the push animation; the completion and the new top controller are
    // checked only after it.
    loop->advance(1);
    EXPECT_EQ(shown, 1);
    ASSERT_TRUE(chat->chatViewController());
    EXPECT_EQ(navigation->topViewController(), chat->chatViewController());
    EXPECT_EQ(chat->chatViewController()->title(), "在线客服");

    // The page is left through the navigation controller and not through the SDK, and the leave
    // block must still run. That shown stays at 1 proves the pop does not run the push's
    // completion again.
    navigation->popViewControllerAnimated(true);
    loop->advance(1);
    EXPECT_EQ(left, 1);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(navigation->topViewController(), host);
}

TEST_F(UdeskSDKTest, NothingIsPushedBeforeTheStartOrFromAHostOutsideANavigationStack) {
    int shown = 0;
    // The first push has a good host but comes before the start. The second comes after the start,
    // but its new host is in no navigation stack.
    manager(nullptr)->pushUdeskInViewController(host, [&] { ++shown; });
    ASSERT_TRUE(UdeskManager::initWithOrganization(organization(), customer()));
    manager(nullptr)->pushUdeskInViewController(NSNew<UIViewController>(), [&] { ++shown; });
    // Gives a push the time it would need to finish, so that a zero count means none was under
    // way.
    loop->advance(1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(navigation->topViewController(), host);
    // Refused pushes are logged as well: the count is of attempts, not of pages shown.
    EXPECT_EQ(UdeskManager::callsForTesting().countOf("pushUdeskInViewController"), 2u);
}

}  // namespace
