// The signed-in account's pages against the local cloud service: phone binding and change by SMS code,
// the password pages, the security page's bindings and sign-out, the terminals and account closing.
#include <gtest/gtest.h>

#include "CRBoxInputView/CRBoxInputView.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSFileManager.h"
#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "LocalAuthentication/LAContext.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UINavigationController.h"
#include "account/SAAccountCloseApplyViewController.h"
#include "account/SAAccountCommon.h"
#include "account/SAAccountSafeViewController.h"
#include "account/SAChangePwdViewController.h"
#include "account/SAGetSmsCodeViewController.h"
#include "account/SAInputPhoneViewController.h"
#include "account/SALoginHelper.h"
#include "account/SALoginViewController.h"
#include "account/SATerminalDeviceListVC.h"
#include "account/SAScanCodeLoginViewController.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "account/SAUserInfoModel.h"
#include "account/SAUserInfoViewController.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIScreen.h"
#include "support/Pixels.h"
#include "account/SAUserListManager.h"
#include "media/SAPhotoOperationHelper.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/alerts/SAAlertView.h"
#include "common/categories/UIImage+Extension.h"
#include "common/tools/SACommonTools.h"
#include "common/tools/SAUserDefaultsTools.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSPathUtilities.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "settings/general/SADeviceDeleteVC.h"
#include "shell/SANavigationController.h"
#include "support/LocalCloud.h"
#include "tools/localcloud/CloudClient.h"
#include "support/TestSupport.h"
#include "support/TextFit.h"

namespace {

using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;

// Expected texts are looked up by key at run time, so a comparison with the screen holds in
// whatever language the tests run.
std::string localizedText(const std::string& key) { return NSLocalizedString(key, ""); }

// Each test gets a new account on a service shared by the suite, signed in through the real login
// request, with a navigation controller as the window's root. The pages talk to the service over
// its normal requests; a test reads back what arrived with received() and what the user sees with
// hudText(), alert() and top(). A test that ends the session resets navigation, because the window
// then has another root.
class AccountSecurityTest : public NimbravaTest::ServiceClientTest {
protected:
    // googletest calls this once per suite, not per test. AccountTextFitTest inherits it and is a
    // suite of its own, so a second service is started there after the first was deleted.
    static void SetUpTestSuite() { cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The order matters: the client must know the service's address, certificate file, realm,
    // tenant and client id before a request is made, the network must count as reachable, and the
    // account must exist before signIn() uses it.
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        cloud->reset();
        // Wi-Fi is forced before monitoring starts, and the loop then runs until idle, so the
        // request manager has heard of a network by the time of the login. Tests that need to be
        // offline override this with setStatus(0).
        AFNetworkReachabilityManager::setStatusForTesting(AFNetworkReachabilityStatusReachableViaWiFi);
        SARequestManager::sharedManager()->startNetWorkMonitor();
        loop->runUntilIdle();
        LAContext::resetForTesting();
        NSUserDefaults::standardUserDefaults()->setBool(true, "SA_AppIsInstalled");
        // The serial is raised first, so the accounts are acct1, acct2 and so on. Since it is
        // static and never set back, no two tests of a run share an account, and the phone numbers
        // built from it differ too.
        account = "acct" + std::to_string(++serial) + "@example.test";
        cloud->setAccount(account, password);
        signIn();
        navigation = NSAlloc<SANavigationController>();
        // A plain page lies at the bottom of the stack, so a stack of size 1 means that the pages
        // under test have all been popped.
        navigation->initWithRootViewController(NSNew<UIViewController>());
        window->setRootViewController(navigation);
        window->layoutIfNeeded();
        loop->runUntilIdle();
    }
    void TearDown() override {
        // navigation is null after a test that signed out. Otherwise the code pages still on the
        // stack have their countdown stopped before time is advanced; a page that was already
        // popped is not reached here.
        if (navigation)
            for (const auto& page : navigation->viewControllers())
                if (auto code = std::dynamic_pointer_cast<SAGetSmsCodeViewController>(page)) code->stopCountdown();
        // Three more seconds let delayed work of the pages run while the window still holds them;
        // only then is the root taken away, and the base class is torn down last.
        loop->advance(3);
        window->setRootViewController(nullptr);
        LAContext::resetForTesting();
        AFNetworkReachabilityManager::sharedManager()->stopMonitoring();
        ServiceClientTest::TearDown();
    }
    // A session of the account, as a password login leaves it, and its profile.
    void signIn() {
        // The login helper is a shared object: loginBody() builds the request from the name and
        // password set here, and clearData() empties it afterwards so that nothing of this login
        // is left for the page under test.
        auto helper = SALoginHelper::shareHelper();
        helper->tellStr = account;
        helper->pwd = password;
        bool done = false;
        SALoginModuleRequest::userLoginWithParame(
            helper->loginBody(SALoginHelper::Password),
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                // The reply's data is taken as a copy so that dateStr can be added to it; the
                // token record and the account name are both saved before done ends the wait.
                NSDictionary record = reply["data"].dictionaryValue();
                record["dateStr"] = "20260101 00:00:00";
                SAUserInfo::saveToken(record);
                SAUserInfo::saveAccount(account);
                done = true;
            },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        // done is set on success and on failure alike, so a refused login ends the wait at once
        // and is caught by the token check below. An ASSERT in a helper returns from that helper
        // only; the calling test goes on.
        ASSERT_TRUE(waitFor([&] { return done; }));
        helper->clearData();
        ASSERT_TRUE(SAUserInfo::exitsToken());
        loadProfile();
    }
    // Reads the profile from the service again and puts it into the shared user model. Tests call
    // it after an action to tell a value the service has stored from one the page merely wrote
    // into the model. On a failed request the model stays as it was.
    void loadProfile() {
        bool done = false;
        SAMineModuleRequest::getUserInfoWithParame(
            NSDictionary(),
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                SAUserInfoModel::applyProfile(reply["data"], false);
                done = true;
            },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
        ASSERT_TRUE(waitFor([&] { return done; }));
    }
    // Pushing without animation, then laying out and running the loop until idle, means the page
    // has its views and has started its first requests when this returns. It doesn't wait for
    // their replies; settle() does that.
    template <class Page> std::shared_ptr<Page> push(std::shared_ptr<Page> page) {
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        loop->runUntilIdle();
        return page;
    }
    // Gives null when the page on top is of another type, so waiting for a non-null result is
    // waiting for a page change.
    template <class Page> std::shared_ptr<Page> top() { return std::dynamic_pointer_cast<Page>(navigation->topViewController()); }
    // Matches the end of the path, so a test needn't spell out the realm prefix in front of it.
    // Tests call cloud->reset() before an action they count, so that earlier requests don't add to
    // the number.
    std::vector<PlistValue> received(const std::string& pathEnd) {
        std::vector<PlistValue> found;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            const std::string path = all[i]["path"].stringValue();
            // The length is compared first because the subtraction is unsigned: a path of 2
            // characters against an ending of 5 would wrap to a huge position, and compare() would
            // throw.
            if (path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0)
                found.push_back(all[i]);
        }
        return found;
    }
    // Waits for the reply of a request and for its handler's HUD.
    bool answered(const std::string& pathEnd, size_t count = 1) {
        return waitFor([&] { return received(pathEnd).size() >= count && !SVProgressHUD::isVisible(); }) ||
               waitFor([&] { return received(pathEnd).size() >= count && SVProgressHUD::isVisible() && !hudText().empty(); });
    }
    // Waits until the session has no task left, then lets the loop run what the replies queued.
    // Running into the limit is no failure, so tests that expect no request pass a short limit and
    // tests with repeated losses a longer one.
    void settle(NSTimeInterval limit = 3) {
        waitFor([] { return SARequestManager::sharedManager()->sessionManager()->tasks().empty(); }, limit);
        loop->runUntilIdle();
    }
    // Finds the alert by its tag anywhere in the window; null means that no alert is shown, which
    // some tests check for.
    SAAlertView::Ptr alert() { return std::dynamic_pointer_cast<SAAlertView>(window->viewWithTag(SAAlertView::alertTag)); }
    // Buttons are tagged upwards from firstButtonTag. In the alerts used here index 0 cancels and
    // index 1 goes ahead.
    void tapAlert(NSInteger index) {
        auto shown = alert();
        ASSERT_TRUE(shown);
        auto button = std::dynamic_pointer_cast<UIButton>(shown->viewWithTag(SAAlertView::firstButtonTag + index));
        ASSERT_TRUE(button);
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        loop->runUntilIdle();
    }
    // The text goes in through insertText() as one piece, like a paste, so the page's checks on
    // editing see it as a single change. It adds to what the field holds, which is why tests clear
    // a field first when they want a new value.
    static void type(const UITextField::Ptr& field, const std::string& text) {
        field->becomeFirstResponder();
        field->insertText(text);
    }
    // Looks at the first page of the root controller, not at the top one, so it holds as soon as
    // the window's root has been swapped for a navigation controller that starts with the login
    // page.
    bool showsLoginPage() {
        auto root = std::dynamic_pointer_cast<UINavigationController>(window->rootViewController());
        return root && !root->viewControllers().empty() &&
               std::dynamic_pointer_cast<SALoginViewController>(root->viewControllers().front()) != nullptr;
    }

    static LocalCloud* cloud;
    static int serial;
    // A member lives from before SetUp() until after TearDown(), so both run with this home in
    // place.
    NimbravaTest::ScopedTemporaryHome home;
    std::string account;
    // Used for the login and as the right old password on the change page.
    const std::string password = "Secret-Pass-1";
    // Shared with the window, which holds it as its root. Tests that end in a sign-out reset it so
    // that TearDown() leaves the old stack alone.
    std::shared_ptr<SANavigationController> navigation;
};

LocalCloud* AccountSecurityTest::cloud = nullptr;
int AccountSecurityTest::serial = 0;

// ---- Phone number ----

TEST_F(AccountSecurityTest, ThePhonePageCutsTheNumberAndAcceptsOnlyAMobileNumber) {
    auto page = push(NSNew<SAInputPhoneViewController>());
    page->setIsFirstBind(true);
    auto field = page->phoneTextField();
    // Fifteen digits are inserted at once; the first eleven stay, and as they form a mobile number
    // the button is enabled.
    type(field, "138001380001234");
    EXPECT_EQ(field->text(), "13800138000") << "cut to 11 characters";
    EXPECT_TRUE(page->submitBtn()->isEnabled());
    field->setText("");
    // Eleven digits again, so the length is right, but a number beginning with 12 is refused, and
    // with a text.
    type(field, "12345678901");
    EXPECT_FALSE(page->submitBtn()->isEnabled());
    EXPECT_EQ(hudText(), localizedText("tvm_invalid_iphone"));
    // Without this the text of the refused number would still be there and the check for an empty
    // HUD below would fail for the wrong reason.
    SVProgressHUD::resetForTesting();
    field->setText("");
    type(field, "1380013");
    EXPECT_FALSE(page->submitBtn()->isEnabled());
    EXPECT_EQ(hudText(), "") << "a short number shows nothing";
}

// Follows a first binding through its pages: the number page opens the code page, which asks for a
// code, checks the typed one, binds the number and returns to the root. The handler given to the
// first page must be told at the end.
TEST_F(AccountSecurityTest, AFirstBindingSendsTheCodeCountsDownAndBindsTheNumber) {
    bool reported = false;
    auto phonePage = push(NSNew<SAInputPhoneViewController>());
    phonePage->setIsFirstBind(true);
    phonePage->setHandler([&](bool bound) { reported = bound; });
    // Four digits are added to a prefix of seven to make eleven: with serial 7 the number is
    // 13900002007. That holds while the serial stays below 8000.
    const std::string phone = "1390000" + std::to_string(2000 + serial);
    type(phonePage->phoneTextField(), phone);
    phonePage->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->runUntilIdle();
    auto code = top<SAGetSmsCodeViewController>();
    ASSERT_TRUE(code);
    // The type tells the code page what the code is for: 3 here for a first binding, while the
    // change test below sees 0 for proving the old number and 1 for committing the new one.
    EXPECT_EQ(code->codeTyoe(), 3u);
    // The countdown is awaited before the request log is read; by then the code request has
    // reached the service.
    ASSERT_TRUE(waitFor([&] { return code->isCounting(); }));
    auto sent = received("/send_verify_code");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0]["body"]["receiver"].stringValue(), phone);
    EXPECT_EQ(sent[0]["body"]["type"].stringValue(), "CHANGE");
    EXPECT_EQ(sent[0]["body"]["sendBy"].stringValue(), "PHONE");
    // The middle four digits are masked: 13900002007 is shown as 139****2007, from characters 0 to
    // 2, four stars and everything from character 7.
    EXPECT_EQ(code->contentLab()->text(),
              NSString::stringWithFormat(localizedText("Login_Has_Send_To"), phone.substr(0, 3) + "****" + phone.substr(7)));
    // The numbers are passed as long to fit the format of the text. The countdown begins at 60.
    EXPECT_EQ(code->timeAttributeStr().string(), NSString::stringWithFormat(localizedText("Login_ReGetSMSAfter"), 60L));
    // Time is moved by hand: 60 less 50 leaves 10, nine more leave 1, and one more ends the
    // countdown. Checking at 1 and then at 0 pins the second at which the button is enabled again.
    loop->advance(50);
    EXPECT_EQ(code->timeAttributeStr().string(), NSString::stringWithFormat(localizedText("Login_ReGetSMSAfter"), 10L));
    loop->advance(9);
    EXPECT_EQ(code->timeAttributeStr().string(), NSString::stringWithFormat(localizedText("Login_ReGetSMSAfter"), 1L));
    EXPECT_FALSE(code->regetBtn()->isEnabled());
    loop->advance(1);
    EXPECT_EQ(code->timeAttributeStr().string(), localizedText("Login_Get_SMS"));
    EXPECT_TRUE(code->regetBtn()->isEnabled());

    // Six digits enable submit; deleting one disables it again.
    auto input = code->codeInput();
    // The service is asked which code it sent, so the test types the real one.
    type(input->textField(), cloud->verifyCode(phone));
    EXPECT_TRUE(code->submitBtn()->isEnabled());
    input->textField()->deleteBackward();
    EXPECT_FALSE(code->submitBtn()->isEnabled()) << "the last complete code is not submitted from five digits";
    // substr(5) is the sixth digit alone, which completes the five that are left: for 482913 it is
    // the 3.
    type(input->textField(), cloud->verifyCode(phone).substr(5));
    ASSERT_TRUE(code->submitBtn()->isEnabled());
    code->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The bind request is logged when it arrives, while the stack shrinks when the page has
    // handled the reply. Waiting for both makes the checks below read the finished state.
    ASSERT_TRUE(waitFor([&] { return received("/user/bind/auth_info").size() == 1 && navigation->viewControllers().size() == 1; }));
    EXPECT_TRUE(reported) << "the home page's handler hears of the binding";
    // First the value in the model after the binding, then the same value again after a fresh load
    // from the service.
    EXPECT_EQ(SAUserInfo::userInfo()->userInfoModel()->phone, phone);
    loadProfile();
    EXPECT_EQ(SAUserInfo::userInfo()->userInfoModel()->phone, phone) << "the service holds the number";
}

// One code page is kept through a wrong code, three refused bindings and two broken replies. After
// each the same page must be on top, so the user can try again.
TEST_F(AccountSecurityTest, CodeAndBindingRefusalsKeepThePage) {
    const std::string phone = "1370000" + std::to_string(3000 + serial);
    // The code page is opened directly with the type and number that the number page would hand
    // over.
    auto code = NSNew<SAGetSmsCodeViewController>();
    code->setCodeTyoe(3);
    code->setUpMobilePhone(phone);
    push(code);
    ASSERT_TRUE(waitFor([&] { return code->isCounting(); }));
    auto input = code->codeInput();
    const std::string right = cloud->verifyCode(phone);
    // The wrong code is chosen against the right one: should the service have picked 000000,
    // 111111 is typed, so the code can't be right by chance.
    type(input->textField(), right == "000000" ? "111111" : "000000");
    code->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The wrong code is refused by the check request, which comes before the binding.
    ASSERT_TRUE(waitFor([&] { return received("/check_verify_code").size() == 1 && hudText() != ""; }));
    EXPECT_EQ(hudText(), localizedText("account_code_2204"));
    EXPECT_EQ(top<SAGetSmsCodeViewController>(), code);

    // The check passes, the binding is refused: each code's own text.
    const struct {
        // code is the service's own result code inside the reply, and key is the localisation key
        // of the text expected for it. These keys are whole phrases and not identifiers.
        long code;
        const char* key;
    } refusals[] = {{2233, "手机号已被绑定"}, {2232, "该用户已绑定手机号"}, {1001, "参数格式异常"}};
    for (const auto& refusal : refusals) {
        SVProgressHUD::resetForTesting();
        // The reset starts the request count again, and the refusal is set after it, because a
        // reset would otherwise take it away.
        cloud->reset();
        cloud->force({.path = "/user/bind/auth_info", .code = refusal.code});
        // A new code is requested for each refusal, and the test waits until the service has one
        // for this number before it types.
        code->getCodeAction();
        ASSERT_TRUE(waitFor([&] { return !received("/send_verify_code").empty() && !cloud->verifyCode(phone).empty(); }));
        // The reply to the code request must be handled before the next step, so that its HUD
        // isn't taken for the answer to the submission.
        settle();
        // The input still holds the six digits of the attempt before; they have to go before the
        // new code is typed.
        input->clearAll();
        type(input->textField(), cloud->verifyCode(phone));
        code->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(waitFor([&] { return received("/user/bind/auth_info").size() == 1 && hudText() != ""; })) << refusal.code;
        EXPECT_EQ(hudText(), localizedText(refusal.key)) << refusal.code;
        EXPECT_EQ(top<SAGetSmsCodeViewController>(), code);
    }

    // A lost reply and a malformed one: the spinner goes, the page stays.
    for (const ForcedReply& broken : {ForcedReply{.path = "/check_verify_code", .drop = true},
                                      ForcedReply{.path = "/check_verify_code", .body = std::string("{not json")}}) {
        // Nothing is typed in this loop: the six digits of the last refused binding are still in
        // the input, so the button can be pressed straight away.
        SVProgressHUD::resetForTesting();
        cloud->reset();
        cloud->force(broken);
        code->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(waitFor([&] { return received("/check_verify_code").size() == 1; }));
        settle();
        // A HUD that is visible without text is the spinner. A HUD with a text is allowed here,
        // since the test doesn't fix which message follows a broken reply.
        EXPECT_FALSE(SVProgressHUD::isVisible() && hudText().empty()) << "no spinner left";
        EXPECT_EQ(top<SAGetSmsCodeViewController>(), code);
    }
}

// Two separate flows: a code page whose first code is refused, and then a full change of number
// over three pages, which must end the session.
TEST_F(AccountSecurityTest, AFailedFirstCodeLeavesResendWithoutTitleAndAChangeEndsTheSession) {
    // The refusal is set before the page is pushed, because the page asks for its first code by
    // itself when it opens.
    cloud->force({.path = "/send_verify_code", .code = 2230});
    auto failed = NSNew<SAGetSmsCodeViewController>();
    // Type 0 proves the number already bound. The number is given with setMobilePhone() here,
    // where the first binding uses setUpMobilePhone().
    failed->setCodeTyoe(0);
    failed->setMobilePhone("13800000000");
    push(failed);
    ASSERT_TRUE(waitFor([&] { return received("/send_verify_code").size() == 1 && hudText() != ""; }));
    // No countdown starts and the resend button stays disabled, so on this page a failed first
    // code can't be followed by a second one. The test leaves it and opens a new page.
    EXPECT_FALSE(failed->isCounting());
    EXPECT_FALSE(failed->regetBtn()->isEnabled());
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();

    // The bound number (the account's own name here) is proved, then the new one: the change signs out.
    const std::string oldNumber = "1360000" + std::to_string(4000 + serial);
    // The number is set at the service and then loaded, so the account's model and the service
    // agree on the old number before the change starts.
    cloud->setAccountState(PlistValue::dictionary({{"phone", oldNumber}}), account);
    loadProfile();
    cloud->reset();
    auto prove = NSNew<SAGetSmsCodeViewController>();
    prove->setCodeTyoe(0);
    prove->setMobilePhone(oldNumber);
    push(prove);
    ASSERT_TRUE(waitFor([&] { return prove->isCounting(); }));
    type(prove->codeInput()->textField(), cloud->verifyCode(oldNumber));
    prove->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // With the old number proved, the page opens the number page, which must carry the old number
    // and the authorisation code of the proof, and must not take this for a first binding.
    ASSERT_TRUE(waitFor([&] { return top<SAInputPhoneViewController>() != nullptr; }));
    auto phonePage = top<SAInputPhoneViewController>();
    EXPECT_FALSE(phonePage->isFirstBind());
    EXPECT_EQ(phonePage->oldMobilePhone(), oldNumber);
    EXPECT_FALSE(phonePage->authCode().empty());
    const std::string newNumber = "1350000" + std::to_string(4000 + serial);
    type(phonePage->phoneTextField(), newNumber);
    phonePage->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->runUntilIdle();
    auto commit = top<SAGetSmsCodeViewController>();
    ASSERT_TRUE(commit);
    // The same code page now has type 1, so its submission changes the number and doesn't ask for
    // yet another one.
    EXPECT_EQ(commit->codeTyoe(), 1u);
    ASSERT_TRUE(waitFor([&] { return commit->isCounting(); }));
    type(commit->codeInput()->textField(), cloud->verifyCode(newNumber));
    commit->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // The change request has arrived and the token is gone. The login page comes a moment later,
    // which is why time is advanced before it is looked for.
    ASSERT_TRUE(waitFor([&] { return received("/user/change/auth_info").size() == 1 && !SAUserInfo::exitsToken(); }));
    const PlistValue body = received("/user/change/auth_info")[0]["body"];
    EXPECT_EQ(body["newAccount"].stringValue(), newNumber);
    EXPECT_EQ(body["type"].stringValue(), "PHONE");
    loop->advance(1);
    EXPECT_TRUE(showsLoginPage());
    // The window shows the login page now; letting go of the old stack also makes TearDown() skip
    // it.
    navigation.reset();
}

// ---- Passwords ----

TEST(SAPasswordPageBase, TheNewPasswordRule) {
    // The cases fit a length of 8 to 20 and at least three of lower case, upper case, digits and
    // symbols. abcdefg1 has two kinds and fails; Abc1!de has four but only 7 characters. Both
    // 20-character entries pass and the one with 25 fails. Spaces do no harm, as the last case
    // shows.
    const std::pair<const char*, bool> cases[] = {
        {"abcdefg1", false},      {"Abcdefg1", true},  {"Abc1!de", false},  {"Abcdefghijklmnopqrs1", true},
        {"abcdefghij12345678!@", true}, {"ABCDEFGH", false}, {"Abcdefghijklmnopqrstuvw1x", false}, {"a b C 1 x", true},
    };
    // The password is printed with a failure, so the case at fault can be told from the log.
    for (const auto& [password, valid] : cases) EXPECT_EQ(SAPasswordPageBase::passesRule(password), valid) << password;
}

TEST_F(AccountSecurityTest, APastedPasswordThatDoesNotFitIsRefusedWithTheRule) {
    auto page = push(NSNew<SAChangePwdViewController>());
    auto field = page->upPwdTextField();
    // 26 characters in one insertion: the whole paste is turned away, not cut to 20 as the phone
    // page cuts its number.
    type(field, "Abcdefghijklmnopqrstuvwxy1");
    EXPECT_EQ(field->text(), "") << "nothing of it is taken";
    EXPECT_EQ(hudText(), localizedText("mine_change_pwd_tips2"));
    // Two insertions of ten characters fill the field to exactly 20, the longest length allowed;
    // the single character after them is dropped.
    type(field, "Abcdefghij");
    type(field, "klmnopqrs1");
    EXPECT_EQ(field->text(), "Abcdefghijklmnopqrs1");
    type(field, "x");
    EXPECT_EQ(field->text(), "Abcdefghijklmnopqrs1") << "never past 20";
    EXPECT_FALSE(page->submitBtn()->isEnabled()) << "both fields are needed";
    // The new password was already complete, so it is the old one that enables the button.
    type(page->oldPwdTextField(), password);
    EXPECT_TRUE(page->submitBtn()->isEnabled());
}

// One page goes through a local refusal, three refusals by the service, a lost reply and a
// success. The session must last until the success and end there.
TEST_F(AccountSecurityTest, ChangingThePasswordRepliesAsATableAndSuccessSignsOut) {
    auto page = push(NSNew<SAChangePwdViewController>());
    type(page->oldPwdTextField(), "Wrong-Pass-9");
    // Twelve characters but only lower case and digits, so the page's own rule fails. The old
    // password is wrong as well; seeing the rule's text and no request shows that the rule comes
    // first.
    type(page->upPwdTextField(), "lowercase123");
    page->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(hudText(), localizedText("mine_change_pwd_tips2")) << "the rule is checked before anything is sent";
    EXPECT_TRUE(received("/user/modify_pwd").empty());

    // The new password typed here stays in the field to the end of the test; only the old one is
    // replaced before the last attempt.
    page->upPwdTextField()->setText("");
    type(page->upPwdTextField(), "New-Pass-22");
    const struct {
        // Without a forced code the service judges for itself, and the wrong old password in the
        // field brings its own refusal.
        std::optional<long> forced;
        std::string text;
    } cases[] = {
        {std::nullopt, SACommonTools::accountMessageForCode(2231)},  // the service's wrong password
        {2212, localizedText("mine_change_pwd_tips3")},
        {2228, localizedText("mine_change_pwd_tips6")},
    };
    for (const auto& c : cases) {
        SVProgressHUD::resetForTesting();
        cloud->reset();
        if (c.forced) cloud->force({.path = "/user/modify_pwd", .code = *c.forced});
        page->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(waitFor([&] { return received("/user/modify_pwd").size() == 1 && hudText() != ""; }));
        EXPECT_EQ(hudText(), c.text);
        EXPECT_TRUE(SAUserInfo::exitsToken());
    }
    SVProgressHUD::resetForTesting();
    cloud->reset();
    // One reply is dropped. The wait accepts one or more requests and settle() then leaves time
    // for a resend, so the count of exactly 1 checked afterwards means something.
    cloud->force({.path = "/user/modify_pwd", .drop = true});
    page->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return received("/user/modify_pwd").size() >= 1; }));
    settle();
    EXPECT_TRUE(SAUserInfo::exitsToken()) << "a lost reply changes nothing";
    EXPECT_EQ(received("/user/modify_pwd").size(), 1u) << "and the change is not sent again by itself";

    page->oldPwdTextField()->setText("");
    type(page->oldPwdTextField(), password);
    // Clears the request log and the dropped reply, so that this submission is judged by the
    // service itself.
    cloud->reset();
    page->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return !SAUserInfo::exitsToken(); }));
    loop->advance(1);
    EXPECT_TRUE(showsLoginPage());
    navigation.reset();
}

TEST_F(AccountSecurityTest, TheChangePageRefusesWithoutANetwork) {
    // Status 0 means no network. It is set before the page is pushed because the page already
    // reports the missing network on opening.
    SARequestManager::sharedManager()->setStatus(0);
    auto page = push(NSNew<SAChangePwdViewController>());
    EXPECT_EQ(hudText(), localizedText("network_error"));
    type(page->oldPwdTextField(), password);
    type(page->upPwdTextField(), "New-Pass-22");
    // The message from opening the page is the same text; it is cleared so that the next check
    // proves a second message after the tap.
    SVProgressHUD::resetForTesting();
    page->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(hudText(), localizedText("network_error"));
    // No request is expected, so there is little to wait for; half a second would let a wrongly
    // sent one show up in the log.
    settle(0.5);
    EXPECT_TRUE(received("/user/modify_pwd").empty());
}

// ---- Security page ----

TEST_F(AccountSecurityTest, SectionsFollowTheBiometryAndThePassword) {
    // Touch ID adds a section of its own; with Face ID or without biometry the page has three.
    const struct {
        LABiometryType biometry;
        size_t sections;
    } cases[] = {{LABiometryTypeTouchID, 4}, {LABiometryTypeFaceID, 3}, {LABiometryTypeNone, 3}};
    for (const auto& c : cases) {
        LADeviceState device;
        device.hardware = c.biometry;
        device.available = c.biometry != LABiometryTypeNone;
        // The device is set before the page is made, and each case gets a new page, since the
        // number of sections depends on the device.
        LAContext::setDeviceForTesting(device);
        auto page = push(NSNew<SAAccountSafeViewController>());
        EXPECT_EQ(page->formModel()->sectionArray().size(), c.sections) << c.biometry;
        // item() takes the section first and then the row, so these are the password, the phone
        // and the row after it in the first section.
        EXPECT_EQ(page->item(0, 0)->funcName, localizedText("mine_account_item0")) << "the account has a password";
        EXPECT_EQ(page->item(0, 1)->detailText, localizedText("mine_wx_bind")) << "no phone bound";
        EXPECT_EQ(page->item(0, 2)->detailText, localizedText("mine_wx_bind"));
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

// Opening the page loads the profile with all its steps: the avatar at the profile's address is fetched
// and kept as the account's picture.
TEST_F(AccountSecurityTest, OpeningThePageRefreshesTheAvatar) {
    // The avatar is set up as the app does it: ask for an upload address for a file name, upload
    // the picture there, then register the name. done is lowered before each step, and the failure
    // handlers raise it too, so a refusal can't hang the test.
    bool done = false;
    PlistValue address;
    SAMineModuleRequest::getUploadAvatarUrlWithParame(
        {{"fileName", "avatar-safe.jpg"}},
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) { address = reply; done = true; },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    // The address is checked before it is used, so a refused first step stops the test here and
    // not in the upload.
    const std::string url = address["data"]["url"].stringValue();
    ASSERT_FALSE(url.empty());
    done = false;
    SAMineModuleRequest::uploadAvatarUrlWithUrl(url, UIImageExtension::createImageWithColor(UIColor::redColor(), {16, 16}),
                                                [&](const std::optional<NSData>&, const std::optional<NSError>&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    done = false;
    SAMineModuleRequest::changeAvatarWithParame(
        {{"fileName", "avatar-safe.jpg"}}, [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue&) { done = true; },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; });
    ASSERT_TRUE(waitFor([&] { return done; }));
    const auto avatar = SAUserInfo::avatarPathForAccount(account);
    ASSERT_TRUE(avatar);
    // The local picture is removed, and its absence checked, so that a file at this path later can
    // only have come from opening the page.
    NSFileManager::defaultManager()->removeItemAtPath(*avatar);
    ASSERT_FALSE(NSFileManager::defaultManager()->fileExistsAtPath(*avatar));

    push(NSNew<SAAccountSafeViewController>());
    EXPECT_TRUE(waitFor([&] { return NSFileManager::defaultManager()->fileExistsAtPath(*avatar); }));
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
}

// One page sends every attempt, and the loop checks the text for each code. The last case isn't
// forced and binds QQ, which is what the checks after the loop read.
TEST_F(AccountSecurityTest, BindRepliesAsATable) {
    auto page = push(NSNew<SAAccountSafeViewController>());
    settle();
    const struct {
        const char* social;
        std::optional<long> forced;
        std::string text;
    } cases[] = {
        {"WX", 2222, localizedText("mine_wx_bind_other")},   {"QQ", 2222, localizedText("mine_qq_bind_other")},
        {"IOS", 2222, localizedText("mine_ios_bind_other")}, {"QQ", 2034, localizedText("mine_bind_2034")},
        {"WX", 2004, localizedText("mine_bind_2004")},       {"WX", 9999, SAAccountCommon::accountCodeText(9999)},
        {"QQ", std::nullopt, localizedText("mine_bind_success")},
    };
    // Counted on across the cases, so the identities are open-WX1, open-QQ2 and so on up to
    // open-QQ7.
    int attempt = 0;
    for (const auto& c : cases) {
        SVProgressHUD::resetForTesting();
        cloud->reset();
        // A forced code still lets the service do its work: each attempt binds an identity of its own.
        if (c.forced) cloud->force({.path = "/user/social_type", .code = *c.forced});
                page->loginedBindOpenId(std::string("open-") + c.social + std::to_string(++attempt), "BIND", c.social);
        ASSERT_TRUE(waitFor([&] { return received("/user/social_type").size() == 1 && hudText() != ""; })) << c.social;
        EXPECT_EQ(hudText(), c.text) << c.social << " " << c.forced.value_or(1000);
    }
    // Row 3 of the first section is the QQ row. It now offers unbinding, and the model agrees
    // before and after a fresh load from the service.
    EXPECT_TRUE(SAUserInfo::userInfo()->userInfoModel()->qqBind);
    EXPECT_EQ(page->item(0, 3)->detailText, localizedText("mine_wx_unbind"));
    loadProfile();
    EXPECT_TRUE(SAUserInfo::userInfo()->userInfoModel()->qqBind) << "the service holds the binding";

    SVProgressHUD::resetForTesting();
    cloud->reset();
    // The reply is dropped up to five times, so a request that is sent again is lost as well and
    // can't end the case with a success.
    cloud->force({.path = "/user/social_type", .drop = true, .times = 5});
    page->loginedBindOpenId("", "UNBIND", "QQ");
    ASSERT_TRUE(waitFor([&] { return !received("/user/social_type").empty(); }));
    // The longer limit leaves room for repeated attempts. The row must still offer unbinding
    // afterwards.
    settle(10);
    EXPECT_EQ(page->item(0, 3)->detailText, localizedText("mine_wx_unbind")) << "a lost reply changes nothing";
}

// The switch is tried four times: turned on with a cancelled prompt, turned on with a good one,
// turned off and cancelled, turned off and confirmed. The row and the stored setting are compared
// after the steps that should leave them equal.
TEST_F(AccountSecurityTest, TheBiometricSwitch) {
    LAContext::setDeviceForTesting(LADeviceState{});
    auto page = push(NSNew<SAAccountSafeViewController>());
    settle();
    // item(1, 0) is section 1, row 0. NSIndexPath takes the row first, so indexPathForRow(0, 1)
    // below names the same row. row->gender holds whether the switch is on.
    auto row = page->item(1, 0);
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->gender);
    page->switchValueChanged(true, row, NSIndexPath::indexPathForRow(0, 1));
    // The prompt stays open until the test answers it, so it has to be there before an answer is
    // given.
    ASSERT_TRUE(waitFor([] { return LAContext::pendingPromptCountForTesting() == 1; }));
    LAContext::answerPromptForTesting(false, LAErrorUserCancel);
    ASSERT_TRUE(waitFor([&] { return LAContext::pendingPromptCountForTesting() == 0; }));
    // The answer is handled partly on a background queue and partly on the main loop. Both are run
    // to the end here, because a check that the switch is still off would otherwise pass too
    // early.
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_FALSE(row->gender) << "a cancelled prompt leaves it off";
    EXPECT_FALSE(SAUserDefaultsTools::isOpenTouchId());

    page->switchValueChanged(true, row, NSIndexPath::indexPathForRow(0, 1));
    ASSERT_TRUE(waitFor([] { return LAContext::pendingPromptCountForTesting() == 1; }));
    LAContext::answerPromptForTesting(true);
    // The background work is waited for inside the condition, and waitFor() goes on until the row
    // has changed.
    ASSERT_TRUE(waitFor([&] {
        NSDispatchWaitForBackgroundWork();
        return row->gender;
    }));
    EXPECT_TRUE(SAUserDefaultsTools::isOpenTouchId());

    // Turning the switch off shows an alert and no biometric prompt. Until the alert is confirmed
    // the row keeps its value.
    page->switchValueChanged(false, row, NSIndexPath::indexPathForRow(0, 1));
    tapAlert(0);
    EXPECT_TRUE(row->gender) << "cancel keeps it on";
    page->switchValueChanged(false, row, NSIndexPath::indexPathForRow(0, 1));
    tapAlert(1);
    EXPECT_FALSE(row->gender);
    EXPECT_FALSE(SAUserDefaultsTools::isOpenTouchId());
}

// Whatever the service answers to the sign-out, and even when it can't be asked, the local token
// must go and the login page must appear.
TEST_F(AccountSecurityTest, SignOutAlwaysEndsTheSessionHere) {
    const struct {
        const char* name;
        std::optional<ForcedReply> forced;
        bool offline;
    } cases[] = {
        {"accepted", std::nullopt, false},
        {"401", ForcedReply{.path = "/user/logout", .code = 401}, false},
        {"refused", ForcedReply{.path = "/user/logout", .code = 2302}, false},
        {"lost reply", ForcedReply{.path = "/user/logout", .drop = true}, false},
        {"offline", std::nullopt, true},
    };
    for (const auto& c : cases) {
        // The first case uses the session from SetUp(); each later one needs a new login, because
        // the case before ended its session.
        if (!SAUserInfo::exitsToken()) signIn();
        // The case before left the login page as the window's root, so a fresh stack is put in its
        // place.
        navigation = NSAlloc<SANavigationController>();
        navigation->initWithRootViewController(NSNew<UIViewController>());
        window->setRootViewController(navigation);
        cloud->reset();
        if (c.forced) cloud->force(*c.forced);
        auto page = push(NSNew<SAAccountSafeViewController>());
        // The page's own loading is finished first, so that going offline afterwards touches the
        // sign-out alone.
        settle();
        if (c.offline) SARequestManager::sharedManager()->setStatus(0);
        page->logoutButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
        tapAlert(1);
        ASSERT_TRUE(waitFor([] { return !SAUserInfo::exitsToken(); })) << c.name;
        loop->advance(1);
        EXPECT_TRUE(showsLoginPage()) << c.name;
        if (c.offline) EXPECT_TRUE(received("/user/logout").empty()) << c.name;
        else EXPECT_FALSE(received("/user/logout").empty()) << c.name;
        // When online, one request to stop push messages goes with the sign-out, also when the
        // logout is refused or its reply is lost. The logout names the client id the app was set
        // up with.
        if (!c.offline) {
            ASSERT_EQ(received("/v1/mns/stop_push_msg").size(), 1u) << c.name;
            EXPECT_EQ(received("/user/logout")[0]["body"]["clientID"].stringValue(), cloud->clientId());
        }
        // Back to Wi-Fi, or the login at the start of a following case would fail for want of a
        // network.
        SARequestManager::sharedManager()->setStatus(2);
    }
    navigation.reset();
}

// ---- Terminals ----

TEST_F(AccountSecurityTest, TerminalsListRenameAndRemoveOnlyWhatTheServiceAccepted) {
    // Another phone of the account, the one removed here (removing this phone would end this session).
    NimbravaTest::CloudClient client{*cloud};
    ASSERT_FALSE(client.signIn(account, password, "other-phone").empty());
    cloud->reset();
    auto page = push(NSNew<SATerminalDeviceListVC>());
    // At least two entries are needed, this session's own and the other phone's. The position of
    // the other one is then searched for and not assumed.
    ASSERT_TRUE(waitFor([&] { return page->sources().size() >= 2; }));
    settle();
    const size_t count = page->sources().size();
    size_t index = 0;
    while (index < count && page->sources()[index]->terminalId != "other-phone") ++index;
    // An index equal to count would mean that the search ran off the end without finding the other
    // phone.
    ASSERT_LT(index, count);

    // A refused removal keeps the row and shows the code's text.
    cloud->reset();
    // The whole reply body is given here, with the refusal as a code inside it.
    cloud->force({.path = "/user/terminal", .body = std::string(R"({"code":2011,"msg":"refused","data":null})")});
    page->removeTerminalAtIndex(index);
    // The confirmation page is presented with a delay, so time is advanced before it is looked for
    // and again after it is answered.
    loop->advance(1);
    auto confirm = std::dynamic_pointer_cast<SADeviceDeleteVC>(navigation->presentedViewController());
    ASSERT_TRUE(confirm);
    confirm->sureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    ASSERT_TRUE(waitFor([&] { return received("/user/terminal").size() == 1 && hudText() != ""; }));
    // The row may go only after the service has accepted the removal; here it refused, so the
    // count is unchanged.
    EXPECT_EQ(page->sources().size(), count);
    EXPECT_NE(hudText(), "");
    // The ids are sent as a list of objects, each with a terminalID, and this list must name the
    // other phone alone.
    const PlistValue body = received("/user/terminal")[0]["body"];
    ASSERT_EQ(body["terminalIDs"].count(), 1u);
    EXPECT_EQ(body["terminalIDs"][0]["terminalID"].stringValue(), "other-phone");
    loop->advance(3);

    cloud->reset();
    SVProgressHUD::resetForTesting();
    // The same index still fits, because the refused attempt left the list as it was.
    page->removeTerminalAtIndex(index);
    loop->advance(1);
    confirm = std::dynamic_pointer_cast<SADeviceDeleteVC>(navigation->presentedViewController());
    ASSERT_TRUE(confirm);
    confirm->sureBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    ASSERT_TRUE(waitFor([&] { return page->sources().size() == count - 1; }));
    EXPECT_EQ(hudText(), localizedText("mine_delete_success"));
}

// ---- Closing ----

TEST_F(AccountSecurityTest, AnAccountWithDevicesCannotBeClosed) {
    // The device belongs to the account at the service, so the check before closing finds one and
    // the refusal page is opened in place of the closing question.
    NimbravaTest::SimulatedDevice device;
    device.serial = "NBVCLOSE" + std::to_string(1000 + serial);
    device.password = "Device-Pass-1";
    device.account = account;
    cloud->addDevice(device);
    auto page = push(NSNew<SAAccountCloseApplyViewController>());
    page->applyAccountLogoutAction();
    ASSERT_TRUE(waitFor([&] { return top<SAAccountCloseApplyFailController>() != nullptr; }));
    top<SAAccountCloseApplyFailController>()->back();
    loop->runUntilIdle();
    // The closing page lies between the refusal and the root, so a plain pop would leave a stack
    // of 2.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "back goes to the root";
}

// Closing an account can't be taken back lightly, so the question is asked only when the service
// has clearly said that there are no devices. Each unclear answer must leave the page as it is,
// without an alert.
TEST_F(AccountSecurityTest, TheDeviceCheckGoesOnOnlyOnASoundNoDevicesAnswer) {
    // The same page takes all the attempts, so the last one also shows that earlier failures don't
    // block it.
    auto page = push(NSNew<SAAccountCloseApplyViewController>());
    const struct {
        // The second case is the subtle one: the reply has the success code 1000, but hasDevice is
        // a word and not a yes or no, and that must not count as no devices.
        const char* name;
        ForcedReply forced;
    } cases[] = {
        {"refused", {.path = "/v1/udms/device/has_device", .code = 2011}},
        {"no sound answer", {.path = "/v1/udms/device/has_device",
                             .body = std::string(R"({"code":1000,"msg":"ok","data":{"hasDevice":"maybe"}})")}},
        {"malformed", {.path = "/v1/udms/device/has_device", .body = std::string("[1, 2")}},
        {"lost", {.path = "/v1/udms/device/has_device", .drop = true, .times = 5}},
    };
    for (const auto& c : cases) {
        SVProgressHUD::resetForTesting();
        cloud->reset();
        cloud->force(c.forced);
        page->applyAccountLogoutAction();
        ASSERT_TRUE(waitFor([&] { return !received("/v1/udms/device/has_device").empty(); })) << c.name;
        // The lost case may be repeated up to five times, hence the longer limit before the
        // missing alert is checked.
        settle(10);
        EXPECT_FALSE(alert()) << c.name << ": no question";
        EXPECT_EQ(top<SAAccountCloseApplyViewController>(), page) << c.name;
    }
    cloud->reset();
    // With nothing forced the service answers for an account without devices, and now the question
    // appears.
    page->applyAccountLogoutAction();
    ASSERT_TRUE(waitFor([&] { return alert() != nullptr; }));
}

// Sets up traces of this account next to those of another one, tries a wrong code, which must
// change nothing, and then the right one. Afterwards this account's files, avatar and remembered
// name are gone while the other's are still there.
TEST_F(AccountSecurityTest, ClosingClearsOnlyTheAccountsOwnTracesAndEndsTheSession) {
    const std::string phone = "1330000" + std::to_string(5000 + serial);
    cloud->setAccountState(PlistValue::dictionary({{"phone", phone}}), account);
    loadProfile();
    // The account's files lie in a folder named after its user id, which is known once the profile
    // has been loaded.
    const std::string own = SAUserInfo::userInfo()->userInfoModel()->userId;
    ASSERT_FALSE(own.empty());
    SAUserListManager::addAccount("someone-else");
    SAUserListManager::addAccount(account);
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front();
    auto files = NSFileManager::defaultManager();
    ASSERT_TRUE(NimbravaCreateDirectories(documents + "/" + own + "/SASS_Video"));
    ASSERT_TRUE(NimbravaCreateDirectories(documents + "/other/SASS_Video"));
    ASSERT_TRUE(files->createFileAtPath(documents + "/" + own + "/SASS_Video/a.mp4", NSData(), {}));
    ASSERT_TRUE(files->createFileAtPath(documents + "/other/SASS_Video/b.mp4", NSData(), {}));
    // The stored id names the other folder on purpose. Clearing by this key and not by the id in
    // the profile would delete b.mp4, and the check on that file would fail.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("other"), "SA_USERID_KEY");
    // The picture is saved for the signed-in account and must exist beforehand, or its absence at
    // the end would prove nothing.
    ASSERT_TRUE(SAUserInfo::saveUserAvatarWithImage(UIImageExtension::createImageWithColor(UIColor::redColor(), {8, 8})));
    const auto avatar = SAUserInfo::avatarPathForAccount(account);
    ASSERT_TRUE(avatar && files->fileExistsAtPath(*avatar));

    auto code = NSNew<SARemoveAccountGetCodeController>();
    code->setMobilePhone(phone);
    push(code);
    ASSERT_TRUE(waitFor([&] { return code->isCounting(); }));
    // The code is requested with the type CANCEL, where binding a number uses CHANGE.
    EXPECT_EQ(received("/send_verify_code")[0]["body"]["type"].stringValue(), "CANCEL");
    type(code->codeInput()->textField(), cloud->verifyCode(phone) == "000000" ? "111111" : "000000");
    code->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    // On this page the typed code goes out with the closing request itself, and it is that request
    // which is refused.
    ASSERT_TRUE(waitFor([&] { return received("/v1/ums/cancel").size() == 1 && hudText() != ""; }));
    EXPECT_TRUE(SAUserInfo::exitsToken()) << "a wrong code closes nothing";

    code->codeInput()->clearAll();
    // The code is the one sent at the start; the failed attempt didn't use it up.
    type(code->codeInput()->textField(), cloud->verifyCode(phone));
    code->submitBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([] { return !SAUserInfo::exitsToken(); }));
    EXPECT_FALSE(files->fileExistsAtPath(documents + "/" + own + "/SASS_Video/a.mp4"));
    EXPECT_TRUE(files->fileExistsAtPath(documents + "/" + own + "/SASS_Video")) << "folders stay";
    EXPECT_TRUE(files->fileExistsAtPath(documents + "/other/SASS_Video/b.mp4")) << "another account's files stay";
    EXPECT_FALSE(files->fileExistsAtPath(*avatar)) << "the avatar goes with the account";
    // Counting shows both sides: the closed account is off the list of remembered names, and the
    // other one is still on it exactly once.
    const auto remembered = SAUserListManager::userList();
    EXPECT_EQ(std::count(remembered.begin(), remembered.end(), account), 0);
    EXPECT_EQ(std::count(remembered.begin(), remembered.end(), std::string("someone-else")), 1);
    loop->advance(1);
    EXPECT_TRUE(showsLoginPage());
    navigation.reset();
}

// ---- QR-code login ----

TEST_F(AccountSecurityTest, AScannedLoginCodeIsReportedThenConfirmed) {
    // Follows a login code from the scanner to the confirmation page. The service keeps a state
    // for the code, which goes from scanned to confirmed.
    auto scanner = push(NSNew<SAQRScanCodeVC>());
    const std::string code = cloud->makeLoginCode();
    // The string is handed over as the camera would deliver it, so no picture has to be scanned.
    scanner->addDeviceQRString(code);
    ASSERT_TRUE(waitFor([&] { return received("/user/qr_login").size() == 1; }));
    settle();
    loop->advance(1);
    // The confirmation page is presented by the scanner and not by the navigation controller, so
    // it is looked up there.
    ASSERT_TRUE(std::dynamic_pointer_cast<SAScanCodeLoginViewController>(scanner->presentedViewController()));
    EXPECT_EQ(received("/user/qr_login")[0]["body"]["qrCode"].stringValue(), code) << "sent as scanned, prefix and all";
    EXPECT_NE(received("/user/qr_login")[0]["path"].stringValue().find("/v2/whale/api/realm/"), std::string::npos);
    EXPECT_EQ(cloud->loginCodeState(code), "scanned");
    auto page = std::dynamic_pointer_cast<SAScanCodeLoginViewController>(scanner->presentedViewController());
    bool called = false;
    page->setSuccessCallBack([&] { called = true; });
    page->confirmBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return received("/user/qr_confirm").size() == 1; }));
    settle();
    EXPECT_EQ(hudText(), localizedText("scan_code_login_success"));
    // The success text is read before time moves on; in the following second the page closes and
    // the callback is called.
    loop->advance(1);
    EXPECT_FALSE(scanner->presentedViewController());
    EXPECT_TRUE(called);
    EXPECT_EQ(cloud->loginCodeState(code), "confirmed");

    // An unknown or expired code: scanning goes on with the general text.
    SVProgressHUD::resetForTesting();
    // The prefix makes the scanner treat this as a login code, but the service has never issued
    // it. No page may open, and scanning must be running again.
    scanner->addDeviceQRString("QRCODELOGIN_unknown");
    ASSERT_TRUE(waitFor([&] { return scanner->isScanning() && hudText() != ""; }));
    EXPECT_EQ(hudText(), localizedText("network_error_again"));
    EXPECT_FALSE(scanner->presentedViewController());
}

TEST_F(AccountSecurityTest, TheLoginConfirmationPageAnswers) {
    struct Case {
        const char* name;
        // confirm chooses the button that is pressed, and staysOpen tells whether the page is
        // still presented a second later. The text is compared only where a case gives one.
        bool confirm;
        std::optional<ForcedReply> forced;
        bool staysOpen;
        std::string text;
    };
    const Case cases[] = {
        {"refused confirm", true, ForcedReply{.path = "/user/qr_confirm", .code = 2241}, true, localizedText("network_error_again")},
        {"lost confirm", true, ForcedReply{.path = "/user/qr_confirm", .drop = true}, true, localizedText("network_error_again")},
        {"malformed confirm", true, ForcedReply{.path = "/user/qr_confirm", .body = std::string("<html>")}, true, ""},
        {"refusal with an error", false, ForcedReply{.path = "/user/qr_confirm", .code = 2241}, false, ""},
        {"refusal", false, std::nullopt, false, ""},
    };
    for (const auto& c : cases) {
        SVProgressHUD::resetForTesting();
        cloud->reset();
        const std::string code = cloud->makeLoginCode();
        auto page = NSNew<SAScanCodeLoginViewController>();
        page->setQrCode(code);
        navigation->presentViewController(page, false);
        loop->runUntilIdle();
        // None of these cases is a successful confirmation, so the callback must stay silent in
        // all of them.
        bool called = false;
        page->setSuccessCallBack([&] { called = true; });
        (c.confirm ? page->confirmBtn() : page->refuseBtn())->sendActionsForControlEvents(UIControlEventTouchUpInside);
        ASSERT_TRUE(waitFor([&] { return received("/user/qr_confirm").size() == 1; })) << c.name;
        settle();
        // The text is kept before time is advanced, since the HUD may be gone a second later.
        const std::string shown = hudText();
        loop->advance(1);
        // After a failed confirmation the page stays for another try. After a refusal it closes,
        // whether the service accepted the refusal or not.
        EXPECT_EQ(navigation->presentedViewController() == page, c.staysOpen) << c.name;
        EXPECT_FALSE(called) << c.name;
        if (!c.text.empty()) EXPECT_EQ(shown, c.text) << c.name;
        // Both buttons use the same request; the confirmed field alone tells the service which one
        // was pressed.
        EXPECT_EQ(received("/user/qr_confirm")[0]["body"]["confirmed"].boolValue(), c.confirm) << c.name;
        // A page that stayed open is dismissed here, so the next case can present its own.
        if (navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        loop->runUntilIdle();
    }

    // Close: one refusal sent, the page gone before any reply.
    cloud->reset();
    auto page = NSNew<SAScanCodeLoginViewController>();
    page->setQrCode(cloud->makeLoginCode());
    navigation->presentViewController(page, false);
    loop->runUntilIdle();
    // Closing counts as refusing: the page goes first, and the request with confirmed set to false
    // is then found at the service.
    page->closeBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    EXPECT_FALSE(navigation->presentedViewController());
    ASSERT_TRUE(waitFor([&] { return received("/user/qr_confirm").size() == 1; }));
    // Waiting for the open requests before counting again would reveal a second refusal sent on
    // the way out.
    settle();
    EXPECT_EQ(received("/user/qr_confirm").size(), 1u);
    EXPECT_FALSE(received("/user/qr_confirm")[0]["body"]["confirmed"].boolValue());
}

TEST(SAPhotoOperationHelper, ANameThatLeavesItsFolderClearsNothing) {
    // This test has no fixture, so it sets up its own home before it asks for the documents
    // folder.
    NimbravaTest::ScopedTemporaryHome home;
    const auto documents = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true).front();
    ASSERT_TRUE(NimbravaCreateDirectories(documents + "/keep"));
    auto files = NSFileManager::defaultManager();
    ASSERT_TRUE(files->createFileAtPath(documents + "/keep/a.jpg", NSData(), {}));
    // Names with a dot part or a separator could lead out of the account's folder: keep/.. is the
    // documents folder itself. Each must be turned down before a file is touched, which the check
    // on a.jpg confirms.
    for (const char* name : {"", ".", "..", "../keep", "keep/..", "/keep", "a\\b"})
        EXPECT_FALSE(SAPhotoOperationHelper::clearAccountCaptureFilesWithPath(name)) << name;
    EXPECT_TRUE(files->fileExistsAtPath(documents + "/keep/a.jpg"));
    // A plain folder name is accepted. The file inside goes and the folder stays.
    EXPECT_TRUE(SAPhotoOperationHelper::clearAccountCaptureFilesWithPath("keep"));
    EXPECT_FALSE(files->fileExistsAtPath(documents + "/keep/a.jpg"));
    EXPECT_TRUE(files->fileExistsAtPath(documents + "/keep"));
}

// ---- Profile page ----

TEST(SAUserInfoViewController, TheAvatarObjectNameIsURLSafeAndOneLine) {
    const std::pair<std::string, std::string> cases[] = {
        {"\?\?\?", "avatar_1700000000Pz8_.png"},
        {"\?\?>", "avatar_1700000000Pz8-.png"},
        {"ab", "avatar_1700000000YWI.png"},
        {"", "avatar_1700000000.png"},
    };
    for (const auto& [account, name] : cases) EXPECT_EQ(SAUserInfoViewController::avatarObjectName("1700000000", account), name) << account;
    // A long account would show line breaks if the encoder wrapped its output. None may appear,
    // nor the letters / + and =, which have a meaning in addresses.
    const std::string longName = SAUserInfoViewController::avatarObjectName("1", std::string(200, 'x') + "@example.test");
    EXPECT_EQ(longName.find_first_of("/+=\r\n"), std::string::npos);
}

// Draws a square filled with red. The scale is 1, so a side of 1200 gives 1200 pixels on any
// screen, which the avatar test relies on. The image has to be taken before the context is ended.
UIImage::Ptr filledPicture(CGFloat side) {
    UIGraphicsBeginImageContextWithOptions(CGSizeMake(side, side), true, 1);
    UIColor::redColor()->setFill();
    UIRectFill(CGRectMake(0, 0, side, side));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    return image;
}

TEST_F(AccountSecurityTest, TheAvatarIsRegisteredOnlyAfterAnAcceptedUpload) {
    auto page = push(NSNew<SAUserInfoViewController>());
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-user-info.png");
    const auto picture = filledPicture(1200);

    // The storage refuses the upload: nothing is registered, the avatar stays.
    cloud->force({.path = "/storage/object", .httpStatus = 500});
    page->croppedImage(picture);
    ASSERT_TRUE(waitFor([&] { return received("/storage/object").size() == 1 && hudText() != ""; }));
    settle();
    EXPECT_EQ(hudText(), localizedText("mine_avatar_upload_fail"));
    size_t registrations = 0;
    // The path /user/icon serves two purposes: one request asks for the upload address, and a PUT
    // registers the picture. Counting the PUTs alone allows the first and forbids the second.
    for (const auto& request : received("/user/icon")) registrations += request["method"].stringValue() == "PUT";
    EXPECT_EQ(registrations, 0u);
    // There may be an avatar or none, but it must not be the refused picture, which is known by
    // its width of 1200.
    EXPECT_FALSE(SAUserInfo::getUserAvatar() && SAUserInfo::getUserAvatar()->size().width == 1200);

    // Accepted: the upload is a 150 x 150 JPEG, then registered; the cached avatar keeps the full picture.
    cloud->reset();
    SVProgressHUD::resetForTesting();
    page->croppedImage(picture);
    // The registration must have arrived and the page must have dropped its upload key; the PUT
    // alone would show only that the request was sent.
    ASSERT_TRUE(waitFor([&] {
        for (const auto& request : received("/user/icon"))
            if (request["method"].stringValue() == "PUT") return !page->uploadAvatarKey().has_value();
        return false;
    }));
    const auto icon = received("/user/icon");
    ASSERT_EQ(icon.size(), 2u);
    // The name in the query of the address request must come back in the body of the registration,
    // so that the registered file is the uploaded one.
    const std::string name = icon[0]["query"]["fileName"].stringValue();
    // rfind() with position 0 finds the prefix at the very start or not at all.
    EXPECT_EQ(name.rfind("avatar_", 0), 0u);
    EXPECT_EQ(icon[1]["body"]["fileName"].stringValue(), name);
    loadProfile();
    const std::string url = SAUserInfo::userInfo()->userInfoModel()->headPictureUrl;
    ASSERT_FALSE(url.empty());
    auto cached = SAUserInfo::getUserAvatar();
    ASSERT_TRUE(cached);
    EXPECT_EQ(NimbravaTest::pixelWidth(cached), 1200u);
    const auto upload = received("/storage/object");
    ASSERT_EQ(upload.size(), 1u);
    EXPECT_EQ(upload[0]["method"].stringValue(), "PUT");
}

TEST_F(AccountSecurityTest, NicknameRules) {
    auto page = push(NSNew<SAUserInfoViewController>());
    page->changeUsernameAction();
    loop->runUntilIdle();
    // The name is only four characters long, so its length is within the limit; it is the
    // four-byte UTF-8 character at its end that is refused, with the same text as a name that is
    // too long.
    page->setRecUsername("Bad\xF0\x9F\x98\x80");
    tapAlert(1);
    EXPECT_EQ(hudText(), NSString::stringWithFormat(localizedText("device_inputlimits"), std::string("20")));
    settle(0.5);
    EXPECT_TRUE(received("/user/nickname").empty());

    SVProgressHUD::resetForTesting();
    page->setRecUsername("Kitchen Phone");
    // Submitted directly, without going through the alert of the first part.
    page->submitNicknameAction();
    // The request alone isn't enough; the nickname row must also show the new name, which it does
    // after the reply.
    ASSERT_TRUE(waitFor([&] { return received("/user/nickname").size() == 1 && page->item(0, 1)->detailText == "Kitchen Phone"; }));
    cloud->reset();
    cloud->force({.path = "/user/nickname", .code = 1001});
    page->setRecUsername("Other");
    page->submitNicknameAction();
    ASSERT_TRUE(waitFor([&] { return received("/user/nickname").size() == 1 && hudText() == localizedText("mine_nickname_tips1"); }));
    // The refused name must not show up in the row, which keeps the last accepted one.
    EXPECT_EQ(page->item(0, 1)->detailText, "Kitchen Phone");
}

// ---- Pictures of the pages ----

TEST_F(AccountSecurityTest, PagesAsPictures) {
    LAContext::setDeviceForTesting(LADeviceState{});
    // Settles the page and clears the HUD before the picture is taken, so neither half-loaded
    // content nor a message lies over it. Each page is popped again, so the next starts from the
    // root.
    const auto snap = [&](const UIViewController::Ptr& page, const char* name) {
        push(page);
        settle();
        SVProgressHUD::resetForTesting();
        window->layoutIfNeeded();
        NimbravaTest::savePNG(window->snapshotBitmap().get(), name);
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    };
    snap(NSNew<SAAccountSafeViewController>(), "account-security.png");
    snap(NSNew<SAChangePwdViewController>(), "account-change-password.png");
    snap(NSNew<SASettingPwdViewController>(), "account-set-password.png");
    snap(NSNew<SAInputPhoneViewController>(), "account-phone-number.png");
    snap(NSNew<SATerminalDeviceListVC>(), "account-terminals.png");
    snap(NSNew<SAAccountCloseApplyViewController>(), "account-close-apply.png");
    snap(NSNew<SAAccountCloseApplyFailController>(), "account-close-failed.png");
    // Taken outside the helper because its number and type must be set first and the picture
    // should show the running countdown.
    auto code = NSNew<SAGetSmsCodeViewController>();
    code->setCodeTyoe(3);
    code->setUpMobilePhone("13812345678");
    push(code);
    ASSERT_TRUE(waitFor([&] { return code->isCounting(); }));
    SVProgressHUD::resetForTesting();
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-sms-code.png");
    // Stopped before the pop, because TearDown() reaches only pages that are still on the stack.
    code->stopCountdown();
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    auto closing = NSNew<SARemoveAccountGetCodeController>();
    closing->setMobilePhone("13812345678");
    push(closing);
    settle();
    SVProgressHUD::resetForTesting();
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-close-code.png");
    navigation->popViewControllerAnimated(false);
    loop->runUntilIdle();
    auto scan = NSNew<SAScanCodeLoginViewController>();
    scan->setQrCode("QRCODELOGIN_x");
    // This page is presented and not pushed, as in the app's scan flow, so it is dismissed at the
    // end and not popped.
    navigation->presentViewController(scan, false);
    loop->runUntilIdle();
    window->layoutIfNeeded();
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-qr-login.png");
    navigation->dismissViewControllerAnimated(false);
    loop->runUntilIdle();
}

}  // namespace

namespace {

// The account's pages on the narrow, the common and the wide phone: every text they show is read whole.
class AccountTextFitTest : public AccountSecurityTest, public testing::WithParamInterface<CGSize> {
protected:
    // The screen size is set before the base class builds the window and lays it out, or the pages
    // would be measured at the old size.
    void SetUp() override {
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        AccountSecurityTest::SetUp();
    }
    // The reverse order: the base class takes the window down at the tested size, then 375 x 667
    // is put back for the tests that follow.
    void TearDown() override {
        AccountSecurityTest::TearDown();
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

TEST_P(AccountTextFitTest, TheSecurityPagesShowTheirTextsWhole) {
    // The device is set before the pages in the list below are made, so the security page is built
    // for it.
    LAContext::setDeviceForTesting(LADeviceState{});
    const std::pair<UIViewController::Ptr, const char*> pages[] = {
        {NSNew<SAUserInfoViewController>(), "the profile"},
        {NSNew<SAAccountSafeViewController>(), "the security page"},
        {NSNew<SAChangePwdViewController>(), "the change-password page"},
        {NSNew<SASettingPwdViewController>(), "the set-password page"},
        {NSNew<SAInputPhoneViewController>(), "the phone-number page"},
        {NSNew<SATerminalDeviceListVC>(), "the terminals"},
        {NSNew<SAAccountCloseApplyViewController>(), "the closing page"},
        {NSNew<SAAccountCloseApplyFailController>(), "the closing refusal"},
    };
    for (const auto& [page, name] : pages) {
        push(page);
        settle();
        // A message left in the HUD would be measured along with the page's own texts.
        SVProgressHUD::resetForTesting();
        // The result lists the texts that don't fit; an empty list passes, and otherwise the page,
        // the width and the faults are printed.
        const auto faults = NimbravaTest::textFaults(window);
        EXPECT_TRUE(faults.empty()) << name << " at " << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
        navigation->popViewControllerAnimated(false);
        loop->runUntilIdle();
    }
}

// Runs the test once for each phone size, with the size's name in the name of the test.
INSTANTIATE_TEST_SUITE_P(Widths, AccountTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
