/*
 * Shows the configured cloud web page in an embedded web view and answers the messages its script
 * sends. Each appearance hides the navigation bar and loads the page again with a fresh time
 * stamp. Every navigation is then checked against the origin of the configured address, and a
 * finished one gets a viewport tag added. Script messages arrive through a weak forwarder, which
 * the destructor unregisters.
 */
#include "cloud/SACloudViewController.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UIScrollView.h"
#include "common/hud/STProgressHUD.h"
#include "network/SAAppSettings.h"
#include "shell/SAWebViewController.h"

namespace {

// Adding the handler, removing it and filtering messages all use this name, and the page's script
// has to post under it as well.
const char* const kCloudShareMessage = "share";

// Fits the layout to the device's width and turns off zooming by the user. It appends to the head
// element, so it runs only after a navigation has finished.
const char* const kCloudViewportScript =
    "var meta = document.createElement('meta');"
    "meta.setAttribute('name', 'viewport');"
    "meta.setAttribute('content', 'width=device-width, user-scalable=no');"
    "document.getElementsByTagName('head')[0].appendChild(meta);";

std::shared_ptr<NSURL> cloudPageSetting() { return NSURL::URLWithString(SAAppSettings::shared().cloudPageURL); }

// All three parts must match: the same host on another port, or under another scheme, is a
// different origin.
bool cloudSameOrigin(const NSURL& url, const NSURL& page) {
    return url.scheme() == page.scheme() && url.host() == page.host() && url.port() == page.port();
}

}  // namespace

SACloudViewController::~SACloudViewController() {
    // The fields are tested, not webView(), which would build a web view during destruction. The
    // delegates are cleared before stopLoading so that stopping cannot call back into this object.
    if (_webView) {
        _webView->setNavigationDelegate({});
        _webView->setUIDelegate({});
        _webView->stopLoading();
    }
    if (_userContentController) _userContentController->removeScriptMessageHandlerForName(kCloudShareMessage);
}

std::string SACloudViewController::pageAddress() {
    // The query is added with a plain "?", so the configured address must not have a query
    // already. The time stamp makes loads at different times use different addresses, and a cached
    // copy of an earlier one does not match.
    return NSString::stringWithFormat("%@?t=%@", SAAppSettings::shared().cloudPageURL, LVDate::lv_getCurrentTimeStamp());
}

bool SACloudViewController::isAllowedCloudPageURL(const std::shared_ptr<NSURL>& url) {
    const auto page = cloudPageSetting();
    // The configured address must itself be https. If it is not, or does not parse, every
    // navigation is refused, the page's own first load included.
    return url && page && page->scheme() == "https" && SAWebViewController::isAllowedPageURL(url) && cloudSameOrigin(*url, *page);
}

// A universal link names its domain, not a port: the link opens the page of the setting, wherever it is served.
bool SACloudViewController::isCloudPageLink(const std::shared_ptr<NSURL>& url) {
    const auto page = cloudPageSetting();
    if (!url || !page || url->scheme() != "https" || url->host() != page->host()) return false;
    const std::string path = url->path();  // a folder's trailing slash is not part of it
    // Matches the folder itself or anything below it: "/cloudH5" and "/cloudH5/list" pass,
    // "/cloudH5x" does not. Searching backwards from position 0 tests only the start of the path.
    return path == "/cloudH5" || path.rfind("/cloudH5/", 0) == 0;
}

WKWebView::Ptr SACloudViewController::webView() {
    if (_webView) return _webView;
    auto configuration = NSNew<WKWebViewConfiguration>();
    _userContentController = NSNew<WKUserContentController>();
    // The controller keeps its handlers strongly: a weak forwarder stands in for the page.
    auto forwarder = NSNew<WKWebViewDelegateController>();
    forwarder->setDelegate(std::weak_ptr<WKScriptMessageHandler>(self<SACloudViewController>()));
    _userContentController->addScriptMessageHandler(forwarder, kCloudShareMessage);
    // WKWebView copies its configuration when it is created, so the handler and the preferences
    // are put in place before that call.
    configuration->setUserContentController(_userContentController);
    auto preferences = NSNew<WKPreferences>();
    preferences->setJavaScriptCanOpenWindowsAutomatically(true);
    configuration->setPreferences(preferences);

    _webView = WKWebView::webViewWithFrame(
        CGRectMake(0, lvStatusBarHeight(), lvScreenWidth(), lvScreenHeight() - lvTabbarHeight() - lvStatusBarHeight()),
        configuration);
    auto page = self<SACloudViewController>();
    _webView->setNavigationDelegate(std::weak_ptr<WKNavigationDelegate>(page));
    _webView->setUIDelegate(std::weak_ptr<WKUIDelegate>(page));
    _webView->scrollView()->setBounces(false);
    return _webView;
}

void SACloudViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    setupView();
}

void SACloudViewController::setupView() {
    view()->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(webView());
}

void SACloudViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(true, animated);
    // Runs on every appearance, so coming back to this page starts it afresh and loses whatever
    // was open in it.
    loadData();
}

void SACloudViewController::viewWillDisappear(bool animated) {
    SABaseViewController::viewWillDisappear(animated);
    // Undoes the hiding in viewWillAppear, as the bar belongs to the navigation controller and is
    // shared with the other pages on its stack.
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(false, animated);
}

void SACloudViewController::loadData() {
    if (auto url = NSURL::URLWithString(pageAddress())) webView()->loadRequest(NSMutableURLRequest::requestWithURL(url));
}

void SACloudViewController::decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction::Ptr& action,
                                                            std::function<void(WKNavigationActionPolicy)> decisionHandler) {
    // A page with a script handler stays on the web application's own origin.
    const auto url = action && action->request() ? action->request()->URL() : nullptr;
    // WebKit requires an answer for each action, so a missing request or address is answered with
    // a cancel. The load started by loadData passes through here too.
    decisionHandler(isAllowedCloudPageURL(url) ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
}

void SACloudViewController::didFinishNavigation(WKWebView& webView, const WKNavigation::Ptr&) {
    webView.evaluateJavaScript(kCloudViewportScript);
}

void SACloudViewController::didFailProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError&) {
    STProgressHUD::saas_showWithStatus(NSLocalizedString("cloud_web_load_fail", ""));
}

void SACloudViewController::didReceiveScriptMessage(WKUserContentController&, const WKScriptMessage::Ptr& message) {
    if (!message || message->name() != kCloudShareMessage) return;
    const PlistValue& body = message->body();
    // This one body is ignored without a word; any other, including one that is not a string,
    // shows the message below.
    if (body.isString() && body.stringValue() == "id:1") return;
    STProgressHUD::saas_showWithStatus(NSLocalizedString("mine_func_noability", ""));
}
