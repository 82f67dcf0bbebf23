#pragma once
// The personal-message list; plain initialiser and a title.

#include "shell/SABaseViewController.h"

class SAMessagePersonalViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalViewController>;
    // A push arrived for the list on screen: the list is shown afresh.
    virtual void receivePushMessage() {}
};
