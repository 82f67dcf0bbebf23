#pragma once
// The mine tab's root page; made by class name with a plain initialiser.

#include "shell/SABaseViewController.h"

class SAMineViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMineViewController>;
};
