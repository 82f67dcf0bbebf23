/*
 * Keeps the shop's configuration and sign-in in one shared instance and applies them to a view
 * that wraps a WKWebView. The sign-in is read at the moment loadRequest is called, so tokens must
 * be synchronised before the load that needs them. In the other direction, the wrapper is the
 * inner view's navigation delegate and passes its reports on to a weakly held delegate of its own.
 */
#include "YZBaseSDK/YZBaseSDK.h"

#include "Foundation/NSURL.h"
#include "Foundation/NSURLSession.h"

YZSDK::Ptr YZSDK::shared() {
    static Ptr sdk = NSAlloc<YZSDK>();
    return sdk;
}

bool YZSDK::initializeSDKWithConfig(const YZConfig::Ptr& config) {
    _calls.record("initializeSDKWithConfig",
                  {{"clientId", config ? config->clientId() : ""}, {"scheme", config ? config->scheme() : ""}});
    // A refused configuration leaves an earlier one in force.
    if (!config || config->clientId().empty()) return false;
    _config = config;
    return true;
}

void YZSDK::synchronizeAccessToken(const std::string& accessToken, const std::string& cookieKey,
                                   const std::string& cookieValue) {
    _calls.record("synchronizeAccessToken",
                  {{"accessToken", accessToken}, {"cookieKey", cookieKey}, {"cookieValue", cookieValue}});
    // A cookie needs a name; without one, or without a token, the shop stays signed out.
    if (accessToken.empty() || cookieKey.empty()) return;
    // The three values change together, and a stored token implies a cookie name, which lets
    // cookie() check the token alone. The value may be empty: name "sid" then gives "sid=".
    _accessToken = accessToken;
    _cookieKey = cookieKey;
    _cookieValue = cookieValue;
}

// Ends the sign-in but keeps the configuration, so the SDK stays initialised.
void YZSDK::logout() {
    _calls.record("logout");
    _accessToken.clear();
    _cookieKey.clear();
    _cookieValue.clear();
}

std::string YZSDK::cookie() const { return isLoggedIn() ? _cookieKey + "=" + _cookieValue : ""; }

void YZSDK::resetForTesting() {
    _config.reset();
    _accessToken.clear();
    _cookieKey.clear();
    _cookieValue.clear();
    _calls.clear();
}

void YZWebView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The base class must have its frame first, since bounds() is read from it.
    _webView = WKWebView::webViewWithFrame(bounds(), nullptr);
    // shared_from_this needs a shared_ptr to own this view already, so this setup cannot move into
    // a constructor.
    _webView->setNavigationDelegate(std::dynamic_pointer_cast<WKNavigationDelegate>(shared_from_this()));
    addSubview(_webView);
}

void YZWebView::layoutSubviews() {
    UIView::layoutSubviews();
    // Uses bounds, not frame, because a subview is placed in its parent's coordinates: a frame at
    // (10, 20) still puts the inner view at (0, 0).
    _webView->setFrame(bounds());
}

void YZWebView::loadRequest(std::shared_ptr<NSMutableURLRequest> request) {
    if (!request || !request->URL()) return;
    auto sdk = YZSDK::shared();
    sdk->calls().record("YZWebView.loadRequest", {{"url", request->URL()->absoluteString()}});
    // The cookie goes on a copy, so the caller's request never gains the header and can be reused
    // after logout.
    auto signedIn = request->copy();
    auto scheme = signedIn->URL()->scheme();
    // Other schemes load without the cookie, even while signed in.
    if (sdk->isLoggedIn() && (scheme == "https" || scheme == "http"))
        signedIn->setValueForHTTPHeaderField(sdk->cookie(), "Cookie");
    _webView->loadRequest(signedIn);
}

void YZWebView::reload() { _webView->reload(); }

void YZWebView::stopLoading() { _webView->stopLoading(); }

bool YZWebView::canGoBack() const { return _webView->canGoBack(); }

void YZWebView::goBack() { _webView->goBack(); }

std::shared_ptr<NSURL> YZWebView::URL() const { return _webView->URL(); }

void YZWebView::evaluateJavaScript(const std::string& script, WKWebView::ScriptCompletion completion) {
    _webView->evaluateJavaScript(script, std::move(completion));
}

void YZWebView::sendNoticeForTesting(const YZNotice& notice) {
    // Locking keeps the delegate alive during the call; if it is already gone, the notice is
    // dropped.
    if (auto delegate = _noticeDelegate.lock()) delegate->didReceiveNotice(*this, notice);
}

void YZWebView::decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction::Ptr& action,
                                                std::function<void(WKNavigationActionPolicy)> decisionHandler) {
    auto delegate = _delegate.lock();
    // Without a live delegate every navigation is allowed; otherwise its answer decides, and the
    // handler is called exactly once either way.
    bool allowed = !delegate || delegate->shouldStartLoadWithRequest(*this, action->request(), action->navigationType());
    decisionHandler(allowed ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
}

void YZWebView::didStartProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&) {
    if (auto delegate = _delegate.lock()) delegate->webViewDidStartLoad(*this);
}

void YZWebView::didFinishNavigation(WKWebView&, const WKNavigation::Ptr&) {
    if (auto delegate = _delegate.lock()) delegate->webViewDidFinishLoad(*this);
}

void YZWebView::didFailProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError& error) {
    if (auto delegate = _delegate.lock()) delegate->didFailLoadWithError(*this, error);
}

// Failures before and after the page starts to arrive reach the delegate through the same method,
// so it can tell them apart only by the error.
void YZWebView::didFailNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError& error) {
    if (auto delegate = _delegate.lock()) delegate->didFailLoadWithError(*this, error);
}
