#pragma once
// Loading a URL's contents with a delegate, over libcurl on a thread of its own per connection.
//
// Only http and https are loaded (also across redirects, at most 16); TLS certificates and host names
// are checked. Other schemes and a request without URL fail with NSURLErrorUnsupportedURL. An HTTP
// error status is no failure: its response and body arrive as any other.
//
// Transport security, as the platform's default: plain http only to loopback hosts (127.0.0.0/8, ::1,
// localhost) and the hosts setInsecureHTTPHosts allows, and a redirect from https only to https; anything
// else fails with NSURLErrorAppTransportSecurityRequiresSecureConnection. Limits of each load: the
// request's timeoutInterval is the time without progress; timeoutIntervalForResource the whole load,
// redirects included (both NSURLErrorTimedOut); maximumContentLength the decoded bytes of the body
// (NSURLErrorDataLengthExceedsMaximum), so a small compressed reply cannot grow without bound.
//
// The delegate hears, on the main queue and in this order: didReceiveResponse once, didReceiveData
// for the body as it arrives (pieces that arrive while the main thread is busy are joined into one
// call; the transfer waits while a MiB of them waits), then connectionDidFinishLoading or didFailWithError. Nothing after cancel, which stops the
// transfer. The connection holds its delegate until it finished, failed or was cancelled, and stays
// alive itself while it loads. Create, start and cancel on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLError.h"

#include "Foundation/Forward.h"

class NSURLConnectionDelegate {
public:
    virtual ~NSURLConnectionDelegate() = default;
    virtual void didFailWithError(NSURLConnection&, const NSError&) {}
};

class NSURLConnectionDataDelegate : public NSURLConnectionDelegate {
public:
    virtual void didReceiveResponse(NSURLConnection&, const std::shared_ptr<NSURLResponse>&) {}
    virtual void didReceiveData(NSURLConnection&, const NSData&) {}
    virtual void connectionDidFinishLoading(NSURLConnection&) {}
};

class NSURLConnection : public NSObject {
public:
    // Made and started.
    static std::shared_ptr<NSURLConnection> connectionWithRequest(std::shared_ptr<NSURLRequest> request,
                                                                  std::shared_ptr<NSURLConnectionDelegate> delegate);
    void initWithRequest(std::shared_ptr<NSURLRequest> request, std::shared_ptr<NSURLConnectionDelegate> delegate,
                         bool startImmediately = true);
    ~NSURLConnection() override;

    const std::shared_ptr<NSURLRequest>& originalRequest() const { return _request; }
    // Once; later calls do nothing.
    void start();
    // Stops the transfer; the delegate hears nothing more and is let go. Safe at any time.
    void cancel();

    // Limits, set before start (a connection made with startImmediately false). API replies keep the
    // defaults; a download that expects more asks for it.
    static constexpr uint64_t defaultMaximumContentLength = 8u * 1024 * 1024;
    static constexpr NSTimeInterval defaultTimeoutIntervalForResource = 60;
    uint64_t maximumContentLength() const { return _maximumContentLength; }
    void setMaximumContentLength(uint64_t bytes) { _maximumContentLength = bytes; }
    NSTimeInterval timeoutIntervalForResource() const { return _timeoutIntervalForResource; }
    // Not positive: the default.
    void setTimeoutIntervalForResource(NSTimeInterval seconds);

    // Hosts (exact names, any case) that plain http may reach besides loopback, for the whole process.
    static void setInsecureHTTPHosts(std::vector<std::string> hosts);
    static bool allowsInsecureHTTPToHost(const std::string& host);
    // Why a load of the URL is refused before it starts (scheme, transport security); nothing when it may go.
    static std::optional<NSError> errorForLoadingURL(const std::shared_ptr<NSURL>& url);
    // Why a redirect is not followed; nothing when it is.
    static std::optional<NSError> errorForRedirect(const NSURL& from, const std::shared_ptr<NSURL>& to);

    // Tests: told on the main thread just before a delegate hears an event (with the bytes of a data
    // event, 0 otherwise), so a test can wait for bytes to arrive. Nothing: no observer.
    enum class Event { Response, Data, Finish, Failure };
    using Observer = std::function<void(NSURLConnection&, Event, size_t byteCount)>;
    static void setObserverForTesting(Observer observer);

private:
    struct Transfer;
    void deliverPending();
    void fail(const NSError& error);

    std::shared_ptr<NSURLRequest> _request;
    std::shared_ptr<NSURLConnectionDelegate> _delegate;
    std::shared_ptr<Transfer> _transfer;
    uint64_t _maximumContentLength = defaultMaximumContentLength;
    NSTimeInterval _timeoutIntervalForResource = defaultTimeoutIntervalForResource;
    bool _started = false;
    bool _done = false;
};
