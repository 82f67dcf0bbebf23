/*
 * Records the start, loads and shows asked of the mediation SDK and passes events to the splash
 * delegate on demand. The app id is held in one shared state, which decides whether a load fails
 * by itself and which error code goes out. A splash advertisement registers itself there in init,
 * so a test can fetch the last one made and send it events.
 */
#include "MSAdSDK/MSAdSDK.h"

#include "SDKRecorder/SDKState.h"

namespace {

struct MediationState {
    SDKStartedWith appId;
    SDKLastMade<MSSplashAd> lastSplash;
};

// The local static is built on first use, so it does not depend on the order in which other files'
// globals are set up.
MediationState& mediation() {
    static MediationState state;
    return state;
}

}  // namespace

void MSAdSDK::setAppId(const std::string& appId) {
    callsForTesting().record("setAppId", {{"appId", appId}});
    mediation().appId.set(appId);
}

std::string MSAdSDK::appId() { return mediation().appId.get(); }

SDKCallLog& MSAdSDK::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void MSAdSDK::resetForTesting() {
    mediation().appId.set("");
    callsForTesting().clear();
}

void MSSplashAd::init() {
    MSAdSDK::callsForTesting().record("MSSplashAd.init");
    // shared_from_this needs an owning shared_ptr, so init has to run after construction, not from
    // a constructor.
    mediation().lastSplash.set(std::static_pointer_cast<MSSplashAd>(shared_from_this()));
}

MSSplashAd::Ptr MSSplashAd::lastCreatedForTesting() { return mediation().lastSplash.get(); }

void MSSplashAd::loadAdWithPlacementId(const std::string& placementId) {
    _placementId = placementId;
    MSAdSDK::callsForTesting().record("MSSplashAd.loadAdWithPlacementId",
                                      {{"placementId", placementId}, {"bottomView", _bottomView != nullptr}});
    // The failure is reported later, so the caller has returned from the load before its delegate
    // hears of it. After the start, a load sends no event of its own.
    if (!mediation().appId.isStarted())
        SDKReportLater<MSSplashAd>(std::static_pointer_cast<MSSplashAd>(shared_from_this()),
                                   [](MSSplashAd& ad) { ad.sendEventForTesting(Error); });
}

void MSSplashAd::showSplashAdInWindow(const std::shared_ptr<UIWindow>& window) {
    MSAdSDK::callsForTesting().record("MSSplashAd.showSplashAdInWindow",
                                      {{"placementId", _placementId}, {"window", window != nullptr}});
}

void MSSplashAd::sendEventForTesting(Event event) {
    // Let go before the delegate is looked up, so the view is released even without a delegate,
    // and bottomView() is already null inside msSplashClosed.
    if (event == Closed) _bottomView.reset();
    auto delegate = _delegate.lock();
    if (!delegate) return;
    switch (event) {
    case Ready: delegate->msSplashReady(*this); break;
    case Present: delegate->msSplashPresent(*this); break;
    case Error:
        // The code is chosen when the event is sent, not when the load was made: 2001 if the SDK
        // has been started by then, else 1001.
        delegate->msSplashError(*this, NSError::errorWithDomain(MSErrorDomain, mediation().appId.isStarted()
                                                                                   ? MSErrorCodeNoAd
                                                                                   : MSErrorCodeNotStarted));
        break;
    case Click: delegate->msSplashClick(*this); break;
    case WillClose: delegate->msSplashWillClose(*this); break;
    case Closed: delegate->msSplashClosed(*this); break;
    }
}
