/*
 * Drives the splash advertisement page with reports sent by hand from the advertising networks, on
 * a run loop whose time the tests move. A test stores the order of sources, shows the page, which
 * starts the first source, and then sends events: a failure moves on to the next source, while a
 * leave event or a time limit hands the window over. The hand-over goes through a static hook that
 * the fixture replaces, recording the time and the window. A second fixture adds the application's
 * own picture advertisement with its count, skip and tap, and the last test covers the zoom-out
 * transition. Defaults, settings, networks and the animation tool are shared, so each test sets
 * them up and clears them.
 */
#include <gtest/gtest.h>

#include "GlueTestSupport.h"

#include <thread>

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSString.h"
#include "Foundation/NSURL.h"
#include "Foundation/NSUserDefaults.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIScreen.h"
#include "network/SAAppSettings.h"
#include "QuartzCore/CAShapeLayer.h"
#include "SDWebImage/SDImageCache.h"
#include "UIKit/UIButton.h"
#include "UIKit/UIImageView.h"
#include "shell/NBVOwnADView.h"
#include "shell/SAADViewController.h"
#include "shell/SAThridSdkConfig.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using GlueTest::hudText;

class SAADViewControllerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    // Set in the constructor so that it already holds when KeyWindowTest::SetUp runs.
    SAADViewControllerTest() { delegateWindow = true; }
    void SetUp() override {
        KeyWindowTest::SetUp();
        NSUserDefaults::resetStandardUserDefaults();
        SVProgressHUD::resetForTesting();
        GlueTest::useBundledSettings();
        GlueTest::startAdvertisingNetworks();
        BaiduMobAdSplash::callsForTesting().clear();
        // The hook is static and captures this fixture, so TearDown has to empty it before the
        // fixture goes away.
        SAADViewController::handOver() = [this](const std::shared_ptr<UIWindow>& to) {
            handOvers.push_back({elapsed(), to});
        };
        BUDAnimationTool::sharedInstance().splashContainerVC.reset();
    }
    // The page and the animation tool's hold on it go first, then the hook. The loop is then moved
    // past the longest limit, so that time-outs still queued come due while the fixture lives and
    // cannot record a hand-over in it.
    void TearDown() override {
        window->setRootViewController(nullptr);
        page.reset();
        BUDAnimationTool::sharedInstance().splashContainerVC.reset();
        SAADViewController::handOver() = nullptr;
        loop->advance(SAADViewController::clickedTimeOutDelay + 1);
        SVProgressHUD::resetForTesting();
        NSUserDefaults::resetStandardUserDefaults();
        SAAppSettings::setShared(_saved);
        KeyWindowTest::TearDown();
    }
    // The JSON maps source names to ranks, and the lower rank is tried first: {"ownAd": 0,
    // "baidu": 1} starts with ownAd. The tests call this before show(), since the page starts its
    // first source there.
    void configure(const char* json) {
        NSUserDefaults::standardUserDefaults()->setObject(
            NSJSONSerialization::JSONObjectWithData(std::string_view(json)), "adShowLevelNimbrava");
    }
    // Replaces the page of an earlier call, so one test can show several in turn. Running the loop
    // until idle lets the first source start before the test looks for it.
    void show() {
        page = NSNew<SAADViewController>();
        window->setRootViewController(page);
        loop->runUntilIdle();
    }
    // The moment is in seconds of the test loop's time, which lets the limits be checked exactly.
    struct HandOver {
        double at;
        std::shared_ptr<UIWindow> window;
    };
    NimbravaTest::ScopedTemporaryHome home;
    // Read while the fixture is constructed, before SetUp makes the bundled settings the shared
    // ones, so TearDown can put back what was there.
    SAAppSettings _saved = SAAppSettings::shared();
    SAADViewController::Ptr page;
    std::vector<HandOver> handOvers;
};

// With no configuration every source is tried in the default order, each with its own slot, and
// "ownAd" hands over at once when reached.
TEST_F(SAADViewControllerTest, WithoutAConfigurationTheSourcesFallThroughInTheDefaultOrder) {
    show();
    EXPECT_EQ(page->sortArray(),
              (std::vector<std::string>{"baidu", "meishu", "chuanshanjia", "guangdiantong", "ownAd"}));
    CGSize screen = UIScreen::mainScreen()->bounds().size;

    auto baidu = BaiduMobAdSplash::lastCreatedForTesting();
    ASSERT_TRUE(baidu);
    EXPECT_EQ(baidu->AdUnitTag(), SAThridSdkConfig::baiduStartId());
    EXPECT_EQ(page->publisherId(), SAThridSdkConfig::baiduAppId());
    ASSERT_TRUE(baidu->containerView());
    // The advertisement leaves the lowest 120 points free for the logo strip: on a screen 667
    // points high it would be 547 high.
    EXPECT_EQ(baidu->containerView()->frame(), CGRectMake(0, 0, screen.width, screen.height - 120));
    EXPECT_FALSE(page->imageViewBg()->isHidden());
    // Each failure report is followed by a run of the loop, because the page handles reports later
    // on the main thread. Only then does the next source exist.
    baidu->sendEventForTesting(BaiduMobAdSplash::LoadFail);
    loop->runUntilIdle();

    auto meishu = MSSplashAd::lastCreatedForTesting();
    ASSERT_TRUE(meishu);
    EXPECT_EQ(meishu->placementId(), SAThridSdkConfig::meiShuStartId());
    ASSERT_TRUE(meishu->bottomView());
    EXPECT_EQ(meishu->bottomView()->frame(), CGRectMake(0, screen.height - 120, screen.width, 120));
    EXPECT_FALSE(page->imageViewBg()->isHidden()) << "the mediation SDK's strip keeps the launch copy";
    meishu->sendEventForTesting(MSSplashAd::Error);
    loop->runUntilIdle();

    auto csj = BUSplashAd::lastCreatedForTesting();
    ASSERT_TRUE(csj);
    EXPECT_EQ(csj->slotID(), SAThridSdkConfig::csjStartId());
    EXPECT_EQ(csj->adSize(), CGSizeMake(screen.width, screen.height - 120));
    csj->sendEventForTesting(BUSplashAd::LoadFail);
    loop->runUntilIdle();

    auto gdt = GDTSplashAd::lastCreatedForTesting();
    ASSERT_TRUE(gdt);
    EXPECT_EQ(gdt->placementId(), SAThridSdkConfig::gdtStartId());
    EXPECT_EQ(gdt->fetchDelay(), 3);
    EXPECT_TRUE(handOvers.empty());
    // The last network's failure reaches "ownAd", which needs no further event to hand over. No
    // time has been advanced, hence a moment below 1 s.
    gdt->sendEventForTesting(GDTSplashAd::FailToPresent);
    loop->runUntilIdle();
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_LT(handOvers[0].at, 1);
    EXPECT_EQ(handOvers[0].window, window);
    loop->advance(9);
    EXPECT_EQ(handOvers.size(), 1u) << "the 8.5 s limit went with the hand-over";
}

// An unknown name is dropped instead of falling back to the default order, so no source starts and
// the time limit is the only way out.
TEST_F(SAADViewControllerTest, AConfigurationOfUnknownNamesStartsNothingAndLeavesAt8_5s) {
    configure(R"({"tencent": 1})");
    show();
    EXPECT_TRUE(page->sortArray().empty());
    EXPECT_FALSE(BaiduMobAdSplash::lastCreatedForTesting());
    EXPECT_FALSE(BUSplashAd::lastCreatedForTesting());
    loop->advance(8.4);
    EXPECT_TRUE(handOvers.empty());
    loop->advance(0.1);
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_DOUBLE_EQ(handOvers[0].at, 8.5);
}

// The list has no "ownAd" at its end, so when the second source fails nothing is left to try and
// the page stays until 8 + 0.5 = 8.5 s.
TEST_F(SAADViewControllerTest, TheConfiguredOrderAndAFailureOfTheLastWaitsForTheLimit) {
    configure(R"({"guangdiantong": 1, "chuanshanjia": 2})");
    show();
    auto gdt = GDTSplashAd::lastCreatedForTesting();
    ASSERT_TRUE(gdt);
    EXPECT_FALSE(BUSplashAd::lastCreatedForTesting());
    gdt->sendEventForTesting(GDTSplashAd::FailToPresent);
    loop->runUntilIdle();
    auto csj = BUSplashAd::lastCreatedForTesting();
    ASSERT_TRUE(csj);
    csj->sendEventForTesting(BUSplashAd::RenderFail);
    loop->advance(8);
    EXPECT_TRUE(handOvers.empty());
    loop->advance(0.5);
    EXPECT_EQ(handOvers.size(), 1u);
}

// Rank 0 puts "ownAd" ahead of baidu, so baidu is never created, and the hand-over also cancels
// the 8.5 s limit.
TEST_F(SAADViewControllerTest, OwnAdFirstLeavesAtOnce) {
    configure(R"({"ownAd": 0, "baidu": 1})");
    show();
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_FALSE(BaiduMobAdSplash::lastCreatedForTesting());
    EXPECT_FALSE(page->hasPendingTimeOut());
}

// A loaded advertisement shows with the logo strip over the launch copy; a click at 8 s keeps the page
// beyond 8.5 s until the advertiser's page closes.
TEST_F(SAADViewControllerTest, AClickKeepsThePageUntilTheAdvertisersPageCloses) {
    configure(R"({"chuanshanjia": 1})");
    show();
    auto csj = BUSplashAd::lastCreatedForTesting();
    ASSERT_TRUE(csj);
    csj->sendEventForTesting(BUSplashAd::LoadSuccess);
    loop->runUntilIdle();
    ASSERT_TRUE(page->bottomView());
    EXPECT_EQ(page->bottomView()->superview(), page->view());
    EXPECT_TRUE(page->imageViewBg()->isHidden());
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAADViewController-chuanshanjia.png"), 2));
    // The click at 8 s falls just inside the 8.5 s limit. Five more seconds bring the time to 13
    // s, which shows that the click lifted that limit.
    loop->advance(8);
    csj->sendEventForTesting(BUSplashAd::DidClick);
    loop->advance(5);
    EXPECT_TRUE(handOvers.empty());
    EXPECT_TRUE(page->isClicked());
    // Its close after the click is not a leave: the advertiser's page is still up.
    csj->sendEventForTesting(BUSplashAd::DidClose, BUSplashAdCloseType_ClickAd);
    loop->runUntilIdle();
    EXPECT_TRUE(handOvers.empty());
    // This report, not the advertisement's own close, ends the wait after a click.
    csj->sendEventForTesting(BUSplashAd::ViewControllerDidClose);
    loop->runUntilIdle();
    EXPECT_EQ(handOvers.size(), 1u);
}

// A landing page that never reports its end does not keep the application on the splash for ever.
TEST_F(SAADViewControllerTest, AfterAClickAnOuterLimitStillHandsOver) {
    configure(R"({"guangdiantong": 1})");
    show();
    auto gdt = GDTSplashAd::lastCreatedForTesting();
    ASSERT_TRUE(gdt);
    gdt->sendEventForTesting(GDTSplashAd::DidLoad);
    loop->runUntilIdle();
    // The network is given the page's own strip, not a second one.
    EXPECT_EQ(gdt->bottomView(), page->bottomView());
    loop->advance(8);
    // For this network, presenting the full-screen page counts as the click. The outer limit runs
    // from this moment, not from the start, so the hand-over is due at 8 s plus
    // clickedTimeOutDelay.
    gdt->sendEventForTesting(GDTSplashAd::DidPresentFullScreenModal);
    loop->advance(SAADViewController::clickedTimeOutDelay - 0.1);
    EXPECT_TRUE(handOvers.empty());
    loop->advance(0.1);
    ASSERT_EQ(handOvers.size(), 1u);
    EXPECT_DOUBLE_EQ(handOvers[0].at, 8 + SAADViewController::clickedTimeOutDelay);
    // Later reports change nothing: the window changes hands once.
    gdt->sendEventForTesting(GDTSplashAd::DidDismissFullScreenModal);
    gdt->sendEventForTesting(GDTSplashAd::WillClosed);
    loop->runUntilIdle();
    EXPECT_EQ(handOvers.size(), 1u);
}

// Each source has its own events that mean the user is done, and any one of those listed must hand
// over exactly once and cancel the time limit, even with no load reported before it.
TEST_F(SAADViewControllerTest, TheLeaveEventsOfEverySource) {
    struct Case {
        const char* configuration;
        std::function<void()> leave;
    };
    // The lambdas look up the last created advertisement when they are called, after show(), so
    // they reach the one made for their own round.
    const Case cases[] = {
        {R"({"meishu": 1})", [] { MSSplashAd::lastCreatedForTesting()->sendEventForTesting(MSSplashAd::WillClose); }},
        {R"({"meishu": 1})", [] { MSSplashAd::lastCreatedForTesting()->sendEventForTesting(MSSplashAd::Closed); }},
        {R"({"baidu": 1})",
         [] { BaiduMobAdSplash::lastCreatedForTesting()->sendEventForTesting(BaiduMobAdSplash::DidDismissScreen); }},
        {R"({"baidu": 1})",
         [] { BaiduMobAdSplash::lastCreatedForTesting()->sendEventForTesting(BaiduMobAdSplash::DidDismissLp); }},
        {R"({"guangdiantong": 1})",
         [] { GDTSplashAd::lastCreatedForTesting()->sendEventForTesting(GDTSplashAd::ApplicationWillEnterBackground); }},
        {R"({"chuanshanjia": 1})",
         [] { BUSplashAd::lastCreatedForTesting()->sendEventForTesting(BUSplashAd::DidClose); }},
    };
    for (const auto& c : cases) {
        // Cleared for each round, so the count of one below belongs to this case alone.
        handOvers.clear();
        configure(c.configuration);
        show();
        c.leave();
        loop->runUntilIdle();
        EXPECT_EQ(handOvers.size(), 1u) << c.configuration;
        EXPECT_FALSE(page->hasPendingTimeOut());
    }
}

// The zoom-out view must be set before the close is reported. The animation tool then holds the
// page, which would otherwise lose its owner when the window gets another root controller.
TEST_F(SAADViewControllerTest, AZoomedOutAdvertisementKeepsThePageAfterTheHandOver) {
    configure(R"({"chuanshanjia": 1})");
    show();
    auto csj = BUSplashAd::lastCreatedForTesting();
    csj->setZoomOutViewForTesting(NSNew<UIView>());
    csj->sendEventForTesting(BUSplashAd::DidClose, BUSplashAdCloseType_CountdownToZero);
    loop->runUntilIdle();
    EXPECT_EQ(handOvers.size(), 1u);
    EXPECT_EQ(BUDAnimationTool::sharedInstance().splashContainerVC, page);
}

TEST_F(SAADViewControllerTest, EnteringTheBackgroundLeavesOnlyAfterAClick) {
    configure(R"({"chuanshanjia": 1})");
    show();
    auto post = [] {
        NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidEnterBackgroundNotification, nullptr);
    };
    // The first notification comes before any click and must change nothing; the same one after
    // the click makes the page leave.
    post();
    loop->runUntilIdle();
    EXPECT_TRUE(handOvers.empty());
    BUSplashAd::lastCreatedForTesting()->sendEventForTesting(BUSplashAd::DidClick);
    post();
    loop->runUntilIdle();
    EXPECT_EQ(handOvers.size(), 1u);
}

// The networks report from threads of their own: the page acts on the main thread.
TEST_F(SAADViewControllerTest, ReportsFromAnotherThreadAreHandledOnTheMainThread) {
    configure(R"({"meishu": 1, "chuanshanjia": 2})");
    show();
    auto meishu = MSSplashAd::lastCreatedForTesting();
    std::thread sdkThread([meishu] { meishu->sendEventForTesting(MSSplashAd::Error); });
    // Joining first proves that the report has already been sent. That the next source is still
    // absent shows the page did not act on the sending thread, but waited for the main loop.
    sdkThread.join();
    EXPECT_FALSE(BUSplashAd::lastCreatedForTesting());
    loop->runUntilIdle();
    EXPECT_TRUE(BUSplashAd::lastCreatedForTesting());
}

TEST_F(SAADViewControllerTest, TheDebugNoteShowsOnlyWithTheSwitch) {
    configure(R"({"baidu": 1, "meishu": 2})");
    show();
    loop->advance(0.5);
    EXPECT_EQ(hudText(), "");
    // The switch is turned on after the page is shown and still takes effect, so it is not read
    // just once at the start. The note then names meishu, the source tried after baidu failed.
    NSUserDefaults::standardUserDefaults()->setBool(true, "adDebug");
    BaiduMobAdSplash::lastCreatedForTesting()->sendEventForTesting(BaiduMobAdSplash::LoadFail);
    loop->advance(0.5);
    EXPECT_EQ(hudText(), "美数" + NSLocalizedString("AD", ""));
}

// The own advertisement: a picture that loads starts the count at once; each second lowers it and the
// time-out runs once when it reaches 1; nothing after.
class NBVOwnADViewTest : public SAADViewControllerTest {
protected:
    // Clearing the memory cache makes each test read its picture anew instead of finding one left
    // by another test. The view stands alone here, and its handlers record into the fixture.
    void SetUp() override {
        SAADViewControllerTest::SetUp();
        SDImageCache::sharedImageCache()->clearMemory();
        view = NSAlloc<NBVOwnADView>();
        view->initWithFrame(CGRectMake(0, 0, 375, 667));
        view->setTimeOutHandler([this] { ++timeOuts; });
        view->setClickHandler([this](const std::string& link, const std::string& web) { clicks.push_back({link, web}); });
    }
    void TearDown() override {
        // The view goes before the fixture, since its handlers capture this.
        view.reset();
        SDImageCache::sharedImageCache()->clearMemory();
        SAADViewControllerTest::TearDown();
    }
    std::string picture() const {
        return "file://" + NSBundle::mainBundle()->pathForResource("icon_logo_begin@2x", "png", "images");
    }
    // The picture is read on a background queue; its arrival is posted to the main queue.
    void load(const std::string& url) {
        view->setImgUrl(url);
        // The wait ends on a started count or on a time-out, because a picture that fails to load
        // never starts counting. The 5 bounds the wait if neither happens.
        loop->runUntil([this] { return view->isCounting() || timeOuts > 0; }, 5);
    }
    NBVOwnADView::Ptr view;
    int timeOuts = 0;
    std::vector<std::pair<std::string, std::string>> clicks;
};

TEST_F(NBVOwnADViewTest, TheCountStartsWithThePictureAndEndsOnceAtOne) {
    EXPECT_EQ(view->skipButton()->titleForState(UIControlStateNormal), NSString::stringWithFormat(NSLocalizedString("jumpad", ""), 5));
    EXPECT_EQ(view->adLabel()->frame().origin, CGPointMake(16, 38));
    EXPECT_TRUE(view->detailLabel()->isHidden());
    EXPECT_EQ(view->skipButton()->frame().origin.y, 52);
    // The button's right edge keeps 16 points from the side: 375 - 16 = 359.
    EXPECT_EQ(CGRectGetMaxX(view->skipButton()->frame()), 375 - 16);
    load(picture());
    ASSERT_TRUE(view->isCounting());
    // The title starts at 5 and the first tick takes it to 4 at once, so after 1 s it is 3 and
    // after 3 s it is 1, where the time-out runs. Zero is never shown.
    EXPECT_EQ(view->count(), 4) << "the first tick comes at once";
    loop->advance(1);
    EXPECT_EQ(view->count(), 3);
    EXPECT_EQ(timeOuts, 0);
    loop->advance(2);
    EXPECT_EQ(view->count(), 1);
    EXPECT_EQ(view->skipButton()->titleForState(UIControlStateNormal), NSString::stringWithFormat(NSLocalizedString("jumpad", ""), 1));
    EXPECT_EQ(timeOuts, 1);
    EXPECT_FALSE(view->isCounting());
    loop->advance(5);
    // Once the count has ended, skip and tap are ignored, so the handlers cannot run a second
    // time.
    view->skipAction();
    view->tapAction();
    EXPECT_EQ(timeOuts, 1);
    EXPECT_TRUE(clicks.empty());
}

TEST_F(NBVOwnADViewTest, APictureThatDoesNotLoadEndsAtOnce) {
    // With no picture there is nothing to count for: the time-out handler runs without any tick.
    load("file:///nonexistent/own-ad.png");
    EXPECT_EQ(timeOuts, 1);
    EXPECT_FALSE(view->isCounting());
}

TEST_F(NBVOwnADViewTest, SkipAndTapStopTheCount) {
    load(picture());
    // A skip goes through the same handler as a count that ran out, whereas a tap calls the click
    // handler and leaves the time-outs as they are.
    view->skipAction();
    EXPECT_EQ(timeOuts, 1);
    EXPECT_FALSE(view->isCounting());

    // A fresh view is needed, because one that has already ended ignores taps.
    view = NSAlloc<NBVOwnADView>();
    view->initWithFrame(CGRectMake(0, 0, 375, 667));
    view->setTimeOutHandler([this] { ++timeOuts; });
    view->setClickHandler([this](const std::string& link, const std::string& web) { clicks.push_back({link, web}); });
    view->setAdUrl("shop://item?id=7@^@https://localhost/item/7");
    load(picture());
    view->tapAction();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0], (std::pair<std::string, std::string>{"shop://item?id=7", "https://localhost/item/7"}));
    loop->advance(5);
    EXPECT_EQ(timeOuts, 1) << "the tap ended the count";
}

// The text is cut at "@^@": the first piece is the deep link and the last the web address, so a
// middle piece is lost. Without a separator both are the whole text, and an empty text gives two
// empty ones.
TEST_F(NBVOwnADViewTest, TheAddressTextSplitsIntoDeepLinkAndWebAddress) {
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"app://a@^@https://b", "app://a", "https://b"},
        {"https://only", "https://only", "https://only"},
        {"app://a@^@mid@^@https://c", "app://a", "https://c"},
        {"", "", ""},
    };
    for (const auto& [text, link, web] : cases) {
        view->setAdUrl(text);
        EXPECT_EQ(view->deepLink(), link) << text;
        EXPECT_EQ(view->webURL(), web) << text;
    }
}

// The page makes the view only when asked; its time-out leaves and drops it; a click opens the deep
// link only when the system can, the shopping application asked by its bare scheme.
TEST_F(NBVOwnADViewTest, ThePagesOwnAdvertisementLeavesAndOpensWhatTheSystemCan) {
    // With baidu listed alone the page stays up waiting for its report, so the hand-over below can
    // only come from the own advertisement.
    configure(R"({"baidu": 1})");
    show();
    auto adView = page->ownAdImageView();
    ASSERT_TRUE(adView);
    EXPECT_EQ(page->ownAdImageView(), adView);
    adView->skipAction();
    loop->runUntilIdle();
    EXPECT_EQ(handOvers.size(), 1u);
    // Asking again makes a new view. The old one is still held by adView, so its address cannot be
    // reused and the comparison is sound.
    EXPECT_FALSE(page->ownAdImageView() == adView) << "dropped when the page left";

    auto app = UIApplication::sharedApplication();
    EXPECT_FALSE(SAADViewController::ownAdOpenableURL("unknownapp://x"));
    EXPECT_FALSE(SAADViewController::ownAdOpenableURL(""));
    // A space is percent-encoded rather than making the address invalid, and https needs no
    // registered scheme.
    auto opened = SAADViewController::ownAdOpenableURL("https://localhost/a b");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->absoluteString(), "https://localhost/a%20b");
    const std::string shop = SAThridSdkConfig::ownAdShopScheme();
    ASSERT_FALSE(shop.empty());
    EXPECT_FALSE(SAADViewController::ownAdOpenableURL(shop + "://item?id=1"));
    // Registering the scheme is the only change between the refusal above and the acceptance
    // below.
    app->registerOpenableURLScheme(shop);
    EXPECT_TRUE(SAADViewController::ownAdOpenableURL(shop + "://item?id=1"));

    auto second = page->ownAdImageView();
    second->setAdUrl(shop + "://item?id=1@^@https://localhost/item/1");
    // The text holds a deep link and a web address; as the scheme can now be opened, the tap opens
    // the deep link.
    second->tapAction();
    loop->runUntilIdle();
    ASSERT_FALSE(app->openedURLs().empty());
    EXPECT_EQ(app->openedURLs().back()->absoluteString(), shop + "://item?id=1");
}

// The shrinking transition: the small view at half size round its final place, the mask's circle shrunk
// over 1 s, then the completion once and the small view at its place; a call meanwhile does nothing.
TEST_F(SAADViewControllerTest, TheZoomOutTransitionShrinksThenMovesTheSmallView) {
    auto& tool = BUDAnimationTool::sharedInstance();
    auto splash = NSAlloc<UIView>();
    splash->initWithFrame(UIScreen::mainScreen()->bounds());
    window->addSubview(splash);
    auto small = NSAlloc<UIView>();
    small->initWithFrame(CGRectMake(0, 0, 120, 200));
    window->addSubview(small);
    int completions = 0;
    tool.transitionFromView(splash, small, [&] { ++completions; });
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // The final place keeps 16 points from the right edge and 100 from the bottom, at the small
    // view's full size of 120 by 200.
    const CGRect final = CGRectMake(screen.width - 120 - 16, screen.height - 200 - 100, 120, 200);
    EXPECT_EQ(tool.resultFrame, final);
    // Half of 120 by 200 is 60 by 100, so the corner lies 30 and 50 points before the centre of
    // the final place.
    EXPECT_EQ(small->frame(), CGRectMake(CGRectGetMidX(final) - 30, CGRectGetMidY(final) - 50, 60, 100));
    EXPECT_TRUE(splash->layer()->mask());
    EXPECT_TRUE(tool.isAnimationStart);
    // This completion would add 10, so the count of exactly 1 further down proves that the call
    // was ignored, not queued.
    tool.transitionFromView(splash, small, [&] { completions += 10; });
    loop->advance(0.5);
    EXPECT_EQ(completions, 0);
    // The total is now 1.1 s, just past the 1 s shrink. The small view's own move follows, so its
    // final frame is checked only after another 0.6 s.
    loop->advance(0.6);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tool.isAnimationStart);
    loop->advance(0.6);
    EXPECT_EQ(small->frame(), final);
    // The test added both views to the fixture's window itself, so it takes them out again.
    splash->removeFromSuperview();
    small->removeFromSuperview();
}

}  // namespace
