#include "BUAdSDK/BUAdSDK.h"

#include <mutex>

#include "Foundation/NSDispatch.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIViewController.h"

namespace {

struct NetworkState {
    std::mutex mutex;
    std::string appID;
    BUAdSDKLogLevel level = BUAdSDKLogLevelNone;
    std::weak_ptr<BUSplashAd> lastSplash;
    std::weak_ptr<BUNativeExpressBannerView> lastBanner;
};

NetworkState& network() {
    static NetworkState state;
    return state;
}

NSError error(long code) { return NSError::errorWithDomain(BUErrorDomain, code); }

bool started() { return !BUAdSDKManager::appID().empty(); }


NSDictionary sizeArguments(const std::string& slotID, CGSize size) {
    return {{"slotID", slotID}, {"width", size.width}, {"height", size.height}};
}

}  // namespace

void BUAdSDKManager::setAppID(const std::string& appID) {
    callsForTesting().record("setAppID", {{"appID", appID}});
    std::lock_guard lock(network().mutex);
    network().appID = appID;
}

std::string BUAdSDKManager::appID() {
    std::lock_guard lock(network().mutex);
    return network().appID;
}

void BUAdSDKManager::setLoglevel(BUAdSDKLogLevel level) {
    callsForTesting().record("setLoglevel", {{"level", static_cast<NSInteger>(level)}});
    std::lock_guard lock(network().mutex);
    network().level = level;
}

BUAdSDKLogLevel BUAdSDKManager::loglevel() {
    std::lock_guard lock(network().mutex);
    return network().level;
}

SDKCallLog& BUAdSDKManager::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void BUAdSDKManager::resetForTesting() {
    {
        std::lock_guard lock(network().mutex);
        network().appID.clear();
        network().level = BUAdSDKLogLevelNone;
    }
    callsForTesting().clear();
}

void BUSplashAd::initWithSlotID(std::string slotID, CGSize adSize) {
    _slotID = std::move(slotID);
    _adSize = adSize;
    BUAdSDKManager::callsForTesting().record("BUSplashAd.initWithSlotID", sizeArguments(_slotID, adSize));
    std::lock_guard lock(network().mutex);
    network().lastSplash = std::static_pointer_cast<BUSplashAd>(shared_from_this());
}

BUSplashAd::Ptr BUSplashAd::lastCreatedForTesting() {
    std::lock_guard lock(network().mutex);
    return network().lastSplash.lock();
}

void BUSplashAd::loadAdData() {
    BUAdSDKManager::callsForTesting().record("BUSplashAd.loadAdData", {{"slotID", _slotID}});
    if (started()) return;
    std::weak_ptr<BUSplashAd> weak = std::static_pointer_cast<BUSplashAd>(shared_from_this());
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto ad = weak.lock()) ad->sendEventForTesting(LoadFail);
    });
}

void BUSplashAd::showSplashViewInRootViewController(const std::shared_ptr<UIViewController>& rootViewController) {
    BUAdSDKManager::callsForTesting().record("BUSplashAd.showSplashViewInRootViewController",
                                             {{"slotID", _slotID}, {"rootViewController", rootViewController != nullptr}});
}

void BUSplashAd::removeSplashView() {
    BUAdSDKManager::callsForTesting().record("BUSplashAd.removeSplashView", {{"slotID", _slotID}});
}

void BUSplashAd::sendEventForTesting(Event event, BUSplashAdCloseType closeType) {
    auto delegate = _delegate.lock();
    if (!delegate) return;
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
    _rootViewController = rootViewController;
    setBackgroundColor(UIColor::colorWithWhite(0.85, 1));
    auto arguments = sizeArguments(_slotID, adSize);
    arguments["interval"] = interval;
    arguments["rootViewController"] = rootViewController != nullptr;
    BUAdSDKManager::callsForTesting().record("BUNativeExpressBannerView.initWithSlotID", arguments);
    std::lock_guard lock(network().mutex);
    network().lastBanner = std::static_pointer_cast<BUNativeExpressBannerView>(shared_from_this());
}

BUNativeExpressBannerView::Ptr BUNativeExpressBannerView::lastCreatedForTesting() {
    std::lock_guard lock(network().mutex);
    return network().lastBanner.lock();
}

void BUNativeExpressBannerView::loadAdData() {
    BUAdSDKManager::callsForTesting().record("BUNativeExpressBannerView.loadAdData", {{"slotID", _slotID}});
    if (started()) return;
    std::weak_ptr<BUNativeExpressBannerView> weak = std::static_pointer_cast<BUNativeExpressBannerView>(shared_from_this());
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto banner = weak.lock()) banner->sendEventForTesting(DidLoadFail);
    });
}

void BUNativeExpressBannerView::sendEventForTesting(Event event, const std::vector<std::string>& dislikeReasons) {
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
