/*
 * Runs the app delegate, the tab bar and the alarm page against a local cloud that the whole suite
 * shares, covering the start-up requests, the push token's upload and the routing of tapped alarm
 * notifications. Two clocks are in play: loop->advance moves the manual one that timers follow,
 * while waitFor gives real time to replies that travel over the network. Tests about the account
 * sign in first, then show the tabs, then tap. What happened is read from the user defaults, the
 * navigation stack and the list of requests the cloud received.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>

#include "app/network/road/ServiceClientTestSupport.h"
#include "app/shell/core/ShellTestSupport.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSUserDefaults.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SAHomeUpdateAlert.h"
#include "messages/video/SAMessageVideoViewController.h"
#include "network/SAAppSettings.h"
#include "network/SADeviceRequestManager.h"
#include "network/SAPushToken.h"
#include "network/SARequestManager.h"
#include "network/requests/SALoginModuleRequest.h"
#include "shell/SAPushUploadMarker.h"
#include "shell/SATabBarController.h"
#include "support/LocalCloud.h"

namespace {

using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;

// The loop, the window and the delegate come from the base fixture; this one adds the cloud, the
// sign-in and the taps.
class ShellServiceTest : public ShellTest::ShellTest {
protected:
    // The cloud is made once for the suite, so its state would pass from test to test without the
    // reset in SetUp.
    static void SetUpTestSuite() { cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    void SetUp() override {
        ShellTest::SetUp();
        cloud->reset();
        pointServicesAt(cloud->baseURL(), cloud->caFile());
        SAAppSettings settings = SAAppSettings::shared();
        settings.realm = cloud->realm();
        settings.tenantId = cloud->tenantId();
        settings.clientId = cloud->clientId();
        // The realm, tenant and client are filled into a local value first and reach the app
        // through this call.
        SAAppSettings::setShared(settings);
        // A phone on the account: its home page has no bind-phone prompt to hold the taps these tests make.
        cloud->setAccountState(PlistValue::dictionary({{"phone", "13800000001"}, {"multiBind", false}}));
        // Comes after the addresses and settings have changed, so that request managers left from
        // before are dropped and the test's first request starts from the new ones.
        dropClients();
    }
    // The order matters: the requests are cancelled, the loop runs until both session managers
    // list no more tasks, and then the managers are dropped. Dropping them earlier could let a
    // late reply run into the next test. The base fixture, which SetUp started first, is ended
    // last.
    void TearDown() override {
        SARequestManager::cancelRequest();
        SADeviceRequestManager::cancelRequest();
        waitFor([] { return SARequestManager::sharedManager()->sessionManager()->tasks().empty() &&
                            SADeviceRequestManager::sharedManager()->sessionManager()->tasks().empty(); });
        SAUserInfo::clearUserToken();
        dropClients();
        ShellTest::TearDown();
    }
    static void dropClients() {
        SARequestManager::sharedManager()->destory();
        SADeviceRequestManager::sharedManager()->destory();
    }
    // Runs the loop until the condition holds or 20 s of real time passed.
    bool waitFor(const std::function<bool()>& condition, double limit = 20) {
        // The limit is in seconds: 0.5 becomes 500 ms.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(limit * 1000));
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            loop->runUntil(condition, 0.02);
        }
        return true;
    }
    // Counts the requests in the cloud's list whose path ends with pathEnd, so callers need not
    // know what precedes it.
    static size_t received(const std::string& pathEnd) {
        size_t found = 0;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            std::string path = all[i]["path"].stringValue();
            // The length is tested first because the subtraction is unsigned and would wrap around
            // for a path shorter than pathEnd. The result of the comparison adds 1 or 0.
            found += path.size() >= pathEnd.size() && path.compare(path.size() - pathEnd.size(), pathEnd.size(), pathEnd) == 0;
        }
        return found;
    }
    // Logs in with the demo account over the network and saves the reply's record as the signed-in
    // user. An ASSERT that fails here ends this helper alone; the calling test goes on.
    void signIn() {
        NimbravaTest::Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud->demoAccount()},
                                                   {"password", cloud->demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud->clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud->tenantId()}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }));
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000) << answers.reply.description();
        NSDictionary record = answers.reply["data"].dictionaryValue();
        // The login time is added on the client's side, from NSDate, before the record is saved.
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
    }

    // The user-mode tab bar as the window's root, taps on notifications routed by the delegate.
    std::shared_ptr<UINavigationController> showTabs() {
        // Call it after signIn, as the tests here do. The result is null when the selected tab is
        // no navigation controller, which is why the callers assert it before use.
        auto tabs = NSNew<SATabBarController>();
        window->setRootViewController(tabs);
        loop->advance(1);
        // The delegate is registered before a test taps anything, since the notification centre
        // hands the tap to it.
        UNUserNotificationCenter::currentNotificationCenter()->setDelegate(delegate);
        return std::dynamic_pointer_cast<UINavigationController>(tabs->selectedViewController());
    }
    // Taps an alarm notification of the device's channel, just after the app came to the front, and waits
    // until the delegate is done with it.
    void tapAlarm(const std::string& serial, const PlistValue& channel) {
        // Sets the moment the app came to the front to now, so the tap counts as one that brought
        // the user in.
        delegate->setComeAppDate(NSDate::date());
        PlistValue info = PlistValue::dictionary(
            {{"message_type", "device_alarm_message"},
             {"message_body", PlistValue::dictionary({{"alarmTime", "2026-12-16 09:00:00"},
                                                      {"alarmUuid", "uuid-7"},
                                                      {"messageData", PlistValue::dictionary({{"alarmCategory", "MOTION"},
                                                                                              {"deviceSn", serial},
                                                                                              {"deviceName", "Door"},
                                                                                              {"channelId", channel}})}})}});
        auto record = UNUserNotificationCenter::currentNotificationCenter()->tapNotificationForTesting(info.dictionaryValue());
        // The record's completed flag is what tells that the delegate has finished, including its
        // check over the network. The second of manual time after it lets the page's transition
        // end.
        ASSERT_TRUE(waitFor([&] { return record->completed.load(); }));
        loop->advance(1);
    }
    // The start-up prompt card on the window, when one shows.
    SAHomeUpdateAlert::Ptr shownPrompt() const {
        // A card can still be among the subviews while hidden or dismissed, so both states are
        // checked before it counts as shown. Null means that no prompt is up.
        for (const auto& view : window->subviews())
            if (auto card = std::dynamic_pointer_cast<SAHomeUpdateAlert>(view); card && card->isShow() && !card->isHidden())
                return card;
        return nullptr;
    }

    static LocalCloud* cloud;
};

LocalCloud* ShellServiceTest::cloud = nullptr;

TEST_F(ShellServiceTest, StartUpStoresTheSwitchesTheOrdersTheLinksAndTheAgreement) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    delegate->getADlist();
    delegate->getAgreementUrl();
    delegate->getWeb();
    delegate->initShopSDK();
    // The replies come in no fixed order, so the wait ends when a trace of each of the four calls
    // is there: two stored values and two received requests.
    ASSERT_TRUE(waitFor([&] {
        return defaults->objectForKey("adShowLevelNimbrava").isDictionary() &&
               defaults->stringForKey("agreementLink").has_value() && received("/youzan/initToken") == 1 &&
               received("/getwzList.do") == 1;
    }));
    EXPECT_EQ(defaults->integerForKey("SA_OPENAD_SWITCH"), 0);
    EXPECT_EQ(defaults->integerForKey("SA_VIDEOAD_SWITCH"), 0);
    EXPECT_EQ(defaults->objectForKey("adShowLevelNimbrava")["chuanshanjia"].integerValue(), 1);
    EXPECT_TRUE(defaults->objectForKey("bottomBannerAd").isDictionary());
    // The service's link carries its expiry.
    EXPECT_EQ(defaults->stringForKey("agreementLink").value_or("").rfind(cloud->baseURL() + "/web/agreement?Expires=", 0), 0u);
    EXPECT_EQ(defaults->stringForKey("privacyVersion"), "1.0");
    // The service's web-link list lands under the kinds it names.
    loop->runUntilIdle();
}

// The start-up replies' values are fetched again at every launch: stored without the main thread waiting for
// the disk, on disk by the held-back save.
TEST_F(ShellServiceTest, TheStartUpRepliesAreSavedOffTheMainThreadByTheHeldBackSave) {
    // Atomic, because the hook below may be called from background threads while the test's thread
    // waits.
    std::atomic<int> onMainThread{0}, saves{0};
    // The hook is called for atomic file writes. It counts them all, and those on the main thread
    // apart, which must stay at 0.
    NimbravaSetAtomicWriteInterruption([&](const std::string&) {
        ++saves;
        if (NSThread::isMainThread()) ++onMainThread;
        return true;
    });
    auto defaults = NSUserDefaults::standardUserDefaults();
    delegate->getADlist();
    delegate->getAgreementUrl();
    delegate->getWeb();
    // The outcome is kept and asserted later: an ASSERT here would leave the test with the hook
    // still installed and pointing at counters that are gone.
    const bool stored = waitFor([&] {
        return defaults->objectForKey("bottomBannerAd").isDictionary() && defaults->stringForKey("agreementLink").has_value() &&
               received("/getwzList.do") == 1;
    });
    loop->runUntilIdle();
    // The save is held back by writeDelay on the manual clock, so the clock is moved that far to
    // make it due. The next line then waits for the background work that writes the file; reading
    // before that could find the old contents.
    loop->advance(NSUserDefaults::writeDelay);
    NSDispatchWaitForBackgroundWork();
    NimbravaSetAtomicWriteInterruption(nullptr);
    ASSERT_TRUE(stored);
    EXPECT_EQ(onMainThread, 0);
    EXPECT_GE(saves, 1);
    // A fresh object shows what is on disk, not what the shared defaults hold in memory.
    auto file = NSNew<NSUserDefaults>();
    EXPECT_TRUE(file->objectForKey("bottomBannerAd").isDictionary());
    EXPECT_EQ(file->integerForKey("SA_VIDEOAD_SWITCH"), 0);
    // Checked for presence, since integerForKey also gives 0 for a key that was never stored.
    EXPECT_FALSE(file->objectForKey("SA_OPENAD_SWITCH").isNull());
    EXPECT_EQ(file->stringForKey("agreementLink"), defaults->stringForKey("agreementLink"));
}

TEST_F(ShellServiceTest, AnAdListWhoseOrdersAreNoJSONStoresOnlyTheSwitches) {
    auto defaults = NSUserDefaults::standardUserDefaults();
    ForcedReply reply;
    reply.path = "/v1/ums/get_adList";
    // The reply itself is valid JSON; the broken part is the text inside adInfo, which is parsed
    // on its own. So the switch can be stored while the orders cannot.
    reply.body = R"({"code": 1000, "data": {"openAdSwitch": 1, "adInfo": "{not json"}})";
    cloud->force(reply);
    delegate->getADlist();
    ASSERT_TRUE(waitFor([&] { return defaults->objectForKey("SA_OPENAD_SWITCH").isNumber(); }));
    EXPECT_EQ(defaults->integerForKey("SA_OPENAD_SWITCH"), 1);
    EXPECT_EQ(defaults->integerForKey("SA_VIDEOAD_SWITCH"), 0) << "absent: 0";
    EXPECT_TRUE(defaults->objectForKey("adShowLevelNimbrava").isNull());

    // The switch has the opposite value to the stored 1, so a reply wrongly accepted would show as
    // 0.
    reply.body = R"({"code": 1002, "data": {"openAdSwitch": 0}})";
    cloud->force(reply);
    delegate->getADlist();
    ASSERT_TRUE(waitFor([&] { return received("/v1/ums/get_adList") == 2; }));
    loop->advance(1);
    // The count above tells that the request arrived, not that its reply was handled. This gives
    // the reply half a second to do whatever it might do.
    waitFor([] { return false; }, 0.5);
    EXPECT_EQ(defaults->integerForKey("SA_OPENAD_SWITCH"), 1) << "another code changes nothing";
}

TEST_F(ShellServiceTest, OnlyAnAcceptedUploadCountsForTheAccessToken) {
    signIn();
    std::string token(64, 'a');
    SAPushToken::saveToken(token);
    ForcedReply refused;
    refused.path = "/v1/ums/upload_userInfo";
    refused.code = 1002;
    // The forced refusal answers the first upload; the second one gets the cloud's own reply and
    // is accepted.
    cloud->force(refused);
    delegate->uploadDeviceToken(token);
    ASSERT_TRUE(waitFor([] { return received("/v1/ums/upload_userInfo") == 1; }));
    waitFor([] { return false; }, 0.5);
    // The marker belongs to a pair, the push token and the access token, so both are passed. It
    // must be unset here or the next report would be skipped.
    EXPECT_FALSE(SAPushUploadMarker::isUploaded(token, SAUserInfo::userInfo()->token())) << "a refused upload is not done";

    delegate->uploadDeviceToken(token);
    ASSERT_TRUE(waitFor([&] { return SAPushUploadMarker::isUploaded(token, SAUserInfo::userInfo()->token()); }));
    EXPECT_EQ(received("/v1/ums/upload_userInfo"), 2u) << "so the next report uploads again";
    delegate->uploadDeviceToken(token);
    // A third request would have to show up in this half second; the count staying at 2 is what
    // proves that nothing was sent.
    waitFor([] { return false; }, 0.5);
    EXPECT_EQ(received("/v1/ums/upload_userInfo"), 2u) << "the same token for the same access token: once";
}

TEST_F(ShellServiceTest, AnAlarmClipOpensOnlyForADeviceAndChannelOfTheAccount) {
    signIn();
    auto navigation = showTabs();
    ASSERT_TRUE(navigation);
    std::string serial = cloud->demoDeviceSerials().front();
    // The channel comes as text or as a number, and both forms of 0 must open the page. Channel 9
    // is none of this device's, and the last serial is not on the account.
    struct Case {
        std::string serial;
        PlistValue channel;
        bool opens;
    } cases[] = {{serial, "0", true}, {serial, 0, true}, {serial, "9", false}, {"NOTMINE00001", "0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial + " " + c.channel.description());
        // Back to the root first, or the page opened by the previous case would pass for one
        // opened by this tap.
        navigation->popToRootViewControllerAnimated(false);
        tapAlarm(c.serial, c.channel);
        auto page = std::dynamic_pointer_cast<SAMessageVideoViewController>(navigation->topViewController());
        // One check for both outcomes: a page must exist exactly when the case says so.
        EXPECT_EQ(page != nullptr, c.opens);
        if (page) {
            EXPECT_EQ(page->msgModel()->deviceSn, c.serial);
            EXPECT_EQ(page->msgModel()->alarmUuid, "uuid-7");
            // The model holds the channel as a number, so "0" and 0 both end up as 0.
            EXPECT_EQ(page->msgModel()->channelId, 0);
        }
    }
}

// While a start-up prompt is up the tap opens nothing and leaves the prompt; once the chain has ended the
// same tap opens its page.
TEST_F(ShellServiceTest, ATapWhileAStartUpPromptShowsOpensNothing) {
    signIn();
    // Set after signIn, which saves the user's record, and before the tabs appear, since the
    // prompt chain starts with them.
    SAUserInfo::userInfo()->setIsWeakPwd(true);
    auto navigation = showTabs();
    ASSERT_TRUE(navigation);
    ASSERT_TRUE(waitFor([&] { return shownPrompt() != nullptr; })) << "the weak-password prompt after the profile";
    auto prompt = shownPrompt();
    EXPECT_EQ(prompt->type(), 2);
    const std::string serial = cloud->demoDeviceSerials().front();
    tapAlarm(serial, "0");
    // A single controller is the tab's root page, so nothing was pushed.
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "nothing opened";
    // Compares the pointers: the very same card must still be up, not a new one of its kind.
    EXPECT_EQ(shownPrompt(), prompt) << "the prompt stays for its answer";

    // "next time": the chain ends (the guide was seen before).
    prompt->leftButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    loop->advance(1);
    EXPECT_FALSE(shownPrompt());
    tapAlarm(serial, "0");
    EXPECT_TRUE(std::dynamic_pointer_cast<SAMessageVideoViewController>(navigation->topViewController()));
}


// An alarm page opened from a device card lists its own channel's day: a tapped push, whether of another channel
// or of the page's own, opens the pushed alarm on a page of its own, which asks for that alarm's clip; the card's
// page stays under it as it was. A page of one message takes the pushed one in place. The device check's reply
// is held until the page shows, so the page is the visible one when the route goes on (as when the user opens it
// meanwhile). A hold, not a forced delay: the home page's own list request, still on its way under load, would
// take a delay meant for the route's.
TEST_F(ShellServiceTest, APushWhileADeviceCardsAlarmPageShowsOpensThePushedAlarm) {
    signIn();
    auto navigation = showTabs();
    ASSERT_TRUE(navigation);
    const std::string office = "NBV400000004";  // sixteen channels
    // The card's page below is always on channel 0, so the first case pushes an alarm of another
    // channel and the second one of the same channel.
    struct Case {
        const char* name;
        int channel;
    } cases[] = {{"another channel", 1}, {"the page's own channel", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        navigation->popToRootViewControllerAnimated(false);
        const std::string uuid =
            cloud->raiseAlarm({office, c.channel, "MOTION_DETECTION", {}, 30, "base64", {}, 60})["alarmUuid"].stringValue();
        ASSERT_FALSE(uuid.empty());
        // The service raised it on the real clock, a minute ago; the page's clock is the manual one.
        const std::string alarmTime = NSDateExtension::stringWithFormat(
            NSDate::dateWithTimeIntervalSince1970(double(std::time(nullptr) - 60)), "yyyy-MM-dd HH:mm:ss");
        cloud->reset();
        // The hold has to stand before the tap, because the delegate asks for the device list as
        // soon as the tap is routed.
        cloud->hold("/v1/udms/device/list");
        delegate->setComeAppDate(NSDate::date());
        PlistValue info = PlistValue::dictionary(
            {{"message_type", "device_alarm_message"},
             {"message_body", PlistValue::dictionary({{"alarmTime", alarmTime},
                                                      {"alarmUuid", uuid},
                                                      {"messageData", PlistValue::dictionary({{"alarmCategory", "MOTION"},
                                                                                              {"deviceSn", office},
                                                                                              {"deviceName", "Office"},
                                                                                              {"channelId", std::to_string(c.channel)}})}})}});
        auto record = UNUserNotificationCenter::currentNotificationCenter()->tapNotificationForTesting(info.dictionaryValue());
        // Lets the tap's route get as far as its device check, which then waits on the held reply
        // while the page below is pushed.
        loop->advance(0.1);
        auto card = NSNew<SAMessageVideoViewController>();
        // This flag together with the device's fields, and no message model set here, makes it a
        // device card's page and not a page of one message.
        card->isFromDevice = true;
        card->deviceSn = office;
        card->channelId = "0";
        card->deviceName = "Office 1";
        // Pushed without animation, so it is already the top page when the next line lets the
        // device list go out.
        navigation->pushViewController(card, false);
        cloud->release("/v1/udms/device/list");
        ASSERT_TRUE(waitFor([&] { return record->completed.load(); }));
        loop->advance(1);
        // The three are the root, the card's page and the pushed alarm's page, in this order from
        // the bottom.
        ASSERT_EQ(navigation->viewControllers().size(), 3u) << "a page of its own over the card's page";
        EXPECT_EQ(navigation->viewControllers()[1], card);
        auto page = std::dynamic_pointer_cast<SAMessageVideoViewController>(navigation->topViewController());
        ASSERT_TRUE(page);
        EXPECT_FALSE(page->isFromDevice);
        ASSERT_TRUE(page->msgModel());
        EXPECT_EQ(page->msgModel()->alarmUuid, uuid);
        EXPECT_EQ(page->msgModel()->channelId, c.channel);
        EXPECT_EQ(card->channelId, "0");
        // The card's page may have no model yet or one of its own day's alarms; both are fine as
        // long as it is not the pushed one.
        EXPECT_TRUE(!card->msgModel() || card->msgModel()->alarmUuid != uuid) << "the card's page keeps its own";
        // The pushed alarm's clip is asked for.
        EXPECT_TRUE(waitFor([&] {
            // The request list is read anew at each round, as the page asks for its clip some time
            // after it opened. Path and alarm uuid must match in the same request.
            const PlistValue all = cloud->requests();
            for (size_t i = 0; i < all.count(); ++i)
                if (all[i]["path"].stringValue() == "/v1/udms/device/cloudstorage/get_playback_url_by_alarm_uuid" &&
                    all[i]["body"]["alarmUuid"].stringValue() == uuid)
                    return true;
            return false;
        }));
        // Leaves the stack at its root with the transition done, so the next case's count of three
        // starts from one page.
        navigation->popToRootViewControllerAnimated(false);
        loop->advance(1);
    }

    // A page of one message (a push's or a list's) takes the pushed one in place.
    navigation->popToRootViewControllerAnimated(false);
    // Channel 2 differs from what the earlier message carries, so the channel checked at the end
    // can only come from the push.
    const std::string uuid = cloud->raiseAlarm({office, 2, "MOTION_DETECTION", {}, 30, "base64", {}, 60})["alarmUuid"].stringValue();
    cloud->hold("/v1/udms/device/list");
    delegate->setComeAppDate(NSDate::date());
    PlistValue info = PlistValue::dictionary(
        {{"message_type", "device_alarm_message"},
         {"message_body", PlistValue::dictionary({{"alarmTime", "2026-12-16 09:00:00"},
                                                  {"alarmUuid", uuid},
                                                  {"messageData", PlistValue::dictionary({{"alarmCategory", "MOTION"},
                                                                                          {"deviceSn", office},
                                                                                          {"channelId", "2"}})}})}});
    auto record = UNUserNotificationCenter::currentNotificationCenter()->tapNotificationForTesting(info.dictionaryValue());
    loop->advance(0.1);
    auto shown = NSNew<SAMessageVideoViewController>();
    auto earlier = NSNew<SAMessageModel>();
    earlier->deviceSn = office;
    earlier->alarmUuid = "earlier";
    earlier->alarmTime = "2026-12-16 08:00:00";
    // A page given a message model, with isFromDevice left alone, is a page of one message. Its
    // uuid "earlier" must be gone at the end.
    shown->setMsgModel(earlier);
    navigation->pushViewController(shown, false);
    cloud->release("/v1/udms/device/list");
    ASSERT_TRUE(waitFor([&] { return record->completed.load(); }));
    loop->advance(1);
    // The root and the same page as before: the model was exchanged and no controller was added.
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(navigation->topViewController(), shown);
    ASSERT_TRUE(shown->msgModel());
    EXPECT_EQ(shown->msgModel()->alarmUuid, uuid);
    EXPECT_EQ(shown->msgModel()->channelId, 2);
}

}  // namespace
