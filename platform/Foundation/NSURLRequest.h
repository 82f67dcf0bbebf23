#pragma once
// A request for a URL's contents: a GET with a cache policy (accepted, not used: nothing is cached) and
// an idle time-out. Immutable; share it freely between threads.

#include <memory>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"

#include "Foundation/Forward.h"

enum NSURLRequestCachePolicy : NSUInteger {
    NSURLRequestUseProtocolCachePolicy = 0,
    NSURLRequestReloadIgnoringLocalCacheData = 1,
    NSURLRequestReturnCacheDataElseLoad = 2,
    NSURLRequestReturnCacheDataDontLoad = 3,
};

class NSURLRequest : public NSObject {
public:
    // A nil URL makes a request that every connection refuses (NSURLErrorUnsupportedURL).
    static std::shared_ptr<NSURLRequest> requestWithURL(std::shared_ptr<NSURL> URL);
    static std::shared_ptr<NSURLRequest> requestWithURL(std::shared_ptr<NSURL> URL, NSURLRequestCachePolicy cachePolicy,
                                                        NSTimeInterval timeoutInterval);
    void initWithURL(std::shared_ptr<NSURL> URL, NSURLRequestCachePolicy cachePolicy = NSURLRequestUseProtocolCachePolicy,
                     NSTimeInterval timeoutInterval = 60);

    const std::shared_ptr<NSURL>& URL() const { return _URL; }
    NSURLRequestCachePolicy cachePolicy() const { return _cachePolicy; }
    // Seconds without progress (connecting, or between bytes) after which the load fails.
    NSTimeInterval timeoutInterval() const { return _timeoutInterval; }
    std::string HTTPMethod() const { return "GET"; }

private:
    std::shared_ptr<NSURL> _URL;
    NSURLRequestCachePolicy _cachePolicy = NSURLRequestUseProtocolCachePolicy;
    NSTimeInterval _timeoutInterval = 60;
};
