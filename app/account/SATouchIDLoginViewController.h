#pragma once
// The biometric login page; made with a plain initialiser and presented full screen.

#include "shell/SABaseViewController.h"

class SATouchIDLoginViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SATouchIDLoginViewController>;
};
