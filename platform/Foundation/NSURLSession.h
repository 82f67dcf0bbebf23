#pragma once
// URL sessions: tasks that load http(s) requests with a completion on the session's delegate queue (the
// main queue). Each session runs one libcurl multi handle on one worker thread of its own, so
// connections and TLS sessions are reused between its tasks, at most HTTPMaximumConnectionsPerHost at a
// time to one host. Transport rules are NSURLConnection's: TLS certificates and host names always
// checked (against the trusted CA file of the configuration, else the process default), plain http only
// to loopback and allowed hosts, redirects from https only to https, decoded replies capped.
//
// Time-outs run on the main run loop's clock (the manual clock in tests): timeoutInterval is the time a
// task may go without progress, timeoutIntervalForResource the whole task; either fails it with
// NSURLErrorTimedOut. cancel fails a running task with NSURLErrorCancelled; the completion runs once,
// always. Create, resume and cancel on the main thread.
//
// What a request costs (bench/bench_url_session.cpp, beside a bare curl handle): a finished task's curl handle
// serves the next task and keeps the common options while they are the same; the agent goes in the field list
// (curl writes the handle's own twice), no "Expect:" for bodies curl would never ask about, progress callbacks
// only past 64 KiB. The worker is woken only when it sleeps and is handed a task before its time-outs are set.
// Neither side waits awake for the other: both ways were measured slower, as a woken thread is often placed on
// the processor of the one that woke it. A POST or PATCH, never sent twice, takes a kept connection only while it
// has been idle under unrepeatableRequestConnectionAge + 1 s (curl counts whole seconds), since over TLS one the
// server closed still looks alive until written.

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
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

class NSMutableURLRequest;
class NSURLSession;

// Header fields as a list that keeps the names as set: one value a name, names compared in any case.
namespace NSHTTPHeaderFields {
using List = std::vector<std::pair<std::string, std::string>>;
// Empty when absent.
std::string valueForField(const List& fields, const std::string& field);
// A later value replaces the earlier one in its place; an empty value removes the field.
void setValueForField(List& fields, const std::string& value, const std::string& field);
}  // namespace NSHTTPHeaderFields

// A request with a method, header fields and a body. Copy it before sharing it with another thread.
class NSMutableURLRequest : public NSObject {
public:
    static std::shared_ptr<NSMutableURLRequest> requestWithURL(std::shared_ptr<NSURL> URL);
    void initWithURL(std::shared_ptr<NSURL> URL);

    const std::shared_ptr<NSURL>& URL() const { return _URL; }
    void setURL(std::shared_ptr<NSURL> URL) { _URL = std::move(URL); }
    // "GET" unless set.
    const std::string& HTTPMethod() const { return _HTTPMethod; }
    void setHTTPMethod(std::string method) { _HTTPMethod = std::move(method); }
    // Field names as set; a later value of the same name (any case) replaces the earlier one.
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return _headers; }
    std::string valueForHTTPHeaderField(const std::string& field) const;
    // An empty value removes the field.
    void setValueForHTTPHeaderField(const std::string& value, const std::string& field);
    const NSData& HTTPBody() const { return _HTTPBody; }
    void setHTTPBody(NSData body) { _HTTPBody = std::move(body); }
    // Seconds without progress; 60 unless set.
    NSTimeInterval timeoutInterval() const { return _timeoutInterval; }
    void setTimeoutInterval(NSTimeInterval seconds) { _timeoutInterval = seconds; }

    std::shared_ptr<NSMutableURLRequest> copy() const;

private:
    std::shared_ptr<NSURL> _URL;
    std::string _HTTPMethod = "GET";
    std::vector<std::pair<std::string, std::string>> _headers;
    NSData _HTTPBody;
    NSTimeInterval _timeoutInterval = 60;
};

enum NSURLSessionTaskState : NSInteger {
    NSURLSessionTaskStateRunning = 0,
    NSURLSessionTaskStateSuspended = 1,
    NSURLSessionTaskStateCanceling = 2,
    NSURLSessionTaskStateCompleted = 3,
};

class NSURLSessionTask : public NSObject {
public:
    NSUInteger taskIdentifier() const { return _taskIdentifier; }
    NSURLSessionTaskState state() const { return _state; }
    const std::shared_ptr<NSMutableURLRequest>& originalRequest() const { return _originalRequest; }
    // The last response received; nil before the headers arrive.
    const std::shared_ptr<NSURLResponse>& response() const { return _response; }
    const std::optional<NSError>& error() const { return _error; }
    // Body bytes received so far (decoded). Any thread.
    int64_t countOfBytesReceived() const;
    // Starts a suspended task; later calls do nothing.
    void resume();
    // A task that has not completed completes with NSURLErrorCancelled.
    void cancel();

    // Internal to the session.
    struct Internal;
    std::shared_ptr<Internal> _internal;
    NSUInteger _taskIdentifier = 0;
    NSURLSessionTaskState _state = NSURLSessionTaskStateSuspended;
    std::shared_ptr<NSMutableURLRequest> _originalRequest;
    std::shared_ptr<NSURLResponse> _response;
    std::optional<NSError> _error;
};

class NSURLSessionDataTask : public NSURLSessionTask {};

class NSURLSessionConfiguration : public NSObject {
public:
    static std::shared_ptr<NSURLSessionConfiguration> defaultSessionConfiguration();

    NSTimeInterval timeoutIntervalForRequest = 60;
    NSTimeInterval timeoutIntervalForResource = 7 * 24 * 3600;
    NSInteger HTTPMaximumConnectionsPerHost = 6;
    // Decoded body bytes a task may receive (NSURLErrorDataLengthExceedsMaximum past it).
    uint64_t maximumContentLength = 8u * 1024 * 1024;
    // Added to every request that does not set the field itself.
    std::vector<std::pair<std::string, std::string>> HTTPAdditionalHeaders;
    // PEM file of the certificate authorities trusted; empty: the process default.
    std::string trustedCertificatesFile;
    // Whole seconds a kept connection may have been idle and still carry a POST or PATCH (reused while idle
    // for less than one second more). Such a request is never sent twice, so it must not go on a connection
    // the server may have closed meanwhile; kept below the usual servers' idle time-outs (5 s and more).
    long unrepeatableRequestConnectionAge = 2;
    // Where a redirect may lead besides what the transport rules allow: a host it answers false for fails the
    // task with NSURLErrorCannotFindHost before anything is sent there. Called on the session's worker thread;
    // empty: every host.
    std::function<bool(const std::string& host)> allowsRedirectToHost;

    // The process default for sessions and connections that name no file; empty: the system's store.
    static void setDefaultTrustedCertificatesFile(std::string path);
    static std::string defaultTrustedCertificatesFile();
};

class NSURLSession : public NSObject {
public:
    using CompletionHandler =
        std::function<void(const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                           const std::optional<NSError>& error)>;

    // The process's shared session (default configuration), never invalidated.
    static std::shared_ptr<NSURLSession> sharedSession();
    static std::shared_ptr<NSURLSession> sessionWithConfiguration(std::shared_ptr<NSURLSessionConfiguration> configuration);
    ~NSURLSession() override;

    const std::shared_ptr<NSURLSessionConfiguration>& configuration() const { return _configuration; }
    // Suspended tasks; resume starts them. The completion runs on the main queue.
    std::shared_ptr<NSURLSessionDataTask> dataTaskWithRequest(std::shared_ptr<NSMutableURLRequest> request,
                                                              CompletionHandler completionHandler);
    std::shared_ptr<NSURLSessionDataTask> uploadTaskWithRequest(std::shared_ptr<NSMutableURLRequest> request,
                                                                NSData bodyData, CompletionHandler completionHandler);
    // Tasks that have not completed, in the order they were made.
    std::vector<std::shared_ptr<NSURLSessionTask>> tasks() const;
    // Cancels the running tasks and lets no new one start; the worker stops when they have completed.
    void invalidateAndCancel();

    struct Engine;

private:
    std::shared_ptr<NSURLSessionConfiguration> _configuration;
    std::shared_ptr<Engine> _engine;
};
