#pragma once
// The service tab's root page; made by class name with a plain initialiser.

#include "shell/SABaseViewController.h"

class SAServerController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAServerController>;
};
