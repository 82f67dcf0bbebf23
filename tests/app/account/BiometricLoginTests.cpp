/*
 * Checks how the shared biometric manager turns the device's state and the outcome of a prompt
 * into number codes, and how the lock page acts on them. A test sets the device, starts a check,
 * answers the pending prompt itself and reads the codes a listener has collected. Replies to a
 * prompt come on a background thread, so they are read through settled(), while a check that stops
 * before any prompt reports at once. The lock page at the end runs on the same manager and
 * prompts.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "AccountTestSupport.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "account/SATouchIDLoginViewController.h"
#include "account/SATouchIDManager.h"

namespace {

using AccountTest::localized;

// Hears the manager's codes and on which thread each came.
class Listener : public TouchCallBackDelegate {
public:
    // Called on whichever thread the manager reports from, so it takes the lock. Both vectors grow
    // together: onMain[i] tells the thread of codes[i].
    void touchCallBackMethodType(NSInteger type) override {
        std::lock_guard lock(mutex);
        codes.push_back(type);
        onMain.push_back(NSThread::isMainThread());
    }
    // Hands out a copy made under the lock, so a later report cannot change the vector while a
    // test compares it.
    std::vector<NSInteger> heard() {
        std::lock_guard lock(mutex);
        return codes;
    }
    // Guards the two vectors below. The tests clear them directly, which they do between prompts,
    // when no reply is on its way.
    std::mutex mutex;
    std::vector<NSInteger> codes;
    std::vector<bool> onMain;
};

class BiometricTest : public AccountTest::PageTest {
protected:
    void SetUp() override {
        AccountTest::PageTest::SetUp();
        LAContext::resetForTesting();
        listener = std::make_shared<Listener>();
        // The manager is shared by all tests, so each one puts its own listener in place of the
        // one before.
        SATouchIDManager::shareManager()->setTouchDelegate(listener);
    }
    void TearDown() override {
        // Ends every prompt a test left open; the call returns false once none is waiting. This
        // error is one the manager does not report, so the clean-up adds no codes.
        while (LAContext::answerPromptForTesting(false, LAErrorAppCancel)) {
        }
        // The replies to those cancelled prompts may still be running, and they have to finish
        // before the context is reset.
        NSDispatchWaitForBackgroundWork();
        LAContext::resetForTesting();
        AccountTest::PageTest::TearDown();
    }
    // The codes once every reply from the stand-in's queue has come.
    std::vector<NSInteger> settled() {
        // Background replies first, then the main loop for what they may have left there. In the
        // other order such work would still be waiting when the codes are read.
        NSDispatchWaitForBackgroundWork();
        loop->runUntilIdle();
        return listener->heard();
    }
    std::shared_ptr<Listener> listener;
};

TEST_F(BiometricTest, BiometryKinds) {
    struct Case {
        LADeviceState device;
        NSInteger kind;
        bool touchId;
    };
    const Case cases[] = {
        {{LABiometryTypeTouchID, true, true, false, true}, 1, true},
        {{LABiometryTypeFaceID, true, true, false, true}, 2, false},
        {{LABiometryTypeTouchID, true, false, false, true}, 3, true},
        {{LABiometryTypeFaceID, true, true, true, true}, 4, false},
        {{LABiometryTypeNone, false, false, false, true}, 0, false},
    };
    for (const auto& c : cases) {
        LAContext::setDeviceForTesting(c.device);
        // Two flags override the plain kinds 1 and 2: the third one false gives 3, the fourth one
        // true gives 4. So a Touch ID device gives 1 or 3 depending on that third flag.
        EXPECT_EQ(SATouchIDManager::shareManager()->getBiometryType(), c.kind) << c.kind;
        // This follows the sensor and not the kind: it stays true for kind 3, where Touch ID is
        // present but not ready for use.
        EXPECT_EQ(SATouchIDManager::shareManager()->isSupportTouchId(), c.touchId) << c.kind;
    }
}

TEST_F(BiometricTest, TheCheckReportsWhatStopsIt) {
    struct Case {
        LADeviceState device;
        NSInteger code;
    };
    const Case cases[] = {
        {{LABiometryTypeNone, false, false, false, true}, 1001},
        {{LABiometryTypeTouchID, true, false, false, true}, 3},
        {{LABiometryTypeTouchID, true, true, false, false}, 3},
    };
    for (const auto& c : cases) {
        LAContext::setDeviceForTesting(c.device);
        listener->codes.clear();
        EXPECT_FALSE(SATouchIDManager::shareManager()->openTouchId(false));
        // No settling is needed, because the report comes inside openTouchId() itself, before it
        // returns false. With no prompt started there is no later reply to wait for.
        EXPECT_EQ(listener->heard(), std::vector<NSInteger>{c.code});
        EXPECT_EQ(LAContext::pendingPromptCountForTesting(), 0);
    }
}

// Every prompt outcome the test picks becomes its code, off the main thread.
TEST_F(BiometricTest, EachPromptOutcomeHasItsCode) {
    struct Case {
        bool success;
        std::optional<LAError> error;
        // Left empty where the manager keeps silent, as for a failed attempt or a cancel by the
        // app; a caller that waits for a code gets none in those cases.
        std::optional<NSInteger> code;
    };
    const Case cases[] = {
        {true, std::nullopt, 1000},       {false, LAErrorBiometryLockout, 6},
        {false, LAErrorBiometryNotAvailable, 1001}, {false, LAErrorBiometryNotEnrolled, 3},
        {false, LAErrorPasscodeNotSet, 3}, {false, LAErrorUserFallback, 5},
        {false, LAErrorUserCancel, 1},     {false, LAErrorSystemCancel, 0},
        {false, LAErrorAuthenticationFailed, std::nullopt}, {false, LAErrorAppCancel, std::nullopt},
    };
    for (const auto& c : cases) {
        listener->codes.clear();
        listener->onMain.clear();
        // True means that a prompt was started and says nothing of its outcome, which comes later
        // as a code.
        EXPECT_TRUE(SATouchIDManager::shareManager()->openTouchId(false));
        EXPECT_EQ(LAContext::lastPromptReasonForTesting(), localized("mine_touchid_tip2"));
        EXPECT_EQ(LAContext::lastPromptFallbackTitleForTesting(), localized("mine_touchid_tip1"));
        // This policy lets the owner use the device passcode as well as biometry.
        EXPECT_EQ(LAContext::lastPromptPolicyForTesting(), LAPolicyDeviceOwnerAuthentication);
        // Has to be an assert: false would mean that no prompt was waiting, and the codes below
        // would then be empty for the wrong reason.
        ASSERT_TRUE(LAContext::answerPromptForTesting(c.success, c.error));
        const auto codes = settled();
        if (c.code) {
            EXPECT_EQ(codes, std::vector<NSInteger>{*c.code});
            ASSERT_EQ(listener->onMain.size(), 1u);
            EXPECT_FALSE(listener->onMain[0]) << "prompt replies come off the main thread";
        } else {
            EXPECT_TRUE(codes.empty()) << "no report for error " << static_cast<int>(*c.error);
        }
    }
}

TEST_F(BiometricTest, LockedOutGoesStraightToThePasscodePromptAndFaceIdHasItsTexts) {
    LAContext::setDeviceForTesting({LABiometryTypeTouchID, true, true, true, true});
    // Here false does not mean that nothing happens: a prompt with its own text is up all the
    // same, and its result still comes as a code.
    EXPECT_FALSE(SATouchIDManager::shareManager()->openTouchId(false));
    EXPECT_EQ(LAContext::lastPromptReasonForTesting(), localized("mine_touchid_tip3"));
    ASSERT_TRUE(LAContext::answerPromptForTesting(true));
    EXPECT_EQ(settled(), std::vector<NSInteger>{1000}) << "the passcode unlocks";

    LAContext::setDeviceForTesting({LABiometryTypeFaceID, true, true, false, true});
    // The 1000 of the first half is removed, so that the cancel's code 1 stands alone below.
    listener->codes.clear();
    EXPECT_TRUE(SATouchIDManager::shareManager()->openTouchId(false));
    EXPECT_EQ(LAContext::lastPromptReasonForTesting(), localized("mine_touchid_tip4"));
    LAContext::answerPromptForTesting(false, LAErrorUserCancel);
    EXPECT_EQ(settled(), std::vector<NSInteger>{1});
}

TEST_F(BiometricTest, TheDelegateSetLastGetsTheResult) {
    auto other = std::make_shared<Listener>();
    SATouchIDManager::shareManager()->setTouchDelegate(other);
    SATouchIDManager::shareManager()->openTouchId(false);
    LAContext::answerPromptForTesting(true);
    settled();
    // There is one delegate at a time, so setting a second one replaces the first, which then
    // hears nothing.
    EXPECT_TRUE(listener->heard().empty());
    EXPECT_EQ(other->heard(), std::vector<NSInteger>{1000});
}

// The lock page stays for every code but 1000.
TEST_F(BiometricTest, TheLockPageClosesOnlyWhenTheOwnerIsVerified) {
    auto root = NSNew<UIViewController>();
    window->setRootViewController(root);
    std::vector<NSInteger> told;
    auto lock = NSNew<SATouchIDLoginViewController>();
    lock->setCallBack([&](NSInteger result) { told.push_back(result); });
    lock->setModalPresentationStyle(UIModalPresentationFullScreen);
    root->presentViewController(lock, false);
    loop->runUntilIdle();
    ASSERT_EQ(root->presentedViewController(), lock);
    // Nobody pressed anything: showing the page is enough to start a prompt, and the loop below
    // answers this one first.
    EXPECT_EQ(LAContext::pendingPromptCountForTesting(), 1) << "the prompt starts at once";
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "account-lock-page.png");
    for (LAError error : {LAErrorUserCancel, LAErrorSystemCancel, LAErrorUserFallback, LAErrorBiometryLockout}) {
        LAContext::answerPromptForTesting(false, error);
        settled();
        loop->advance(1);
        EXPECT_EQ(root->presentedViewController(), lock) << error;
        // Each error uses up its prompt, so the action starts the next. The four errors thus leave
        // a fifth prompt waiting for the success after the loop.
        lock->touchIdLoginAction();
    }
    EXPECT_TRUE(told.empty());
    LAContext::answerPromptForTesting(true);
    settled();
    loop->advance(1);
    // The page passes on its own value, 1, and not the manager's 1000. It does so once, and not at
    // all for the four errors before.
    EXPECT_EQ(told, std::vector<NSInteger>{1});
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
