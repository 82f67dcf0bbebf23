/*
 * Runs advertising sources one after another and leaves the page at most once, whatever they
 * report. viewDidLoad reads the order, starts its first source and sets the limit; a failure goes
 * through sureAdSort to the next source, while closes and limits end in mainLogin. Reports pass
 * through onMain, so the fields they touch need no lock. Once _handedOver is set, late loads and
 * failures do nothing. BUDAnimationTool, at the end, is separate state shared by the whole
 * application.
 */
#include "shell/SAADViewController.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSString.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "QuartzCore/CABasicAnimation.h"
#include "QuartzCore/CAMediaTimingFunction.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIWindow.h"
#include "common/hud/STProgressHUD.h"
#include "shell/NBVOwnADView.h"
#include "shell/SAADSort.h"
#include "shell/SAOnMain.h"
#include "shell/SAThridSdkConfig.h"
#include "network/SAAppSettings.h"

namespace {

// These texts double as keys of the stored configuration: one spelled differently here is no
// longer found there, and its source drops out of the order.
const char* const kBaidu = "baidu";
const char* const kMeishu = "meishu";
const char* const kAdChuanshanjia = "chuanshanjia";
const char* const kAdGuangdiantong = "guangdiantong";
const char* const kOwnAd = "ownAd";

std::string adDisplayName(const std::string& name) {
    if (name == kBaidu) return "百度";
    if (name == kMeishu) return "美数";
    if (name == kAdChuanshanjia) return "穿山甲";
    if (name == kAdGuangdiantong) return "广点通";
    return name;
}

CGRect adScreenBounds() { return UIScreen::mainScreen()->bounds(); }

}  // namespace

// The block has to be installed before a page leaves: while it is empty, mainLogin marks the page
// as left but no window changes.
std::function<void(const std::shared_ptr<UIWindow>&)>& SAADViewController::handOver() {
    static std::function<void(const std::shared_ptr<UIWindow>&)> block;
    return block;
}

SAADViewController::~SAADViewController() {
    if (_backgroundObserver) NSNotificationCenter::defaultCenter()->removeObserver(_backgroundObserver.get());
    auto loop = NSRunLoop::mainRunLoop();
    if (_timeOut) loop->cancelScheduledBlock(*_timeOut);
    if (_clickedTimeOut) loop->cancelScheduledBlock(*_clickedTimeOut);
}

// ownAd stands last, so with this list four failures in a row lead to an immediate hand-over
// instead of a wait for the limit.
const std::vector<std::string>& SAADViewController::defaultSources() {
    static const std::vector<std::string> names = {kBaidu, kMeishu, kAdChuanshanjia, kAdGuangdiantong, kOwnAd};
    return names;
}

std::vector<std::string> SAADViewController::localAdSDKSort() const {
    return SAADSort::order(defaultSources(),
                           NSUserDefaults::standardUserDefaults()->objectForKey("adShowLevelNimbrava"));
}

void SAADViewController::viewDidLoad() {
    SABaseViewController::viewDidLoad();
    _sortArray = localAdSDKSort();
    view()->setFrame(adScreenBounds());
    view()->setBackgroundColor(UIColor::whiteColor());
    _imageViewBg = NSAlloc<UIImageView>();
    _imageViewBg->initWithFrame(CGRectMake(0, 0, adScreenBounds().size.width, adScreenBounds().size.height));
    _imageViewBg->setContentMode(UIViewContentModeScaleAspectFill);
    _imageViewBg->setImage(getDefaultImage());
    view()->addSubview(_imageViewBg);
    // The order can be empty: a configuration that names none of the default sources leaves
    // nothing to start, and the launch picture stays until the limit.
    if (!_sortArray.empty()) startAdName(_sortArray.front());
    std::weak_ptr<SAADViewController> weak = self<SAADViewController>();
    _backgroundObserver = NSNotificationCenter::defaultCenter()->addObserverForName(
        UIApplicationDidEnterBackgroundNotification, nullptr, dispatch_get_main_queue(), [weak](const NSNotification&) {
            if (auto page = weak.lock()) page->didEnterBackground();
        });
    // With ownAd first, startAdName has already handed over here, because onMain runs its block at
    // once on the main queue; a limit would have nothing left to end.
    if (!_handedOver)
        _timeOut = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(timeOutDelay, [weak] {
            if (auto page = weak.lock()) {
                page->_timeOut.reset();
                page->timeOutAction();
            }
        });
}

std::shared_ptr<UIImage> SAADViewController::getDefaultImage() {
    const PlistValue& name = NSBundle::mainBundle()->objectForInfoDictionaryKey("UILaunchStoryboardName");
    if (!name.isString() || name.stringValue().empty()) return nullptr;
    // The launch screen ships as a picture named after the storyboard.
    return UIImage::imageNamed(name.stringValue());
}

void SAADViewController::onMain(std::function<void(SAADViewController&)> block) { SAOnMain(*this, std::move(block)); }

// Builds the source's advertisement and keeps it in a field, because its reports arrive after this
// method has returned. baidu displays itself in the container; the other three are shown by their
// load reports. Delegates are passed as weak pointers, so they do not keep the page alive. An
// unknown name does nothing.
void SAADViewController::startAdName(const std::string& name) {
    onMain([name](SAADViewController& page) {
        if (page._handedOver) return;
        auto self = page.self<SAADViewController>();
        CGRect bounds = adScreenBounds();
        // The lowest 120 points stay free for the logo: a screen of 390 x 844 leaves 390 x 724,
        // and adBottomView puts its strip at y = 724.
        CGSize adSize = CGSizeMake(bounds.size.width, bounds.size.height - logoStripHeight);
        if (name == kMeishu) {
            page._msSplash = NSNew<MSSplashAd>();
            page._msSplash->setDelegate(std::weak_ptr<MSSplashAdDelegate>(self));
            // The strip is handed over before anything has loaded, so the launch picture must
            // stay; hiding it now would leave a white page during the load.
            page._msSplash->setBottomView(page.adBottomView(false));
            page._msSplash->loadAdWithPlacementId(SAThridSdkConfig::meiShuStartId());
        } else if (name == kAdChuanshanjia) {
            page._csjSplash = NSNew<BUSplashAd>();
            page._csjSplash->initWithSlotID(SAThridSdkConfig::csjStartId(), adSize);
            page._csjSplash->setDelegate(std::weak_ptr<BUSplashAdDelegate>(self));
            page._csjSplash->loadAdData();
        } else if (name == kAdGuangdiantong) {
            std::string placement = SAThridSdkConfig::gdtStartId();
            if (placement.empty()) placement = SAAppSettings::shared().outsideSDK.gdtDefaultStartId;
            page._gdtSplash = NSNew<GDTSplashAd>();
            page._gdtSplash->initWithPlacementId(placement);
            page._gdtSplash->setFetchDelay(3);
            page._gdtSplash->setDelegate(std::weak_ptr<GDTSplashAdDelegate>(self));
            page._gdtSplash->loadAd();
        } else if (name == kBaidu) {
            page._baiduContainer = UIView::viewWithFrame(CGRectMake(0, 0, adSize.width, adSize.height));
            page.view()->addSubview(page._baiduContainer);
            page._baiduSplash = NSNew<BaiduMobAdSplash>();
            page._baiduSplash->setDelegate(std::weak_ptr<BaiduMobAdSplashDelegate>(self));
            page._baiduSplash->setAdUnitTag(SAThridSdkConfig::baiduStartId());
            page._baiduSplash->loadAndDisplayUsingContainerView(page._baiduContainer);
        } else if (name == kOwnAd) {
            page.mainLogin();
            return;
        } else {
            return;
        }
        page.delogShowAdInfoName(name);
    });
}

// Looks the successor up by the failed name, so no position is kept between reports. With the
// order meishu, baidu, ownAd a failure of meishu starts baidu. When the last source fails, or the
// name is not in the order, nothing starts and the pending limit ends the page.
void SAADViewController::sureAdSort(const std::string& failedName) {
    auto found = std::find(_sortArray.begin(), _sortArray.end(), failedName);
    if (found == _sortArray.end() || found + 1 == _sortArray.end()) return;
    startAdName(*(found + 1));
}

void SAADViewController::delogShowAdInfoName(const std::string& name) {
    if (!NSUserDefaults::standardUserDefaults()->boolForKey("adDebug")) return;
    STProgressHUD::saas_otherShowErrorWithStatus(adDisplayName(name) + NSLocalizedString("AD", ""));
}

void SAADViewController::cancelTenSecond() {
    onMain([](SAADViewController& page) {
        if (page._timeOut) NSRunLoop::mainRunLoop()->cancelScheduledBlock(*page._timeOut);
        page._timeOut.reset();
    });
}

// Replaces the short limit by the long one. Later clicks keep the first timer: with clicks at 0 s
// and 40 s the page still ends at 60 s, not at 100 s.
void SAADViewController::clicked() {
    cancelTenSecond();
    onMain([](SAADViewController& page) {
        if (page._clickedTimeOut || page._handedOver) return;
        std::weak_ptr<SAADViewController> weak = page.self<SAADViewController>();
        // An advertisement that never reports its close must not hold the application forever.
        page._clickedTimeOut = NSRunLoop::mainRunLoop()->scheduleBlockAfterDelay(clickedTimeOutDelay, [weak] {
            if (auto page = weak.lock()) {
                page->_clickedTimeOut.reset();
                page->mainLogin();
            }
        });
    });
}

void SAADViewController::timeOutAction() { mainLogin(); }

// Timers and the own advertisement are released on every call, before the test for an earlier
// hand-over, so a repeated call also leaves nothing pending.
void SAADViewController::mainLogin() {
    onMain([](SAADViewController& page) {
        auto loop = NSRunLoop::mainRunLoop();
        if (page._timeOut) loop->cancelScheduledBlock(*page._timeOut);
        if (page._clickedTimeOut) loop->cancelScheduledBlock(*page._clickedTimeOut);
        page._timeOut.reset();
        page._clickedTimeOut.reset();
        if (page._ownAdImageView) page._ownAdImageView->invalidate();
        page._ownAdImageView.reset();
        // Several sources report their end more than once; the window changes hands once.
        if (page._handedOver) return;
        // Set before the block runs: should the change of root make a source report its close at
        // once, the nested call finds the page already left.
        page._handedOver = true;
        auto delegate = UIApplication::sharedApplication()->delegate();
        auto window = delegate ? delegate->window() : nullptr;
        if (auto& block = handOver()) block(window);
    });
}

// Only a chuanshanjia click sets _isClick, so going to the background without one leaves the
// advertisement in place.
void SAADViewController::didEnterBackground() {
    if (_isClick) mainLogin();
}

// Makes a new strip on each call and remembers the last one; the caller adds it to a view or gives
// it to a source. Hiding the launch picture suits callers whose advertisement has loaded.
UIImageView::Ptr SAADViewController::adBottomView(bool hideBackground) {
    CGRect bounds = adScreenBounds();
    auto strip = NSAlloc<UIImageView>();
    strip->initWithFrame(CGRectMake(0, bounds.size.height - logoStripHeight, bounds.size.width, logoStripHeight));
    strip->setContentMode(UIViewContentModeScaleAspectFill);
    strip->setImage(UIImage::imageNamed("icon_logo_begin"));
    if (hideBackground && _imageViewBg) _imageViewBg->setHidden(true);
    _bottomView = strip;
    return strip;
}

// The handlers hold the page weakly, since the page owns the view and a strong hold would form a
// cycle. Both end in mainLogin, which drops the view, so a later call makes a new one.
std::shared_ptr<NBVOwnADView> SAADViewController::ownAdImageView() {
    if (_ownAdImageView) return _ownAdImageView;
    auto adView = NSAlloc<NBVOwnADView>();
    adView->initWithFrame(adScreenBounds());
    auto weak = NSWeak(this);
    adView->setTimeOutHandler([weak] {
        if (auto page = weak.lock()) page->mainLogin();
    });
    adView->setClickHandler([weak](const std::string& deepLink, const std::string&) {
        auto page = weak.lock();
        if (!page) return;
        if (auto url = ownAdOpenableURL(deepLink)) UIApplication::sharedApplication()->openURL(url);
        page->mainLogin();
    });
    _ownAdImageView = adView;
    return _ownAdImageView;
}

std::shared_ptr<NSURL> SAADViewController::ownAdOpenableURL(const std::string& deepLink) {
    if (deepLink.empty()) return nullptr;
    // The query set leaves ':', '/', '?', '=' and '&' alone, so the link keeps its structure while
    // spaces and Chinese characters are escaped.
    const std::string encoded =
        NSString::stringByAddingPercentEncodingWithAllowedCharacters(deepLink, NSCharacterSet::URLQueryAllowedCharacterSet());
    auto url = NSURL::URLWithString(encoded);
    if (!url) return nullptr;
    // The shopping application's links carry parameters; whether it is there is asked of its bare scheme.
    const std::string shopScheme = SAThridSdkConfig::ownAdShopScheme();
    auto probe = url;
    if (!shopScheme.empty() && deepLink.rfind(shopScheme + "://", 0) == 0)
        probe = NSURL::URLWithString(shopScheme + "://");
    auto application = UIApplication::sharedApplication();
    return probe && application->canOpenURL(probe) ? url : nullptr;
}

std::shared_ptr<UIWindow> SAADViewController::pageWindow() {
    if (auto window = view()->window()) return window;
    auto delegate = UIApplication::sharedApplication()->delegate();
    return delegate ? delegate->window() : nullptr;
}

// "chuanshanjia"

void SAADViewController::splashAdLoadSuccess(BUSplashAd&) {
    onMain([](SAADViewController& page) {
        // The load may finish after the limit; showing it then would put an advertisement over the
        // normal root.
        if (page._handedOver || !page._csjSplash) return;
        page._csjSplash->showSplashViewInRootViewController(page.self<SAADViewController>());
        page.view()->addSubview(page.adBottomView(true));
    });
}

void SAADViewController::splashAdLoadFail(BUSplashAd&, const NSError&) {
    onMain([](SAADViewController& page) { page.sureAdSort(kAdChuanshanjia); });
}

void SAADViewController::splashAdRenderFail(BUSplashAd&, const NSError&) {
    onMain([](SAADViewController& page) { page.sureAdSort(kAdChuanshanjia); });
}

void SAADViewController::splashAdDidClick(BUSplashAd&) {
    onMain([](SAADViewController& page) {
        // Recorded in addition to the change of limits, because splashAdDidClose and
        // didEnterBackground decide by it.
        page._isClick = true;
        page.clicked();
    });
}

void SAADViewController::splashAdDidClose(BUSplashAd&, BUSplashAdCloseType) {
    onMain([](SAADViewController& page) {
        // After a click the splash may close while the page it opened is still up, so the
        // hand-over is left to splashAdViewControllerDidClose, the background or the 60 s limit.
        if (page._isClick) return;
        // Has to precede mainLogin: the hand-over can release the page, and the shrunken view
        // still needs it.
        if (page._csjSplash && page._csjSplash->zoomOutView())
            BUDAnimationTool::sharedInstance().splashContainerVC = page.self<SAADViewController>();
        page.mainLogin();
    });
}

void SAADViewController::splashAdViewControllerDidClose(BUSplashAd&) { mainLogin(); }

// "guangdiantong"

void SAADViewController::splashAdDidLoad(GDTSplashAd&) {
    onMain([](SAADViewController& page) {
        if (page._handedOver || !page._gdtSplash) return;
        page._gdtSplash->showAdInWindow(page.pageWindow(), page.adBottomView(true), nullptr);
    });
}

void SAADViewController::splashAdFailToPresent(GDTSplashAd&, const NSError&) {
    onMain([](SAADViewController& page) { page.sureAdSort(kAdGuangdiantong); });
}

void SAADViewController::splashAdDidPresentFullScreenModal(GDTSplashAd&) { clicked(); }

void SAADViewController::splashAdDidDismissFullScreenModal(GDTSplashAd&) { mainLogin(); }

void SAADViewController::splashAdApplicationWillEnterBackground(GDTSplashAd&) { mainLogin(); }

void SAADViewController::splashAdWillClosed(GDTSplashAd&) { mainLogin(); }

// "meishu"

void SAADViewController::msSplashReady(MSSplashAd&) {
    onMain([](SAADViewController& page) {
        if (page._handedOver || !page._msSplash) return;
        page._msSplash->showSplashAdInWindow(page.pageWindow());
    });
}

void SAADViewController::msSplashError(MSSplashAd&, const NSError&) {
    onMain([](SAADViewController& page) { page.sureAdSort(kMeishu); });
}

void SAADViewController::msSplashClick(MSSplashAd&) { clicked(); }

void SAADViewController::msSplashWillClose(MSSplashAd&) { mainLogin(); }

void SAADViewController::msSplashClosed(MSSplashAd&) { mainLogin(); }

// "baidu"

std::string SAADViewController::publisherId() { return SAThridSdkConfig::baiduAppId(); }

void SAADViewController::splashAdLoadFail(BaiduMobAdSplash&) {
    onMain([](SAADViewController& page) { page.sureAdSort(kBaidu); });
}

void SAADViewController::splashlFailPresentScreen(BaiduMobAdSplash&, BaiduMobFailReason) {
    onMain([](SAADViewController& page) { page.sureAdSort(kBaidu); });
}

void SAADViewController::splashDidClicked(BaiduMobAdSplash&) { clicked(); }

void SAADViewController::splashDidDismissScreen(BaiduMobAdSplash&) { mainLogin(); }

void SAADViewController::splashDidDismissLp(BaiduMobAdSplash&) { mainLogin(); }

BUDAnimationTool& BUDAnimationTool::sharedInstance() {
    static BUDAnimationTool tool;
    return tool;
}

namespace {

// Tells the tool when the shrinking mask has run.
class BUDMaskDelegate : public CAAnimationDelegate {
public:
    explicit BUDMaskDelegate(std::function<void()> stopped) : _stopped(std::move(stopped)) {}
    void animationDidStop(CAAnimation&, bool) override {
        // The function is taken out before the call, so a second stop report finds nothing and the
        // transition ends once.
        if (auto stopped = std::exchange(_stopped, nullptr)) stopped();
    }

private:
    std::function<void()> _stopped;
};

CGPath circlePath(CGPoint centre, CGFloat radius) {
    return UIBezierPath::bezierPathWithOvalInRect(
               CGRectMake(centre.x - radius, centre.y - radius, 2 * radius, 2 * radius))->CGPath();
}

}  // namespace

void BUDAnimationTool::transitionFromView(const std::shared_ptr<UIView>& fromView,
                                          const std::shared_ptr<UIView>& toView, std::function<void()> completion) {
    // A call ignored here also drops its completion without running it. The flag stays set until
    // maskAnimationDidStop.
    if (isAnimationStart || !fromView || !toView) return;
    isAnimationStart = true;
    splashView = fromView;
    zoomOutView = toView;
    splashCompletion = std::move(completion);

    const CGSize size = toView->frame().size;
    const CGRect screen = UIScreen::mainScreen()->bounds();
    // On a 390 x 844 screen a 100 x 150 view ends at (274, 594) with its centre at (324, 669). It
    // starts at half size around the same centre, 50 x 75 at (299, 631.5), so it later grows
    // without drifting.
    resultFrame = CGRectMake(screen.size.width - size.width - 16, screen.size.height - size.height - 100, size.width,
                             size.height);
    const CGPoint centre = CGPointMake(CGRectGetMidX(resultFrame), CGRectGetMidY(resultFrame));
    const CGRect half = CGRectMake(centre.x - size.width / 4, centre.y - size.height / 4, size.width / 2,
                                   size.height / 2);
    toView->setFrame(half);

    const CGRect bounds = fromView->bounds();
    // The starting radius is the full diagonal, about 930 for 390 x 844, so the circle reaches
    // past every corner and the first frame cuts nothing off.
    const CGFloat diagonal = std::hypot(bounds.size.width, bounds.size.height);
    // The mask path is in fromView's own coordinates; null means that the point comes from window
    // coordinates.
    const CGPoint halfCentre = fromView->convertPointFromView(centre, nullptr);
    const CGPath from = circlePath(CGPointMake(CGRectGetMidX(bounds), CGRectGetMidY(bounds)), diagonal);
    const CGPath to = circlePath(halfCentre, std::min(half.size.width, half.size.height) / 2);

    auto mask = NSNew<CAShapeLayer>();
    // The layer gets the final path at once, because the animation changes only what is displayed.
    // With the large circle here, the whole splash would reappear when the animation is removed.
    mask->setPath(to);
    fromView->layer()->setMask(mask);
    auto shrink = CABasicAnimation::animationWithKeyPath("path");
    shrink->setFromValue(CAValue(from));
    shrink->setToValue(CAValue(to));
    shrink->setDuration(maskDuration);
    shrink->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionEaseInEaseOut));
    shrink->setDelegate(std::make_shared<BUDMaskDelegate>([] { sharedInstance().maskAnimationDidStop(); }));
    mask->addAnimation(shrink, "path");
}

// The completion runs while isAnimationStart is still true, so a transition started from inside it
// is ignored. The small view is held weakly; if it has gone, only the state is cleared.
void BUDAnimationTool::maskAnimationDidStop() {
    if (auto completion = std::exchange(splashCompletion, nullptr)) completion();
    if (auto view = zoomOutView.lock()) {
        const CGRect target = resultFrame;
        std::weak_ptr<UIView> weak = view;
        UIView::animateWithDuration(moveDuration, [weak, target] {
            if (auto view = weak.lock()) view->setFrame(target);
        });
    }
    splashView.reset();
    zoomOutView.reset();
    isAnimationStart = false;
}
