/*
 * Simulates an advertising network: calls to the manager, the splash and the banner go into one
 * shared call log, and events reach a delegate through sendEventForTesting. The app id held in the
 * shared state decides what loadAdData does: without a start it posts a failure, after one it only
 * records the call. setAppID therefore has to come before a load. Both init methods publish their
 * object as the last one made, which is how a test finds an advertisement created deep inside a
 * page and then sends it events.
 */
#include "BUAdSDK/BUAdSDK.h"

#include <atomic>

#include "SDKRecorder/SDKState.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIViewController.h"

namespace {

// The level is atomic, so it can be set and read from different threads without a lock.
struct NetworkState {
    SDKStartedWith appID;
    std::atomic<BUAdSDKLogLevel> level = BUAdSDKLogLevelNone;
    SDKLastMade<BUSplashAd> lastSplash;
    SDKLastMade<BUNativeExpressBannerView> lastBanner;
};

// The function-local static is built on first use, so code running during static initialisation in
// another file still gets a constructed state.
NetworkState& network() {
    static NetworkState state;
    return state;
}

NSError error(long code) { return NSError::errorWithDomain(BUErrorDomain, code); }

bool started() { return network().appID.isStarted(); }


// Shared by both init methods, so splash and banner records carry the same three keys; the banner
// adds its own on top.
NSDictionary sizeArguments(const std::string& slotID, CGSize size) {
    return {{"slotID", slotID}, {"width", size.width}, {"height", size.height}};
}

}  // namespace

void BUAdSDKManager::setAppID(const std::string& appID) {
    callsForTesting().record("setAppID", {{"appID", appID}});
    network().appID.set(appID);
}

std::string BUAdSDKManager::appID() { return network().appID.get(); }

void BUAdSDKManager::setLoglevel(BUAdSDKLogLevel level) {
    callsForTesting().record("setLoglevel", {{"level", static_cast<NSInteger>(level)}});
    network().level = level;
}

BUAdSDKLogLevel BUAdSDKManager::loglevel() { return network().level; }

SDKCallLog& BUAdSDKManager::callsForTesting() {
    static SDKCallLog log;
    return log;
}

// The last splash and banner are kept: lastCreatedForTesting can still return one made before the
// reset, while it lives.
void BUAdSDKManager::resetForTesting() {
    network().appID.set("");
    network().level = BUAdSDKLogLevelNone;
    callsForTesting().clear();
}

void BUSplashAd::initWithSlotID(std::string slotID, CGSize adSize) {
    _slotID = std::move(slotID);
    _adSize = adSize;
    // Reads the member, because the parameter was moved from above and no longer holds the slot.
    BUAdSDKManager::callsForTesting().record("BUSplashAd.initWithSlotID", sizeArguments(_slotID, adSize));
    // shared_from_this needs the object to be owned by a shared_ptr already, so init must not be
    // called on a stack object or from a constructor.
    network().lastSplash.set(std::static_pointer_cast<BUSplashAd>(shared_from_this()));
}

BUSplashAd::Ptr BUSplashAd::lastCreatedForTesting() { return network().lastSplash.get(); }

void BUSplashAd::loadAdData() {
    BUAdSDKManager::callsForTesting().record("BUSplashAd.loadAdData", {{"slotID", _slotID}});
    // The failure goes through SDKReportLater, so the caller is not called back from inside its
    // own load call. After a start nothing is posted, and the delegate hears nothing until an
    // event is sent.
    if (!started())
        SDKReportLater<BUSplashAd>(std::static_pointer_cast<BUSplashAd>(shared_from_this()),
                                   [](BUSplashAd& ad) { ad.sendEventForTesting(LoadFail); });
}

void BUSplashAd::showSplashViewInRootViewController(const std::shared_ptr<UIViewController>& rootViewController) {
    BUAdSDKManager::callsForTesting().record("BUSplashAd.showSplashViewInRootViewController",
                                             {{"slotID", _slotID}, {"rootViewController", rootViewController != nullptr}});
}

void BUSplashAd::removeSplashView() {
    BUAdSDKManager::callsForTesting().record("BUSplashAd.removeSplashView", {{"slotID", _slotID}});
}

// closeType matters for DidClose alone; the other events ignore it.
void BUSplashAd::sendEventForTesting(Event event, BUSplashAdCloseType closeType) {
    auto delegate = _delegate.lock();
    if (!delegate) return;
    // Chosen from the state at the moment of sending: 40001 before a start, 20001 after one. Only
    // the two failure events pass it on.
    auto failure = error(started() ? BUErrorCodeNoAd : BUErrorCodeNotStarted);
    switch (event) {
    case LoadSuccess: delegate->splashAdLoadSuccess(*this); break;
    case LoadFail: delegate->splashAdLoadFail(*this, failure); break;
    case RenderSuccess: delegate->splashAdRenderSuccess(*this); break;
    case RenderFail: delegate->splashAdRenderFail(*this, failure); break;
    case WillShow: delegate->splashAdWillShow(*this); break;
    case DidClick: delegate->splashAdDidClick(*this); break;
    case DidClose: delegate->splashAdDidClose(*this, closeType); break;
    case ViewControllerDidClose: delegate->splashAdViewControllerDidClose(*this); break;
    }
}

void BUNativeExpressBannerView::initWithSlotID(std::string slotID,
                                               const std::shared_ptr<UIViewController>& rootViewController,
                                               CGSize adSize, NSInteger interval) {
    initWithFrame(CGRectMake(0, 0, adSize.width, adSize.height));
    _slotID = std::move(slotID);
    _adSize = adSize;
    _interval = interval;
    // Held weakly, so a controller whose view hierarchy owns this banner does not form a reference
    // cycle with it.
    _rootViewController = rootViewController;
    setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
    auto arguments = sizeArguments(_slotID, adSize);
    arguments["interval"] = interval;
    // The log notes only whether a controller was given, so a record never keeps one alive.
    arguments["rootViewController"] = rootViewController != nullptr;
    BUAdSDKManager::callsForTesting().record("BUNativeExpressBannerView.initWithSlotID", arguments);
    network().lastBanner.set(std::static_pointer_cast<BUNativeExpressBannerView>(shared_from_this()));
}

BUNativeExpressBannerView::Ptr BUNativeExpressBannerView::lastCreatedForTesting() { return network().lastBanner.get(); }

void BUNativeExpressBannerView::loadAdData() {
    BUAdSDKManager::callsForTesting().record("BUNativeExpressBannerView.loadAdData", {{"slotID", _slotID}});
    if (!started())
        SDKReportLater<BUNativeExpressBannerView>(
            std::static_pointer_cast<BUNativeExpressBannerView>(shared_from_this()),
            [](BUNativeExpressBannerView& banner) { banner.sendEventForTesting(DidLoadFail); });
}

void BUNativeExpressBannerView::sendEventForTesting(Event event, const std::vector<std::string>& dislikeReasons) {
    // The locked pointer keeps the delegate alive until the callback returns, even if the callback
    // drops its last other owner.
    auto delegate = _delegate.lock();
    if (!delegate) return;
    auto failure = error(started() ? BUErrorCodeNoAd : BUErrorCodeNotStarted);
    switch (event) {
    case DidLoad: delegate->nativeExpressBannerAdViewDidLoad(*this); break;
    case DidLoadFail: delegate->nativeExpressBannerAdViewDidLoadFail(*this, failure); break;
    case RenderSuccess: delegate->nativeExpressBannerAdViewRenderSuccess(*this); break;
    case RenderFail: delegate->nativeExpressBannerAdViewRenderFail(*this, failure); break;
    case DidClick: delegate->nativeExpressBannerAdViewDidClick(*this); break;
    case Dislike: delegate->nativeExpressBannerAdViewDislikeWithReason(*this, dislikeReasons); break;
    }
}
