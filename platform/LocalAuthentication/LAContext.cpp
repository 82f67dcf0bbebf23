/*
 * Keeps one process-wide record of the device facts, the waiting prompts and what was last shown,
 * with every access under a single mutex. evaluatePolicy either refuses from the device facts or
 * queues a prompt; later answerPromptForTesting takes the oldest one off, or invalidate takes off
 * those of its own context. Each of these paths ends in deliver, called after the mutex is
 * released.
 */
#include "LocalAuthentication/LAContext.h"

#include <deque>
#include <mutex>

#include "Foundation/NSDispatch.h"

namespace {

struct Prompt {
    std::weak_ptr<LAContext> context;
    // Only compared by address in invalidate, never dereferenced.
    const LAContext* owner = nullptr;
    LAContext::Reply reply;
};

struct AuthenticationState {
    LADeviceState device;
    std::deque<Prompt> prompts;
    std::string lastReason;
    std::string lastFallbackTitle;
    std::optional<LAPolicy> lastPolicy;
};

std::mutex& stateMutex() {
    static std::mutex mutex;
    return mutex;
}

AuthenticationState& state() {
    static AuthenticationState value;
    return value;
}

NSError laError(NSInteger code) { return NSError::errorWithDomain(LAErrorDomain, code); }

void deliver(LAContext::Reply reply, bool success, std::optional<NSError> error) {
    // Calling an empty std::function would throw on the queue, so a missing reply ends here.
    if (!reply) return;
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [reply = std::move(reply), success, error = std::move(error)] { reply(success, error); });
}

// Why the policy cannot be evaluated now, if it cannot.
std::optional<NSInteger> refusal(const LADeviceState& device, LAPolicy policy) {
    // Biometry plays no part in this policy: with a passcode set, a locked-out device passes here,
    // while the biometrics policy gets LAErrorBiometryLockout.
    if (policy == LAPolicyDeviceOwnerAuthentication) {
        if (!device.passcodeSet) return LAErrorPasscodeNotSet;
        return std::nullopt;
    }
    if (device.hardware == LABiometryTypeNone || !device.available) return LAErrorBiometryNotAvailable;
    if (!device.passcodeSet) return LAErrorPasscodeNotSet;
    if (!device.enrolled) return LAErrorBiometryNotEnrolled;
    if (device.lockedOut) return LAErrorBiometryLockout;
    return std::nullopt;
}

}  // namespace

bool LAContext::canEvaluatePolicy(LAPolicy policy, NSError* error) {
    std::optional<NSInteger> why;
    {
        std::lock_guard lock(stateMutex());
        // Set even when the policy is refused, so biometryType can name the hardware of a phone
        // with nothing enrolled.
        _checked = true;
        why = refusal(state().device, policy);
    }
    // On success the caller's error is left untouched.
    if (why && error) *error = laError(*why);
    return !why;
}

LABiometryType LAContext::biometryType() const {
    std::lock_guard lock(stateMutex());
    return _checked ? state().device.hardware : LABiometryTypeNone;
}

void LAContext::evaluatePolicy(LAPolicy policy, const std::string& localizedReason, Reply reply) {
    std::optional<NSInteger> why;
    {
        std::lock_guard lock(stateMutex());
        auto& s = state();
        why = refusal(s.device, policy);
        if (!why) {
            s.lastReason = localizedReason;
            s.lastFallbackTitle = _localizedFallbackTitle;
            s.lastPolicy = policy;
            // shared_from_this needs the context to be held by a shared_ptr already. The reply is
            // moved only on this branch, so the refusal below still has it.
            s.prompts.push_back({std::static_pointer_cast<LAContext>(shared_from_this()), this, std::move(reply)});
            return;
        }
    }
    deliver(std::move(reply), false, laError(*why));
}

void LAContext::invalidate() {
    // Prompts are collected under the lock and answered after it, in the order they were queued.
    std::deque<Prompt> ended;
    {
        std::lock_guard lock(stateMutex());
        auto& prompts = state().prompts;
        for (auto it = prompts.begin(); it != prompts.end();) {
            if (it->owner == this) {
                ended.push_back(std::move(*it));
                // Erasing from a deque invalidates other iterators, so the loop goes on from the
                // one erase returns.
                it = prompts.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& prompt : ended) deliver(std::move(prompt.reply), false, laError(LAErrorAppCancel));
}

void LAContext::setDeviceForTesting(const LADeviceState& device) {
    std::lock_guard lock(stateMutex());
    state().device = device;
}

LADeviceState LAContext::deviceForTesting() {
    std::lock_guard lock(stateMutex());
    return state().device;
}

int LAContext::pendingPromptCountForTesting() {
    std::lock_guard lock(stateMutex());
    return static_cast<int>(state().prompts.size());
}

std::string LAContext::lastPromptReasonForTesting() {
    std::lock_guard lock(stateMutex());
    return state().lastReason;
}

std::string LAContext::lastPromptFallbackTitleForTesting() {
    std::lock_guard lock(stateMutex());
    return state().lastFallbackTitle;
}

std::optional<LAPolicy> LAContext::lastPromptPolicyForTesting() {
    std::lock_guard lock(stateMutex());
    return state().lastPolicy;
}

bool LAContext::answerPromptForTesting(bool success, std::optional<LAError> error) {
    Prompt prompt;
    {
        std::lock_guard lock(stateMutex());
        auto& prompts = state().prompts;
        if (prompts.empty()) return false;
        prompt = std::move(prompts.front());
        prompts.pop_front();
    }
    std::optional<NSError> failure;
    // The given code counts only on failure; a failure without one becomes
    // LAErrorAuthenticationFailed.
    if (!success) failure = laError(error.value_or(LAErrorAuthenticationFailed));
    deliver(std::move(prompt.reply), success, failure);
    return true;
}

void LAContext::resetForTesting() {
    std::lock_guard lock(stateMutex());
    // Prompts still waiting are dropped without their replies being called.
    state() = AuthenticationState();
}
