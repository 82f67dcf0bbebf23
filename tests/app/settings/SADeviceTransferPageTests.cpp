// The number page of a device transfer: its frames on two screens, the typing limit and a Chinese input
// method's composition, Next's checks (the own number, an account without a phone, the confirmation and its
// cancel, the code page's members), and the contact card: the permission, the picker and a picked number.
#include <gtest/gtest.h>

#include "Contacts/CNContactPickerViewController.h"
#include "Contacts/CNContactStore.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSString.h"
#include "TransferPageTestSupport.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "account/SAUserInfoModel.h"
#include "common/alerts/SAAlertView.h"
#include "home/SAChannelModel.h"
#include "home/scene/SASceneReply.h"
#include "network/SAUserInfo.h"
#include "settings/transfer/SADeviceTransferCodeViewController.h"
#include "settings/transfer/SADeviceTransferViewController.h"

namespace {

using namespace SettingsTest;

// Drives the page that takes the receiver's number on a live navigation stack and window, with
// canned contacts and a canned permission behind it. A test calls open() to push a fresh page,
// acts on it by typing, tapping the card or calling Next's action, lets settle() run, and then
// reads the outcome from the text field, the alert in the window, the HUD text or the top view
// controller. The contact store, keyboard language and screen size outlive a single page, so a
// change to them has to be put back, in TearDown or at the end of the test.
const char* const kTransferOwnPhone = "13800138000";

// Walks the view tree depth first, a parent's text before its children's. Empty labels are
// skipped, but visibility is not checked, so a hidden label's text is collected too.
void collectTransferTexts(const UIView::Ptr& view, std::vector<std::string>& texts) {
    if (auto label = std::dynamic_pointer_cast<UILabel>(view); label && !label->text().empty()) texts.push_back(label->text());
    for (const auto& child : view->subviews()) collectTransferTexts(child, texts);
}

class SADeviceTransferPageTest : public TransferPageTest {
protected:
    void SetUp() override {
        TransferPageTest::SetUp();
        ownPhone(kTransferOwnPhone);
        CNContactStore::resetAuthorizationForTesting();
        // Three contacts with three numbers in total: two for the first, none for the second, one
        // for the third. The picker test counts its rows from this. The bytes C2 A0 are a no-break
        // space, so stripping ASCII spaces alone would not pass. The literal is split after them
        // because a hex escape would otherwise swallow the digits that follow.
        CNContactStore::setContactsForTesting(
            {CNContact::contactWithGivenName("Wei", "Zhang",
                                             {{"_$!<Mobile>!$_", CNPhoneNumber::phoneNumberWithStringValue("139 1234 5678")},
                                              {"_$!<Work>!$_", CNPhoneNumber::phoneNumberWithStringValue("+86\xC2\xA0" "139 8765 4321")}}),
             CNContact::contactWithGivenName("Ada", "Lovelace"),
             CNContact::contactWithGivenName("Li", "", {{"_$!<Home>!$_", CNPhoneNumber::phoneNumberWithStringValue("13700001111")}})});
    }
    // Order matters: the picker and alerts go first, while navigation and window still exist, then
    // the page is released and background work drained, so that a late permission answer cannot
    // meet a store that is already reset. The base fixture is torn down last.
    void TearDown() override {
        if (navigation && navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        for (const auto& subview : window->subviews())
            if (std::dynamic_pointer_cast<SAAlertView>(subview)) subview->removeFromSuperview();
        UIKeyboard::setCurrentInputModeLanguage("en-US");
        page.reset();
        NSDispatchWaitForBackgroundWork();
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setContactsForTesting({});
        TransferPageTest::TearDown();
    }
    // Each call replaces page, so the accessors below speak of the newest one. The camera and the
    // cloud flag are set before push, so the page has them when it comes on the stack.
    void open(bool transCloud = true) {
        page = NSNew<SADeviceTransferViewController>();
        page->setChannelModel(camera());
        page->setTransCloud(transCloud);
        push(page);
    }
    // Looks only at the window's direct subviews and keeps the last match, which is the topmost
    // alert. Null means none is shown.
    SAAlertView::Ptr shownAlert() const {
        SAAlertView::Ptr alert;
        for (const auto& subview : window->subviews())
            if (auto found = std::dynamic_pointer_cast<SAAlertView>(subview)) alert = found;
        return alert;
    }
    static std::vector<std::string> textsOf(const UIView::Ptr& view) {
        std::vector<std::string> texts;
        collectTransferTexts(view, texts);
        return texts;
    }
    // Compares whole label texts; a label that merely contains the text does not count.
    static bool holds(const std::vector<std::string>& texts, const std::string& text) {
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
    // The index counts buttons from 0 and is added to the first button's tag; in the transfer
    // confirmation 0 is cancel and 1 is sure. The handler is called directly, without a touch.
    void press(const SAAlertView::Ptr& alert, NSInteger index) {
        alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + index)));
        settle();
    }
    // Null both when nothing is presented and when the presented controller is something else, so
    // it also serves to check that the picker is gone.
    CNContactPickerViewController::Ptr picker() const {
        return std::dynamic_pointer_cast<CNContactPickerViewController>(navigation->presentedViewController());
    }
    // The card tapped and whatever the permission answers handed back.
    void tapCard() {
        // The background wait comes before settle(), so that anything it hands to the run loop is
        // already queued when the loop runs.
        page->oneTap();
        NSDispatchWaitForBackgroundWork();
        settle();
    }
    std::string field() const { return page->iphoneTextField()->text(); }

    SADeviceTransferViewController::Ptr page;
};

TEST_F(SADeviceTransferPageTest, TheFramesFollowTheDesignUnitOnEachScreen) {
    for (const CGSize size : {CGSizeMake(375, 667), CGSizeMake(414, 896)}) {
        SCOPED_TRACE(size.width);
        // Set before the page is made, because the expected frames are worked out from this size.
        UIScreen::mainScreen()->setPortraitSize(size);
        open();
        window->layoutIfNeeded();
        // One design unit is 1/750 of the shorter side: 0.5 points at 375 and 0.552 at 414.
        const CGFloat u = std::min(size.width, size.height) / 750, V = page->view()->bounds().size.width;
        const CGFloat top = SASceneReply::barsHeight();
        // Expected frames, with the vertical ones counted from below the bars. At 375 points the
        // field runs from 15 to 327 and the clear button from 327 to 375, so the two meet without
        // overlapping. The next button is 327 by 44 points there, 24 from the left.
        const struct Frame {
            const char* name;
            CGRect frame, expected;
        } frames[] = {
            {"card", page->cardView()->frame(), CGRectMake(0, top + 20 * u, V, 120 * u)},
            {"tip", page->tipLabel()->frame(), CGRectMake(30 * u, top + 150 * u, V, 44 * u)},
            {"strip", page->inputStrip()->frame(), CGRectMake(0, top + 204 * u, V, 96 * u)},
            {"field", page->iphoneTextField()->frame(), CGRectMake(30 * u, 0, V - 126 * u, 96 * u)},
            {"clear", page->clearButton()->frame(), CGRectMake(V - 96 * u, 0, 96 * u, 96 * u)},
            {"next", page->nextButton()->frame(), CGRectMake(48 * u, top + 340 * u, V - 96 * u, 88 * u)},
        };
        for (const auto& f : frames) {
            SCOPED_TRACE(f.name);
            EXPECT_NEAR(f.frame.origin.x, f.expected.origin.x, 1e-6);
            EXPECT_NEAR(f.frame.origin.y, f.expected.origin.y, 1e-6);
            EXPECT_NEAR(f.frame.size.width, f.expected.size.width, 1e-6);
            EXPECT_NEAR(f.frame.size.height, f.expected.size.height, 1e-6);
        }
        // Inside the card: the avatar, its title beside it and the hint at the right.
        const auto& inCard = page->cardView()->subviews();
        // The parts are compared by position, so this also fixes the order in which the card adds
        // its subviews.
        ASSERT_EQ(inCard.size(), 3u);
        // The widths 158 and 200 are plain points and do not scale with u. The hint still ends 60
        // units before the right edge: at 375 points it runs from 145 to 345.
        const CGRect parts[] = {CGRectMake(30 * u, 20 * u, 80 * u, 80 * u), CGRectMake(130 * u, 38 * u, 158, 44 * u),
                                CGRectMake(V - 60 * u - 200, 40 * u, 200, 40 * u)};
        for (size_t i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            const CGRect frame = inCard[i]->frame();
            EXPECT_NEAR(frame.origin.x, parts[i].origin.x, 1e-6);
            EXPECT_NEAR(frame.origin.y, parts[i].origin.y, 1e-6);
            EXPECT_NEAR(frame.size.width, parts[i].size.width, 1e-6);
            EXPECT_NEAR(frame.size.height, parts[i].size.height, 1e-6);
        }
        // Half of the button's 88 units, which makes its ends full half circles.
        EXPECT_NEAR(page->nextButton()->layer()->cornerRadius(), 44 * u, 1e-9);
        EXPECT_EQ(page->title(), localized("mine_transfer_title"));
        EXPECT_EQ(page->iphoneTextField()->keyboardType(), UIKeyboardTypeNumberPad);
        const auto texts = textsOf(page->view());
        for (const char* key : {"tvm_iphone_people", "tvm_mail_select", "mine_transfer_tips3"})
            EXPECT_TRUE(holds(texts, localized(key))) << key;
        // The stack is emptied so that the next size starts with a new page and not on top of this
        // one.
        navigation->setViewControllers({}, false);
        settle();
    }
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
}

TEST_F(SADeviceTransferPageTest, TypingStopsAtElevenUnlessAChineseInputMethodIsComposing) {
    open();
    page->iphoneTextField()->becomeFirstResponder();
    // Keyboard text goes to the first responder, hence the call before it. Twelve digits go in and
    // the last one, the 9, is dropped.
    ASSERT_TRUE(UIKeyboard::typeText("139123456789"));
    EXPECT_EQ(field(), "13912345678") << "the twelfth digit is cut";
    // Only the Chinese language puts the limit off during composition. Japanese also composes
    // marked text, yet it is cut like English.
    const struct Case {
        const char* language;
        bool cutWhileComposing;
    } cases[] = {{"zh-Hans", false}, {"en-US", true}, {"ja-JP", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UIKeyboard::setCurrentInputModeLanguage(c.language);
        // Ten digits plus the two marked letters make twelve characters: one over the limit, so
        // the cases give 12 when the cut waits and 11 when it does not.
        page->iphoneTextField()->setText("1391234567");
        page->iphoneTextField()->setMarkedText("ab", NSMakeRange(2, 0));
        EXPECT_EQ(NSString::length(field()), c.cutWhileComposing ? 11u : 12u);
        // The language stays as it was and only the composition ends. The limit then works for
        // zh-Hans too, which shows that the exemption hangs on marked text and not on the language
        // alone.
        page->iphoneTextField()->unmarkText();
        ASSERT_TRUE(UIKeyboard::typeText("9"));
        EXPECT_EQ(NSString::length(field()), 11u) << "the next change applies the limit";
    }
}

TEST_F(SADeviceTransferPageTest, NextConfirmsAValidNumberAndOpensTheCodePageWithItsMembers) {
    open(true);
    page->iphoneTextField()->setText("13912345678");
    page->addButtonClick();
    settle();
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    const auto texts = textsOf(alert);
    // The alert names the account's own phone, not the typed number, since the code is sent to the
    // side that gives the camera away.
    EXPECT_TRUE(holds(texts, localized("trans_send_code") + kTransferOwnPhone)) << "the own phone after the text";
    auto cancel = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag));
    auto sure = std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag + 1));
    ASSERT_TRUE(cancel && sure);
    EXPECT_EQ(cancel->titleForState(UIControlStateNormal), localized("cancel"));
    EXPECT_EQ(sure->titleForState(UIControlStateNormal), localized("sure"));
    picture("settings-transfer-alert.png");
    press(alert, 0);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(field(), "13912345678") << "cancel changes nothing";

    page->addButtonClick();
    settle();
    alert = shownAlert();
    ASSERT_TRUE(alert);
    cloud().reset();
    press(alert, 1);
    auto code = std::dynamic_pointer_cast<SADeviceTransferCodeViewController>(navigation->topViewController());
    ASSERT_TRUE(code);
    // The two numbers are easy to swap: upMobilePhone is the receiver typed here, mobilePhone the
    // account's own.
    EXPECT_EQ(code->upMobilePhone, "13912345678");
    EXPECT_EQ(code->mobilePhone, kTransferOwnPhone);
    EXPECT_TRUE(code->transCloud);
    EXPECT_EQ(code->channelModel, page->channelModel());
    // The code page asks for a code as it opens, so that request has to finish before the fixture
    // is torn down.
    ASSERT_TRUE(idle());
    loop->runUntilIdle();
}

TEST_F(SADeviceTransferPageTest, AnAccountWithoutAPhoneIsToldSoBeforeAnythingIsSent) {
    ownPhone("");
    open();
    // A valid, an empty and a too short number all get the same message, so the account's phone is
    // checked before the typed number.
    for (const char* typed : {"13912345678", "", "1234"}) {
        SCOPED_TRACE(typed);
        cloud().reset();
        page->iphoneTextField()->setText(typed);
        page->addButtonClick();
        // A short wait here, so that the HUD is read while it still shows; the longer one at the
        // end of the pass keeps its text from reaching the next case.
        settle(0.1);
        EXPECT_EQ(hudText(), localized("mine_transfer_no_phone"));
        EXPECT_FALSE(shownAlert()) << "no confirmation of a code that cannot be sent";
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_EQ(cloud().requests().count(), 0u);
        settle(3);
    }
}

TEST_F(SADeviceTransferPageTest, APickedNumberComesWithoutBlanksAndWithoutTheLimit) {
    CNContactStore::setAuthorizationStatusForTesting(CNAuthorizationStatusAuthorized);
    open();
    // Text already in the field shows that a pick replaces it and does not append.
    page->iphoneTextField()->setText("1");
    // The second number comes out at fourteen characters, +86 and eleven digits, and must stay
    // whole although typing stops at eleven.
    const struct Case {
        const char* shown;
        const char* filled;
    } cases[] = {{"139 1234 5678", "13912345678"}, {"+86\xC2\xA0" "139 8765 4321", "+8613987654321"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filled);
        tapCard();
        auto shown = picker();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->modalPresentationStyle(), UIModalPresentationFullScreen);
        EXPECT_EQ(shown->displayedPropertyKeys(), std::vector<CNKeyDescriptor>{CNContactPhoneNumbersKey});
        EXPECT_EQ(shown->rows().size(), 3u) << "one row a number; a contact without one is left out";
        // Wrapped in std::string because comparing two char pointers would compare addresses.
        if (c.filled == std::string("13912345678")) picture("settings-transfer-picker.png");
        ASSERT_TRUE(shown->pickPhoneNumberForTesting(c.shown));
        settle();
        EXPECT_FALSE(picker()) << "dismissed";
        EXPECT_EQ(field(), c.filled);
    }
    EXPECT_EQ(CNContactStore::promptCountForTesting(), 0) << "granted already: no prompt";
    // The picker's cancel leaves the number as it was.
    tapCard();
    ASSERT_TRUE(picker());
    picker()->cancelForTesting();
    settle();
    EXPECT_FALSE(picker());
    EXPECT_EQ(field(), "+8613987654321");
}

TEST_F(SADeviceTransferPageTest, ThePickerWaitsForThePermissionAndARefusalOpensNone) {
    // The refused and restricted rows carry a prompt answer of true on purpose: with no prompt
    // shown, that answer must not open the picker. The settings alert belongs to a refusal that
    // stood before the tap; one given just now in the prompt brings neither picker nor alert.
    const struct Case {
        const char* name;
        CNAuthorizationStatus status;
        bool promptGrants;
        bool picker;
        int prompts;
        bool settingsAlert;
    } cases[] = {{"asked and granted", CNAuthorizationStatusNotDetermined, true, true, 1, false},
                 {"asked and refused", CNAuthorizationStatusNotDetermined, false, false, 1, false},
                 {"refused before", CNAuthorizationStatusDenied, true, false, 0, true},
                 {"restricted", CNAuthorizationStatusRestricted, true, false, 0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The reset comes first, so that the prompt count covers this case alone and does not wipe
        // the status and answer set next.
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setAuthorizationStatusForTesting(c.status);
        CNContactStore::setPromptAnswerForTesting(c.promptGrants);
        open();
        tapCard();
        EXPECT_EQ(bool(picker()), c.picker);
        EXPECT_EQ(CNContactStore::promptCountForTesting(), c.prompts);
        auto alert = shownAlert();
        EXPECT_EQ(bool(alert), c.settingsAlert);
        if (alert) {
            EXPECT_TRUE(holds(textsOf(alert), localized("tvm_cannot_use_mail")));
            // The alert hangs in the window, not in the page, so emptying the stack would leave it
            // there for the next case to find.
            alert->removeFromSuperview();
        }
        if (picker()) picker()->cancelForTesting();
        settle();
        // No case picks a number, so the new page's field is still empty, also after the picker
        // was opened and cancelled.
        EXPECT_EQ(field(), "");
        navigation->setViewControllers({}, false);
        settle();
    }
}

}  // namespace
