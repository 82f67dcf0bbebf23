// Sharing by phone number against the local service: the layout, the typing limit and a Chinese input
// method's composition, the checks in their order, the confirmation, each reply code, the return to the share
// list that then shows the new share, and the contacts: the permission, the picker and a picked number.

#include <gtest/gtest.h>

#include "Contacts/CNContactPickerViewController.h"
#include "Contacts/CNContactStore.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIKeyboard.h"
#include "UIKit/UIScreen.h"
#include "account/SAUserInfoModel.h"
#include "network/SAUserInfo.h"
#include "share/SAAddShareViewController.h"
#include "share/SASharePersonTableCell.h"
#include "share/SAShareUnits.h"
#include "app/share/persons/SharePersonsTestSupport.h"

using namespace SharePersonsTest;

namespace {

// Well formed, with eleven digits, so typing it gets past the format check and reaches the refusal
// of one's own number. SetUp installs it as the signed-in user's phone.
const char* const kOwnPhone = "13800138000";

// Expected frames go through the same conversion as the share pages, evaluated after a test has
// set the screen size, so one set of expressions serves both screens.
CGFloat u(CGFloat value) { return shareUnit(value); }

// An existing share with just the number and state filled in; the other fields keep their
// defaults.
SASharePersonModel::Ptr listed(const std::string& account, const std::string& state) {
    auto model = NSNew<SASharePersonModel>();
    model->account = account;
    model->shareStatus = state;
    return model;
}

// Mixes true and false so that a flag lost or swapped on the way to the service shows up. The
// success test reads alarmMsg back from the reloaded list as proof that this choice arrived.
const NSDictionary kChosen{{"view", true},  {"voice", true},        {"localRecord", false},
                           {"ptz", false},  {"cloudRecord", false}, {"alarmMsg", true}};

// Drives the page the way a user would: open or push builds it, type fills the field, share runs
// the local checks, and pressAlert(1) confirms and sends. A refused check ends in a HUD text with
// no alert, so tests look at hudText after share and at the requests after the confirmation.
class AddShareTest : public SharePersonsPageTest {
protected:
    void SetUp() override {
        SharePersonsPageTest::SetUp();
        auto model = NSNew<SAUserInfoModel>();
        model->phone = kOwnPhone;
        // This lives in the shared SAUserInfo object, not in the page, and is in place before any
        // test opens a page.
        SAUserInfo::userInfo()->setUserInfoModel(model);
        CNContactStore::resetAuthorizationForTesting();
        // Two numbers under one contact and none under the other make the picker's row count
        // meaningful: two rows, although there are also two contacts. One number has only spaces
        // to lose; the other also carries a country prefix and hyphens.
        CNContactStore::setContactsForTesting(
            {CNContact::contactWithGivenName("Wei", "Zhang",
                                             {{"_$!<Mobile>!$_", CNPhoneNumber::phoneNumberWithStringValue("139 1234 5678")},
                                              {"_$!<Work>!$_", CNPhoneNumber::phoneNumberWithStringValue("+86 139-8765-4321")}}),
             CNContact::contactWithGivenName("Ada", "Lovelace")});
        // The block captures this fixture, so the token has to be kept and removed in TearDown; a
        // later post would otherwise reach a destroyed test. The null object accepts the
        // notification from any sender.
        _observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            "SANotificationAddDeviceComplete", nullptr, nullptr, [this](const NSNotification& note) {
                ++completions;
                if (note.object()) ++completionsWithObject;
            });
    }
    // The order matters: the observer goes first so nothing counts into a dying fixture, then a
    // picker left open by a failed test is dismissed. Background work is drained before the
    // contacts are replaced, and the base class comes last because the navigation is still used
    // here.
    void TearDown() override {
        NSNotificationCenter::defaultCenter()->removeObserver(_observer);
        if (navigation && navigation->presentedViewController()) navigation->dismissViewControllerAnimated(false);
        UIKeyboard::setCurrentInputModeLanguage("en-US");
        page.reset();
        NSDispatchWaitForBackgroundWork();
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setContactsForTesting({});
        SharePersonsPageTest::TearDown();
    }
    // The phone page as the permission page pushes it, over a root page.
    void open(std::vector<SASharePersonModel::Ptr> shares = {}) {
        show(NSNew<SABaseViewController>());
        push(std::move(shares));
    }
    // Permission, serial and existing shares are set before the push, so the page has them by the
    // time its view loads. The shares become the numbers it refuses as already shared.
    void push(std::vector<SASharePersonModel::Ptr> shares) {
        page = NSNew<SAAddShareViewController>();
        page->permission = kChosen;
        page->devideSn = camera;
        page->iphoneNumberArray = std::move(shares);
        navigation->pushViewController(page, false);
        window->layoutIfNeeded();
        settle();
    }
    // Writes the field directly instead of going through UIKeyboard::typeText, which the limit
    // test uses to exercise real typing.
    void type(const std::string& number) { page->iphoneTextField()->setText(number); }
    // Calls the button's handler directly. Afterwards there is either a refusal in the HUD or a
    // confirmation alert; nothing is sent until pressAlert(1).
    void share() {
        page->addButtonClick(page->addButton());
        settle(0.1);
    }
    // Null when nothing is presented, and also when what is presented is not the contact picker.
    CNContactPickerViewController::Ptr picker() const {
        return std::dynamic_pointer_cast<CNContactPickerViewController>(navigation->presentedViewController());
    }
    // The contacts panel tapped and whatever the permission answers handed back.
    void tapContacts() {
        // A failed ASSERT leaves only this helper, not the calling test. It is still needed here
        // because the front element is dereferenced next.
        auto tap = page->contactView()->gestureRecognizers();
        ASSERT_EQ(tap.size(), 1u);
        page->oneTap(*tap.front());
        NSDispatchWaitForBackgroundWork();
        settle();
    }
    std::string field() const { return page->iphoneTextField()->text(); }

    SAAddShareViewController::Ptr page;
    // Counts SANotificationAddDeviceComplete. Success tests wait for it to reach 1, while refusals
    // expect it to stay 0.
    int completions = 0;
    // Counts the posts that carry an object; a successful share is expected to post without one.
    int completionsWithObject = 0;

private:
    std::shared_ptr<NSObject> _observer;
};

TEST_F(AddShareTest, TheFramesFollowTheDesignUnitOnEachScreen) {
    for (const CGSize size : {CGSizeMake(375, 667), CGSizeMake(414, 896)}) {
        SCOPED_TRACE(size.width);
        // Must come before open, since the page is laid out for the screen size in force at that
        // time.
        UIScreen::mainScreen()->setPortraitSize(size);
        open();
        EXPECT_EQ(page->title(), localized("tvm_add_share"));
        EXPECT_EQ(hex(page->view()->backgroundColor()), "#F7F7F8");
        const CGFloat V = page->view()->bounds().size.width;
        expectFrame(page->contactView()->frame(), CGRectMake(0, u(20), V, u(120)), "contacts");
        expectFrame(page->iphoneTextField()->superview()->frame(), CGRectMake(0, u(204), V, u(96)), "input panel");
        // The field starts 30 units in and is 126 units narrower than the page, so it ends at V -
        // 96 units, exactly where the clear button begins.
        expectFrame(page->iphoneTextField()->frame(), CGRectMake(u(30), 0, V - u(126), u(96)), "field");
        expectFrame(page->clearButton()->frame(), CGRectMake(V - u(96), 0, u(96), u(96)), "clear");
        expectFrame(page->addButton()->frame(), CGRectMake(u(48), u(340), V - u(96), u(88)), "share");
        // Half of the 88 unit height, which makes the button's ends full semicircles.
        EXPECT_NEAR(page->addButton()->layer()->cornerRadius(), u(44), 1e-9);
        EXPECT_EQ(page->addButton()->titleForState(UIControlStateNormal), localized("tvm_quickly_share"));
        EXPECT_TRUE(page->addButton()->backgroundImageForState(UIControlStateNormal)) << "the gradient";
        EXPECT_EQ(page->iphoneTextField()->placeholder(), localized("tvm_please_white_iphone"));
        EXPECT_EQ(page->iphoneTextField()->keyboardType(), UIKeyboardTypeNumberPad);
        EXPECT_DOUBLE_EQ(page->iphoneTextField()->font()->pointSize(), 16);
        // Inside the panel: the head, its title beside it, the hint at the right with its arrow.
        std::vector<std::string> texts;
        collectTexts(page->view(), texts);
        for (const char* key : {"tvm_iphone_people", "tvm_mail_select", "tvm_share_iphone_number"})
            EXPECT_NE(std::find(texts.begin(), texts.end(), localized(key)), texts.end()) << key;
        for (const auto& child : page->contactView()->subviews()) {
            auto label = std::dynamic_pointer_cast<UILabel>(child);
            if (label && label->text() == localized("tvm_mail_select")) {
                // The right edge stays 60 units from the page's edge while the width is a fixed
                // 200 points, not scaled. Vertically 40 + 40 / 2 = 60 centres it in the 120 unit
                // panel, as 38 + 44 / 2 = 60 does for the title.
                expectFrame(label->frame(), CGRectMake(V - u(60) - 200, u(40), 200, u(40)), "hint");
                EXPECT_EQ(label->textAlignment(), NSTextAlignmentRight);
            }
            if (label && label->text() == localized("tvm_iphone_people"))
                expectFrame(label->frame(), CGRectMake(u(130), u(38), 158, u(44)), "title");
        }
        if (size.width == 375) picture("share-phone-page.png");
        // Drops this page so the next size starts from a newly built one.
        navigation->setViewControllers({}, false);
        settle();
    }
    // The screen is shared by all tests, so the usual size is put back. The checks in the loop are
    // EXPECTs, which do not leave the test early and skip this.
    UIScreen::mainScreen()->setPortraitSize(CGSizeMake(375, 667));
}

TEST_F(AddShareTest, TypingStopsAtElevenUnlessAChineseInputMethodIsComposing) {
    open();
    // Keyboard input goes to the first responder, so without this typeText would have no field to
    // type into.
    page->iphoneTextField()->becomeFirstResponder();
    ASSERT_TRUE(UIKeyboard::typeText("139123456789"));
    EXPECT_EQ(field(), "13912345678") << "the twelfth digit is cut";
    // A pasted text is cut alike.
    page->iphoneTextField()->setText("");
    ASSERT_TRUE(UIKeyboard::typeText("1391234567812345"));
    EXPECT_EQ(field(), "13912345678");
    // Ten digits plus the composed "ab" make 12 characters. With zh-Hans they stay, because
    // cutting would break the composition; with en-US they are cut to 11 at once. After unmarking,
    // typing "9" would make 13 or 12, and both end at 11.
    const struct Case {
        const char* language;
        bool cutWhileComposing;
    } cases[] = {{"zh-Hans", false}, {"en-US", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        UIKeyboard::setCurrentInputModeLanguage(c.language);
        page->iphoneTextField()->setText("1391234567");
        page->iphoneTextField()->setMarkedText("ab", NSMakeRange(2, 0));
        EXPECT_EQ(NSString::length(field()), c.cutWhileComposing ? 11u : 12u);
        page->iphoneTextField()->unmarkText();
        ASSERT_TRUE(UIKeyboard::typeText("9"));
        EXPECT_EQ(NSString::length(field()), 11u) << "the next change applies the limit";
    }
    // The clear button empties the field; a touch elsewhere ends editing.
    page->clearButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_EQ(field(), "");
    ASSERT_TRUE(page->iphoneTextField()->isFirstResponder());
    // Called directly on the page with no touches and no event, as the handler is expected to end
    // editing wherever the touch fell.
    page->touchesBegan({}, nullptr);
    EXPECT_FALSE(page->iphoneTextField()->isFirstResponder());
}

TEST_F(AddShareTest, EachCheckRefusesInItsOrderWithoutSending) {
    // One entry for each of six states: a listed number is refused whatever became of its share,
    // even when it was cancelled.
    open({listed("13911110001", "INIT"), listed("13911110002", "ACCEPT"), listed("13911110003", "IGNORE"),
          listed("13911110004", "SHARE_CANCEL"), listed("13911110005", "SHARED_CANCEL"),
          listed("13911110006", "AUTO_CANCEL")});
    // An empty field is not a valid number either, so its separate text shows that the empty check
    // runs before the format check. "12912345678" has the right length but a wrong prefix, and
    // "+86139-8765" is also eleven characters, so length alone is not enough.
    const struct Case {
        std::string typed;
        const char* text;
    } cases[] = {{"", "shared_count_can_not_empty"},
                 {"1391234567", "tvm_invalid_iphone"},
                 {"12912345678", "tvm_invalid_iphone"},
                 {"+86139-8765", "tvm_invalid_iphone"},
                 {kOwnPhone, "tvm_share_no_me"},
                 {"13911110001", "tvm_share_exist"},
                 {"13911110002", "tvm_share_exist"},
                 {"13911110003", "tvm_share_exist"},
                 {"13911110004", "tvm_share_exist"},
                 {"13911110005", "tvm_share_exist"},
                 {"13911110006", "tvm_share_exist"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the recorded requests, so the count of zero below speaks for this case alone.
        cloud().reset();
        type(c.typed);
        share();
        EXPECT_EQ(hudText(), localized(c.text));
        EXPECT_FALSE(shownAlert()) << "no confirmation";
        EXPECT_EQ(field(), c.typed) << "kept to be corrected";
        EXPECT_EQ(cloud().requests().count(), 0u);
        // Neighbouring cases expect the same text; a leftover one would let the next case pass
        // without its own refusal.
        clearHud();
    }
}

TEST_F(AddShareTest, TheConfirmationNamesTheNumberAndItsCancelSendsNothing) {
    // A different number is listed, so this also shows that having shares does not block a new
    // receiver.
    open({listed("13911110001", "ACCEPT")});
    type("13912345678");
    share();
    ASSERT_TRUE(shownAlert());
    EXPECT_TRUE(alertShows(NSString::stringWithFormat(localized("tvm_sure_share_device"), "13912345678")));
    ASSERT_TRUE(alertButton(0) && alertButton(1));
    EXPECT_EQ(alertButton(0)->titleForState(UIControlStateNormal), localized("tvm_cancel"));
    EXPECT_EQ(alertButton(1)->titleForState(UIControlStateNormal), localized("tvm_sure"));
    picture("share-phone-confirm.png");
    cloud().reset();
    pressAlert(0);
    EXPECT_FALSE(shownAlert());
    EXPECT_EQ(cloud().requests().count(), 0u);
    EXPECT_EQ(field(), "13912345678");

    // Sure sends the number with the chosen permissions.
    answer(kAddPath, "{\"code\":3052,\"msg\":\"full\",\"data\":null}");
    // The field kept its number after the cancel, so no typing is needed. The forced 3052 reply
    // creates no share; only the request body matters here.
    share();
    pressAlert(1);
    ASSERT_TRUE(idle());
    const auto bodies = sent(kAddPath);
    ASSERT_EQ(bodies.size(), 1u);
    // Compares the whole dictionary, so an extra or missing key fails as well as a wrong value.
    EXPECT_EQ(bodies[0], PlistValue::dictionary({{"deviceSn", camera},
                                                 {"account", "13912345678"},
                                                 {"permission", PlistValue(kChosen)}}));
}

TEST_F(AddShareTest, EachRefusalCodeHasItsTextAndThePageStays) {
    open();
    // Three codes have texts of their own. An unlisted code, a reply without a code, a body that
    // does not parse and a dropped connection all end in tvm_share_fail.
    const struct Case {
        const char* name;
        ForcedReply reply;
        const char* text;
    } cases[] = {{"no such account", refusedUndone(kAddPath, 2201), "tvm_share_accout_no"},
                 {"ten shares", refusedUndone(kAddPath, 3052), "tvm_more_share_error"},
                 {"the own device", refusedUndone(kAddPath, 3038), "tvm_device_can_not_share_to_yourself"},
                 {"another code", refusedUndone(kAddPath, 1001), "tvm_share_fail"},
                 {"no code", withBody(kAddPath, "{\"msg\":\"?\"}"), "tvm_share_fail"},
                 {"not JSON", withBody(kAddPath, "<html>"), "tvm_share_fail"},
                 {"dropped", dropped(kAddPath), "tvm_share_fail"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cloud().reset();
        cloud().force(c.reply);
        type("13912345678");
        share();
        pressAlert(1);
        ASSERT_TRUE(idle());
        settle(0.2);
        EXPECT_EQ(hudText(), localized(c.text));
        EXPECT_EQ(navigation->topViewController(), page);
        EXPECT_EQ(field(), "13912345678");
        EXPECT_EQ(completions, 0);
        clearHud();
    }
}

TEST_F(AddShareTest, TheServiceRefusesAnUnknownNumberAndTheOwnOne) {
    // The service knows the owner by a number the page has not heard of yet.
    cloud().setAccountState(PlistValue::dictionary({{"phone", "13955556666"}}), account);
    // The page still holds kOwnPhone as the user's number, so 13955556666 passes its own check and
    // the refusal has to come from the service. No reply is forced in this test.
    open();
    const struct Case {
        const char* number;
        const char* text;
    } cases[] = {{"13700007777", "tvm_share_accout_no"}, {"13955556666", "tvm_device_can_not_share_to_yourself"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        type(c.number);
        share();
        pressAlert(1);
        ASSERT_TRUE(idle());
        settle(0.2);
        EXPECT_EQ(hudText(), localized(c.text));
        clearHud();
    }
}

TEST_F(AddShareTest, ASuccessReturnsToTheShareListWhichShowsTheNewShare) {
    // The account must exist before the share is sent, or the service would answer that the number
    // is unknown.
    const std::string who = receiver("13900006666");
    show(NSNew<SABaseViewController>());
    auto list = NSNew<SASharePersonsViewController>();
    list->devideSn = camera;
    list->deviceName = "Door Cam";
    list->accessProtocol = "ROROZEDA2";
    navigation->pushViewController(list, false);
    ASSERT_TRUE(idle());
    settle();
    ASSERT_TRUE(list->dataSource().empty());
    // Hands over the list's current entries, empty at this point, just as the second push below
    // hands over the reloaded ones.
    push(list->dataSource());
    type("13900006666");
    share();
    pressAlert(1);
    // Waits for the notification rather than for idle clients, since the reload that follows the
    // return starts requests of its own.
    ASSERT_TRUE(waitFor([&] { return completions == 1; }, 20));
    // The list's own spinner, shown as it reappears, takes the place of the success text.
    EXPECT_EQ(navigation->topViewController(), list) << "popped without animation";
    EXPECT_EQ(completionsWithObject, 0);
    ASSERT_TRUE(idle());
    settle();
    ASSERT_EQ(list->dataSource().size(), 1u) << "reloaded on its return";
    EXPECT_EQ(list->dataSource()[0]->account, "13900006666");
    EXPECT_EQ(list->dataSource()[0]->shareStatus, "INIT");
    EXPECT_EQ(list->dataSource()[0]->permission.at("alarmMsg").boolValue(), true) << "the chosen permissions";
    picture("share-phone-success.png");

    // The same number again, now listed, is refused before anything is sent.
    push(list->dataSource());
    cloud().reset();
    type("13900006666");
    share();
    EXPECT_EQ(hudText(), localized("tvm_share_exist"));
    EXPECT_EQ(cloud().requests().count(), 0u);
    (void)who;
}

TEST_F(AddShareTest, WithoutAShareListBelowASuccessStaysOnThePage) {
    receiver("13900007777");
    // Only a plain root page lies below, so there is no share list to return to. The success text
    // stays readable here, as no list reappears with its spinner.
    open();
    type("13900007777");
    share();
    pressAlert(1);
    ASSERT_TRUE(waitFor([&] { return completions == 1; }, 20));
    EXPECT_EQ(hudText(), localized("tvm_share_success"));
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(AddShareTest, APickedNumberLosesItsSpacesAndIsCheckedWhenShared) {
    CNContactStore::setAuthorizationStatusForTesting(CNAuthorizationStatusAuthorized);
    open();
    // A digit already in the field shows that a pick replaces the text instead of being appended
    // to it.
    type("1");
    // Only spaces are removed: "+86 139-8765-4321" becomes "+86139-8765-4321", 16 characters with
    // prefix and hyphens kept, well over the typing limit of 11. The format check then refuses it
    // on sharing.
    const struct Case {
        const char* shown;
        const char* filled;
        const char* check;
    } cases[] = {{"139 1234 5678", "13912345678", nullptr}, {"+86 139-8765-4321", "+86139-8765-4321", "tvm_invalid_iphone"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.filled);
        tapContacts();
        auto shown = picker();
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->modalPresentationStyle(), UIModalPresentationFullScreen);
        EXPECT_EQ(shown->displayedPropertyKeys(), std::vector<CNKeyDescriptor>{CNContactPhoneNumbersKey});
        EXPECT_EQ(shown->rows().size(), 2u) << "one row a number; a contact without one is left out";
        EXPECT_EQ(shown->delegate().lock(), page);
        if (!c.check) picture("share-phone-picker.png");
        ASSERT_TRUE(shown->pickPhoneNumberForTesting(c.shown));
        settle();
        EXPECT_FALSE(picker()) << "dismissed";
        EXPECT_EQ(field(), c.filled) << "no limit, no check on a pick";
        // The first number is valid and sharing it would open the confirmation, so its case ends
        // with the filled field.
        if (!c.check) continue;
        share();
        EXPECT_EQ(hudText(), localized(c.check));
        clearHud();
    }
    EXPECT_EQ(CNContactStore::promptCountForTesting(), 0) << "granted already: no prompt";
}

TEST_F(AddShareTest, ThePickerWaitsForThePermission) {
    // The last two cases set the prompt to grant, yet expect no picker and no prompt: once access
    // is denied or restricted, the page shows its alert without asking again.
    const struct Case {
        const char* name;
        CNAuthorizationStatus status;
        bool promptGrants;
        bool picker;
        int prompts;
        bool settingsAlert;
        const char* hud;
    } cases[] = {{"asked and granted", CNAuthorizationStatusNotDetermined, true, true, 1, false, ""},
                 {"asked and refused", CNAuthorizationStatusNotDetermined, false, false, 1, false, "tvm_mail_open_power"},
                 {"refused before", CNAuthorizationStatusDenied, true, false, 0, true, ""},
                 {"restricted", CNAuthorizationStatusRestricted, true, false, 0, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The expected prompt counts are per case, 1 and then 1 again, so each case has to start
        // from a reset store.
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setAuthorizationStatusForTesting(c.status);
        CNContactStore::setPromptAnswerForTesting(c.promptGrants);
        open();
        tapContacts();
        EXPECT_EQ(bool(picker()), c.picker);
        EXPECT_EQ(CNContactStore::promptCountForTesting(), c.prompts);
        // An empty hud means that no text is expected, and it is compared as it is instead of
        // being looked up as a key.
        EXPECT_EQ(hudText(), *c.hud ? localized(c.hud) : "");
        if (std::string(c.name) == "asked and refused") picture("share-phone-contacts-refused.png");
        auto alert = shownAlert();
        EXPECT_EQ(bool(alert), c.settingsAlert);
        if (alert) {
            EXPECT_TRUE(alertShows(localized("tvm_cannot_use_mail")));
            picture("share-phone-contacts-denied.png");
            // The alert sits in the window, not in the page, so clearing the navigation stack
            // would leave it for the next case to find.
            alert->removeFromSuperview();
        }
        if (picker()) picker()->cancelForTesting();
        settle();
        EXPECT_EQ(field(), "");
        clearHud();
        navigation->setViewControllers({}, false);
        settle();
    }
}

}  // namespace
