#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Foundation/NSURL.h"
#include "Foundation/NSURLConnection.h"
#include "Foundation/NSURLRequest.h"
#include "Foundation/NSURLResponse.h"
#include "support/LoopbackServer.h"
#include "support/RunLoopTest.h"

namespace {

class Recorder : public NSURLConnectionDataDelegate {
public:
    void didReceiveResponse(NSURLConnection&, const std::shared_ptr<NSURLResponse>& r) override {
        events.push_back("response");
        response = r;
    }
    void didReceiveData(NSURLConnection&, const NSData& data) override {
        if (events.empty() || events.back() != "data") events.push_back("data");
        body += data.string();
    }
    void connectionDidFinishLoading(NSURLConnection&) override { events.push_back("finish"); }
    void didFailWithError(NSURLConnection&, const NSError& e) override {
        events.push_back("fail");
        error = e;
    }
    bool ended() const { return !events.empty() && (events.back() == "finish" || events.back() == "fail"); }

    std::vector<std::string> events;
    std::shared_ptr<NSURLResponse> response;
    std::string body;
    NSError error;
};

constexpr size_t largeSize = 6 * 1024 * 1024;

class NSURLConnectionTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("hello world", "text/plain; charset=utf-8");
        });
        server.server().Get("/missing", [](const httplib::Request&, httplib::Response& response) {
            response.status = 404;
            response.set_content("no such page", "text/html");
        });
        server.server().Get("/moved", [](const httplib::Request&, httplib::Response& response) {
            response.set_redirect("/hello");
        });
        server.server().Get("/large", [](const httplib::Request&, httplib::Response& response) {
            response.set_content_provider(
                largeSize, "application/octet-stream", [](size_t offset, size_t length, httplib::DataSink& sink) {
                    std::string piece(std::min<size_t>(length, 65536), '\0');
                    for (size_t i = 0; i < piece.size(); ++i) piece[i] = char((offset + i) % 251);
                    return sink.write(piece.data(), piece.size());
                });
        });
        server.server().Get("/stream", [this](const httplib::Request&, httplib::Response& response) {
            NimbravaTest::BodyFeed::serve(feed, response);
        });
        // Text compresses on the way (the client accepts gzip and brotli): kilobytes unfold into megabytes.
        server.server().Get("/text", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(std::string(std::stoul(request.get_param_value("n")), 'a'), "text/plain");
        });
        server.server().Get("/bytes", [](const httplib::Request& request, httplib::Response& response) {
            const std::string body(std::stoul(request.get_param_value("n")), 'b');
            response.set_content(body, "application/octet-stream");
        });
        server.server().Get("/chunked", [](const httplib::Request& request, httplib::Response& response) {
            const size_t total = std::stoul(request.get_param_value("n"));
            auto provide = [total, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                if (sent >= total) {
                    sink.done();
                    return true;
                }
                const std::string piece(std::min<size_t>(total - sent, 4096), 'c');
                sent += piece.size();
                return sink.write(piece.data(), piece.size());
            };
            response.set_chunked_content_provider("application/octet-stream", provide);
        });
        // Two bytes every 50 ms for at most 5 s: never idle, never done.
        server.server().Get("/drip", [](const httplib::Request&, httplib::Response& response) {
            auto provide = [drops = 0](size_t, httplib::DataSink& sink) mutable {
                if (drops > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (++drops > 100) {
                    sink.done();
                    return true;
                }
                return sink.write("ab", 2);
            };
            response.set_chunked_content_provider("application/octet-stream", provide);
        });
        auto redirect = [this](const std::string& path, const std::string& target) {
            server.server().Get(path, [target](const httplib::Request&, httplib::Response& response) {
                response.set_redirect(target);
            });
        };
        redirect("/to-outside", "http://camera.invalid/hello");
        redirect("/to-ftp", "ftp://127.0.0.1/file");
        redirect("/loop", "/loop");
    }
    void TearDown() override {
        feed->end();
        NSURLConnection::setObserverForTesting(nullptr);
        NSURLConnection::setInsecureHTTPHosts({});
        RunLoopTest::TearDown();
    }
    std::shared_ptr<NSURLConnection> load(const std::string& url, const std::shared_ptr<Recorder>& delegate) {
        return NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url)), delegate);
    }
    // Made, given its limits, then started.
    std::shared_ptr<NSURLConnection> load(const std::string& url, const std::shared_ptr<Recorder>& delegate,
                                          const std::function<void(NSURLConnection&)>& configure) {
        auto connection = NSAlloc<NSURLConnection>();
        connection->initWithRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url)), delegate, false);
        configure(*connection);
        connection->start();
        return connection;
    }
    void waitForEnd(const std::shared_ptr<Recorder>& delegate) {
        ASSERT_TRUE(loop->runUntil([&] { return delegate->ended(); }, 10));
    }

    NimbravaTest::LoopbackServer server;
    std::shared_ptr<NimbravaTest::BodyFeed> feed = std::make_shared<NimbravaTest::BodyFeed>();
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(NSURLConnectionTest, ABodyArrivesAfterItsResponseThenTheFinish) {
    auto connection = load(server.url("/hello"), recorder);
    EXPECT_TRUE(recorder->events.empty());  // nothing before the main queue runs
    waitForEnd(recorder);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(recorder->body, "hello world");
    auto http = NSDynamicCast<NSHTTPURLResponse>(recorder->response);
    ASSERT_TRUE(http);
    EXPECT_EQ(http->statusCode(), 200);
    EXPECT_EQ(http->MIMEType(), "text/plain");
    // The announced length is that of the body as sent (it may come compressed).
    EXPECT_EQ(http->expectedContentLength(), std::stoll(http->valueForHTTPHeaderField("Content-Length")));
    EXPECT_EQ(http->valueForHTTPHeaderField("content-type"), "text/plain; charset=utf-8");
}

TEST_F(NSURLConnectionTest, ALargeBodyArrivesWholeAndInOrder) {
    auto connection = load(server.url("/large"), recorder);
    waitForEnd(recorder);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response", "data", "finish"}));
    ASSERT_EQ(recorder->body.size(), largeSize);
    size_t wrong = 0;
    for (size_t i = 0; i < largeSize; ++i) wrong += recorder->body[i] != char(i % 251);
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(recorder->response->expectedContentLength(), long(largeSize));
}

TEST_F(NSURLConnectionTest, AnErrorStatusIsAnAnswerAndRedirectsAreFollowed) {
    auto connection = load(server.url("/missing"), recorder);
    waitForEnd(recorder);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response", "data", "finish"}));
    EXPECT_EQ(NSDynamicCast<NSHTTPURLResponse>(recorder->response)->statusCode(), 404);
    EXPECT_EQ(recorder->body, "no such page");

    auto moved = std::make_shared<Recorder>();
    auto second = load(server.url("/moved"), moved);
    waitForEnd(moved);
    EXPECT_EQ(moved->body, "hello world");
    EXPECT_EQ(moved->response->URL()->path(), "/hello");
}

TEST_F(NSURLConnectionTest, RefusedAddressesFailOnTheMainQueue) {
    int closedPort = 0;
    {
        NimbravaTest::LoopbackServer gone;
        closedPort = gone.port();
    }
    struct Case {
        std::string url;
        long code;
    } cases[] = {
        {"", NSURLErrorUnsupportedURL},
        {"ftp://127.0.0.1/file", NSURLErrorUnsupportedURL},
        {"file:///etc/hostname", NSURLErrorUnsupportedURL},
        {"http://127.0.0.1:" + std::to_string(closedPort) + "/", NSURLErrorCannotConnectToHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto delegate = std::make_shared<Recorder>();
        auto connection = load(c.url, delegate);
        EXPECT_TRUE(delegate->events.empty());
        waitForEnd(delegate);
        EXPECT_EQ(delegate->events, std::vector<std::string>{"fail"});
        EXPECT_EQ(delegate->error.domain, NSURLErrorDomain);
        EXPECT_EQ(delegate->error.code, c.code);
    }
}

TEST_F(NSURLConnectionTest, TheDecodedBodyIsCapped) {
    constexpr uint64_t MiB = 1024 * 1024;
    struct Case {
        std::string path;
        uint64_t limit;  // 0: the default
        bool arrives;
    } cases[] = {
        {"/text?n=" + std::to_string(9 * MiB), 0, false},  // compressed on the way, past the default once decoded
        {"/text?n=" + std::to_string(9 * MiB), 16 * MiB, true},  // a download that asks for more
        {"/bytes?n=1000", 1000, true},
        {"/bytes?n=1001", 1000, false},  // its announced length is past the limit
        {"/chunked?n=1000", 1000, true},
        {"/chunked?n=20000", 1000, false},  // no length announced
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path + " limit " + std::to_string(c.limit));
        auto delegate = std::make_shared<Recorder>();
        auto connection = load(server.url(c.path), delegate, [&](NSURLConnection& connection) {
            EXPECT_EQ(connection.maximumContentLength(), NSURLConnection::defaultMaximumContentLength);
            if (c.limit) connection.setMaximumContentLength(c.limit);
        });
        waitForEnd(delegate);
        const uint64_t limit = c.limit ? c.limit : NSURLConnection::defaultMaximumContentLength;
        EXPECT_LE(delegate->body.size(), limit);
        if (c.path.rfind("/text", 0) == 0) {  // came compressed (gzip or brotli, as the server chose)
            auto http = NSDynamicCast<NSHTTPURLResponse>(delegate->response);
            ASSERT_TRUE(http);
            EXPECT_NE(http->valueForHTTPHeaderField("Content-Encoding"), "");
        }
        if (c.arrives) {
            EXPECT_EQ(delegate->events.back(), "finish");
            EXPECT_EQ(delegate->body.size(), std::stoul(c.path.substr(c.path.find('=') + 1)));
        } else {
            EXPECT_EQ(delegate->events.back(), "fail");
            EXPECT_EQ(delegate->error.domain, NSURLErrorDomain);
            EXPECT_EQ(delegate->error.code, NSURLErrorDataLengthExceedsMaximum);
        }
    }
}

TEST_F(NSURLConnectionTest, AWholeLoadPastItsTimeLimitFailsThoughBytesKeepComing) {
    size_t delivered = 0;
    NSURLConnection::setObserverForTesting([&](NSURLConnection&, NSURLConnection::Event event, size_t bytes) {
        if (event == NSURLConnection::Event::Data) delivered += bytes;
    });
    auto connection = load(server.url("/drip"), recorder, [](NSURLConnection& connection) {
        EXPECT_EQ(connection.timeoutIntervalForResource(), NSURLConnection::defaultTimeoutIntervalForResource);
        connection.setTimeoutIntervalForResource(0.4);
    });
    waitForEnd(recorder);
    EXPECT_EQ(recorder->events.back(), "fail");
    EXPECT_EQ(recorder->error.code, NSURLErrorTimedOut);
    EXPECT_GT(delivered, 0u);    // the server was not idle...
    EXPECT_LT(delivered, 200u);  // ...and not done
}

TEST_F(NSURLConnectionTest, PlainHTTPGoesOnlyToLoopbackAndAllowedHosts) {
    auto outside = std::make_shared<Recorder>();
    auto refused = load("http://camera.invalid/hello", outside);
    waitForEnd(outside);
    EXPECT_EQ(outside->events, std::vector<std::string>{"fail"});
    EXPECT_EQ(outside->error.code, NSURLErrorAppTransportSecurityRequiresSecureConnection);

    auto named = std::make_shared<Recorder>();
    auto local = load("http://localhost:" + std::to_string(server.port()) + "/hello", named);
    waitForEnd(named);
    EXPECT_EQ(named->body, "hello world");

    struct Case {
        const char* host;
        bool allowed;
    } cases[] = {
        {"127.0.0.1", true},    {"127.255.0.9", true},     {"::1", true},          {"LocalHost", true},
        {"128.0.0.1", false},   {"127.0.0", false},        {"127.0.0.1.5", false}, {"0127.0.0.1", false},
        {"127.0.0.256", false}, {"127.0.0.1.example", false}, {"10.0.0.1", false}, {"localhost.example", false},
        {"::2", false},         {"camera.example", false},
    };
    for (const auto& c : cases) EXPECT_EQ(NSURLConnection::allowsInsecureHTTPToHost(c.host), c.allowed) << c.host;
    NSURLConnection::setInsecureHTTPHosts({"Camera.Example"});
    EXPECT_TRUE(NSURLConnection::allowsInsecureHTTPToHost("camera.example"));
    EXPECT_FALSE(NSURLConnection::allowsInsecureHTTPToHost("sub.camera.example"));
    EXPECT_FALSE(NSURLConnection::errorForLoadingURL(NSURL::URLWithString("http://CAMERA.example/x")));
    EXPECT_FALSE(NSURLConnection::errorForLoadingURL(NSURL::URLWithString("https://cloud.example/x")));
}

TEST_F(NSURLConnectionTest, RedirectsKeepToTheRules) {
    struct Load {
        const char* path;
        long code;
    } loads[] = {
        {"/to-outside", NSURLErrorAppTransportSecurityRequiresSecureConnection},
        {"/to-ftp", NSURLErrorUnsupportedURL},
        {"/loop", NSURLErrorHTTPTooManyRedirects},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.path);
        auto delegate = std::make_shared<Recorder>();
        auto connection = load(server.url(l.path), delegate);
        waitForEnd(delegate);
        EXPECT_EQ(delegate->events, std::vector<std::string>{"fail"});
        EXPECT_EQ(delegate->error.code, l.code);
    }

    struct Case {
        const char *from, *to;
        long code;  // 0: followed
    } cases[] = {
        {"https://cloud.example/a", "https://other.example/b", 0},
        {"https://cloud.example/a", "http://cloud.example/b", NSURLErrorAppTransportSecurityRequiresSecureConnection},
        {"https://cloud.example/a", "http://127.0.0.1/b", NSURLErrorAppTransportSecurityRequiresSecureConnection},
        {"https://127.0.0.1/a", "http://127.0.0.1/b", NSURLErrorAppTransportSecurityRequiresSecureConnection},
        {"http://127.0.0.1/a", "https://cloud.example/b", 0},
        {"http://127.0.0.1/a", "http://localhost/b", 0},
        {"http://127.0.0.1/a", "http://cloud.example/b", NSURLErrorAppTransportSecurityRequiresSecureConnection},
        {"https://cloud.example/a", "file:///etc/passwd", NSURLErrorUnsupportedURL},
    };
    for (const auto& c : cases) {
        auto refused = NSURLConnection::errorForRedirect(*NSURL::URLWithString(c.from), NSURL::URLWithString(c.to));
        EXPECT_EQ(refused ? refused->code : 0, c.code) << c.from << " -> " << c.to;
    }
}

TEST_F(NSURLConnectionTest, CancelStopsEveryEventAndLetsTheDelegateGo) {
    size_t delivered = 0;
    NSURLConnection::setObserverForTesting([&](NSURLConnection&, NSURLConnection::Event event, size_t bytes) {
        if (event == NSURLConnection::Event::Data) delivered += bytes;
    });
    std::weak_ptr<Recorder> weakDelegate = recorder;
    auto connection = load(server.url("/stream"), recorder);
    feed->feed(std::string(1000, 'a'));
    ASSERT_TRUE(loop->runUntil([&] { return delivered == 1000; }, 10));
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"response", "data"}));

    connection->cancel();
    feed->feed(std::string(500, 'b'));
    feed->end();
    auto delegate = recorder;
    recorder = nullptr;
    delegate = nullptr;
    EXPECT_TRUE(weakDelegate.expired());
    loop->runUntilIdle();
    EXPECT_EQ(delivered, 1000u);
}

TEST_F(NSURLConnectionTest, TheDelegateIsHeldUntilTheLoadEnds) {
    std::weak_ptr<Recorder> weakDelegate = recorder;
    auto delegate = recorder;
    recorder = nullptr;
    load(server.url("/hello"), delegate);  // nobody keeps the connection
    delegate = nullptr;
    EXPECT_FALSE(weakDelegate.expired());
    ASSERT_TRUE(loop->runUntil([&] { return weakDelegate.expired(); }, 10));
    recorder = std::make_shared<Recorder>();
}

}  // namespace
