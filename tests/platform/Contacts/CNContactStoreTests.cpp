#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <vector>

#include "Contacts/CNContactStore.h"
#include "Foundation/NSDispatch.h"

namespace {

class CNContactStoreTest : public testing::Test {
protected:
    void SetUp() override { CNContactStore::resetForTesting(); }
    void TearDown() override {
        NSDispatchWaitForBackgroundWork();
        CNContactStore::resetForTesting();
    }
    struct Answer {
        bool granted;
        std::optional<NSError> error;
    };
    std::vector<Answer> request() {
        auto answers = std::make_shared<std::vector<Answer>>();
        auto mutex = std::make_shared<std::mutex>();
        NSNew<CNContactStore>()->requestAccessForEntityType(
            CNEntityTypeContacts, [answers, mutex](bool granted, const std::optional<NSError>& error) {
                std::lock_guard lock(*mutex);
                answers->push_back({granted, error});
            });
        NSDispatchWaitForBackgroundWork();
        std::lock_guard lock(*mutex);
        return *answers;
    }
};

TEST_F(CNContactStoreTest, PromptAnswersBecomeTheStatus) {
    auto answers = request();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_TRUE(answers[0].granted);
    EXPECT_FALSE(answers[0].error);
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusAuthorized);

    CNContactStore::resetForTesting();
    CNContactStore::setPromptAnswer(false);
    answers = request();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_FALSE(answers[0].granted);
    ASSERT_TRUE(answers[0].error);
    EXPECT_EQ(answers[0].error->code, CNErrorCodeAuthorizationDenied);
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusDenied);
    EXPECT_EQ(CNContactStore::promptCount(), 1);
}

TEST_F(CNContactStoreTest, APendingPromptWaitsForItsAnswer) {
    CNContactStore::setPromptAnswer(std::nullopt);
    EXPECT_TRUE(request().empty());
    CNContactStore::answerPrompt(true);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusAuthorized);
}

TEST_F(CNContactStoreTest, EnumeratesOnlyWhenAuthorisedAndFillsOnlyTheFetchedKeys) {
    CNContactStore::setContacts({CNContact::contactWithGivenName(
                                     "Wei", "Zhang", {{"_$!<Mobile>!$_", CNPhoneNumber::phoneNumberWithStringValue("13800000000")}}),
                                 CNContact::contactWithGivenName("Ada", "Lovelace")});
    auto request = NSAlloc<CNContactFetchRequest>();
    request->initWithKeysToFetch({CNContactGivenNameKey, CNContactPhoneNumbersKey});
    std::vector<CNContact::Ptr> seen;
    NSError error;
    auto store = NSNew<CNContactStore>();
    EXPECT_FALSE(store->enumerateContactsWithFetchRequest(*request, &error, [&](auto& c, bool*) { seen.push_back(c); }));
    EXPECT_EQ(error.code, CNErrorCodeAuthorizationDenied);
    EXPECT_TRUE(seen.empty());

    CNContactStore::setAuthorizationStatus(CNAuthorizationStatusAuthorized);
    EXPECT_TRUE(store->enumerateContactsWithFetchRequest(*request, nullptr, [&](auto& c, bool*) { seen.push_back(c); }));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0]->givenName(), "Wei");
    EXPECT_EQ(seen[0]->familyName(), "");
    ASSERT_EQ(seen[0]->phoneNumbers().size(), 1u);
    EXPECT_EQ(seen[0]->phoneNumbers()[0].value->stringValue(), "13800000000");

    seen.clear();
    store->enumerateContactsWithFetchRequest(*request, nullptr, [&](auto& c, bool* stop) {
        seen.push_back(c);
        *stop = true;
    });
    EXPECT_EQ(seen.size(), 1u);
}

}  // namespace
