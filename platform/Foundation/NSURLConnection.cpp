/*
 * Loads an http or https URL with libcurl on a detached thread and tells the delegate of it on the
 * main queue. start() refuses an address that breaks the rules, or copies the settings into the
 * shared Transfer and launches load(). Curl's callbacks there push response, body and end events
 * onto a list, from which deliverPending() takes them in batches and calls the delegate.
 * initWithRequest() has to come first, as it makes the Transfer; a connection loads at most once,
 * and cancel() both silences the delegate and makes the loading thread give up.
 */
#include "Foundation/NSURLConnection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>
#include <variant>
#include <vector>

#include "Foundation/CurlTransfer.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLRequest.h"
#include "Foundation/NSURLResponse.h"

using namespace CurlTransfer;

namespace {

NSURLConnection::Observer& observer() {
    static NSURLConnection::Observer shared;
    return shared;
}

std::mutex& insecureHostsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& insecureHosts() {
    static std::vector<std::string> hosts;
    return hosts;
}

}  // namespace

// What the loading thread and the main thread share. Events wait here until the main queue takes them;
// at most one delivery block is posted at a time. While this much of the body waits, the loading thread
// waits too: a main thread slower than the link holds no more than that in memory.
constexpr size_t kMostWaitingBodyBytes = 1u << 20;

// Events keep the order of the load: one Response, then body data, then Finish or an NSError; a
// failure can also come with nothing before it.
struct NSURLConnection::Transfer {
    struct Response {
        std::shared_ptr<NSURLResponse> response;
    };
    struct Finish {};
    using Event = std::variant<Response, NSData, Finish, NSError>;

    std::mutex mutex;
    std::condition_variable delivered;
    bool cancelled = false;
    bool deliveryPosted = false;
    std::vector<Event> events;
    // Falls back to 0 when the main queue takes the list. With 1,040,000 bytes waiting, a piece of
    // 16,384 brings it to 1,056,384, past the limit of 1,048,576, so push() blocks after queuing
    // that piece.
    size_t waitingBodyBytes = 0;
    std::atomic<bool> abort{false};  // read by curl's callbacks without the lock

    // The loading thread's state.
    std::string url;
    long timeoutSeconds = 60;
    std::chrono::milliseconds resourceTimeout{60000};
    CurlTransfer::Response reply;
    bool responseSent = false;

    // A list that is not empty always has a delivery block posted, because deliverPending() takes
    // the list and clears deliveryPosted under one lock. Body bytes can therefore be added to the
    // last entry without posting again. The block holds the owner, which keeps the connection
    // alive until it has run.
    void push(Event event, const std::shared_ptr<NSURLConnection>& owner) {
        std::unique_lock lock(mutex);
        if (cancelled) return;
        const auto* body = std::get_if<NSData>(&event);
        const bool isBody = body != nullptr;
        // Body pieces are joined while the main thread is busy.
        auto* last = isBody && !events.empty() ? std::get_if<NSData>(&events.back()) : nullptr;
        // Counted before the event is moved from below, as body points into it.
        if (isBody) waitingBodyBytes += body->length();
        if (last) {
            last->appendData(*body);
        } else {
            events.push_back(std::move(event));
            if (!deliveryPosted) {
                deliveryPosted = true;
                dispatch_async(dispatch_get_main_queue(), [owner] { owner->deliverPending(); });
            }
        }
        // The loading thread waits once enough of the body waits.
        if (isBody)
            delivered.wait(lock, [&] { return cancelled || abort || waitingBodyBytes < kMostWaitingBodyBytes; });
    }

    void sendResponse(CURL* curl, const std::shared_ptr<NSURLConnection>& owner) {
        if (responseSent) return;
        responseSent = true;
        push(Response{reply.make(curl, url)}, owner);
    }

    static size_t onHeader(char* bytes, size_t size, size_t count, void* context) {
        auto* transfer = static_cast<Transfer*>(context);
        transfer->reply.headerLine(bytes, size * count);
        // Returning less than was offered makes curl stop the transfer.
        return transfer->abort ? 0 : size * count;
    }

    struct WriteContext {
        Transfer* transfer;
        CURL* curl;
        std::shared_ptr<NSURLConnection> owner;
    };

    static size_t onBody(char* bytes, size_t size, size_t count, void* context) {
        auto* write = static_cast<WriteContext*>(context);
        Transfer& transfer = *write->transfer;
        const size_t length = size * count;
        if (transfer.abort) return 0;
        // The body of a redirect is swallowed but reported as taken; 0 here would end the transfer
        // as a write error before load() could follow it.
        if (transfer.reply.redirecting()) return length;
        if (!transfer.reply.acceptBody(length)) return 0;
        transfer.sendResponse(write->curl, write->owner);
        transfer.push(NSData::dataWithBytes(bytes, length), write->owner);
        return length;
    }

    // Curl calls this also while no bytes come, so a cancelled load ends even on a silent link. A
    // non-zero result stops the transfer.
    static int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(context)->abort ? 1 : 0;
    }

    // On the loading thread. The owner is held until the last event is queued. Redirects are followed here,
    // one response at a time, so that each target passes the same rules as the first address.
    static void load(std::shared_ptr<Transfer> transfer, std::shared_ptr<NSURLConnection> owner,
                     CurlTransfer::Options options) {
        CURL* curl = curl_easy_init();
        if (!curl) {
            transfer->push(urlError(NSURLErrorUnknown, "The connection could not be made."), owner);
            return;
        }
        // One deadline for the whole chain: with 60 seconds allowed and 20 used by a redirect, the
        // next request gets 40,000 ms.
        const auto deadline = std::chrono::steady_clock::now() + transfer->resourceTimeout;
        WriteContext write{transfer.get(), curl, owner};
        setCommonOptions(curl, options);
        curl_easy_setopt(curl, CURLOPT_USERAGENT, userAgent);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &write);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer.get());
        std::optional<NSError> error;
        for (int redirects = 0;; ++redirects) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline -
                                                                                   std::chrono::steady_clock::now());
            // Zero must not reach CURLOPT_TIMEOUT_MS, where it means no limit.
            if (left.count() <= 0) {
                error = errorFor(CURLE_OPERATION_TIMEDOUT);
                break;
            }
            curl_easy_setopt(curl, CURLOPT_URL, transfer->url.c_str());
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left.count()));
            transfer->reply.reset();
            const CURLcode result = curl_easy_perform(curl);
            // The order of these checks matters: a cancelled load reports nothing, and a failure
            // noted in the reply goes before curl's own result, which is only a write error when a
            // callback stopped the transfer.
            if (transfer->abort) break;
            if (transfer->reply.failure()) {
                error = transfer->reply.failure();
                break;
            }
            if (result != CURLE_OK) {
                error = errorFor(result);
                break;
            }
            bool follow = false;
            if ((error = nextRedirect(curl, transfer->reply, redirects, transfer->url, follow))) break;
            // No body bytes may have come, in which case the response has not been sent yet.
            if (!follow) {
                transfer->sendResponse(curl, owner);
                break;
            }
        }
        if (!transfer->abort) {
            if (error) transfer->push(*error, owner);
            else transfer->push(Finish{}, owner);
        }
        curl_easy_cleanup(curl);
    }
};

// Starts at once, so the limits that start() copies can't be set first; for those, use
// initWithRequest() with startImmediately false.
std::shared_ptr<NSURLConnection> NSURLConnection::connectionWithRequest(std::shared_ptr<NSURLRequest> request,
                                                                        std::shared_ptr<NSURLConnectionDelegate> delegate) {
    auto connection = NSAlloc<NSURLConnection>();
    connection->initWithRequest(std::move(request), std::move(delegate), true);
    return connection;
}

void NSURLConnection::initWithRequest(std::shared_ptr<NSURLRequest> request,
                                      std::shared_ptr<NSURLConnectionDelegate> delegate, bool startImmediately) {
    _request = std::move(request);
    _delegate = std::move(delegate);
    _transfer = std::make_shared<Transfer>();
    if (startImmediately) start();
}

NSURLConnection::~NSURLConnection() = default;

void NSURLConnection::start() {
    // A second call, or one after cancel(), does nothing.
    if (_started || _done) return;
    _started = true;
    auto self = this->self<NSURLConnection>();
    auto url = _request ? _request->URL() : nullptr;
    if (auto refused = errorForLoadingURL(url)) {
        // The refusal takes the same path as a load's failure, so the delegate hears of it from
        // the main queue and not from inside start(). Past this point the request and its URL are
        // known to exist.
        _transfer->push(*refused, self);
        return;
    }
    initialiseOnce();
    _transfer->url = url->absoluteString();
    // Rounded to whole seconds and at least 1: 2.5 becomes 3 and 0.2 becomes 1.
    _transfer->timeoutSeconds = std::max(1L, long(_request->timeoutInterval() + 0.5));
    _transfer->resourceTimeout = std::chrono::milliseconds(std::max(1L, long(_timeoutIntervalForResource * 1000)));
    _transfer->reply.setMaximumContentLength(_maximumContentLength);
    CurlTransfer::Options options;
    options.idleSeconds = _transfer->timeoutSeconds;
    options.maximumContentLength = _maximumContentLength;
    // Everything the thread reads is set before it starts; it shares ownership of both objects, so
    // neither can go while it runs.
    std::thread(&Transfer::load, _transfer, self, std::move(options)).detach();
}

// Zero or less restores the default. Has effect only before start(), which copies the value.
void NSURLConnection::setTimeoutIntervalForResource(NSTimeInterval seconds) {
    _timeoutIntervalForResource = seconds > 0 ? seconds : defaultTimeoutIntervalForResource;
}

void NSURLConnection::setInsecureHTTPHosts(std::vector<std::string> hosts) {
    for (auto& host : hosts) host = lowercased(std::move(host));
    std::lock_guard lock(insecureHostsMutex());
    insecureHosts() = std::move(hosts);
}

bool NSURLConnection::allowsInsecureHTTPToHost(const std::string& host) {
    if (isLoopbackHost(host)) return true;
    const std::string name = lowercased(host);
    std::lock_guard lock(insecureHostsMutex());
    return std::find(insecureHosts().begin(), insecureHosts().end(), name) != insecureHosts().end();
}

std::optional<NSError> NSURLConnection::errorForLoadingURL(const std::shared_ptr<NSURL>& url) {
    const std::string scheme = url ? lowercased(url->scheme()) : std::string();
    if (!url || (scheme != "http" && scheme != "https") || url->host().empty())
        return urlError(NSURLErrorUnsupportedURL, "unsupported URL");
    if (scheme == "http" && !allowsInsecureHTTPToHost(url->host())) return insecure();
    return std::nullopt;
}

std::optional<NSError> NSURLConnection::errorForRedirect(const NSURL& from, const std::shared_ptr<NSURL>& to) {
    if (auto refused = errorForLoadingURL(to)) return refused;
    // A step down from https is refused even when the target is loopback or a listed host, which
    // the first check lets through.
    if (lowercased(from.scheme()) == "https" && lowercased(to->scheme()) != "https") return insecure();
    return std::nullopt;
}

// Both flags change under the lock, so a push() about to wait can't miss the wake-up. A delivery
// block already posted finds an empty list, and the loading thread is not waited for.
void NSURLConnection::cancel() {
    {
        std::lock_guard lock(_transfer->mutex);
        _transfer->cancelled = true;
        _transfer->abort = true;
        _transfer->events.clear();
    }
    _transfer->delivered.notify_all();
    _done = true;
    _delegate = nullptr;
}

void NSURLConnection::setObserverForTesting(Observer observer) { ::observer() = std::move(observer); }

void NSURLConnection::deliverPending() {
    std::vector<Transfer::Event> events;
    {
        // The lock is let go before the delegate is called, because a delegate may call cancel(),
        // which takes the same mutex.
        std::lock_guard lock(_transfer->mutex);
        _transfer->deliveryPosted = false;
        events.swap(_transfer->events);
        _transfer->waitingBodyBytes = 0;
    }
    _transfer->delivered.notify_all();
    auto self = this->self<NSURLConnection>();  // a delegate may drop its last reference while it is told
    for (auto& event : events) {
        // Checked for each event, since a delegate can cancel in the middle of a batch.
        if (_done) return;
        auto delegate = _delegate;
        // A delegate without the data protocol hears of failures only.
        auto data = std::dynamic_pointer_cast<NSURLConnectionDataDelegate>(delegate);
        if (auto* response = std::get_if<Transfer::Response>(&event)) {
            if (observer()) observer()(*this, Event::Response, 0);
            if (data) data->didReceiveResponse(*this, response->response);
        } else if (auto* bytes = std::get_if<NSData>(&event)) {
            if (observer()) observer()(*this, Event::Data, bytes->length());
            if (data) data->didReceiveData(*this, *bytes);
        } else if (std::holds_alternative<Transfer::Finish>(event)) {
            _done = true;
            _delegate = nullptr;
            if (observer()) observer()(*this, Event::Finish, 0);
            if (data) data->connectionDidFinishLoading(*this);
        } else if (auto* error = std::get_if<NSError>(&event)) {
            fail(*error);
            if (delegate) delegate->didFailWithError(*this, *error);
        }
    }
}

// Clears _delegate, so deliverPending() tells the error through the copy it took before.
void NSURLConnection::fail(const NSError&) {
    _done = true;
    _delegate = nullptr;
    if (observer()) observer()(*this, Event::Failure, 0);
}
