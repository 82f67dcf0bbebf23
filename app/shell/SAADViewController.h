#pragma once
// The splash-advertising page made the window's root at launch: a copy of the launch screen, the
// advertising sources tried one after another in the configured order ("adShowLevelNimbrava"), 8.5 s in
// all, then the hand-over to the normal root, once: handOver(), which root switching sets to
// UIWindowExtension::switchRootViewController on the application delegate's window. A click cancels the
// 8.5 s limit; an outer limit of 60 s after the click still hands over should the advertisement never
// report its close. The sources' reports may come from other threads: they are re-posted to the main
// queue. "ownAd" hands over at once.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BUAdSDK/BUAdSDK.h"
#include "BaiduMobAdSDK/BaiduMobAdSplash.h"
#include "Foundation/NSRunLoop.h"
#include "GDTMobSDK/GDTMobSDK.h"
#include "MSAdSDK/MSAdSDK.h"
#include "UIKit/UIImageView.h"
#include "shell/SABaseViewController.h"

class NBVOwnADView;

class SAADViewController : public SABaseViewController,
                           public BUSplashAdDelegate,
                           public GDTSplashAdDelegate,
                           public MSSplashAdDelegate,
                           public BaiduMobAdSplashDelegate {
public:
    using Ptr = std::shared_ptr<SAADViewController>;
    static constexpr NSTimeInterval timeOutDelay = 8.5;
    // How long a clicked advertisement may keep the page before it hands over anyway.
    static constexpr NSTimeInterval clickedTimeOutDelay = 60;
    static constexpr CGFloat logoStripHeight = 120;

    ~SAADViewController() override;

    // What leaving does with the application delegate's window; installed once by root switching.
    static std::function<void(const std::shared_ptr<UIWindow>&)>& handOver();

    void viewDidLoad() override;

    const std::vector<std::string>& sortArray() const { return _sortArray; }
    const UIImageView::Ptr& imageViewBg() const { return _imageViewBg; }
    bool isClicked() const { return _isClick; }
    bool hasHandedOver() const { return _handedOver; }
    bool hasPendingTimeOut() const { return _timeOut.has_value(); }
    // The logo strip, when one was added or handed to a source.
    const UIImageView::Ptr& bottomView() const { return _bottomView; }

    // The default source names, in their order.
    static const std::vector<std::string>& defaultSources();
    std::vector<std::string> localAdSDKSort() const;
    void startAdName(const std::string& name);
    void sureAdSort(const std::string& failedName);
    void mainLogin();
    void cancelTenSecond();
    void timeOutAction();
    UIImageView::Ptr adBottomView(bool hideBackground = true);
    // The launch storyboard's snapshot; nil without one.
    static std::shared_ptr<UIImage> getDefaultImage();
    // Made on the first call; nothing of the page asks for it, so "ownAd" shows no advertisement.
    std::shared_ptr<NBVOwnADView> ownAdImageView();
    // The deep link to open for a click on the own advertisement: nil when the system cannot open it.
    static std::shared_ptr<NSURL> ownAdOpenableURL(const std::string& deepLink);

    // "chuanshanjia"
    void splashAdLoadSuccess(BUSplashAd&) override;
    void splashAdLoadFail(BUSplashAd&, const NSError&) override;
    void splashAdRenderFail(BUSplashAd&, const NSError&) override;
    void splashAdDidClick(BUSplashAd&) override;
    void splashAdDidClose(BUSplashAd&, BUSplashAdCloseType) override;
    void splashAdViewControllerDidClose(BUSplashAd&) override;
    // "guangdiantong"
    void splashAdDidLoad(GDTSplashAd&) override;
    void splashAdFailToPresent(GDTSplashAd&, const NSError&) override;
    void splashAdDidPresentFullScreenModal(GDTSplashAd&) override;
    void splashAdDidDismissFullScreenModal(GDTSplashAd&) override;
    void splashAdApplicationWillEnterBackground(GDTSplashAd&) override;
    void splashAdWillClosed(GDTSplashAd&) override;
    // "meishu"
    void msSplashReady(MSSplashAd&) override;
    void msSplashError(MSSplashAd&, const NSError&) override;
    void msSplashClick(MSSplashAd&) override;
    void msSplashWillClose(MSSplashAd&) override;
    void msSplashClosed(MSSplashAd&) override;
    // "baidu"
    std::string publisherId() override;
    void splashAdLoadFail(BaiduMobAdSplash&) override;
    void splashlFailPresentScreen(BaiduMobAdSplash&, BaiduMobFailReason) override;
    void splashDidClicked(BaiduMobAdSplash&) override;
    void splashDidDismissScreen(BaiduMobAdSplash&) override;
    void splashDidDismissLp(BaiduMobAdSplash&) override;

private:
    // Runs the block on the main queue, holding the page, unless it is there already.
    void onMain(std::function<void(SAADViewController&)> block);
    void clicked();
    void delogShowAdInfoName(const std::string& name);
    void didEnterBackground();
    std::shared_ptr<UIWindow> pageWindow();

    std::vector<std::string> _sortArray;
    UIImageView::Ptr _imageViewBg;
    UIImageView::Ptr _bottomView;
    bool _isClick = false;
    bool _handedOver = false;
    bool _hasShowOwnAD = false;
    std::string _ownImgUrl, _ownAdUrl;
    std::shared_ptr<NBVOwnADView> _ownAdImageView;
    std::optional<NSRunLoop::TaskID> _timeOut;
    std::optional<NSRunLoop::TaskID> _clickedTimeOut;
    std::shared_ptr<NSObject> _backgroundObserver;
    BUSplashAd::Ptr _csjSplash;
    GDTSplashAd::Ptr _gdtSplash;
    MSSplashAd::Ptr _msSplash;
    BaiduMobAdSplash::Ptr _baiduSplash;
    UIView::Ptr _baiduContainer;
};

// Keeps the splash page alive while a shrunken "chuanshanjia" advertisement stays after the hand-over,
// and offers the shrinking transition into that small view (nothing calls it yet): the splash masked by a
// circle shrinking over 1 s into the small view at half size, then the small view grown to its place at
// the bottom right over 0.5 s. A call while one runs does nothing.
class BUDAnimationTool {
public:
    static constexpr NSTimeInterval maskDuration = 1;
    static constexpr NSTimeInterval moveDuration = 0.5;
    static BUDAnimationTool& sharedInstance();
    std::shared_ptr<UIViewController> splashContainerVC;
    std::weak_ptr<UIView> splashView;
    std::weak_ptr<UIView> zoomOutView;
    CGRect resultFrame{};
    bool isAnimationStart = false;
    std::function<void()> splashCompletion;

    void transitionFromView(const std::shared_ptr<UIView>& fromView, const std::shared_ptr<UIView>& toView,
                            std::function<void()> completion);

private:
    void maskAnimationDidStop();
};
