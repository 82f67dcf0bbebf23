/*
 * Simulates a splash advertisement by recording its init, load and stop calls and passing events
 * on to the delegate. init publishes the object as the last one made, so a test can find it and
 * send it events. A load asks the delegate for the publisher id, so the delegate and the ad unit
 * tag must both be set beforehand.
 */
#include "BaiduMobAdSDK/BaiduMobAdSplash.h"

#include "SDKRecorder/SDKState.h"
#include "UIKit/UIView.h"

namespace {

SDKLastMade<BaiduMobAdSplash>& last() {
    static SDKLastMade<BaiduMobAdSplash> splash;
    return splash;
}

}  // namespace

SDKCallLog& BaiduMobAdSplash::callsForTesting() {
    static SDKCallLog log;
    return log;
}

void BaiduMobAdSplash::init() {
    callsForTesting().record("init");
    last().set(std::static_pointer_cast<BaiduMobAdSplash>(shared_from_this()));
}

BaiduMobAdSplash::Ptr BaiduMobAdSplash::lastCreatedForTesting() { return last().get(); }

void BaiduMobAdSplash::loadAndDisplayUsingContainerView(const std::shared_ptr<UIView>& view) {
    auto delegate = _delegate.lock();
    // A delegate that is gone counts the same as one that returns an empty id: both end in the
    // failure below.
    std::string publisher = delegate ? delegate->publisherId() : "";
    _containerView = view;
    callsForTesting().record("loadAndDisplayUsingContainerView",
                             {{"AdUnitTag", _adUnitTag},
                              {"publisherId", publisher},
                              {"width", view ? view->frame().size.width : 0.0},
                              {"height", view ? view->frame().size.height : 0.0}});
    // Posted rather than sent directly, so the delegate is not called back while the page is still
    // inside its load call.
    if (publisher.empty() || _adUnitTag.empty())
        SDKReportLater<BaiduMobAdSplash>(std::static_pointer_cast<BaiduMobAdSplash>(shared_from_this()),
                                         [](BaiduMobAdSplash& splash) { splash.sendEventForTesting(LoadFail); });
}

void BaiduMobAdSplash::stop() { callsForTesting().record("stop", {{"AdUnitTag", _adUnitTag}}); }

void BaiduMobAdSplash::sendEventForTesting(Event event, BaiduMobFailReason reason) {
    auto delegate = _delegate.lock();
    if (!delegate) return;
    switch (event) {
    case LoadSuccess: delegate->splashAdLoadSuccess(*this); break;
    case LoadFail: delegate->splashAdLoadFail(*this); break;
    case SuccessPresentScreen: delegate->splashSuccessPresentScreen(*this); break;
    case FailPresentScreen: delegate->splashlFailPresentScreen(*this, reason); break;
    case DidClicked: delegate->splashDidClicked(*this); break;
    case DidDismissScreen: delegate->splashDidDismissScreen(*this); break;
    case DidDismissLp: delegate->splashDidDismissLp(*this); break;
    }
}
