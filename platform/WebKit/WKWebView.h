#pragma once
// The web view, as far as the application's browser pages use it: loading a request, an HTML text or a
// file, the navigation delegate's decisions and reports, back and forward, the estimated progress, script
// messages, script evaluation and the page's script dialogs.
//
// There is no layout or script engine. A loaded page shows its <title> and its visible text (WKPageText),
// drawn with UIKit labels in the web view's scroll view, so pictures of a browser page show something.
// Loads go by scheme: "file" (only below the read-access folder given), "about:blank", and http(s) through
// a URL session of the web view's own, ended with it (Foundation's transport rules: TLS always verified, plain http only to loopback)
// and, besides, only to loopback hosts: nothing here reaches another machine. Other schemes fail with
// NSURLErrorUnsupportedURL once the delegate has let them through.
//
// A navigation runs as on the platform, each step on the main queue: the action is decided (delegate, or
// allowed), didStartProvisionalNavigation, the load, the response decided, didCommitNavigation, the page
// shown, didFinishNavigation; a failure before the commit ends in didFailProvisionalNavigation. A decision
// handler counts once (later calls are ignored); a newer load, stopLoading or a cancelled response ends the
// provisional one with NSURLErrorCancelled (or WKErrorFrameLoadInterrupted). The estimated progress goes
// 0.1 at the start, 0.5 when the response arrives, 1.0 at the end, failures included; observers hear every
// change. Back and forward show the pages kept in the history again without loading them; a reload
// fetches an http(s) or file page again and replaces it in the history.
//
// Scripts, by convention (documented so tests and pages can rely on it): evaluateJavaScript records every
// script (evaluatedScripts) and answers on the main queue; a test's evaluator answers first, else
// "document.title", "navigator.userAgent" and "window.location.href" answer the page's title, the user
// agent and the URL, and any other script answers null without an error. A page posts a script message
// through postScriptMessageForTesting; its script dialogs come through runJavaScript...ForTesting, each
// completion counted once.
//
// The view holds its delegates weakly. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSURLSession.h"
#include "Foundation/PlistValue.h"
#include "UIKit/UIView.h"
#include "WebKit/WKUserContentController.h"

#include "Foundation/Forward.h"
#include "UIKit/Forward.h"

inline constexpr const char* WKErrorDomain = "WKErrorDomain";
enum WKErrorCode : NSInteger {
    WKErrorUnknown = 1,
    WKErrorJavaScriptExceptionOccurred = 4,
};
// The platform's code for a load whose response the delegate cancelled, in "WebKitErrorDomain".
inline constexpr const char* WebKitErrorDomain = "WebKitErrorDomain";
inline constexpr NSInteger WKErrorFrameLoadInterrupted = 102;

enum WKNavigationActionPolicy : NSInteger {
    WKNavigationActionPolicyCancel = 0,
    WKNavigationActionPolicyAllow = 1,
};

enum WKNavigationResponsePolicy : NSInteger {
    WKNavigationResponsePolicyCancel = 0,
    WKNavigationResponsePolicyAllow = 1,
};

enum WKNavigationType : NSInteger {
    WKNavigationTypeLinkActivated = 0,
    WKNavigationTypeFormSubmitted = 1,
    WKNavigationTypeBackForward = 2,
    WKNavigationTypeReload = 3,
    WKNavigationTypeFormResubmitted = 4,
    WKNavigationTypeOther = -1,
};

enum WKSelectionGranularity : NSInteger {
    WKSelectionGranularityDynamic = 0,
    WKSelectionGranularityCharacter = 1,
};

// One load, as the delegate's reports name it.
class WKNavigation : public NSObject {
public:
    using Ptr = std::shared_ptr<WKNavigation>;
};

class WKNavigationAction : public NSObject {
public:
    using Ptr = std::shared_ptr<WKNavigationAction>;
    static Ptr actionWithRequest(std::shared_ptr<NSMutableURLRequest> request, WKNavigationType type);
    const std::shared_ptr<NSMutableURLRequest>& request() const { return _request; }
    WKNavigationType navigationType() const { return _navigationType; }

private:
    std::shared_ptr<NSMutableURLRequest> _request;
    WKNavigationType _navigationType = WKNavigationTypeOther;
};

class WKNavigationResponse : public NSObject {
public:
    using Ptr = std::shared_ptr<WKNavigationResponse>;
    static Ptr responseWith(std::shared_ptr<NSURLResponse> response);
    const std::shared_ptr<NSURLResponse>& response() const { return _response; }
    bool isForMainFrame() const { return true; }

private:
    std::shared_ptr<NSURLResponse> _response;
};

class WKProcessPool : public NSObject {
public:
    using Ptr = std::shared_ptr<WKProcessPool>;
};

// Kept for the pages that set them; there is no script engine to open windows.
class WKPreferences : public NSObject {
public:
    using Ptr = std::shared_ptr<WKPreferences>;
    bool javaScriptCanOpenWindowsAutomatically() const { return _javaScriptCanOpenWindowsAutomatically; }
    void setJavaScriptCanOpenWindowsAutomatically(bool can) { _javaScriptCanOpenWindowsAutomatically = can; }

private:
    bool _javaScriptCanOpenWindowsAutomatically = false;
};

// Read when the web view is made; later changes do not reach it, as on the platform.
class WKWebViewConfiguration : public NSObject {
public:
    using Ptr = std::shared_ptr<WKWebViewConfiguration>;
    void init();

    const WKUserContentController::Ptr& userContentController() const { return _userContentController; }
    void setUserContentController(WKUserContentController::Ptr controller) { _userContentController = std::move(controller); }
    const WKPreferences::Ptr& preferences() const { return _preferences; }
    void setPreferences(WKPreferences::Ptr preferences) { _preferences = std::move(preferences); }
    const WKProcessPool::Ptr& processPool() const { return _processPool; }
    void setProcessPool(WKProcessPool::Ptr pool) { _processPool = std::move(pool); }
    bool allowsInlineMediaPlayback() const { return _allowsInlineMediaPlayback; }
    void setAllowsInlineMediaPlayback(bool allows) { _allowsInlineMediaPlayback = allows; }
    bool allowsAirPlayForMediaPlayback() const { return _allowsAirPlayForMediaPlayback; }
    void setAllowsAirPlayForMediaPlayback(bool allows) { _allowsAirPlayForMediaPlayback = allows; }
    WKSelectionGranularity selectionGranularity() const { return _selectionGranularity; }
    void setSelectionGranularity(WKSelectionGranularity granularity) { _selectionGranularity = granularity; }
    bool suppressesIncrementalRendering() const { return _suppressesIncrementalRendering; }
    void setSuppressesIncrementalRendering(bool suppresses) { _suppressesIncrementalRendering = suppresses; }

private:
    WKUserContentController::Ptr _userContentController;
    WKProcessPool::Ptr _processPool;
    WKPreferences::Ptr _preferences;
    bool _allowsInlineMediaPlayback = false;
    bool _allowsAirPlayForMediaPlayback = true;
    WKSelectionGranularity _selectionGranularity = WKSelectionGranularityDynamic;
    bool _suppressesIncrementalRendering = false;
};

class WKWebView;

// Every report is optional. Without a delegate every action and response is allowed.
class WKNavigationDelegate {
public:
    virtual ~WKNavigationDelegate() = default;
    virtual void decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction::Ptr&,
                                                 std::function<void(WKNavigationActionPolicy)> decisionHandler) {
        decisionHandler(WKNavigationActionPolicyAllow);
    }
    virtual void decidePolicyForNavigationResponse(WKWebView&, const WKNavigationResponse::Ptr&,
                                                   std::function<void(WKNavigationResponsePolicy)> decisionHandler) {
        decisionHandler(WKNavigationResponsePolicyAllow);
    }
    virtual void didStartProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&) {}
    virtual void didCommitNavigation(WKWebView&, const WKNavigation::Ptr&) {}
    virtual void didFinishNavigation(WKWebView&, const WKNavigation::Ptr&) {}
    virtual void didFailProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError&) {}
    virtual void didFailNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError&) {}
    virtual void webViewWebContentProcessDidTerminate(WKWebView&) {}
};

// The page's script dialogs. Left out, an alert completes at once, a confirmation answers NO and a text
// input answers nil, as on the platform.
class WKUIDelegate {
public:
    virtual ~WKUIDelegate() = default;
    virtual void runJavaScriptAlertPanelWithMessage(WKWebView&, const std::string& /*message*/,
                                                    std::function<void()> completionHandler) {
        completionHandler();
    }
    virtual void runJavaScriptConfirmPanelWithMessage(WKWebView&, const std::string& /*message*/,
                                                      std::function<void(bool)> completionHandler) {
        completionHandler(false);
    }
    virtual void runJavaScriptTextInputPanelWithPrompt(WKWebView&, const std::string& /*prompt*/,
                                                       const std::string& /*defaultText*/,
                                                       std::function<void(std::optional<std::string>)> completionHandler) {
        completionHandler(std::nullopt);
    }
};

class WKWebView : public UIView {
public:
    using Ptr = std::shared_ptr<WKWebView>;
    using ScriptCompletion = std::function<void(const PlistValue& result, const NSError* error)>;
    // A test's answer to a script: a value, or an error; nullopt lets the built-in answers reply.
    struct ScriptAnswer {
        PlistValue result;
        std::optional<NSError> error;
    };
    using ScriptEvaluator = std::function<std::optional<ScriptAnswer>(const std::string& script)>;
    using ProgressObserver = std::function<void(double estimatedProgress)>;

    static Ptr webViewWithFrame(CGRect frame, WKWebViewConfiguration::Ptr configuration);
    void initWithFrame(CGRect frame) override;
    void initWithFrame(CGRect frame, WKWebViewConfiguration::Ptr configuration);
    ~WKWebView() override;

    const WKWebViewConfiguration::Ptr& configuration() const { return _configuration; }
    std::shared_ptr<WKNavigationDelegate> navigationDelegate() const { return _navigationDelegate.lock(); }
    void setNavigationDelegate(std::weak_ptr<WKNavigationDelegate> delegate) { _navigationDelegate = std::move(delegate); }
    std::shared_ptr<WKUIDelegate> UIDelegate() const { return _UIDelegate.lock(); }
    void setUIDelegate(std::weak_ptr<WKUIDelegate> delegate) { _UIDelegate = std::move(delegate); }

    WKNavigation::Ptr loadRequest(std::shared_ptr<NSMutableURLRequest> request);
    WKNavigation::Ptr loadHTMLString(const std::string& html, std::shared_ptr<NSURL> baseURL);
    WKNavigation::Ptr loadFileURL(std::shared_ptr<NSURL> URL, std::shared_ptr<NSURL> readAccessURL);
    WKNavigation::Ptr reload();
    void stopLoading();

    bool canGoBack() const { return _historyIndex > 0; }
    bool canGoForward() const { return _historyIndex + 1 < static_cast<long>(_history.size()); }
    WKNavigation::Ptr goBack();
    WKNavigation::Ptr goForward();

    // The committed page's URL and title; nil and empty before the first commit.
    const std::shared_ptr<NSURL>& URL() const { return _URL; }
    const std::string& title() const { return _title; }
    // The committed page's visible text, as drawn.
    const std::string& pageText() const { return _pageText; }
    bool isLoading() const { return static_cast<bool>(_current); }
    double estimatedProgress() const { return _estimatedProgress; }
    // The platform's key-value observing of "estimatedProgress": every change, synchronously.
    NSUInteger addEstimatedProgressObserver(ProgressObserver observer);
    void removeEstimatedProgressObserver(NSUInteger token);

    // Sent as "User-Agent" with every http(s) load; empty: defaultUserAgent.
    const std::string& customUserAgent() const { return _customUserAgent; }
    void setCustomUserAgent(std::string userAgent) { _customUserAgent = std::move(userAgent); }
    static const std::string& defaultUserAgent();
    bool allowsBackForwardNavigationGestures() const { return _allowsBackForwardNavigationGestures; }
    void setAllowsBackForwardNavigationGestures(bool allows) { _allowsBackForwardNavigationGestures = allows; }
    const std::shared_ptr<UIScrollView>& scrollView() const { return _scrollView; }

    void evaluateJavaScript(const std::string& script, ScriptCompletion completion = nullptr);

    void layoutSubviews() override;

    // Tests and pages: see the header's comment.
    const std::vector<std::string>& evaluatedScripts() const { return _evaluatedScripts; }
    void setScriptEvaluatorForTesting(ScriptEvaluator evaluator) { _scriptEvaluator = std::move(evaluator); }
    // The page posts a message; false when no handler has the name (the page's script would throw).
    bool postScriptMessageForTesting(const std::string& name, PlistValue body);
    // The person follows a link of the page (a navigation action of type link activated).
    WKNavigation::Ptr followLinkForTesting(std::shared_ptr<NSURL> URL);
    // What became of a dialog's completion handler: whether it ran, its answer, further calls ignored.
    struct Dialog {
        bool completed = false;
        bool confirmed = false;
        std::optional<std::string> text;
        int ignoredCalls = 0;
    };
    std::shared_ptr<Dialog> runJavaScriptAlertForTesting(const std::string& message);
    std::shared_ptr<Dialog> runJavaScriptConfirmForTesting(const std::string& message);
    std::shared_ptr<Dialog> runJavaScriptTextInputForTesting(const std::string& prompt, const std::string& defaultText);

private:
    struct Load;
    struct Entry {
        std::shared_ptr<NSURL> URL;
        std::shared_ptr<NSMutableURLRequest> request;  // nil for an HTML text
        std::string html;
        std::shared_ptr<NSURL> readAccessURL;  // files only
    };
    WKNavigation::Ptr start(std::shared_ptr<Load> load);
    WKNavigation::Ptr goToHistoryEntry(long index);
    void begin(const std::shared_ptr<Load>& load);
    void received(const std::shared_ptr<Load>& load, std::string html, std::shared_ptr<NSURLResponse> response,
                  std::optional<NSError> error);
    void commit(const std::shared_ptr<Load>& load);
    void failProvisional(const std::shared_ptr<Load>& load, const NSError& error);
    void cancelCurrent();
    void setEstimatedProgress(double progress);
    void show(const std::string& html);
    std::shared_ptr<WKWebView> self();

    WKWebViewConfiguration::Ptr _configuration;
    std::weak_ptr<WKNavigationDelegate> _navigationDelegate;
    std::weak_ptr<WKUIDelegate> _UIDelegate;
    std::shared_ptr<Load> _current;
    std::shared_ptr<NSURLSession> _session;  // made at the first http(s) load
    std::vector<Entry> _history;
    long _historyIndex = -1;
    std::shared_ptr<NSURL> _URL;
    std::string _title;
    std::string _pageText;
    double _estimatedProgress = 0;
    std::vector<std::pair<NSUInteger, ProgressObserver>> _progressObservers;
    NSUInteger _nextObserver = 1;
    std::string _customUserAgent;
    bool _allowsBackForwardNavigationGestures = false;
    std::shared_ptr<UIScrollView> _scrollView;
    std::shared_ptr<UILabel> _titleLabel;
    std::shared_ptr<UILabel> _textLabel;
    std::vector<std::string> _evaluatedScripts;
    ScriptEvaluator _scriptEvaluator;
};
