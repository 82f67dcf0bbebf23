/*
 * Checks the splash ad's load and the events it passes to its delegate, Page. A load asks the
 * delegate for the publisher id and notes it with the ad unit and container size in a static call
 * record. With both ids present the load stays silent and the test sends the events. If either is
 * empty, a load failure follows through the main run loop.
 */
#include <gtest/gtest.h>

#include "BaiduMobAdSDK/BaiduMobAdSplash.h"
#include "UIKit/UIView.h"
#include "support/RunLoopTest.h"

namespace {

class Page : public BaiduMobAdSplashDelegate {
public:
    // Public so that a test can change the id between loads; the splash gets it by asking, not by
    // being told.
    std::string publisher = "a1b2c3d4";
    int publisherAsked = 0;
    std::vector<std::string> events;
    std::string publisherId() override {
        ++publisherAsked;
        return publisher;
    }
    void splashAdLoadFail(BaiduMobAdSplash&) override { events.push_back("load failed"); }
    void splashlFailPresentScreen(BaiduMobAdSplash&, BaiduMobFailReason reason) override {
        // The reason's number goes into the text, so one string comparison checks both the event
        // and its reason.
        events.push_back("present failed " + std::to_string(reason));
    }
    void splashDidClicked(BaiduMobAdSplash&) override { events.push_back("clicked"); }
    void splashDidDismissScreen(BaiduMobAdSplash&) override { events.push_back("dismissed"); }
    void splashDidDismissLp(BaiduMobAdSplash&) override { events.push_back("landing page dismissed"); }
};

class BaiduMobAdSplashTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        // The call record is shared by all splashes, so calls from an earlier test are cleared
        // before this one's splash is made.
        BaiduMobAdSplash::callsForTesting().clear();
        splash = NSNew<BaiduMobAdSplash>();
        splash->setDelegate(page);
    }
    std::shared_ptr<Page> page = std::make_shared<Page>();
    BaiduMobAdSplash::Ptr splash;
};

TEST_F(BaiduMobAdSplashTest, ALoadAsksThePageForThePublisherAndUsesItsContainer) {
    splash->setAdUnitTag("7654321");
    auto container = UIView::viewWithFrame(CGRectMake(0, 0, 375, 547));
    splash->loadAndDisplayUsingContainerView(container);
    // A failure would be delivered here, so the empty list below shows that the load was accepted.
    loop->runUntilIdle();
    EXPECT_EQ(page->publisherAsked, 1);
    EXPECT_TRUE(page->events.empty());
    EXPECT_EQ(splash->containerView(), container);
    auto call = BaiduMobAdSplash::callsForTesting().lastCallNamed("loadAndDisplayUsingContainerView");
    EXPECT_EQ(call->arguments.at("AdUnitTag").stringValue(), "7654321");
    EXPECT_EQ(call->arguments.at("publisherId").stringValue(), "a1b2c3d4");
    // Taken from the container's frame, 375 by 547.
    EXPECT_EQ(call->arguments.at("height").doubleValue(), 547);
    EXPECT_EQ(BaiduMobAdSplash::lastCreatedForTesting(), splash);

    for (auto event : {BaiduMobAdSplash::DidClicked, BaiduMobAdSplash::DidDismissLp, BaiduMobAdSplash::DidDismissScreen})
        splash->sendEventForTesting(event);
    splash->sendEventForTesting(BaiduMobAdSplash::FailPresentScreen, BaiduMobFailReason_EXCEPTION);
    EXPECT_EQ(page->events, (std::vector<std::string>{"clicked", "landing page dismissed", "dismissed",
                                                       "present failed 1"}));
}

TEST_F(BaiduMobAdSplashTest, ALoadWithoutPublisherOrAdUnitFailsLater) {
    struct Case {
        const char* name;
        std::string publisher, unit;
    };
    // Each case leaves out one of the two ids and keeps the other.
    const Case cases[] = {{"no publisher", "", "7654321"}, {"no ad unit", "a1b2c3d4", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases share one page and one splash, so the first failure has to be cleared before
        // the second is counted.
        page->events.clear();
        page->publisher = c.publisher;
        splash->setAdUnitTag(c.unit);
        splash->loadAndDisplayUsingContainerView(nullptr);
        EXPECT_TRUE(page->events.empty());
        loop->runUntilIdle();
        EXPECT_EQ(page->events, std::vector<std::string>{"load failed"});
    }
}

}  // namespace
