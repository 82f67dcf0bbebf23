#pragma once
// The advertising network keyed "baidu", as the splash page uses it: a splash advertisement of an ad unit
// (the slot id, a setting) loaded into a container view the page gives, the network asking the page's
// delegate for the publisher id (the app id, a setting) when it loads; the network needs no start.
//
// No advertisement is fetched: this machine reaches no advertising service. Every call is recorded
// (callsForTesting, the ad unit and the publisher id among the arguments), and a test sends the events the
// network would send (sendEventForTesting); they reach the delegate, held weakly, on the calling thread. A
// load without a publisher id or an ad unit fails on the main queue. Loading is main thread only.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKCallLog.h"

#include "UIKit/Forward.h"

enum BaiduMobFailReason : NSInteger {
    BaiduMobFailReason_NOAD = 0,
    BaiduMobFailReason_EXCEPTION = 1,
    BaiduMobFailReason_FRAME = 2,
};

class BaiduMobAdSplash;

class BaiduMobAdSplashDelegate {
public:
    virtual ~BaiduMobAdSplashDelegate() = default;
    virtual std::string publisherId() = 0;
    virtual void splashAdLoadSuccess(BaiduMobAdSplash&) {}
    virtual void splashAdLoadFail(BaiduMobAdSplash&) {}
    virtual void splashSuccessPresentScreen(BaiduMobAdSplash&) {}
    virtual void splashlFailPresentScreen(BaiduMobAdSplash&, BaiduMobFailReason) {}
    virtual void splashDidClicked(BaiduMobAdSplash&) {}
    virtual void splashDidDismissScreen(BaiduMobAdSplash&) {}
    // The advertiser's landing page that a click opened was closed.
    virtual void splashDidDismissLp(BaiduMobAdSplash&) {}
};

class BaiduMobAdSplash : public NSObject {
public:
    using Ptr = std::shared_ptr<BaiduMobAdSplash>;
    void init();
    const std::string& AdUnitTag() const { return _adUnitTag; }
    void setAdUnitTag(std::string tag) { _adUnitTag = std::move(tag); }
    bool canSplashClick() const { return _canSplashClick; }
    void setCanSplashClick(bool can) { _canSplashClick = can; }
    std::shared_ptr<BaiduMobAdSplashDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<BaiduMobAdSplashDelegate> delegate) { _delegate = std::move(delegate); }

    void loadAndDisplayUsingContainerView(const std::shared_ptr<UIView>& view);
    std::shared_ptr<UIView> containerView() const { return _containerView.lock(); }
    void stop();

    enum Event { LoadSuccess, LoadFail, SuccessPresentScreen, FailPresentScreen, DidClicked, DidDismissScreen, DidDismissLp };
    void sendEventForTesting(Event event, BaiduMobFailReason reason = BaiduMobFailReason_NOAD);
    static Ptr lastCreatedForTesting();
    static SDKCallLog& callsForTesting();

private:
    std::string _adUnitTag;
    bool _canSplashClick = true;
    std::weak_ptr<BaiduMobAdSplashDelegate> _delegate;
    std::weak_ptr<UIView> _containerView;
};
