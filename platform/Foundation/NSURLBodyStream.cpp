/*
 * Downloads one URL through libcurl's multi interface and passes the body of a 2xx reply to a
 * handler as it arrives. The constructor prepares the transfer or records an error; the first pump
 * starts it, and each pump then alternates between letting curl work and waiting, until there is
 * data, an end, a failure, a wake or the deadline. The handler runs inside pump, on the thread
 * that calls it. Failure and completion are kept, so later pumps repeat them.
 */
#include "Foundation/NSURLBodyStream.h"

#include <atomic>

#include "Foundation/CurlTransfer.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLConnection.h"
#include "Foundation/NSURLError.h"

// curl keeps a raw pointer to this object for its callbacks, so it must stay at one address until
// the handles are gone.
struct NSURLBodyStream::Transfer {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    CurlTransfer::Response reply;
    DataHandler handler;
    std::string url;
    bool started = false;
    bool done = false;
    // Cleared before each round of curl work and set by body(), so pump knows whether that round
    // delivered anything.
    bool gotData = false;
    std::atomic<bool> woken{false};

    // The easy handle leaves the multi handle before either is cleaned up, the order libcurl asks
    // for.
    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
    }

    static size_t header(char* bytes, size_t size, size_t count, void* self) {
        static_cast<Transfer*>(self)->reply.headerLine(bytes, size * count);
        return size * count;
    }
    static size_t body(char* bytes, size_t size, size_t count, void* opaque) {
        auto* self = static_cast<Transfer*>(opaque);
        // Bytes that are ignored are still reported as taken. A smaller count would make curl
        // abort with a write error, and pump could no longer report the server's status.
        const size_t length = size * count;
        // A reply that points elsewhere, or says no, has no body worth handing over.
        if (self->reply.redirecting() || self->reply.status() < 200 || self->reply.status() > 299) return length;
        if (self->handler && length) self->handler(reinterpret_cast<const uint8_t*>(bytes), length);
        self->gotData = self->gotData || length > 0;
        return length;
    }
};

// Does not report failure itself: each early return leaves _error set, and pump tests that before
// it touches the handles, which may be null or not set up.
NSURLBodyStream::NSURLBodyStream(const std::string& url, DataHandler handler, long idleSeconds)
    : _transfer(std::make_unique<Transfer>()) {
    CurlTransfer::initialiseOnce();
    _transfer->handler = std::move(handler);
    _transfer->url = url;
    _transfer->easy = curl_easy_init();
    _transfer->multi = curl_multi_init();
    if (!_transfer->easy || !_transfer->multi) {
        _error = CurlTransfer::urlError(NSURLErrorUnknown, "no transfer");
        return;
    }
    // http to anything but loopback is the rules' refusal, as for every URL load.
    const auto parsed = NSURL::URLWithString(url);
    if (!parsed) {
        _error = CurlTransfer::urlError(NSURLErrorBadURL, "bad URL");
        return;
    }
    if (auto refused = NSURLConnection::errorForLoadingURL(parsed)) {
        _error = *refused;
        return;
    }
    CurlTransfer::Options options;
    options.idleSeconds = idleSeconds;
    CurlTransfer::setCommonOptions(_transfer->easy, options);
    // curl copies string options, so the text need not outlive this call.
    curl_easy_setopt(_transfer->easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(_transfer->easy, CURLOPT_USERAGENT, CurlTransfer::userAgent);
    curl_easy_setopt(_transfer->easy, CURLOPT_HEADERFUNCTION, &Transfer::header);
    curl_easy_setopt(_transfer->easy, CURLOPT_HEADERDATA, _transfer.get());
    curl_easy_setopt(_transfer->easy, CURLOPT_WRITEFUNCTION, &Transfer::body);
    curl_easy_setopt(_transfer->easy, CURLOPT_WRITEDATA, _transfer.get());
}

// Defined here because unique_ptr needs the complete Transfer to delete it.
NSURLBodyStream::~NSURLBodyStream() = default;

long NSURLBodyStream::status() const { return _transfer ? _transfer->reply.status() : 0; }

void NSURLBodyStream::wake() {
    // Set before curl is roused, so the pump that wakes finds the flag. A wake between pumps is
    // kept for the next one, and several before it count as one.
    _transfer->woken = true;
    if (_transfer->multi) curl_multi_wakeup(_transfer->multi);
}

NSURLBodyStream::Pump NSURLBodyStream::pump(Clock::time_point deadline) {
    Transfer& transfer = *_transfer;
    // Must come before the test of done, which is also set when a transfer ends badly; the other
    // way round a failure would later read as Finished.
    if (_error) return Pump::Failed;
    if (transfer.done) return Pump::Finished;
    if (!transfer.started) {
        transfer.started = true;
        transfer.reply.reset();
        curl_multi_add_handle(transfer.multi, transfer.easy);
    }
    while (true) {
        // Taken before any work, so a wake is reported ahead of data that may be waiting; the
        // exchange clears it for the next call.
        if (transfer.woken.exchange(false)) return Pump::Woken;
        transfer.gotData = false;
        int running = 0;
        if (curl_multi_perform(transfer.multi, &running) != CURLM_OK) {
            _error = CurlTransfer::urlError(NSURLErrorUnknown, "the transfer broke");
            return Pump::Failed;
        }
        int left = 0;
        while (CURLMsg* message = curl_multi_info_read(transfer.multi, &left)) {
            if (message->msg != CURLMSG_DONE) continue;
            transfer.done = true;
            const CURLcode result = message->data.result;
            if (result != CURLE_OK) {
                _error = CurlTransfer::errorFor(result);
                return Pump::Failed;
            }
            // Ahead of the status test, which a 3xx would fail too, so that a redirect gets its
            // own message.
            if (transfer.reply.redirecting()) {
                _error = CurlTransfer::urlError(NSURLErrorBadServerResponse, "redirects are not followed");
                return Pump::Failed;
            }
            const long status = transfer.reply.status();
            if (status < 200 || status > 299) {
                NSError error = CurlTransfer::urlError(NSURLErrorBadServerResponse, "the server answered " +
                                                                                      std::to_string(status));
                error.userInfo["status"] = PlistValue(static_cast<long long>(status));
                _error = std::move(error);
                return Pump::Failed;
            }
            // When the last bytes and the end come in the same round, Data is reported first; done
            // is already set, so the next pump returns Finished.
            return transfer.gotData ? Pump::Data : Pump::Finished;
        }
        if (transfer.gotData) return Pump::Data;
        const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        // Tested after a round of work, so even a deadline already past lets the transfer advance
        // once. Less than a whole millisecond left counts as none. No error is recorded, and a
        // later pump carries on from here.
        if (wait <= 0) return Pump::TimedOut;
        // Waits a second at most, so curl gets its turn regularly and the value fits an int: with
        // 2500 ms left and no activity the waits are about 1000, 1000 and 500 ms.
        curl_multi_poll(transfer.multi, nullptr, 0, int(std::min<long long>(wait, 1000)), nullptr);
    }
}
