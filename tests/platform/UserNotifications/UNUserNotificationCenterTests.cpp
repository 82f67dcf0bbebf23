/*
 * Exercises the notification centre in two halves. The first asks for authorization and follows
 * the prompt's answer into the centre's settings and the application's own; the answers come on a
 * background queue, so the tests wait for that work before they read. The second presents and taps
 * notifications through a delegate whose timing the test picks, and reads the returned record to
 * see whether and how often the completion handler was called. The centre is shared by all the
 * tests, so the fixture resets it around each one.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <optional>
#include <thread>

#include "Foundation/NSDispatch.h"
#include "UIKit/UIApplication.h"
#include "UserNotifications/UNUserNotificationCenter.h"
#include "support/RunLoopTest.h"

namespace {

class UNUserNotificationCenterTest : public NimbravaTest::RunLoopTest {
protected:
    void SetUp() override {
        RunLoopTest::SetUp();
        UNUserNotificationCenter::resetForTesting();
    }
    void TearDown() override {
        UNUserNotificationCenter::resetForTesting();
        RunLoopTest::TearDown();
    }

    // What one request's handler was told. calls starts at zero to catch a missing or repeated
    // answer, and onCallerThread starts true, so it reads false only if the handler ran and ran on
    // another thread.
    struct Answer {
        int calls = 0;
        bool granted = false;
        std::optional<NSError> error;
        bool onCallerThread = true;
    };
    // Asks and waits for the global queue's answer.
    std::shared_ptr<Answer> request(UNAuthorizationOptions options, bool wait = true) {
        // Shared with the handler, because with an open prompt the handler runs long after this
        // function has returned.
        auto answer = std::make_shared<Answer>();
        auto caller = std::this_thread::get_id();
        center->requestAuthorizationWithOptions(options, [answer, caller](bool granted, const NSError* error) {
            std::lock_guard lock(answerMutex());
            ++answer->calls;
            answer->granted = granted;
            // The error is copied into the record, so nothing depends on the pointer once the
            // handler is over.
            if (error) answer->error = *error;
            answer->onCallerThread = std::this_thread::get_id() == caller;
        });
        if (wait) NSDispatchWaitForBackgroundWork();
        return answer;
    }
    // Static, so the handler can lock it without capturing the fixture.
    static std::mutex& answerMutex() {
        static std::mutex mutex;
        return mutex;
    }
    UNNotificationSettings settings() {
        std::optional<UNNotificationSettings> got;
        // The handler writes to a local through a reference, so the wait below must finish before
        // this function returns.
        center->getNotificationSettingsWithCompletionHandler([&](const UNNotificationSettings& s) { got = s; });
        NSDispatchWaitForBackgroundWork();
        EXPECT_TRUE(got);
        // EXPECT records a failure but carries on, so a missing answer falls back to default
        // settings instead of reading an empty optional.
        return got.value_or(UNNotificationSettings{});
    }

    UNUserNotificationCenter::Ptr center = UNUserNotificationCenter::currentNotificationCenter();
    static constexpr UNAuthorizationOptions kAll =
        UNAuthorizationOptionBadge | UNAuthorizationOptionSound | UNAuthorizationOptionAlert;
};

TEST_F(UNUserNotificationCenterTest, AFirstRequestPromptsAndTheAnswerDecidesTheSettings) {
    EXPECT_EQ(settings().authorizationStatus, UNAuthorizationStatusNotDetermined);

    // Sound is left out on purpose, so the settings below can show that a grant covers only the
    // kinds that were asked for.
    auto answer = request(UNAuthorizationOptionBadge | UNAuthorizationOptionAlert);
    EXPECT_EQ(answer->calls, 1);
    EXPECT_TRUE(answer->granted);
    EXPECT_FALSE(answer->error);
    EXPECT_FALSE(answer->onCallerThread) << "the platform answers on a queue of its own";
    EXPECT_EQ(UNUserNotificationCenter::promptCountForTesting(), 1);
    EXPECT_EQ(UNUserNotificationCenter::lastRequestedOptionsForTesting(),
              UNAuthorizationOptionBadge | UNAuthorizationOptionAlert);

    auto now = settings();
    EXPECT_EQ(now.authorizationStatus, UNAuthorizationStatusAuthorized);
    EXPECT_EQ(now.badgeSetting, UNNotificationSettingEnabled);
    EXPECT_EQ(now.alertSetting, UNNotificationSettingEnabled);
    EXPECT_EQ(now.soundSetting, UNNotificationSettingDisabled) << "sound was not asked for";

    // Decided: no second prompt, the same answer.
    EXPECT_TRUE(request(kAll)->granted);
    EXPECT_EQ(UNUserNotificationCenter::promptCountForTesting(), 1);
}

TEST_F(UNUserNotificationCenterTest, APromptAnsweredNoOrFailingLeavesNoPermission) {
    struct Case {
        const char* name;
        bool answer;
        std::optional<NSError> error;
        UNAuthorizationStatus statusAfter;
    };
    // The second case pairs a yes with an error. The error wins: nothing is granted, and the
    // status stays undetermined, whereas a plain refusal is remembered as denied.
    const Case cases[] = {
        {"refused", false, std::nullopt, UNAuthorizationStatusDenied},
        {"failed", true, NSError::errorWithDomain("UNErrorDomain", 1), UNAuthorizationStatusNotDetermined},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed for each case, as a status decided by the one before would answer without a
        // prompt.
        UNUserNotificationCenter::resetForTesting();
        UNUserNotificationCenter::setPromptAnswerForTesting(c.answer, c.error);
        auto answer = request(kAll);
        EXPECT_EQ(answer->calls, 1);
        EXPECT_FALSE(answer->granted);
        EXPECT_EQ(answer->error.has_value(), c.error.has_value());
        auto now = settings();
        EXPECT_EQ(now.authorizationStatus, c.statusAfter);
        // Asks only that alerts are not enabled, since the undetermined case need not read the
        // same as the denied one.
        EXPECT_NE(now.alertSetting, UNNotificationSettingEnabled);
    }
}

// Pages ask the application's settings whether notifications are on (the message centre's tip bar): a prompt's
// answer reaches them, a refusal reads as no kinds at all.
TEST_F(UNUserNotificationCenterTest, ThePromptsAnswerIsWhatTheApplicationsSettingsReport) {
    auto app = UIApplication::sharedApplication();
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "allowed" : "refused");
        UNUserNotificationCenter::resetForTesting();
        // Starts from sound, which neither outcome gives: a yes leaves badge and alert, a refusal
        // leaves none. A value that was never updated fails in both passes.
        app->setCurrentUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(UIUserNotificationTypeSound));
        UNUserNotificationCenter::setPromptAnswerForTesting(yes);
        request(UNAuthorizationOptionBadge | UNAuthorizationOptionAlert);
        // request() has waited for the background work; this runs the main loop as well, so both
        // are drained before the application's settings are read.
        loop->runUntilIdle();
        EXPECT_EQ(app->currentUserNotificationSettings().types,
                  yes ? NSUInteger(UIUserNotificationTypeBadge | UIUserNotificationTypeAlert)
                      : NSUInteger(UIUserNotificationTypeNone));
    }
    // A prompt that waits tells the application when it is answered.
    UNUserNotificationCenter::resetForTesting();
    UNUserNotificationCenter::setPromptWaitsForTesting(true);
    // Not waited for, because the prompt stays open until it is answered below. The settings still
    // read none, as the refusal in the pass before left them.
    request(kAll, false);
    loop->runUntilIdle();
    EXPECT_EQ(app->currentUserNotificationSettings().types, NSUInteger(UIUserNotificationTypeNone));
    UNUserNotificationCenter::answerPromptForTesting(true);
    NSDispatchWaitForBackgroundWork();
    loop->runUntilIdle();
    EXPECT_EQ(app->currentUserNotificationSettings().types,
              NSUInteger(UIUserNotificationTypeBadge | UIUserNotificationTypeSound | UIUserNotificationTypeAlert));
    // The application object is shared too, so the kinds granted here are taken back before the
    // next test.
    app->setCurrentUserNotificationSettings(UIUserNotificationSettings::settingsForTypes(UIUserNotificationTypeNone));
}

TEST_F(UNUserNotificationCenterTest, AStatusSetByATestAnswersWithoutAPrompt) {
    // The options name the kinds that are switched on. A request for all three is still granted,
    // since the status decides that, while the settings go on showing sound as off.
    UNUserNotificationCenter::setAuthorizationStatusForTesting(UNAuthorizationStatusAuthorized,
                                                               UNAuthorizationOptionAlert);
    EXPECT_TRUE(request(kAll)->granted);
    EXPECT_EQ(UNUserNotificationCenter::promptCountForTesting(), 0);
    auto now = settings();
    EXPECT_EQ(now.alertSetting, UNNotificationSettingEnabled);
    EXPECT_EQ(now.soundSetting, UNNotificationSettingDisabled) << "the person turned sounds off in Settings";

    UNUserNotificationCenter::setAuthorizationStatusForTesting(UNAuthorizationStatusDenied);
    EXPECT_FALSE(request(kAll)->granted);
    EXPECT_EQ(settings().badgeSetting, UNNotificationSettingDisabled);
}

TEST_F(UNUserNotificationCenterTest, AWaitingPromptAnswersEveryRequestMadeMeanwhileOnce) {
    UNUserNotificationCenter::setPromptWaitsForTesting(true);
    // Two requests meet one open prompt: both are queued, so two are waiting, but only one prompt
    // is counted.
    auto first = request(kAll, false);
    auto second = request(UNAuthorizationOptionBadge, false);
    NSDispatchWaitForBackgroundWork();
    // Checked after the background work has drained, so zero means that the handlers are held back
    // and not merely late.
    EXPECT_EQ(first->calls + second->calls, 0);
    EXPECT_EQ(UNUserNotificationCenter::waitingRequestCountForTesting(), 2);
    EXPECT_EQ(UNUserNotificationCenter::promptCountForTesting(), 1);

    // One answer settles the whole queue: each handler runs once, and none is left waiting.
    UNUserNotificationCenter::answerPromptForTesting(false);
    NSDispatchWaitForBackgroundWork();
    EXPECT_EQ(first->calls, 1);
    EXPECT_EQ(second->calls, 1);
    EXPECT_FALSE(first->granted);
    EXPECT_EQ(UNUserNotificationCenter::waitingRequestCountForTesting(), 0);
    // A second answer with no prompt showing changes nothing.
    UNUserNotificationCenter::answerPromptForTesting(true);
    EXPECT_EQ(settings().authorizationStatus, UNAuthorizationStatusDenied);
}

// A delegate that answers as the test tells it: at once, twice, later on the main queue, or never.
class Delegate : public UNUserNotificationCenterDelegate {
public:
    // Twice makes the surplus call that the centre must ignore. Later and Never both leave the
    // handler uncalled when the callback returns, and only a run of the main loop tells them
    // apart.
    enum Mode { AtOnce, Twice, Later, Never };
    Mode mode = AtOnce;
    UNNotificationPresentationOptions options = UNNotificationPresentationOptionAlert;
    NSDictionary lastPayload;
    std::string lastAction;

    void willPresentNotification(UNUserNotificationCenter&, const UNNotification::Ptr& notification,
                                 std::function<void(UNNotificationPresentationOptions)> handler) override {
        // Recorded before the answer, so the payload is known even in the mode that never answers.
        lastPayload = notification->request()->content()->userInfo;
        // The handler and the options are captured by value, because in Later mode the call runs
        // after this method has returned. The options are those of the moment of asking.
        answer([handler, o = options] { handler(o); });
    }
    void didReceiveNotificationResponse(UNUserNotificationCenter&, const UNNotificationResponse::Ptr& response,
                                        std::function<void()> handler) override {
        lastPayload = response->notification()->request()->content()->userInfo;
        lastAction = response->actionIdentifier();
        answer(handler);
    }

private:
    // Takes a call without arguments so that both callbacks, whose handlers differ in type, share
    // the same modes.
    void answer(const std::function<void()>& call) {
        switch (mode) {
        case AtOnce: call(); break;
        case Twice: call(); call(); break;
        case Later: dispatch_async(dispatch_get_main_queue(), call); break;
        case Never: break;
        }
    }
};

TEST_F(UNUserNotificationCenterTest, ANotificationInFrontReachesTheDelegateWithItsPayload) {
    auto delegate = std::make_shared<Delegate>();
    delegate->options = UNNotificationPresentationOptionBadge | UNNotificationPresentationOptionAlert;
    center->setDelegate(delegate);

    // The delegate answers at once, so the record is complete when this returns and the loop need
    // not run.
    auto shown = center->presentNotificationForTesting({{"message_type", "device_alarm_message"}});
    EXPECT_EQ(delegate->lastPayload.at("message_type").stringValue(), "device_alarm_message");
    EXPECT_TRUE(shown->completed);
    EXPECT_EQ(shown->options, UNNotificationPresentationOptionBadge | UNNotificationPresentationOptionAlert);
}

TEST_F(UNUserNotificationCenterTest, OnlyTheFirstCallOfACompletionHandlerCounts) {
    auto delegate = std::make_shared<Delegate>();
    delegate->mode = Delegate::Twice;
    center->setDelegate(delegate);

    auto shown = center->presentNotificationForTesting({});
    EXPECT_TRUE(shown->completed);
    // The first of the two calls completes the record and the second only raises ignoredCalls. The
    // tap below goes through the other callback and must count in the same way.
    EXPECT_EQ(shown->ignoredCalls, 1);

    auto tap = center->tapNotificationForTesting({{"message_type", "device_share_message"}});
    EXPECT_EQ(delegate->lastAction, UNNotificationDefaultActionIdentifier);
    EXPECT_TRUE(tap->completed);
    EXPECT_EQ(tap->ignoredCalls, 1);
}

TEST_F(UNUserNotificationCenterTest, ATapCompletesWhenTheDelegateGetsToIt) {
    auto delegate = std::make_shared<Delegate>();
    center->setDelegate(delegate);
    // Neither mode has completed the tap when it returns. Once the loop has run, Later has and
    // Never still has not.
    for (auto mode : {Delegate::Later, Delegate::Never}) {
        SCOPED_TRACE(mode);
        delegate->mode = mode;
        auto tap = center->tapNotificationForTesting({});
        EXPECT_FALSE(tap->completed);
        loop->runUntilIdle();
        EXPECT_EQ(tap->completed, mode == Delegate::Later);
        EXPECT_EQ(tap->ignoredCalls, 0);
    }
}

TEST_F(UNUserNotificationCenterTest, WithoutADelegateNothingIsToldAndTheBaseDelegateShowsNothing) {
    // No delegate has been set since the reset, so nobody calls the handler and the record stays
    // incomplete.
    auto gone = center->tapNotificationForTesting({});
    EXPECT_FALSE(gone->completed);
    {
        // This is the only owning pointer, so the delegate is destroyed at the end of the block
        // and the centre is left with none.
        auto delegate = std::make_shared<Delegate>();
        center->setDelegate(delegate);
    }
    EXPECT_FALSE(center->delegate()) << "the centre holds its delegate weakly";
    EXPECT_FALSE(center->presentNotificationForTesting({})->completed);

    // Kept in a variable because the centre would not keep it alive. The base class answers by
    // itself: it completes a presentation with no options, and completes a tap.
    auto plain = std::make_shared<UNUserNotificationCenterDelegate>();
    center->setDelegate(plain);
    auto shown = center->presentNotificationForTesting({});
    EXPECT_TRUE(shown->completed);
    EXPECT_EQ(shown->options, UNNotificationPresentationOptionNone);
    EXPECT_TRUE(center->tapNotificationForTesting({})->completed);
}

}  // namespace
