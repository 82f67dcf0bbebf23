#pragma once
// The phone owner's check by Touch ID or Face ID (the passcode as fallback), one instance for the process.
// It tells which biometry the phone has, runs the system prompt and reports one result code to its
// delegate: 1000 verified, 6 locked out, 1001 not available, 3 not set up, 5 fall back to the password,
// 1 cancelled by the user, 0 cancelled by the system. Reports of the availability check come on the
// calling thread; those of the prompt come off the main thread, so every delegate moves to the main queue
// before it touches a page.

#include <memory>
#include <mutex>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "LocalAuthentication/LAContext.h"

class TouchCallBackDelegate {
public:
    virtual ~TouchCallBackDelegate() = default;
    virtual void touchCallBackMethodType(NSInteger type) = 0;
};

class SATouchIDManager : public NSObject {
public:
    using Ptr = std::shared_ptr<SATouchIDManager>;

    // The one instance, made once (thread-safe).
    static Ptr shareManager();

    // 0 none, 1 Touch ID usable, 2 Face ID usable, 3 Touch ID present but not usable, 4 Face ID the same.
    NSInteger getBiometryType();
    // Touch ID hardware, usable or not.
    bool isSupportTouchId();
    // Checks availability and runs the prompt; YES when the biometrics policy could be evaluated. The flag
    // has no effect.
    bool openTouchId(bool flag);
    // The device-owner prompt on the context; the reason names the biometry and the lock-out.
    void touchId(const LAContext::Ptr& context, bool lockOut);

    // One delegate at a time, held weakly; the last one set wins.
    std::shared_ptr<TouchCallBackDelegate> touchDelegate() const;
    void setTouchDelegate(std::weak_ptr<TouchCallBackDelegate> delegate);
    const LAContext::Ptr& context() const { return _context; }

private:
    void report(NSInteger code);
    // The prompt's reports read the delegate on another thread.
    mutable std::mutex _delegateMutex;
    std::weak_ptr<TouchCallBackDelegate> _touchDelegate;
    LAContext::Ptr _context;
};
