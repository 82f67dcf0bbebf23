#pragma once
// The in-app browser of the maker's web content: loads a URL with the pay referrer, a bundle page, or a
// bundle page that posts to a URL by script; answers the page's script messages, shows load progress,
// handles the WeChat web-payment round trip and hands payment-app links to the system.
//
// Navigation stays on https and on the application's own web hosts (the web host of the settings and the
// hosts the settings allow, the pay check host among them) and on the bundle's pages; every other
// address is cancelled. Script messages are answered only for those pages. A scanned text reaches the
// page as a JSON string literal, never as script. Main thread only.

#include <memory>
#include <optional>
#include <string>

#include "UIKit/UIProgressView.h"
#include "WebKit/WKWebView.h"
#include "shell/SABaseViewController.h"

// Registered on the web view's script-message controller in place of the page, which it would retain.
class WKWebViewDelegateController : public UIViewController, public WKScriptMessageHandler {
public:
    using Ptr = std::shared_ptr<WKWebViewDelegateController>;
    std::shared_ptr<WKScriptMessageHandler> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<WKScriptMessageHandler> delegate) { _delegate = std::move(delegate); }
    void didReceiveScriptMessage(WKUserContentController& controller, const WKScriptMessage::Ptr& message) override;

private:
    std::weak_ptr<WKScriptMessageHandler> _delegate;
};

class SAWebViewController : public SABaseViewController,
                            public WKNavigationDelegate,
                            public WKUIDelegate,
                            public WKScriptMessageHandler {
public:
    using Ptr = std::shared_ptr<SAWebViewController>;
    static constexpr NSTimeInterval loadTimeout = 30;

    ~SAWebViewController() override;

    void loadWebURLSring(const std::string& urlString);
    void loadWebHTMLSring(const std::string& pageName);
    void POSTWebURLSring(const std::string& urlString, const std::string& postData);

    const std::string& URLString() const { return _URLString; }
    int loadType() const { return _loadType; }
    bool isNavHidden() const { return _isNavHidden; }
    void setIsNavHidden(bool hidden) { _isNavHidden = hidden; }
    bool isGobackToRoot() const { return _isGobackToRoot; }
    bool needLoadJSPOST() const { return _needLoadJSPOST; }

    WKWebView::Ptr wkWebView();
    const UIProgressView::Ptr& progressView() const { return _progressView; }
    // The payment redirect target saved from the WeChat pay check, for the whole process.
    static std::string& paymentRedirectTarget();
    // Whether the browser may show the address: https on an own web host, or a page of the bundle.
    static bool isAllowedPageURL(const std::shared_ptr<NSURL>& url);

    // Goes back in the web history, or leaves the page (always, once a pay page was reached).
    void back();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    void decidePolicyForNavigationAction(WKWebView& webView, const WKNavigationAction::Ptr& action,
                                         std::function<void(WKNavigationActionPolicy)> decisionHandler) override;
    void didStartProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&) override;
    void didFinishNavigation(WKWebView& webView, const WKNavigation::Ptr&) override;
    void runJavaScriptAlertPanelWithMessage(WKWebView&, const std::string& message,
                                            std::function<void()> completionHandler) override;
    void runJavaScriptConfirmPanelWithMessage(WKWebView&, const std::string& message,
                                              std::function<void(bool)> completionHandler) override;
    void runJavaScriptTextInputPanelWithPrompt(WKWebView&, const std::string& prompt, const std::string& defaultText,
                                               std::function<void(std::optional<std::string>)> completionHandler) override;
    void didReceiveScriptMessage(WKUserContentController& controller, const WKScriptMessage::Ptr& message) override;

private:
    std::shared_ptr<NSMutableURLRequest> requestFor(const std::shared_ptr<NSURL>& url) const;
    void loadBundlePage(const std::string& name);
    void progressChanged(double progress);
    void openScanner();

    std::string _URLString;
    std::string _postData;
    int _loadType = 0;
    bool _needLoadJSPOST = false;
    bool _isNavHidden = false;
    bool _isGobackToRoot = false;
    WKWebView::Ptr _wkWebView;
    UIProgressView::Ptr _progressView;
    WKUserContentController::Ptr _userContentController;
    NSUInteger _progressObserver = 0;
    float _shownProgress = 0;
};

// A plain modal page showing one URL under a title, with a back item that dismisses it.
class SAWKWebViewController : public SABaseViewController {
public:
    using Ptr = std::shared_ptr<SAWKWebViewController>;
    const std::string& url() const { return _url; }
    void setUrl(std::string url) { _url = std::move(url); }
    const std::string& pageTitle() const { return _pageTitle; }
    void setPageTitle(std::string pageTitle) { _pageTitle = std::move(pageTitle); }
    const WKWebView::Ptr& wkWebView() const { return _wkWebView; }
    void viewDidLoad() override;

private:
    std::string _url;
    std::string _pageTitle;
    WKWebView::Ptr _wkWebView;
};
