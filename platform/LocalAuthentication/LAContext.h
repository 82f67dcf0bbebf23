#pragma once
// The owner check of the phone: which biometry it has, whether a policy can be evaluated now, and the
// system prompt that evaluates one.
//
// The phone's facts are process-wide and set by tests (LAContext::setDeviceForTesting): the biometry
// hardware (none, Touch ID, Face ID), whether biometry is usable at all, enrolled, locked out, and whether a
// passcode is set. canEvaluatePolicy answers from them at once on the caller's thread. evaluatePolicy shows
// a prompt that stays until a test answers it (answerPromptForTesting: success, or an LAError code); the
// reply then runs on a global queue, never on the main thread, as on the platform. A context invalidated
// before its prompt is answered replies LAErrorAppCancel. Thread-safe.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

inline constexpr const char* LAErrorDomain = "com.apple.LocalAuthentication";

enum LAError : NSInteger {
    LAErrorAuthenticationFailed = -1,
    LAErrorUserCancel = -2,
    LAErrorUserFallback = -3,
    LAErrorSystemCancel = -4,
    LAErrorPasscodeNotSet = -5,
    LAErrorBiometryNotAvailable = -6,
    LAErrorBiometryNotEnrolled = -7,
    LAErrorBiometryLockout = -8,
    LAErrorAppCancel = -9,
};

enum LAPolicy : NSInteger {
    // Biometry only.
    LAPolicyDeviceOwnerAuthenticationWithBiometrics = 1,
    // Biometry, with the passcode as fallback (and in place of a locked-out biometry).
    LAPolicyDeviceOwnerAuthentication = 2,
};

enum LABiometryType : NSInteger {
    LABiometryTypeNone = 0,
    LABiometryTypeTouchID = 1,
    LABiometryTypeFaceID = 2,
};

// What the phone offers; a test sets it.
struct LADeviceState {
    LABiometryType hardware = LABiometryTypeTouchID;
    bool available = true;
    bool enrolled = true;
    bool lockedOut = false;
    bool passcodeSet = true;
};

class LAContext : public NSObject {
public:
    using Ptr = std::shared_ptr<LAContext>;
    using Reply = std::function<void(bool success, const std::optional<NSError>& error)>;

    // The check for the policy now; on NO the error tells why (BiometryNotAvailable, PasscodeNotSet,
    // BiometryNotEnrolled, BiometryLockout, in that order of precedence).
    bool canEvaluatePolicy(LAPolicy policy, NSError* error = nullptr);
    // The hardware's kind once canEvaluatePolicy has run on this context (none before).
    LABiometryType biometryType() const;
    // Shows the prompt with the reason; the reply comes on a global queue once a test answers.
    void evaluatePolicy(LAPolicy policy, const std::string& localizedReason, Reply reply);
    // Ends this context's unanswered prompt with LAErrorAppCancel.
    void invalidate();

    const std::string& localizedFallbackTitle() const { return _localizedFallbackTitle; }
    void setLocalizedFallbackTitle(std::string title) { _localizedFallbackTitle = std::move(title); }

    // Tests.
    static void setDeviceForTesting(const LADeviceState& state);
    static LADeviceState deviceForTesting();
    // Prompts shown and not yet answered, and what the newest one shows.
    static int pendingPromptCountForTesting();
    static std::string lastPromptReasonForTesting();
    static std::string lastPromptFallbackTitleForTesting();
    static std::optional<LAPolicy> lastPromptPolicyForTesting();
    // Answers the oldest waiting prompt: success (error nothing) or the LAError code. NO when none waits.
    static bool answerPromptForTesting(bool success, std::optional<LAError> error = std::nullopt);
    // Touch ID usable, no prompt waiting, nothing recorded.
    static void resetForTesting();

private:
    bool _checked = false;
    std::string _localizedFallbackTitle;
};
