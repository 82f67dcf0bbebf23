#pragma once
// Switches the application delegate's window between the user tab bar and the contractor tab bar (type 2).
// One instance per process. Main thread only.

#include <memory>

#include "Foundation/NSObjCRuntime.h"
#include "UIKit/UIViewController.h"

class SASwitchAccountTypeManager : public NSObject {
public:
    using Ptr = std::shared_ptr<SASwitchAccountTypeManager>;

    static Ptr sharedInstance();

    // A new contractor tab bar for type 2, a new user tab bar for any other type, as the root at once.
    void changeRootViewController(NSInteger type);

    // Kept for the design; nothing sets or reads it.
    UIViewController::Ptr lastRootController;
};
