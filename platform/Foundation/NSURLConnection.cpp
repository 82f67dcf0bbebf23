#include "Foundation/NSURLConnection.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include <curl/curl.h>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLRequest.h"
#include "Foundation/NSURLResponse.h"

namespace {

NSURLConnection::Observer& observer() {
    static NSURLConnection::Observer shared;
    return shared;
}

NSError urlError(long code, const std::string& description) {
    return NSError::errorWithDomain(NSURLErrorDomain, code, {{NSLocalizedDescriptionKey, description}});
}

NSError errorFor(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL: return urlError(NSURLErrorUnsupportedURL, "unsupported URL");
        case CURLE_URL_MALFORMAT: return urlError(NSURLErrorBadURL, "bad URL");
        case CURLE_COULDNT_RESOLVE_HOST: return urlError(NSURLErrorCannotFindHost, "A server with the specified hostname could not be found.");
        case CURLE_COULDNT_CONNECT: return urlError(NSURLErrorCannotConnectToHost, "Could not connect to the server.");
        case CURLE_OPERATION_TIMEDOUT: return urlError(NSURLErrorTimedOut, "The request timed out.");
        case CURLE_TOO_MANY_REDIRECTS: return urlError(NSURLErrorHTTPTooManyRedirects, "too many HTTP redirects");
        case CURLE_PEER_FAILED_VERIFICATION:
            return urlError(NSURLErrorServerCertificateUntrusted, "The certificate for this server is invalid.");
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
            return urlError(NSURLErrorSecureConnectionFailed, "An SSL error has occurred and a secure connection to the server cannot be made.");
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
            return urlError(NSURLErrorNetworkConnectionLost, "The network connection was lost.");
        default: return urlError(NSURLErrorUnknown, curl_easy_strerror(code));
    }
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string trimmed(std::string text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    size_t start = 0;
    while (start < text.size() && std::isspace(static_cast<unsigned char>(text[start]))) ++start;
    return text.substr(start);
}

}  // namespace

// What the loading thread and the main thread share. Events wait here until the main queue takes them;
// at most one delivery block is posted at a time.
struct NSURLConnection::Transfer {
    struct Response {
        std::shared_ptr<NSURLResponse> response;
    };
    struct Finish {};
    using Event = std::variant<Response, NSData, Finish, NSError>;

    std::mutex mutex;
    bool cancelled = false;
    bool deliveryPosted = false;
    std::vector<Event> events;
    std::atomic<bool> abort{false};  // read by curl's callbacks without the lock

    // The loading thread's state.
    std::string url;
    long timeoutSeconds = 60;
    NSDictionary headers;
    bool responseSent = false;

    void push(Event event, const std::shared_ptr<NSURLConnection>& owner) {
        std::lock_guard lock(mutex);
        if (cancelled) return;
        if (auto* data = std::get_if<NSData>(&event); data && !events.empty())
            if (auto* last = std::get_if<NSData>(&events.back())) {
                last->appendData(*data);
                return;
            }
        events.push_back(std::move(event));
        if (deliveryPosted) return;
        deliveryPosted = true;
        dispatch_async(dispatch_get_main_queue(), [owner] { owner->deliverPending(); });
    }

    std::shared_ptr<NSURLResponse> makeResponse(CURL* curl) {
        char* effective = nullptr;
        curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
        long status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        auto response = NSAlloc<NSHTTPURLResponse>();
        response->initWithURL(NSURL::URLWithString(effective ? effective : url), status, headers);
        return response;
    }

    void sendResponse(CURL* curl, const std::shared_ptr<NSURLConnection>& owner) {
        if (responseSent) return;
        responseSent = true;
        push(Response{makeResponse(curl)}, owner);
    }

    static size_t onHeader(char* bytes, size_t size, size_t count, void* context) {
        auto* transfer = static_cast<Transfer*>(context);
        std::string line(bytes, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            transfer->headers.clear();  // a new response (after a redirect or a 100 Continue)
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            std::string name = trimmed(line.substr(0, colon)), value = trimmed(line.substr(colon + 1));
            auto& slot = transfer->headers[name];
            slot = slot.isNull() ? PlistValue(value) : PlistValue(slot.stringValue() + ", " + value);
        }
        return transfer->abort ? 0 : size * count;
    }

    struct WriteContext {
        Transfer* transfer;
        CURL* curl;
        std::shared_ptr<NSURLConnection> owner;
    };

    static size_t onBody(char* bytes, size_t size, size_t count, void* context) {
        auto* write = static_cast<WriteContext*>(context);
        if (write->transfer->abort) return 0;
        write->transfer->sendResponse(write->curl, write->owner);
        write->transfer->push(NSData::dataWithBytes(bytes, size * count), write->owner);
        return size * count;
    }

    static int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(context)->abort ? 1 : 0;
    }

    // On the loading thread. The owner is held until the last event is queued.
    static void load(std::shared_ptr<Transfer> transfer, std::shared_ptr<NSURLConnection> owner) {
        CURL* curl = curl_easy_init();
        if (!curl) {
            transfer->push(urlError(NSURLErrorUnknown, "The connection could not be made."), owner);
            return;
        }
        WriteContext write{transfer.get(), curl, owner};
        curl_easy_setopt(curl, CURLOPT_URL, transfer->url.c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 16L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "NimbravaPro");
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, transfer->timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, transfer->timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, transfer.get());
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &write);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, transfer.get());
        CURLcode result = curl_easy_perform(curl);
        if (!transfer->abort) {
            if (result == CURLE_OK) {
                transfer->sendResponse(curl, owner);
                transfer->push(Finish{}, owner);
            } else {
                transfer->push(errorFor(result), owner);
            }
        }
        curl_easy_cleanup(curl);
    }
};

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
    if (_started || _done) return;
    _started = true;
    auto self = this->self<NSURLConnection>();
    auto url = _request ? _request->URL() : nullptr;
    const std::string scheme = url ? url->scheme() : std::string();
    if (!url || (scheme != "http" && scheme != "https") || url->host().empty()) {
        _transfer->push(urlError(NSURLErrorUnsupportedURL, "unsupported URL"), self);
        return;
    }
    initialiseCurlOnce();
    _transfer->url = url->absoluteString();
    _transfer->timeoutSeconds = std::max(1L, long(_request->timeoutInterval() + 0.5));
    std::thread(&Transfer::load, _transfer, self).detach();
}

void NSURLConnection::cancel() {
    {
        std::lock_guard lock(_transfer->mutex);
        _transfer->cancelled = true;
        _transfer->abort = true;
        _transfer->events.clear();
    }
    _done = true;
    _delegate = nullptr;
}

void NSURLConnection::setObserverForTesting(Observer observer) { ::observer() = std::move(observer); }

void NSURLConnection::deliverPending() {
    std::vector<Transfer::Event> events;
    {
        std::lock_guard lock(_transfer->mutex);
        _transfer->deliveryPosted = false;
        events.swap(_transfer->events);
    }
    auto self = this->self<NSURLConnection>();  // a delegate may drop its last reference while it is told
    for (auto& event : events) {
        if (_done) return;
        auto delegate = _delegate;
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

void NSURLConnection::fail(const NSError&) {
    _done = true;
    _delegate = nullptr;
    if (observer()) observer()(*this, Event::Failure, 0);
}
