#pragma once
// The web-shop SDK, as the shop glue uses it: the configuration (the client id, a secret of the settings,
// and the application's URL scheme), the shared instance started with it, the shop's signed-in state
// (the tokens the maker's web host hands out, synchronised into the SDK; logout forgets them), and the
// shop's web view with its load reports and the shop's notices.
//
// The shop's pages load through our web view (WebKit): the same schemes and the same rule that http(s)
// goes only to loopback. While signed in, every http(s) load of the shop's web view carries the shop's
// cookie. Notices (a login asked for, the page ready to share ...) come from the shop's scripts; here a
// test sends them (sendNoticeForTesting). Every call is recorded (callsForTesting; the tokens are kept in
// memory only, never logged or shown). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "SDKRecorder/SDKCallLog.h"
#include "UIKit/UIView.h"
#include "WebKit/WKWebView.h"

class YZConfig : public NSObject {
public:
    using Ptr = std::shared_ptr<YZConfig>;
    void initWithClientId(std::string clientId) { _clientId = std::move(clientId); }
    const std::string& clientId() const { return _clientId; }
    const std::string& scheme() const { return _scheme; }
    void setScheme(std::string scheme) { _scheme = std::move(scheme); }

private:
    std::string _clientId;
    std::string _scheme;
};

class YZSDK : public NSObject {
public:
    using Ptr = std::shared_ptr<YZSDK>;
    static Ptr shared();

    // False, and not started, without a client id.
    bool initializeSDKWithConfig(const YZConfig::Ptr& config);
    bool isInitialized() const { return _config != nullptr; }
    const YZConfig::Ptr& config() const { return _config; }

    void synchronizeAccessToken(const std::string& accessToken, const std::string& cookieKey,
                                const std::string& cookieValue);
    void logout();
    bool isLoggedIn() const { return !_accessToken.empty(); }
    // "key=value" while signed in, else empty.
    std::string cookie() const;

    SDKCallLog& calls() { return _calls; }
    void resetForTesting();

private:
    SDKCallLog _calls;
    YZConfig::Ptr _config;
    std::string _accessToken, _cookieKey, _cookieValue;
};

enum YZNoticeType : NSInteger {
    YZNoticeTypeLogin = 1,
    YZNoticeTypeShare = 2,
    YZNoticeTypeReady = 3,
    YZNoticeTypeAddToCart = 4,
};

struct YZNotice {
    YZNoticeType type = YZNoticeTypeReady;
    NSDictionary response;
};

class YZWebView;

class YZWebViewDelegate {
public:
    virtual ~YZWebViewDelegate() = default;
    virtual bool shouldStartLoadWithRequest(YZWebView&, const std::shared_ptr<NSMutableURLRequest>&, WKNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(YZWebView&) {}
    virtual void webViewDidFinishLoad(YZWebView&) {}
    virtual void didFailLoadWithError(YZWebView&, const NSError&) {}
};

class YZWebViewNoticeDelegate {
public:
    virtual ~YZWebViewNoticeDelegate() = default;
    virtual void didReceiveNotice(YZWebView&, const YZNotice&) {}
};

class YZWebView : public UIView, public WKNavigationDelegate {
public:
    using Ptr = std::shared_ptr<YZWebView>;
    void initWithFrame(CGRect frame) override;

    std::shared_ptr<YZWebViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<YZWebViewDelegate> delegate) { _delegate = std::move(delegate); }
    std::shared_ptr<YZWebViewNoticeDelegate> noticeDelegate() const { return _noticeDelegate.lock(); }
    void setNoticeDelegate(std::weak_ptr<YZWebViewNoticeDelegate> delegate) { _noticeDelegate = std::move(delegate); }

    void loadRequest(std::shared_ptr<NSMutableURLRequest> request);
    void reload();
    void stopLoading();
    bool canGoBack() const;
    void goBack();
    std::shared_ptr<NSURL> URL() const;
    void evaluateJavaScript(const std::string& script, WKWebView::ScriptCompletion completion);
    // The web view the shop's pages load in.
    const WKWebView::Ptr& webView() const { return _webView; }

    void sendNoticeForTesting(const YZNotice& notice);

    void layoutSubviews() override;

    // The inner web view's reports, turned into the shop's.
    void decidePolicyForNavigationAction(WKWebView&, const WKNavigationAction::Ptr&,
                                         std::function<void(WKNavigationActionPolicy)> decisionHandler) override;
    void didStartProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&) override;
    void didFinishNavigation(WKWebView&, const WKNavigation::Ptr&) override;
    void didFailProvisionalNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError& error) override;
    void didFailNavigation(WKWebView&, const WKNavigation::Ptr&, const NSError& error) override;

private:
    WKWebView::Ptr _webView;
    std::weak_ptr<YZWebViewDelegate> _delegate;
    std::weak_ptr<YZWebViewNoticeDelegate> _noticeDelegate;
};
