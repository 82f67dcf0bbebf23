#pragma once
// The account-service client. It owns the network reachability status that every client consults.
// Main thread only.

#include <functional>
#include <memory>

#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLSession.h"
#include "Foundation/PlistValue.h"

// The callers' blocks; task nil when nothing was sent, an empty error is NSError{}.
using SARequestSuccess =
    std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& responseObject)>;
using SARequestFail = std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error)>;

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
