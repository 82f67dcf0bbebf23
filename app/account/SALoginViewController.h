#pragma once
// The login page; made with a plain initialiser and shown as the root of a SANavigationController.
// Portrait only (the window mask keeps it so as well).

#include "shell/SABaseViewController.h"

class SALoginViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SALoginViewController>;
    void viewDidLoad() override;
};
