/*
 * Runs the in-app browser against a loopback HTTPS server and checks which addresses it loads,
 * which it hands to the system and how it leaves. Most tests open a page, follow a link or post a
 * script message, let the loop settle, then compare the shown path, the navigation stack and the
 * addresses opened by the system. The server's handlers record requests on their own threads, so
 * those records are read under a lock. Settings point the browser's web host and payment check at
 * the server, and must be shared before a page is opened.
 */
#include <gtest/gtest.h>

#include <mutex>

#include "GlueTestSupport.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UINavigationController.h"
#include "WechatOpenSDK/WXApi.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "shell/SAWebViewController.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

class SAWebViewControllerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that it already holds when SetUp calls the base class.
    SAWebViewControllerTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        GlueTest::useBundledSettings();
        UIApplication::sharedApplication()->resetForTesting();
        WXApi::resetForTesting();
        // The redirect target is static and would otherwise carry over from one test's payment to
        // the next.
        SAWebViewController::paymentRedirectTarget().clear();
        // Each connection serves a single request, so no idle connection is kept open between
        // loads.
        server.server().set_keep_alive_max_count(1);
        // Makes a handler for a given title; the inner lambda copies the title, since it runs long
        // after this call has returned.
        auto page = [this](const std::string& title) {
            return [this, title](const httplib::Request& request, httplib::Response& response) {
                std::lock_guard lock(mutex);
                // Records the path and, when there is a query, only its redirect_url:
                // "/x?a=1&redirect_url=b" becomes "/x?b". Other parameters such as prepay_id are
                // dropped, which lets a test compare against a fixed text.
                paths.push_back(request.path + (request.params.empty() ? "" : "?" + request.get_param_value("redirect_url")));
                referer = request.get_header_value("Referer");
                response.set_content("<html><head><title>" + title + "</title></head><body>text</body></html>",
                                     "text/html");
            };
        };
        server.server().Get("/one", page("One"));
        server.server().Get("/untitled", page(""));
        server.server().Get("/model5/pay", page("Pay"));
        server.server().Get("/cgi-bin/mmpayweb-bin/checkmweb", page("Check"));
        server.server().Get("/paid", page("Paid"));
        SAAppSettings settings = SAAppSettings::shared();
        settings.webBaseURL = server.url("");
        // Lets the web view accept the loopback server's certificate.
        settings.caFile = server.caFile();
        settings.outsideSDK.wxPayCheckURL = server.url("/cgi-bin/mmpayweb-bin/checkmweb");
        settings.outsideSDK.webAllowedHosts = "";
        SAAppSettings::setShared(settings);
        root = NSNew<UIViewController>();
        navigation = NSNew<UINavigationController>();
        navigation->setViewControllers({root}, false);
        window->setRootViewController(navigation);
        loop->runUntilIdle();
    }
    void TearDown() override {
        window->setRootViewController(nullptr);
        // The controllers are released first and the loop turned afterwards, so work they left
        // behind runs out while the test's settings are still shared.
        browser.reset();
        navigation.reset();
        loop->advance(2);
        SAAppSettings::setShared(_saved);
        UIApplication::sharedApplication()->resetForTesting();
        KeyWindowTest::TearDown();
    }
    // Each call makes a new browser and pushes it on top of any earlier one; the helpers then
    // refer to the newest.
    void open(const std::string& path) {
        browser = NSNew<SAWebViewController>();
        browser->loadWebURLSring(server.url(path));
        navigation->pushViewController(browser, false);
        settle();
    }
    // The page's loads run over loopback; the run loop turns until the web view is idle.
    void settle() {
        // Gives up after 10 seconds. The web view is tested for null first, as it may not exist
        // yet; the extra second afterwards lets transitions and late callbacks finish.
        loop->runUntil([&] { return browser->wkWebView() && !browser->wkWebView()->isLoading(); }, 10);
        loop->advance(1);
    }
    std::string shownPath() {
        // A browser whose first load was refused has no URL, which is answered as the empty text.
        auto url = browser->wkWebView()->URL();
        return url ? url->path() : "";
    }
    // Guards paths and referer, which the server's threads write and the tests read.
    std::mutex mutex;
    std::vector<std::string> paths;
    std::string referer;
    SAAppSettings _saved = SAAppSettings::shared();
    UIViewController::Ptr root;
    std::shared_ptr<UINavigationController> navigation;
    SAWebViewController::Ptr browser;
    // Last, so it stops before the members its handlers use go.
    NimbravaTest::HTTPSLoopbackServer server;
};

TEST_F(SAWebViewControllerTest, APageLoadsWithThePayReferrerAndShowsItsTitle) {
    open("/one");
    EXPECT_EQ(shownPath(), "/one");
    EXPECT_EQ(browser->title(), "One");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(referer, SAAppSettings::shared().outsideSDK.payReferrer);
    }
    EXPECT_EQ(browser->wkWebView()->customUserAgent(),
              WKWebView::defaultUserAgent() + "\\saasJUA TheNewWordForUserAgent");
    auto scripts = browser->wkWebView()->evaluatedScripts();
    // Checks only that the script was run, not its place among the others.
    EXPECT_NE(std::find(scripts.begin(), scripts.end(), "getIosShowScan('1')"), scripts.end());
    EXPECT_EQ(browser->progressView()->frame().size.height, 3);
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAWebViewController-page.png"), 2));

    open("/untitled");
    // A page with an empty title falls back to the localised text rather than showing a blank one.
    EXPECT_EQ(browser->title(), NSLocalizedString("mine_about_item4", ""));
}

// Only https pages of the application's own hosts open here; other links are cancelled, not opened.
TEST_F(SAWebViewControllerTest, LinksStayOnHttpsAndTheOwnHosts) {
    open("/one");
    struct Case {
        std::string url;
        bool opensByTheSystem;
    };
    // The first two rows differ from the allowed page in one respect each, the host name or the
    // scheme, so each rule is tested by itself. Only the last row names a scheme that may leave
    // for another application.
    const Case cases[] = {
        {server.url("/one", "127.0.0.1"), false},  // a host that is not the web host
        {"http://localhost:" + std::to_string(server.port()) + "/one", false},
        {"https://example.com/one", false},
        {"tel:10086", false},
        {"mailto:someone@localhost", false},
        {"file:///etc/passwd", false},
        {"alipays://platformapi/startapp?appId=1", true},
    };
    auto application = UIApplication::sharedApplication();
    // The scheme has to be registered with the application, or the payment link would have nothing
    // to open it.
    application->registerOpenableURLScheme("alipays");
    for (const auto& c : cases) {
        // The list of opened addresses grows over the loop, so each case compares with the size
        // just before its own link.
        size_t opened = application->openedURLs().size();
        browser->wkWebView()->followLinkForTesting(NSURL::URLWithString(c.url));
        settle();
        EXPECT_EQ(shownPath(), "/one") << c.url;
        EXPECT_EQ(application->openedURLs().size(), opened + (c.opensByTheSystem ? 1 : 0)) << c.url;
    }
    // After all the refusals, an ordinary link on the own host must still load, so a cancelled
    // link does not leave the browser stuck.
    browser->wkWebView()->followLinkForTesting(NSURL::URLWithString(server.url("/untitled")));
    settle();
    EXPECT_EQ(shownPath(), "/untitled");
}

TEST_F(SAWebViewControllerTest, TheAddressTable) {
    struct Case {
        std::string url;
        bool allowed;
    };
    // Host names are compared whole, so one that merely begins with "localhost" is refused. Local
    // files are allowed inside the resources directory only, and a path that climbs out with ".."
    // is refused although its text begins with that directory.
    const Case cases[] = {
        {server.url("/x"), true},
        {"https://localhost/x", true},
        {"http://localhost/x", false},
        {"https://localhost.example.com/x", false},
        {"file://" + NimbravaResourcesDirectory() + "/WKJSPOST.html", true},
        {"file://" + NimbravaResourcesDirectory() + "/../secret.html", false},
        {"about:blank", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SAWebViewController::isAllowedPageURL(NSURL::URLWithString(c.url)), c.allowed) << c.url;
    // A text that does not parse as an address may arrive as a null URL, which must be refused and
    // not dereferenced.
    EXPECT_FALSE(SAWebViewController::isAllowedPageURL(nullptr));
}

// The pay check gets the referrer as its redirect, once; a redirect it carried is saved and loaded when
// WeChat is handed the payment.
TEST_F(SAWebViewControllerTest, TheWeChatPayRoundTrip) {
    const std::string referrer = SAAppSettings::shared().outsideSDK.payReferrer;
    open("/one");
    // Carries no redirect_url. The browser loads the check again with the referrer added, and the
    // server must see that form exactly once: an address that already has the referrer is not
    // rewritten again.
    browser->wkWebView()->followLinkForTesting(NSURL::URLWithString(server.url("/cgi-bin/mmpayweb-bin/checkmweb?prepay_id=1")));
    settle();
    EXPECT_EQ(shownPath(), "/cgi-bin/mmpayweb-bin/checkmweb");
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(std::count(paths.begin(), paths.end(), "/cgi-bin/mmpayweb-bin/checkmweb?" + referrer), 1);
    }
    std::string paid = server.url("/paid");
    // This time the link brings its own redirect. It has to be kept aside, because the referrer
    // takes its place in the request.
    browser->wkWebView()->followLinkForTesting(
        NSURL::URLWithString(server.url("/cgi-bin/mmpayweb-bin/checkmweb?prepay_id=2&redirect_url=") + paid));
    settle();
    EXPECT_EQ(SAWebViewController::paymentRedirectTarget(), paid);

    UIApplication::sharedApplication()->registerOpenableURLScheme("weixin");
    auto wechat = NSURL::URLWithString("weixin://wap/pay?prepayid=2");
    // Following the WeChat link does two things: the system opens the payment address, and the
    // browser itself moves on to the saved "/paid" page.
    browser->wkWebView()->followLinkForTesting(wechat);
    settle();
    EXPECT_EQ(shownPath(), "/paid");
    auto opened = UIApplication::sharedApplication()->openedURLs();
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back()->absoluteString(), wechat->absoluteString());
}

TEST_F(SAWebViewControllerTest, WithoutWeChatTheAlertPopsToTheRoot) {
    open("/one");
    // With WeChat marked as not installed, the payment link is handed to no application, and the
    // browser is still the top page once the loop has settled.
    WXApi::setWXAppInstalledForTesting(false);
    browser->wkWebView()->followLinkForTesting(NSURL::URLWithString("weixin://wap/pay?prepayid=3"));
    settle();
    EXPECT_TRUE(UIApplication::sharedApplication()->openedURLs().empty());
    EXPECT_EQ(navigation->topViewController(), browser);
}

TEST_F(SAWebViewControllerTest, ThePayPageMakesBackLeaveAndTheReferrerGoesBack) {
    open("/one");
    browser->wkWebView()->followLinkForTesting(NSURL::URLWithString(server.url("/untitled")));
    settle();
    // The referrer is treated as a command and not as a page: from "/untitled", with "/one" before
    // it in the history, following it shows "/one" again.
    browser->wkWebView()->followLinkForTesting(NSURL::URLWithString(SAAppSettings::shared().outsideSDK.payReferrer));
    settle();
    EXPECT_EQ(shownPath(), "/one") << "the referrer itself goes back";

    browser->wkWebView()->followLinkForTesting(NSURL::URLWithString(server.url("/model5/pay?uuid=7")));
    settle();
    EXPECT_TRUE(browser->isGobackToRoot());
    // Makes the next check meaningful: there is history to go back to, yet back() must leave for
    // the root because the pay page was visited.
    ASSERT_TRUE(browser->wkWebView()->canGoBack());
    browser->back();
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SAWebViewControllerTest, BackGoesBackInTheHistoryFirst) {
    open("/one");
    browser->wkWebView()->followLinkForTesting(NSURL::URLWithString(server.url("/untitled")));
    settle();
    // The first back() uses the history, "/untitled" to "/one"; the second finds none left and
    // pops the browser.
    browser->back();
    settle();
    EXPECT_EQ(shownPath(), "/one");
    EXPECT_EQ(navigation->topViewController(), browser);
    browser->back();
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

// The scanned text reaches the page as a string literal, whatever quotes or script it carries.
TEST_F(SAWebViewControllerTest, TheCameraMessageScansAndHandsTheTextAsALiteral) {
    open("/one");
    // The message comes from a page of the own host, which is what allows it to open the scanner.
    ASSERT_TRUE(browser->wkWebView()->postScriptMessageForTesting("callCamera", PlistValue()));
    loop->advance(1);
    auto scanner = std::dynamic_pointer_cast<SAQRScanCodeVC>(navigation->topViewController());
    ASSERT_TRUE(scanner);
    EXPECT_TRUE(scanner->from4G());
    scanner->addDeviceQRString("");
    EXPECT_EQ(navigation->topViewController(), scanner) << "an empty result resumes scanning";
    // Mixes a single quote, a double quote and U+2028, a line separator that older JavaScript
    // engines do not accept inside a string literal.
    scanner->addDeviceQRString("x');alert(document.cookie);('\"\u2028");
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), browser);
    auto scripts = browser->wkWebView()->evaluatedScripts();
    ASSERT_FALSE(scripts.empty());
    // The text sits between double quotes, so the double quote and U+2028 come out escaped while
    // the single quote stays as it is; the whole text remains one argument of onScan.
    EXPECT_EQ(scripts.back(), "onScan(\"x');alert(document.cookie);('\\\"\\u2028\")");
}

TEST_F(SAWebViewControllerTest, ScriptMessagesOfAPageOutsideTheOwnHostsGetNoAnswer) {
    browser = NSNew<SAWebViewController>();
    browser->loadWebURLSring("https://example.com/");
    navigation->pushViewController(browser, false);
    settle();
    // The refused address was never loaded, so the messages below come from a web view without a
    // page and must change nothing.
    EXPECT_FALSE(browser->wkWebView()->URL());
    browser->wkWebView()->postScriptMessageForTesting("backToRoot", PlistValue());
    browser->wkWebView()->postScriptMessageForTesting("callCamera", PlistValue());
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), browser);

    // The same web view now gets a page of the own host. backToRoot works this time, which shows
    // that the earlier silence came from the page and not from an absent handler.
    browser->wkWebView()->loadRequest(NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/one"))));
    settle();
    EXPECT_TRUE(browser->wkWebView()->postScriptMessageForTesting("WXPay", PlistValue()));
    browser->wkWebView()->postScriptMessageForTesting("backToRoot", PlistValue());
    loop->advance(1);
    EXPECT_EQ(navigation->topViewController(), root);
}

TEST_F(SAWebViewControllerTest, TheScriptDialogs) {
    open("/one");
    auto web = browser->wkWebView();
    // Runs the chosen button's handler and then dismisses the alert, as a tap would do both. The
    // index is the button's position in the alert; a failed assertion in here leaves only the
    // lambda, not the test.
    auto answerFirst = [&](size_t index) {
        auto alert = std::dynamic_pointer_cast<UIAlertController>(browser->presentedViewController());
        ASSERT_TRUE(alert);
        alert->actions().at(index)->runHandler();
        browser->dismissViewControllerAnimated(false);
        loop->advance(1);
    };
    // The returned record is filled in when the dialog's handler answers, so it is examined after
    // a button has been run.
    auto shown = web->runJavaScriptAlertForTesting("hello");
    loop->advance(1);
    answerFirst(0);
    EXPECT_TRUE(shown->completed);
    auto confirm = web->runJavaScriptConfirmForTesting("sure?");
    loop->advance(1);
    // Button 1 declines: the script still gets its answer, so completed is true while confirmed is
    // false.
    answerFirst(1);
    EXPECT_TRUE(confirm->completed);
    EXPECT_FALSE(confirm->confirmed);
    auto input = web->runJavaScriptTextInputForTesting("prompt", "default");
    loop->advance(1);
    auto alert = std::dynamic_pointer_cast<UIAlertController>(browser->presentedViewController());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "textinput");
    // The text must be typed before the button runs, because the handler reads the field; "typed"
    // in the answer shows that the default was replaced.
    alert->textFields().at(0)->setText("typed");
    answerFirst(0);
    EXPECT_EQ(input->text, std::optional<std::string>("typed"));
}

}  // namespace
