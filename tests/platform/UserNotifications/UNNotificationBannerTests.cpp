// A remote notification with an alert while the application runs: the centre's delegate decides, the alert
// option shows the banner for four seconds of the run loop's clock, and a tap on it is the response.
#include <gtest/gtest.h>

#include "PushDelegate.h"
#include "UserNotifications/UNNotificationBanner.h"
#include "UserNotifications/UNUserNotificationCenter.h"
#include "support/KeyWindowTest.h"
#include "support/TestSupport.h"

namespace {

// Answers both callbacks inside the call and records them. The count tells whether the centre
// asked at all, which is a separate question from whether a banner followed.
class Presenter : public UNUserNotificationCenterDelegate {
public:
    // Read at every presentation, so a test can change the answer between two deliveries.
    UNNotificationPresentationOptions options = UNNotificationPresentationOptionAlert;
    int presented = 0;
    std::vector<std::string> responses;
    void willPresentNotification(UNUserNotificationCenter&, const UNNotification::Ptr&,
                                 std::function<void(UNNotificationPresentationOptions)> handler) override {
        ++presented;
        handler(options);
    }
    void didReceiveNotificationResponse(UNUserNotificationCenter&, const UNNotificationResponse::Ptr& response,
                                        std::function<void()> handler) override {
        // Payload and action go into one string, such as "device_alarm_message " followed by the
        // action identifier, so a single comparison shows that they arrived together.
        responses.push_back(PlistValue(response->notification()->request()->content()->userInfo)["message_type"].stringValue() +
                            " " + response->actionIdentifier());
        handler();
    }
};

class UNNotificationBannerTest : public NimbravaTest::KeyWindowTest<NimbravaTest::PushTest> {
protected:
    void SetUp() override {
        KeyWindowTest::SetUp();
        // The centre is reset before the presenter is set, so the reset cannot undo this test's
        // own delegate.
        UNUserNotificationCenter::resetForTesting();
        center->setDelegate(presenter);
    }
    void TearDown() override {
        UNUserNotificationCenter::resetForTesting();
        KeyWindowTest::TearDown();
    }
    // The alert is any plist value, because the tests send a dictionary with title and body, a
    // plain text and a number through the same "aps" shape.
    static NSDictionary alarm(const PlistValue& alert) {
        return {{"message_type", "device_alarm_message"}, {"aps", NSDictionary{{"alert", alert}}}};
    }
    UNUserNotificationCenter::Ptr center = UNUserNotificationCenter::currentNotificationCenter();
    // The fixture owns the presenter for the whole test, since the centre keeps only a weak
    // reference to its delegate.
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
};

TEST_F(UNNotificationBannerTest, AnAlertShowsItsBannerForFourSeconds) {
    UNRemotePush::deliverRemoteNotificationForTesting(alarm(NSDictionary{{"title", "Yard"}, {"body", "Motion detected"}}));
    EXPECT_EQ(PushTest::delegate->payloads.size(), 1u) << "the application delegate still gets the payload";
    loop->runUntilIdle();
    // Holding the pointer keeps the view alive after current() is empty, so its superview can
    // still be checked at the end.
    auto banner = UNNotificationBanner::current();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->superview(), window);
    EXPECT_EQ(banner->titleLabel()->text(), "Yard");
    EXPECT_EQ(banner->bodyLabel()->text(), "Motion detected");
    EXPECT_LT(banner->frame().origin.y, 100);
    // Laid out before drawing so the picture has the final frames. The test asks only that the
    // rendering succeeds; it does not compare the picture.
    window->layoutIfNeeded();
    EXPECT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("push-banner.png"), 2));
    // 3.9 and then 0.2 bracket the four seconds: the banner is still there at 3.9 and gone at 4.1.
    loop->advance(3.9);
    EXPECT_TRUE(UNNotificationBanner::current());
    loop->advance(0.2);
    EXPECT_FALSE(UNNotificationBanner::current());
    EXPECT_FALSE(banner->superview());
    EXPECT_TRUE(presenter->responses.empty()) << "going by itself is no response";
}

TEST_F(UNNotificationBannerTest, ATapClosesTheBannerAndIsTheDefaultResponse) {
    UNRemotePush::deliverRemoteNotificationForTesting(alarm("Door: person detected"));
    loop->runUntilIdle();
    auto banner = UNNotificationBanner::current();
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->bodyLabel()->text(), "Door: person detected") << "a text alert is the body";
    // The tap works without another turn of the loop: the banner is gone and the response recorded
    // as soon as it returns.
    input->tap(banner);
    EXPECT_FALSE(UNNotificationBanner::current());
    ASSERT_EQ(presenter->responses.size(), 1u);
    EXPECT_EQ(presenter->responses[0], "device_alarm_message " + UNNotificationDefaultActionIdentifier);
    // Five seconds pass the banner's own four, so a timer left over from the closed banner would
    // show up here as a second response.
    loop->advance(5);
    EXPECT_EQ(presenter->responses.size(), 1u);
}

TEST_F(UNNotificationBannerTest, WhatShowsNoBanner) {
    struct Case {
        const char* name;
        NSDictionary payload;
        UNNotificationPresentationOptions options;
        int presented;
    };
    // The last column separates two reasons for no banner. With 0 the delegate is not even asked,
    // as the payload has no usable alert; with 1 it is asked, but its options lack the alert.
    const Case cases[] = {
        {"no alert", {{"message_type", "device_alarm_message"}}, UNNotificationPresentationOptionAlert, 0},
        {"an alert that is neither text nor title and body", alarm(PlistValue(7)), UNNotificationPresentationOptionAlert, 0},
        {"the delegate leaves the alert out", alarm("x"), UNNotificationPresentationOptionBadge | UNNotificationPresentationOptionSound, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // One presenter serves all the cases, so the count starts again for each.
        presenter->presented = 0;
        presenter->options = c.options;
        UNRemotePush::deliverRemoteNotificationForTesting(c.payload);
        loop->runUntilIdle();
        EXPECT_EQ(presenter->presented, c.presented);
        EXPECT_FALSE(UNNotificationBanner::current());
    }
}

TEST_F(UNNotificationBannerTest, ANewerBannerReplacesTheOlderAndKeepsItsOwnTime) {
    UNRemotePush::deliverRemoteNotificationForTesting(alarm("first"));
    loop->runUntilIdle();
    auto first = UNNotificationBanner::current();
    // The first banner appears at 0 and the second at 3. The first would end at 4, so the check at
    // 5 shows that its timer is harmless to the second, which ends at 7 and is gone at 7.1.
    loop->advance(3);
    UNRemotePush::deliverRemoteNotificationForTesting(alarm("second"));
    loop->runUntilIdle();
    auto second = UNNotificationBanner::current();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    // Replacing takes the old view out of the window at once; it does not stay underneath until
    // its time is up.
    EXPECT_FALSE(first->superview());
    loop->advance(2);
    EXPECT_EQ(UNNotificationBanner::current(), second) << "the first one's timer does not take the second away";
    loop->advance(2.1);
    EXPECT_FALSE(UNNotificationBanner::current());
}

}  // namespace
