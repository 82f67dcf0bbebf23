#include "playback/SAPlaybackFaults.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSURLError.h"
#include "common/tools/SAVideoTool.h"

namespace SAPlaybackFaults {

std::string serviceFailureText(const NSError& error) {
    // A reply with a bad status or a refused certificate was an answer; only a request that reached nothing, or
    // whose connection went before the answer, found no service.
    bool unreachable = false;
    if (error.domain == NSURLErrorDomain) {
        switch (error.code) {
            case NSURLErrorTimedOut:
            case NSURLErrorCannotFindHost:
            case NSURLErrorCannotConnectToHost:
            case NSURLErrorNetworkConnectionLost:
            case NSURLErrorNotConnectedToInternet: unreachable = true; break;
            default: break;
        }
    }
    return NSLocalizedString(unreachable ? "tvm_service_unreachable" : "tvm_back_fail", "");
}

std::string deviceListFailureText(const PlistValue& reply) {
    if (!reply.isDictionary() || !reply["error"].isDictionary()) return {};
    const PlistValue code = reply["error"]["errorcode"];
    if (code.isNull()) return {};
    // "0" is how some devices say success.
    const long long value = code.integerValue();
    if (value == 0 || value == 1000) return {};
    return SAVideoTool::getConnectDetailCode(code);
}

}  // namespace SAPlaybackFaults
