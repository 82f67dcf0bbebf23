/*
 * Drives the WeChat, QQ and Apple login managers through their SDKs' testing hooks and checks what
 * reaches the result block, the HUD and the stored identity. A test starts a login with a block
 * from the shared collector, supplies the SDK's answer by hand, runs the loop and then reads the
 * collected results. The managers and SDKs are reached through static calls, so the common fixture
 * resets them around each test. The WeChat tests add an HTTPS loopback server in place of the
 * token endpoint, because that login needs a second, networked step after the application is
 * opened again.
 */
#include <gtest/gtest.h>

#include "GlueTestSupport.h"

#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"
#include "Foundation/NSURL.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "Security/SAMKeychain.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "network/SAAppSettings.h"
#include "shell/SAAppleLoginManager.h"
#include "shell/SAQQApiManager.h"
#include "shell/SAThridSdkConfig.h"
#include "shell/WXApiManager.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using GlueTest::hudText;

// What a login's result block heard.
struct Results {
    // One entry is added per call of the block, so the size of the list shows a block that was
    // called twice or not at all.
    struct Result {
        bool success;
        PlistValue info;
    };
    std::vector<Result> results;
    // The block keeps a raw pointer to this collector. The collector must outlive any login it was
    // given to, which is why the fixture resets the managers in TearDown, before its members go.
    WXApiManager::CompleteBlock wx() {
        return [this](bool success, const PlistValue& info) { results.push_back({success, info}); };
    }
    // QQ and Apple answer with a dictionary where WeChat answers with a PlistValue. Wrapping it
    // here lets the tests read either kind from the same list.
    SAQQApiManager::ResultBlock dictionary() {
        return [this](bool success, const NSDictionary& info) { results.push_back({success, PlistValue(info)}); };
    }
};

// Gives each login test a key window, a hand-driven loop, a temporary home and freshly reset SDKs
// and managers. Derived fixtures must call this SetUp first, because it would wipe any
// registration made earlier.
class GlueLoginTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that the flag is already in place when KeyWindowTest::SetUp runs.
    GlueLoginTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        // Calls recorded by the SDKs, waiting requests and tap times would otherwise carry over
        // from an earlier test in the same process and upset the counts.
        SVProgressHUD::resetForTesting();
        WXApi::resetForTesting();
        TencentOAuth::resetForTesting();
        ASAuthorizationController::resetForTesting();
        ASAuthorizationAppleIDProvider::resetForTesting();
        WXApiManager::resetForTesting();
        SAQQApiManager::resetForTesting();
        SAAppleLoginManager::resetForTesting();
        GlueTest::useBundledSettings();
    }
    void TearDown() override {
        SVProgressHUD::resetForTesting();
        // Ten seconds of loop time let delayed work left by the test run while the window and the
        // collector still exist. Only then are the managers reset and the window taken down.
        loop->advance(10);
        WXApiManager::resetForTesting();
        SAQQApiManager::resetForTesting();
        SAAppleLoginManager::resetForTesting();
        // Puts back the settings read at construction, so neither the bundled settings nor a
        // loopback address reaches the next test.
        SAAppSettings::setShared(_saved);
        KeyWindowTest::TearDown();
    }
    NimbravaTest::ScopedTemporaryHome home;
    // Members are initialised in order of declaration, so the temporary home is in place before
    // the shared settings are read. The copy is taken before SetUp changes them.
    SAAppSettings _saved = SAAppSettings::shared();
    Results heard;
};

// WeChat.

class WXApiManagerTest : public GlueLoginTest {
protected:
    void SetUp() override {
        GlueLoginTest::SetUp();
        // Registration has to follow the base SetUp, which resets WXApi. If it fails, the
        // assertion ends SetUp and gtest skips the test body.
        ASSERT_TRUE(WXApi::registerApp(SAThridSdkConfig::wxAppId(), SAThridSdkConfig::UNIVERSAL_LINK()));
        // One request a connection: the server then stops without waiting on a kept-alive one.
        server.server().set_keep_alive_max_count(1);
        // Stands in for WeChat's token endpoint: it records the four query parameters, counts the
        // request and sends whatever the test has put in reply. The handler runs on a server
        // thread, hence the lock.
        server.server().Get("/sns/oauth2/access_token", [this](const httplib::Request& request, httplib::Response& response) {
            std::lock_guard lock(mutex);
            query = {{"appid", request.get_param_value("appid")},
                     {"secret", request.get_param_value("secret")},
                     {"code", request.get_param_value("code")},
                     {"grant_type", request.get_param_value("grant_type")}};
            ++requests;
            // The JSON goes out as text/plain, so a passing exchange also shows that the manager
            // parses the body without relying on the content type.
            response.set_content(reply, "text/plain");
        });
        // The shared settings are copied, changed and set again as a whole. The base URL sends the
        // exchange to the loopback server, and the CA file lets the client accept that server's
        // certificate.
        SAAppSettings settings = SAAppSettings::shared();
        settings.outsideSDK.wxOpenBaseURL = server.url("");
        settings.caFile = server.caFile();
        SAAppSettings::setShared(settings);
    }
    // WeChat opens the application with its answer, as start-up hands the URL on.
    void answer(int errCode, const std::string& code = {}) {
        // A failing ASSERT inside a helper leaves only the helper, not the test that called it.
        // The code stays empty for refusals, which have none to hand over.
        ASSERT_TRUE(WXApi::handleOpenURL(WXApi::authorizationReturnURLForTesting(errCode, code), WXApiManager::sharedManager()));
    }
    // Waits for the first result, at most ten seconds, then drains the loop so that a wrong second
    // call is counted too. It returns at once if a result is already there, so a test that loops
    // must clear the list first.
    void waitForResult() {
        EXPECT_TRUE(loop->runUntil([&] { return !heard.results.empty(); }, 10));
        loop->runUntilIdle();
    }
    // Held by the handler while it reads reply and writes query and requests. A test takes it to
    // change reply or to look into query.
    std::mutex mutex;
    std::map<std::string, std::string> query;
    int requests = 0;
    // The default answer leads to a successful login; it is the openid that makes it one, as the
    // test with replies lacking it shows.
    std::string reply = R"({"access_token": "AT", "openid": "wx-open-1", "unionid": "u1"})";
    // Last, so it stops before the members its handlers use go.
    NimbravaTest::HTTPSLoopbackServer server;
};

// Follows the whole path: request sent, application opened with a code, code exchanged at the
// server, token reply handed to the block.
TEST_F(WXApiManagerTest, ACodeIsExchangedForTheTokenReplyWithTheConfiguredIdAndSecret) {
    WXApiManager::sendWXAuthRequestInViewController(window->rootViewController(), heard.wx());
    auto sent = WXApi::callsForTesting().lastCallNamed("sendAuthReq");
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->arguments["scope"].stringValue(), "snsapi_userinfo");
    EXPECT_TRUE(WXApiManager::sharedManager()->isAuthing());
    answer(WXSuccess, "CODE-1");
    // The flag covers only the wait for WeChat's answer. It drops as soon as the code arrives,
    // before the token exchange has delivered a result.
    EXPECT_FALSE(WXApiManager::sharedManager()->isAuthing());
    waitForResult();
    ASSERT_EQ(heard.results.size(), 1u);
    EXPECT_TRUE(heard.results[0].success);
    EXPECT_EQ(heard.results[0].info["openid"].stringValue(), "wx-open-1");
    std::lock_guard lock(mutex);
    EXPECT_EQ(query["appid"], SAThridSdkConfig::wxAppId());
    EXPECT_EQ(query["secret"], SAThridSdkConfig::wxAppSecret());
    EXPECT_EQ(query["code"], "CODE-1");
    EXPECT_EQ(query["grant_type"], "authorization_code");
}

// The "state" that comes back must be the one this request sent; each request sends a new one.
TEST_F(WXApiManagerTest, TheStateIsFreshPerRequestAndAForeignAnswerIsIgnored) {
    // Starting again while a login is waiting replaces the first request. Its block is not called,
    // which the empty result list further down confirms.
    WXApiManager::sendWXAuthRequestInViewController(nullptr, heard.wx());
    std::string first = WXApi::callsForTesting().lastCallNamed("sendAuthReq")->arguments["state"].stringValue();
    WXApiManager::sendWXAuthRequestInViewController(nullptr, heard.wx());
    std::string second = WXApi::callsForTesting().lastCallNamed("sendAuthReq")->arguments["state"].stringValue();
    EXPECT_GE(first.size(), 32u);
    EXPECT_NE(first, second);

    auto forged = NSNew<SendAuthResp>();
    forged->code = "STOLEN";
    // This state was valid until the second request replaced it, so the answer must be dropped
    // although a login is still waiting.
    forged->state = first;
    WXApiManager::sharedManager()->onResp(forged);
    // An empty state must not match either, or an answer without one would pass the comparison.
    forged->state = "";
    WXApiManager::sharedManager()->onResp(forged);
    // Gives a wrongly accepted answer time to show up; checking straight away would miss a result
    // delivered through the loop.
    loop->advance(1);
    EXPECT_TRUE(heard.results.empty());
    // An ignored answer leaves the real request waiting, so the right one can still complete it
    // below.
    EXPECT_TRUE(WXApiManager::sharedManager()->isAuthing());
    EXPECT_EQ(requests, 0);

    answer(WXSuccess, "CODE-2");
    waitForResult();
    ASSERT_EQ(heard.results.size(), 1u);
    EXPECT_TRUE(heard.results[0].success);
    // The same answer a second time finds no request waiting.
    auto replay = NSNew<SendAuthResp>();
    // The state is correct here, unlike in the forged answers. It fails because the first use has
    // already ended the request.
    replay->state = second;
    replay->code = "CODE-2";
    WXApiManager::sharedManager()->onResp(replay);
    loop->advance(1);
    EXPECT_EQ(heard.results.size(), 1u);
}

// Covers the refusals that end in the application. A denial has its own text, while a general
// error shares the text of a cancel.
TEST_F(WXApiManagerTest, ARefusalShowsItsTextAndCallsTheBlockOnceWithNo) {
    struct Case {
        int errCode;
        const char* text;
    };
    const Case cases[] = {
        {WXErrCodeAuthDeny, "Login_User_Denied_Authorization"},
        {WXErrCodeUserCancel, "Login_User_Cancel"},
        {WXErrCodeCommon, "Login_User_Cancel"},
    };
    for (const auto& c : cases) {
        heard.results.clear();
        // The last two cases expect the same text, so without this reset the third could pass on
        // the HUD left by the second.
        SVProgressHUD::resetForTesting();
        WXApiManager::sendWXAuthRequestInViewController(nullptr, heard.wx());
        answer(c.errCode);
        loop->advance(0.5);
        EXPECT_EQ(hudText(), NSLocalizedString(c.text, "")) << c.errCode;
        ASSERT_EQ(heard.results.size(), 1u) << c.errCode;
        EXPECT_FALSE(heard.results[0].success);
        // WeChat's failure carries a null value, whereas QQ's failure carries an empty dictionary.
        EXPECT_TRUE(heard.results[0].info.isNull());
        EXPECT_FALSE(WXApiManager::sharedManager()->isAuthing());
    }
    // No refusal may reach the token endpoint, since there is no code to exchange.
    EXPECT_EQ(requests, 0);
}

// WeChat's error reply, a page that is not JSON and a server error are all failures.
TEST_F(WXApiManagerTest, ATokenReplyWithoutOpenIdIsAFailure) {
    // The three bodies fail at different points: valid JSON without an openid, text that does not
    // parse, and no content at all.
    for (std::string body : {std::string(R"({"errcode": 40029, "errmsg": "invalid code"})"), std::string("<html>"),
                             std::string("")}) {
        heard.results.clear();
        {
            // The lock lasts only for this block. Held any longer, it would stop the handler from
            // answering while waitForResult waits for that answer.
            std::lock_guard lock(mutex);
            reply = body;
        }
        WXApiManager::sendWXAuthRequestInViewController(nullptr, heard.wx());
        answer(WXSuccess, "CODE");
        waitForResult();
        ASSERT_EQ(heard.results.size(), 1u) << body;
        EXPECT_FALSE(heard.results[0].success) << body;
    }
}

// A request that cannot reach WeChat (no WeChat app beside the program, or the application not
// registered) fails at once: the block hears NO, nothing stays under way, and a late answer is ignored.
TEST_F(WXApiManagerTest, ARequestThatReachesNoWeChatFailsAtOnce) {
    for (const bool registered : {true, false}) {
        SCOPED_TRACE(registered ? "no WeChat app" : "not registered");
        heard.results.clear();
        // Drops the registration made in SetUp. The first pass registers again and only removes
        // the app; the second stays unregistered, so each pass has a single reason to fail.
        WXApi::resetForTesting();
        if (registered) {
            ASSERT_TRUE(WXApi::registerApp(SAThridSdkConfig::wxAppId(), SAThridSdkConfig::UNIVERSAL_LINK()));
            WXApi::setWeChatAppPresent(false);
        }
        WXApiManager::sendWXAuthRequestInViewController(nullptr, heard.wx());
        // The failure is delivered through the loop, not inside the call, so the login still
        // counts as under way until the loop has run.
        EXPECT_TRUE(WXApiManager::sharedManager()->isAuthing());
        loop->runUntilIdle();
        ASSERT_EQ(heard.results.size(), 1u);
        EXPECT_FALSE(heard.results[0].success);
        EXPECT_FALSE(WXApiManager::sharedManager()->isAuthing());
        EXPECT_TRUE(WXApiManager::sharedManager()->pendingState().empty());
    }
    // Registering again lets the late URL get through WXApi to the manager, so it is the manager
    // that has to ignore it. The one result left is from the second pass.
    ASSERT_TRUE(WXApi::registerApp(SAThridSdkConfig::wxAppId(), SAThridSdkConfig::UNIVERSAL_LINK()));
    answer(WXSuccess, "LATE");
    loop->runUntilIdle();
    EXPECT_EQ(heard.results.size(), 1u) << "an answer to no request";
    EXPECT_EQ(requests, 0);
}

// QQ.

class SAQQApiManagerTest : public GlueLoginTest {
protected:
    void SetUp() override {
        GlueLoginTest::SetUp();
        // Does what the application does at launch. It must come after the base SetUp, which
        // resets both TencentOAuth and the manager.
        SAQQApiManager::shareInstance()->initQQApiManger();
    }
    // Counts the authorize calls recorded by the SDK, that is the logins really started, as
    // opposed to the taps made.
    size_t authorizations() const { return TencentOAuth::callsForTesting().countOf("authorize"); }
};

TEST_F(SAQQApiManagerTest, TheLaunchRegistersTheAppIdAndTheAgreement) {
    EXPECT_TRUE(TencentOAuth::isUserAgreedAuthorization());
    auto init = TencentOAuth::callsForTesting().lastCallNamed("initWithAppId");
    ASSERT_TRUE(init);
    EXPECT_EQ(init->arguments["appId"].stringValue(), SAThridSdkConfig::qqAppId());
    EXPECT_EQ(init->arguments["universalLink"].stringValue(), SAThridSdkConfig::UNIVERSAL_LINK());
}

TEST_F(SAQQApiManagerTest, ALoginAnswersTheOpenIdOfTheAuthorisation) {
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    auto asked = TencentOAuth::callsForTesting().lastCallNamed("authorize");
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->arguments["localAppId"].stringValue(), SAThridSdkConfig::qqAppId());
    EXPECT_EQ(asked->arguments["authMode"].integerValue(), kAuthModeClientSideToken);
    EXPECT_TRUE(TencentOAuth::HandleOpenURL(TencentOAuth::loginReturnURLForTesting("qq-open-7", "token")));
    loop->runUntilIdle();
    ASSERT_EQ(heard.results.size(), 1u);
    EXPECT_TRUE(heard.results[0].success);
    EXPECT_EQ(heard.results[0].info["openid"].stringValue(), "qq-open-7");
}

// Runs two failing logins in one test: the user coming back without an openid, then a network
// failure reported by the SDK.
TEST_F(SAQQApiManagerTest, ACancelAndNoNetworkAnswerNoWithAnEmptyDictionary) {
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    TencentOAuth::HandleOpenURL(TencentOAuth::loginReturnURLForTesting(""));
    // Three seconds carry the second start past the limit on repeated taps; any earlier it would
    // be dropped and only one result would arrive.
    loop->advance(3);
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    EXPECT_TRUE(TencentOAuth::failNetworkForTesting());
    loop->runUntilIdle();
    ASSERT_EQ(heard.results.size(), 2u);
    for (const auto& result : heard.results) {
        EXPECT_FALSE(result.success);
        EXPECT_EQ(result.info.count(), 0u);
    }
}

// Taps within the same or the next two whole seconds start one login; three seconds on another starts.
TEST_F(SAQQApiManagerTest, TapsWithinThreeSecondsStartOneLogin) {
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    loop->advance(2);
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    EXPECT_EQ(authorizations(), 1u);
    // This tap comes three seconds after the first but only one second after the refused one. It
    // goes through, so the interval is measured from the last accepted tap and refused taps do not
    // extend it.
    loop->advance(1);
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    EXPECT_EQ(authorizations(), 2u);
}

TEST_F(SAQQApiManagerTest, WithoutQQAHudAndNothingElse) {
    TencentOAuth::setQQInstalledForTesting(false);
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    loop->advance(0.5);
    EXPECT_EQ(hudText(), NSLocalizedString("Login_Not_Installed_QQ", ""));
    EXPECT_EQ(authorizations(), 0u);
    // The time stays at zero because the check for QQ comes before the tap is recorded.
    EXPECT_EQ(SAQQApiManager::shareInstance()->loginTime(), 0);
    // Installing QQ lets the next tap through at once: the refused tap did not count.
    TencentOAuth::setQQInstalledForTesting(true);
    SAQQApiManager::shareInstance()->startQQLogin(heard.dictionary());
    EXPECT_EQ(authorizations(), 1u);
}

// Sign in with Apple.

class SAAppleLoginManagerTest : public GlueLoginTest {};

TEST_F(SAAppleLoginManagerTest, ACredentialIsStoredAndAnsweredAsTheOpenId) {
    // Passing no agreement callback lets the tap go straight on to the authorisation.
    auto button = SAAppleLoginManager::creatAppleButton(nullptr, heard.dictionary());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->frame(), CGRectMake(30, 60, 60, 40));
    EXPECT_EQ(button->buttonStyle(), ASAuthorizationAppleIDButtonStyleWhiteOutline);
    window->addSubview(button);
    input->tap(button);
    auto controller = ASAuthorizationController::waitingControllerForTesting();
    ASSERT_TRUE(controller);
    EXPECT_EQ(controller->presentationAnchor(), window);
    // The cast gives null for any other kind of request, which the assertion then catches.
    auto request = std::dynamic_pointer_cast<ASAuthorizationAppleIDRequest>(controller->authorizationRequests().at(0));
    ASSERT_TRUE(request);
    // No scopes means that neither the name nor the e-mail address is asked for; the user
    // identifier is all the login uses.
    EXPECT_TRUE(request->requestedScopes().empty());
    ASSERT_TRUE(ASAuthorizationController::answerWithCredentialForTesting(
        ASAuthorizationAppleIDCredential::credentialWithUser("apple-user-1")));
    loop->runUntilIdle();
    ASSERT_EQ(heard.results.size(), 1u);
    EXPECT_TRUE(heard.results[0].success);
    EXPECT_EQ(heard.results[0].info["openid"].stringValue(), "apple-user-1");
    // The identity is kept in the keychain under the bundle identifier as service, where the
    // launch check below finds it.
    EXPECT_EQ(SAMKeychain::passwordForService(NSBundle::mainBundle()->bundleIdentifier(), "SAAS_Nimbrava"),
              std::optional<std::string>("apple-user-1"));

    // The launch check asks the stored identity's state, once.
    int asked = ASAuthorizationAppleIDProvider::credentialStateQueryCountForTesting();
    SAAppleLoginManager::checkUserId();
    loop->runUntilIdle();
    // Compared with the count taken just before, so queries made during the login itself do not
    // matter.
    EXPECT_EQ(ASAuthorizationAppleIDProvider::credentialStateQueryCountForTesting(), asked + 1);
}

// A password credential counts as a login too, with its user name as the openid. The cancel that
// follows answers no and must leave the stored identity alone.
TEST_F(SAAppleLoginManagerTest, ThePasswordCredentialErrorsAndRefusals) {
    SAAppleLoginManager::startAuthAction(nullptr, heard.dictionary());
    ASSERT_TRUE(ASAuthorizationController::answerWithCredentialForTesting(
        ASPasswordCredential::credentialWithUser("keychain-user", "pw")));
    SAAppleLoginManager::startAuthAction(nullptr, heard.dictionary());
    ASSERT_TRUE(ASAuthorizationController::cancelForTesting());
    loop->runUntilIdle();
    ASSERT_EQ(heard.results.size(), 2u);
    EXPECT_TRUE(heard.results[0].success);
    EXPECT_EQ(heard.results[0].info["openid"].stringValue(), "keychain-user");
    EXPECT_FALSE(heard.results[1].success);
    EXPECT_EQ(SAAppleLoginManager::storedUserId(), "keychain-user");
}

// The agreement callback stored before the start decides it; none stored proceeds.
TEST_F(SAAppleLoginManagerTest, TheAgreementStoredBeforeDecidesTheStart) {
    // The start looks at the callback stored earlier and only then stores the new one. This
    // refusing callback therefore has no effect on its own call, only on the next.
    SAAppleLoginManager::startAuthAction([] { return false; }, heard.dictionary());
    EXPECT_TRUE(ASAuthorizationController::waitingControllerForTesting()) << "no callback was stored before";
    // Ends the waiting authorisation, so that the check after the second start cannot find the
    // controller of the first.
    ASAuthorizationController::cancelForTesting();
    loop->runUntilIdle();
    heard.results.clear();
    SAAppleLoginManager::startAuthAction([] { return false; }, heard.dictionary());
    EXPECT_FALSE(ASAuthorizationController::waitingControllerForTesting());
    loop->advance(0.5);
    EXPECT_EQ(hudText(), NSLocalizedString("Please_agree_to_the_agreement", ""));
    // A start stopped by the agreement shows only the HUD. The result block stays silent, unlike
    // after a cancel, where it hears no.
    EXPECT_TRUE(heard.results.empty());
}

TEST_F(SAAppleLoginManagerTest, BelowSystem13NoButtonAndAHud) {
    ASSERT_TRUE(NSProcessInfo::processInfo()->setSystemVersion("12.4"));
    EXPECT_FALSE(SAAppleLoginManager::creatAppleButton(nullptr, heard.dictionary()));
    // Called directly because there is no button to tap; the method has to make its own check of
    // the system version.
    SAAppleLoginManager::shareInstance()->authorizationAppleID();
    loop->advance(0.5);
    EXPECT_EQ(hudText(), NSLocalizedString("系统不支持Apple登录", ""));
    EXPECT_FALSE(ASAuthorizationController::waitingControllerForTesting());
    // The process info is shared by the whole test program, so the version is put back for the
    // tests that follow.
    NSProcessInfo::processInfo()->setSystemVersion("16.0");
}

}  // namespace
