#pragma once
// The contractor mode's tab bar; made with a plain initialiser and made the window's root by
// SASwitchAccountTypeManager::changeRootViewController(2). For now it has one tab: the remote-operation list
// in its navigation controller.

#include <memory>

#include "UIKit/UITabBarController.h"

class SAContractorsRemoteOperationController;

class SAContractorsBabBarController : public UITabBarController {
public:
    using Ptr = std::shared_ptr<SAContractorsBabBarController>;

    void viewDidLoad() override;

    // The list at the root of the only tab (nil before the view loads).
    std::shared_ptr<SAContractorsRemoteOperationController> remoteOperationPage() const;
};
