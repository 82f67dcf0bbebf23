#pragma once
// The cloud-storage web application in a full-screen web view without the navigation bar, loaded anew
// with a time query on every appearance. Navigation stays on https on the host of the cloudPageURL
// setting; every other address is cancelled. The page's "share" message is answered only for the text
// "id:1" (silently); any other body says the feature is not available. Main thread only.

#include <memory>
#include <string>

#include "WebKit/WKWebView.h"
#include "shell/SABaseViewController.h"

class NSURL;

class SACloudViewController : public SABaseViewController,
                              public WKUIDelegate,
                              public WKScriptMessageHandler,
                              public WKNavigationDelegate {
public:
    using Ptr = std::shared_ptr<SACloudViewController>;

    ~SACloudViewController() override;

    // Made on first use.
    WKWebView::Ptr webView();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void setupView();
    void loadData();
    // The cloudPageURL setting with "?t=" and the current Unix time in whole seconds.
    static std::string pageAddress();
    // Whether the page may go to the address: https on the cloudPageURL host.
    static bool isAllowedCloudPageURL(const std::shared_ptr<NSURL>& url);
    // Whether a universal link names the web application: https on the cloudPageURL host (any port), the
    // folder "/cloudH5/" or a path in it.
    static bool isCloudPageLink(const std::shared_ptr<NSURL>& url);

    void decidePolicyForNavigationAction(WKWebView& webView, const WKNavigationAction::Ptr& action,
                                         std::function<void(WKNavigationActionPolicy)> decisionHandler) override;
    void didFinishNavigation(WKWebView& webView, const WKNavigation::Ptr& navigation) override;
    void didFailProvisionalNavigation(WKWebView& webView, const WKNavigation::Ptr& navigation,
                                      const NSError& error) override;
    void didReceiveScriptMessage(WKUserContentController& userContentController,
                                 const WKScriptMessage::Ptr& message) override;

private:
    WKWebView::Ptr _webView;
    WKUserContentController::Ptr _userContentController;
};
