#pragma once
// A process-wide observer of the keyboard: its will-show and will-hide notifications become two
// delegate calls with the keyboard's end frame (screen coordinates) and animation duration, on the
// posting (main) thread.

#include <memory>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"

class XXKeyboardManagerShowHiddenNotificationDelegate {
public:
    virtual ~XXKeyboardManagerShowHiddenNotificationDelegate() = default;
    virtual void showKeyboardWithRect(CGRect /*rect*/, NSTimeInterval /*duration*/) {}
    virtual void hiddenKeyboardWithRect(CGRect /*rect*/, NSTimeInterval /*duration*/) {}
};

class XXKeyboardManager : public NSObject {
public:
    using Ptr = std::shared_ptr<XXKeyboardManager>;

    // Made on the first call (once, from any thread), then kept for the process.
    static Ptr sharedInstance();

    // Registers for the keyboard's will-show and will-hide notifications.
    void init();
    ~XXKeyboardManager() override;

    std::weak_ptr<XXKeyboardManagerShowHiddenNotificationDelegate> delegate() const { return _delegate; }
    void setDelegate(std::weak_ptr<XXKeyboardManagerShowHiddenNotificationDelegate> delegate) {
        _delegate = std::move(delegate);
    }

private:
    std::weak_ptr<XXKeyboardManagerShowHiddenNotificationDelegate> _delegate;
};
