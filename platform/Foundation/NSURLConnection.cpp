#include "Foundation/NSURLConnection.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <mutex>
#include <optional>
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

NSError tooLong() {
    return urlError(NSURLErrorDataLengthExceedsMaximum, "The requested resource exceeds the maximum allowed size.");
}

NSError insecure() {
    return urlError(NSURLErrorAppTransportSecurityRequiresSecureConnection,
                    "The resource could not be loaded because the App Transport Security policy requires the use "
                    "of a secure connection.");
}

NSError errorFor(CURLcode code) {
    switch (code) {
        case CURLE_UNSUPPORTED_PROTOCOL: return urlError(NSURLErrorUnsupportedURL, "unsupported URL");
        case CURLE_URL_MALFORMAT: return urlError(NSURLErrorBadURL, "bad URL");
        case CURLE_COULDNT_RESOLVE_HOST: return urlError(NSURLErrorCannotFindHost, "A server with the specified hostname could not be found.");
        case CURLE_COULDNT_CONNECT: return urlError(NSURLErrorCannotConnectToHost, "Could not connect to the server.");
        case CURLE_OPERATION_TIMEDOUT: return urlError(NSURLErrorTimedOut, "The request timed out.");
        case CURLE_TOO_MANY_REDIRECTS: return urlError(NSURLErrorHTTPTooManyRedirects, "too many HTTP redirects");
        case CURLE_FILESIZE_EXCEEDED: return tooLong();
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

std::string lowercased(std::string text) {
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// 127.0.0.0/8 written as four decimal parts, ::1, or localhost.
bool isLoopbackHost(const std::string& host) {
    const std::string name = lowercased(host);
    if (name == "localhost" || name == "::1") return true;
    int parts = 0, value = -1;
    int first = -1;
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            if (value < 0 || value > 255) return false;
            if (parts == 0) first = value;
            ++parts;
            value = -1;
        } else if (std::isdigit(static_cast<unsigned char>(name[i]))) {
            if (value == 0) return false;  // no leading zeros: "010" would be read as octal elsewhere
            value = (value < 0 ? 0 : value * 10) + (name[i] - '0');
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4 && first == 127;
}

std::mutex& insecureHostsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& insecureHosts() {
    static std::vector<std::string> hosts;
    return hosts;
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
    std::chrono::milliseconds resourceTimeout{60000};
    uint64_t maximumContentLength = 0;
    NSDictionary headers;
    long status = 0;            // of the response whose headers arrive
    bool redirecting = false;   // that response points elsewhere: its body is dropped
    uint64_t received = 0;      // decoded body bytes of the final response
    std::optional<NSError> failure;  // set by a callback that stopped the transfer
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

    bool hasLocation() const {
        return std::any_of(headers.begin(), headers.end(),
                           [](const auto& header) { return lowercased(header.first) == "location"; });
    }

    static size_t onHeader(char* bytes, size_t size, size_t count, void* context) {
        auto* transfer = static_cast<Transfer*>(context);
        std::string line(bytes, size * count);
        if (line.rfind("HTTP/", 0) == 0) {
            transfer->headers.clear();  // a new response (after a redirect or a 100 Continue)
            const size_t space = line.find(' ');
            transfer->status = space == std::string::npos ? 0 : std::atol(line.c_str() + space + 1);
            transfer->redirecting = false;
        } else if (trimmed(line).empty()) {
            transfer->redirecting = transfer->status >= 300 && transfer->status < 400 && transfer->hasLocation();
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
        Transfer& transfer = *write->transfer;
        const size_t length = size * count;
        if (transfer.abort) return 0;
        if (transfer.redirecting) return length;
        // Bytes as decoded: a small compressed reply may unfold into any size. received never passes the limit.
        if (length > transfer.maximumContentLength - transfer.received) {
            transfer.failure = tooLong();
            return 0;
        }
        transfer.received += length;
        transfer.sendResponse(write->curl, write->owner);
        transfer.push(NSData::dataWithBytes(bytes, length), write->owner);
        return length;
    }

    static int onProgress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        return static_cast<Transfer*>(context)->abort ? 1 : 0;
    }

    // On the loading thread. The owner is held until the last event is queued. Redirects are followed here,
    // one response at a time, so that each target passes the same rules as the first address.
    static void load(std::shared_ptr<Transfer> transfer, std::shared_ptr<NSURLConnection> owner) {
        CURL* curl = curl_easy_init();
        if (!curl) {
            transfer->push(urlError(NSURLErrorUnknown, "The connection could not be made."), owner);
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + transfer->resourceTimeout;
        WriteContext write{transfer.get(), curl, owner};
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(curl, CURLOPT_USERAGENT, "NimbravaPro");
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, transfer->timeoutSeconds);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, transfer->timeoutSeconds);
        // An announced length past the limit fails before the body comes.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(std::min<uint64_t>(
                                                              transfer->maximumContentLength, uint64_t(INT64_MAX))));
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
            if (left.count() <= 0) {
                error = errorFor(CURLE_OPERATION_TIMEDOUT);
                break;
            }
            curl_easy_setopt(curl, CURLOPT_URL, transfer->url.c_str());
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(left.count()));
            transfer->status = 0;
            transfer->redirecting = false;
            const CURLcode result = curl_easy_perform(curl);
            if (transfer->abort) break;
            if (transfer->failure) {
                error = transfer->failure;
                break;
            }
            if (result != CURLE_OK) {
                error = errorFor(result);
                break;
            }
            char* target = nullptr;
            if (!transfer->redirecting || curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) != CURLE_OK ||
                !target) {
                transfer->sendResponse(curl, owner);
                break;
            }
            if (redirects >= 16) {
                error = errorFor(CURLE_TOO_MANY_REDIRECTS);
                break;
            }
            auto from = NSURL::URLWithString(transfer->url);
            if (auto refused = from ? errorForRedirect(*from, NSURL::URLWithString(target))
                                    : std::optional<NSError>(urlError(NSURLErrorBadURL, "bad URL"))) {
                error = refused;
                break;
            }
            transfer->url = target;
        }
        if (!transfer->abort) {
            if (error) transfer->push(*error, owner);
            else transfer->push(Finish{}, owner);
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
    if (auto refused = errorForLoadingURL(url)) {
        _transfer->push(*refused, self);
        return;
    }
    initialiseCurlOnce();
    _transfer->url = url->absoluteString();
    _transfer->timeoutSeconds = std::max(1L, long(_request->timeoutInterval() + 0.5));
    _transfer->resourceTimeout = std::chrono::milliseconds(std::max(1L, long(_timeoutIntervalForResource * 1000)));
    _transfer->maximumContentLength = _maximumContentLength;
    std::thread(&Transfer::load, _transfer, self).detach();
}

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
    if (lowercased(from.scheme()) == "https" && lowercased(to->scheme()) != "https") return insecure();
    return std::nullopt;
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
