/*
 * Sends URLs and web-browsing activities through the application delegate and counts the calls
 * recorded by the WeChat, QQ and payment SDKs to see which of them was asked. An oauth URL reaches
 * WeChat alone and a QQ login return makes no payment call, while the answer to the payment URLs
 * tried here is always YES. Universal links get their answer from WeChat or QQ. The SDKs keep
 * their state in statics shared by the whole process, so the fixture resets them on both sides of
 * a test and registers WeChat and QQ anew.
 */
#include <gtest/gtest.h>

#include "Foundation/NSURL.h"
#include "PaymentSDK/PaymentSDK.h"
#include "TencentOpenAPI/TencentOAuth.h"
#include "WechatOpenSDK/WXApi.h"
#include "app/shell/core/ShellTestSupport.h"
#include "shell/PaymentSDK+GYAdd.h"
#include "shell/SAQQApiManager.h"
#include "shell/SAThridSdkConfig.h"
#include "shell/WXApiManager.h"

namespace {

class URLRoutingTest : public ShellTest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        WXApi::resetForTesting();
        TencentOAuth::resetForTesting();
        WXApiManager::resetForTesting();
        SAQQApiManager::resetForTesting();
        // Registration comes after the resets, so that it starts from cleared SDKs and is not
        // itself wiped.
        WXApi::registerApp(SAThridSdkConfig::wxAppId(), SAThridSdkConfig::UNIVERSAL_LINK());
        SAQQApiManager::shareInstance()->initQQApiManger();
    }
    void TearDown() override {
        WXApi::resetForTesting();
        TencentOAuth::resetForTesting();
        WXApiManager::resetForTesting();
        SAQQApiManager::resetForTesting();
        PaymentSDK::defaultService()->resetForTesting();
        ShellTest::TearDown();
    }
    // SetUp does not reset the payment service, so tests take this count before they act and
    // compare it afterwards instead of expecting zero.
    static size_t paymentCalls() { return PaymentSDK::defaultService()->calls().calls().size(); }
};

TEST_F(URLRoutingTest, OauthGoesToWeChatOnlyEvenWhenRefused) {
    size_t payments = paymentCalls();
    auto url = NSURL::URLWithString("someapp://oauth?code=abc&state=wrong");
    // All three open-URL callbacks share the rule.
    bool answers[] = {delegate->openURL(*application, url, NSDictionary{}), delegate->handleOpenURL(*application, url),
                      delegate->openURL(*application, url, "com.tencent.xin", PlistValue())};
    for (bool answer : answers) EXPECT_FALSE(answer) << "WeChat refuses a URL of another scheme";
    // One call for each of the three callbacks: the refusal ended the matter there, with neither
    // QQ nor the payment service tried next.
    EXPECT_EQ(WXApi::callsForTesting().countOf("handleOpenURL"), 3u);
    EXPECT_EQ(TencentOAuth::callsForTesting().countOf("HandleOpenURL"), 0u);
    EXPECT_EQ(paymentCalls(), payments);
}

TEST_F(URLRoutingTest, QQThenPaymentForOtherURLs) {
    auto qq = TencentOAuth::loginReturnURLForTesting("openid-1");
    ASSERT_TRUE(qq);
    size_t payments = paymentCalls();
    // The expected answer is QQ's own, so the delegate must pass it on unchanged, whether it is
    // YES or NO.
    EXPECT_EQ(delegate->openURL(*application, qq, NSDictionary{}), TencentOAuth::CanHandleOpenURL(qq));
    EXPECT_EQ(paymentCalls(), payments);

    auto pay = NSURL::URLWithString("nimbrava://safepay/?result=%7B%7D");
    EXPECT_TRUE(delegate->openURL(*application, pay, NSDictionary{}));
    EXPECT_TRUE(delegate->openURL(*application, NSURL::URLWithString("nimbrava://other"), NSDictionary{}))
        << "whatever the payment glue makes of it, the answer is YES";
}

TEST_F(URLRoutingTest, UniversalLinksGoToWeChatThenQQ) {
    auto activityFor = [](const std::shared_ptr<NSURL>& url) {
        auto activity = NSAlloc<NSUserActivity>();
        activity->initWithActivityType(NSUserActivityTypeBrowsingWeb);
        activity->setWebpageURL(url);
        return activity;
    };
    auto none = [](const std::vector<std::shared_ptr<NSObject>>&) { ADD_FAILURE() << "never restores"; };
    // An activity of another type, carrying no web page, is refused.
    auto empty = NSAlloc<NSUserActivity>();
    empty->initWithActivityType("other");
    EXPECT_FALSE(delegate->continueUserActivity(*application, empty, none));

    auto weChat = WXApi::authorizationUniversalLinkForTesting(-2);
    ASSERT_TRUE(weChat);
    EXPECT_TRUE(delegate->continueUserActivity(*application, activityFor(weChat), none));

    auto qq = TencentOAuth::loginUniversalLinkForTesting("openid-2");
    ASSERT_TRUE(qq);
    EXPECT_EQ(delegate->continueUserActivity(*application, activityFor(qq), none), TencentOAuth::CanHandleUniversalLink(qq));
    // A web link that belongs to neither SDK is refused, although its activity type is the right
    // one.
    EXPECT_FALSE(delegate->continueUserActivity(*application, activityFor(NSURL::URLWithString("https://example.invalid/x")),
                                                none));

    // A link handed in from outside arrives the same way.
    EXPECT_TRUE(application->handleIncomingURL(weChat));
    EXPECT_FALSE(application->handleIncomingURL(nullptr));
}

}  // namespace
