/*
 * Checks how tracking requests are answered: by a prompt, by a status already decided, or by a
 * prompt held open until the test replies. The manager's state is static, so the fixture resets it
 * around each test. request() returns a record that the completion handler fills in later, and the
 * tests call NSDispatchWaitForBackgroundWork before they read it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "AppTrackingTransparency/ATTrackingManager.h"
#include "Foundation/NSDispatch.h"

namespace {

class ATTrackingManagerTest : public testing::Test {
protected:
    void SetUp() override { ATTrackingManager::resetForTesting(); }
    void TearDown() override {
        // Queued handlers finish before the reset, so a late one does not run into the next test's
        // state.
        NSDispatchWaitForBackgroundWork();
        ATTrackingManager::resetForTesting();
    }

    // The fields are atomic because the handler writes them on one thread while the test reads
    // them on another.
    struct Answer {
        std::atomic<int> calls = 0;
        std::atomic<ATTrackingManagerAuthorizationStatus> status = ATTrackingManagerAuthorizationStatusNotDetermined;
        std::atomic<bool> onCallerThread = false;
    };
    std::shared_ptr<Answer> request() {
        // The handler captures this pointer by value, so the record lives as long as the handler
        // does, even past the end of the test.
        auto answer = std::make_shared<Answer>();
        auto caller = std::this_thread::get_id();
        ATTrackingManager::requestTrackingAuthorizationWithCompletionHandler(
            [answer, caller](ATTrackingManagerAuthorizationStatus status) {
                answer->status = status;
                answer->onCallerThread = std::this_thread::get_id() == caller;
                // Raised last, so whoever sees the count go up also sees the status and thread
                // stored before it.
                ++answer->calls;
            });
        return answer;
    }
};

TEST_F(ATTrackingManagerTest, ThePromptsAnswerBecomesTheStatus) {
    for (bool authorized : {true, false}) {
        SCOPED_TRACE(authorized);
        // The second pass needs an undecided status and a prompt count of 0, or the first pass's
        // answer would still stand.
        ATTrackingManager::resetForTesting();
        ATTrackingManager::setPromptAnswerForTesting(authorized);
        auto answer = request();
        NSDispatchWaitForBackgroundWork();
        auto expected = authorized ? ATTrackingManagerAuthorizationStatusAuthorized
                                   : ATTrackingManagerAuthorizationStatusDenied;
        EXPECT_EQ(answer->calls, 1);
        EXPECT_EQ(answer->status, expected);
        EXPECT_FALSE(answer->onCallerThread) << "the answer comes on a queue of the system's";
        EXPECT_EQ(ATTrackingManager::trackingAuthorizationStatus(), expected);
        // Decided: a second request shows no prompt.
        auto again = request();
        NSDispatchWaitForBackgroundWork();
        EXPECT_EQ(again->status, expected);
        EXPECT_EQ(ATTrackingManager::promptCountForTesting(), 1);
    }
}

TEST_F(ATTrackingManagerTest, ARestrictedStatusAnswersWithoutAPrompt) {
    ATTrackingManager::setTrackingAuthorizationStatusForTesting(ATTrackingManagerAuthorizationStatusRestricted);
    auto answer = request();
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(answer->status, ATTrackingManagerAuthorizationStatusRestricted);
    EXPECT_EQ(ATTrackingManager::promptCountForTesting(), 0);
}

TEST_F(ATTrackingManagerTest, AWaitingPromptHoldsEveryRequestUntilTheTestAnswers) {
    ATTrackingManager::setPromptWaitsForTesting(true);
    auto first = request();
    auto second = request();
    NSDispatchWaitForBackgroundWork();
    // Background work has finished by now, so a sum of 0 means that both requests are being held,
    // not that they are slow.
    EXPECT_EQ(first->calls + second->calls, 0);
    EXPECT_EQ(ATTrackingManager::waitingRequestCountForTesting(), 2);
    EXPECT_EQ(ATTrackingManager::promptCountForTesting(), 1) << "one prompt shows for both";

    ATTrackingManager::answerPromptForTesting(false);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_EQ(second->status, ATTrackingManagerAuthorizationStatusDenied);
    EXPECT_EQ(ATTrackingManager::waitingRequestCountForTesting(), 0);
}

}  // namespace
