#pragma once
// What NSURLConnection and NSURLSession share of libcurl: the transport rules, error mapping, the options
// every transfer sets and the reading of one response (header fields, redirects, the decoded size cap).
// Internal to Foundation; not installed with the stand-in's interface.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <curl/curl.h>

#include "Foundation/NSError.h"
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

class NSHTTPURLResponse;

namespace CurlTransfer {

void initialiseOnce();

NSError urlError(long code, const std::string& description);
NSError errorFor(CURLcode code);
NSError tooLong();
NSError insecure();

std::string lowercased(std::string text);
std::string_view trimmed(std::string_view text);
// 127.0.0.0/8 written as four decimal parts, ::1, or localhost.
bool isLoopbackHost(const std::string& host);

// The process default CA file (empty: the system's store). Thread-safe.
void setDefaultTrustedCertificatesFile(std::string path);
std::string defaultTrustedCertificatesFile();

struct Options {
    long idleSeconds = 60;               // connecting, or without a byte, as a real-time safety limit
    uint64_t maximumContentLength = 0;   // decoded body bytes
    long totalMilliseconds = 0;          // the whole transfer, as a real-time safety limit; 0: none
    std::string trustedCertificatesFile; // empty: the process default, else the system's store
    bool operator==(const Options&) const = default;
};
// http(s) only, redirects not followed by curl, any content coding, no proxy for loopback, TLS peer and
// host name always verified against the CA file chosen, an announced length past the cap refused. The
// user agent is the caller's to send (userAgent).
void setCommonOptions(CURL* curl, const Options& options);

inline constexpr const char* userAgent = "NimbravaPro";

// One response of a redirect chain at a time.
class Response {
public:
    explicit Response(uint64_t maximumContentLength = 0) : _maximumContentLength(maximumContentLength) {}
    void setMaximumContentLength(uint64_t bytes) { _maximumContentLength = bytes; }
    // Before each request of the chain.
    void reset();
    // A header line as curl hands it ("HTTP/1.1 200 OK", "Name: value", the empty end).
    void headerLine(const char* bytes, size_t length);
    // Whether `length` more decoded body bytes fit the cap; past it the failure is set.
    bool acceptBody(size_t length);

    long status() const { return _status; }
    bool redirecting() const { return _redirecting; }
    uint64_t received() const { return _received; }
    const NSDictionary& headers() const { return _headers; }
    const std::optional<NSError>& failure() const { return _failure; }
    void setFailure(NSError error) { _failure = std::move(error); }

    // `known`, when given, is an address without a base whose text is `fallbackURL`: the response takes it
    // when the handle ended there, instead of reading the same text again.
    std::shared_ptr<NSHTTPURLResponse> make(CURL* curl, const std::string& fallbackURL,
                                            const std::shared_ptr<NSURL>& known = nullptr) const;

private:
    bool hasLocation() const;

    uint64_t _maximumContentLength = 0;
    NSDictionary _headers;
    long _status = 0;          // of the response whose headers arrive
    bool _redirecting = false; // that response points elsewhere: its body is dropped
    uint64_t _received = 0;    // decoded body bytes of the final response
    std::optional<NSError> _failure;
};

inline constexpr int maximumRedirects = 16;

// After a request of the chain ended well: nothing and `follow` false when this response is the last;
// nothing and `url` set to the next address when it redirects and the rules allow it; else the error.
std::optional<NSError> nextRedirect(CURL* curl, const Response& response, int redirects, std::string& url,
                                    bool& follow);

}  // namespace CurlTransfer
