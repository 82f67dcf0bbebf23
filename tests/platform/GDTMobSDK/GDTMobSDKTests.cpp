/*
 * Checks what splash and banner advertisements tell their delegates and which arguments they
 * record when asked to load or show. A test registers an application identifier, sets up an
 * advertisement and starts it, then drains the run loop or pushes events in with
 * sendEventForTesting. Two recording delegates turn callbacks into words, so one comparison covers
 * both which callbacks came and in what order. Registration is reached through static calls, so
 * the fixture resets it around each test to keep one from affecting the next.
 */
#include <gtest/gtest.h>

#include "GDTMobSDK/GDTMobSDK.h"
#include "UIKit/UIWindow.h"
#include "support/RunLoopTest.h"

namespace {

class Splash : public GDTSplashAdDelegate {
public:
    std::vector<std::string> events;
    // Filled by the failure callback alone, so its length need not match events.
    std::vector<long> errors;
    void splashAdDidLoad(GDTSplashAd&) override { events.push_back("loaded"); }
    void splashAdFailToPresent(GDTSplashAd&, const NSError& error) override {
        events.push_back("failed");
        errors.push_back(error.code);
    }
    void splashAdDidPresentFullScreenModal(GDTSplashAd&) override { events.push_back("landing page"); }
    void splashAdDidDismissFullScreenModal(GDTSplashAd&) override { events.push_back("landing page gone"); }
    void splashAdWillClosed(GDTSplashAd&) override { events.push_back("closing"); }
    void splashAdApplicationWillEnterBackground(GDTSplashAd&) override { events.push_back("background"); }
};

class Banner : public GDTUnifiedBannerViewDelegate {
public:
    std::vector<std::string> events;
    void unifiedBannerViewFailedToLoad(GDTUnifiedBannerView&, const NSError&) override { events.push_back("failed"); }
    void unifiedBannerViewWillClose(GDTUnifiedBannerView&) override { events.push_back("closing"); }
};

class GDTMobSDKTest : public NimbravaTest::RunLoopTest {
protected:
    // The base is set up first and torn down last, so both resets run while its fixture is in
    // place.
    void SetUp() override {
        RunLoopTest::SetUp();
        GDTSDKConfig::resetForTesting();
    }
    void TearDown() override {
        GDTSDKConfig::resetForTesting();
        RunLoopTest::TearDown();
    }
    // GoogleTest builds a new fixture for each test, so the record starts empty; owning it here
    // keeps it readable to the end of the test.
    std::shared_ptr<Splash> splash = std::make_shared<Splash>();
};

TEST_F(GDTMobSDKTest, ASplashBeforeTheRegistrationFailsAndAfterItWaitsForTheTest) {
    // An empty identifier is refused and must leave the state unregistered, which the failing load
    // below relies on.
    EXPECT_FALSE(GDTSDKConfig::registerAppId(""));
    auto ad = NSAlloc<GDTSplashAd>();
    ad->initWithPlacementId("1234567890123456");
    ad->setFetchDelay(3);
    ad->setDelegate(splash);
    ad->loadAd();
    // Drained before the record is read, so that an outcome posted to the loop is counted as well.
    loop->runUntilIdle();
    EXPECT_EQ(splash->events, std::vector<std::string>{"failed"});
    EXPECT_EQ(splash->errors, std::vector<long>{GDTErrorCodeNotRegistered});

    splash->events.clear();
    ASSERT_TRUE(GDTSDKConfig::registerAppId("1101234567"));
    ad->loadAd();
    loop->runUntilIdle();
    // Once registered, a load reports nothing by itself; the outcome comes when a test sends it.
    EXPECT_TRUE(splash->events.empty());
    auto load = GDTSDKConfig::callsForTesting().lastCallNamed("GDTSplashAd.loadAd");
    EXPECT_EQ(load->arguments.at("fetchDelay").doubleValue(), 3);
    EXPECT_EQ(GDTSplashAd::lastCreatedForTesting(), ad);
}

TEST_F(GDTMobSDKTest, ALoadedSplashShowsOnceAboveItsBottomViewAndReportsItsLandingPage) {
    GDTSDKConfig::registerAppId("1101234567");
    auto ad = NSAlloc<GDTSplashAd>();
    ad->initWithPlacementId("1234567890123456");
    ad->setDelegate(splash);
    ad->loadAd();
    // The load call alone does not make the advertisement valid; the DidLoad event does.
    EXPECT_FALSE(ad->isAdValid());
    ad->sendEventForTesting(GDTSplashAd::DidLoad);
    EXPECT_TRUE(ad->isAdValid());
    auto window = UIWindow::windowWithScreenBounds();
    // The logo starts at 547 and is 120 high, so it ends at 667.
    auto logo = UIView::viewWithFrame(CGRectMake(0, 547, 375, 120));
    ad->showAdInWindow(window, logo, nullptr);
    EXPECT_FALSE(ad->isAdValid()) << "an advertisement shows once";
    EXPECT_EQ(ad->bottomView(), logo);
    auto show = GDTSDKConfig::callsForTesting().lastCallNamed("GDTSplashAd.showAdInWindow");
    // The record keeps whether a view was given, not the view: the logo reads true and the null
    // skip view false.
    EXPECT_TRUE(show->arguments.at("bottomView").boolValue());
    EXPECT_FALSE(show->arguments.at("skipView").boolValue());

    // Sent in the order of a visit to the landing page, with the application leaving for the
    // background while the page is open. These four words follow the "loaded" from the earlier
    // event, which makes five.
    for (auto event : {GDTSplashAd::DidPresentFullScreenModal, GDTSplashAd::ApplicationWillEnterBackground,
                       GDTSplashAd::DidDismissFullScreenModal, GDTSplashAd::WillClosed})
        ad->sendEventForTesting(event);
    EXPECT_EQ(splash->events,
              (std::vector<std::string>{"loaded", "landing page", "background", "landing page gone", "closing"}));
}

TEST_F(GDTMobSDKTest, ABannerRecordsHowItIsShownAndTellsItsClosing) {
    GDTSDKConfig::registerAppId("1101234567");
    auto delegate = std::make_shared<Banner>();
    auto banner = NSAlloc<GDTUnifiedBannerView>();
    banner->initWithFrame(CGRectMake(0, 0, 375, 60), "9876543210987654", nullptr);
    banner->setAnimated(true);
    banner->setAutoSwitchInterval(30);
    banner->setDelegate(delegate);
    // The settings come before this call because the checks below read them from its record.
    banner->loadAdAndShow();
    auto call = GDTSDKConfig::callsForTesting().lastCallNamed("GDTUnifiedBannerView.loadAdAndShow");
    EXPECT_EQ(call->arguments.at("placementId").stringValue(), "9876543210987654");
    EXPECT_TRUE(call->arguments.at("animated").boolValue());
    EXPECT_EQ(call->arguments.at("autoSwitchInterval").integerValue(), 30);
    EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 375, 60));

    banner->sendEventForTesting(GDTUnifiedBannerView::FailedToLoad);
    // A failed load does not silence the banner: the closing is still reported after it.
    banner->sendEventForTesting(GDTUnifiedBannerView::WillClose);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"failed", "closing"}));
    EXPECT_EQ(GDTUnifiedBannerView::lastCreatedForTesting(), banner);
}

}  // namespace
