#pragma once
// The keyboard avoidance manager: one shared instance whose switch pages turn off while they place their
// fields themselves. On by default. Only the switch is kept: no page here is moved for the keyboard yet.
// Main thread only.

#include <memory>

#include "Foundation/NSObject.h"

class IQKeyboardManager : public NSObject {
public:
    using Ptr = std::shared_ptr<IQKeyboardManager>;
    static Ptr sharedManager();

    bool enable() const { return _enable; }
    void setEnable(bool enable) { _enable = enable; }

private:
    bool _enable = true;
};
