/*
 * Builds URL requests: both factory functions allocate an object and pass their values to
 * initWithURL, which is where the time-out is checked.
 */
#include "Foundation/NSURLRequest.h"

#include "Foundation/NSURL.h"

std::shared_ptr<NSURLRequest> NSURLRequest::requestWithURL(std::shared_ptr<NSURL> URL) {
    auto request = NSAlloc<NSURLRequest>();
    request->initWithURL(std::move(URL));
    return request;
}

std::shared_ptr<NSURLRequest> NSURLRequest::requestWithURL(std::shared_ptr<NSURL> URL,
                                                           NSURLRequestCachePolicy cachePolicy,
                                                           NSTimeInterval timeoutInterval) {
    auto request = NSAlloc<NSURLRequest>();
    request->initWithURL(std::move(URL), cachePolicy, timeoutInterval);
    return request;
}

void NSURLRequest::initWithURL(std::shared_ptr<NSURL> URL, NSURLRequestCachePolicy cachePolicy,
                               NSTimeInterval timeoutInterval) {
    _URL = std::move(URL);
    _cachePolicy = cachePolicy;
    // Zero, a negative value and NaN all fail the comparison and become 60 seconds, so the stored
    // time-out is always positive.
    _timeoutInterval = timeoutInterval > 0 ? timeoutInterval : 60;
}
