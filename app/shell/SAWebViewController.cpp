/*
 * Shows web pages in a WKWebView and restricts them to https on a set of configured hosts and to
 * the application's own bundle. A caller first names a page with one of three load methods, which
 * just store it; viewDidLoad makes the web view and starts the load. Navigations then pass through
 * decidePolicyForNavigationAction, which also diverts payment addresses, and a finished page gets
 * its scripts and title in didFinishNavigation. Script messages come back through a weak
 * forwarder. SAWKWebViewController is a plainer page, shown modally, that shares the address
 * check.
 */
#include "shell/SAWebViewController.h"

#include <set>
#include <sstream>

#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "UIKit/UIAlertController.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBarButtonItem.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UINavigationItem.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UITextField.h"
#include "UIKit/UIView.h"
#include "WechatOpenSDK/WXApi.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "common/alerts/SAAlertView.h"
#include "network/SAAppSettings.h"
#include "shell/SAThridSdkConfig.h"

namespace {

std::string hostOf(const std::string& address) {
    auto url = NSURL::URLWithString(address);
    return url ? url->host() : std::string();
}

// The maker's web host, the hosts the settings allow and the pay check host.
std::set<std::string> ownHosts() {
    const auto& settings = SAAppSettings::shared();
    std::set<std::string> hosts;
    // An empty host must not enter the set, or an https URL without a host would pass the check.
    for (const auto& address : {settings.webBaseURL, settings.outsideSDK.wxPayCheckURL})
        if (auto host = hostOf(address); !host.empty()) hosts.insert(host);
    std::istringstream allowed(settings.outsideSDK.webAllowedHosts);
    for (std::string host; allowed >> host;) hosts.insert(host);
    return hosts;
}

bool beginsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

bool webEndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// A text as a script's string literal; the two line separators that end a script line are escaped too.
std::string scriptStringLiteral(const std::string& text) {
    // A bare text is a JSON fragment, which the writer refuses without this option; a failed write
    // gives the empty literal.
    std::string literal =
        NSJSONSerialization::stringWithJSONObject(PlistValue(text), NSJSONWritingFragmentsAllowed).value_or("\"\"");
    // JSON allows these two characters unescaped in a string, so the writer may leave them. The
    // search goes on behind the six characters just put in.
    for (auto [raw, escaped] : {std::pair<std::string, std::string>{"\u2028", "\\u2028"}, {"\u2029", "\\u2029"}})
        for (size_t at = literal.find(raw); at != std::string::npos; at = literal.find(raw, at + escaped.size()))
            literal.replace(at, raw.size(), escaped);
    return literal;
}

CGFloat navigationHeight() { return UIApplication::sharedApplication()->statusBarFrame().size.height + 44; }

}  // namespace

void WKWebViewDelegateController::didReceiveScriptMessage(WKUserContentController& controller,
                                                          const WKScriptMessage::Ptr& message) {
    // A content controller keeps its handlers strongly. This object stands between and knows the
    // page weakly, so the page and its web view do not keep each other alive; a message that
    // arrives after the page is gone is dropped.
    if (auto delegate = _delegate.lock()) delegate->didReceiveScriptMessage(controller, message);
}

std::string& SAWebViewController::paymentRedirectTarget() {
    // One text for the process, shared by the pages: the pay check step of the navigation policy
    // stores the address to return to, and the weixin step loads it.
    static std::string target;
    return target;
}

bool SAWebViewController::isAllowedPageURL(const std::shared_ptr<NSURL>& url) {
    if (!url) return false;
    if (url->scheme() == "file") {
        // An empty root would turn the prefix into a single slash and let through every absolute
        // path. The slash after the root keeps out a sibling folder whose name begins the same,
        // and a path with a parent step is refused because it could lead out of the folder.
        std::string root = NimbravaResourcesDirectory();
        return !root.empty() && beginsWith(url->path(), root + "/") && url->path().find("/../") == std::string::npos;
    }
    return url->scheme() == "https" && ownHosts().count(url->host()) > 0;
}

SAWebViewController::~SAWebViewController() {
    // The web view can outlive the page, so the observer, the load and the two delegates are ended
    // here.
    if (_wkWebView) {
        _wkWebView->removeEstimatedProgressObserver(_progressObserver);
        _wkWebView->stopLoading();
        _wkWebView->setNavigationDelegate({});
        _wkWebView->setUIDelegate({});
    }
    // The names must be those registered in wkWebView().
    if (_userContentController)
        for (const char* name : {"backToRoot", "WXPay", "callCamera"})
            _userContentController->removeScriptMessageHandlerForName(name);
}

// Just the text and the kind of load are stored (0 a URL, 1 a bundled page, 2 a post); viewDidLoad
// reads them, so the call has to come before the view is loaded.
void SAWebViewController::loadWebURLSring(const std::string& urlString) {
    _URLString = urlString;
    _loadType = 0;
}

void SAWebViewController::loadWebHTMLSring(const std::string& pageName) {
    _URLString = pageName;
    _loadType = 1;
}

// The data is the inside of a script object without its braces, since didFinishNavigation puts
// them round it.
void SAWebViewController::POSTWebURLSring(const std::string& urlString, const std::string& postData) {
    _URLString = urlString;
    _postData = postData;
    _loadType = 2;
}

WKWebView::Ptr SAWebViewController::wkWebView() {
    if (_wkWebView) return _wkWebView;
    // A web view copies its configuration when it is made, so the options and the message handlers
    // are set before that.
    auto configuration = NSNew<WKWebViewConfiguration>();
    configuration->setAllowsInlineMediaPlayback(true);
    configuration->setAllowsAirPlayForMediaPlayback(true);
    configuration->setSelectionGranularity(WKSelectionGranularityCharacter);
    configuration->setProcessPool(NSNew<WKProcessPool>());
    configuration->setSuppressesIncrementalRendering(true);
    _userContentController = NSNew<WKUserContentController>();
    auto forwarder = NSNew<WKWebViewDelegateController>();
    forwarder->setDelegate(std::weak_ptr<WKScriptMessageHandler>(self<SAWebViewController>()));
    for (const char* name : {"backToRoot", "WXPay", "callCamera"})
        _userContentController->addScriptMessageHandler(forwarder, name);
    configuration->setUserContentController(_userContentController);

    CGFloat top = navigationHeight();
    // A bar height above 64 is taken as a screen with a bottom inset of 34 points. On 375 x 812
    // with a 44 point status bar the height is 812 - 88 - 34 = 690; on 375 x 667 with 20 it is 667
    // - 64 = 603.
    CGFloat bottom = top > 64 ? 34 : 0;
    CGSize screen = UIScreen::mainScreen()->bounds().size;
    _wkWebView = WKWebView::webViewWithFrame(CGRectMake(0, 0, screen.width, screen.height - top - bottom), configuration);
    _wkWebView->setBackgroundColor(UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1));
    auto page = self<SAWebViewController>();
    _wkWebView->setNavigationDelegate(std::weak_ptr<WKNavigationDelegate>(page));
    _wkWebView->setUIDelegate(std::weak_ptr<WKUIDelegate>(page));
    std::weak_ptr<SAWebViewController> weak = page;
    // The observer is held by the web view, which the page owns; a strong reference to the page
    // here would form a cycle.
    _progressObserver = _wkWebView->addEstimatedProgressObserver([weak](double progress) {
        if (auto page = weak.lock()) page->progressChanged(progress);
    });
    _wkWebView->setAllowsBackForwardNavigationGestures(true);
    // The answer comes later, so the page is looked up again; a result that is not text leaves the
    // agent as it was. The suffix begins with one backslash.
    _wkWebView->evaluateJavaScript("navigator.userAgent", [weak](const PlistValue& result, const NSError*) {
        auto page = weak.lock();
        if (!page || !result.isString() || !page->_wkWebView) return;
        page->_wkWebView->setCustomUserAgent(result.stringValue() + "\\saasJUA TheNewWordForUserAgent");
    });
    return _wkWebView;
}

void SAWebViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    auto webView = wkWebView();
    view()->addSubview(webView);
    _progressView = NSAlloc<UIProgressView>();
    _progressView->initWithProgressViewStyle(UIProgressViewStyleDefault);
    _progressView->setFrame(CGRectMake(0, _isNavHidden ? 20 : 0, view()->bounds().size.width, 3));
    auto grey = UIColor::colorWithRed(240 / 255.0, 240 / 255.0, 240 / 255.0, 1);
    _progressView->setTrackTintColor(grey);
    _progressView->setProgressTintColor(grey);
    view()->addSubview(_progressView);
    switch (_loadType) {
    case 0:
        if (auto url = NSURL::URLWithString(_URLString)) webView->loadRequest(requestFor(url));
        break;
    case 1:
        loadBundlePage(_URLString);
        break;
    case 2:
        // A post goes in two steps: the bundled page is loaded first, and the flag makes
        // didFinishNavigation call its post function.
        _needLoadJSPOST = true;
        loadBundlePage("WKJSPOST");
        break;
    }
}

void SAWebViewController::viewWillAppear(bool animated) {
    SABaseViewController::viewWillAppear(animated);
    if (auto navigation = navigationController()) navigation->setNavigationBarHidden(_isNavHidden, animated);
    // The tag marks the strip, so a page that appears again does not get a second one.
    if (_isNavHidden && !view()->viewWithTag(20)) {
        auto strip = UIView::viewWithFrame(CGRectMake(0, 0, view()->bounds().size.width, 20));
        strip->setBackgroundColor(UIColor::whiteColor());
        strip->setTag(20);
        view()->addSubview(strip);
    }
}

std::shared_ptr<NSMutableURLRequest> SAWebViewController::requestFor(const std::shared_ptr<NSURL>& url) const {
    auto request = NSMutableURLRequest::requestWithURL(url);
    request->setTimeoutInterval(loadTimeout);
    request->setValueForHTTPHeaderField(SAAppSettings::shared().outsideSDK.payReferrer, "Referer");
    return request;
}

void SAWebViewController::loadBundlePage(const std::string& name) {
    auto bundle = NSBundle::mainBundle();
    std::string path = bundle->pathForResource(name, "html");
    if (path.empty()) return;
    auto html = NSString::stringWithContentsOfFile(path, NSUTF8StringEncoding);
    if (!html) return;
    wkWebView()->loadHTMLString(*html, NSURL::fileURLWithPath(bundle->resourcePath(), true));
}

void SAWebViewController::back() {
    // Steps back in the web history first; once a pay page was opened, or at the start of the
    // history, the page itself is left.
    if (!_isGobackToRoot && _wkWebView && _wkWebView->canGoBack()) {
        _wkWebView->goBack();
        return;
    }
    if (auto navigation = navigationController()) navigation->popViewControllerAnimated(true);
}

// WebKit needs exactly one answer for an action, so every path through this method calls
// decisionHandler once. The order matters: payment addresses are dealt with before the host check,
// which would otherwise just allow or cancel them.
void SAWebViewController::decidePolicyForNavigationAction(WKWebView& webView, const WKNavigationAction::Ptr& action,
                                                          std::function<void(WKNavigationActionPolicy)> decisionHandler) {
    auto url = action && action->request() ? action->request()->URL() : nullptr;
    if (&webView != _wkWebView.get() || !url) {
        decisionHandler(WKNavigationActionPolicyCancel);
        return;
    }
    // U is the address as sent and D the same with its percent escapes undone, so that
    // "redirect_url%3D" is also found as "redirect_url="; a failed decoding falls back to U.
    const std::string U = url->absoluteString();
    const std::string D = NSString::stringByRemovingPercentEncoding(U).value_or(U);
    const auto& settings = SAAppSettings::shared().outsideSDK;
    const std::string& referrer = settings.payReferrer;
    if (U.find("/model5/pay?uuid") != std::string::npos) _isGobackToRoot = true;
    // The referrer is the return address put into pay checks below and not a page to show, so
    // reaching it takes the view back to the page before.
    if (!referrer.empty() && U == referrer) {
        webView.goBack();
        decisionHandler(WKNavigationActionPolicyCancel);
        return;
    }
    auto application = UIApplication::sharedApplication();
    // The address is opened outside, and the flow runs on to the last line, which cancels the
    // navigation because the scheme is neither https nor file.
    if (beginsWith(U, "alipays://") || beginsWith(U, "alipay://")) application->openURL(url, {}, nullptr);
    // The return address of a pay check is kept and exchanged for the referrer. A query
    // "id=1&redirect_url=A" stores A and loads "id=1&redirect_url=" plus the referrer. The new
    // request passes through here again, and the ending test lets it by; without that test the
    // rewriting would never stop.
    if (!settings.wxPayCheckURL.empty() && beginsWith(D, settings.wxPayCheckURL) &&
        !webEndsWith(D, "redirect_url=" + referrer)) {
        decisionHandler(WKNavigationActionPolicyCancel);
        std::string rewritten = D;
        if (size_t at = D.find("redirect_url="); at != std::string::npos) {
            paymentRedirectTarget() = D.substr(at + std::string("redirect_url=").size());
            rewritten = D.substr(0, at) + "redirect_url=" + referrer;
        } else {
            rewritten = D + "&redirect_url=" + referrer;
        }
        if (auto target = NSURL::URLWithString(rewritten)) {
            auto request = NSMutableURLRequest::requestWithURL(target);
            for (const auto& [field, value] : action->request()->allHTTPHeaderFields())
                request->setValueForHTTPHeaderField(value, field);
            request->setTimeoutInterval(loadTimeout);
            webView.loadRequest(request);
        }
        return;
    }
    const std::string scheme = url->scheme();
    if (scheme == "weixin") {
        decisionHandler(WKNavigationActionPolicyCancel);
        if (WXApi::isWXAppInstalled()) {
            // The stored address came from a page's query, so it is checked before it is loaded;
            // an empty or foreign one loads nothing, and the outside application is still opened.
            if (auto target = NSURL::URLWithString(paymentRedirectTarget()); target && isAllowedPageURL(target)) {
                auto request = NSMutableURLRequest::requestWithURL(target);
                request->setTimeoutInterval(loadTimeout);
                webView.loadRequest(request);
            }
            if (application->canOpenURL(url)) application->openURL(url, {}, nullptr);
        } else {
            // Without the application the payment cannot go on, so answering the alert leads to
            // the first page of the stack, if this page still exists.
            std::weak_ptr<SAWebViewController> weak = self<SAWebViewController>();
            SAAlertView::showWithTitle(NSLocalizedString("Tip", ""), NSLocalizedString("please_install_wx_to_pay", ""),
                                       {NSLocalizedString("cloud_service_alert_sub", "")}, [weak](NSInteger) {
                                           auto page = weak.lock();
                                           if (auto navigation = page ? page->navigationController() : nullptr)
                                               navigation->popToRootViewControllerAnimated(true);
                                       });
        }
        return;
    }
    // Only https on the application's own hosts, and the bundle's pages, are shown here.
    decisionHandler(isAllowedPageURL(url) ? WKNavigationActionPolicyAllow : WKNavigationActionPolicyCancel);
}

void SAWebViewController::didStartProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&) {
    if (_progressView) _progressView->setHidden(false);
}

void SAWebViewController::progressChanged(double progress) {
    if (!_progressView) return;
    _progressView->setAlpha(1);
    float value = static_cast<float>(progress);
    // Only growth is animated: from 0.4 to 0.7 the bar slides, while a new load reporting 0.1
    // after 0.7 jumps back at once.
    _progressView->setProgress(value, value > _shownProgress);
    _shownProgress = value;
    if (progress < 1) return;
    std::weak_ptr<SAWebViewController> weak = self<SAWebViewController>();
    // The bar is faded first and set to zero afterwards, so that it is not seen running back.
    UIView::animateWithDuration(
        0.3, 0.3, UIViewAnimationOptionCurveEaseOut,
        [weak] {
            if (auto page = weak.lock()) page->_progressView->setAlpha(0);
        },
        [weak](bool) {
            if (auto page = weak.lock()) {
                page->_progressView->setProgress(0, false);
                page->_shownProgress = 0;
            }
        });
}

void SAWebViewController::didFinishNavigation(WKWebView& webView, const WKNavigation::Ptr&) {
    // The first page to finish is the bundled post page. With the data "a":1 the script calls post
    // with the address and {"a":1}, and clearing the flag keeps the finished answer from being
    // posted again.
    if (_needLoadJSPOST) {
        webView.evaluateJavaScript("post(" + scriptStringLiteral(_URLString) + ",{" + _postData + "});");
        _needLoadJSPOST = false;
    }
    std::weak_ptr<SAWebViewController> weak = self<SAWebViewController>();
    // The title is known only after the script has run; a page without one gets the localised
    // text.
    webView.evaluateJavaScript("document.title", [weak](const PlistValue& result, const NSError*) {
        auto page = weak.lock();
        if (!page) return;
        std::string title = result.isString() ? result.stringValue() : std::string();
        page->setTitle(title.empty() ? NSLocalizedString("mine_about_item4", "") : title);
    });
    // Hides the first element of class tit; on a page without one just this script fails, as the
    // next runs separately.
    webView.evaluateJavaScript("document.getElementsByClassName('tit')[0].style.display='none'");
    webView.evaluateJavaScript("getIosShowScan('1')");
    UIApplication::sharedApplication()->setNetworkActivityIndicatorVisible(false);
}

void SAWebViewController::runJavaScriptAlertPanelWithMessage(WKWebView&, const std::string& message,
                                                             std::function<void()> completionHandler) {
    auto alert = UIAlertController::alertControllerWithTitle(NSLocalizedString("Tip", ""), message,
                                                             UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("msg_filter_submit_btn", ""),
                                                    UIAlertActionStyleDefault,
                                                    [completionHandler](UIAlertAction&) { completionHandler(); }));
    presentViewController(alert, true);
}

void SAWebViewController::runJavaScriptConfirmPanelWithMessage(WKWebView&, const std::string& message,
                                                               std::function<void(bool)> completionHandler) {
    auto alert = UIAlertController::alertControllerWithTitle(NSLocalizedString("Tip", ""), message,
                                                             UIAlertControllerStyleAlert);
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("msg_filter_submit_btn", ""),
                                                    UIAlertActionStyleDefault,
                                                    [completionHandler](UIAlertAction&) { completionHandler(true); }));
    alert->addAction(UIAlertAction::actionWithTitle(NSLocalizedString("msg_filter_cancel_btn", ""),
                                                    UIAlertActionStyleCancel,
                                                    [completionHandler](UIAlertAction&) { completionHandler(false); }));
    presentViewController(alert, true);
}

void SAWebViewController::runJavaScriptTextInputPanelWithPrompt(
    WKWebView&, const std::string&, const std::string&, std::function<void(std::optional<std::string>)> completionHandler) {
    auto alert = UIAlertController::alertControllerWithTitle("textinput", "JS调用输入框", UIAlertControllerStyleAlert);
    alert->addTextFieldWithConfigurationHandler([](UITextField& field) { field.setTextColor(UIColor::redColor()); });
    // The alert owns the action and the action its block, so a strong reference would keep the
    // alert alive for ever. An absent field answers with an empty text.
    std::weak_ptr<UIAlertController> weakAlert = alert;
    alert->addAction(UIAlertAction::actionWithTitle(
        NSLocalizedString("msg_filter_submit_btn", ""), UIAlertActionStyleDefault,
        [completionHandler, weakAlert](UIAlertAction&) {
            auto alert = weakAlert.lock();
            completionHandler(alert && !alert->textFields().empty() ? alert->textFields()[0]->text() : std::string());
        }));
    presentViewController(alert, true);
}

void SAWebViewController::didReceiveScriptMessage(WKUserContentController&, const WKScriptMessage::Ptr& message) {
    if (!message) return;
    // A page of another host that reached the web view gets no answer.
    auto webView = message->webView();
    if (!webView || webView != _wkWebView || !isAllowedPageURL(webView->URL())) return;
    if (message->name() == "backToRoot") {
        if (auto navigation = navigationController()) navigation->popToRootViewControllerAnimated(true);
    } else if (message->name() == "callCamera") {
        openScanner();
    }
}

void SAWebViewController::openScanner() {
    auto navigation = navigationController();
    if (!navigation) return;
    auto scanner = NSNew<SAQRScanCodeVC>();
    scanner->setFrom4G(true);
    std::weak_ptr<SAWebViewController> weak = self<SAWebViewController>();
    scanner->setHandler([weak](const std::string& text) {
        auto page = weak.lock();
        // The scanned text can hold any characters, so it enters the script as an escaped literal;
        // a quote in it cannot end the string.
        if (page && page->_wkWebView) page->_wkWebView->evaluateJavaScript("onScan(" + scriptStringLiteral(text) + ")");
    });
    navigation->pushViewController(scanner, true);
}

// Presented rather than pushed, so it makes its own back button, which dismisses it.
void SAWKWebViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    setTitle(_pageTitle);
    auto backButton = UIButton::buttonWithType(UIButtonTypeCustom);
    backButton->setFrame(CGRectMake(0, 0, 44, 44));
    backButton->setImage(UIImage::imageNamed("back"), UIControlStateNormal);
    backButton->imageView()->setContentMode(UIViewContentModeScaleAspectFit);
    backButton->setAdjustsImageWhenHighlighted(false);
    std::weak_ptr<SAWKWebViewController> weak = self<SAWKWebViewController>();
    backButton->addTarget(
        nullptr, [weak](auto&&...) {
            if (auto page = weak.lock()) page->dismissViewControllerAnimated(true);
        },
        UIControlEventTouchUpInside);
    auto item = NSAlloc<UIBarButtonItem>();
    item->initWithCustomView(backButton);
    navigationItem()->setLeftBarButtonItem(item);
    CGFloat height = UIScreen::mainScreen()->bounds().size.height - navigationHeight();
    _wkWebView = WKWebView::webViewWithFrame(CGRectMake(0, 0, view()->bounds().size.width, height), nullptr);
    _wkWebView->setBackgroundColor(UIColor::whiteColor());
    view()->addSubview(_wkWebView);
    // An unreadable or refused address leaves the page white and empty.
    if (auto url = NSURL::URLWithString(_url); url && SAWebViewController::isAllowedPageURL(url))
        _wkWebView->loadRequest(NSMutableURLRequest::requestWithURL(url));
}
