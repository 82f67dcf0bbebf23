#pragma once
// The contractor mode's tab bar; made with a plain initialiser and made the window's root by
// SASwitchAccountTypeManager::changeRootViewController(2).

#include "UIKit/UITabBarController.h"

class SAContractorsBabBarController : public UITabBarController {
public:
    using Ptr = std::shared_ptr<SAContractorsBabBarController>;
};
