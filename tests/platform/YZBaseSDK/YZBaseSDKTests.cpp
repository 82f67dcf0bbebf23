/*
 * Checks the shop SDK's login state, its cookie handling and the web view's reports against pages
 * served on loopback. The fixture wires one Shop object as both delegates of a YZWebView and
 * records the Cookie header of each /shop request. The tests load pages through load(), which runs
 * the loop until the view is idle, then compare the recorded events, cookies or notices. The SDK
 * object is shared, so it is reset on both sides of a test.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "Foundation/NSURL.h"
#include "YZBaseSDK/YZBaseSDK.h"
#include "support/LoopbackServer.h"
#include "support/RunLoopTest.h"

namespace {

// Writes each callback down in order, so a test can compare a whole load with one list of texts.
class Shop : public YZWebViewDelegate, public YZWebViewNoticeDelegate {
public:
    std::vector<std::string> events;
    std::vector<YZNotice> notices;
    bool allow = true;
    bool shouldStartLoadWithRequest(YZWebView&, const std::shared_ptr<NSMutableURLRequest>& request,
                                    WKNavigationType) override {
        events.push_back("should start " + request->URL()->path());
        return allow;
    }
    void webViewDidStartLoad(YZWebView&) override { events.push_back("started"); }
    void webViewDidFinishLoad(YZWebView&) override { events.push_back("finished"); }
    void didFailLoadWithError(YZWebView&, const NSError& error) override {
        events.push_back("failed " + std::to_string(error.code));
    }
    void didReceiveNotice(YZWebView&, const YZNotice& notice) override { notices.push_back(notice); }
};

class YZBaseSDKTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        sdk->resetForTesting();
        server.server().Get("/shop", [this](const httplib::Request& request, httplib::Response& response) {
            // Requests are handled on the server's threads while the test runs on its own, so the
            // cookie list needs the lock.
            std::lock_guard lock(mutex);
            cookies.push_back(request.get_header_value("Cookie"));
            response.set_content("<title>Mall</title><p>Cameras</p>", "text/html");
        });
        webView = NSAlloc<YZWebView>();
        webView->initWithFrame(CGRectMake(0, 0, 375, 600));
        webView->setDelegate(shop);
        webView->setNoticeDelegate(shop);
    }
    void TearDown() override {
        // The view goes first, while the SDK and the run loop it worked with are still in place.
        webView.reset();
        sdk->resetForTesting();
        RunLoopTest::TearDown();
    }
    bool load(const std::string& path) {
        webView->loadRequest(NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url(path))));
        // True means only that loading ended within the limit. A failed or declined load counts as
        // well, so the tests look at the events for the outcome.
        return loop->runUntil([&] { return !webView->webView()->isLoading(); }, 10);
    }

    YZSDK::Ptr sdk = YZSDK::shared();
    std::mutex mutex;
    std::vector<std::string> cookies;
    std::shared_ptr<Shop> shop = std::make_shared<Shop>();
    YZWebView::Ptr webView;
    // Last, so it stops before the members its handlers use go.
    NimbravaTest::LoopbackServer server;
};

TEST_F(YZBaseSDKTest, TheSDKStartsWithAClientIdAndKeepsTheScheme) {
    // A configuration without a client id is refused and leaves the SDK uninitialised.
    EXPECT_FALSE(sdk->initializeSDKWithConfig(NSAlloc<YZConfig>()));
    EXPECT_FALSE(sdk->isInitialized());
    auto config = NSAlloc<YZConfig>();
    config->initWithClientId("0123456789abcdef0123456789abcde");
    config->setScheme("nimbravapro");
    EXPECT_TRUE(sdk->initializeSDKWithConfig(config));
    EXPECT_EQ(sdk->config()->scheme(), "nimbravapro");
}

TEST_F(YZBaseSDKTest, TheShopsPagesCarryItsCookieOnlyWhileSignedIn) {
    ASSERT_TRUE(load("/shop"));
    sdk->synchronizeAccessToken("token-1", "open_cookie_abc", "value-1");
    EXPECT_TRUE(sdk->isLoggedIn());
    ASSERT_TRUE(load("/shop"));
    sdk->logout();
    EXPECT_FALSE(sdk->isLoggedIn());
    ASSERT_TRUE(load("/shop"));
    sdk->synchronizeAccessToken("token-2", "", "no name");
    EXPECT_FALSE(sdk->isLoggedIn()) << "a cookie without a name signs nobody in";

    std::lock_guard lock(mutex);
    // One entry for each of the three loads: before login, signed in, and after logout. An absent
    // header reads as an empty text.
    EXPECT_EQ(cookies, (std::vector<std::string>{"", "open_cookie_abc=value-1", ""}));
    // The synchronisation with the empty cookie name signed nobody in but is still counted.
    EXPECT_EQ(sdk->calls().countOf("synchronizeAccessToken"), 2u);
}

TEST_F(YZBaseSDKTest, TheWebViewsReportsBecomeTheShopsAndItsDelegateDecides) {
    ASSERT_TRUE(load("/shop"));
    EXPECT_EQ(shop->events, (std::vector<std::string>{"should start /shop", "started", "finished"}));
    EXPECT_EQ(webView->webView()->title(), "Mall");
    std::string title;
    webView->evaluateJavaScript("document.title", [&](const PlistValue& result, const NSError*) { title = result.stringValue(); });
    loop->runUntilIdle();
    EXPECT_EQ(title, "Mall");

    shop->events.clear();
    shop->allow = false;
    ASSERT_TRUE(load("/other"));
    // A declined request ends after the question: no start, finish or failure follows, and the
    // missing /other page is never asked for.
    EXPECT_EQ(shop->events, std::vector<std::string>{"should start /other"});

    shop->events.clear();
    shop->allow = true;
    webView->loadRequest(NSMutableURLRequest::requestWithURL(NSURL::URLWithString("https://shop.example.com/")));
    ASSERT_TRUE(loop->runUntil([&] { return !webView->webView()->isLoading(); }, 10));
    // Only the last event matters here, since the question to the delegate comes before the
    // failure.
    EXPECT_EQ(shop->events.back(), "failed " + std::to_string(NSURLErrorCannotFindHost)) << "only loopback is reached";
}

TEST_F(YZBaseSDKTest, NoticesReachTheNoticeDelegate) {
    webView->sendNoticeForTesting({YZNoticeTypeLogin, {}});
    webView->sendNoticeForTesting({YZNoticeTypeReady, {{"url", "https://localhost/shop"}}});
    ASSERT_EQ(shop->notices.size(), 2u);
    EXPECT_EQ(shop->notices[0].type, YZNoticeTypeLogin);
    EXPECT_EQ(shop->notices[1].response.at("url").stringValue(), "https://localhost/shop");
}

}  // namespace
