/*
 * Shows the login, entry and set-password pages and the consent views in a test window, works them
 * by typing, button events and taps, and checks what the fields, buttons, HUD and stored defaults
 * then hold. User defaults, the installed-app flags, the HUD and the shared managers outlive a
 * page, so a test sets what it needs before it builds the page, and the fixture or the test itself
 * puts it back. Navigation, presentation and delayed messages run on the test's loop, which has to
 * be run or advanced before their result is checked. The last part repeats the login page at
 * several phone sizes to check that its text fits.
 */
#include <gtest/gtest.h>

#include "AccountTestSupport.h"
#include "Foundation/NSString.h"
#include "UIKit/NSTextLayout.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewFinder.h"
#include "WechatOpenSDK/WXApi.h"
#include "TencentOpenAPI/TencentOAuth.h"
#include "account/SAAgreementView.h"
#include "shell/WXApiManager.h"
#include "shell/SAThridSdkConfig.h"
#include "shell/SAWebViewController.h"
#include "network/SAAppSettings.h"
#include "UIKit/UINavigationController.h"
#include "account/SALoginOrRegisterVC.h"
#include "account/SALoginViewController.h"
#include "account/SASetPasswordVC.h"
#include "account/SAUserLisetView.h"
#include "account/SAUserListManager.h"
#include "mine/SAAgreementSureView.h"
#include "network/SAUserInfo.h"
#include "support/TextFit.h"

namespace {

using AccountTest::hudText;
using AccountTest::localized;
using AccountTest::type;

// Common start for these tests: consent already given and both social apps installed. A test that
// needs another state overrides it before it calls loginPage().
class AccountPagesTest : public AccountTest::PageTest {
protected:
    void SetUp() override {
        // This comes first because it resets the user defaults; a consent flag written before it
        // would be lost and the dialog would cover the page.
        AccountTest::PageTest::SetUp();
        // No consent dialog unless a test asks for it.
        NSUserDefaults::standardUserDefaults()->setBool(true, "isFirstLogin");
        WXApi::setWXAppInstalledForTesting(true);
        TencentOAuth::setQQInstalledForTesting(true);
    }
    void TearDown() override {
        // The two flags belong to the classes and not to the fixture, so without these calls the
        // next test in the process would inherit them.
        WXApi::setWXAppInstalledForTesting(false);
        TencentOAuth::setQQInstalledForTesting(false);
        AccountTest::PageTest::TearDown();
    }
    // Gives a new login page each time, at the root of its own navigation controller and already
    // laid out. Defaults such as the remembered accounts have to be stored before this call.
    SALoginViewController::Ptr loginPage() { return show(NSNew<SALoginViewController>()); }
};

TEST_F(AccountPagesTest, TheLoginPageOpensOnTheNewestRememberedAccountMasked) {
    // The list is ordered newest first: the page below opens on the phone number, the first entry,
    // and not on the e-mail address.
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue(NSArray{PlistValue("13812345678"), PlistValue("b@x.com")}),
                                                      "usrIdList");
    auto page = loginPage();
    EXPECT_TRUE(page->isUserDefault());
    // The mask keeps the first 3 and the last 4 of the 11 digits and puts four stars between them.
    // It is for display: currentAccount() still gives the full number, which a login needs.
    EXPECT_EQ(page->tellField()->text(), "138****5678");
    EXPECT_EQ(page->currentAccount(), "13812345678");
    EXPECT_FALSE(page->clearButton()->isHidden());
    EXPECT_FALSE(page->downButton()->isHidden());
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-login-remembered.png");

    // In remembered mode the first keystroke empties the field.
    type(page->tellField(), "1");
    // The typed "1" is dropped together with the mask. Were it kept, the field would read
    // "138****56781", or "1" with no sign to the user that the old account is gone.
    EXPECT_EQ(page->tellField()->text(), "");
    EXPECT_FALSE(page->isUserDefault());
    EXPECT_FALSE(page->loginBtn()->isEnabled());
}

TEST_F(AccountPagesTest, TheLoginPageFilters) {
    auto page = loginPage();
    EXPECT_FALSE(page->isUserDefault());
    EXPECT_TRUE(page->downButton()->isHidden()) << "no remembered accounts, no arrow";
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-login-plain.png");
    // The text goes in as one insertion, as a paste does. An overlong insertion is cut and not
    // refused: of 45 digits the first 40 stay.
    type(page->tellField(), std::string(45, '7'));
    EXPECT_EQ(page->tellField()->text(), std::string(40, '7'));
    EXPECT_EQ(page->currentAccount(), std::string(40, '7'));
    type(page->tellField(), " ");
    EXPECT_EQ(page->tellField()->text(), std::string(40, '7')) << "no space in the account";
    type(page->tellField(), "中文");
    EXPECT_EQ(page->tellField()->text(), std::string(40, '7'));
    type(page->pwdField(), "ab cd");
    EXPECT_EQ(page->pwdField()->text(), "ab cd") << "a space is a password character";
    // "ab cd" is 5 characters with its space, one too few for the button; the "e" below makes 6
    // and enables it. The account was filled in earlier, so the password length alone decides
    // here.
    EXPECT_FALSE(page->loginBtn()->isEnabled());
    type(page->pwdField(), "e");
    EXPECT_TRUE(page->loginBtn()->isEnabled());
}

TEST_F(AccountPagesTest, EveryLoginNeedsTheTickButTheEntriesDoNot) {
    auto page = loginPage();
    // Both fields are filled so that the missing tick is the one thing left to stop the login
    // button. The two social buttons are held back by the same check, although they use neither
    // field.
    type(page->tellField(), "13812345678");
    type(page->pwdField(), "Secret-Pass-1");
    for (const auto& button : {page->loginBtn(), page->qqButton(), page->wechatButton()}) {
        // Clears the message of the button before, which has the same text and would otherwise let
        // the next button pass without showing anything.
        SVProgressHUD::resetForTesting();
        button->sendActionsForControlEvents(UIControlEventTouchUpInside);
        EXPECT_EQ(hudText(), localized("Please_agree_to_the_agreement")) << button->accessibilityIdentifier();
    }
    // The fixture emptied the shared helper before the test, so a password found here could come
    // only from one of the three presses.
    EXPECT_TRUE(SALoginHelper::shareHelper()->pwd.empty()) << "nothing reached the helper";
    // The way to the code login is open without a tick, since that page asks for its own. It
    // arrives there as type 0.
    page->codeLoginButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->runUntilIdle();
    auto entry = std::dynamic_pointer_cast<SALoginOrRegisterVC>(page->navigationController()->topViewController());
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->type(), 0);
}

TEST_F(AccountPagesTest, SocialButtonsFollowTheInstalledApps) {
    TencentOAuth::setQQInstalledForTesting(true);
    // Has to come before the page is built; the fixture had marked both apps as installed.
    WXApi::setWXAppInstalledForTesting(false);
    auto page = loginPage();
    ASSERT_TRUE(page->appleClickView());
    EXPECT_TRUE(page->wechatButton()->isHidden());
    EXPECT_FALSE(page->qqButton()->isHidden());
    const CGFloat screen = UIScreen::mainScreen()->bounds().size.width;
    // With one social button hidden the remaining two are centred as a pair. On a screen 375
    // points wide the group starts at (375 - 190) / 2 = 92.5.
    EXPECT_DOUBLE_EQ(page->appleClickView()->frame().origin.x, (screen - 190) / 2) << "Apple and QQ as a 190-point group";
    EXPECT_DOUBLE_EQ(page->qqButton()->frame().origin.x, CGRectGetMaxX(page->appleClickView()->frame()) + 20);
    // The two tops differ by 5 points on purpose of the layout: the QQ button starts higher than
    // the Apple view, so comparing for equal tops would fail.
    EXPECT_DOUBLE_EQ(page->qqButton()->frame().origin.y, page->appleClickView()->frame().origin.y - 5);
}

// Forgetting the account the field shows must not leave the page sending another one with the password.
TEST_F(AccountPagesTest, ForgettingTheShownAccountEndsRememberedMode) {
    // The order matters: the account added last is the newest, so the page opens on the phone
    // number and the e-mail address is the other entry.
    SAUserListManager::addAccount("b@example.com");
    SAUserListManager::addAccount("13812345678");
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue("13812345678"), "usrId");
    auto page = loginPage();
    ASSERT_TRUE(page->isUserDefault());
    page->downButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    ASSERT_TRUE(page->userListView());
    EXPECT_FALSE(page->userListView()->isHidden());
    // The open list takes the place of the password field, which is hidden for as long as the list
    // shows.
    EXPECT_TRUE(page->pwdField()->isHidden());
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-login-list-open.png");
    // The last argument tells a deletion (true) from a pick (false). The call stands for a tap on
    // a row and passes both the full account and its masked form.
    page->userListView()->cellDidClicked("13812345678", "138****5678", true);
    EXPECT_EQ(page->tellField()->text(), "");
    // Leaving remembered mode matters as much as emptying the field: in that mode currentAccount()
    // answers with the remembered account and not with the visible text.
    EXPECT_FALSE(page->isUserDefault());
    EXPECT_FALSE(page->loginBtn()->isEnabled());
    // The account is gone from the stored list as well, not just from the page, so the next login
    // page would not offer it again.
    EXPECT_EQ(SAUserListManager::userList(), std::vector<std::string>{"b@example.com"});

    // Forgetting another account leaves the field alone.
    page->userListView()->cellDidClicked("b@example.com", "b****@example.com", false);
    // Picking a row turns remembered mode on again, after the deletion above had ended it.
    EXPECT_TRUE(page->isUserDefault());
    EXPECT_EQ(SAUserInfo::getAccount(), "b@example.com") << "a pick makes the account current";
    SAUserListManager::addAccount("c@example.com");
    // This account was stored after the list view was built, so the view is reloaded before its
    // row is used.
    page->userListView()->reload();
    page->userListView()->cellDidClicked("c@example.com", "c****@example.com", true);
    EXPECT_TRUE(page->isUserDefault());
    EXPECT_EQ(page->currentAccount(), "b@example.com");
}

TEST_F(AccountPagesTest, TheConsentDialogStoresTheVersionsAgreed) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // Overrides the fixture's value. This flag is what makes the new page put up the dialog.
    defaults->setBool(false, "isFirstLogin");
    defaults->setObject(PlistValue("3"), "agreementVersion");
    defaults->setObject(PlistValue("5"), "privacyVersion");
    defaults->setObject(PlistValue("https://localhost/agreement"), "agreementLink");
    auto page = loginPage();
    auto dialog = page->agreementView();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->superview());
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-consent-dialog.png");
    bool exited = false;
    // The exit handler is one shared function, handed out by reference. It is replaced before the
    // refusal so that the press sets a flag and the test can go on with the same dialog.
    auto saved = SAAgreementView::exitHandler();
    SAAgreementView::exitHandler() = [&] { exited = true; };
    dialog->cancelButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(exited);
    EXPECT_FALSE(defaults->boolForKey("isFirstLogin")) << "a refusal stores nothing";
    // The replacement refers to the local variable "exited", so it must not stay in place after
    // this test returns.
    SAAgreementView::exitHandler() = saved;

    std::vector<NSInteger> choices;
    // A second dialog, not attached to the page, takes the link checks. Setting a callback on the
    // page's own dialog would replace the one the page relies on.
    auto probe = NSAlloc<SAAgreementView>();
    probe->initWithFrame(UIScreen::mainScreen()->bounds());
    probe->setClickCallBack([&](NSInteger choice) { choices.push_back(choice); });
    probe->linkTapped("firstPerson://User%20Agreement");
    probe->linkTapped("secondPerson://Privacy");
    probe->linkTapped("https://elsewhere");
    // The scheme of the link picks the choice: firstPerson gives 1, secondPerson gives 2. The
    // third link has neither scheme and adds nothing, so three taps leave two entries.
    EXPECT_EQ(choices, (std::vector<NSInteger>{1, 2}));

    dialog->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(defaults->boolForKey("isFirstLogin"));
    // The two version strings are joined with a star, "3" and "5" giving "3*5". The agreement's
    // version comes first, and swapping them would make a stored value stop matching.
    EXPECT_EQ(defaults->stringForKey("SAAgreementUpdateKey"), "3*5");
    EXPECT_FALSE(dialog->superview());
}

// A link of the consent dialog opens its document in a presented web page, the stored address or else the
// web host's page, and the dialog comes back when the page is closed, since nothing was agreed.
TEST_F(AccountPagesTest, TheDialogsLinksOpenTheirDocumentsAndTheDialogComesBack) {
    // A full copy is kept because the settings are shared by the whole process; it is put back
    // after the last case.
    const SAAppSettings saved = SAAppSettings::shared();
    SAAppSettings settings = saved;
    settings.accountBaseURL = settings.deviceBaseURL = settings.webBaseURL = "https://127.0.0.1:9";
    SAAppSettings::setShared(settings);
    struct Case {
        const char* name;
        const char* link;
        std::string stored, url, title;
    } cases[] = {
        {"agreement", "firstPerson://User%20Agreement", "https://localhost/agreement", "https://localhost/agreement",
         localized("mine_about_item3")},
        {"privacy", "secondPerson://Privacy", "https://localhost/privacy", "https://localhost/privacy",
         localized("mine_about_item4")},
        {"agreement, none stored", "firstPerson://User%20Agreement", "", "https://127.0.0.1:9/privacy/PermissionSpec.html",
         localized("mine_about_item3")},
        {"privacy, none stored", "secondPerson://Privacy", "", "https://127.0.0.1:9/privacy/PrivacyProtocol.html",
         localized("mine_about_item4")},
    };
    auto defaults = NSUserDefaults::standardUserDefaults();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, together with a new page, so that every round starts with the
        // dialog showing.
        defaults->setBool(false, "isFirstLogin");
        // Both keys get the same address, so the tapped link decides the case, and the expected
        // title tells which of the two documents was opened.
        defaults->setObject(PlistValue(c.stored), "agreementLink");
        defaults->setObject(PlistValue(c.stored), "privacyLink");
        auto page = loginPage();
        auto dialog = page->agreementView();
        ASSERT_TRUE(dialog && dialog->superview());
        dialog->linkTapped(c.link);
        // Lets the presentation finish; the presented controller is looked up right after.
        loop->advance(1);
        auto navigation = std::dynamic_pointer_cast<UINavigationController>(page->presentedViewController());
        ASSERT_TRUE(navigation);
        // The web page is not presented bare: it is the first page of a navigation controller, so
        // it has to be taken out of that before its address and title can be read.
        auto web = std::dynamic_pointer_cast<SAWKWebViewController>(navigation->viewControllers().front());
        ASSERT_TRUE(web);
        EXPECT_EQ(web->url(), c.url);
        EXPECT_EQ(web->pageTitle(), c.title);
        EXPECT_FALSE(dialog->superview()) << "the dialog steps aside while the document is read";
        page->dismissViewControllerAnimated(false);
        loop->advance(1);
        auto again = page->agreementView();
        ASSERT_TRUE(again);
        // The page builds a new dialog on return instead of putting the old one back, so a pointer
        // kept from before the link was tapped is stale.
        EXPECT_NE(again, dialog);
        EXPECT_TRUE(again->superview()) << "nothing was agreed: the dialog shows again";
        EXPECT_FALSE(defaults->boolForKey("isFirstLogin"));
        // Empties the window before the next case. The dialog is taken off by its own call and not
        // left to go with the page.
        window->setRootViewController(nullptr);
        again->removeFromSuperview();
        loop->advance(1);
    }
    SAAppSettings::setShared(saved);
}

TEST_F(AccountPagesTest, TheConsentRowToggles) {
    auto row = NSAlloc<SAAgreementSureView>();
    row->initWithFrame(CGRectMake(20, 200, 320, 30), localized("i_had_read_rule_all_tip"),
                       {localized("Login_User_Services_Agreement"), localized("Login_Privacy_Agreement")},
                       {"login_agree_normal", "login_agree_select"});
    // The row needs a window and a finished layout here, because the taps below go through the
    // input and must land on the box's place on screen.
    window->addSubview(row);
    window->layoutIfNeeded();
    EXPECT_FALSE(row->isSelect());
    // The 30 points passed in are a minimum: the row reports the height its text needs, which may
    // be more.
    EXPECT_GE(row->viewHeight(), 30);
    int toggles = 0;
    // The block runs on ticking and on unticking alike, so the two taps count 2. It receives the
    // box itself, known by its tag 400.
    row->setAgreementDidClickBlock([&](const UIButton::Ptr& box) {
        ++toggles;
        EXPECT_EQ(box->tag(), 400);
    });
    input->tap(row->checkButton());
    EXPECT_TRUE(row->isSelect());
    input->tap(row->checkButton());
    EXPECT_FALSE(row->isSelect());
    EXPECT_EQ(toggles, 2);
    row->removeFromSuperview();
}

TEST_F(AccountPagesTest, TheEntryPageNextRule) {
    struct Step {
        std::string typed;
        bool tick;
        bool enabled;
    };
    auto codeLogin = NSNew<SALoginOrRegisterVC>();
    // The type is given before the page is shown, here and for the two pages below, because it
    // decides the title, the consent row and the tips. 0 is the code login, 1 the password reset,
    // 5 the binding of a social account.
    codeLogin->setType(0);
    show(codeLogin);
    EXPECT_EQ(codeLogin->nameLab()->text(), localized("Login_Phone_Login_Regist"));
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-entry-code-login.png");
    // Twelve digits go in and the last one is cut. The number is then complete, so the tick alone
    // keeps the next button disabled.
    type(codeLogin->tellField(), "138123456789");
    EXPECT_EQ(codeLogin->tellField()->text(), "13812345678") << "cut to 11";
    EXPECT_FALSE(codeLogin->nextBtn()->isEnabled()) << "no tick";
    // Ticking updates the button by itself, with no further edit of the number.
    codeLogin->agreeSureView()->toggle();
    EXPECT_TRUE(codeLogin->nextBtn()->isEnabled());

    auto reset = NSNew<SALoginOrRegisterVC>();
    reset->setType(1);
    show(reset);
    EXPECT_FALSE(reset->agreeSureView());
    // Eleven digits are enough to enable the button, but this is no valid phone number. Its form
    // is checked at the press, which is why the message comes there and not while typing.
    type(reset->tellField(), "12345678901");
    EXPECT_TRUE(reset->nextBtn()->isEnabled()) << "a reset needs no tick";
    reset->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(hudText(), localized("Login_Invalid_Phone_Please_reEnter"));
    reset->changeButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(reset->isMailMode());
    // Changing between phone and e-mail drops what was typed, since the one is no use as the
    // other, and with it the button's enabled state.
    EXPECT_EQ(reset->tellField()->text(), "");
    EXPECT_FALSE(reset->nextBtn()->isEnabled());
    EXPECT_TRUE(reset->eightSixLabel()->isHidden());
    EXPECT_EQ(reset->nameLab()->text(), localized("Login_Find_pwd_emil"));
    window->layoutIfNeeded();
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-entry-reset-mail.png");
    type(reset->tellField(), "x");
    reset->tellField()->deleteBackward();
    // The field is empty again at this point and the button is still enabled, so in e-mail mode an
    // enabled button says nothing about the address. The press has to check it.
    EXPECT_TRUE(reset->nextBtn()->isEnabled()) << "e-mail mode: enabled after any edit";
    // Needed because the message about the phone number may still be up from the press before.
    SVProgressHUD::resetForTesting();
    reset->nextBtn()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(hudText(), localized("login_Invalid_Mail_Please_reEnter"));

    auto binding = NSNew<SALoginOrRegisterVC>();
    binding->setType(5);
    binding->setThirdType("QQ");
    show(binding);
    // The tips name the social service given by setThirdType(), so it is set before the page is
    // shown, like the type.
    EXPECT_EQ(binding->tipsLab()->text(), localized("Login_Phone_Auto_Regist_Bin_QQ"));
    EXPECT_EQ(binding->nextBtnTopCons(), 70);
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-entry-binding.png");
}

TEST_F(AccountPagesTest, TheSetPasswordRules) {
    auto reset = NSNew<SASetPasswordVC>();
    // Type 1 is the reset and type 0, further down, the registration. The reset is also given the
    // account and the confirmation value, which the registration goes without.
    reset->setType(1);
    reset->setTellStr("13812345678");
    reset->setAuthCode("confirmation");
    show(reset);
    EXPECT_EQ(reset->nameLab()->text(), localized("Login_ReSet_PWD"));
    EXPECT_FALSE(reset->againPwdField()->isHidden());
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-set-password-reset.png");
    type(reset->pwdField(), "Abcdef1");
    type(reset->againPwdField(), "Abcdef12");
    EXPECT_FALSE(reset->sureBtn()->isEnabled()) << "7 characters";
    // The eighth character enables the button; 8 is the shortest length it accepts.
    type(reset->pwdField(), "2");
    EXPECT_TRUE(reset->sureBtn()->isEnabled());
    // The inserted piece is judged and not the whole result. "Abcdef12" with these two characters
    // behind it would be mixed text, yet the insertion is refused because it is Chinese
    // throughout.
    type(reset->pwdField(), "中文");
    EXPECT_EQ(reset->pwdField()->text(), "Abcdef12") << "Chinese only is refused";
    type(reset->pwdField(), "中a");
    EXPECT_EQ(reset->pwdField()->text(), "Abcdef12中a") << "mixed is accepted";
    reset->pwdField()->deleteBackward();
    reset->pwdField()->deleteBackward();
    // A paste of 25 cuts to 20, and the button follows the cut text at once.
    reset->pwdField()->setText("");
    type(reset->pwdField(), "Abcdefghijklmnopqrst12345");
    // The letters "A" to "t" are 20 characters, so the cut falls exactly before the digits and
    // drops all 5 of them.
    EXPECT_EQ(reset->pwdField()->text(), "Abcdefghijklmnopqrst");
    // The repeat field still holds "Abcdef12", so the two differ and the button is enabled all the
    // same. It follows the length; whether the passwords match is checked at the press.
    EXPECT_TRUE(reset->sureBtn()->isEnabled());

    reset->pwdField()->setText("Abcdef12");
    reset->againPwdField()->setText("Abcdef13");
    // The texts were set directly and the action is called directly, which passes by the typing
    // rules and the button's state and tests the checks of the press alone.
    reset->sureClick(reset->sureBtn());
    EXPECT_EQ(hudText(), localized("Login_The_Two_Passwords_Entered_Inconsistent"));
    // Both are 8 characters and equal in both fields, so they get past the length and the
    // comparison. The first has lower-case letters only, the second adds a digit, and neither has
    // an upper-case letter.
    for (const char* weak : {"abcdefgh", "abcdefg1"}) {
        SVProgressHUD::resetForTesting();
        reset->pwdField()->setText(weak);
        reset->againPwdField()->setText(weak);
        reset->sureClick(reset->sureBtn());
        EXPECT_EQ(hudText(), localized("Login_Password_Rules")) << weak;
    }

    // A registration without an account and a verification value sends nothing.
    auto registration = NSNew<SASetPasswordVC>();
    registration->setType(0);
    show(registration);
    // A registration asks for the password once, so there is no second text to compare.
    EXPECT_TRUE(registration->againPwdField()->isHidden());
    EXPECT_EQ(registration->nameLab()->text(), localized("Login_Set_PWD"));
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-set-password-register.png");
    type(registration->pwdField(), "Abcdefg1");
    EXPECT_TRUE(registration->sureBtn()->isEnabled());
    SVProgressHUD::resetForTesting();
    registration->sureClick(registration->sureBtn());
    EXPECT_EQ(hudText(), localized("Login_Verify_Account_First"));
}

TEST_F(AccountPagesTest, BackFromSetPasswordGoesToTheEntryPage) {
    auto login = loginPage();
    auto navigation = login->navigationController();
    auto entry = NSNew<SALoginOrRegisterVC>();
    // Stands for the page where the code is entered; a plain controller is enough, since it is
    // there to be skipped.
    auto code = NSNew<UIViewController>();
    auto set = NSNew<SASetPasswordVC>();
    navigation->pushViewController(entry, false);
    navigation->pushViewController(code, false);
    navigation->pushViewController(set, false);
    loop->runUntilIdle();
    // The stack is login, entry, code, set. Going back one step would land on the code page, so
    // back() has to look for the entry page and pop two.
    set->back();
    loop->runUntilIdle();
    EXPECT_EQ(navigation->topViewController(), entry);
}

}  // namespace

namespace {

// The centre of the first character of the name inside the text view, in the view's coordinates.
CGPoint pointOfText(const UITextView& view, const std::string& name) {
    const NSAttributedString& text = view.attributedText();
    // The name has to occur in the view's text exactly as localized, and the first place where it
    // occurs is used.
    NSRange range = NSString::rangeOfString(text.string(), name);
    UIEdgeInsets inset = view.textContainerInset();
    NSTextLayout::Container container;
    // The layout is done again with the width the view leaves for text, so that lines break at the
    // same places. A view 300 wide with side insets of 10 and a padding of 5 leaves 300 - 10 - 10
    // - 10 = 270.
    container.size = {view.bounds().size.width - inset.left - inset.right - 2 * view.lineFragmentPadding(), 0};
    NSTextLayout layout(text, container);
    CGRect box = layout.rectForCharacterAtIndex(range.location + 1);
    // The box is measured from the corner of the text area, so the inset and the padding taken off
    // above are added back to get a point in the view.
    return {CGRectGetMidX(box) + inset.left + view.lineFragmentPadding(), CGRectGetMidY(box) + inset.top};
}

TEST_F(AccountPagesTest, OnlyTheLinkedNamesOfTheDialogReact) {
    auto dialog = NSAlloc<SAAgreementView>();
    dialog->initWithFrame(UIScreen::mainScreen()->bounds());
    std::vector<NSInteger> choices;
    dialog->setClickCallBack([&](NSInteger choice) { choices.push_back(choice); });
    window->addSubview(dialog);
    window->layoutIfNeeded();
    auto text = dialog->linkTextView();
    const auto tapAt = [&](const std::string& name) {
        // The input taps in window coordinates while pointOfText() answers in those of the text
        // view, hence the conversion.
        input->tap(text->convertPointToView(pointOfText(*text, name), window));
        loop->advance(0.5);
    };
    tapAt(localized("Login_User_Services_Agreement"));
    tapAt(localized("Login_Privacy_Policy"));
    const std::string plain = localized("Login_Tap_The_Privacy_Agreement");
    // The first 3 characters of the ordinary sentence give a place inside the same text view that
    // carries no link.
    tapAt(NSString::substringToIndex(plain, 3));
    EXPECT_EQ(choices, (std::vector<NSInteger>{1, 2})) << "ordinary text does nothing";
    dialog->removeFromSuperview();
}

}  // namespace

namespace {

// Without a WeChat app to take the request the WeChat button's spinner ends with the failure text.
TEST_F(AccountPagesTest, AWeChatSignInThatReachesNoWeChatSaysItFailed) {
    // The reset goes first so that the registration and the flags below are not wiped by it.
    WXApi::resetForTesting();
    WXApi::registerApp(SAThridSdkConfig::wxAppId(), SAThridSdkConfig::UNIVERSAL_LINK());
    WXApi::setWeChatAppPresent(false);
    // The two switches differ: this one keeps the WeChat button on the page, while the one above
    // removes the app that would take the request. Together they give a button that can be pressed
    // and a request nobody answers.
    WXApi::setWXAppInstalledForTesting(true);
    auto page = loginPage();
    // Without the tick the press would end at the agreement message and never come to WeChat.
    page->agreeSureView()->toggle();
    ASSERT_TRUE(page->agreeSureView()->isSelect());
    page->wechatButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    EXPECT_EQ(hudText(), localized("Login_WeChat_Login_Failed"));
    // The waiting state has to end with the failure; left on, the next return to the foreground
    // would report a failure again.
    EXPECT_FALSE(WXApiManager::sharedManager()->isAuthing());
    WXApi::resetForTesting();
    WXApiManager::resetForTesting();
}

TEST_F(AccountPagesTest, BackFromWeChatWithoutAnAnswerTheLoginFailedTextShows) {
    auto page = loginPage();
    auto manager = WXApiManager::sharedManager();
    // Sets the state of a login under way without sending a request, so that no answer can come
    // and the timeout decides.
    manager->setIsAuthing(true);
    page->HSAppWillEnterForeground();
    loop->advance(0.4);
    EXPECT_TRUE(manager->isAuthing()) << "a real answer may still come within 0.5 s";
    // Completes the 0.5 s: 0.4 + 0.1. The failure falls on that moment and not before.
    loop->advance(0.1);
    EXPECT_FALSE(manager->isAuthing());
    EXPECT_EQ(hudText(), localized("Login_WeChat_Login_Failed"));

    SVProgressHUD::resetForTesting();
    // The flag is already off from the first half, so this return to the foreground starts no wait
    // and the full 0.5 s passes in silence.
    page->HSAppWillEnterForeground();
    loop->advance(0.5);
    EXPECT_EQ(hudText(), "") << "nothing under way, nothing shown";
    WXApiManager::resetForTesting();
}

}  // namespace

namespace {

// The login page with a long remembered account, on the narrow, the common and the wide phone: every text whole.
class LoginTextFitTest : public AccountPagesTest, public testing::WithParamInterface<CGSize> {
protected:
    void SetUp() override {
        // The size is set before the base fixture makes its window, which would otherwise be laid
        // out for the screen of the test before.
        UIScreen::mainScreen()->setPortraitSize(GetParam());
        AccountPagesTest::SetUp();
    }
    void TearDown() override {
        AccountPagesTest::TearDown();
        // Back to the usual size, after the base has let go of its window, so that tests with
        // fixed positions do not run on the last width tried.
        UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
    }
};

TEST_P(LoginTextFitTest, TheRememberedAccountAndTheEntries) {
    NSUserDefaults::standardUserDefaults()->setObject(PlistValue(NSArray{PlistValue("demo@nimbrava.local")}), "usrIdList");
    auto page = loginPage();
    // Guards the check below: with an empty field it would pass without ever measuring the long
    // account.
    ASSERT_TRUE(page->isUserDefault());
    loop->advance(1);
    const auto faults = NimbravaTest::textFaults(window);
    EXPECT_TRUE(faults.empty()) << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
}

TEST_P(LoginTextFitTest, TheEmptyAccountFieldsPlaceholderIsWhole) {
    auto page = loginPage();
    ASSERT_FALSE(page->isUserDefault());
    // A placeholder shows only while its field is empty, so both conditions are settled before it
    // is measured.
    ASSERT_EQ(page->tellField()->text(), "");
    loop->advance(1);
    const auto faults = NimbravaTest::placeholderFaults(window);
    EXPECT_TRUE(faults.empty()) << GetParam().width << " points:\n" << NimbravaTest::describe(faults);
    // The text must also be the full localized one; a shortened placeholder would fit and hide the
    // problem.
    EXPECT_EQ(page->tellField()->placeholder(), NSLocalizedString("Login_Input_Phone_email", ""));
}

// Each test of the class runs once for each size in the shared list, so a size added there is
// covered here too.
INSTANTIATE_TEST_SUITE_P(Widths, LoginTextFitTest, NimbravaTest::phoneSizes(), NimbravaTest::phoneSizeName);

}  // namespace
