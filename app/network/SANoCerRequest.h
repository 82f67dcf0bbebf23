#pragma once
// A plain client for absolute URLs on the maker's web host: no token, no reply-code reading, no network
// check, no HUD. JSON request builder; replies read as JSON whatever their content type among the web
// host's; 30 s time-out; certificates and host names checked as everywhere. One shared instance; main
// thread.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "Network/AFHTTPSessionManager.h"
#include "network/SARequestManager.h"

class SANoCerRequest : public NSObject {
public:
    // Created on first use, its session on the account service's base URL (a setting).
    static std::shared_ptr<SANoCerRequest> sharedManager();
    // Drops the shared instance; the next sharedManager builds a new one.
    static void destory();

    void init();
    const std::shared_ptr<AFHTTPSessionManager>& sessionManager() const { return _sessionManager; }

    // GET of the absolute URL with the parameters in the query; the block given (either may be empty)
    // gets what the session reports, on the main queue.
    void GET(const std::string& url, const PlistValue& params, SARequestSuccess success, SARequestFail fail);

private:
    std::shared_ptr<AFHTTPSessionManager> _sessionManager;
};
