/*
 * Runs the account pages and the shared login helper against a local service: password, code and
 * social logins, password reset, registration, binding, push token upload, agreement links and the
 * avatar. A typical test makes an account, optionally forces a reply for one path, acts through
 * the helper or a page, then turns the run loop until a text, a page or a session appears.
 * Afterwards it looks at the requests the service recorded. The service lives for the whole suite,
 * while the login state and pages are set up anew for each test. Forced replies must follow a
 * reset, which would drop them.
 */
#include <gtest/gtest.h>

#include "CRBoxInputView/CRBoxInputView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSUserDefaults.h"
#include "common/categories/UIImage+Extension.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAgreementLinks.h"
#include "account/SALoginHelper.h"
#include "account/SALoginOrRegisterVC.h"
#include "account/SALoginViewController.h"
#include "account/SAMessageCodeVC.h"
#include "account/SASetPasswordVC.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserListManager.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "mine/SAAgreementSureView.h"
#include "network/SAPushToken.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "shell/SANavigationController.h"
#include "shell/SATabBarController.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;
using NimbravaTest::Answers;

// Expected texts go through the same lookup by key, so the checks do not depend on the language
// loaded.
std::string localized(const std::string& key) { return NSLocalizedString(key, ""); }

// Gives each test a signed-out start on the login page, inside a navigation controller that is the
// window's root. Tests that sign in see that root replaced by the tab bar.
class AccountFlowTest : public NimbravaTest::ServiceClientTest {
protected:
    // The service is started once and shared, so what a test leaves on it outlives the test;
    // accounts and identities therefore need to be unique.
    static void SetUpTestSuite() { cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ServiceClientTest::SetUp();
        // Directs the client to the local service, with its certificate file and identifiers,
        // before any page exists that could send a request.
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        // Clears recorded requests and forced replies but keeps accounts: several tests reset
        // after making an account and still sign in with it.
        cloud->reset();
        // Network state is set by hand and monitoring started before the login page is made, so
        // the outcome does not depend on the machine's own connection.
        AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
        SARequestManager::sharedManager()->startNetWorkMonitor();
        loop->runUntilIdle();
        // The helper is shared across the process and would otherwise carry over the account,
        // password or identity of an earlier test.
        SALoginHelper::shareHelper()->clearData();
        NSUserDefaults::standardUserDefaults()->setBool(true, "isFirstLogin");
        // The login page is a later root: the first run's guide was shown already.
        NSUserDefaults::standardUserDefaults()->setBool(true, "SA_AppIsInstalled");
        login = NSNew<SALoginViewController>();
        navigation = NSAlloc<SANavigationController>();
        navigation->initWithRootViewController(login);
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void TearDown() override {
        // Code pages still on the stack have their timers stopped before the loop is moved on, so
        // no countdown runs during the teardown.
        for (const auto& page : navigation->viewControllers())
            if (auto code = std::dynamic_pointer_cast<SAMessageCodeVC>(page)) code->stopTimer();
        // Lets delayed work come due while the window and its pages still exist.
        loop->advance(3);
        window->setRootViewController(nullptr);
        SALoginHelper::shareHelper()->clearData();
        AFNetworkReachabilityManager::sharedManager()->stopMonitoring();
        ServiceClientTest::TearDown();
    }
    // A fresh account on the service with this password.
    std::string newAccount(const std::string& password) {
        // The static counter gives every account its own number: a first call yields 13900001001,
        // eleven digits.
        const std::string account = "1390000" + std::to_string(1000 + ++serial);
        cloud->setAccount(account, password);
        return account;
    }
    // A login through the helper; the code its completion heard (nothing: it never ran).
    std::optional<NSInteger> signIn(const std::string& account, const std::string& password, bool waitForReply = true) {
        std::optional<NSInteger> heard;
        auto helper = SALoginHelper::shareHelper();
        helper->type = SALoginHelper::Password;
        helper->tellStr = account;
        helper->pwd = password;
        helper->loginWithRequestWithType(SALoginHelper::Password, [&](NSInteger code) { heard = code; });
        if (waitForReply) waitFor([&] { return heard.has_value(); });
        return heard;
    }
    // Picks the recorded requests whose path ends in the given text, in the order of the record,
    // so callers need not know the prefix in front of it.
    std::vector<PlistValue> received(const std::string& pathEnd) {
        std::vector<PlistValue> found;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            // The length test comes first because the subtraction is unsigned: a path shorter than
            // the ending would wrap to a huge position and compare would throw.
            if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                found.push_back(all[i]);
        }
        return found;
    }
    UIViewController::Ptr top() { return navigation->topViewController(); }
    // Waits until the top page is of the wanted class and returns null if it never is, which is
    // why callers assert the result before using it.
    template <class Page> std::shared_ptr<Page> waitForTop() {
        waitFor([&] { return std::dynamic_pointer_cast<Page>(top()) != nullptr; });
        return std::dynamic_pointer_cast<Page>(top());
    }
    // Inserts text as a keyboard would, adding to what the field already holds. Tests that look at
    // a button's enabled state enter their text this way.
    static void type(const UITextField::Ptr& field, const std::string& text) {
        field->becomeFirstResponder();
        field->insertText(text);
    }

    static LocalCloud* cloud;
    static int serial;
    // As a member it is created before SetUp and outlives TearDown, so it covers both.
    NimbravaTest::ScopedTemporaryHome home;
    SALoginViewController::Ptr login;
    std::shared_ptr<SANavigationController> navigation;
};

LocalCloud* AccountFlowTest::cloud = nullptr;
int AccountFlowTest::serial = 0;

TEST_F(AccountFlowTest, LoginRepliesAsATable) {
    // An empty forced code means that the service answers by itself; otherwise it is told to give
    // that code whatever password is sent.
    struct Case {
        const char* name;
        std::optional<long> forced;
        bool rightPassword;
        NSInteger code;
        std::string text;
    };
    // Used when code 2231 arrives without the number of attempts left.
    const std::string reInput = localized("Login_Account_PWD_Error_Re_Input");
    // The service allows five attempts, so the first wrong password leaves 4. A lock without a
    // stated time is shown as 30 minutes, and a code without a text of its own falls back to the
    // general failure.
    const Case cases[] = {
        {"a wrong password: attempts left", std::nullopt, false, 2231,
         NSString::stringWithFormat(localized("login_fail_can_login_count"), 4L)},
        {"2231 without the count", 2231, true, 2231, reInput},
        {"2227 without lockExpire: 30 minutes", 2227, false, 2227,
         NSString::stringWithFormat(localized("Login_Account_Is_Locked"), 30L)},
        {"2230: the account text of the code", 2230, true, 2230, localized("account_code_2230")},
        {"an unknown code", 2999, true, 2999, localized("Login_Login_Failed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string account = newAccount("Right-Pass-1");
        cloud->reset();
        if (c.forced) cloud->force({.path = "/user/login", .code = *c.forced});
        // Without this the text of the previous case could still be showing and satisfy the check.
        SVProgressHUD::resetForTesting();
        const auto heard = signIn(account, c.rightPassword ? "Right-Pass-1" : "Wrong-Pass-1");
        ASSERT_TRUE(heard);
        EXPECT_EQ(*heard, c.code);
        EXPECT_EQ(hudText(), c.text);
        EXPECT_FALSE(SAUserInfo::exitsToken());
        EXPECT_EQ(SALoginHelper::shareHelper()->tellStr, account) << "a failure keeps the attempt";
    }
}

TEST_F(AccountFlowTest, FiveWrongPasswordsLockTheAccountForItsTime) {
    const std::string account = newAccount("Right-Pass-1");
    std::optional<NSInteger> heard;
    // Only the last answer is kept: the fifth wrong password is itself answered with the lock, not
    // with a last warning.
    for (int i = 0; i < 5; ++i) heard = signIn(account, "Wrong-Pass-1");
    ASSERT_TRUE(heard);
    EXPECT_EQ(*heard, 2227);
    EXPECT_EQ(hudText(), NSString::stringWithFormat(localized("Login_Account_Is_Locked"), 30L));
}

TEST_F(AccountFlowTest, AnUnboundSocialIdentityOpensTheBindingPage) {
    auto helper = SALoginHelper::shareHelper();
    // A social login needs the kind and the identity on the helper; no account or password is
    // involved.
    helper->type = SALoginHelper::QQ;
    helper->openid = "qq-unknown-identity";
    std::optional<NSInteger> heard;
    helper->loginWithRequestWithType(SALoginHelper::QQ, [&](NSInteger code) { heard = code; });
    ASSERT_TRUE(waitFor([&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, 2240);
    // The page is read without a further wait, so it must already be on top when the completion
    // runs.
    auto entry = std::dynamic_pointer_cast<SALoginOrRegisterVC>(top());
    ASSERT_TRUE(entry);
    // The entry page serves several purposes by number; 5 is the binding one, and it carries the
    // provider and identity over for the later request.
    EXPECT_EQ(entry->type(), 5);
    EXPECT_EQ(entry->thirdType(), "QQ");
    EXPECT_EQ(entry->openid(), "qq-unknown-identity");
    auto sent = received("/user/login");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body"]["grantType"].stringValue(), "SOCIAL");
    EXPECT_EQ(sent[0]["body"]["socialType"].stringValue(), "QQ");
    // The key has to be absent altogether, not sent with an empty value.
    EXPECT_FALSE(sent[0]["body"].dictionaryValue().count("password"));
}

TEST_F(AccountFlowTest, ACodeRequiredSendsOneAndOpensTheCodePage) {
    const std::string account = newAccount("Right-Pass-1");
    // The password is right; only the forced 2229 turns this login into one that needs a code.
    cloud->force({.path = "/user/login", .code = 2229});
    ASSERT_TRUE(signIn(account, "Right-Pass-1"));
    auto page = waitForTop<SAMessageCodeVC>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->type(), 0);
    EXPECT_EQ(page->tellStr(), account);
    // Taken from the service's side, so it shows that a code was really issued and not only that
    // the page opened.
    EXPECT_FALSE(cloud->verifyCode(account).empty());
    auto sent = received("/send_verify_code");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body"]["type"].stringValue(), "LOGIN");
    EXPECT_EQ(sent[0]["body"]["sendBy"].stringValue(), "PHONE");
}

TEST_F(AccountFlowTest, SuccessSavesTheSessionAndShowsTheTabBarAfterATenthOfASecond) {
    const std::string account = newAccount("Right-Pass-1");
    // An older entry in the list, so that the new account being first means it was put in front.
    SAUserListManager::addAccount("older@example.com");
    // A pending agreement value: the login has to report it to the service once and then empty it.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("1.0*1.0"), "SAAgreementUpdateKey");
    auto helper = SALoginHelper::shareHelper();
    std::optional<NSInteger> heard;
    bool rootWasLoginAtCompletion = false;
    helper->tellStr = account;
    helper->pwd = "Right-Pass-1";
    helper->loginWithRequestWithType(SALoginHelper::Password, [&](NSInteger code) {
        heard = code;
        // Recorded inside the completion, since by the time the wait returns the root may have
        // changed.
        rootWasLoginAtCompletion = window->rootViewController() == navigation;
    });
    ASSERT_TRUE(waitFor([&] { return heard.has_value(); }));
    EXPECT_EQ(*heard, 1000);
    EXPECT_TRUE(rootWasLoginAtCompletion) << "the root changes 0.1 s later";
    EXPECT_TRUE(SAUserInfo::exitsToken());
    EXPECT_FALSE(SAUserInfo::userInfo()->token().empty());
    EXPECT_EQ(SAUserInfo::getAccount(), account);
    EXPECT_EQ(SAUserListManager::firstUser(), account);
    // The old helper is still held here, so a different address really means a new object.
    EXPECT_NE(SALoginHelper::shareHelper(), helper) << "the next attempt starts fresh";
    // The agreement is reported by a request of its own after the login, so its effect needs a
    // separate wait.
    ASSERT_TRUE(waitFor([&] { return NSUserDefaults::standardUserDefaults()->stringForKey("SAAgreementUpdateKey") == ""; }));
    EXPECT_EQ(received("/v1/ums/agreement/agree").size(), 1u);
    loop->advance(0.1);
    EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()));

    // The profile of the session, loaded as every loader does.
    bool loaded = false;
    // Both callbacks end the wait; a failed load then shows up in the profile checks below instead
    // of as a timeout.
    SAMineModuleRequest::getUserInfoWithParame(
        {},
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            SAUserInfoModel::applyProfile(reply["data"], false);
            loaded = true;
        },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { loaded = true; });
    ASSERT_TRUE(waitFor([&] { return loaded; }));
    auto profile = SAUserInfo::userInfo()->userInfoModel();
    EXPECT_EQ(profile->account, account);
    EXPECT_FALSE(profile->userId.empty());
    // Kept as the text YES, not as a boolean.
    EXPECT_EQ(profile->pwdSet, "YES");
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("SA_USERID_KEY"), profile->userId);
}

TEST_F(AccountFlowTest, TransportFailuresAndMalformedRepliesReachNoCompletion) {
    const std::string account = newAccount("Right-Pass-1");
    // The drop covers two requests, so even a repeated attempt could not turn this case into a
    // success.
    ForcedReply dropped{.path = "/user/login", .drop = true, .times = 2};
    ForcedReply garbled{.path = "/user/login", .body = std::string("<html>not json</html>")};
    for (const auto& forced : {dropped, garbled}) {
        cloud->reset();
        cloud->force(forced);
        SVProgressHUD::resetForTesting();
        const auto heard = signIn(account, "Right-Pass-1", false);
        // These failures are reported by the HUD alone, so its text is the signal to wait for.
        ASSERT_TRUE(waitFor([&] { return hudText() == localized("network_error_again"); }));
        loop->runUntilIdle();
        EXPECT_FALSE(heard);
        EXPECT_FALSE(SAUserInfo::exitsToken());
    }
}

// A success whose session does not read signs nobody in and says the login failed; the page stays.
TEST_F(AccountFlowTest, ASuccessWithoutAReadableSessionFailsAloud) {
    const std::string account = newAccount("Right-Pass-1");
    // In turn: data that is a string, no data at all, an access token that is a number, and data
    // with only a refresh token. All carry the success code 1000, so the code alone must not count
    // as a login.
    for (const char* body : {R"({"code":1000,"msg":"ok","data":"token"})", R"({"code":1000,"msg":"ok"})",
                             R"({"code":1000,"msg":"ok","data":{"accessToken":7}})",
                             R"({"code":1000,"msg":"ok","data":{"refreshToken":"r"}})"}) {
        SCOPED_TRACE(body);
        cloud->reset();
        cloud->force({.path = "/user/login", .body = std::string(body)});
        SVProgressHUD::resetForTesting();
        const auto heard = signIn(account, "Right-Pass-1", false);
        ASSERT_TRUE(waitFor([&] { return hudText() == localized("Login_Login_Failed"); }));
        // Longer than the 0.1 s after which a successful login changes the root, so a mistaken
        // change would have happened by now.
        loop->advance(0.5);
        EXPECT_FALSE(heard);
        EXPECT_FALSE(SAUserInfo::exitsToken());
        EXPECT_EQ(window->rootViewController(), navigation) << "still on the login page";
    }
}

TEST_F(AccountFlowTest, CodeRequestRefusalsShowTheirTexts) {
    auto entry = NSNew<SALoginOrRegisterVC>();
    entry->setType(0);
    navigation->pushViewController(entry, false);
    loop->runUntilIdle();
    type(entry->tellField(), "13912345678");
    // The agreement has to be ticked before a code can be requested from this page.
    entry->agreeSureView()->toggle();
    // 2210 has a text of its own; 2999 stands for any code without one and gets the general text
    // for a failed sending.
    const std::pair<long, std::string> cases[] = {{2210, localized("account_code_2210")},
                                                  {2999, localized("验证码发送失败")}};
    for (const auto& [code, text] : cases) {
        cloud->force({.path = "/send_verify_code", .code = code});
        SVProgressHUD::resetForTesting();
        entry->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(waitFor([&] { return hudText() == text; })) << code << " shows " << hudText();
        EXPECT_EQ(top(), entry);
    }
}

TEST_F(AccountFlowTest, AForgottenPasswordIsResetWithTheCodeTheServiceSent) {
    const std::string account = newAccount("Old-Pass-1");
    login->forgetPwdButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto entry = waitForTop<SALoginOrRegisterVC>();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type(), 1);
    type(entry->tellField(), account);
    // No agreement is ticked here, unlike on the code login's page: a filled account is enough for
    // a reset.
    ASSERT_TRUE(entry->nextBtn()->isEnabled());
    entry->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto code = waitForTop<SAMessageCodeVC>();
    ASSERT_TRUE(code);
    // Marks that a new password is to be set after the code, so the page continues to the password
    // page instead of signing in.
    EXPECT_TRUE(code->isNeedsSet());
    const std::string sent = cloud->verifyCode(account);
    ASSERT_EQ(sent.size(), 6u);
    loop->advance(1);
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-code-page.png");

    // A wrong code first: the service's text, the page stays.
    const std::string wrong = sent == "000000" ? "111111" : "000000";
    type(code->codeInput()->textField(), wrong);
    code->sureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return hudText() == localized("account_code_2204"); }));
    EXPECT_EQ(top(), code);
    // Typing adds to the boxes, so the wrong digits have to go before the right code can fit.
    code->codeInput()->clearAll();
    type(code->codeInput()->textField(), sent);
    ASSERT_TRUE(code->sureBtn()->isEnabled());
    code->sureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    auto set = waitForTop<SASetPasswordVC>();
    ASSERT_TRUE(set);
    // The kind chosen on the first page, 1 for a reset, is handed on to the last.
    EXPECT_EQ(set->type(), 1);
    EXPECT_FALSE(set->authCode().empty());
    EXPECT_NE(set->authCode(), sent) << "the check's confirmation, not the code";

    type(set->pwdField(), "New-Pass-22");
    type(set->againPwdField(), "New-Pass-22");
    ASSERT_TRUE(set->sureBtn()->isEnabled());
    set->sureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // Success returns to the login page itself and signs nobody in; the user logs in with the new
    // password.
    ASSERT_TRUE(waitFor([&] { return top() == login; }));
    EXPECT_EQ(hudText(), localized("Login_PWD_ReSet_Success"));
    auto reset = received("/user/reset_pwd");
    ASSERT_EQ(reset.size(), 1u);
    EXPECT_EQ(reset[0]["body"]["account"].stringValue(), account);

    // The service has to refuse the old password and accept the new one, which proves that the
    // change reached it and not only the page.
    EXPECT_EQ(signIn(account, "Old-Pass-1"), 2231);
    EXPECT_EQ(signIn(account, "New-Pass-22"), 1000);
}

TEST_F(AccountFlowTest, ANewNumberRegistersByCodeAndSignsInAgain) {
    // Never passed to newAccount, so the service does not know this number in the first round.
    const std::string number = "1370000" + std::to_string(1000 + ++serial);
    // The same steps run twice: the first round creates the account, the second signs in to it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        login->codeLoginButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        auto entry = waitForTop<SALoginOrRegisterVC>();
        ASSERT_TRUE(entry);
        type(entry->tellField(), number);
        EXPECT_FALSE(entry->nextBtn()->isEnabled()) << "the tick first";
        entry->agreeSureView()->toggle();
        entry->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        auto code = waitForTop<SAMessageCodeVC>();
        ASSERT_TRUE(code);
        // The code is read from the service, taking the place of the message a phone would
        // receive.
        type(code->codeInput()->textField(), cloud->verifyCode(number));
        code->sureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(waitFor([&] { return SAUserInfo::exitsToken(); }));
        // Unlike the reset, the code login makes no separate check, so the code goes only into the
        // login request.
        EXPECT_TRUE(received("/check_verify_code").empty()) << "the code travels inside the login";
        auto logins = received("/user/login");
        ASSERT_FALSE(logins.empty());
        EXPECT_EQ(logins.back()["body"]["grantType"].stringValue(), "VERIFY_CODE");
        EXPECT_FALSE(logins.back()["body"].dictionaryValue().count("password"));
        EXPECT_EQ(SAUserInfo::getAccount(), number);
        // Carries the loop past the 0.1 s delay before the root becomes the tab bar.
        loop->advance(0.2);
        EXPECT_TRUE(std::dynamic_pointer_cast<SATabBarController>(window->rootViewController()));
        // Signed out again, back on the login page for the second round.
        SAUserInfo::clearUserToken();
        // Drops the first round's record, so the next round looks only at its own login request.
        cloud->reset();
        // The login put the tab bar in the window; the old stack has to be the root again before
        // its button can be used.
        window->setRootViewController(navigation);
        navigation->popToRootViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

}  // namespace

namespace {

// Each remaining request of the account pages: its refusal, a dropped connection and a malformed reply
// leave the page where it was with a clear text, and its success does what it is for.
TEST_F(AccountFlowTest, TheResetAndTheRegistrationAnswerEveryReply) {
    const std::string account = newAccount("Old-Pass-1");
    // Gets a real confirmation from the service: it has a code sent, reads that code on the
    // service's side, has it checked and returns the value the check answers with. The password
    // page needs this value, not the code.
    const auto confirmation = [&](const std::string& receiver) {
        Answers sent, checked;
        SALoginModuleRequest::smsSendCodeWithParame({{"receiver", receiver}, {"type", "RESET"}, {"sendBy", "PHONE"}},
                                                    sent.success(), sent.fail());
        waitFor([&] { return sent.answered() == 1; });
        SALoginModuleRequest::checkCodeisRightWithParame(
            {{"receiver", receiver}, {"verifyValue", cloud->verifyCode(receiver)}, {"type", "RESET"}, {"sendBy", "PHONE"}},
            checked.success(), checked.fail());
        waitFor([&] { return checked.answered() == 1; });
        return checked.reply["data"]["verifyValue"].stringValue();
    };
    struct Case {
        const char* name;
        NSInteger type;  // 1 reset, 0 registration
        ForcedReply forced;
        std::string text;
    };
    // The same code can read differently from page to page: 2204 gives Login_SMS_Error for a
    // registration, while the code page shows account_code_2204.
    const Case cases[] = {
        {"reset: same password", 1, {.path = "/user/reset_pwd", .code = 2228}, localized("Login_Account_Pwd_Equal")},
        {"reset: no account", 1, {.path = "/user/reset_pwd", .code = 2201}, localized("Login_Account_Not_Exist")},
        {"reset: dropped", 1, {.path = "/user/reset_pwd", .drop = true, .times = 2}, localized("network_error_again")},
        {"reset: malformed", 1, {.path = "/user/reset_pwd", .body = std::string("{\"code\":")}, localized("network_error_again")},
        {"registration: wrong code", 0, {.path = "/user/register", .code = 2204}, localized("Login_SMS_Error")},
        {"registration: password rule", 0, {.path = "/user/register", .code = 2219}, localized("Login_Password_Rules")},
        {"registration: exists", 0, {.path = "/user/register", .code = 2210}, localized("account_code_2210")},
        {"registration: dropped", 0, {.path = "/user/register", .drop = true, .times = 2}, localized("network_error_again")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters, since a reset after the force would drop the forced reply.
        cloud->reset();
        cloud->force(c.forced);
        auto page = NSNew<SASetPasswordVC>();
        page->setType(c.type);
        page->setTellStr(account);
        // Any value will do, because the reply is forced.
        page->setAuthCode("any-confirmation");
        navigation->pushViewController(page, false);
        loop->runUntilIdle();
        // Text is set and the handler called directly, so the button's enabled state plays no part
        // in these cases.
        page->pwdField()->setText("New-Pass-33");
        page->againPwdField()->setText("New-Pass-33");
        SVProgressHUD::resetForTesting();
        page->sureClick(page->sureBtn());
        ASSERT_TRUE(waitFor([&] { return hudText() == c.text; })) << hudText();
        EXPECT_EQ(top(), page) << "the page stays";
        // Takes the refused page off, so each case starts from the login page.
        navigation->popToRootViewControllerAnimated(false);
        loop->runUntilIdle();
    }
    EXPECT_EQ(signIn(account, "Old-Pass-1"), 1000) << "no refused reset changed the password";
    // The check above signed in, and the registration below waits for a token; a leftover one
    // would end that wait at once.
    SAUserInfo::clearUserToken();

    // A registration with the check's confirmation makes the account and signs it in with its password.
    cloud->reset();
    const std::string number = "1360000" + std::to_string(1000 + ++serial);
    auto page = NSNew<SASetPasswordVC>();
    page->setType(0);
    page->setTellStr(number);
    // This time the value comes from a real check, because the service answers the registration by
    // itself.
    page->setAuthCode(confirmation(number));
    navigation->pushViewController(page, false);
    loop->runUntilIdle();
    page->pwdField()->setText("Fresh-Pass-44");
    // Only the first password field is filled: a registration, unlike a reset, goes through
    // without the repeat.
    page->sureClick(page->sureBtn());
    ASSERT_TRUE(waitFor([&] { return SAUserInfo::exitsToken(); }));
    auto registered = received("/user/register");
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_TRUE(registered[0]["body"]["social"].isArray()) << "the list is sent even when empty";
    EXPECT_EQ(registered[0]["body"]["social"].count(), 0u);
    EXPECT_EQ(SAUserInfo::getAccount(), number);
    // Lets the delayed root change of this login happen before the session is cleared.
    loop->advance(0.2);
    SAUserInfo::clearUserToken();
    EXPECT_EQ(signIn(number, "Fresh-Pass-44"), 1000) << "signs in again with the password it was made with";
}

TEST_F(AccountFlowTest, BindingASocialIdentityWhileSignedOutThenSigningInWithIt) {
    const std::string account = newAccount("Right-Pass-1");
    auto helper = SALoginHelper::shareHelper();
    helper->type = SALoginHelper::WeChat;
    // Bindings stay on the shared service, so the identity is made unique; one bound earlier would
    // be refused.
    helper->openid = "wx-bind-" + std::to_string(++serial);
    helper->tellStr = account;
    // A wrong code first, then a refusal of another binding, then a dropped connection.
    const std::pair<ForcedReply, std::string> refusals[] = {
        {{.path = "/user/bind_social_type", .code = 2204}, localized("Login_SMS_Error")},
        {{.path = "/user/bind_social_type", .code = 2222}, localized("Login_openId_Exist")},
        {{.path = "/user/bind_social_type", .code = 2999}, NSString::stringWithFormat(localized("account_code_other"), 2999L)},
        {{.path = "/user/bind_social_type", .drop = true, .times = 2}, localized("network_error_again")},
    };
    for (const auto& [forced, text] : refusals) {
        cloud->reset();
        cloud->force(forced);
        SVProgressHUD::resetForTesting();
        // The same helper serves every round, so a refusal has to leave its identity and account
        // in place.
        helper->code = "000000";
        helper->noLoginBindWX();
        ASSERT_TRUE(waitFor([&] { return hudText() == text; })) << hudText();
        EXPECT_FALSE(SAUserInfo::exitsToken());
    }
    cloud->reset();
    Answers sent;
    SALoginModuleRequest::smsSendCodeWithParame({{"receiver", account}, {"type", "SOCIAL"}, {"sendBy", "PHONE"}},
                                                sent.success(), sent.fail());
    ASSERT_TRUE(waitFor([&] { return sent.answered() == 1; }));
    // A code of type SOCIAL, sent to the account that the identity is to be bound to.
    helper->code = cloud->verifyCode(account);
    // One call does both steps: it binds the identity and then signs in with it, hence the single
    // login request below.
    helper->noLoginBindWX();
    ASSERT_TRUE(waitFor([&] { return SAUserInfo::exitsToken(); })) << "the social login finds the binding";
    auto logins = received("/user/login");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0]["body"]["socialType"].stringValue(), "WX");
    EXPECT_FALSE(logins[0]["body"].dictionaryValue().count("password"));
}

// A refusal and a lost reply are not accepted; a request whose connection died after it went out is not
// sent again behind the caller's back.
TEST_F(AccountFlowTest, ThePushTokenUploadAndTheAgreementLinks) {
    // Without a push token nothing is sent and the completion never runs.
    int completions = 0;
    SALoginHelper::shareHelper()->uploadUserInfoComplete([&](bool, const PlistValue&) { ++completions; });
    loop->runUntilIdle();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(received("/v1/ums/upload_userInfo").empty());

    const std::string account = newAccount("Right-Pass-1");
    ASSERT_EQ(signIn(account, "Right-Pass-1"), 1000);
    // Waits out the change to the tab bar, so that it cannot undo the root set next.
    loop->advance(0.2);
    // The home page uploads after a password login too; these cases are the helper's alone.
    window->setRootViewController(navigation);
    loop->runUntilIdle();
    // Saved only after the home page is gone, so that page cannot add an upload of its own to the
    // counts.
    SAPushToken::saveToken("push-token-1");
    // Each pair is a reply and whether the helper should call it accepted; no forced reply means
    // the real service answers.
    const std::pair<std::optional<ForcedReply>, bool> uploads[] = {
        {std::nullopt, true},
        {ForcedReply{.path = "/v1/ums/upload_userInfo", .code = 3000}, false},
        {ForcedReply{.path = "/v1/ums/upload_userInfo", .drop = true, .times = 2}, false},
    };
    for (const auto& [forced, accepted] : uploads) {
        cloud->reset();
        if (forced) cloud->force(*forced);
        std::optional<bool> heard;
        SALoginHelper::shareHelper()->uploadUserInfoComplete([&](bool ok, const PlistValue&) { heard = ok; });
        ASSERT_TRUE(waitFor([&] { return heard.has_value(); }));
        EXPECT_EQ(*heard, accepted);
        // Holds for the dropped connection too: the service records a request even when it drops
        // it, so a silent repeat would count as 2.
        EXPECT_EQ(received("/v1/ums/upload_userInfo").size(), 1u) << "sent once";
    }
    // Each round began with a reset, so this is the request of the last one, the dropped upload;
    // its body was recorded all the same.
    auto sent = received("/v1/ums/upload_userInfo");
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent[0]["body"]["thirdToken"].stringValue(), "push-token-1");
    EXPECT_EQ(sent[0]["body"]["appName"].stringValue(), "NIMBRAVA");

    // The links: a refusal and a malformed reply store nothing; success stores all four.
    auto defaults = NSUserDefaults::standardUserDefaults();
    // The success comes last, so its stored values are still there for the version check after the
    // loop.
    const std::pair<std::optional<ForcedReply>, bool> fetches[] = {
        {ForcedReply{.path = "/v1/ums/agreement/get_enable_link", .code = 2001}, false},
        {ForcedReply{.path = "/v1/ums/agreement/get_enable_link", .body = std::string("[")}, false},
        {std::nullopt, true},
    };
    for (const auto& [forced, stored] : fetches) {
        cloud->reset();
        if (forced) cloud->force(*forced);
        // Removed each time, so a link stored earlier cannot pass for one stored by this fetch.
        defaults->removeObjectForKey("agreementLink");
        std::optional<bool> heard;
        SAAgreementLinks::fetch([&](bool ok) { heard = ok; });
        ASSERT_TRUE(waitFor([&] { return heard.has_value(); }));
        EXPECT_EQ(*heard, stored);
        // A missing value and an empty one both count as not stored.
        EXPECT_EQ(!defaults->stringForKey("agreementLink").value_or("").empty(), stored);
    }
    EXPECT_FALSE(defaults->stringForKey("agreementVersion").value_or("").empty());
}

}  // namespace

namespace {

// The profile load's avatar: uploaded through the service's storage, fetched back over https by the profile
// and kept as the account's picture; a profile without an address keeps the cached one.
TEST_F(AccountFlowTest, TheProfileFetchesTheAvatarOverHttps) {
    const std::string account = newAccount("Right-Pass-1");
    ASSERT_EQ(signIn(account, "Right-Pass-1"), 1000);
    loop->advance(0.2);
    Answers address;
    // The service hands out an address for the named file, and the picture is then sent to that
    // address.
    SAMineModuleRequest::getUploadAvatarUrlWithParame({{"fileName", "avatar-test.jpg"}}, address.success(), address.fail());
    ASSERT_TRUE(waitFor([&] { return address.answered() == 1; }));
    const std::string url = address.reply["data"]["url"].stringValue();
    ASSERT_FALSE(url.empty());
    bool uploaded = false;
    // The callback ends the wait whether or not the upload worked; a failure would show later,
    // when the picture is fetched back.
    SAMineModuleRequest::uploadAvatarUrlWithUrl(url, UIImageExtension::createImageWithColor(UIColor::redColor(), {40, 40}),
                                                [&](const std::optional<NSData>&, const std::optional<NSError>&) { uploaded = true; });
    ASSERT_TRUE(waitFor([&] { return uploaded; }));
    Answers changed;
    // Uploading does not make the file the avatar; this second request names it as such, and only
    // then is the profile read.
    SAMineModuleRequest::changeAvatarWithParame({{"fileName", "avatar-test.jpg"}}, changed.success(), changed.fail());
    ASSERT_TRUE(waitFor([&] { return changed.answered() == 1; }));

    Answers info;
    SAMineModuleRequest::getUserInfoWithParame({}, info.success(), info.fail());
    ASSERT_TRUE(waitFor([&] { return info.answered() == 1; }));
    const std::string icon = info.reply["data"]["icon"].stringValue();
    // A match at position 0 means that the address begins with https.
    ASSERT_EQ(icon.rfind("https://", 0), 0u) << icon;
    const auto path = SAUserInfo::avatarPathForAccount(account);
    ASSERT_TRUE(path);
    std::optional<bool> saved;
    // Applying the profile keeps the picture's address in the model; the fetch below is started
    // separately with its own completion.
    auto model = SAUserInfoModel::applyProfile(info.reply["data"], false);
    EXPECT_EQ(model->headPictureUrl, icon);
    SAUserInfoModel::fetchAvatar(icon, [&](bool result) { saved = result; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(*path));

    // A failed fetch leaves the cached picture in place.
    cloud->force({.path = "/storage/object", .httpStatus = 500});
    // Cleared first, or the wait below would end at once on the earlier result.
    saved.reset();
    SAUserInfoModel::fetchAvatar(icon, [&](bool result) { saved = result; });
    ASSERT_TRUE(waitFor([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    // Together with the false result this shows that a failed fetch does not delete the earlier
    // file.
    EXPECT_TRUE(NSFileManager::defaultManager()->fileExistsAtPath(*path));
}

}  // namespace
