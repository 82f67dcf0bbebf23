/*
 * Exercises a QQ login from the request to the answer without the QQ app: test hooks pretend the
 * app is installed, build the URLs it would send back, or fail the network. A login request starts
 * in authorize(), an answer arrives through the static URL and link handlers, and the outcome
 * reaches a recording delegate. Consent, installation and recorded calls are reached through
 * static functions, so they are reset around each test.
 */
#include <gtest/gtest.h>

#include "Foundation/NSURL.h"
#include "TencentOpenAPI/TencentOAuth.h"

namespace {

// The same number is written out in the URL literals of the tests below, so the two must change
// together.
const std::string kAppId = "101234567";
const std::string kLink = "https://localhost:8443/";

// Writes down each outcome as a word, so a test can compare both what was told and how often.
class Session : public TencentSessionDelegate {
public:
    std::vector<std::string> events;
    void tencentDidLogin() override { events.push_back("login"); }
    void tencentDidNotLogin(bool cancelled) override { events.push_back(cancelled ? "cancelled" : "not logged in"); }
    void tencentDidNotNetWork() override { events.push_back("no network"); }
};

class TencentOAuthTest : public testing::Test {
protected:
    // Reset before as well as after, so a test does not depend on what ran earlier in the process.
    void SetUp() override { TencentOAuth::resetForTesting(); }
    void TearDown() override { TencentOAuth::resetForTesting(); }
    TencentOAuth::Ptr make() {
        auto oauth = NSAlloc<TencentOAuth>();
        oauth->initWithAppId(kAppId, kLink, session);
        return oauth;
    }
    bool login(const TencentOAuth::Ptr& oauth) { return oauth->authorize({"get_user_info"}, kAppId); }
    // The fixture holds the strong reference; the authorisation object does not keep its delegate
    // alive.
    std::shared_ptr<Session> session = std::make_shared<Session>();
};

TEST_F(TencentOAuthTest, ALoginAsksOnlyOnceThePersonAgreedAndQQIsThere) {
    auto oauth = make();
    EXPECT_FALSE(login(oauth)) << "the SDK does nothing before the person agreed";
    // Consent alone is not enough: the login below still fails while QQ is set as not installed.
    TencentOAuth::setIsUserAgreedAuthorization(true);
    EXPECT_TRUE(TencentOAuth::isUserAgreedAuthorization());
    TencentOAuth::setQQInstalledForTesting(false);
    EXPECT_FALSE(TencentOAuth::iphoneQQInstalled());
    EXPECT_FALSE(login(oauth));
    TencentOAuth::setQQInstalledForTesting(true);
    EXPECT_TRUE(login(oauth));

    auto call = TencentOAuth::callsForTesting().lastCallNamed("authorize");
    ASSERT_TRUE(call);
    // One permission is recorded as its bare name.
    EXPECT_EQ(call->arguments.at("permissions").stringValue(), "get_user_info");
    EXPECT_EQ(call->arguments.at("localAppId").stringValue(), kAppId);
    EXPECT_EQ(call->arguments.at("authMode").integerValue(), kAuthModeClientSideToken);
    EXPECT_EQ(TencentOAuth::callsForTesting().lastCallNamed("initWithAppId")->arguments.at("universalLink").stringValue(),
              kLink);
}

TEST_F(TencentOAuthTest, QQsAnswersReachTheSessionDelegateOncePerLogin) {
    TencentOAuth::setIsUserAgreedAuthorization(true);
    auto oauth = make();
    // Each case pairs a way of answering with the single event it must cause. An empty open ID in
    // the return URL stands for a cancelled login.
    struct Case {
        const char* name;
        std::function<bool()> answer;
        const char* event;
    };
    const Case cases[] = {
        {"login by URL", [] { return TencentOAuth::HandleOpenURL(TencentOAuth::loginReturnURLForTesting("OPENID1", "tok")); },
         "login"},
        {"login by link",
         [] { return TencentOAuth::HandleUniversalLink(TencentOAuth::loginUniversalLinkForTesting("OPENID2")); }, "login"},
        {"cancelled", [] { return TencentOAuth::HandleOpenURL(TencentOAuth::loginReturnURLForTesting("")); }, "cancelled"},
        {"no network", [] { return TencentOAuth::failNetworkForTesting(); }, "no network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session->events.clear();
        // Every case needs a fresh login, since an answer uses up the one that is waiting.
        ASSERT_TRUE(login(oauth));
        EXPECT_TRUE(c.answer());
        EXPECT_EQ(session->events, std::vector<std::string>{c.event});
        // A second answer to the same login tells nothing.
        c.answer();
        EXPECT_EQ(session->events.size(), 1u);
    }
    // Left from the second case: neither the cancelled login nor the network failure after it
    // clears the ID.
    EXPECT_EQ(oauth->openId(), "OPENID2");
}

TEST_F(TencentOAuthTest, OnlyQQsOwnURLsAreTaken) {
    // The scheme matches the app ID, yet it is refused because no object has been initialised with
    // that ID.
    EXPECT_FALSE(TencentOAuth::CanHandleOpenURL(NSURL::URLWithString("tencent101234567://qzapp")))
        << "no authorisation object yet";
    auto oauth = make();
    struct Case {
        const char* url;
        bool openURL, universalLink;
    };
    // A URL is accepted when its scheme is "tencent" plus this app's ID, and a link when it
    // continues kLink with qq_conn and the ID. The other rows differ in just that part.
    const Case cases[] = {
        {"tencent101234567://qzapp/mqzone/0?openid=x", true, false},
        {"tencent999://qzapp/mqzone/0?openid=x", false, false},
        {"wx0123456789abcdef://oauth?code=1", false, false},
        {"https://localhost:8443/qq_conn/101234567?openid=x", false, true},
        {"https://localhost:8443/wx0123456789abcdef/oauth", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto url = NSURL::URLWithString(c.url);
        EXPECT_EQ(TencentOAuth::CanHandleOpenURL(url), c.openURL);
        EXPECT_EQ(TencentOAuth::CanHandleUniversalLink(url), c.universalLink);
        // Handling gives the same answer as asking, even with no login in progress.
        EXPECT_EQ(TencentOAuth::HandleOpenURL(url), c.openURL);
    }
    EXPECT_TRUE(session->events.empty()) << "no login was waiting";
}

TEST_F(TencentOAuthTest, FurtherAuthorisationIsWhatTheDelegateAnswers) {
    auto oauth = make();
    // Session overrides nothing for this question, so the true does not come from its code.
    EXPECT_TRUE(TencentOAuth::askIncrementalAuthorizationForTesting({"add_share"}));
    // Drops the last strong reference the test holds, while oauth itself stays alive. What changes
    // below is therefore due to the delegate alone.
    session.reset();
    EXPECT_FALSE(TencentOAuth::askIncrementalAuthorizationForTesting({"add_share"})) << "the delegate is weak";
    EXPECT_FALSE(TencentOAuth::failNetworkForTesting());
}

}  // namespace
