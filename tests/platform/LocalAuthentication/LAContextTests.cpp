/*
 * Checks the device owner's authentication without a real prompt: a test sets the state of the
 * phone, asks a context about a policy and answers the waiting prompt itself. Replies arrive from
 * background work, so a test waits for that work before it reads what a reply stored. The phone's
 * state and the waiting prompts are reached through static methods and shared by all contexts,
 * which is why the fixture resets them around each test.
 */
#include <gtest/gtest.h>

#include <atomic>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "LocalAuthentication/LAContext.h"

namespace {

class LAContextTest : public testing::Test {
protected:
    void SetUp() override { LAContext::resetForTesting(); }
    // The order matters: leftover prompts are answered until none is left, their replies run to
    // the end, and only then is the state reset, so that no late reply reaches the next test.
    void TearDown() override {
        while (LAContext::answerPromptForTesting(false, LAErrorAppCancel)) {
        }
        NSDispatchWaitForBackgroundWork();
        LAContext::resetForTesting();
    }
};

TEST_F(LAContextTest, TheCheckAnswersFromThePhonesFacts) {
    struct Case {
        LADeviceState device;
        LAPolicy policy;
        std::optional<long> error;
    };
    // Left-out fields keep their defaults, with which biometrics pass. A lockout stops the
    // biometric policy, yet the same phone passes the wider one, since its passcode still works; a
    // missing passcode fails both.
    const Case cases[] = {
        {{}, LAPolicyDeviceOwnerAuthenticationWithBiometrics, std::nullopt},
        {{LABiometryTypeNone}, LAPolicyDeviceOwnerAuthenticationWithBiometrics, LAErrorBiometryNotAvailable},
        {{LABiometryTypeTouchID, false}, LAPolicyDeviceOwnerAuthenticationWithBiometrics, LAErrorBiometryNotAvailable},
        {{LABiometryTypeTouchID, true, false}, LAPolicyDeviceOwnerAuthenticationWithBiometrics, LAErrorBiometryNotEnrolled},
        {{LABiometryTypeFaceID, true, true, true}, LAPolicyDeviceOwnerAuthenticationWithBiometrics, LAErrorBiometryLockout},
        {{LABiometryTypeTouchID, true, true, false, false}, LAPolicyDeviceOwnerAuthenticationWithBiometrics, LAErrorPasscodeNotSet},
        {{LABiometryTypeFaceID, true, true, true}, LAPolicyDeviceOwnerAuthentication, std::nullopt},
        {{LABiometryTypeNone, false, false, false, false}, LAPolicyDeviceOwnerAuthentication, LAErrorPasscodeNotSet},
    };
    for (const auto& c : cases) {
        LAContext::setDeviceForTesting(c.device);
        auto context = NSNew<LAContext>();
        EXPECT_EQ(context->biometryType(), LABiometryTypeNone) << "unknown before the check";
        NSError error;
        EXPECT_EQ(context->canEvaluatePolicy(c.policy, &error), !c.error);
        if (c.error) {
            EXPECT_EQ(error.code, *c.error);
            EXPECT_EQ(error.domain, LAErrorDomain);
        }
        // The kind of hardware is known after the check even when the check failed, as in the
        // lockout row.
        EXPECT_EQ(context->biometryType(), c.device.hardware);
    }
}

TEST_F(LAContextTest, APromptWaitsForTheTestAndRepliesOffTheMainThread) {
    auto context = NSNew<LAContext>();
    context->setLocalizedFallbackTitle("Passcode");
    // Atomics, because the reply writes them on another thread while the test reads them on this
    // one.
    std::atomic<int> replies{0};
    std::atomic<bool> onMain{true};
    std::atomic<long> code{0};
    context->evaluatePolicy(LAPolicyDeviceOwnerAuthentication, "Unlock", [&](bool success, const std::optional<NSError>& error) {
        onMain = NSThread::isMainThread();
        code = success ? 0 : error->code;
        ++replies;
    });
    EXPECT_EQ(LAContext::pendingPromptCountForTesting(), 1);
    EXPECT_EQ(LAContext::lastPromptReasonForTesting(), "Unlock");
    EXPECT_EQ(LAContext::lastPromptFallbackTitleForTesting(), "Passcode");
    // Draining the background work first makes the zero below mean that no reply was queued, not
    // that it was merely late.
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(replies, 0) << "nothing until the test answers";
    ASSERT_TRUE(LAContext::answerPromptForTesting(false, LAErrorUserFallback));
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(replies, 1);
    EXPECT_FALSE(onMain);
    EXPECT_EQ(code, LAErrorUserFallback);
    EXPECT_FALSE(LAContext::answerPromptForTesting(true)) << "no prompt waits";
}

TEST_F(LAContextTest, AnInvalidatedContextEndsItsPromptAndARefusedPolicyRepliesAtOnce) {
    auto context = NSNew<LAContext>();
    // 0 means no reply yet and 1 a reply without an error, so neither can pass for an expected
    // error code.
    std::atomic<long> code{0};
    context->evaluatePolicy(LAPolicyDeviceOwnerAuthentication, "Unlock",
                            [&](bool, const std::optional<NSError>& error) { code = error ? error->code : 1; });
    context->invalidate();
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(code, LAErrorAppCancel);
    EXPECT_EQ(LAContext::pendingPromptCountForTesting(), 0);

    LAContext::setDeviceForTesting({LABiometryTypeTouchID, true, false});
    code = 0;
    context->evaluatePolicy(LAPolicyDeviceOwnerAuthenticationWithBiometrics, "Unlock",
                            [&](bool, const std::optional<NSError>& error) { code = error ? error->code : 1; });
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(code, LAErrorBiometryNotEnrolled);
}

}  // namespace
