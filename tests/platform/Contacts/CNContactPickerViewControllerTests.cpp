// The system's contact picker over a key window: the store's contacts as rows (one a phone number when limited
// to numbers), a tap telling the delegate the chosen number or contact, cancel, the default handlers'
// dismissal, an empty store, and a list shown whatever the application's own permission.
#include <gtest/gtest.h>

#include "Contacts/CNContactPickerViewController.h"
#include "Contacts/CNContactStore.h"
#include "Foundation/NSDispatch.h"
#include "support/KeyWindowTest.h"
#include "support/Pixels.h"
#include "support/RunLoopTest.h"

namespace {

// Keeps what the picker tells it and does nothing else. By overriding the handlers it replaces
// their default dismissal, so the picker stays on screen after a choice and one test can make
// several.
struct PickerHeard : CNContactPickerDelegate {
    std::vector<CNContactProperty::Ptr> properties;
    std::vector<CNContact::Ptr> contacts;
    int cancels = 0;
    void contactPickerDidCancel(CNContactPickerViewController&) override { ++cancels; }
    void contactPicker(CNContactPickerViewController&, const CNContact::Ptr& contact) override { contacts.push_back(contact); }
    void contactPicker(CNContactPickerViewController&, const CNContactProperty::Ptr& property) override {
        properties.push_back(property);
    }
};

// Only the default handlers.
struct PickerDefaults : CNContactPickerDelegate {};

// Puts a root controller in the key window to present from, and adds a run loop whose time the
// tests move forward themselves.
class CNContactPickerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        root = NSNew<UIViewController>();
        window->setRootViewController(root);
        window->layoutIfNeeded();
        // The contact store keeps its contacts and permission in static state, so both are set
        // here and put back in TearDown, or they would leak into other tests.
        CNContactStore::resetAuthorizationForTesting();
        // One contact with two numbers, one with none and one with a number but no name. Limited
        // to numbers they give 2 + 0 + 1 = 3 rows; by contact they also give 3, but different
        // ones.
        CNContactStore::setContactsForTesting(
            {CNContact::contactWithGivenName("Wei", "Zhang",
                                             {{"_$!<Mobile>!$_", CNPhoneNumber::phoneNumberWithStringValue("139 1234 5678")},
                                              {"_$!<Work>!$_", CNPhoneNumber::phoneNumberWithStringValue("010-8888-0000")}}),
             CNContact::contactWithGivenName("Ada", "Lovelace"),
             CNContact::contactWithGivenName("", "", {{"", CNPhoneNumber::phoneNumberWithStringValue("13700001111")}})});
    }
    void TearDown() override {
        // Some tests leave a picker up. It is dismissed, and the loop given a second to finish,
        // before the store is emptied and the window goes.
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        loop->advance(1);
        CNContactStore::setContactsForTesting({});
        CNContactStore::resetAuthorizationForTesting();
        KeyWindowTest::TearDown();
    }
    // Shows a picker and returns once it can be tapped. Delegate and keys are set before it is
    // presented; the layout and a second of loop time then let the presentation complete. The root
    // can present one controller at a time, so an earlier picker must be gone.
    CNContactPickerViewController::Ptr present(std::vector<CNKeyDescriptor> keys, std::shared_ptr<CNContactPickerDelegate> delegate) {
        auto picker = NSNew<CNContactPickerViewController>();
        picker->setDelegate(delegate);
        picker->setDisplayedPropertyKeys(std::move(keys));
        picker->setModalPresentationStyle(UIModalPresentationFullScreen);
        root->presentViewController(picker, false);
        window->layoutIfNeeded();
        loop->advance(1);
        return picker;
    }
    std::vector<std::pair<std::string, std::string>> shownRows(const CNContactPickerViewController::Ptr& picker) {
        std::vector<std::pair<std::string, std::string>> rows;
        auto& table = *picker->tableView();
        for (NSInteger i = 0; i < table.numberOfRowsInSection(0); ++i) {
            // Asks the picker as the table's data source, not the table, which would give cells
            // only for the rows on screen.
            auto cell = picker->cellForRowAtIndexPath(table, NSIndexPath::indexPathForRow(i, 0));
            rows.emplace_back(cell->textLabel()->text(), cell->detailTextLabel()->text());
        }
        return rows;
    }
    UIViewController::Ptr root;
};

TEST_F(CNContactPickerTest, LimitedToPhoneNumbersEachNumberIsARowAndATapTellsIt) {
    auto heard = std::make_shared<PickerHeard>();
    auto picker = present({CNContactPhoneNumbersKey}, heard);
    EXPECT_EQ(shownRows(picker), (std::vector<std::pair<std::string, std::string>>{
                                     {"Wei Zhang", "139 1234 5678"}, {"Wei Zhang", "010-8888-0000"}, {"13700001111", "13700001111"}}))
        << "a contact without a number is left out; one without a name goes by its number";
    EXPECT_TRUE(picker->emptyLabel()->isHidden());
    EXPECT_TRUE(CGRectEqualToRect(picker->view()->frame(), window->bounds())) << "full screen";
    window->layoutIfNeeded();
    window->render();
    // Saves a picture to look at; nothing is compared with it.
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "contacts-picker.png");
    // A tap on the second row, as a finger gives it.
    auto cell = picker->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0));
    // This comes from the table itself, so it is null if the row is not displayed, and then there
    // would be nothing to tap.
    ASSERT_TRUE(cell);
    input->tap(cell);
    loop->runUntilIdle();
    ASSERT_EQ(heard->properties.size(), 1u);
    const auto& property = heard->properties[0];
    EXPECT_EQ(property->key(), CNContactPhoneNumbersKey);
    // Row 1 is the second number of the first contact, so this shows that the tapped number is
    // passed on and not simply the contact's first.
    EXPECT_EQ(property->value()->stringValue(), "010-8888-0000");
    EXPECT_EQ(property->label(), "_$!<Work>!$_");
    EXPECT_EQ(property->contact()->givenName(), "Wei");
    // In a list of numbers the choice arrives through the property handler; the handler for whole
    // contacts stays silent.
    EXPECT_TRUE(heard->contacts.empty());
    EXPECT_EQ(root->presentedViewController(), picker) << "this delegate dismisses it itself";
    // Picks by number without a touch. The result tells whether such a number is listed: "0000" is
    // not, and the delegate hears nothing about it, so the count stays at 2.
    EXPECT_TRUE(picker->pickPhoneNumberForTesting("13700001111"));
    EXPECT_FALSE(picker->pickPhoneNumberForTesting("0000"));
    ASSERT_EQ(heard->properties.size(), 2u);
    EXPECT_EQ(heard->properties[1]->value()->stringValue(), "13700001111");
    input->tap(picker->cancelButton());
    loop->runUntilIdle();
    EXPECT_EQ(heard->cancels, 1);
}

TEST_F(CNContactPickerTest, WithoutKeysEachContactIsARowAndTheDefaultHandlersDismiss) {
    // Overrides nothing, so the closing checked below is the work of the delegate's default
    // handlers.
    auto silent = std::make_shared<PickerDefaults>();
    auto picker = present({}, silent);
    EXPECT_EQ(shownRows(picker).size(), 3u) << "every contact, Ada too";
    EXPECT_EQ(shownRows(picker)[1].first, "Ada Lovelace");
    // Row 1 is now Ada, who has no number and appears only in this kind of list.
    input->tap(picker->tableView()->cellForRowAtIndexPath(NSIndexPath::indexPathForRow(1, 0)));
    loop->advance(1);
    EXPECT_FALSE(root->presentedViewController()) << "the default pick dismisses";
    // Possible only because the first picker has been dismissed; the loop is advanced after each
    // choice so that the dismissal can finish.
    picker = present({CNContactPhoneNumbersKey}, silent);
    picker->cancelForTesting();
    loop->advance(1);
    EXPECT_FALSE(root->presentedViewController()) << "the default cancel dismisses";
    // Without a delegate it still closes.
    picker = present({CNContactPhoneNumbersKey}, nullptr);
    EXPECT_TRUE(picker->pickPhoneNumberForTesting("13700001111"));
    loop->advance(1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(CNContactPickerTest, ItListsTheStoreWhateverTheApplicationMayReadAndSaysWhenItIsEmpty) {
    // The three rows must appear with permission undecided, refused and granted alike. Each round
    // dismisses its picker, so the root is free to present the next.
    for (auto status : {CNAuthorizationStatusNotDetermined, CNAuthorizationStatusDenied, CNAuthorizationStatusAuthorized}) {
        SCOPED_TRACE(status);
        CNContactStore::setAuthorizationStatusForTesting(status);
        auto heard = std::make_shared<PickerHeard>();
        auto picker = present({CNContactPhoneNumbersKey}, heard);
        EXPECT_EQ(picker->rows().size(), 3u);
        root->dismissViewControllerAnimated(false);
        loop->advance(1);
    }
    EXPECT_EQ(CNContactStore::promptCountForTesting(), 0) << "the picker asks nobody";
    // The last round left the permission granted, so the empty list below comes from the store and
    // not from a refusal.
    CNContactStore::setContactsForTesting({});
    auto heard = std::make_shared<PickerHeard>();
    auto picker = present({CNContactPhoneNumbersKey}, heard);
    EXPECT_TRUE(picker->rows().empty());
    EXPECT_FALSE(picker->emptyLabel()->isHidden());
    // The number that could be picked in the other tests is now unknown: the call returns false
    // and the delegate is told nothing.
    EXPECT_FALSE(picker->pickPhoneNumberForTesting("13700001111"));
    EXPECT_TRUE(heard->properties.empty());
}

}  // namespace
