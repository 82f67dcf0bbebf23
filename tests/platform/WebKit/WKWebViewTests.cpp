/*
 * Drives a WKWebView on a run loop the test controls and checks what it tells its delegates. A
 * load call queues the work; running the loop takes it through the action decision, the start, the
 * response decision, the commit and the finish, or ends it with a failure. The fixture's
 * Navigation delegate writes these steps into `events` and decides by its policy fields, which
 * tests change between loads. Loads from strings and files are run with runUntilIdle, while URL
 * requests wait in settle. Later tests cover script messages, script answers, dialogs and teardown
 * with work still queued.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "Foundation/NSURL.h"
#include "Foundation/NSURLResponse.h"
#include "Foundation/NSURLSession.h"
#include "WebKit/WKWebView.h"
#include "support/HTTPSLoopbackServer.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

// Records every report as a line and decides as the test tells it.
class Navigation : public WKNavigationDelegate {
public:
    std::vector<std::string> events;
    std::vector<NSError> failures;
    std::vector<WKNavigationAction::Ptr> actions;
    WKNavigationActionPolicy actionPolicy = WKNavigationActionPolicyAllow;
    WKNavigationResponsePolicy responsePolicy = WKNavigationResponsePolicyAllow;
    bool decideTwice = false;
    bool holdActions = false;
    // The decision left open when `holdActions` is set. It stays here after being called, and the
    // next held action replaces it, so a test must use it before another load asks.
    std::function<void(WKNavigationActionPolicy)> heldAction;

    void decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction::Ptr& action,
                                         std::function<void(WKNavigationActionPolicy)> decide) override {
        actions.push_back(action);
        events.push_back("action " + action->request()->URL()->absoluteString());
        if (holdActions) {
            heldAction = decide;
            return;
        }
        decide(actionPolicy);
        // The second answer is the opposite of the first, so the outcome would change if it
        // counted.
        if (decideTwice) decide(actionPolicy == WKNavigationActionPolicyAllow ? WKNavigationActionPolicyCancel
                                                                              : WKNavigationActionPolicyAllow);
    }
    void decidePolicyForNavigationResponse(WKWebView&, const WKNavigationResponse::Ptr&,
                                           std::function<void(WKNavigationResponsePolicy)> decide) override {
        events.push_back("response");
        decide(responsePolicy);
    }
    void didStartProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&) override { events.push_back("start"); }
    void didCommitNavigation(WKWebView&, const WKNavigation::Ptr&) override { events.push_back("commit"); }
    // The title is read at the moment of the report, so it has to be set before the finish is
    // announced.
    void didFinishNavigation(WKWebView& webView, const WKNavigation::Ptr&) override {
        events.push_back("finish " + webView.title());
    }
    void didFailProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError& error) override {
        events.push_back("fail");
        failures.push_back(error);
    }
};

// GoogleTest constructs the fixture anew for each test, so the web view's history and the
// delegate's events do not carry over from one to the next.
class WKWebViewTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        webView = WKWebView::webViewWithFrame(CGRectMake(0, 0, 375, 600), NSNew<WKWebViewConfiguration>());
        webView->setNavigationDelegate(navigation);
    }
    void TearDown() override {
        webView.reset();
        RunLoopTest::TearDown();
    }
    // Runs until the web view has finished or failed, in real time for loads that go over loopback.
    bool settle() {
        // A load must have been started before this is called, since an idle web view meets the
        // condition at once. Callers assert the result, so a load still running at the limit fails
        // the test.
        return loop->runUntil([&] { return !webView->isLoading(); }, 10);
    }

    std::shared_ptr<Navigation> navigation = std::make_shared<Navigation>();
    WKWebView::Ptr webView;
};

TEST_F(WKWebViewTest, AnHTMLTextLoadsThroughEveryStepAndShowsItsTitleAndText) {
    std::vector<double> progress;
    webView->addEstimatedProgressObserver([&](double value) { progress.push_back(value); });
    auto navigationID = webView->loadHTMLString("<title>Help</title><p>How to add a camera</p>",
                                                NSURL::URLWithString("https://localhost/help/"));
    ASSERT_TRUE(navigationID);
    EXPECT_TRUE(navigation->events.empty()) << "the steps run on the main queue, not inside the call";
    EXPECT_TRUE(webView->isLoading());
    loop->runUntilIdle();

    EXPECT_EQ(navigation->events, (std::vector<std::string>{"action https://localhost/help/", "start", "response",
                                                             "commit", "finish Help"}));
    EXPECT_EQ(navigation->actions.at(0)->navigationType(), WKNavigationTypeOther);
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(webView->title(), "Help");
    EXPECT_EQ(webView->pageText(), "How to add a camera");
    EXPECT_EQ(webView->URL()->absoluteString(), "https://localhost/help/");
    // Exact comparison of the doubles works because the web view reports these fixed steps; a
    // repeated or in-between value would make the list differ.
    EXPECT_EQ(progress, (std::vector<double>{0.1, 0.5, 1.0}));
}

TEST_F(WKWebViewTest, ACancelledActionLoadsNothingAndADecisionCountsOnce) {
    navigation->actionPolicy = WKNavigationActionPolicyCancel;
    webView->loadHTMLString("<title>No</title>", nullptr);
    loop->runUntilIdle();
    // Without a base URL the address is about:blank. A refused action ends before the start, so
    // neither a start nor a failure is reported.
    EXPECT_EQ(navigation->events, std::vector<std::string>{"action about:blank"});
    EXPECT_FALSE(webView->isLoading());
    EXPECT_FALSE(webView->URL());

    // Allowed, then "cancelled": the second call is ignored.
    navigation->events.clear();
    navigation->actionPolicy = WKNavigationActionPolicyAllow;
    navigation->decideTwice = true;
    webView->loadHTMLString("<title>Yes</title>", nullptr);
    loop->runUntilIdle();
    EXPECT_EQ(navigation->events.back(), "finish Yes");
}

TEST_F(WKWebViewTest, AHeldDecisionLetsTheLoadGoOnWhenGiven) {
    navigation->holdActions = true;
    webView->loadHTMLString("<title>Later</title>", nullptr);
    loop->runUntilIdle();
    ASSERT_TRUE(navigation->heldAction);
    EXPECT_TRUE(webView->isLoading());
    navigation->heldAction(WKNavigationActionPolicyAllow);
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "Later");
}

TEST_F(WKWebViewTest, ACancelledResponseEndsTheProvisionalLoad) {
    navigation->responsePolicy = WKNavigationResponsePolicyCancel;
    std::vector<double> progress;
    webView->addEstimatedProgressObserver([&](double value) { progress.push_back(value); });
    webView->loadHTMLString("<title>Download</title>", nullptr);
    loop->runUntilIdle();
    // The start has already been reported when the response is refused, so the load must end with
    // a failure, unlike a refused action. No commit has happened, which is why the title stays
    // empty.
    EXPECT_EQ(navigation->events, (std::vector<std::string>{"action about:blank", "start", "response", "fail"}));
    EXPECT_EQ(navigation->failures.at(0).domain, WebKitErrorDomain);
    EXPECT_EQ(navigation->failures.at(0).code, WKErrorFrameLoadInterrupted);
    EXPECT_EQ(webView->title(), "");
    EXPECT_EQ(progress.back(), 1.0) << "a failure completes the progress too";
}

TEST_F(WKWebViewTest, ANewerLoadOrStopEndsTheProvisionalOneAsCancelled) {
    // Holding is switched on after this call and still takes effect, since the delegate is first
    // asked when the loop runs.
    webView->loadHTMLString("<title>First</title>", nullptr);
    // Runs the decision and the start, but not the load that follows on the queue.
    navigation->holdActions = true;
    loop->runUntilIdle();
    // The start is reported inside this call. The rest of the load is queued, which leaves the
    // first page provisional until the loop runs again.
    navigation->heldAction(WKNavigationActionPolicyAllow);
    ASSERT_EQ(navigation->events.back(), "start");
    navigation->holdActions = false;
    // The older load fails within this call, so the failure is the last event before the loop has
    // run. The new load asks its own question later, with holding off again.
    webView->loadHTMLString("<title>Second</title>", nullptr);
    ASSERT_EQ(navigation->events.back(), "fail");
    EXPECT_EQ(navigation->failures.at(0).code, NSURLErrorCancelled);
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "Second");

    navigation->holdActions = true;
    webView->loadHTMLString("<title>Third</title>", nullptr);
    loop->runUntilIdle();
    navigation->heldAction(WKNavigationActionPolicyAllow);
    webView->stopLoading();
    // One failure from the first load and one from the stopped third; the second finished
    // normally.
    EXPECT_EQ(navigation->failures.size(), 2u);
    EXPECT_FALSE(webView->isLoading());
    // Whatever the stopped load had queued now gets its chance to run; the title shows that it no
    // longer replaces the second page.
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "Second");
}

TEST_F(WKWebViewTest, BackAndForwardShowKeptPagesAndANewLoadDropsTheForwardOnes) {
    // History after the loop is one, two, three. Back twice stands on one, forward on two. Loading
    // four there drops three and leaves one, two, four, so going back once more arrives at two.
    for (auto name : {"one", "two", "three"}) {
        webView->loadHTMLString(std::string("<title>") + name + "</title>",
                                NSURL::URLWithString(std::string("https://localhost/") + name));
        loop->runUntilIdle();
    }
    EXPECT_TRUE(webView->canGoBack());
    EXPECT_FALSE(webView->canGoForward());
    EXPECT_FALSE(webView->goForward());

    webView->goBack();
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "two");
    EXPECT_EQ(navigation->actions.back()->navigationType(), WKNavigationTypeBackForward);
    EXPECT_TRUE(webView->canGoForward());
    webView->goBack();
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "one");
    EXPECT_FALSE(webView->canGoBack());
    webView->goForward();
    loop->runUntilIdle();
    EXPECT_EQ(webView->URL()->absoluteString(), "https://localhost/two");

    webView->loadHTMLString("<title>four</title>", nullptr);
    loop->runUntilIdle();
    EXPECT_FALSE(webView->canGoForward()) << "three is gone";
    webView->goBack();
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "two");
}

TEST_F(WKWebViewTest, FilesLoadOnlyFromBelowTheFolderThatMayBeRead) {
    auto folder = NimbravaTest::makeTemporaryDirectory();
    std::filesystem::create_directories(folder + "/site");
    NimbravaTest::writeFile(folder + "/site/page.html", "<title>Local</title><p>kept in the bundle</p>");
    NimbravaTest::writeFile(folder + "/secret.html", "<title>Secret</title>");
    auto site = NSURL::fileURLWithPath(folder + "/site", true);
    struct Case {
        const char* name;
        std::string path;
        std::shared_ptr<NSURL> readAccess;
        std::string title;  // empty: the load fails
        long code;
    };
    // Without a folder, the file alone may be read. In the fourth case the path starts with the
    // text of the allowed folder but leads out of it, so comparing prefixes without resolving the
    // dots would let it in. A code of 0 means that the load succeeds.
    const Case cases[] = {
        {"inside", folder + "/site/page.html", site, "Local", 0},
        {"the file itself", folder + "/site/page.html", nullptr, "Local", 0},
        {"outside", folder + "/secret.html", site, "", -1102},
        {"up and out", folder + "/site/../secret.html", site, "", -1102},
        {"missing", folder + "/site/none.html", site, "", 260},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->failures.clear();
        // An empty page clears the title first. Otherwise the "Local" of the first case could
        // satisfy the second, and the failing cases would find an old title in place of an empty
        // one.
        webView->loadHTMLString("", nullptr);
        loop->runUntilIdle();
        webView->loadFileURL(NSURL::fileURLWithPath(c.path), c.readAccess);
        loop->runUntilIdle();
        EXPECT_EQ(webView->title(), c.title);
        if (c.code) {
            ASSERT_EQ(navigation->failures.size(), 1u);
            EXPECT_EQ(navigation->failures[0].code, c.code);
        } else {
            EXPECT_TRUE(navigation->failures.empty());
            EXPECT_EQ(webView->pageText(), "kept in the bundle");
        }
    }
    // A reload reads the file again, under the same rule.
    webView->loadFileURL(NSURL::fileURLWithPath(folder + "/site/page.html"), site);
    loop->runUntilIdle();
    // The new content is written while the old page is showing, so the changed title has to come
    // from reading the file again.
    NimbravaTest::writeFile(folder + "/site/page.html", "<title>Changed</title>");
    webView->reload();
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "Changed");
    std::filesystem::remove_all(folder);
}

TEST_F(WKWebViewTest, OtherSchemesAndOtherMachinesFailWithoutLeavingThisOne) {
    struct Case {
        const char* url;
        long code;
    };
    // The first two fail by their scheme. The last gives a machine by its number, with no name to
    // look up, and still ends with the same error as a host that is not found.
    const Case cases[] = {
        {"tel:10086", NSURLErrorUnsupportedURL},
        {"weixin://wap/pay?prepayid=1", NSURLErrorUnsupportedURL},
        {"https://example.com/", NSURLErrorCannotFindHost},
        {"http://192.168.1.10/", NSURLErrorCannotFindHost},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        navigation->failures.clear();
        webView->loadRequest(NSMutableURLRequest::requestWithURL(NSURL::URLWithString(c.url)));
        ASSERT_TRUE(settle());
        ASSERT_EQ(navigation->failures.size(), 1u);
        EXPECT_EQ(navigation->failures[0].domain, NSURLErrorDomain);
        EXPECT_EQ(navigation->failures[0].code, c.code);
    }
}

TEST_F(WKWebViewTest, AnHTTPSPageOnLoopbackLoadsWithTheUserAgentAndAVerifiedCertificate) {
    std::string agentSeen;
    std::mutex seen;
    NimbravaTest::HTTPSLoopbackServer server;  // after what its handler uses, so it stops first
    server.server().Get("/agreement", [&](const httplib::Request& request, httplib::Response& response) {
        // The handler runs on a thread of the server, so the string is guarded here and where the
        // test reads it.
        std::lock_guard lock(seen);
        agentSeen = request.get_header_value("User-Agent");
        response.set_content("<html><title>User agreement</title><body><p>Read me</p></body></html>", "text/html");
    });
    // The given text is sent as the whole user agent, so the default is put in front by hand. The
    // doubled backslash is a single one in the string.
    webView->setCustomUserAgent(std::string(WKWebView::defaultUserAgent()) + "\\saasJUA TheNewWordForUserAgent");

    // Not trusted yet: the certificate is checked.
    webView->loadRequest(NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/agreement"))));
    ASSERT_TRUE(settle());
    ASSERT_EQ(navigation->failures.size(), 1u);
    EXPECT_EQ(webView->title(), "");

    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile(server.caFile());
    webView->loadRequest(NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/agreement"))));
    // The setting is static and so not tied to this web view. The result is kept and the setting
    // cleared before ASSERT_TRUE, which returns from the test on failure and would leave it on for
    // later tests.
    bool settled = settle();
    NSURLSessionConfiguration::setDefaultTrustedCertificatesFile("");
    ASSERT_TRUE(settled);
    EXPECT_EQ(navigation->failures.size(), 1u);
    EXPECT_EQ(webView->title(), "User agreement");
    EXPECT_EQ(webView->pageText(), "Read me");
    {
        std::lock_guard lock(seen);
        EXPECT_EQ(agentSeen, webView->customUserAgent());
    }
    // The web view's session goes with it and closes its connections, so the server stops at once.
    webView.reset();
}

TEST_F(WKWebViewTest, APageOnLoopbackGetsTheRequestsFieldsAndAReloadFetchesItAgain) {
    std::mutex seen;
    std::vector<std::string> referers;
    NimbravaTest::LoopbackServer server;  // after what its handler uses, so it stops first
    server.server().Get("/help", [&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(seen);
        // The title carries the number of requests so far, so "Help 2" after the reload proves a
        // second fetch and not a page shown from memory.
        referers.push_back(request.get_header_value("Referer"));
        response.set_content("<title>Help " + std::to_string(referers.size()) + "</title>", "text/html");
    });
    auto request = NSMutableURLRequest::requestWithURL(NSURL::URLWithString(server.url("/help")));
    request->setValueForHTTPHeaderField("pay.localhost://", "Referer");
    webView->loadRequest(request);
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Help 1");

    webView->reload();
    ASSERT_TRUE(settle());
    EXPECT_EQ(webView->title(), "Help 2");
    EXPECT_EQ(navigation->actions.back()->navigationType(), WKNavigationTypeReload);
    EXPECT_FALSE(webView->canGoBack()) << "a reload replaces the page in the history";
    {
        std::lock_guard lock(seen);
        EXPECT_EQ(referers, (std::vector<std::string>{"pay.localhost://", "pay.localhost://"}));
    }
    webView.reset();
}

TEST_F(WKWebViewTest, AFileLargerThanAReplyMayBeFailsAndObserversCanLeave) {
    auto folder = NimbravaTest::makeTemporaryDirectory();
    // 8 MiB and one byte, 8,388,609 in all: the smallest step past 8 MiB.
    NimbravaTest::writeFile(folder + "/huge.html", std::string(8 * 1024 * 1024 + 1, 'x'));
    int heard = 0;
    auto token = webView->addEstimatedProgressObserver([&](double) { ++heard; });
    // The observer leaves before the load. A failing load also reports progress, so `heard` would
    // not stay 0 if it were still registered.
    webView->removeEstimatedProgressObserver(token);
    webView->loadFileURL(NSURL::fileURLWithPath(folder + "/huge.html"), NSURL::fileURLWithPath(folder, true));
    loop->runUntilIdle();
    ASSERT_EQ(navigation->failures.size(), 1u);
    EXPECT_EQ(navigation->failures[0].code, NSURLErrorDataLengthExceedsMaximum);
    EXPECT_EQ(heard, 0);
    std::filesystem::remove_all(folder);
}

TEST_F(WKWebViewTest, AFollowedLinkIsALinkActivatedActionTheDelegateMayCancel) {
    navigation->actionPolicy = WKNavigationActionPolicyCancel;
    webView->followLinkForTesting(NSURL::URLWithString("mailto:service@example.com"));
    loop->runUntilIdle();
    ASSERT_EQ(navigation->actions.size(), 1u);
    EXPECT_EQ(navigation->actions[0]->navigationType(), WKNavigationTypeLinkActivated);
    EXPECT_TRUE(navigation->failures.empty()) << "a cancelled action is not a failure";
}

class Recorder : public WKScriptMessageHandler {
public:
    std::vector<WKScriptMessage::Ptr> messages;
    void didReceiveScriptMessage(WKUserContentController&, const WKScriptMessage::Ptr& message) override {
        messages.push_back(message);
    }
};

TEST_F(WKWebViewTest, APostedMessageReachesTheHandlerRegisteredUnderItsName) {
    auto controller = webView->configuration()->userContentController();
    // Watches the handler without keeping it alive; once the block below ends, the controller's
    // reference is what it depends on.
    std::weak_ptr<Recorder> watched;
    {
        auto recorder = std::make_shared<Recorder>();
        watched = recorder;
        EXPECT_TRUE(controller->addScriptMessageHandler(recorder, "backToRoot"));
        // A name takes one handler; the second registration is refused and the first stays, as the
        // message received below shows.
        EXPECT_FALSE(controller->addScriptMessageHandler(std::make_shared<Recorder>(), "backToRoot"));
    }
    ASSERT_FALSE(watched.expired()) << "the controller holds its handlers";

    EXPECT_TRUE(webView->postScriptMessageForTesting("backToRoot", PlistValue::dictionary({{"from", "page"}})));
    EXPECT_FALSE(webView->postScriptMessageForTesting("callCamera", nullptr));
    auto recorder = watched.lock();
    ASSERT_EQ(recorder->messages.size(), 1u);
    EXPECT_EQ(recorder->messages[0]->name(), "backToRoot");
    EXPECT_EQ(recorder->messages[0]->body()["from"].stringValue(), "page");
    EXPECT_EQ(recorder->messages[0]->webView(), webView);

    controller->removeScriptMessageHandlerForName("backToRoot");
    EXPECT_FALSE(webView->postScriptMessageForTesting("backToRoot", nullptr));
    // `recorder` is itself an owner and must let go before the check, or the handler would still
    // be alive after its removal.
    recorder.reset();
    EXPECT_TRUE(watched.expired());
}

TEST_F(WKWebViewTest, ScriptsAreRecordedAndAnsweredLaterByTheTestOrTheConvention) {
    webView->loadHTMLString("<title>Shop</title>", NSURL::URLWithString("https://localhost/shop"));
    loop->runUntilIdle();
    std::map<std::string, PlistValue> answers;
    std::vector<long> errors;
    // The answer comes after `ask` has returned, so the script is captured by value to serve as
    // the key. `answers` and `errors` are captured by reference and must outlive the loop runs
    // below.
    auto ask = [&](const std::string& script) {
        webView->evaluateJavaScript(script, [&, script](const PlistValue& result, const NSError* error) {
            answers[script] = result;
            if (error) errors.push_back(error->code);
        });
    };
    ask("document.title");
    // Spaces and the semicolon are part of the key in `answers`, yet the script is recognised in
    // spite of them.
    ask(" navigator.userAgent; ");
    ask("window.location.href");
    ask("document.getElementsByClassName('tit')[0].style.display='none'");
    EXPECT_TRUE(answers.empty()) << "answers come on the main queue";
    loop->runUntilIdle();
    EXPECT_EQ(answers["document.title"].stringValue(), "Shop");
    EXPECT_EQ(answers[" navigator.userAgent; "].stringValue(), WKWebView::defaultUserAgent());
    EXPECT_EQ(answers["window.location.href"].stringValue(), "https://localhost/shop");
    EXPECT_TRUE(answers["document.getElementsByClassName('tit')[0].style.display='none'"].isNull());
    EXPECT_TRUE(errors.empty());

    // Three outcomes: a value, an error, or nullopt, which leaves the script to the built-in
    // answer. The evaluator takes precedence, so "document.title" now gives its text and no longer
    // the page's.
    webView->setScriptEvaluatorForTesting([](const std::string& script) -> std::optional<WKWebView::ScriptAnswer> {
        if (script == "document.title") return WKWebView::ScriptAnswer{"Changed by script", std::nullopt};
        if (script.starts_with("onScan")) return WKWebView::ScriptAnswer{nullptr, NSError::errorWithDomain(WKErrorDomain, WKErrorJavaScriptExceptionOccurred)};
        return std::nullopt;
    });
    ask("document.title");
    ask("onScan('SN123')");
    ask("navigator.userAgent");
    webView->evaluateJavaScript("getIosShowScan('1')");  // no completion: recorded all the same
    loop->runUntilIdle();
    EXPECT_EQ(answers["document.title"].stringValue(), "Changed by script");
    EXPECT_EQ(errors, std::vector<long>{WKErrorJavaScriptExceptionOccurred});
    EXPECT_EQ(answers["navigator.userAgent"].stringValue(), WKWebView::defaultUserAgent()) << "left to the convention";
    // Four scripts before the evaluator was set, three asked after it, and the one without a
    // completion make 8.
    EXPECT_EQ(webView->evaluatedScripts().size(), 8u);
    EXPECT_EQ(webView->evaluatedScripts().back(), "getIosShowScan('1')");
}

class Dialogs : public WKUIDelegate {
public:
    std::vector<std::string> shown;
    // The second call is deliberate: the first completes the dialog, and the other has to be
    // counted as ignored, which gives `ignoredCalls` 1.
    void runJavaScriptAlertPanelWithMessage(WKWebView&, const std::string& message, std::function<void()> done) override {
        shown.push_back(message);
        done();
        done();
    }
    void runJavaScriptConfirmPanelWithMessage(WKWebView&, const std::string& message,
                                              std::function<void(bool)> done) override {
        shown.push_back(message);
        done(true);
    }
    void runJavaScriptTextInputPanelWithPrompt(WKWebView&, const std::string& prompt, const std::string&,
                                               std::function<void(std::optional<std::string>)> done) override {
        shown.push_back(prompt);
        done(std::string("typed"));
    }
};

TEST_F(WKWebViewTest, ThePagesDialogsGoToTheUIDelegateAndCompleteOnce) {
    // Without a delegate: the platform's answers.
    EXPECT_TRUE(webView->runJavaScriptAlertForTesting("hello")->completed);
    EXPECT_FALSE(webView->runJavaScriptConfirmForTesting("sure?")->confirmed);
    EXPECT_FALSE(webView->runJavaScriptTextInputForTesting("name", "x")->text);

    auto dialogs = std::make_shared<Dialogs>();
    webView->setUIDelegate(dialogs);
    auto alert = webView->runJavaScriptAlertForTesting("hello");
    EXPECT_TRUE(alert->completed);
    EXPECT_EQ(alert->ignoredCalls, 1);
    EXPECT_TRUE(webView->runJavaScriptConfirmForTesting("sure?")->confirmed);
    EXPECT_EQ(webView->runJavaScriptTextInputForTesting("name", "x")->text, "typed");
    EXPECT_EQ(dialogs->shown, (std::vector<std::string>{"hello", "sure?", "name"}));
}

TEST_F(WKWebViewTest, AGoneDelegateOrWebViewEndsNothingBadly) {
    {
        // Nothing in the test owns `gone` after the block, and it has taken the place of the
        // fixture's delegate, so the load has to go through without counting on its answer.
        auto gone = std::make_shared<Navigation>();
        webView->setNavigationDelegate(gone);
    }
    webView->loadHTMLString("<title>Alone</title>", nullptr);
    loop->runUntilIdle();
    EXPECT_EQ(webView->title(), "Alone");

    webView->loadHTMLString("<title>Never</title>", nullptr);
    // Load and script are both still queued when the web view goes. Running the loop afterwards
    // must neither touch the freed view nor call this completion, which would fail the test.
    webView->evaluateJavaScript("document.title", [](const PlistValue&, const NSError*) { ADD_FAILURE(); });
    webView.reset();
    loop->runUntilIdle();
}

}  // namespace
