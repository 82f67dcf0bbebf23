/*
 * Checks the ad SDK's start, its splash ads and its banners, with no ad ever loaded from a
 * network. The manager holds the app id and a record of calls with their named arguments, which
 * the tests read back. Once an app id is set, a load stays silent and the test sends the delegate
 * events itself. Without one, a splash load fails through the main run loop.
 */
#include <gtest/gtest.h>

#include "BUAdSDK/BUAdSDK.h"
#include "support/RunLoopTest.h"

namespace {

// Notes each callback as a word in one list, so a single comparison checks which events came, how
// often and in what order.
class Splash : public BUSplashAdDelegate {
public:
    std::vector<std::string> events;
    std::vector<long> errors;
    // Starts at the unknown type, so a different value later proves that the close event carried
    // its type along.
    BUSplashAdCloseType closeType = BUSplashAdCloseType_Unknow;
    void splashAdLoadSuccess(BUSplashAd&) override { events.push_back("loaded"); }
    void splashAdLoadFail(BUSplashAd&, const NSError& error) override {
        events.push_back("load failed");
        errors.push_back(error.code);
    }
    void splashAdRenderFail(BUSplashAd&, const NSError&) override { events.push_back("render failed"); }
    void splashAdDidClick(BUSplashAd&) override { events.push_back("clicked"); }
    void splashAdDidClose(BUSplashAd&, BUSplashAdCloseType type) override {
        events.push_back("closed");
        closeType = type;
    }
    void splashAdViewControllerDidClose(BUSplashAd&) override { events.push_back("landing page closed"); }
};

// Notes the failures and the dislike in order; `reasons` holds the words of the latest dislike.
class Banner : public BUNativeExpressBannerViewDelegate {
public:
    std::vector<std::string> events;
    std::vector<std::string> reasons;
    void nativeExpressBannerAdViewDidLoadFail(BUNativeExpressBannerView&, const NSError&) override {
        events.push_back("load failed");
    }
    void nativeExpressBannerAdViewRenderFail(BUNativeExpressBannerView&, const NSError&) override {
        events.push_back("render failed");
    }
    void nativeExpressBannerAdViewDislikeWithReason(BUNativeExpressBannerView&,
                                                    const std::vector<std::string>& words) override {
        events.push_back("disliked");
        reasons = words;
    }
};

// The manager's state is static: an app id left by one test would make the next one count as
// started.
class BUAdSDKTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        BUAdSDKManager::resetForTesting();
    }
    void TearDown() override {
        BUAdSDKManager::resetForTesting();
        RunLoopTest::TearDown();
    }
    BUSplashAd::Ptr makeSplash() {
        auto ad = NSAlloc<BUSplashAd>();
        ad->initWithSlotID("887654321", CGSizeMake(375, 547));
        // The fixture holds the delegate, so a test can let it go by resetting `splash`.
        ad->setDelegate(splash);
        return ad;
    }
    std::shared_ptr<Splash> splash = std::make_shared<Splash>();
};

TEST_F(BUAdSDKTest, TheStartKeepsTheAppIdAndLogLevelItWasGiven) {
    BUAdSDKManager::setAppID("5123456");
    BUAdSDKManager::setLoglevel(BUAdSDKLogLevelDebug);
    EXPECT_EQ(BUAdSDKManager::appID(), "5123456");
    EXPECT_EQ(BUAdSDKManager::loglevel(), 4);
    // The list matches exactly, so the two getters above it left no entry of their own.
    EXPECT_EQ(BUAdSDKManager::callsForTesting().names(), (std::vector<std::string>{"setAppID", "setLoglevel"}));
}

TEST_F(BUAdSDKTest, ASplashLoadedBeforeTheStartFailsLaterOnTheMainQueue) {
    auto ad = makeSplash();
    // No app id was set in this test, which is what makes the load fail. The error waits for the
    // loop, so the list is still empty right after the call.
    ad->loadAdData();
    EXPECT_TRUE(splash->events.empty());
    loop->runUntilIdle();
    EXPECT_EQ(splash->events, std::vector<std::string>{"load failed"});
    EXPECT_EQ(splash->errors, std::vector<long>{BUErrorCodeNotStarted});
}

TEST_F(BUAdSDKTest, ASplashsEventsAreTheOnesATestSends) {
    BUAdSDKManager::setAppID("5123456");
    auto ad = makeSplash();
    EXPECT_EQ(BUSplashAd::lastCreatedForTesting(), ad);
    ad->loadAdData();
    // Gives a queued failure the chance to arrive, so the empty list below means that none was
    // queued.
    loop->runUntilIdle();
    EXPECT_TRUE(splash->events.empty()) << "after the start a load waits for the test";
    auto init = BUAdSDKManager::callsForTesting().lastCallNamed("BUSplashAd.initWithSlotID");
    EXPECT_EQ(init->arguments.at("slotID").stringValue(), "887654321");
    EXPECT_EQ(init->arguments.at("height").doubleValue(), 547);

    // These events reach the delegate inside the call, so the loop need not run again before the
    // list is compared.
    for (auto event : {BUSplashAd::LoadSuccess, BUSplashAd::DidClick, BUSplashAd::ViewControllerDidClose})
        ad->sendEventForTesting(event);
    ad->sendEventForTesting(BUSplashAd::DidClose, BUSplashAdCloseType_CountdownToZero);
    ad->sendEventForTesting(BUSplashAd::LoadFail);
    EXPECT_EQ(splash->events,
              (std::vector<std::string>{"loaded", "clicked", "landing page closed", "closed", "load failed"}));
    EXPECT_EQ(splash->closeType, BUSplashAdCloseType_CountdownToZero);
    // The test sent LoadFail without naming an error; the delegate receives the no-ad code.
    EXPECT_EQ(splash->errors, std::vector<long>{BUErrorCodeNoAd});
    EXPECT_FALSE(ad->zoomOutView());

    splash.reset();
    ad->sendEventForTesting(BUSplashAd::DidClose);  // a delegate that went hears nothing
}

TEST_F(BUAdSDKTest, ABannerIsAViewOfItsSizeWhoseDislikeCarriesTheReasons) {
    BUAdSDKManager::setAppID("5123456");
    auto delegate = std::make_shared<Banner>();
    auto banner = NSAlloc<BUNativeExpressBannerView>();
    banner->initWithSlotID("945000001", nullptr, CGSizeMake(375, 60), 30);
    banner->setDelegate(delegate);
    // The size given at init becomes the frame, at the origin, before anything is loaded.
    EXPECT_EQ(banner->frame(), CGRectMake(0, 0, 375, 60));
    EXPECT_EQ(BUNativeExpressBannerView::lastCreatedForTesting(), banner);
    auto init = BUAdSDKManager::callsForTesting().lastCallNamed("BUNativeExpressBannerView.initWithSlotID");
    EXPECT_EQ(init->arguments.at("interval").integerValue(), 30);

    banner->loadAdData();
    banner->sendEventForTesting(BUNativeExpressBannerView::RenderFail);
    banner->sendEventForTesting(BUNativeExpressBannerView::Dislike, {"重复出现", "内容低俗"});
    // The load itself added no event: the list holds just the two that the test sent.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"render failed", "disliked"}));
    EXPECT_EQ(delegate->reasons, (std::vector<std::string>{"重复出现", "内容低俗"}));
}

}  // namespace
