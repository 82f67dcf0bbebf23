#pragma once
// The home page, the first tab's root; made by class name with a plain initialiser.

#include "home/SAHomeAlertManager.h"
#include "shell/SABaseViewController.h"

class SAHomeViewContrller : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAHomeViewContrller>;
    // Made on first use.
    const SAHomeAlertManager::Ptr& homeAlertManager();

private:
    SAHomeAlertManager::Ptr _homeAlertManager;
};
