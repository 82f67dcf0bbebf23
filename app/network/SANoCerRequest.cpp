/*
 * Wraps one AFNetworking session that sends GET requests without the services' token or reply
 * handling. The shared slot builds the instance on demand, init sets up the session, and GET
 * passes its results to the caller's blocks.
 */
#include "network/SANoCerRequest.h"

#include "Foundation/NSURL.h"
#include "network/SAAppSettings.h"
#include "network/SASharedSlot.h"

namespace {

SASharedSlot<SANoCerRequest>& noCerRequestSlot() {
    static SASharedSlot<SANoCerRequest> shared;
    return shared;
}

}  // namespace

std::shared_ptr<SANoCerRequest> SANoCerRequest::sharedManager() {
    return noCerRequestSlot().get();
}

void SANoCerRequest::destory() { noCerRequestSlot().reset(); }

void SANoCerRequest::init() {
    _sessionManager = NSAlloc<AFHTTPSessionManager>();
    // The base URL matters only for relative addresses; an absolute URL given to GET replaces it.
    _sessionManager->initWithBaseURL(NSURL::URLWithString(SAAppSettings::shared().accountBaseURL));
    auto request = AFJSONRequestSerializer::serializer();
    request->setTimeoutInterval(30);
    _sessionManager->setRequestSerializer(request);
    auto reply = AFJSONResponseSerializer::serializer();
    // The list only widens which content types are let through: a text/html reply is still parsed
    // as JSON and fails if it is not.
    reply->setAcceptableContentTypes(
        {"application/json", "text/html", "text/json", "text/plain", "text/javascript", "text/xml", "image/*"});
    _sessionManager->setResponseSerializer(reply);
}

void SANoCerRequest::GET(const std::string& url, const PlistValue& params, SARequestSuccess success,
                         SARequestFail fail) {
    // The blocks are wrapped because calling an empty std::function throws; an empty one is simply
    // skipped.
    _sessionManager->GET(
        url, params,
        [success](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply) {
            if (success) success(task, reply);
        },
        [fail](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error) {
            if (fail) fail(task, error);
        });
}
