/*
 * Follows a notification from its payload to the page it opens, and also covers the foreground
 * banner and the storage of the push token. The fixture signs in, shows the tab bar and makes the
 * app delegate the notification centre's delegate; tap() then delivers a payload and waits until
 * its completion has run. Where a tap leads depends on the message type, the page on show, a
 * start-up prompt on the home page and the time since comeAppDate. Tests therefore reset the stack
 * and that date wherever an earlier step could affect the result. Expectations are read from the
 * selected tab's stack, where a size of one means that nothing opened.
 */
#include <gtest/gtest.h>

#include "AudioToolbox/AudioServices.h"
#include "UIKit/UINavigationController.h"
#include "Foundation/NSBundle.h"
#include "Security/SecItem.h"
#include "app/shell/core/ShellTestSupport.h"
#include "home/SAHomeDeviceSetVC.h"
#include "home/SAHomeViewContrller.h"
#include "live/SARTVideoPreviewViewController.h"
#include "messagecenter/SAMessagePersonalContentController.h"
#include "messagecenter/SAMessagePersonalViewController.h"
#include "messages/legacy/QZCSecondAlarmVideoViewController.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "messages/list/SAMessageWarnListController.h"
#include "network/SAAppSettings.h"
#include "network/SAPushToken.h"
#include "share/SAMyShareViewController.h"
#include "shell/SAPushUploadMarker.h"
#include "shell/SATabBarController.h"

namespace {

using ShellTest::PostedNames;

// Nests the data as the router reads it: type at the top, alarm fields in message_body, and
// details in messageData inside that. The default alarmTime is checked later as the detail page's
// creation time.
PlistValue payload(const std::string& type, const NSDictionary& data, const std::string& alarmTime = "2026-12-16 09:00:00") {
    return PlistValue::dictionary({{"message_type", type},
                                   {"message_body", PlistValue::dictionary({{"alarmTime", alarmTime},
                                                                            {"alarmUuid", "uuid-1"},
                                                                            {"messageData", PlistValue(data)}})}});
}

class PushRoutingTest : public ShellTest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // No service answers here: an alarm clip's device check fails closed.
        pointServicesAtNobody();
        // The session is stored before the tab bar is built, so pages created with it already find
        // a signed-in user.
        storeSession();
        tabs = NSNew<SATabBarController>();
        window->setRootViewController(tabs);
        loop->advance(1);
        center()->setDelegate(delegate);
        // Starts the three-second window afresh, so a test begins as if the app had just come
        // forward.
        delegate->setComeAppDate(NSDate::date());
    }
    // The test's own reference to the tab bar goes before the base teardown runs, so it does not
    // keep the pages alive past the fixture.
    void TearDown() override {
        tabs.reset();
        ShellTest::TearDown();
    }
    static UNUserNotificationCenter::Ptr center() { return UNUserNotificationCenter::currentNotificationCenter(); }
    // Looks the tab up on every call because a tap may change the selection. Callers use the
    // result unchecked, which requires the selected tab to be a navigation controller.
    UINavigationController::Ptr selected() {
        return std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController());
    }
    // Taps a notification and lets the pushes finish; the completion must have run exactly once.
    void tap(const PlistValue& info) {
        auto record = center()->tapNotificationForTesting(info.dictionaryValue());
        // Background work is drained before the loop runs, so whatever it queued for the main loop
        // is there to be handled. The wait ends when the completion has run or at the limit of 10,
        // and the further advance lets the push settle.
        NSDispatchWaitForBackgroundWork();
        loop->runUntil([&] { return record->completed.load(); }, 10);
        loop->advance(1);
        EXPECT_TRUE(record->completed);
        // A second call of the completion is counted here and not in completed, so both checks are
        // needed to prove exactly one.
        EXPECT_EQ(record->ignoredCalls, 0);
    }
    SATabBarController::Ptr tabs;
};

TEST_F(PushRoutingTest, EveryMessageTypeOpensItsPage) {
    struct Case {
        const char* name;
        PlistValue info;
        const char* page;  // empty: nothing opens
    } cases[] = {
        {"alarm list", payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}), "SAMessageWarnListController"},
        {"logout", PlistValue::dictionary({{"message_type", "device_logout_message"}}), "SAMessageWarnListController"},
        {"login", PlistValue::dictionary({{"message_type", "device_login_message"}}), "SAMessageWarnListController"},
        {"share offer", payload("device_share_message", {{"msgType", "2"}}), "SAMyShareViewController"},
        {"share detail", payload("device_share_message", {{"msgId", "m-1"}, {"shareDetail", "{}"}}),
         "SAMessagePersonalContentController"},
        {"personal", payload("device_share_message", {{"msgId", "m-1"}}), "SAMessagePersonalViewController"},
        {"second-generation list", payload("qmv_device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}),
         "SAMessageWarnListController"},
        {"clip of an unchecked device", payload("device_alarm_message", {{"alarmCategory", "MOTION"}, {"deviceSn", "X"}}),
         ""},
        {"second-generation clip of an unchecked device",
         payload("qmv_device_alarm_message", {{"alarmCategory", "MOTION"}, {"deviceSn", "X"}}), ""},
        {"unknown", payload("weather", {}), ""},
        {"no type", PlistValue::dictionary({{"message_body", "{}"}}), ""},
        // A share notification with nothing readable to look up opens the personal list.
        {"no body", PlistValue::dictionary({{"message_type", "device_share_message"}}), "SAMessagePersonalViewController"},
        {"unreadable body", PlistValue::dictionary({{"message_type", "device_share_message"}, {"message_body", "{not json"}}),
         "SAMessagePersonalViewController"},
        {"unreadable share", payload("device_share_message", {{"msgId", "m-1"}, {"shareDetail", "{\"deviceSn\": "}}),
         "SAMessagePersonalViewController"},
        {"alarm without body", PlistValue::dictionary({{"message_type", "device_alarm_message"}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stack, the date and the recorder are renewed for each case; otherwise the previous
        // case's page or elapsed time would decide where this one goes.
        selected()->popToRootViewControllerAnimated(false);
        delegate->setComeAppDate(NSDate::date());
        PostedNames posted({"SANotificationAddDeviceComplete"});
        tap(c.info);
        auto stack = selected()->viewControllers();
        if (std::string(c.page).empty()) {
            EXPECT_EQ(stack.size(), 1u);
            // With nothing opened, stack.back() is the tab's root, and the checks below would be
            // made on the wrong page.
            continue;
        }
        ASSERT_EQ(stack.size(), 2u);
        EXPECT_EQ(NSStringFromClass(stack.back()), c.page);
        // rfind with position 0 tests for a prefix, and it matches both the personal list and the
        // personal detail page. Those two also announce SANotificationAddDeviceComplete once; the
        // other targets must not.
        bool personal = std::string(c.page).rfind("SAMessagePersonal", 0) == 0;
        EXPECT_EQ(posted.count("SANotificationAddDeviceComplete"), personal ? 1u : 0u);
        // The login and logout cases carry no alarmCategory at all, so the list has to be given
        // DEVICE_ALARM by the router and not by the payload.
        if (auto list = std::dynamic_pointer_cast<SAMessageWarnListController>(stack.back()))
            EXPECT_EQ(list->alarmCategory(), "DEVICE_ALARM");
        if (auto share = std::dynamic_pointer_cast<SAMyShareViewController>(stack.back())) EXPECT_TRUE(share->isPush());
        if (auto detail = std::dynamic_pointer_cast<SAMessagePersonalContentController>(stack.back())) {
            // The identifier comes from msgId in the inner data, not from the body's alarmUuid,
            // which is "uuid-1". The time comes from the body's alarmTime.
            EXPECT_EQ(detail->model()->msgUuid, "m-1");
            EXPECT_EQ(detail->model()->createTime, "2026-12-16 09:00:00");
        }
        if (auto list = std::dynamic_pointer_cast<SAMessagePersonalViewController>(stack.back()))
            EXPECT_EQ(list->title(), NSLocalizedString("msg_personl_section_title", ""));
    }
}

TEST_F(PushRoutingTest, WithinThreeSecondsTheTabPopsToItsRootFirst) {
    delegate->setComeAppDate(NSDate::date());
    // Two of the three seconds pass, so the tap still falls inside the window although a page has
    // been pushed.
    loop->advance(2);
    selected()->pushViewController(NSNew<SARTVideoPreviewViewController>(), false);
    auto sdk = QZSPlayerSDK::shareInstanceSDK();
    // Clears entries left by earlier work, so the one disconnect counted below belongs to this
    // tap.
    sdk->clearConnectionRecord();
    tap(payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}));
    auto stack = selected()->viewControllers();
    // The live page is popped and the list pushed, which gives two again. The size alone would not
    // show this, so both ends of the stack are checked by class.
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_TRUE(std::dynamic_pointer_cast<SAHomeViewContrller>(stack.front()));
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMessageWarnListController>(stack.back()));
    auto record = sdk->connectionRecord();
    EXPECT_EQ(std::count(record.begin(), record.end(), "disconnect:16"), 1) << "the live page's windows are let go";
}

TEST_F(PushRoutingTest, LaterATapOpensNothingWhileAPageIsPushed) {
    selected()->pushViewController(NSNew<SABaseViewController>(), false);
    // Ten seconds put the tap well outside the window, and from then on a pushed page is left
    // undisturbed.
    loop->advance(10);
    auto sheet = NSNew<UIView>();
    // The two overlays are recognised by their tags in the window. They are removed even though
    // this tap opens no page.
    sheet->setTag(100001);
    window->addSubview(sheet);
    auto alert = NSNew<UIView>();
    alert->setTag(100002);
    window->addSubview(alert);
    tap(payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}));
    EXPECT_EQ(selected()->viewControllers().size(), 2u);
    EXPECT_FALSE(NSStringFromClass(selected()->topViewController()) == "SAMessageWarnListController");
    EXPECT_FALSE(sheet->superview()) << "the sheet and the alert go on every tap";
    EXPECT_FALSE(alert->superview());

    // On a tab's root the tap still opens its page after the window.
    selected()->popToRootViewControllerAnimated(false);
    // The date has not been renewed, so the window is still over; being on the root is what lets
    // this tap through.
    tap(payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}));
    EXPECT_EQ(selected()->viewControllers().size(), 2u);
}

TEST_F(PushRoutingTest, AStartUpPromptOnTheHomePageHoldsTheTap) {
    // The home page is the root of the first tab. The prompt manager that can hold back a tap
    // belongs to it, so the test needs the page itself.
    auto home = std::dynamic_pointer_cast<SAHomeViewContrller>(
        std::dynamic_pointer_cast<UINavigationController>(tabs->viewControllers().front())->viewControllers().front());
    ASSERT_TRUE(home);
    // Types 1 and 7 hold the tap and leave the stack at one page. Types 8 and 0 let it through, as
    // does having no current item, which is written std::nullopt.
    struct Case {
        std::optional<NSInteger> type;
        bool opens;
    } cases[] = {{1, false}, {7, false}, {8, true}, {0, true}, {std::nullopt, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type ? *c.type : -1);
        selected()->popToRootViewControllerAnimated(false);
        SAHomeAlertManagerItem::Ptr item;
        if (c.type) {
            item = NSNew<SAHomeAlertManagerItem>();
            item->type = *c.type;
        }
        // For the last case the item is null, which clears the prompt set by the case before it.
        home->homeAlertManager()->setCurrentItem(item);
        delegate->setComeAppDate(NSDate::date());
        tap(payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}));
        EXPECT_EQ(selected()->viewControllers().size(), c.opens ? 2u : 1u);
    }
}

TEST_F(PushRoutingTest, AVisiblePageOfTheTargetIsUpdatedInsteadOfPushedAgain) {
    tap(payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}));
    auto list = selected()->topViewController();
    // Moves past the three-second window. Inside it the tab would first pop to its root, and the
    // list would be a new object even though the size still came out as two.
    loop->advance(10);
    tap(payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}));
    EXPECT_EQ(selected()->viewControllers().size(), 2u) << "the visible list is reloaded";
    // Comparing the pointers proves that the same list object is still on top; an equal size alone
    // would also fit a replaced page.
    EXPECT_EQ(selected()->topViewController(), list);
}

TEST_F(PushRoutingTest, TheRootMustBeTheTabBarAndTheDeviceMenuCloses) {
    auto menu = NSNew<SAHomeDeviceSetVC>();
    tabs->presentViewController(menu, false);
    loop->advance(1);
    // The menu is presented over the tab bar and would cover anything pushed beneath it, so it has
    // to be closed for the new page to be seen.
    tap(payload("device_alarm_message", {{"alarmCategory", "DEVICE_ALARM"}}));
    EXPECT_FALSE(tabs->presentedViewController());
    EXPECT_EQ(selected()->viewControllers().size(), 2u);

    // Without a tab bar as root there is no stack to push onto. The system still waits for the
    // completion handler, so this path must call it too.
    window->setRootViewController(NSNew<SABaseViewController>());
    auto record = center()->tapNotificationForTesting(payload("device_logout_message", {}).dictionaryValue());
    loop->advance(1);
    EXPECT_TRUE(record->completed) << "a tap that opens nothing still completes";
}

TEST_F(PushRoutingTest, TheForegroundBannerFollowsThePushSwitches) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    struct Case {
        bool soundOff;
        bool shakeOff;
    } cases[] = {{false, false}, {true, false}, {false, true}};
    for (const auto& c : cases) {
        // Both preferences hold the switched-off state, whatever their names suggest: true removes
        // the sound or the vibration, and false, the value of an unset key, keeps it.
        defaults->setBool(c.soundOff, "isOpenMessagePushVoice");
        defaults->setBool(c.shakeOff, "isOpenMessagePushShake");
        // The playback record runs on from case to case, so it is emptied before each count.
        AudioServicesClearPlaybackRecord();
        PostedNames posted({"SANotificationMessageNewReceive", "SANotificationSerMessageNewReceive"});
        auto record = center()->presentNotificationForTesting(payload("device_share_message", {}).dictionaryValue());
        // The completion has to run during the call itself, since neither the loop nor any
        // background work is waited for.
        ASSERT_TRUE(record->completed);
        auto options = record->options.load();
        EXPECT_TRUE(options & UNNotificationPresentationOptionAlert);
        EXPECT_TRUE(options & UNNotificationPresentationOptionBadge);
        // The sound bit follows its switch, while alert and badge stay on in all three cases. The
        // shift to bool is needed because the masked value is the bit itself and not 1.
        EXPECT_EQ((options & UNNotificationPresentationOptionSound) != 0, !c.soundOff);
        // Comparing the whole vector checks the order of the two notifications as well as their
        // number.
        EXPECT_EQ(posted.posted, (std::vector<std::string>{"SANotificationMessageNewReceive",
                                                           "SANotificationSerMessageNewReceive"}));
        EXPECT_EQ(AudioServicesPlaybackRecord().size(), c.shakeOff ? 0u : 1u);
    }
    // Each new message makes the home page ask for its red dot.
    settleServiceReplies();
}

TEST_F(PushRoutingTest, TheTokenIsStoredAsLowercaseHexInTheKeychainNotInThePreferences) {
    // The length 4 is passed because the string ends in a zero byte, where a plain literal would
    // stop. The bytes also check that 01 keeps its leading zero and that ab and ff, negative as
    // signed characters, still give two digits each.
    EXPECT_EQ(AppDelegate::tokenText(std::string("\x01\xab\xff\x00", 4)), "01abff00");
    // Removes any stored token first, so the value read back can only come from this registration.
    // Its 32 bytes become 64 characters.
    SAUserInfo::clearUserToken();
    delegate->didRegisterForRemoteNotificationsWithDeviceToken(*application, std::string(32, '\x5a'));
    std::string expected;
    for (int i = 0; i < 32; ++i) expected += "5a";
    EXPECT_EQ(SAPushToken::token(), expected);
    auto defaults = NSUserDefaults::standardUserDefaults();
    EXPECT_TRUE(defaults->objectForKey("UserToken").isNull());
    // The preferences are written out before their file is searched; a value still held in memory
    // would otherwise escape the check.
    ASSERT_TRUE(defaults->synchronize());
    // The token must not be readable in the keychain's own store either, although SAPushToken
    // returns it from there.
    for (const auto& file : {defaults->path(), NimbravaKeychainStorePath()})
        EXPECT_EQ(NimbravaTest::readFile(file).find(expected), std::string::npos) << "in clear in " << file;
}

}  // namespace
