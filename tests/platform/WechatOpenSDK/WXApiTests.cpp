/*
 * Drives WXApi through registration, an authorisation request and the answers that come back,
 * without a real WeChat. Each test registers, sends through sendRequest(), then feeds a made-up
 * return URL or universal link to the API and reads what the Answers delegate collected. WXApi
 * keeps its state in statics, so the fixture resets it before and after each test.
 */
#include <gtest/gtest.h>

#include "Foundation/NSURL.h"
#include "WechatOpenSDK/WXApi.h"
#include "support/RunLoopTest.h"

namespace {

const std::string kAppId = "wx0123456789abcdef";
const std::string kLink = "https://localhost:8443/";

// Keeps only authorisation answers: the cast gives null for another kind of response, which is
// then dropped.
class Answers : public WXApiDelegate {
public:
    std::vector<SendAuthResp::Ptr> responses;
    void onResp(const BaseResp::Ptr& response) override {
        if (auto auth = std::dynamic_pointer_cast<SendAuthResp>(response)) responses.push_back(auth);
    }
};

class WXApiTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        WXApi::resetForTesting();
    }
    void TearDown() override {
        WXApi::resetForTesting();
        RunLoopTest::TearDown();
    }
    // Sends the application's request and says whether it went.
    bool sendRequest() {
        auto request = NSAlloc<SendAuthReq>();
        request->scope = "snsapi_userinfo";
        request->state = "ECRL_JI_GGGJVIIA";
        // Stays empty until the completion runs, so a completion that never came fails the check
        // below, while one that reported false is an ordinary result.
        std::optional<bool> sent;
        WXApi::sendAuthReq(request, nullptr, answers, [&](bool success) { sent = success; });
        loop->runUntilIdle();
        EXPECT_TRUE(sent);
        return sent.value_or(false);
    }
    std::shared_ptr<Answers> answers = std::make_shared<Answers>();
};

TEST_F(WXApiTest, RegistrationNeedsAnAppIdAndAnHTTPSUniversalLink) {
    struct Case {
        std::string appid, link;
        bool registered;
    };
    const Case cases[] = {
        {kAppId, kLink, true},
        {"", kLink, false},
        {kAppId, "", false},
        {kAppId, "http://localhost/", false},
        {kAppId, "https://localhost", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.appid + " " + c.link);
        // Without this the first row's successful registration would still stand when the later
        // rows expect a refusal.
        WXApi::resetForTesting();
        EXPECT_EQ(WXApi::registerApp(c.appid, c.link), c.registered);
        // A refused registration is recorded too, with the id as it was passed, even an empty one.
        auto call = WXApi::callsForTesting().lastCallNamed("registerApp");
        ASSERT_TRUE(call);
        EXPECT_EQ(call->arguments.at("appid").stringValue(), c.appid);
        EXPECT_EQ(sendRequest(), c.registered) << "an unregistered application cannot ask";
    }
}

TEST_F(WXApiTest, AnAuthorisationIsAnsweredByTheURLWeChatOpens) {
    ASSERT_TRUE(WXApi::registerApp(kAppId, kLink));
    ASSERT_TRUE(sendRequest());
    auto call = WXApi::callsForTesting().lastCallNamed("sendAuthReq");
    EXPECT_EQ(call->arguments.at("scope").stringValue(), "snsapi_userinfo");
    EXPECT_EQ(call->arguments.at("state").stringValue(), "ECRL_JI_GGGJVIIA");
    // Sending alone brings no answer; the delegate hears something only once a URL is handled.
    EXPECT_TRUE(answers->responses.empty());

    auto url = WXApi::authorizationReturnURLForTesting(WXSuccess, "081abcDEF");
    EXPECT_EQ(url->scheme(), kAppId);
    EXPECT_EQ(url->host(), "oauth");
    EXPECT_TRUE(WXApi::handleOpenURL(url, answers));
    ASSERT_EQ(answers->responses.size(), 1u);
    EXPECT_EQ(answers->responses[0]->errCode, WXSuccess);
    EXPECT_EQ(answers->responses[0]->code, "081abcDEF");
    // The state was not passed to the URL helper above, so it has to come from the request that
    // was sent.
    EXPECT_EQ(answers->responses[0]->state, "ECRL_JI_GGGJVIIA");
}

TEST_F(WXApiTest, RefusalsAndCancellationsArriveWithTheirCodesByURLOrUniversalLink) {
    ASSERT_TRUE(WXApi::registerApp(kAppId, kLink));
    ASSERT_TRUE(sendRequest());
    EXPECT_TRUE(WXApi::handleOpenURL(WXApi::authorizationReturnURLForTesting(WXErrCodeAuthDeny), answers));
    auto link = WXApi::authorizationUniversalLinkForTesting(WXErrCodeUserCancel);
    ASSERT_TRUE(link);
    EXPECT_EQ(link->absoluteString().rfind(kLink + kAppId + "/oauth?", 0), 0u) << link->absoluteString();
    EXPECT_TRUE(WXApi::handleOpenUniversalLink(link, answers));
    ASSERT_EQ(answers->responses.size(), 2u);
    EXPECT_EQ(answers->responses[0]->errCode, WXErrCodeAuthDeny);
    EXPECT_EQ(answers->responses[1]->errCode, WXErrCodeUserCancel);
    EXPECT_TRUE(answers->responses[1]->code.empty());
}

TEST_F(WXApiTest, URLsThatAreNotWeChatsAnswerAreNotTaken) {
    ASSERT_TRUE(WXApi::registerApp(kAppId, kLink));
    // Each row goes through both entrances below, since an application may offer any URL it is
    // opened with to several SDKs in turn.
    const char* others[] = {
        "tencent101234567://qzapp/mqzone/0?openid=1",   // QQ's
        "TEEL15442413://safepay/?resultStatus=9000",    // the payment application's
        "wx0123456789abcdef://pay/?ret=0",              // WeChat's, but no authorisation
        "https://localhost:8443/other/oauth?code=1",    // another universal link
    };
    for (auto text : others) {
        SCOPED_TRACE(text);
        auto url = NSURL::URLWithString(text);
        EXPECT_FALSE(WXApi::handleOpenURL(url, answers));
        EXPECT_FALSE(WXApi::handleOpenUniversalLink(url, answers));
    }
    EXPECT_FALSE(WXApi::handleOpenURL(nullptr, answers));
    EXPECT_TRUE(answers->responses.empty());
}

TEST_F(WXApiTest, ASuccessWithoutACodeIsAFailureAndMissingWeChatSendsNothing) {
    ASSERT_TRUE(WXApi::registerApp(kAppId, kLink));
    // The URL counts as handled although it carries no code; the delegate gets an error in place
    // of a success with nothing to use.
    EXPECT_TRUE(WXApi::handleOpenURL(NSURL::URLWithString(kAppId + "://oauth?state=x"), answers));
    ASSERT_EQ(answers->responses.size(), 1u);
    EXPECT_EQ(answers->responses[0]->errCode, WXErrCodeCommon);

    // The registration above still stands, so the refusal to send comes from the missing
    // application alone.
    WXApi::setWXAppInstalledForTesting(false);
    EXPECT_FALSE(WXApi::isWXAppInstalled());
    EXPECT_FALSE(sendRequest());
}

}  // namespace
