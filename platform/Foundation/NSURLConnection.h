#pragma once
// Loading a URL's contents with a delegate, over libcurl on a thread of its own per connection.
//
// Only http and https are loaded (also across redirects, at most 16); TLS certificates and host names
// are checked. Other schemes and a request without URL fail with NSURLErrorUnsupportedURL. An HTTP
// error status is no failure: its response and body arrive as any other.
//
// The delegate hears, on the main queue and in this order: didReceiveResponse once, didReceiveData
// for the body as it arrives (pieces that arrive while the main thread is busy are joined into one
// call), then connectionDidFinishLoading or didFailWithError. Nothing after cancel, which stops the
// transfer. The connection holds its delegate until it finished, failed or was cancelled, and stays
// alive itself while it loads. Create, start and cancel on the main thread.

#include <functional>
#include <memory>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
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
    bool _started = false;
    bool _done = false;
};
