#pragma once
// The message centre of the account.

#include "shell/SABaseViewController.h"

class SAMessageViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMessageViewController>;
};
