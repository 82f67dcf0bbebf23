#include "Foundation/NSURLSession.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <strings.h>
#include <thread>
#include <unistd.h>

#include "Foundation/CurlTransfer.h"
#include "Foundation/NSClock.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSRunLoop.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLConnection.h"
#include "Foundation/NSURLResponse.h"

using namespace CurlTransfer;

namespace {

NSError cancelledError() { return urlError(NSURLErrorCancelled, "cancelled"); }
NSError timedOutError() { return urlError(NSURLErrorTimedOut, "The request timed out."); }

std::atomic<NSUInteger>& nextTaskIdentifier() {
    static std::atomic<NSUInteger> next{1};
    return next;
}

int64_t nanoseconds(NSTimeInterval seconds) {
    // Beyond a century is never.
    return NSClock::nanosecondsFromSeconds(std::min(seconds, 100.0 * 365 * 24 * 3600));
}

}  // namespace

// A task's state. The main thread owns the part above the line, the session's worker the part below it.
struct NSURLSessionTask::Internal {
    std::weak_ptr<NSURLSessionTask> task;
    std::weak_ptr<NSURLSession::Engine> engine;
    NSURLSession::CompletionHandler handler;
    bool done = false;
    NSTimeInterval idleTimeout = 60;
    NSTimeInterval resourceTimeout = 7 * 24 * 3600;
    NSRunLoop::TaskID idleTimer = 0;
    NSRunLoop::TaskID resourceTimer = 0;

    // Either side.
    std::atomic<bool> abort{false};
    std::atomic<int64_t> lastProgress{0};  // uptime nanoseconds of the last byte either way
    std::atomic<int64_t> bytesReceived{0};

    // The worker's, fixed before the task is handed over.
    std::shared_ptr<NSMutableURLRequest> request;
    NSData body;
    // The worker's.
    CURL* curl = nullptr;
    curl_slist* headerList = nullptr;
    CurlTransfer::Response reply;
    // Made when the final response's header fields ended; dropped when another line comes after them.
    std::shared_ptr<NSURLResponse> finalResponse;
    std::string url;
    std::shared_ptr<NSURL> knownURL;  // the request's own address while `url` is its text
    std::string method;
    std::vector<uint8_t> received;  // moved into the completion's data
    // Connections a request that must not be sent twice was about to go out on; a second one is refused.
    int attempts = 0;
    bool resendRefused = false;
    int redirects = 0;
    curl_off_t progressTotal = -1;
    bool namedCAFile = false;
    CurlTransfer::Options applied;  // the lasting options on the handle, which go back with it

    // What the main thread learns while the task runs (its response once the headers are in, and that bytes
    // came), in at most one posted block at a time.
    std::mutex progressMutex;
    std::shared_ptr<NSURLResponse> headersResponse;
    std::atomic<bool> progressPosted{false};
    // The worker's: progress since its last round, told after the round unless the task finished in it.
    bool progressPending = false;
    std::vector<CURL*>* progressed = nullptr;
    void markProgress() {
        if (progressPending || !progressed) return;
        progressPending = true;
        progressed->push_back(curl);
    }

    void noteProgress() { lastProgress = NSClock::uptimeNanoseconds(); }
    ~Internal() {
        if (curl) curl_easy_cleanup(curl);
        if (headerList) curl_slist_free_all(headerList);
    }
};

// libcurl's own limit on a kept connection's idle seconds, for the requests it may send again.
constexpr long kCurlDefaultConnectionAge = 118;
// Up to this, curl sends a body in one write with the request's head.
constexpr size_t kBodyInHead = 64 * 1024;

// One multi handle on one worker thread. Tasks come and go through the queues under the lock; the list of
// live tasks and the invalidation belong to the main thread.
struct NSURLSession::Engine {
    using Internal = NSURLSessionTask::Internal;

    explicit Engine(const NSURLSessionConfiguration& configuration) {
        perHost = std::clamp<long>(long(configuration.HTTPMaximumConnectionsPerHost), 1, 1000);
        maximumContentLength = configuration.maximumContentLength;
        trustedCertificatesFile = configuration.trustedCertificatesFile;
        additionalHeaders = configuration.HTTPAdditionalHeaders;
        unrepeatableConnectionAge = std::max(0L, configuration.unrepeatableRequestConnectionAge);
        allowsRedirectToHost = configuration.allowsRedirectToHost;
    }
    ~Engine() { stop(true); }

    // Main thread.
    std::vector<std::shared_ptr<NSURLSessionTask>> live;
    bool invalidated = false;
    bool shared = false;

    void submit(std::shared_ptr<Internal> internal) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return;
            adds.push_back(std::move(internal));
            if (!worker.joinable()) {
                initialiseOnce();
                multi = curl_multi_init();
                share = curl_share_init();
                curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
                curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
                curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
                // Several hosts may share the session, but not without bound.
                curl_multi_setopt(multi, CURLMOPT_MAX_TOTAL_CONNECTIONS, perHost * 4);
                curl_multi_setopt(multi, CURLMOPT_MAXCONNECTS, perHost * 4);
                worker = std::thread([this] { run(); });
                workerProcess = ::getpid();
                return;
            }
        }
        rouse();
    }

    void withdraw(std::shared_ptr<Internal> internal) {
        internal->abort = true;
        {
            std::lock_guard lock(mutex);
            if (!worker.joinable() || stopping) return;
            removals.push_back(std::move(internal));
        }
        rouse();
    }

    // Any thread but the worker's. With join, waits for the worker to let its transfers go.
    void stop(bool join) {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        if (multi) rouse();
        if (join && worker.joinable() && workerProcess != ::getpid()) {
            // A forked child that exits normally: the worker is its parent's thread and cannot be joined here;
            // its handle is kept where nothing destroys it, as are the transfers' handles the parent owns.
            static auto* leftBehind = new std::vector<std::thread>();
            leftBehind->push_back(std::move(worker));
            multi = nullptr;
            share = nullptr;
            return;
        }
        if (join && worker.joinable()) {
            worker.join();
            curl_multi_cleanup(multi);
            curl_share_cleanup(share);
            multi = nullptr;
            share = nullptr;
        }
    }

    long perHost = 6;
    uint64_t maximumContentLength = 0;
    std::string trustedCertificatesFile;
    std::vector<std::pair<std::string, std::string>> additionalHeaders;
    std::function<bool(const std::string& host)> allowsRedirectToHost;
    long unrepeatableConnectionAge = 2;

private:
    // After work was queued: wakes the worker only when it sleeps, or is about to. Its flag and ours are
    // both sequentially consistent, so one of us sees the other's: it does not sleep past this work.
    void rouse() {
        workPending = true;
        if (sleeping) curl_multi_wakeup(multi);
    }

    void run() {
        for (;;) {
            std::vector<std::shared_ptr<Internal>> added, removed;
            bool stop = false;
            workPending = false;  // before the look at the queues: what comes later sets it again
            {
                std::lock_guard lock(mutex);
                added.swap(adds);
                removed.swap(removals);
                stop = stopping;
            }
            for (auto& internal : removed) drop(internal->curl);
            if (stop) {
                while (!running.empty()) drop(running.begin()->first);
                for (auto& idle : idleHandles) curl_easy_cleanup(idle.curl);
                idleHandles.clear();
                return;
            }
            for (auto& internal : added)
                if (!internal->abort) start(internal);
            int still = 0;
            curl_multi_perform(multi, &still);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued))
                if (message->msg == CURLMSG_DONE) finished(message->easy_handle, message->data.result);
            // A task that finished in this round says so in its completion alone.
            for (CURL* curl : progressed) {
                auto found = running.find(curl);
                if (found == running.end() || !found->second->progressPending) continue;
                found->second->progressPending = false;
                tellMain(found->second.get());
            }
            progressed.clear();
            if (workPending) continue;
            sleeping = true;
            if (!workPending) curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
            sleeping = false;
        }
    }

    void drop(CURL* curl) {
        auto found = running.find(curl);
        if (found == running.end()) return;
        curl_multi_remove_handle(multi, curl);
        Internal& internal = *found->second;
        // The handle stays with the worker for the next task; nothing of this task's may be read through it.
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, nullptr);
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, nullptr);
        internal.curl = nullptr;
        curl_slist_free_all(internal.headerList);
        internal.headerList = nullptr;
        if (idleHandles.size() < size_t(perHost) * 4)
            idleHandles.push_back({curl, internal.namedCAFile, std::move(internal.applied)});
        else
            curl_easy_cleanup(curl);
        running.erase(found);
    }

    // A handle with the session's lasting options: a reused one keeps them from its first task, and `applied`
    // says which of the common options it has (none for a fresh one). One that was given a CA file is not
    // reused for the system's store, which only a fresh handle has.
    CURL* takeHandle(bool namedCAFile, std::optional<Options>& applied) {
        while (!idleHandles.empty()) {
            IdleHandle idle = std::move(idleHandles.back());
            idleHandles.pop_back();
            if (namedCAFile || !idle.namedCAFile) {
                applied = std::move(idle.applied);
                return idle.curl;
            }
            curl_easy_cleanup(idle.curl);
        }
        applied.reset();
        CURL* curl = curl_easy_init();
        if (!curl) return nullptr;
        curl_easy_setopt(curl, CURLOPT_SHARE, share);
        curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &Engine::onHeader);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Engine::onBody);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Engine::onProgress);
        return curl;
    }

    static size_t onHeader(char* bytes, size_t size, size_t count, void* context) {
        auto* internal = static_cast<Internal*>(context);
        const size_t length = size * count;
        internal->reply.headerLine(bytes, length);
        internal->noteProgress();
        internal->finalResponse = nullptr;
        const bool ended = length <= 2 && (length == 0 || bytes[0] == '\r' || bytes[0] == '\n');
        if (ended && internal->reply.status() >= 200 && !internal->reply.redirecting()) {
            internal->finalResponse = internal->reply.make(internal->curl, internal->url, internal->knownURL);
            {
                std::lock_guard lock(internal->progressMutex);
                internal->headersResponse = internal->finalResponse;
            }
            internal->markProgress();
        }
        return internal->abort ? 0 : length;
    }

    static void tellMain(Internal* internal) {
        if (internal->progressPosted.exchange(true)) return;
        auto task = internal->task;
        dispatch_async(dispatch_get_main_queue(), [task] {
            auto strong = task.lock();
            if (!strong || !strong->_internal) return;
            Internal& internal = *strong->_internal;
            internal.progressPosted = false;
            if (internal.done) return;
            std::lock_guard lock(internal.progressMutex);
            if (internal.headersResponse) strong->_response = internal.headersResponse;
        });
    }

    static size_t onBody(char* bytes, size_t size, size_t count, void* context) {
        auto* internal = static_cast<Internal*>(context);
        const size_t length = size * count;
        if (internal->abort) return 0;
        internal->noteProgress();
        if (internal->reply.redirecting()) return length;
        if (!internal->reply.acceptBody(length)) return 0;
        internal->received.insert(internal->received.end(), bytes, bytes + length);
        internal->bytesReceived += int64_t(length);
        internal->markProgress();
        return length;
    }

    static int onPrerequest(void* context, char*, char*, int, int) {
        auto* internal = static_cast<Internal*>(context);
        if (++internal->attempts == 1) return CURL_PREREQFUNC_OK;
        internal->resendRefused = true;
        return CURL_PREREQFUNC_ABORT;
    }

    static int onProgress(void* context, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) {
        auto* internal = static_cast<Internal*>(context);
        if (downloaded + uploaded != internal->progressTotal) {
            internal->progressTotal = downloaded + uploaded;
            internal->noteProgress();
        }
        return internal->abort ? 1 : 0;
    }

    // The request's method, body and header fields on the handle, for the address in internal.url. Each
    // option once, with this request's value: the handle still has the last task's.
    void prepare(Internal& internal) {
        CURL* curl = internal.curl;
        const std::string& method = internal.method;
        const bool head = method == "HEAD";
        const bool sends = !head && (method != "GET" || internal.body.length() > 0);
        // Methods that carry a body say so even when it is empty (Content-Length: 0), or a server may wait for one.
        const bool carriesBody =
            sends && (method == "POST" || method == "PATCH" || method == "PUT" || internal.body.length() > 0);
        // The service may have acted on a request whose reply was lost: only the caller may send it again.
        // The handle would resend it on another connection when a reused one died; the second connection
        // it goes to ends the request instead. So it takes no connection idle long enough for the server to
        // have closed it: over TLS a closed one still looks alive to the handle until a request is written.
        const bool unrepeatable = sends && (method == "POST" || method == "PATCH");
        curl_easy_setopt(curl, CURLOPT_URL, internal.url.c_str());
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, sends && method != "POST" ? method.c_str() : nullptr);
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);  // and no longer HEAD
        if (head) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
        if (carriesBody) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(internal.body.length()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, internal.body.bytes());
        }
        curl_easy_setopt(curl, CURLOPT_PREREQFUNCTION, unrepeatable ? &Engine::onPrerequest : nullptr);
        if (unrepeatable) curl_easy_setopt(curl, CURLOPT_PREREQDATA, &internal);
        curl_easy_setopt(curl, CURLOPT_MAXAGE_CONN,
                         unrepeatable ? unrepeatableConnectionAge : kCurlDefaultConnectionAge);
        // Bytes that come are told by the header and body callbacks. Bytes sent count only for a body that may
        // take a while to go; a smaller one leaves with the request's head. Curl calls a progress callback
        // about a dozen times even for a small request.
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, internal.body.length() > kBodyInHead ? 0L : 1L);
        internal.attempts = 0;
        internal.resendRefused = false;
    }

    void start(const std::shared_ptr<Internal>& internal) {
        Options options;
        options.trustedCertificatesFile =
            trustedCertificatesFile.empty() ? defaultTrustedCertificatesFile() : trustedCertificatesFile;
        internal->namedCAFile = !options.trustedCertificatesFile.empty();
        std::optional<Options> applied;
        CURL* curl = takeHandle(internal->namedCAFile, applied);
        if (!curl) {
            post(internal, {}, nullptr, urlError(NSURLErrorUnknown, "The connection could not be made."));
            return;
        }
        internal->curl = curl;
        internal->progressed = &progressed;
        const auto& address = internal->request->URL();
        internal->url = address->absoluteString();
        if (!address->baseURL()) internal->knownURL = address;
        internal->method = internal->request->HTTPMethod();
        internal->noteProgress();
        // Real-time limits only as a safety net: the time-outs that count run on the main run loop's clock.
        options.idleSeconds = long(std::clamp(internal->idleTimeout * 2, 60.0, double(INT_MAX)));
        options.maximumContentLength = maximumContentLength;
        options.totalMilliseconds =
            long(std::clamp((internal->resourceTimeout + 60) * 1000, 60000.0, double(LONG_MAX / 2)));
        // Transfers leave these as they were set; each costs copies inside the handle.
        if (applied != options) setCommonOptions(curl, options);
        internal->applied = std::move(options);
        curl_easy_setopt(curl, CURLOPT_HEADERDATA, internal.get());
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, internal.get());
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, internal.get());
        internal->reply.setMaximumContentLength(maximumContentLength);

        auto fields = internal->request->allHTTPHeaderFields();
        for (const auto& [name, value] : additionalHeaders)
            if (internal->request->valueForHTTPHeaderField(name).empty()) fields.emplace_back(name, value);
        bool namedAgent = false;
        for (const auto& [name, value] : fields) {
            // A line break in a field would start a field of its own.
            if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
                continue;
            namedAgent = namedAgent || strcasecmp(name.c_str(), "User-Agent") == 0;
            internal->headerList = curl_slist_append(internal->headerList, (name + ": " + value).c_str());
        }
        // A field of the list rather than the handle's own agent, which curl would write out twice a request.
        if (!namedAgent) {
            const std::string agent = std::string("User-Agent: ") + userAgent;
            internal->headerList = curl_slist_append(internal->headerList, agent.c_str());
        }
        // No "Expect: 100-continue" wait before larger bodies. Curl asks for one only past a size (1 KiB in old
        // releases, 1 MiB now), and looks through every field of the list for each header it may add itself.
        if (internal->body.length() > 1024) internal->headerList = curl_slist_append(internal->headerList, "Expect:");
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, internal->headerList);
        prepare(*internal);
        running.emplace(curl, internal);
        curl_multi_add_handle(multi, curl);
    }

    void finished(CURL* curl, CURLcode result) {
        auto found = running.find(curl);
        if (found == running.end()) return;
        auto internal = found->second;
        internal->progressPending = false;
        if (internal->abort) {
            drop(curl);
            return;
        }
        std::optional<NSError> error = internal->reply.failure();
        if (!error && result != CURLE_OK) error = errorFor(internal->resendRefused ? CURLE_SEND_FAIL_REWIND : result);
        if (!error) {
            bool follow = false;
            error = nextRedirect(curl, internal->reply, internal->redirects, internal->url, follow);
            if (!error && follow && allowsRedirectToHost) {
                auto next = NSURL::URLWithString(internal->url);
                if (!next || !allowsRedirectToHost(next->host()))
                    error = urlError(NSURLErrorCannotFindHost, "a redirect to a host the session may not reach");
            }
            if (!error && follow) {
                // Each address of the chain passes the same rules as the first.
                ++internal->redirects;
                internal->knownURL = nullptr;
                const long status = internal->reply.status();
                if (status == 303 || ((status == 301 || status == 302) && internal->method == "POST")) {
                    if (internal->method != "HEAD") internal->method = "GET";
                    internal->body = NSData();
                }
                curl_multi_remove_handle(multi, curl);
                internal->reply.reset();
                internal->finalResponse = nullptr;
                internal->received.clear();
                internal->bytesReceived = 0;
                prepare(*internal);
                curl_multi_add_handle(multi, curl);
                return;
            }
        }
        if (error) logFailure(*internal, *error);
        std::shared_ptr<NSURLResponse> response;
        if (!error)
            response = internal->finalResponse ? internal->finalResponse
                                               : internal->reply.make(curl, internal->url, internal->knownURL);
        NSData data;
        if (!error) data = NSData(std::move(internal->received));
        post(internal, std::move(data), std::move(response), std::move(error));
        drop(curl);
    }

    static void post(const std::shared_ptr<Internal>& internal, NSData data, std::shared_ptr<NSURLResponse> response,
                     std::optional<NSError> error);

    // With NIMBRAVA_LOG_NETWORK set (the headless walks), a failed request's method, path and error go to
    // the standard error, so a walk that stopped says why; never the query or the body, which carry secrets.
    static void logFailure(const Internal& internal, const NSError& error) {
        static const bool wanted = std::getenv("NIMBRAVA_LOG_NETWORK") != nullptr;
        if (!wanted) return;
        const auto url = NSURL::URLWithString(internal.url);
        std::fprintf(stderr, "NSURLSession: %s %s failed: %s %ld %s\n", internal.method.c_str(),
                     url ? url->path().c_str() : "?", error.domain.c_str(), long(error.code),
                     error.localizedDescription().c_str());
    }

    std::mutex mutex;
    std::vector<std::shared_ptr<Internal>> adds;
    std::vector<std::shared_ptr<Internal>> removals;
    bool stopping = false;
    std::atomic<bool> workPending{false};
    std::atomic<bool> sleeping{false};
    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    std::thread worker;
    pid_t workerProcess = 0;
    std::map<CURL*, std::shared_ptr<Internal>> running;  // the worker's
    std::vector<CURL*> progressed;                       // the worker's
    struct IdleHandle {
        CURL* curl;
        bool namedCAFile;
        Options applied;
    };
    std::vector<IdleHandle> idleHandles;  // the worker's: finished tasks' handles
};

namespace {

using Internal = NSURLSessionTask::Internal;

// Where an outcome comes from. The worker's reply and a timer run from the main run loop, so their completion
// is called at once; inside a caller's own call (cancel, resume) it is posted, so the caller never hears it
// re-entrantly. Outcomes decided on the main thread also stop the transfer.
enum class Origin { Worker, Timer, Caller };

// Main thread: the task's outcome, decided once.
void complete(const std::shared_ptr<Internal>& internal, NSData data, std::shared_ptr<NSURLResponse> response,
              std::optional<NSError> error, Origin origin) {
    if (internal->done) return;
    internal->done = true;
    auto loop = NSRunLoop::mainRunLoop();
    if (internal->idleTimer) loop->cancelScheduledBlock(internal->idleTimer);
    if (internal->resourceTimer) loop->cancelScheduledBlock(internal->resourceTimer);
    internal->idleTimer = internal->resourceTimer = 0;
    auto task = internal->task.lock();
    if (auto engine = internal->engine.lock(); engine && task) {
        if (origin != Origin::Worker) engine->withdraw(internal);
        auto& live = engine->live;
        live.erase(std::remove(live.begin(), live.end(), task), live.end());
    }
    if (task) {
        task->_state = NSURLSessionTaskStateCompleted;
        task->_response = response;
        task->_error = error;
    }
    auto handler = std::move(internal->handler);
    internal->handler = nullptr;
    if (!handler) return;
    if (origin != Origin::Caller) {
        handler(data, response, error);
        return;
    }
    dispatch_async(dispatch_get_main_queue(), [task, handler = std::move(handler), data = std::move(data),
                                               response = std::move(response), error = std::move(error)] {
        handler(data, response, error);
    });
}

void watchIdle(const std::shared_ptr<Internal>& internal) {
    const int64_t due = internal->lastProgress + nanoseconds(internal->idleTimeout);
    std::weak_ptr<Internal> weak = internal;
    internal->idleTimer = NSRunLoop::mainRunLoop()->scheduleBlock(due, [weak] {
        auto internal = weak.lock();
        if (!internal || internal->done) return;
        internal->idleTimer = 0;
        // Bytes came since this was set: wait for the idle span counted from the last of them.
        if (internal->lastProgress + nanoseconds(internal->idleTimeout) > NSClock::uptimeNanoseconds())
            watchIdle(internal);
        else
            complete(internal, {}, nullptr, timedOutError(), Origin::Timer);
    });
}

}  // namespace

void NSURLSession::Engine::post(const std::shared_ptr<Internal>& internal, NSData data,
                                std::shared_ptr<NSURLResponse> response, std::optional<NSError> error) {
    dispatch_async(dispatch_get_main_queue(), [internal, data = std::move(data), response = std::move(response),
                                               error = std::move(error)]() mutable {
        complete(internal, std::move(data), std::move(response), std::move(error), Origin::Worker);
    });
}

// MARK: - Requests

std::shared_ptr<NSMutableURLRequest> NSMutableURLRequest::requestWithURL(std::shared_ptr<NSURL> URL) {
    auto request = NSAlloc<NSMutableURLRequest>();
    request->initWithURL(std::move(URL));
    return request;
}

void NSMutableURLRequest::initWithURL(std::shared_ptr<NSURL> URL) { _URL = std::move(URL); }

std::string NSHTTPHeaderFields::valueForField(const List& fields, const std::string& field) {
    for (const auto& [name, value] : fields)
        if (strcasecmp(name.c_str(), field.c_str()) == 0) return value;
    return {};
}

void NSHTTPHeaderFields::setValueForField(List& fields, const std::string& value, const std::string& field) {
    auto same = [&](const auto& header) { return strcasecmp(header.first.c_str(), field.c_str()) == 0; };
    auto found = std::find_if(fields.begin(), fields.end(), same);
    if (value.empty()) {
        fields.erase(std::remove_if(fields.begin(), fields.end(), same), fields.end());
    } else if (found != fields.end()) {
        found->second = value;
    } else {
        fields.emplace_back(field, value);
    }
}

std::string NSMutableURLRequest::valueForHTTPHeaderField(const std::string& field) const {
    return NSHTTPHeaderFields::valueForField(_headers, field);
}

void NSMutableURLRequest::setValueForHTTPHeaderField(const std::string& value, const std::string& field) {
    NSHTTPHeaderFields::setValueForField(_headers, value, field);
}

std::shared_ptr<NSMutableURLRequest> NSMutableURLRequest::copy() const {
    auto request = NSAlloc<NSMutableURLRequest>();
    request->_URL = _URL;
    request->_HTTPMethod = _HTTPMethod;
    request->_headers = _headers;
    request->_HTTPBody = _HTTPBody;
    request->_timeoutInterval = _timeoutInterval;
    return request;
}

// MARK: - Tasks

void NSURLSessionTask::resume() {
    if (_state != NSURLSessionTaskStateSuspended || !_internal || _internal->done) return;
    _state = NSURLSessionTaskStateRunning;
    auto engine = _internal->engine.lock();
    if (!engine || engine->invalidated) {
        complete(_internal, {}, nullptr, cancelledError(), Origin::Caller);
        return;
    }
    if (auto refused = NSURLConnection::errorForLoadingURL(_originalRequest ? _originalRequest->URL() : nullptr)) {
        complete(_internal, {}, nullptr, *refused, Origin::Caller);
        return;
    }
    // The worker first, so it starts the transfer while the time-outs are set; its outcome is posted and
    // cannot run before this returns.
    _internal->lastProgress = NSClock::uptimeNanoseconds();
    engine->submit(_internal);
    watchIdle(_internal);
    std::weak_ptr<Internal> weak = _internal;
    _internal->resourceTimer = NSRunLoop::mainRunLoop()->scheduleBlock(
        NSClock::uptimeNanoseconds() + nanoseconds(_internal->resourceTimeout), [weak] {
            if (auto internal = weak.lock()) {
                internal->resourceTimer = 0;
                complete(internal, {}, nullptr, timedOutError(), Origin::Timer);
            }
        });
}

int64_t NSURLSessionTask::countOfBytesReceived() const { return _internal ? _internal->bytesReceived.load() : 0; }

void NSURLSessionTask::cancel() {
    if (!_internal || _internal->done) return;
    _state = NSURLSessionTaskStateCanceling;
    complete(_internal, {}, nullptr, cancelledError(), Origin::Caller);
}

// MARK: - Configuration

std::shared_ptr<NSURLSessionConfiguration> NSURLSessionConfiguration::defaultSessionConfiguration() {
    return NSAlloc<NSURLSessionConfiguration>();
}

void NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(std::string path) {
    CurlTransfer::setDefaultTrustedCertificatesFile(std::move(path));
}

std::string NSURLSessionConfiguration::defaultTrustedCertificatesFile() {
    return CurlTransfer::defaultTrustedCertificatesFile();
}

// MARK: - Sessions

std::shared_ptr<NSURLSession> NSURLSession::sharedSession() {
    static const auto shared = [] {
        auto session = sessionWithConfiguration(nullptr);
        session->_engine->shared = true;
        return session;
    }();
    return shared;
}

std::shared_ptr<NSURLSession> NSURLSession::sessionWithConfiguration(
    std::shared_ptr<NSURLSessionConfiguration> configuration) {
    auto session = NSAlloc<NSURLSession>();
    // The session keeps its own copy: later changes to the caller's configuration do not reach it.
    auto copy = NSAlloc<NSURLSessionConfiguration>();
    if (configuration) {
        copy->timeoutIntervalForRequest = configuration->timeoutIntervalForRequest;
        copy->timeoutIntervalForResource = configuration->timeoutIntervalForResource;
        copy->HTTPMaximumConnectionsPerHost = configuration->HTTPMaximumConnectionsPerHost;
        copy->maximumContentLength = configuration->maximumContentLength;
        copy->HTTPAdditionalHeaders = configuration->HTTPAdditionalHeaders;
        copy->trustedCertificatesFile = configuration->trustedCertificatesFile;
        copy->unrepeatableRequestConnectionAge = configuration->unrepeatableRequestConnectionAge;
        copy->allowsRedirectToHost = configuration->allowsRedirectToHost;
    }
    session->_configuration = copy;
    session->_engine = std::make_shared<Engine>(*copy);
    return session;
}

NSURLSession::~NSURLSession() {
    if (!_engine) return;
    // Tasks still running complete with NSURLErrorCancelled; the worker lets their transfers go first.
    auto live = _engine->live;
    for (auto& task : live) task->cancel();
    _engine->stop(true);
}

std::shared_ptr<NSURLSessionDataTask> NSURLSession::dataTaskWithRequest(std::shared_ptr<NSMutableURLRequest> request,
                                                                        CompletionHandler completionHandler) {
    NSData body = request ? request->HTTPBody() : NSData();
    return uploadTaskWithRequest(std::move(request), std::move(body), std::move(completionHandler));
}

std::shared_ptr<NSURLSessionDataTask> NSURLSession::uploadTaskWithRequest(std::shared_ptr<NSMutableURLRequest> request,
                                                                          NSData bodyData,
                                                                          CompletionHandler completionHandler) {
    auto task = NSAlloc<NSURLSessionDataTask>();
    task->_taskIdentifier = nextTaskIdentifier()++;
    task->_originalRequest = request;
    auto internal = std::make_shared<Internal>();
    internal->task = task;
    internal->engine = _engine;
    internal->handler = std::move(completionHandler);
    // The worker reads its own copy; the caller may go on changing the request.
    internal->request = request ? request->copy() : NSMutableURLRequest::requestWithURL(nullptr);
    internal->body = std::move(bodyData);
    const NSTimeInterval idle = request ? request->timeoutInterval() : 0;
    internal->idleTimeout = idle > 0 ? idle : _configuration->timeoutIntervalForRequest;
    internal->resourceTimeout = _configuration->timeoutIntervalForResource > 0
                                    ? _configuration->timeoutIntervalForResource
                                    : 7 * 24 * 3600;
    task->_internal = internal;
    _engine->live.push_back(task);
    return task;
}

std::vector<std::shared_ptr<NSURLSessionTask>> NSURLSession::tasks() const {
    return _engine ? _engine->live : std::vector<std::shared_ptr<NSURLSessionTask>>{};
}

void NSURLSession::invalidateAndCancel() {
    if (!_engine || _engine->shared) return;
    _engine->invalidated = true;
    auto live = _engine->live;
    for (auto& task : live) task->cancel();
    _engine->stop(false);
}
