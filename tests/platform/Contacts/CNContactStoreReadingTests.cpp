/*
 * Checks who may read contacts and what a read hands over: enumeration is refused or allowed by
 * the authorization status, the callback can end it early, and a refused prompt reports a denial.
 * The status, the prompt's answer and the contacts are static state of the store, so the fixture
 * sets them up before each test and clears them after it. Enumeration answers through its return
 * value and error, the access request through a callback that has to be waited for.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

#include "Contacts/CNContactStore.h"
#include "Foundation/NSDispatch.h"

namespace {

class CNContactStoreReading : public testing::Test {
protected:
    void SetUp() override {
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setContactsForTesting(
            {CNContact::contactWithGivenName("Wei", "Zhang",
                                             {{"_$!<Mobile>!$_", CNPhoneNumber::phoneNumberWithStringValue("13800000000")}}),
             CNContact::contactWithGivenName("Ada", "Lovelace")});
        // The family name key is left out on purpose, so that "Zhang" must read back as an empty
        // string although the stored contact has it.
        request->initWithKeysToFetch({CNContactGivenNameKey, CNContactPhoneNumbersKey});
    }
    void TearDown() override {
        // Waits first, so that a callback still queued cannot run against the state being reset or
        // leak into the next test.
        NSDispatchWaitForBackgroundWork();
        CNContactStore::resetAuthorizationForTesting();
        CNContactStore::setContactsForTesting({});
    }
    CNContactStore::Ptr store = NSNew<CNContactStore>();
    CNContactFetchRequest::Ptr request = NSAlloc<CNContactFetchRequest>();
};

TEST_F(CNContactStoreReading, OnlyWithAccessAndOnlyTheFetchedKeys) {
    for (auto status : {CNAuthorizationStatusNotDetermined, CNAuthorizationStatusDenied, CNAuthorizationStatusRestricted}) {
        CNContactStore::setAuthorizationStatusForTesting(status);
        std::vector<CNContact::Ptr> seen;
        NSError error;
        EXPECT_FALSE(store->enumerateContactsWithFetchRequest(*request, &error, [&](auto& c, bool*) { seen.push_back(c); }));
        EXPECT_EQ(error.code, CNErrorCodeAuthorizationDenied) << status;
        EXPECT_TRUE(seen.empty());
    }
    for (auto status : {CNAuthorizationStatusAuthorized, CNAuthorizationStatusLimited}) {
        CNContactStore::setAuthorizationStatusForTesting(status);
        std::vector<CNContact::Ptr> seen;
        EXPECT_TRUE(store->enumerateContactsWithFetchRequest(*request, nullptr, [&](auto& c, bool*) { seen.push_back(c); }));
        ASSERT_EQ(seen.size(), 2u) << status;
        EXPECT_EQ(seen[0]->givenName(), "Wei");
        EXPECT_EQ(seen[0]->familyName(), "");  // not fetched
        ASSERT_EQ(seen[0]->phoneNumbers().size(), 1u);
        EXPECT_EQ(seen[0]->phoneNumbers()[0].value->stringValue(), "13800000000");
        EXPECT_EQ(seen[1]->givenName(), "Ada");
    }
}

TEST_F(CNContactStoreReading, StopEndsTheWalk) {
    CNContactStore::setAuthorizationStatusForTesting(CNAuthorizationStatusAuthorized);
    int calls = 0;
    // Two contacts are stored, so a single call shows that the flag is read before the second one
    // is handed over.
    store->enumerateContactsWithFetchRequest(*request, nullptr, [&](auto&, bool* stop) {
        ++calls;
        *stop = true;
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(CNContactStoreReading, ARefusedPromptCarriesTheDeniedError) {
    CNContactStore::setPromptAnswerForTesting(false);
    std::mutex mutex;
    std::optional<long> code;
    // Starts as true so that a callback that never runs fails the check below.
    bool granted = true;
    store->requestAccessForEntityType(CNEntityTypeContacts, [&](bool answer, const NSError* error) {
        std::lock_guard lock(mutex);
        granted = answer;
        if (error) code = error->code;
    });
    // The callback holds references to the locals above, so it must have finished before they go
    // out of scope.
    NSDispatchWaitForBackgroundWork();
    std::lock_guard lock(mutex);
    EXPECT_FALSE(granted);
    EXPECT_EQ(code, CNErrorCodeAuthorizationDenied);
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusDenied);
}

}  // namespace
