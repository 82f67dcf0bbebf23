/*
 * Turns a method, a URL text and parameters into a running HTTP task and routes its result to one
 * of two callbacks. The verb methods share one path: resolve the URL against the base, let the
 * request serializer build the request, create the session task, link it to its handler and start
 * it. The handler sends a transport error straight to failure; otherwise the response serializer
 * reads the reply, and its error decides between failure and success. initWithBaseURL must run
 * before a request, since it creates the session and both serializers.
 */
#include "Network/AFHTTPSessionManager.h"

#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLError.h"

namespace {

// Posted rather than called in place, so on the main thread the caller has its null task back
// before failure runs. The callback gets a null task too, as none was made.
void failLater(const AFHTTPSessionManager::Failure& failure, NSError error) {
    if (!failure) return;
    dispatch_async(dispatch_get_main_queue(), [failure, error = std::move(error)] { failure(nullptr, error); });
}

}  // namespace

std::shared_ptr<AFHTTPSessionManager> AFHTTPSessionManager::manager() {
    auto manager = NSAlloc<AFHTTPSessionManager>();
    manager->initWithBaseURL(nullptr);
    return manager;
}

void AFHTTPSessionManager::initWithBaseURL(std::shared_ptr<NSURL> baseURL,
                                           std::shared_ptr<NSURLSessionConfiguration> configuration) {
    // A base with a path gets its closing "/", so that relative paths add to the path instead of replacing
    // its last part.
    if (baseURL && !baseURL->path().empty()) {
        const std::string text = baseURL->absoluteString();
        // A base path of /api becomes /api/, so the text users resolves to /api/users; without the
        // slash it would be /users.
        if (text.back() != '/') baseURL = NSURL::URLWithString(text + "/");
    }
    _baseURL = std::move(baseURL);
    _session = NSURLSession::sessionWithConfiguration(
        configuration ? std::move(configuration) : NSURLSessionConfiguration::defaultSessionConfiguration());
    _requestSerializer = AFJSONRequestSerializer::serializer();
    _responseSerializer = AFJSONResponseSerializer::serializer();
    // A base with a host gets a monitor of its own for that host; with no base or no host the
    // shared one is used. Neither is started here.
    _reachabilityManager = _baseURL && !_baseURL->host().empty()
                               ? AFNetworkReachabilityManager::managerForDomain(_baseURL->host())
                               : AFNetworkReachabilityManager::sharedManager();
}

AFHTTPSessionManager::~AFHTTPSessionManager() {
    // The session is null if initWithBaseURL never ran.
    if (_session) _session->invalidateAndCancel();
}

void AFHTTPSessionManager::setRequestSerializer(std::shared_ptr<AFHTTPRequestSerializer> serializer) {
    // Null is ignored and the current serializer stays, because dataTaskWithHTTPMethod uses it
    // without a check; setResponseSerializer does the same for the reader.
    if (serializer) _requestSerializer = std::move(serializer);
}

void AFHTTPSessionManager::setResponseSerializer(std::shared_ptr<AFHTTPResponseSerializer> serializer) {
    if (serializer) _responseSerializer = std::move(serializer);
}

std::vector<std::shared_ptr<NSURLSessionTask>> AFHTTPSessionManager::tasks() const {
    return _session ? _session->tasks() : std::vector<std::shared_ptr<NSURLSessionTask>>{};
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::GET(const std::string& URLString, const PlistValue& parameters,
                                                                Success success, Failure failure) {
    // The 0 leaves the request's time-out as the serializer built it, here and in the other verb
    // methods.
    return dataTaskWithHTTPMethod("GET", URLString, parameters, 0, std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::HEAD(const std::string& URLString, const PlistValue& parameters,
                                                                 Success success, Failure failure) {
    return dataTaskWithHTTPMethod("HEAD", URLString, parameters, 0, std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::POST(const std::string& URLString, const PlistValue& parameters,
                                                                 Success success, Failure failure) {
    return dataTaskWithHTTPMethod("POST", URLString, parameters, 0, std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::PUT(const std::string& URLString, const PlistValue& parameters,
                                                                Success success, Failure failure) {
    return dataTaskWithHTTPMethod("PUT", URLString, parameters, 0, std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::PATCH(const std::string& URLString, const PlistValue& parameters,
                                                                  Success success, Failure failure) {
    return dataTaskWithHTTPMethod("PATCH", URLString, parameters, 0, std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::DELETE(const std::string& URLString, const PlistValue& parameters,
                                                                   Success success, Failure failure) {
    return dataTaskWithHTTPMethod("DELETE", URLString, parameters, 0, std::move(success), std::move(failure));
}

std::shared_ptr<NSURLSessionDataTask> AFHTTPSessionManager::dataTaskWithHTTPMethod(
    const std::string& method, const std::string& URLString, const PlistValue& parameters,
    NSTimeInterval timeoutInterval, Success success, Failure failure) {
    auto url = NSURL::URLWithString(URLString, _baseURL);
    if (!url) {
        failLater(failure, NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorBadURL,
                                                    {{NSLocalizedDescriptionKey, "bad URL"}}));
        return nullptr;
    }
    NSError error;
    auto request = _requestSerializer->requestWithMethod(method, url->absoluteURL(), parameters, &error);
    if (!request) {
        failLater(failure, error);
        return nullptr;
    }
    if (timeoutInterval > 0) request->setTimeoutInterval(timeoutInterval);
    // The task is made after its handler: the handler finds it through this link.
    auto link = std::make_shared<std::weak_ptr<NSURLSessionDataTask>>();
    // Captured by the handler, so a later setResponseSerializer affects only tasks made after it.
    auto reader = _responseSerializer;
    auto task = _session->dataTaskWithRequest(
        request, [link, reader, success = std::move(success), failure = std::move(failure)](
                     const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                     const std::optional<NSError>& transportError) {
            // The link is weak so that the handler doesn't keep its own task alive; task is null
            // here if nothing else holds it any more.
            auto task = link->lock();
            if (transportError) {
                if (failure) failure(task, *transportError);
                return;
            }
            NSError problem;
            PlistValue object = reader->responseObjectForResponse(response, data, &problem);
            // An empty domain is taken as no error; the returned object itself isn't examined.
            if (!problem.domain.empty()) {
                if (failure) failure(task, problem);
            } else if (success) {
                success(task, object);
            }
        });
    *link = task;
    // Started only after the link is filled, so that the handler can find the task however soon
    // the reply comes.
    task->resume();
    return task;
}
