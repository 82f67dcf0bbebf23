#pragma once
// The account-service client. It owns the network reachability status that every client consults.
// Main thread only.

#include <memory>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

class SARequestManager : public NSObject {
public:
    // Created on first use.
    static std::shared_ptr<SARequestManager> sharedManager();

    // -1 not yet determined, 0 not reachable, 1 mobile data, 2 Wi-Fi; 2 until the first change is reported.
    NSInteger status() const { return _status; }
    void setStatus(NSInteger status) { _status = status; }

private:
    NSInteger _status = 2;
};
