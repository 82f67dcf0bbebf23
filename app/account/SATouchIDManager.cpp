/*
 * Runs the system's owner check and reduces its outcomes to the numeric codes a delegate
 * understands. openTouchId makes a new context and asks whether biometrics can be evaluated; it
 * then passes the context to touchId for the prompt, or reports the error at once. The prompt's
 * reply block maps its own errors, and both routes end in report, which calls the delegate if it
 * still exists.
 */
#include "account/SATouchIDManager.h"

#include <mutex>

#include "Foundation/NSBundle.h"
#include "Foundation/NSProcessInfo.h"

SATouchIDManager::Ptr SATouchIDManager::shareManager() {
    static std::once_flag once;
    static Ptr manager;
    // The static pointer keeps the manager owned for the life of the process, and touchId needs
    // that shared ownership for shared_from_this.
    std::call_once(once, [] { manager = NSNew<SATouchIDManager>(); });
    return manager;
}

NSInteger SATouchIDManager::getBiometryType() {
    auto context = NSNew<LAContext>();
    NSError error;
    // This call must precede the read of biometryType, which the context fills in only once a
    // policy has been checked. A Face ID phone with no face enrolled gives can = false and the
    // Face ID type, hence 4.
    const bool can = context->canEvaluatePolicy(LAPolicyDeviceOwnerAuthenticationWithBiometrics, &error);
    if (NSProcessInfo::systemVersionAtLeast("11")) {
        switch (context->biometryType()) {
            case LABiometryTypeTouchID: return can ? 1 : 3;
            case LABiometryTypeFaceID: return can ? 2 : 4;
            default: return 0;
        }
    }
    // Before system 11 the context names no biometry, and Touch ID was the only kind. The "not
    // enrolled" error still proves a sensor is there, so it gives 3; other errors give 0.
    if (can) return 1;
    return error.code == LAErrorBiometryNotEnrolled ? 3 : 0;
}

bool SATouchIDManager::isSupportTouchId() {
    const NSInteger type = getBiometryType();
    return type == 1 || type == 3;
}

bool SATouchIDManager::openTouchId(bool) {
    auto context = NSNew<LAContext>();
    // The member keeps the newest context owned after this method returns; the next call replaces
    // it.
    _context = context;
    NSError error;
    if (context->canEvaluatePolicy(LAPolicyDeviceOwnerAuthenticationWithBiometrics, &error)) {
        const auto kind = context->biometryType();
        if (NSProcessInfo::systemVersionAtLeast("11") && kind != LABiometryTypeTouchID && kind != LABiometryTypeFaceID)
            return true;
        touchId(context, false);
        return true;
    }
    switch (error.code) {
        // A lock-out blocks biometrics but not the passcode, so the prompt is still shown, though
        // the method returns false.
        case LAErrorBiometryLockout: touchId(context, true); break;
        case LAErrorBiometryNotAvailable: report(1001); break;
        case LAErrorBiometryNotEnrolled:
        case LAErrorPasscodeNotSet: report(3); break;
        default: report(5); break;
    }
    return false;
}

void SATouchIDManager::touchId(const LAContext::Ptr& context, bool lockOut) {
    if (!context) return;
    context->setLocalizedFallbackTitle(NSLocalizedString("mine_touchid_tip1", ""));
    const NSInteger kind = getBiometryType();
    // 4 has to count as Face ID too: during a lock-out the biometrics check fails, so a Face ID
    // phone yields 4 and, with lockOut set, gets tip5.
    const bool face = kind == 2 || kind == 4;
    const char* key = face ? (lockOut ? "mine_touchid_tip5" : "mine_touchid_tip4")
                           : (lockOut ? "mine_touchid_tip3" : "mine_touchid_tip2");
    // The context is held by the manager and keeps this block while it evaluates, so the block
    // refers back weakly.
    auto weak = std::weak_ptr<SATouchIDManager>(std::static_pointer_cast<SATouchIDManager>(shared_from_this()));
    // This policy also accepts the passcode, unlike the biometrics-only one that openTouchId
    // checks.
    context->evaluatePolicy(LAPolicyDeviceOwnerAuthentication, NSLocalizedString(key, ""),
                            [weak](bool success, const std::optional<NSError>& error) {
                                auto manager = weak.lock();
                                if (!manager) return;
                                if (success) {
                                    manager->report(1000);
                                    return;
                                }
                                // A failure without an error object counts as a failed
                                // authentication and so ends in the default branch.
                                switch (error ? error->code : LAErrorAuthenticationFailed) {
                                    case LAErrorBiometryLockout: manager->report(6); break;
                                    case LAErrorBiometryNotAvailable: manager->report(1001); break;
                                    case LAErrorBiometryNotEnrolled:
                                    case LAErrorPasscodeNotSet: manager->report(3); break;
                                    case LAErrorUserFallback: manager->report(5); break;
                                    case LAErrorUserCancel: manager->report(1); break;
                                    case LAErrorSystemCancel: manager->report(0); break;
                                    default: break;  // failed or cancelled by the application: no report
                                }
                            });
}

std::shared_ptr<TouchCallBackDelegate> SATouchIDManager::touchDelegate() const {
    std::lock_guard lock(_delegateMutex);
    return _touchDelegate.lock();
}

void SATouchIDManager::setTouchDelegate(std::weak_ptr<TouchCallBackDelegate> delegate) {
    std::lock_guard lock(_delegateMutex);
    _touchDelegate = std::move(delegate);
}

void SATouchIDManager::report(NSInteger code) {
    // touchDelegate releases the mutex before the call, so a delegate may set another one from its
    // callback without a deadlock. The strong pointer keeps it alive during the call; with no
    // delegate left the code is dropped.
    if (auto delegate = touchDelegate()) delegate->touchCallBackMethodType(code);
}
