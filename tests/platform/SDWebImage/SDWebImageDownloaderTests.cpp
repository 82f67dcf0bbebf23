// The image downloader over HTTPS on loopback: the replies a hostile or broken server gives, the shared fetch
// of one key and the cancelling of a view's older request. The local cloud's own pictures are fetched by the
// application's tests (tests/app/home/AccountPicturesTests.cpp).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "Foundation/NSURL.h"
#include "Foundation/NSURLError.h"
#include "Foundation/NSURLSession.h"
#include "SDWebImage/SDWebImageDownloader.h"
#include "SDWebImage/UIImageView+WebCache.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIImageView.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using namespace UIImageViewWebCache;

// Draws one opaque colour at scale 1, so that points equal pixels, and returns the PNG bytes. The
// image has to be taken before the context ends. A failed encoding gives an empty string.
std::string pngBytes(CGSize size) {
    UIGraphicsBeginImageContextWithOptions(size, true, 1);
    UIColor::greenColor()->setFill();
    UIRectFill(CGRectMake(0, 0, size.width, size.height));
    auto image = UIGraphicsGetImageFromCurrentImageContext();
    UIGraphicsEndImageContext();
    auto data = UIImagePNGRepresentation(image);
    return data ? std::string(data->bytes(), data->bytes() + data->length()) : std::string();
}

// Writes the highest byte first, the order PNG uses for its numbers: 13 becomes 00 00 00 0d.
void appendBigEndian(std::string& bytes, uint32_t value) {
    for (int shift : {24, 16, 8, 0}) bytes.push_back(char((value >> shift) & 0xff));
}

// The CRC-32 that closes a PNG chunk, worked out bit by bit with no table. It starts from all ones
// and is inverted at the end; a decoder that checks it would reject the header for a wrong value
// before looking at the size.
uint32_t crc32(const std::string& bytes) {
    uint32_t crc = 0xffffffffu;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the constant
        // is mixed in only for a set bit.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

// A PNG signature and a sound header that name a picture of the size, and no pixels after them.
std::string pngHeaderOnly(uint32_t width, uint32_t height) {
    // The type name sits in the chunk because the checksum covers it along with the data. The
    // length field does not count it: 4 + 4 + 5 bytes make the 13 written below.
    std::string chunk = "IHDR";
    appendBigEndian(chunk, width);
    appendBigEndian(chunk, height);
    // The length is passed because the literal holds zero bytes, at which a plain C string would
    // end.
    chunk += std::string("\x08\x06\0\0\0", 5);
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    appendBigEndian(bytes, 13);
    bytes += chunk;
    appendBigEndian(bytes, crc32(chunk));
    return bytes;
}

// Holds replies until the test lets them go.
struct Gate {
    std::mutex mutex;
    std::condition_variable changed;
    // Stays true once set, so a request that arrives after the release is answered without
    // waiting.
    bool open = false;
    void wait() {
        std::unique_lock lock(mutex);
        // The predicate covers a release that came before the wait as well as false wake-ups.
        // After ten seconds the wait ends anyway and the reply goes out, so a test that stopped
        // early cannot hold a server thread for good.
        changed.wait_for(lock, std::chrono::seconds(10), [this] { return open; });
    }
    void release() {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }
};

// Records what a completion was given. The count tells a missing answer from a repeated one, while
// image and error hold the last answer only.
struct DownloadCompletion {
    int calls = 0;
    UIImage::Ptr image;
    std::optional<NSError> error;
    SDExternalCompletionBlock block() {
        // The block keeps a bare pointer to this object, which must therefore stay at its address
        // and outlive the load.
        return [this](const UIImage::Ptr& i, const std::optional<NSError>& e, SDImageCacheType, const std::shared_ptr<NSURL>&) {
            ++calls;
            image = i;
            error = e;
        };
    }
};

// Pairs a loopback server and a home of each test's own with the downloader and cache that all
// tests share. What SetUp and the tests change in the shared limits and the trusted CA file is set
// back in TearDown.
class SDWebImageDownloaderTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // Memory outlives a test, and a picture left under the same address would be shown with no
        // fetch.
        SDImageCache::sharedImageCache()->clearMemory();
        // The downloader accepts the server's certificate only while this CA file is the
        // configured one.
        NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(server.caFile());
        auto& http = server.server();
        // The downloader's session keeps its connections: the server must not keep a thread for each.
        http.set_keep_alive_max_count(1);
        // Handlers run on the server's threads. The route matches the path alone, so
        // /picture.png?b is answered here too, though the cache sees it as another key.
        http.Get("/picture.png", [this](const httplib::Request&, httplib::Response& response) {
            ++served;
            response.set_content(picture, "image/png");
        });
        http.Get("/held.png", [this](const httplib::Request&, httplib::Response& response) {
            // Counted before the wait, so a test can tell that the request has arrived while its
            // reply is still held.
            ++served;
            gate.wait();
            response.set_content(picture, "image/png");
        });
        http.Get("/huge.png", [](const httplib::Request&, httplib::Response& response) {
            // The whole reply is 33 bytes: 8 of signature, 4 of length, 17 of chunk and 4 of
            // checksum. No cap on the reply's size can catch it; the pixel count has to be read
            // from the header.
            response.set_content(pngHeaderOnly(60000, 60000), "image/png");
        });
        http.Get("/text.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("<html>not a picture</html>", "text/html");
        });
        http.Get("/gone.png", [](const httplib::Request&, httplib::Response& response) {
            // The body is a sound picture, so only the status can be the reason for a refusal.
            response.status = 404;
            response.set_content(pngBytes({4, 4}), "image/png");
        });
        http.Get("/away.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("https://cdn.example.com/a.png");
        });
        http.Get("/around.png", [](const httplib::Request&, httplib::Response& response) {
            // A relative address keeps the redirect on this server, and its target adds to the
            // served count.
            response.set_redirect("/picture.png?around");
        });
        http.Get("/long.png", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(std::string(64 * 1024, 'x'), "image/png");
        });
    }
    void TearDown() override {
        // Opened first, because a handler still waiting would keep its download running and use up
        // the wait below.
        gate.release();
        auto downloader = SDWebImageDownloader::sharedDownloader();
        // Lets the remaining downloads end, for ten seconds at most, since the downloader lives on
        // after this test's server. Only then do the limits and the CA file go back.
        loop->runUntil([&] { return downloader->currentDownloadCount() == 0; }, 10);
        downloader->setMaximumReplyBytes(SDWebImageDownloader::defaultMaximumReplyBytes);
        downloader->setMaximumPicturePixels(SDWebImageDownloader::defaultMaximumPicturePixels);
        NSURLSessionConfiguration::setDefaultTrustedCertificatesFile("");
        RunLoopTest::TearDown();
    }
    std::shared_ptr<NSURL> url(const std::string& path) { return NSURL::URLWithString(server.url(path)); }
    // The loop looks at the condition when work runs; what only the server's threads change is looked at
    // every 20 ms as well.
    bool waitFor(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!condition()) {
            // Returning false after ten seconds turns a reply that never comes into a failed
            // assertion and not a hang.
            if (std::chrono::steady_clock::now() > deadline) return false;
            loop->runUntil(condition, 0.02);
        }
        return true;
    }

    NimbravaTest::ScopedTemporaryHome home;
    NimbravaTest::HTTPSLoopbackServer server;
    std::string picture = pngBytes({24, 16});
    // Raised on the server's threads and read on the test's, hence atomic. Only /picture.png and
    // /held.png add to it.
    std::atomic<int> served{0};
    Gate gate;
    UIImage::Ptr placeholder = UIImage::imageWithData(NSData::dataWithString(pngBytes({2, 2})));
};

}  // namespace

TEST_F(SDWebImageDownloaderTest, AnHTTPSPictureShowsAndStaysInBothStores) {
    auto view = NSNew<UIImageView>();
    DownloadCompletion done;
    sd_setImageWithURL(view, url("/picture.png"), placeholder, done.block());
    // The loop has not run since the call, so the placeholder was set within it.
    EXPECT_EQ(view->image(), placeholder);
    ASSERT_TRUE(waitFor([&] { return done.calls == 1; }));
    ASSERT_TRUE(done.image) << (done.error ? done.error->localizedDescription() : "");
    EXPECT_EQ(done.image->size(), CGSizeMake(24, 16));
    EXPECT_EQ(view->image(), done.image);

    NSDispatchWaitForBackgroundWork();
    // The cache key is the URL's whole text, and the disk copy is as long as the PNG that was
    // served.
    auto stored = SDImageCache::sharedImageCache()->diskImageDataForKey(url("/picture.png")->absoluteString());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->length(), picture.size());
    DownloadCompletion again;
    sd_setImageWithURL(NSNew<UIImageView>(), url("/picture.png"), placeholder, again.block());  // answered in the call
    EXPECT_EQ(again.calls, 1) << "from memory, in the call";
    EXPECT_EQ(served, 1);
}

TEST_F(SDWebImageDownloaderTest, ConcurrentRequestsOfOneKeyShareOneFetch) {
    std::vector<std::shared_ptr<UIImageView>> views;
    // Sized once and not grown afterwards: each block points to its element, and growth would move
    // the elements.
    std::vector<DownloadCompletion> done(3);
    for (auto& completion : done) {
        views.push_back(NSNew<UIImageView>());
        sd_setImageWithURL(views.back(), url("/held.png"), placeholder, completion.block());
    }
    // Three loads count as one download, since the later ones join the fetch already running for
    // their key.
    EXPECT_EQ(SDWebImageDownloader::sharedDownloader()->currentDownloadCount(), 1u);
    // The request has to be under way before the limit changes, or the new limit would apply to
    // it.
    ASSERT_TRUE(waitFor([&] { return served == 1; }));
    // New limits are the later fetches': this one finishes as it began.
    SDWebImageDownloader::sharedDownloader()->setMaximumReplyBytes(64 * 1024);
    gate.release();
    ASSERT_TRUE(waitFor([&] { return done[0].calls && done[1].calls && done[2].calls; }));
    for (size_t i = 0; i < views.size(); ++i) {
        ASSERT_TRUE(done[i].image);
        EXPECT_EQ(views[i]->image(), done[0].image) << "one decoded picture for all";
    }
    EXPECT_EQ(served, 1);
}

TEST_F(SDWebImageDownloaderTest, ANewerRequestForAViewCancelsTheOlderFetch) {
    auto view = NSNew<UIImageView>();
    auto other = NSNew<UIImageView>();
    DownloadCompletion older, newer, sharing;
    auto downloader = SDWebImageDownloader::sharedDownloader();

    // While another view waits for the same picture, the fetch goes on for that one.
    sd_setImageWithURL(view, url("/held.png"), placeholder, older.block());
    sd_setImageWithURL(other, url("/held.png"), placeholder, sharing.block());
    ASSERT_TRUE(waitFor([&] { return served == 1; }));
    // The view leaves the held fetch, but the other view still waits on it, so two downloads run:
    // the held one and this one.
    sd_setImageWithURL(view, url("/picture.png"), placeholder, newer.block());
    EXPECT_EQ(downloader->currentDownloadCount(), 2u);
    ASSERT_TRUE(waitFor([&] { return newer.calls == 1; }));
    gate.release();
    ASSERT_TRUE(waitFor([&] { return sharing.calls == 1; }));
    // The picture it asked for did arrive, for the other view. A load that was replaced gets no
    // call, not even one with an error.
    EXPECT_EQ(older.calls, 0);
    EXPECT_EQ(view->image(), newer.image);
    EXPECT_EQ(view->image()->size(), CGSizeMake(24, 16));

    // With nobody else waiting, the older fetch stops at once.
    SDImageCache::sharedImageCache()->clearMemory();
    DownloadCompletion cancelled;
    // The query makes a new key, so neither store can answer and a fetch must begin. The gate is
    // already open, which leaves the cancel as the only thing that keeps the picture from
    // arriving.
    sd_setImageWithURL(view, url("/held.png?again"), placeholder, cancelled.block());
    EXPECT_EQ(downloader->currentDownloadCount(), 1u);
    sd_cancelCurrentImageLoad(view);
    EXPECT_EQ(downloader->currentDownloadCount(), 0u);
    // The condition never holds, so the loop simply runs for 0.2 s and gives a late reply the time
    // to show itself.
    loop->runUntil([] { return false; }, 0.2);
    EXPECT_EQ(cancelled.calls, 0);
    EXPECT_EQ(view->image(), placeholder);
}

TEST_F(SDWebImageDownloaderTest, WhatTheDownloaderRefusesLeavesThePlaceholder) {
    // Half of the 64 KiB that /long.png sends.
    SDWebImageDownloader::sharedDownloader()->setMaximumReplyBytes(32 * 1024);
    struct Case {
        const char* what;
        std::string address;
        std::string domain;
        // Zero means that the domain alone is compared.
        long code;
    };
    const std::vector<Case> cases = {
        {"a host that is neither loopback nor configured", "https://cdn.example.com/a.png", SDWebImageErrorDomain,
         SDWebImageErrorInvalidURL},
        {"a scheme no client fetches", "ftp://localhost/a.png", SDWebImageErrorDomain, SDWebImageErrorInvalidURL},
        {"an error status, whatever its body", server.url("/gone.png"), SDWebImageErrorDomain,
         SDWebImageErrorInvalidDownloadStatusCode},
        {"bytes that are no picture", server.url("/text.png"), SDWebImageErrorDomain, SDWebImageErrorBadImageData},
        {"a header naming 3.6 billion pixels and no pixels after it", server.url("/huge.png"), SDWebImageErrorDomain,
         SDWebImageErrorBadImageData},
        {"a reply past the cap", server.url("/long.png"), NSURLErrorDomain, NSURLErrorDataLengthExceedsMaximum},
        {"a redirect to a host it may not reach", server.url("/away.png"), NSURLErrorDomain, NSURLErrorCannotFindHost},
        {"a certificate the configured CA did not sign", server.url("/picture.png", "127.0.0.1"), NSURLErrorDomain, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto view = NSNew<UIImageView>();
        DownloadCompletion done;
        sd_setImageWithURL(view, NSURL::URLWithString(c.address), placeholder, done.block());
        // A refusal too is reported exactly through the completion, so waiting for one call fits
        // every case.
        ASSERT_TRUE(waitFor([&] { return done.calls == 1; }));
        EXPECT_FALSE(done.image);
        ASSERT_TRUE(done.error);
        EXPECT_EQ(done.error->domain, c.domain);
        if (c.code) {
            EXPECT_EQ(done.error->code, c.code);
        }
        EXPECT_EQ(view->image(), placeholder);
        NSDispatchWaitForBackgroundWork();
        // Looked up after the background work has ended, so a refused reply on its way to the disk
        // would be found.
        EXPECT_FALSE(SDImageCache::sharedImageCache()->diskImageDataForKey(c.address));
    }
    // The last case asks for /picture.png, which counts its requests, so zero shows that it was
    // turned down before a request was handled.
    EXPECT_EQ(served, 0);

    // A sound picture past the decoding cap, and a server whose certificate another CA signed.
    SDWebImageDownloader::sharedDownloader()->setMaximumPicturePixels(24 * 15);
    auto view = NSNew<UIImageView>();
    DownloadCompletion tooLarge;
    sd_setImageWithURL(view, url("/picture.png"), placeholder, tooLarge.block());
    ASSERT_TRUE(waitFor([&] { return tooLarge.calls == 1; }));
    ASSERT_TRUE(tooLarge.error);
    EXPECT_EQ(tooLarge.error->code, SDWebImageErrorBadImageData);
    EXPECT_FALSE(tooLarge.image);
    SDWebImageDownloader::sharedDownloader()->setMaximumPicturePixels(24 * 16);
    NimbravaTest::TestCertificates stranger({"localhost"}, "Another CA");
    // The server stays the same and only the trusted CA changes, so the failure below can come
    // from the certificate alone.
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(stranger.caFile());
    DownloadCompletion untrusted;
    // Each load from here on has an address of its own, so none is answered from what an earlier
    // one stored.
    sd_setImageWithURL(view, url("/picture.png?b"), placeholder, untrusted.block());
    ASSERT_TRUE(waitFor([&] { return untrusted.calls == 1; }));
    ASSERT_TRUE(untrusted.error);
    EXPECT_EQ(untrusted.error->domain, NSURLErrorDomain);
    EXPECT_EQ(served, 1) << "the picture within the cap was fetched; the untrusted server was never asked";
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(server.caFile());
    DownloadCompletion fits;
    sd_setImageWithURL(view, url("/picture.png?c"), placeholder, fits.block());
    ASSERT_TRUE(waitFor([&] { return fits.calls == 1; }));
    EXPECT_TRUE(fits.image) << "24 x 16 is within a cap of as many pixels";
    DownloadCompletion redirected;
    sd_setImageWithURL(view, url("/around.png"), placeholder, redirected.block());
    ASSERT_TRUE(waitFor([&] { return redirected.calls == 1; }));
    EXPECT_TRUE(redirected.image) << "a redirect on the same host is followed";
}

TEST_F(SDWebImageDownloaderTest, PicturesComeFromLoopbackAndTheConfiguredHostsOnly) {
    struct Case {
        const char* address;
        bool fetched;
    };
    // Given with capitals and matched below in lower case: host names compare without regard to
    // case.
    SDWebImageDownloader::setAllowedHosts({"Pictures.Nimbrava.test"});
    // Loopback may use plain http, but a configured host needs https. The last address merely
    // begins like a loopback one, so a test of the prefix would wrongly let it through.
    const std::vector<Case> cases = {
        {"https://localhost/a.png", true},           {"https://127.0.0.9/a.png", true},
        {"https://[::1]/a.png", true},               {"https://pictures.nimbrava.test/a.png", true},
        {"http://localhost/a.png", true},            {"http://pictures.nimbrava.test/a.png", false},
        {"https://other.nimbrava.test/a.png", false}, {"https://127.0.0.1.example.com/a.png", false},
    };
    // No error means that the address may be fetched, hence the negation.
    for (const auto& c : cases)
        EXPECT_EQ(!SDWebImageDownloader::errorForURL(NSURL::URLWithString(c.address)), c.fetched) << c.address;
    // The list belongs to the class and would stay for later tests. With it emptied, the host
    // allowed above is refused again.
    SDWebImageDownloader::setAllowedHosts({});
    EXPECT_TRUE(SDWebImageDownloader::errorForURL(NSURL::URLWithString("https://pictures.nimbrava.test/a.png")));
}
