#pragma once
// The advertising network keyed "chuanshanjia", as the splash page and the live view's banner strip use
// it: the start with the application's app id (a setting), a splash advertisement of a slot, and an
// express banner view of a slot that refreshes on an interval.
//
// No advertisement is fetched: this machine reaches no advertising service. Every call is recorded
// (BUAdSDKManager::callsForTesting, the slot among the arguments), and a test sends the events the network
// would send (sendEventForTesting), which reach the delegate, held weakly, on the calling thread, as the
// network reported from threads of its own. A load before the start fails on the main queue. A banner
// view draws as a grey strip so pictures show where it sits. Loading and showing are main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CoreGraphics/CGGeometry.h"
#include "Foundation/NSError.h"
#include "Foundation/NSObject.h"
#include "SDKRecorder/SDKCallLog.h"
#include "UIKit/UIView.h"

#include "UIKit/Forward.h"

inline constexpr const char* BUErrorDomain = "com.bytedance.buadsdk";
inline constexpr long BUErrorCodeNotStarted = 40001;
inline constexpr long BUErrorCodeNoAd = 20001;

enum BUAdSDKLogLevel : NSInteger {
    BUAdSDKLogLevelNone = 0,
    BUAdSDKLogLevelError = 1,
    BUAdSDKLogLevelWarning = 2,
    BUAdSDKLogLevelInfo = 3,
    BUAdSDKLogLevelDebug = 4,
    BUAdSDKLogLevelVerbose = 5,
};

class BUAdSDKManager {
public:
    static void setAppID(const std::string& appID);
    static std::string appID();
    static void setLoglevel(BUAdSDKLogLevel level);
    static BUAdSDKLogLevel loglevel();

    static SDKCallLog& callsForTesting();
    // Not started, log level none, nothing recorded.
    static void resetForTesting();
};

enum BUSplashAdCloseType : NSInteger {
    BUSplashAdCloseType_Unknow = 0,
    BUSplashAdCloseType_ClickSkip = 1,
    BUSplashAdCloseType_CountdownToZero = 2,
    BUSplashAdCloseType_ClickAd = 3,
};

class BUSplashAd;

class BUSplashAdDelegate {
public:
    virtual ~BUSplashAdDelegate() = default;
    virtual void splashAdLoadSuccess(BUSplashAd&) {}
    virtual void splashAdLoadFail(BUSplashAd&, const NSError&) {}
    virtual void splashAdRenderSuccess(BUSplashAd&) {}
    virtual void splashAdRenderFail(BUSplashAd&, const NSError&) {}
    virtual void splashAdWillShow(BUSplashAd&) {}
    virtual void splashAdDidClick(BUSplashAd&) {}
    virtual void splashAdDidClose(BUSplashAd&, BUSplashAdCloseType) {}
    // The advertiser's page that a click opened was closed.
    virtual void splashAdViewControllerDidClose(BUSplashAd&) {}
};

class BUSplashAd : public NSObject {
public:
    using Ptr = std::shared_ptr<BUSplashAd>;
    void initWithSlotID(std::string slotID, CGSize adSize);
    const std::string& slotID() const { return _slotID; }
    CGSize adSize() const { return _adSize; }
    std::shared_ptr<BUSplashAdDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<BUSplashAdDelegate> delegate) { _delegate = std::move(delegate); }

    void loadAdData();
    void showSplashViewInRootViewController(const std::shared_ptr<UIViewController>& rootViewController);
    void removeSplashView();
    // The small view that stays after the splash closed, when the network shrank the advertisement into
    // one; nil unless a test gave one.
    const std::shared_ptr<UIView>& zoomOutView() const { return _zoomOutView; }

    // Tests.
    enum Event { LoadSuccess, LoadFail, RenderSuccess, RenderFail, WillShow, DidClick, DidClose, ViewControllerDidClose };
    void sendEventForTesting(Event event, BUSplashAdCloseType closeType = BUSplashAdCloseType_ClickSkip);
    void setZoomOutViewForTesting(std::shared_ptr<UIView> view) { _zoomOutView = std::move(view); }
    // The splash advertisement made last, while it lives.
    static Ptr lastCreatedForTesting();

private:
    std::string _slotID;
    CGSize _adSize{};
    std::weak_ptr<BUSplashAdDelegate> _delegate;
    std::shared_ptr<UIView> _zoomOutView;
};

class BUNativeExpressBannerView;

class BUNativeExpressBannerViewDelegate {
public:
    virtual ~BUNativeExpressBannerViewDelegate() = default;
    virtual void nativeExpressBannerAdViewDidLoad(BUNativeExpressBannerView&) {}
    virtual void nativeExpressBannerAdViewDidLoadFail(BUNativeExpressBannerView&, const NSError&) {}
    virtual void nativeExpressBannerAdViewRenderSuccess(BUNativeExpressBannerView&) {}
    virtual void nativeExpressBannerAdViewRenderFail(BUNativeExpressBannerView&, const NSError&) {}
    virtual void nativeExpressBannerAdViewDidClick(BUNativeExpressBannerView&) {}
    // The person chose why they dislike the advertisement (the reasons' texts).
    virtual void nativeExpressBannerAdViewDislikeWithReason(BUNativeExpressBannerView&,
                                                            const std::vector<std::string>& /*filterWords*/) {}
};

class BUNativeExpressBannerView : public UIView {
public:
    using Ptr = std::shared_ptr<BUNativeExpressBannerView>;
    // The interval (seconds) is how often the network would show the next banner.
    void initWithSlotID(std::string slotID, const std::shared_ptr<UIViewController>& rootViewController, CGSize adSize,
                        NSInteger interval);
    const std::string& slotID() const { return _slotID; }
    CGSize adSize() const { return _adSize; }
    NSInteger interval() const { return _interval; }
    std::shared_ptr<UIViewController> rootViewController() const { return _rootViewController.lock(); }
    std::shared_ptr<BUNativeExpressBannerViewDelegate> delegate() const { return _delegate.lock(); }
    void setDelegate(std::weak_ptr<BUNativeExpressBannerViewDelegate> delegate) { _delegate = std::move(delegate); }

    void loadAdData();

    enum Event { DidLoad, DidLoadFail, RenderSuccess, RenderFail, DidClick, Dislike };
    void sendEventForTesting(Event event, const std::vector<std::string>& dislikeReasons = {"不感兴趣"});
    static Ptr lastCreatedForTesting();

private:
    std::string _slotID;
    CGSize _adSize{};
    NSInteger _interval = 0;
    std::weak_ptr<UIViewController> _rootViewController;
    std::weak_ptr<BUNativeExpressBannerViewDelegate> _delegate;
};
