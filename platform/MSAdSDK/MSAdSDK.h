#pragma once
// The advertising mediation SDK keyed "meishu", as the splash page uses it: the start with the
// application's app id (a setting), and a full-screen splash advertisement of a placement that the page
// hands a bottom view (its logo strip) and tells to show once the SDK reports it ready.
//
// No advertisement is fetched: this machine reaches no advertising service. Every call is recorded
// (MSAdSDK::callsForTesting, the placement among the arguments), and a test sends the events the SDK would
// send (sendEventForTesting); they reach the delegate, held weakly, on the calling thread. A load before
// the start fails on the main queue. Loading and showing are main thread only.

#include <memory>
#include <string>

#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKCallLog.h"

#include "UIKit/Forward.h"

inline constexpr const char* MSErrorDomain = "com.meishu.sdk";
inline constexpr long MSErrorCodeNotStarted = 1001;
inline constexpr long MSErrorCodeNoAd = 2001;

class MSAdSDK {
public:
    static void setAppId(const std::string& appId);
    static std::string appId();

    static SDKCallLog& callsForTesting();
    static void resetForTesting();
};

class MSSplashAd;

class MSSplashAdDelegate {
public:
    virtual ~MSSplashAdDelegate() = default;
    virtual void msSplashReady(MSSplashAd&) {}
    virtual void msSplashPresent(MSSplashAd&) {}
    virtual void msSplashError(MSSplashAd&, const NSError&) {}
    virtual void msSplashClick(MSSplashAd&) {}
    virtual void msSplashWillClose(MSSplashAd&) {}
    virtual void msSplashClosed(MSSplashAd&) {}
};

class MSSplashAd : public NSObject {
public:
    using Ptr = std::shared_ptr<MSSplashAd>;
    void init();
    std::shared_ptr<MSSplashAdDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<MSSplashAdDelegate> delegate) { _delegate = std::move(delegate); }
    // Shown under the advertisement, kept strongly until the advertisement goes.
    const std::shared_ptr<UIView>& bottomView() const { return _bottomView; }
    void setBottomView(std::shared_ptr<UIView> view) { _bottomView = std::move(view); }

    void loadAdWithPlacementId(const std::string& placementId);
    const std::string& placementId() const { return _placementId; }
    void showSplashAdInWindow(const std::shared_ptr<UIWindow>& window);

    enum Event { Ready, Present, Error, Click, WillClose, Closed };
    void sendEventForTesting(Event event);
    static Ptr lastCreatedForTesting();

private:
    std::weak_ptr<MSSplashAdDelegate> _delegate;
    std::shared_ptr<UIView> _bottomView;
    std::string _placementId;
};
