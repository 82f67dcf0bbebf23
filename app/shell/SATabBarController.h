#pragma once
// The user mode's tab bar: the root after sign-in. Its tabs are built by the shell's root switching.

#include <memory>

#include "UIKit/UITabBarController.h"

class SATabBarController : public UITabBarController {
public:
    using Ptr = std::shared_ptr<SATabBarController>;
};
