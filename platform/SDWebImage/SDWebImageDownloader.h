#pragma once
// The image downloader: pictures fetched from http(s) addresses through a URL session of its own, with
// Foundation's transport rules (TLS peer and host name verified against the configured CA; plain http only
// where those rules allow it) and only from this machine's loopback hosts and the hosts the program
// configured (setAllowedHosts); anything else fails at once with SDWebImageErrorInvalidURL, and a redirect
// elsewhere with NSURLErrorCannotFindHost before anything is sent there.
//
// One fetch serves every concurrent request of one key (the URL's absolute text): each request gets a token,
// and cancelling a token drops only its completion; the transfer stops once no token waits for it. The
// reply's body is capped (maximumReplyBytes, NSURLErrorDataLengthExceedsMaximum past it), a status outside
// 200 to 299 fails with SDWebImageErrorInvalidDownloadStatusCode, and the bytes are decoded on a background
// queue, refused (SDWebImageErrorBadImageData) when they are no picture or when the picture's header names
// more pixels than maximumPicturePixels, so a small file cannot make a huge bitmap. Completions run on the
// main queue, with the picture and its bytes or with the error; a cancelled token's never runs.
// Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSData.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLSession.h"
#include "SDWebImage/SDWebImageDefine.h"
#include "UIKit/UIImage.h"

#include "Foundation/Forward.h"

class SDWebImageDownloader;

// One request's hold on a fetch.
class SDWebImageDownloadToken : public NSObject {
public:
    const std::shared_ptr<NSURL>& url() const { return _url; }
    // Its completion never runs; the fetch stops when no other token waits for it. Later calls do nothing.
    void cancel();

    // Internal to the downloader.
    std::weak_ptr<SDWebImageDownloader> _downloader;
    std::shared_ptr<NSURL> _url;
    std::string _key;
    uint64_t _number = 0;
};

class SDWebImageDownloader : public NSObject {
public:
    using CompletedBlock = std::function<void(const UIImage::Ptr& image, const std::optional<NSData>& data,
                                              const std::optional<NSError>& error, bool finished)>;

    static std::shared_ptr<SDWebImageDownloader> sharedDownloader();

    // Hosts (exact names, any case) that pictures may come from besides loopback, for the whole process.
    static void setAllowedHosts(std::vector<std::string> hosts);
    static bool allowsHost(const std::string& host);
    // Why the URL is not one the downloader fetches; nothing when it is.
    static std::optional<NSError> errorForURL(const std::shared_ptr<NSURL>& url);

    // Limits of the fetches started from now on.
    static constexpr uint64_t defaultMaximumReplyBytes = 10u * 1024 * 1024;
    static constexpr uint64_t defaultMaximumPicturePixels = 4096u * 4096;
    static constexpr NSTimeInterval defaultDownloadTimeout = 15;
    uint64_t maximumReplyBytes() const { return _maximumReplyBytes; }
    void setMaximumReplyBytes(uint64_t bytes);
    uint64_t maximumPicturePixels() const { return _maximumPicturePixels; }
    void setMaximumPicturePixels(uint64_t pixels) { _maximumPicturePixels = pixels; }
    // Seconds a fetch may go without progress.
    NSTimeInterval downloadTimeout() const { return _downloadTimeout; }
    void setDownloadTimeout(NSTimeInterval seconds);

    // Starts a fetch of the URL, or joins the one under way for it. Nil, and the completion with the error on
    // the main queue, for a URL it does not fetch.
    std::shared_ptr<SDWebImageDownloadToken> downloadImageWithURL(const std::shared_ptr<NSURL>& url,
                                                                  CompletedBlock completed);
    // The bytes of a fetch before they are decoded (on a background queue); nothing fails the fetch.
    using BytesTransform = std::function<std::optional<NSData>(const NSData& bytes)>;
    // The same, with the bytes turned by `transform` before decoding; the completion gets the turned bytes.
    // Such fetches are joined only by requests with the same transform key (requests of one URL whose bytes
    // are turned alike), never by plain ones.
    std::shared_ptr<SDWebImageDownloadToken> downloadImageWithURL(const std::shared_ptr<NSURL>& url,
                                                                  const std::string& transformKey,
                                                                  BytesTransform transform, CompletedBlock completed);
    // Fetches under way (one a key), until their pictures are delivered.
    size_t currentDownloadCount() const { return _fetches.size(); }

    struct Fetch;
    void cancelToken(const SDWebImageDownloadToken& token);

private:
    std::shared_ptr<NSURLSession> session();
    void retireSession();
    void received(const std::shared_ptr<Fetch>& fetch, NSData data, const std::shared_ptr<NSURLResponse>& response,
                  const std::optional<NSError>& error);
    void deliver(const std::shared_ptr<Fetch>& fetch, const UIImage::Ptr& image, const std::optional<NSData>& data,
                 const std::optional<NSError>& error);

    std::shared_ptr<NSURLSession> _session;
    std::vector<std::shared_ptr<NSURLSession>> _retiredSessions;
    std::map<std::string, std::shared_ptr<Fetch>> _fetches;
    uint64_t _maximumReplyBytes = defaultMaximumReplyBytes;
    uint64_t _maximumPicturePixels = defaultMaximumPicturePixels;
    NSTimeInterval _downloadTimeout = defaultDownloadTimeout;
    uint64_t _nextNumber = 0;
};
