/*
 * Plays the banner strip through its advertising sources by sending the SDK views the events a
 * network would cause. The strip reads its order from the user defaults, shows the first source,
 * moves to the next on failure, and removes itself and calls the close block when it runs out or
 * the person closes it. A test therefore writes its configuration first, then shows the strip,
 * sends events, and turns the loop before looking at the result. The counter of close calls is how
 * the tests tell that the host was told exactly once.
 */
#include <gtest/gtest.h>

#include <thread>

#include "GlueTestSupport.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVCGCommon.h"
#include "shell/SAThridSdkConfig.h"
#include "shell/SAVideoADView.h"
#include "support/KeyWindowTest.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"

namespace {

using GlueTest::hudText;

class SAVideoADViewTest : public NimbravaTest::KeyWindowTest<NimbravaTest::RunLoopTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The banner order and the debug switch both live in the user defaults, so they are
        // cleared before and after each test.
        NSUserDefaults::resetStandardUserDefaults();
        SVProgressHUD::resetForTesting();
        GlueTest::useBundledSettings();
        // Runs after the settings are chosen and before a strip exists, so the banner views are
        // created with their networks started.
        GlueTest::startAdvertisingNetworks();
        host = NSNew<UIView>();
        host->setFrame(window->bounds());
        window->addSubview(host);
    }
    void TearDown() override {
        host->removeFromSuperview();
        strip.reset();
        // Gives fades and other delayed work time to finish while the window and settings of this
        // test are still there.
        loop->advance(1);
        SVProgressHUD::resetForTesting();
        NSUserDefaults::resetStandardUserDefaults();
        SAAppSettings::setShared(_saved);
        KeyWindowTest::TearDown();
    }
    // Call it before show(): the strip is expected to have its order by the time show() returns.
    void configure(const char* json) {
        NSUserDefaults::standardUserDefaults()->setObject(
            NSJSONSerialization::JSONObjectWithData(std::string_view(json)), "bottomBannerAd");
    }
    void show(bool isShow = true) {
        strip = NSAlloc<SAVideoADView>();
        strip->initWithFrame(CGRectMake(0, 300, 375, lvAdaptedWidth(60)), isShow);
        // The block captures the fixture and counts calls instead of setting a flag, so a second
        // report to the host would be seen.
        strip->setCloseAdBackBlock([this] { ++closed; });
        host->addSubview(strip);
        loop->runUntilIdle();
    }
    NimbravaTest::ScopedTemporaryHome home;
    SAAppSettings _saved = SAAppSettings::shared();
    UIView::Ptr host;
    SAVideoADView::Ptr strip;
    int closed = 0;
};

// No configuration: "chuanshanjia" first; its failure removes its view and starts "guangdiantong", whose
// failure removes the strip and tells the host once.
TEST_F(SAVideoADViewTest, TheSourcesFallThroughAndTheLastFailureRemovesTheStrip) {
    show();
    EXPECT_EQ(strip->sortArray(), (std::vector<std::string>{"chuanshanjia", "guangdiantong"}));
    auto csj = strip->csjBannerView();
    ASSERT_TRUE(csj);
    EXPECT_EQ(csj->slotID(), SAThridSdkConfig::csjBannerId());
    EXPECT_EQ(csj->interval(), 30);
    EXPECT_EQ(csj->superview(), strip);
    EXPECT_EQ(csj->frame(), CGRectMake(0, 0, 375, lvAdaptedWidth(60)));
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("SAVideoADView-chuanshanjia.png"), 2));
    csj->sendEventForTesting(BUNativeExpressBannerView::DidLoadFail);
    // The switch to the next source happens on the loop, so the views are examined after it has
    // turned.
    loop->runUntilIdle();
    EXPECT_FALSE(csj->superview());
    EXPECT_FALSE(strip->csjBannerView());
    auto gdt = strip->gdtBannerView();
    ASSERT_TRUE(gdt);
    EXPECT_EQ(gdt->placementId(), SAThridSdkConfig::gdtBannerId());
    EXPECT_EQ(gdt->autoSwitchInterval(), 30);
    EXPECT_TRUE(gdt->animated());
    EXPECT_EQ(gdt->superview(), strip);
    EXPECT_EQ(closed, 0);
    gdt->sendEventForTesting(GDTUnifiedBannerView::FailedToLoad);
    loop->runUntilIdle();
    EXPECT_FALSE(strip->superview());
    EXPECT_EQ(closed, 1);
    // With the delegate cleared, a late event from the banner has no strip to reach.
    EXPECT_FALSE(gdt->delegate());
}

TEST_F(SAVideoADViewTest, OnlyTheConfiguredNetworkIsTried) {
    configure(R"({"guangdiantong": 1})");
    show();
    EXPECT_FALSE(strip->csjBannerView());
    ASSERT_TRUE(strip->gdtBannerView());
    // With one source configured, its failure is already the last one and closes the strip.
    strip->gdtBannerView()->sendEventForTesting(GDTUnifiedBannerView::FailedToLoad);
    loop->runUntilIdle();
    EXPECT_EQ(closed, 1);
}

TEST_F(SAVideoADViewTest, AConfigurationOfOtherSourcesLeavesTheStripEmptyInPlace) {
    // Known to the ordering but not shown by this strip. Having no source to try is not a failure,
    // so the strip stays in its host and the block is not called.
    configure(R"({"baidu": 1})");
    show();
    EXPECT_TRUE(strip->sortArray().empty());
    EXPECT_TRUE(strip->subviews().empty());
    EXPECT_EQ(strip->superview(), host);
    EXPECT_EQ(closed, 0);
}

TEST_F(SAVideoADViewTest, AStripMadeWithoutShowingLoadsNothing) {
    show(false);
    EXPECT_TRUE(strip->subviews().empty());
    EXPECT_EQ(BUAdSDKManager::callsForTesting().countOf("BUNativeExpressBannerView.loadAdData"), 0u);
    EXPECT_EQ(GDTSDKConfig::callsForTesting().countOf("GDTUnifiedBannerView.loadAdAndShow"), 0u);
}

// Closing the "guangdiantong" banner removes the strip at once, whatever follows it in the order.
TEST_F(SAVideoADViewTest, ThePersonsCloseRemovesTheStripAtOnce) {
    // A second source is configured on purpose: if closing were handled like a failure,
    // "chuanshanjia" would start next, which the last check rules out.
    configure(R"({"guangdiantong": 1, "chuanshanjia": 2})");
    show();
    strip->gdtBannerView()->sendEventForTesting(GDTUnifiedBannerView::WillClose);
    loop->runUntilIdle();
    EXPECT_FALSE(strip->superview());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(strip->csjBannerView());
}

TEST_F(SAVideoADViewTest, ADislikeFadesTheBannerAndRemovesTheStrip) {
    show();
    auto csj = strip->csjBannerView();
    ASSERT_TRUE(csj);
    csj->sendEventForTesting(BUNativeExpressBannerView::Dislike);
    // 0.1 s in, the fade is under way and nothing is removed yet; at 0.3 s in total the banner and
    // strip are gone and the host has been told.
    loop->advance(0.1);
    EXPECT_EQ(closed, 0);
    EXPECT_LT(csj->alpha(), 1);
    loop->advance(0.2);
    EXPECT_FALSE(csj->superview());
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(strip->superview());
}

// A render failure moves on but keeps the view; removal happens once even when both fail later.
TEST_F(SAVideoADViewTest, ARenderFailureKeepsItsViewAndTheHostHearsOnce) {
    show();
    auto csj = strip->csjBannerView();
    csj->sendEventForTesting(BUNativeExpressBannerView::RenderFail);
    loop->runUntilIdle();
    EXPECT_EQ(csj->superview(), strip);
    ASSERT_TRUE(strip->gdtBannerView());
    strip->gdtBannerView()->sendEventForTesting(GDTUnifiedBannerView::FailedToLoad);
    // By now the strip is already being removed, so this late event from the view that was kept
    // must not raise the count to 2.
    csj->sendEventForTesting(BUNativeExpressBannerView::Dislike);
    loop->advance(1);
    EXPECT_EQ(closed, 1);
}

TEST_F(SAVideoADViewTest, ReportsFromAnotherThreadAndTheDebugNote) {
    NSUserDefaults::standardUserDefaults()->setBool(true, "adDebug");
    show();
    loop->advance(0.3);
    EXPECT_EQ(hudText(), "穿山甲广告");
    auto csj = strip->csjBannerView();
    // The lambda holds its own reference to the banner, so the view stays alive while the other
    // thread uses it.
    std::thread network([csj] { csj->sendEventForTesting(BUNativeExpressBannerView::DidLoadFail); });
    network.join();
    // The report has been sent once join() returns, yet the banner is still there: the strip
    // changes its views only when the loop turns, not on the reporting thread.
    EXPECT_TRUE(strip->csjBannerView());
    loop->runUntilIdle();
    EXPECT_FALSE(strip->csjBannerView());
    EXPECT_TRUE(strip->gdtBannerView());
}

}  // namespace
