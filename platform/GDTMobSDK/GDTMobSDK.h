#pragma once
// The advertising network keyed "guangdiantong", as the splash page and the live view's banner strip use
// it: the registration of the application's app id (a setting), a splash advertisement of a placement,
// shown in a window above a bottom view, and a unified banner view of a placement that switches banners on
// an interval.
//
// No advertisement is fetched: this machine reaches no advertising service. Every call is recorded
// (GDTSDKConfig::callsForTesting, the placement among the arguments), and a test sends the events the
// network would send (sendEventForTesting); they reach the delegate, held weakly, on the calling thread, as
// the network reported from threads of its own. A load before the registration fails on the main queue.
// A banner draws as a grey strip so pictures show where it sits. Loading and showing are main thread only.

#include <memory>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKCallLog.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

inline constexpr const char* GDTErrorDomain = "com.qq.e.gdt";
inline constexpr long GDTErrorCodeNotRegistered = 3001;
inline constexpr long GDTErrorCodeNoAd = 5004;

class GDTSDKConfig {
public:
    // False for an empty id.
    static bool registerAppId(const std::string& appId);
    static std::string appId();

    static SDKCallLog& callsForTesting();
    static void resetForTesting();
};

class GDTSplashAd;

class GDTSplashAdDelegate {
public:
    virtual ~GDTSplashAdDelegate() = default;
    virtual void splashAdDidLoad(GDTSplashAd&) {}
    virtual void splashAdSuccessPresentScreen(GDTSplashAd&) {}
    virtual void splashAdFailToPresent(GDTSplashAd&, const NSError&) {}
    virtual void splashAdExposured(GDTSplashAd&) {}
    virtual void splashAdClicked(GDTSplashAd&) {}
    virtual void splashAdWillClosed(GDTSplashAd&) {}
    virtual void splashAdClosed(GDTSplashAd&) {}
    // The advertiser's full-screen landing page that a click opened, and its closing.
    virtual void splashAdDidPresentFullScreenModal(GDTSplashAd&) {}
    virtual void splashAdDidDismissFullScreenModal(GDTSplashAd&) {}
    virtual void splashAdApplicationWillEnterBackground(GDTSplashAd&) {}
};

class GDTSplashAd : public NSObject {
public:
    using Ptr = std::shared_ptr<GDTSplashAd>;
    void initWithPlacementId(std::string placementId);
    const std::string& placementId() const { return _placementId; }
    // Seconds the network may spend fetching.
    double fetchDelay() const { return _fetchDelay; }
    void setFetchDelay(double seconds) { _fetchDelay = seconds; }
    std::shared_ptr<GDTSplashAdDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<GDTSplashAdDelegate> delegate) { _delegate = std::move(delegate); }

    void loadAd();
    // A loaded advertisement that has not been shown yet.
    bool isAdValid() const { return _loaded && !_shown; }
    void showAdInWindow(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIView>& bottomView,
                        const std::shared_ptr<UIView>& skipView);
    // What the last show was handed.
    std::shared_ptr<UIView> bottomView() const { return _bottomView.lock(); }

    enum Event {
        DidLoad, SuccessPresentScreen, FailToPresent, Exposured, Clicked, WillClosed, Closed,
        DidPresentFullScreenModal, DidDismissFullScreenModal, ApplicationWillEnterBackground,
    };
    void sendEventForTesting(Event event);
    static Ptr lastCreatedForTesting();

private:
    std::string _placementId;
    double _fetchDelay = 0;
    std::weak_ptr<GDTSplashAdDelegate> _delegate;
    bool _loaded = false;
    bool _shown = false;
    std::weak_ptr<UIView> _bottomView;
};

class GDTUnifiedBannerView;

class GDTUnifiedBannerViewDelegate {
public:
    virtual ~GDTUnifiedBannerViewDelegate() = default;
    virtual void unifiedBannerViewDidLoad(GDTUnifiedBannerView&) {}
    virtual void unifiedBannerViewFailedToLoad(GDTUnifiedBannerView&, const NSError&) {}
    virtual void unifiedBannerViewWillExpose(GDTUnifiedBannerView&) {}
    virtual void unifiedBannerViewClicked(GDTUnifiedBannerView&) {}
    // The person closed the banner.
    virtual void unifiedBannerViewWillClose(GDTUnifiedBannerView&) {}
};

class GDTUnifiedBannerView : public UIView {
public:
    using Ptr = std::shared_ptr<GDTUnifiedBannerView>;
    void initWithFrame(CGRect frame, std::string placementId, const std::shared_ptr<UIViewController>& viewController);
    const std::string& placementId() const { return _placementId; }
    std::shared_ptr<UIViewController> viewController() const { return _viewController.lock(); }
    bool animated() const { return _animated; }
    void setAnimated(bool animated) { _animated = animated; }
    // Seconds between banners; 0 keeps one.
    NSInteger autoSwitchInterval() const { return _autoSwitchInterval; }
    void setAutoSwitchInterval(NSInteger seconds) { _autoSwitchInterval = seconds; }
    std::shared_ptr<GDTUnifiedBannerViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<GDTUnifiedBannerViewDelegate> delegate) { _delegate = std::move(delegate); }

    void loadAdAndShow();

    enum Event { DidLoad, FailedToLoad, WillExpose, Clicked, WillClose };
    void sendEventForTesting(Event event);
    static Ptr lastCreatedForTesting();

private:
    std::string _placementId;
    std::weak_ptr<UIViewController> _viewController;
    bool _animated = false;
    NSInteger _autoSwitchInterval = 0;
    std::weak_ptr<GDTUnifiedBannerViewDelegate> _delegate;
};
