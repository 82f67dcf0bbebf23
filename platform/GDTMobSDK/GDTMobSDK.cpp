/*
 * Logs registrations, loads and shows, and turns events into delegate calls. One process-wide
 * state holds the app id and the splash and banner initialised last. A load made while the app id
 * is not started queues a failure through SDKReportLater, which comes back through the same
 * sendEventForTesting that tests call; a load after registration is only logged, and nothing
 * follows until an event is sent. Initialise an object before loading or showing it, since the log
 * entries carry the placement id stored then.
 */
#include "GDTMobSDK/GDTMobSDK.h"

#include "SDKRecorder/SDKState.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

namespace {

struct NetworkState {
    SDKStartedWith appId;
    SDKLastMade<GDTSplashAd> lastSplash;
    SDKLastMade<GDTUnifiedBannerView> lastBanner;
};

NetworkState& network() {
    static NetworkState state;
    return state;
}

// The code is picked when the event is delivered, not when the load was made: a load before
// registration gives 3001, yet 5004 if the app id was registered before the queued event ran.
NSError failure() {
    return NSError::errorWithDomain(GDTErrorDomain,
                                    network().appId.isStarted() ? GDTErrorCodeNoAd : GDTErrorCodeNotRegistered);
}

}  // namespace

bool GDTSDKConfig::registerAppId(const std::string& appId) {
    callsForTesting().record("registerAppId", {{"appId", appId}});
    // The call is logged before this check, so a refused empty id still appears in the log, and an
    // id registered earlier stays in force.
    if (appId.empty()) return false;
    network().appId.set(appId);
    return true;
}

std::string GDTSDKConfig::appId() { return network().appId.get(); }

SDKCallLog& GDTSDKConfig::callsForTesting() {
    static SDKCallLog log;
    return log;
}

// Covers the app id and the log only; the last created splash and banner stay as they were.
void GDTSDKConfig::resetForTesting() {
    network().appId.set("");
    callsForTesting().clear();
}

void GDTSplashAd::initWithPlacementId(std::string placementId) {
    _placementId = std::move(placementId);
    GDTSDKConfig::callsForTesting().record("GDTSplashAd.initWithPlacementId", {{"placementId", _placementId}});
    // shared_from_this needs an owning shared_ptr to exist already, so this cannot run from a
    // constructor or on a stack object.
    network().lastSplash.set(std::static_pointer_cast<GDTSplashAd>(shared_from_this()));
}

GDTSplashAd::Ptr GDTSplashAd::lastCreatedForTesting() { return network().lastSplash.get(); }

void GDTSplashAd::loadAd() {
    GDTSDKConfig::callsForTesting().record("GDTSplashAd.loadAd", {{"placementId", _placementId}, {"fetchDelay", _fetchDelay}});
    if (!network().appId.isStarted())
        SDKReportLater<GDTSplashAd>(std::static_pointer_cast<GDTSplashAd>(shared_from_this()),
                                    [](GDTSplashAd& ad) { ad.sendEventForTesting(FailToPresent); });
}

void GDTSplashAd::showAdInWindow(const std::shared_ptr<UIWindow>& window, const std::shared_ptr<UIView>& bottomView,
                                 const std::shared_ptr<UIView>& skipView) {
    GDTSDKConfig::callsForTesting().record("GDTSplashAd.showAdInWindow", {{"placementId", _placementId},
                                                                          {"window", window != nullptr},
                                                                          {"bottomView", bottomView != nullptr},
                                                                          {"skipView", skipView != nullptr}});
    _bottomView = bottomView;
    // A show counts only after DidLoad. Before it, the call is logged and the bottom view kept,
    // but _shown stays false, so a later DidLoad still makes isAdValid() true.
    if (_loaded) _shown = true;
}

void GDTSplashAd::sendEventForTesting(Event event) {
    // Set ahead of the delegate check, so isAdValid() follows the event even without a delegate
    // and is up to date inside splashAdDidLoad. _shown is not cleared, so another DidLoad after a
    // counted show leaves the advertisement invalid.
    if (event == DidLoad) _loaded = true;
    // The locked pointer keeps the delegate alive until the callback returns, even if the callback
    // drops its last other owner.
    auto delegate = _delegate.lock();
    if (!delegate) return;
    switch (event) {
    case DidLoad: delegate->splashAdDidLoad(*this); break;
    case SuccessPresentScreen: delegate->splashAdSuccessPresentScreen(*this); break;
    case FailToPresent: delegate->splashAdFailToPresent(*this, failure()); break;
    case Exposured: delegate->splashAdExposured(*this); break;
    case Clicked: delegate->splashAdClicked(*this); break;
    case WillClosed: delegate->splashAdWillClosed(*this); break;
    case Closed: delegate->splashAdClosed(*this); break;
    case DidPresentFullScreenModal: delegate->splashAdDidPresentFullScreenModal(*this); break;
    case DidDismissFullScreenModal: delegate->splashAdDidDismissFullScreenModal(*this); break;
    case ApplicationWillEnterBackground: delegate->splashAdApplicationWillEnterBackground(*this); break;
    }
}

void GDTUnifiedBannerView::initWithFrame(CGRect frame, std::string placementId,
                                         const std::shared_ptr<UIViewController>& viewController) {
    UIView::initWithFrame(frame);
    _placementId = std::move(placementId);
    _viewController = viewController;
    setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
    GDTSDKConfig::callsForTesting().record("GDTUnifiedBannerView.initWithFrame",
                                           {{"placementId", _placementId},
                                            {"width", frame.size.width},
                                            {"height", frame.size.height},
                                            {"viewController", viewController != nullptr}});
    network().lastBanner.set(std::static_pointer_cast<GDTUnifiedBannerView>(shared_from_this()));
}

GDTUnifiedBannerView::Ptr GDTUnifiedBannerView::lastCreatedForTesting() { return network().lastBanner.get(); }

void GDTUnifiedBannerView::loadAdAndShow() {
    GDTSDKConfig::callsForTesting().record("GDTUnifiedBannerView.loadAdAndShow",
                                           {{"placementId", _placementId},
                                            {"animated", _animated},
                                            {"autoSwitchInterval", _autoSwitchInterval}});
    if (!network().appId.isStarted())
        SDKReportLater<GDTUnifiedBannerView>(std::static_pointer_cast<GDTUnifiedBannerView>(shared_from_this()),
                                             [](GDTUnifiedBannerView& banner) { banner.sendEventForTesting(FailedToLoad); });
}

// Changes no state of the banner, unlike the splash's DidLoad; without a living delegate the event
// is dropped.
void GDTUnifiedBannerView::sendEventForTesting(Event event) {
    auto delegate = _delegate.lock();
    if (!delegate) return;
    switch (event) {
    case DidLoad: delegate->unifiedBannerViewDidLoad(*this); break;
    case FailedToLoad: delegate->unifiedBannerViewFailedToLoad(*this, failure()); break;
    case WillExpose: delegate->unifiedBannerViewWillExpose(*this); break;
    case Clicked: delegate->unifiedBannerViewClicked(*this); break;
    case WillClose: delegate->unifiedBannerViewWillClose(*this); break;
    }
}
