/*
 * Follows the authorization status through the outcomes of an access request: granted, refused,
 * asked again after a refusal, and failed with an error. Each test scripts the prompt, sends
 * requests through a helper that turns the asynchronous callback into a plain value, then reads
 * the status and the prompt count. Both are static state shared by all stores, hence the reset
 * around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

#include "Contacts/CNContactStore.h"
#include "Foundation/NSDispatch.h"

namespace {

class CNContactStoreTest : public testing::Test {
protected:
    void SetUp() override { CNContactStore::resetAuthorizationForTesting(); }
    void TearDown() override { CNContactStore::resetAuthorizationForTesting(); }

    // The defaults are the failing values for a callback that never came: no calls, and
    // onCallerThread true where the test expects false.
    struct Answer {
        int calls = 0;
        bool granted = false;
        std::optional<NSError> error;
        bool onCallerThread = true;
    };
    // Sends one request from a new store and blocks until it is answered. The callback writes to
    // locals by reference, so the wait has to come before the return.
    Answer request() {
        Answer answer;
        auto caller = std::this_thread::get_id();
        NSNew<CNContactStore>()->requestAccessForEntityType(CNEntityTypeContacts,
                                                            [&](bool granted, const NSError* error) {
                                                                ++answer.calls;
                                                                answer.granted = granted;
                                                                // Keeps a copy, since the answer is read after the
                                                                // callback has returned.
                                                                if (error) answer.error = *error;
                                                                answer.onCallerThread = std::this_thread::get_id() == caller;
                                                            });
        NSDispatchWaitForBackgroundWork();
        return answer;
    }
};

TEST_F(CNContactStoreTest, PromptDecidesOnce) {
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusNotDetermined);
    auto first = request();
    EXPECT_EQ(first.calls, 1);
    EXPECT_TRUE(first.granted);
    EXPECT_FALSE(first.error);
    EXPECT_FALSE(first.onCallerThread);
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusAuthorized);
    // The status is already decided, so this request must be answered without raising the prompt
    // count.
    request();
    EXPECT_EQ(CNContactStore::promptCountForTesting(), 1);
}

TEST_F(CNContactStoreTest, RefusalAndFailure) {
    CNContactStore::setPromptAnswerForTesting(false);
    auto refused = request();
    EXPECT_FALSE(refused.granted);
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusDenied);
    // Asked again once denied: no prompt, a denial error.
    auto again = request();
    ASSERT_TRUE(again.error);
    EXPECT_EQ(again.error->code, CNErrorCodeAuthorizationDenied);
    EXPECT_EQ(CNContactStore::promptCountForTesting(), 1);

    CNContactStore::resetAuthorizationForTesting();
    // The scripted answer is yes, but it comes with an error, and the error wins: access is not
    // granted and the status stays undetermined, as a failed prompt is no decision.
    CNContactStore::setPromptAnswerForTesting(true, NSError::errorWithDomain(CNErrorDomain, 1));
    auto failed = request();
    EXPECT_EQ(failed.calls, 1);
    EXPECT_FALSE(failed.granted);
    ASSERT_TRUE(failed.error);
    EXPECT_EQ(failed.error->domain, CNErrorDomain);
    EXPECT_EQ(CNContactStore::authorizationStatusForEntityType(CNEntityTypeContacts), CNAuthorizationStatusNotDetermined);
}

}  // namespace
