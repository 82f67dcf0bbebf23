#pragma once
// An HTTP client on a base URL: a session (one libcurl multi handle on a worker thread, NSURLSession), a
// request builder, a reply reader and a reachability monitor for the base URL's host. Relative URL texts
// resolve against the base URL (a leading "/" replaces its path: pass paths relative to a base URL that
// ends in "/" to keep it). Success (task, reply object) or failure (task, error) is called once, on the
// main queue, for every task made; a task that could not be made calls failure with no task. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLSession.h"
#include "Foundation/PlistValue.h"
#include "Network/AFNetworkReachabilityManager.h"
#include "Network/AFURLRequestSerialization.h"
#include "Network/AFURLResponseSerialization.h"

#include "Foundation/Forward.h"

class AFHTTPSessionManager : public NSObject {
public:
    using Success = std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& responseObject)>;
    using Failure = std::function<void(const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error)>;

    static std::shared_ptr<AFHTTPSessionManager> manager();
    // Nil base URL: URL texts must be absolute. Nil configuration: the default one.
    void initWithBaseURL(std::shared_ptr<NSURL> baseURL,
                         std::shared_ptr<NSURLSessionConfiguration> configuration = nullptr);
    // Invalidates the session (its running tasks are cancelled).
    ~AFHTTPSessionManager() override;

    const std::shared_ptr<NSURL>& baseURL() const { return _baseURL; }
    const std::shared_ptr<NSURLSession>& session() const { return _session; }
    // JSON builder and JSON reader unless set.
    const std::shared_ptr<AFHTTPRequestSerializer>& requestSerializer() const { return _requestSerializer; }
    void setRequestSerializer(std::shared_ptr<AFHTTPRequestSerializer> serializer);
    const std::shared_ptr<AFHTTPResponseSerializer>& responseSerializer() const { return _responseSerializer; }
    void setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer);
    const std::shared_ptr<AFNetworkReachabilityManager>& reachabilityManager() const { return _reachabilityManager; }

    // The running tasks of the session.
    std::vector<std::shared_ptr<NSURLSessionTask>> tasks() const;

    // Built with the request builder, started at once; nil when no request could be built (failure was
    // called on the main queue).
    std::shared_ptr<NSURLSessionDataTask> GET(const std::string& URLString, const PlistValue& parameters,
                                              Success success, Failure failure);
    std::shared_ptr<NSURLSessionDataTask> HEAD(const std::string& URLString, const PlistValue& parameters,
                                               Success success, Failure failure);
    std::shared_ptr<NSURLSessionDataTask> POST(const std::string& URLString, const PlistValue& parameters,
                                               Success success, Failure failure);
    std::shared_ptr<NSURLSessionDataTask> PUT(const std::string& URLString, const PlistValue& parameters,
                                              Success success, Failure failure);
    std::shared_ptr<NSURLSessionDataTask> PATCH(const std::string& URLString, const PlistValue& parameters,
                                                Success success, Failure failure);
    std::shared_ptr<NSURLSessionDataTask> DELETE(const std::string& URLString, const PlistValue& parameters,
                                                 Success success, Failure failure);
    // Any method, with this task's own time-out (seconds; not positive: the builder's).
    std::shared_ptr<NSURLSessionDataTask> dataTaskWithHTTPMethod(const std::string& method,
                                                                 const std::string& URLString,
                                                                 const PlistValue& parameters,
                                                                 NSTimeInterval timeoutInterval, Success success,
                                                                 Failure failure);

private:
    std::shared_ptr<NSURL> _baseURL;
    std::shared_ptr<NSURLSession> _session;
    std::shared_ptr<AFHTTPRequestSerializer> _requestSerializer;
    std::shared_ptr<AFHTTPResponseSerializer> _responseSerializer;
    std::shared_ptr<AFNetworkReachabilityManager> _reachabilityManager;
};
