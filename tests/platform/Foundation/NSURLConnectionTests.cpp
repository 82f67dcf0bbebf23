#include <gtest/gtest.h>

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
    }
    void TearDown() override {
        feed->end();
        NSURLConnection::setObserverForTesting(nullptr);
        RunLoopTest::TearDown();
    }
    std::shared_ptr<NSURLConnection> load(const std::string& url, const std::shared_ptr<Recorder>& delegate) {
        return NSURLConnection::connectionWithRequest(NSURLRequest::requestWithURL(NSURL::URLWithString(url)), delegate);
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
