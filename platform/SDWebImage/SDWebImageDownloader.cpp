/*
 * Fetches pictures over a URL session, decodes them off the main thread and hands them to whoever
 * asked. A request is checked against the allowed hosts, then starts a fetch or joins the one in
 * the map under its key; the reply passes a status check, then an optional transform and the
 * decoder on a background queue, and comes back to the main queue for delivery. The fetch map, the
 * waiting lists and the session belong to the main thread and carry no lock, while the host list
 * is process-wide and has a mutex.
 */
#include "SDWebImage/SDWebImageDownloader.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "Foundation/CurlTransfer.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSURLConnection.h"
#include "Foundation/NSURLResponse.h"
#include "ImageIO/CGImageSource.h"

namespace {

std::mutex& hostsMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& allowedHosts() {
    static std::vector<std::string> hosts;
    return hosts;
}

// Runs on a background queue: the picture, once its header says it fits.
UIImage::Ptr decode(const NSData& data, const std::string& key, uint64_t maximumPixels, std::optional<NSError>& error) {
    auto source = CGImageSourceCreateWithData(data);
    auto properties = source ? CGImageSourceCopyPropertiesAtIndex(source, 0) : std::nullopt;
    if (!properties) {
        error = SDWebImageMakeError(SDWebImageErrorBadImageData, "The data is no picture");
        return nullptr;
    }
    const PlistValue facts(*properties);
    // A negative size is raised to 0 before the cast, since -1 as unsigned would be a huge number;
    // 0 is then refused below.
    const uint64_t width = uint64_t(std::max(0LL, facts[kCGImagePropertyPixelWidth].longLongValue()));
    const uint64_t height = uint64_t(std::max(0LL, facts[kCGImagePropertyPixelHeight].longLongValue()));
    // Dividing avoids a product that could overflow, and the zero tests come first so nothing is
    // divided by 0. With the default limit of 16777216, a picture of 5000 by 4000 is refused, as
    // 16777216 / 4000 is 4194; one of 5000 by 3000 passes, as the quotient is 5592.
    if (width == 0 || height == 0 || width > maximumPixels / height) {
        error = SDWebImageMakeError(SDWebImageErrorBadImageData, "The picture is too large to decode");
        return nullptr;
    }
    auto image = UIImage::imageWithData(data, SDImageScaleFactorForKey(key));
    if (!image) error = SDWebImageMakeError(SDWebImageErrorBadImageData, "The data is no picture");
    return image;
}

}  // namespace

NSError SDWebImageMakeError(long code, const std::string& description) {
    return NSError::errorWithDomain(SDWebImageErrorDomain, code, NSDictionary{{NSLocalizedDescriptionKey, description}});
}

CGFloat SDImageScaleFactorForKey(const std::string& key) {
    for (int scale : {2, 3})
        if (key.find("@" + std::to_string(scale) + "x.") != std::string::npos) return scale;
    return 1;
}

struct SDWebImageDownloader::Fetch {
    std::string key;
    BytesTransform transform;
    // Null once the reply is in, while the bytes may still be in decoding.
    std::shared_ptr<NSURLSessionDataTask> task;
    // The tokens waiting, by number, in the order they came.
    std::vector<std::pair<uint64_t, CompletedBlock>> waiting;
};

void SDWebImageDownloadToken::cancel() {
    if (auto downloader = _downloader.lock()) downloader->cancelToken(*this);
    _downloader.reset();
}

std::shared_ptr<SDWebImageDownloader> SDWebImageDownloader::sharedDownloader() {
    static auto shared = NSNew<SDWebImageDownloader>();
    return shared;
}

void SDWebImageDownloader::setAllowedHosts(std::vector<std::string> hosts) {
    // Lowercased here because allowsHost compares exactly, with the asked name lowercased too.
    for (auto& host : hosts) host = CurlTransfer::lowercased(std::move(host));
    std::lock_guard lock(hostsMutex());
    allowedHosts() = std::move(hosts);
}

bool SDWebImageDownloader::allowsHost(const std::string& host) {
    const std::string name = CurlTransfer::lowercased(host);
    if (CurlTransfer::isLoopbackHost(name)) return true;
    std::lock_guard lock(hostsMutex());
    const auto& hosts = allowedHosts();
    return !name.empty() && std::find(hosts.begin(), hosts.end(), name) != hosts.end();
}

std::optional<NSError> SDWebImageDownloader::errorForURL(const std::shared_ptr<NSURL>& url) {
    if (!url) return SDWebImageMakeError(SDWebImageErrorInvalidURL, "The image URL is nil");
    if (NSURLConnection::errorForLoadingURL(url))
        return SDWebImageMakeError(SDWebImageErrorInvalidURL, "No client fetches " + url->scheme() + " addresses of this kind");
    if (!allowsHost(url->host())) return SDWebImageMakeError(SDWebImageErrorInvalidURL, "Pictures come only from the configured hosts");
    return std::nullopt;
}

void SDWebImageDownloader::setMaximumReplyBytes(uint64_t bytes) {
    if (bytes == _maximumReplyBytes) return;
    _maximumReplyBytes = bytes;
    retireSession();
}

void SDWebImageDownloader::setDownloadTimeout(NSTimeInterval seconds) {
    // Zero or less falls back to the default of 15 seconds.
    _downloadTimeout = seconds > 0 ? seconds : defaultDownloadTimeout;
    retireSession();
}

// A session keeps the configuration it was made with: later fetches take a new one, while those under way
// finish in theirs (a session let go would cancel them).
void SDWebImageDownloader::retireSession() {
    // Retired sessions with no tasks left are dropped here, so finished ones do not pile up as
    // limits change.
    std::erase_if(_retiredSessions, [](const auto& session) { return session->tasks().empty(); });
    if (_session) _retiredSessions.push_back(std::exchange(_session, nullptr));
}

std::shared_ptr<NSURLSession> SDWebImageDownloader::session() {
    if (!_session) {
        auto configuration = NSURLSessionConfiguration::defaultSessionConfiguration();
        configuration->timeoutIntervalForRequest = _downloadTimeout;
        // The whole transfer may take four times the wait allowed for progress: 60 seconds by
        // default.
        configuration->timeoutIntervalForResource = 4 * _downloadTimeout;
        configuration->maximumContentLength = _maximumReplyBytes;
        configuration->HTTPAdditionalHeaders = {{"Accept", "image/*,*/*;q=0.8"}};
        configuration->allowsRedirectToHost = allowsHost;
        _session = NSURLSession::sessionWithConfiguration(configuration);
    }
    return _session;
}

std::shared_ptr<SDWebImageDownloadToken> SDWebImageDownloader::downloadImageWithURL(const std::shared_ptr<NSURL>& url,
                                                                                    CompletedBlock completed) {
    return downloadImageWithURL(url, {}, nullptr, std::move(completed));
}

std::shared_ptr<SDWebImageDownloadToken> SDWebImageDownloader::downloadImageWithURL(const std::shared_ptr<NSURL>& url,
                                                                                    const std::string& transformKey,
                                                                                    BytesTransform transform,
                                                                                    CompletedBlock completed) {
    if (auto refused = errorForURL(url)) {
        // The refusal is queued, not called here, so the caller has the null result before its
        // completion runs.
        if (completed)
            dispatch_async(dispatch_get_main_queue(),
                           [completed = std::move(completed), error = *refused] { completed(nullptr, std::nullopt, error, true); });
        return nullptr;
    }
    auto token = NSNew<SDWebImageDownloadToken>();
    token->_downloader = NSWeak<SDWebImageDownloader>(this);
    token->_url = url;
    // A turned fetch has a key of its own: "\n" never stands in a URL's text.
    token->_key = transform ? url->absoluteString() + "\n" + transformKey : url->absoluteString();
    token->_number = ++_nextNumber;

    // Indexing adds a null entry for an unknown key, so null here means this request is the first
    // and must start the transfer.
    auto& fetch = _fetches[token->_key];
    const bool joining = fetch != nullptr;
    if (!joining) {
        fetch = std::make_shared<Fetch>();
        fetch->key = token->_key;
        fetch->transform = std::move(transform);
    }
    fetch->waiting.emplace_back(token->_number, std::move(completed));
    // A joining request's own transform is dropped; the first one's serves, which is why the key
    // must tell transforms apart.
    if (joining) return token;

    auto request = NSMutableURLRequest::requestWithURL(url);
    request->setTimeoutInterval(_downloadTimeout);
    std::weak_ptr<SDWebImageDownloader> weak = NSWeak<SDWebImageDownloader>(this);
    // Held weakly, since the fetch owns the task and the task its handler; a strong pointer would
    // close a circle. A fetch cancelled meanwhile is gone and its reply is ignored.
    std::weak_ptr<Fetch> weakFetch = fetch;
    fetch->task = session()->dataTaskWithRequest(
        request, [weak, weakFetch](const NSData& data, const std::shared_ptr<NSURLResponse>& response,
                                   const std::optional<NSError>& error) {
            auto self = weak.lock();
            auto fetch = weakFetch.lock();
            if (self && fetch) self->received(fetch, data, response, error);
        });
    fetch->task->resume();
    return token;
}

void SDWebImageDownloader::received(const std::shared_ptr<Fetch>& fetch, NSData data,
                                    const std::shared_ptr<NSURLResponse>& response, const std::optional<NSError>& error) {
    fetch->task.reset();
    if (error) return deliver(fetch, nullptr, std::nullopt, error);
    auto http = std::dynamic_pointer_cast<NSHTTPURLResponse>(response);
    // A reply that is not HTTP counts as status 0 and so fails below.
    const NSInteger status = http ? http->statusCode() : 0;
    if (status < 200 || status > 299)
        return deliver(fetch, nullptr, std::nullopt,
                       SDWebImageMakeError(SDWebImageErrorInvalidDownloadStatusCode,
                               "The server answered with status " + std::to_string(status)));
    std::weak_ptr<SDWebImageDownloader> weak = NSWeak<SDWebImageDownloader>(this);
    // The block owns the fetch, as a cancel may take it out of the map meanwhile, and copies the
    // pixel limit, so a later change does not touch this picture.
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0),
                   [weak, fetch, data = std::move(data), pixels = _maximumPicturePixels]() mutable {
                       std::optional<NSError> error;
                       UIImage::Ptr image;
                       if (fetch->transform) {
                           if (auto turned = fetch->transform(data)) {
                               data = std::move(*turned);
                           } else {
                               error = SDWebImageMakeError(SDWebImageErrorBadImageData, "The bytes could not be read");
                           }
                       }
                       if (!error) image = decode(data, fetch->key, pixels, error);
                       dispatch_async(dispatch_get_main_queue(), [weak, fetch, image, data = std::move(data), error] {
                           if (auto self = weak.lock())
                               self->deliver(fetch, image, image ? std::optional<NSData>(data) : std::nullopt, error);
                       });
                   });
}

void SDWebImageDownloader::deliver(const std::shared_ptr<Fetch>& fetch, const UIImage::Ptr& image,
                                   const std::optional<NSData>& data, const std::optional<NSError>& error) {
    auto found = _fetches.find(fetch->key);
    // If every token was cancelled during decoding, a newer fetch may sit under the same key; the
    // comparison keeps it from being erased.
    if (found != _fetches.end() && found->second == fetch) _fetches.erase(found);
    // A completion may start another request of the same key: that one is a fetch of its own.
    for (auto& [number, completed] : std::exchange(fetch->waiting, {}))
        if (completed) completed(image, data, error, true);
}

void SDWebImageDownloader::cancelToken(const SDWebImageDownloadToken& token) {
    auto found = _fetches.find(token._key);
    if (found == _fetches.end()) return;
    // A copy, because erasing the map entry could otherwise destroy the fetch before its task is
    // cancelled.
    auto fetch = found->second;
    // Numbers are not reused, so a stale token removes nothing from a newer fetch of the same key,
    // whose waiters keep it alive.
    std::erase_if(fetch->waiting, [&](const auto& waiter) { return waiter.first == token._number; });
    if (!fetch->waiting.empty()) return;
    _fetches.erase(found);
    // No task is left when the reply is already in; the decoded picture then reaches an empty
    // list.
    if (fetch->task) fetch->task->cancel();
}
