#include "MSAdSDK/MSAdSDK.h"

#include <mutex>

#include "Foundation/NSDispatch.h"

namespace {

struct MediationState {
    std::mutex mutex;
    std::string appId;
    std::weak_ptr<MSSplashAd> lastSplash;
};

MediationState& mediation() {
    static MediationState state;
    return state;
}

}  // namespace

void MSAdSDK::setAppId(const std::string& appId) {
    callsForTesting().record("setAppId", {{"appId", appId}});
    std::lock_guard lock(mediation().mutex);
    mediation().appId = appId;
}

std::string MSAdSDK::appId() {
    std::lock_guard lock(mediation().mutex);
    return mediation().appId;
}

SDKCallLog& MSAdSDK::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void MSAdSDK::resetForTesting() {
    {
        std::lock_guard lock(mediation().mutex);
        mediation().appId.clear();
    }
    callsForTesting().clear();
}

void MSSplashAd::init() {
    MSAdSDK::callsForTesting().record("MSSplashAd.init");
    std::lock_guard lock(mediation().mutex);
    mediation().lastSplash = std::static_pointer_cast<MSSplashAd>(shared_from_this());
}

MSSplashAd::Ptr MSSplashAd::lastCreatedForTesting() {
    std::lock_guard lock(mediation().mutex);
    return mediation().lastSplash.lock();
}

void MSSplashAd::loadAdWithPlacementId(const std::string& placementId) {
    _placementId = placementId;
    MSAdSDK::callsForTesting().record("MSSplashAd.loadAdWithPlacementId",
                                      {{"placementId", placementId}, {"bottomView", _bottomView != nullptr}});
    if (!MSAdSDK::appId().empty()) return;
    std::weak_ptr<MSSplashAd> weak = std::static_pointer_cast<MSSplashAd>(shared_from_this());
    dispatch_async(dispatch_get_main_queue(), [weak] {
        if (auto ad = weak.lock()) ad->sendEventForTesting(Error);
    });
}

void MSSplashAd::showSplashAdInWindow(const std::shared_ptr<UIWindow>& window) {
    MSAdSDK::callsForTesting().record("MSSplashAd.showSplashAdInWindow",
                                      {{"placementId", _placementId}, {"window", window != nullptr}});
}

void MSSplashAd::sendEventForTesting(Event event) {
    if (event == Closed) _bottomView.reset();
    auto delegate = _delegate.lock();
    if (!delegate) return;
    switch (event) {
    case Ready: delegate->msSplashReady(*this); break;
    case Present: delegate->msSplashPresent(*this); break;
    case Error:
        delegate->msSplashError(*this, NSError::errorWithDomain(MSErrorDomain, MSAdSDK::appId().empty()
                                                                                   ? MSErrorCodeNotStarted
                                                                                   : MSErrorCodeNoAd));
        break;
    case Click: delegate->msSplashClick(*this); break;
    case WillClose: delegate->msSplashWillClose(*this); break;
    case Closed: delegate->msSplashClosed(*this); break;
    }
}
