/*
 * Holds the steps of an HTTP transfer over libcurl that do not depend on who runs it: setting up a
 * handle, turning curl results into NSError, collecting headers, counting body bytes and deciding
 * on redirects. Redirects go through the caller: after each request nextRedirect vets the target
 * and hands back the next address, and the Response is reset before that request starts. The
 * default CA path is shared by the whole process and guarded by a mutex.
 */
#include "Foundation/CurlTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "Foundation/NSURL.h"
#include "Foundation/NSURLConnection.h"
#include "Foundation/NSURLError.h"
#include "Foundation/NSURLResponse.h"

namespace CurlTransfer {

namespace {

std::mutex& defaultsMutex() {
    static std::mutex mutex;
    return mutex;
}

// Returns a reference to the shared string itself, so callers must hold defaultsMutex for as long
// as they use it.
std::string& defaultCAFile() {
    static std::string path;
    return path;
}

}  // namespace

// Concurrent first callers wait here until curl's global setup has finished, and later calls do
// nothing.
void initialiseOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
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
        case CURLE_SEND_FAIL_REWIND:
            return urlError(NSURLErrorNetworkConnectionLost, "The network connection was lost.");
        default: return urlError(NSURLErrorUnknown, curl_easy_strerror(code));
    }
}

// Works byte by byte. The cast matters because std::tolower is undefined for negative char values.
std::string lowercased(std::string text) {
    for (auto& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The result is a view into the caller's bytes and must not outlive them.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    return text;
}

bool isLoopbackHost(const std::string& host) {
    const std::string name = lowercased(host);
    if (name == "localhost" || name == "::1") return true;
    int parts = 0, value = -1;
    int first = -1;
    // Runs one step past the end so that the last part is closed by the same branch as a dot.
    for (size_t i = 0; i <= name.size(); ++i) {
        if (i == name.size() || name[i] == '.') {
            // A value of -1 means that no digit was seen, which rejects empty parts as in
            // "127..0.1".
            if (value < 0 || value > 255) return false;
            if (parts == 0) first = value;
            ++parts;
            value = -1;
        } else if (std::isdigit(static_cast<unsigned char>(name[i]))) {
            if (value == 0) return false;  // no leading zeros: "010" would be read as octal elsewhere
            // "127" grows as 1, 12, 127. Testing the range after each digit also keeps a long run
            // of digits from overflowing.
            value = (value < 0 ? 0 : value * 10) + (name[i] - '0');
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4 && first == 127;
}

void setDefaultTrustedCertificatesFile(std::string path) {
    std::lock_guard lock(defaultsMutex());
    defaultCAFile() = std::move(path);
}

std::string defaultTrustedCertificatesFile() {
    std::lock_guard lock(defaultsMutex());
    return defaultCAFile();
}

void setCommonOptions(CURL* curl, const Options& options) {
    // Keeps curl from using signals for its timeouts, which would not work in a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect must come back to the caller, because nextRedirect applies the rules before the
    // next address is contacted.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options.idleSeconds);
    // Less than one byte per second for idleSeconds ends the transfer, so this pair acts as an
    // idle timeout; errorFor reports it as timed out.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options.idleSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, options.totalMilliseconds);
    // curl_off_t is signed, so a cap above INT64_MAX would turn negative without the clamp.
    // acceptBody counts the decoded bytes separately.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     curl_off_t(std::min<uint64_t>(options.maximumContentLength, uint64_t(INT64_MAX))));
    // Never switched off, whoever asks: a CA file only chooses whom to trust.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    // curl copies string options, so this local may go out of scope after the call.
    const std::string file =
        options.trustedCertificatesFile.empty() ? defaultTrustedCertificatesFile() : options.trustedCertificatesFile;
    if (!file.empty()) {
        // The file alone is trusted, not the system's folder of authorities beside it.
        curl_easy_setopt(curl, CURLOPT_CAINFO, file.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
}

// The received count and the failure are left alone, so they carry over from one request of the
// chain to the next.
void Response::reset() {
    _headers.clear();
    _status = 0;
    _redirecting = false;
}

void Response::headerLine(const char* bytes, size_t length) {
    // Every line of every reply passes here: read in place, copied only into the fields kept.
    const std::string_view line(bytes, length);
    if (line.starts_with("HTTP/")) {
        _headers.clear();  // a new response (after a redirect or a 100 Continue)
        const size_t space = line.find(' ');
        // For "HTTP/1.1 200 OK" the text after the first space is "200 OK", and atol stops at the
        // next space, giving 200. The copy supplies the terminator that atol needs.
        _status = space == std::string_view::npos ? 0 : std::atol(std::string(line.substr(space + 1)).c_str());
        _redirecting = false;
    } else if (trimmed(line).empty()) {
        // Decided at the blank line because Location may come anywhere among the fields. A 304
        // without Location is therefore no redirect.
        _redirecting = _status >= 300 && _status < 400 && hasLocation();
    } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
        const std::string_view value = trimmed(line.substr(colon + 1));
        // Only the first colon splits the line, so a value may contain more of them. Repeated
        // fields are joined in order: "a" and then "b" become "a, b".
        auto& slot = _headers[std::string(trimmed(line.substr(0, colon)))];
        if (slot.isNull())
            slot = PlistValue(value);
        else
            slot = PlistValue(slot.stringValue() + ", " + std::string(value));
    }
}

// Comparing with the remaining room avoids overflow in a sum. With a cap of 100 and 90 received,
// 10 more bytes pass and 11 fail; refused bytes are not counted. The subtraction is unsigned, so
// the cap must not drop below what has been received.
bool Response::acceptBody(size_t length) {
    // Bytes as decoded: a small compressed reply may unfold into any size. received never passes the limit.
    if (length > _maximumContentLength - _received) {
        _failure = tooLong();
        return false;
    }
    _received += length;
    return true;
}

// HTTP field names ignore case, so each stored name is lowercased before the comparison.
bool Response::hasLocation() const {
    return std::any_of(_headers.begin(), _headers.end(),
                       [](const auto& header) { return lowercased(header.first) == "location"; });
}

std::shared_ptr<NSHTTPURLResponse> Response::make(CURL* curl, const std::string& fallbackURL,
                                                  const std::shared_ptr<NSURL>& known) const {
    // curl owns this text; it is only read here and must not be freed.
    char* effective = nullptr;
    curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const std::string_view address = effective ? std::string_view(effective) : std::string_view(fallbackURL);
    auto response = NSAlloc<NSHTTPURLResponse>();
    response->initWithURL(known && address == fallbackURL ? known : NSURL::URLWithString(address), status, _headers);
    return response;
}

std::optional<NSError> nextRedirect(CURL* curl, const Response& response, int redirects, std::string& url,
                                    bool& follow) {
    follow = false;
    char* target = nullptr;
    // curl reports the target it would have followed, already made absolute. Without one, the
    // response counts as the last of the chain.
    if (!response.redirecting() || curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target) != CURLE_OK || !target)
        return std::nullopt;
    // redirects counts those already followed, so 0 to 15 may go on and 16 ends in an error.
    if (redirects >= maximumRedirects) return errorFor(CURLE_TOO_MANY_REDIRECTS);
    auto from = NSURL::URLWithString(url);
    if (!from) return urlError(NSURLErrorBadURL, "bad URL");
    if (auto refused = NSURLConnection::errorForRedirect(*from, NSURL::URLWithString(target))) return refused;
    // Written only after the target was accepted, so on an error url still names the request that
    // just ended. The copy also detaches it from the handle's memory.
    url = target;
    follow = true;
    return std::nullopt;
}

}  // namespace CurlTransfer
