#pragma once
// Page hooks for the whole process: the keyboard avoidance manager is off while the sign-in code page or
// the device-transfer code page is shown, and on again when it goes. One instance, made by the load hooks;
// making it installs the hooks.

#include <memory>

#include "Foundation/NSObject.h"

class SAViewControllerInterceptor : public NSObject {
public:
    using Ptr = std::shared_ptr<SAViewControllerInterceptor>;
    static Ptr sharedInstance();
};
