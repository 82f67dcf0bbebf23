/*
 * Checks the order of events that a splash advertisement reports to its delegate, and how long it
 * holds its bottom view. The test SDK delivers no advertisement by itself: calls are recorded, and
 * the tests send the events by hand. The SDK's state is static, so the fixture resets it before
 * and after each test.
 */
#include <gtest/gtest.h>

#include "MSAdSDK/MSAdSDK.h"
#include "UIKit/UIView.h"
#include "UIKit/UIWindow.h"
#include "support/RunLoopTest.h"

namespace {

// Events of all kinds go into one list, so a test can compare their order as well as their number.
class Page : public MSSplashAdDelegate {
public:
    std::vector<std::string> events;
    std::vector<long> errors;
    void msSplashReady(MSSplashAd&) override { events.push_back("ready"); }
    void msSplashError(MSSplashAd&, const NSError& error) override {
        events.push_back("error");
        errors.push_back(error.code);
    }
    void msSplashClick(MSSplashAd&) override { events.push_back("clicked"); }
    void msSplashWillClose(MSSplashAd&) override { events.push_back("closing"); }
    void msSplashClosed(MSSplashAd&) override { events.push_back("closed"); }
};

class MSAdSDKTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        MSAdSDK::resetForTesting();
        ad = NSNew<MSSplashAd>();
        ad->setDelegate(page);
    }
    void TearDown() override {
        MSAdSDK::resetForTesting();
        RunLoopTest::TearDown();
    }
    std::shared_ptr<Page> page = std::make_shared<Page>();
    MSSplashAd::Ptr ad;
};

TEST_F(MSAdSDKTest, ALoadBeforeTheStartFailsLater) {
    ad->loadAdWithPlacementId("1234567");
    EXPECT_TRUE(page->events.empty());
    // The failure arrives through the run loop and not inside the load call, so the list is still
    // empty until the loop has run.
    loop->runUntilIdle();
    EXPECT_EQ(page->events, std::vector<std::string>{"error"});
    EXPECT_EQ(page->errors, std::vector<long>{MSErrorCodeNotStarted});
}

TEST_F(MSAdSDKTest, AStartedSplashCarriesItsBottomViewUntilItCloses) {
    MSAdSDK::setAppId("104321");
    EXPECT_EQ(MSAdSDK::appId(), "104321");
    std::weak_ptr<UIView> logo;
    {
        // The strip's own pointer ends with this block. From then on the advertisement's reference
        // keeps the view alive, which the weak pointer makes visible.
        auto strip = UIView::viewWithFrame(CGRectMake(0, 547, 375, 120));
        logo = strip;
        ad->setBottomView(strip);
    }
    ad->loadAdWithPlacementId("1234567");
    loop->runUntilIdle();
    // With an app id set, the same load reports no error.
    EXPECT_TRUE(page->events.empty());
    auto call = MSAdSDK::callsForTesting().lastCallNamed("MSSplashAd.loadAdWithPlacementId");
    EXPECT_EQ(call->arguments.at("placementId").stringValue(), "1234567");
    EXPECT_TRUE(call->arguments.at("bottomView").boolValue());

    ad->sendEventForTesting(MSSplashAd::Ready);
    ad->showSplashAdInWindow(UIWindow::windowWithScreenBounds());
    EXPECT_EQ(MSAdSDK::callsForTesting().countOf("MSSplashAd.showSplashAdInWindow"), 1u);
    EXPECT_FALSE(logo.expired()) << "the SDK keeps the strip while the advertisement shows";
    for (auto event : {MSSplashAd::Click, MSSplashAd::WillClose, MSSplashAd::Closed}) ad->sendEventForTesting(event);
    EXPECT_EQ(page->events, (std::vector<std::string>{"ready", "clicked", "closing", "closed"}));
    // After the closed event the advertisement has let go of the strip.
    EXPECT_TRUE(logo.expired());
    EXPECT_EQ(MSSplashAd::lastCreatedForTesting(), ad);
}

}  // namespace
