#pragma once
// The my-shares page; plain initialiser. Opened from a notification it is marked isPush.

#include "shell/SABaseViewController.h"

class SAMyShareViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAMyShareViewController>;
    bool isPush() const { return _isPush; }
    void setIsPush(bool isPush) { _isPush = isPush; }
    // A push arrived for the page on screen: its refresh control (the subview tagged 101) refreshes.
    virtual void receivePushMessage() {}

private:
    bool _isPush = false;
};
