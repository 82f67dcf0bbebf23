// The home start-up prompts: the daily multi-binding counter, the two-button card, the add-device guide and
// the prompt chain against the local cloud service.
#include <gtest/gtest.h>

#include <optional>

#include "Foundation/NSBundle.h"
#include "Foundation/NSUserDefaults.h"
#include "GuideMask/GuideMaskViewController.h"
#include "PLXFoundation/NSDate+LVDate.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIWindow.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "home/SAGuideAddDeviceViewController.h"
#include "home/SAHomeAlertManager.h"
#include "home/SAHomeUpdateAlert.h"
#include "network/SARequestManager.h"
#include "network/SAUserInfo.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::ForcedReply;
using NimbravaTest::LocalCloud;

std::string promptText(const std::string& key) { return NSLocalizedString(key, ""); }

// The same day format as in the multi-binding counter, so it serves both to prepare records and to
// check the ones written.
std::string today() { return NSDateExtension::stringWithFormat(NSDate::date(), "yyyy-MM-dd"); }

// Runs the prompt chain against one local cloud that the whole suite shares. What must not leak
// between tests is made anew: SetUp registers a fresh account and signs it in, and the manager,
// the list of handed types and the agreement count belong to the single test's fixture object.
class SAHomePromptsTest : public NimbravaTest::ServiceClientTest {
protected:
    static void SetUpTestSuite() { cloud = new LocalCloud(); }
    static void TearDownTestSuite() {
        delete cloud;
        cloud = nullptr;
    }
    // The order matters: the client is pointed at the local cloud and the account is registered
    // before signIn sends its request.
    void SetUp() override {
        ServiceClientTest::SetUp();
        pointAt(cloud->baseURL(), cloud->caFile(), cloud->realm(), cloud->tenantId(), cloud->clientId());
        SARequestManager::sharedManager()->setStatus(2);
        // The counter is static because the test framework builds a new fixture object for each
        // test; a member would start at zero again and give the same account name every time.
        account = "prompt" + std::to_string(++serial) + "@example.test";
        cloud->setAccount(account, "Secret-Pass-1");
        cloud->reset();
        signIn();
    }
    void TearDown() override {
        // The manager goes first, while the fixture members its handlers write to still exist.
        manager.reset();
        cloud->reset();
        ServiceClientTest::TearDown();
    }
    // Logs in through the real request and saves the reply the way later code expects to find it:
    // the token record with a time string added, then the account name. The wait ends after 20
    // seconds at the latest.
    void signIn() {
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", account},
                                                   {"password", "Secret-Pass-1"},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud->clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud->tenantId()}}}},
                                                  answers.success(), answers.fail());
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        NSDictionary record = answers.reply["data"].dictionaryValue();
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        SAUserInfo::saveAccount(account);
        cloud->reset();
    }
    // A manager whose finish handler records the types it is handed.
    void makeManager() {
        manager = NSNew<SAHomeAlertManager>();
        // Both handlers capture the fixture, so the manager must not outlive it. The list is not
        // emptied here: a test that makes several managers clears it where the next check needs an
        // empty list.
        manager->setDataFinishHandler([this](const SAHomeAlertManagerItem::Ptr& item) { handed.push_back(item->type); });
        manager->setAgreementHander([this] { ++agreementCalls; });
    }
    // Waits until the run handed out a prompt (or the chain ended).
    bool runDone(size_t handedBefore) {
        // The counter at zero or below means that no task of the run is outstanding. That alone
        // does not show that the chain has moved on, so a newly handed type or the end item, type
        // 8, is required too. The end has its own condition because a chain with nothing to prompt
        // can reach it while the list stays empty.
        return waitFor([&] {
            auto current = manager->currentItem();
            return manager->maxThread() <= 0 && (handed.size() > handedBefore || (current && current->type == 8));
        }, 20);
    }
    std::shared_ptr<NSUserDefaults> defaults() { return NSUserDefaults::standardUserDefaults(); }

    static LocalCloud* cloud;
    static int serial;
    std::string account;
    SAHomeAlertManager::Ptr manager;
    std::vector<NSInteger> handed;
    int agreementCalls = 0;
    NimbravaTest::ScopedTemporaryHome home;
};

LocalCloud* SAHomePromptsTest::cloud = nullptr;
int SAHomePromptsTest::serial = 0;

// ---- The daily counter ----

TEST_F(SAHomePromptsTest, TheMultiBindingCounterAsATable) {
    struct Case {
        const char* name;
        std::optional<PlistValue> record;  // nothing: no record
        bool multi;
        NSInteger frequency;
        bool answer;
        std::string count;  // the count afterwards ("" = no record written)
    };
    // Counts are stored as strings, so the expected values in the table are strings as well.
    const auto record = [&](const std::string& uid, const std::string& day, const std::string& count) {
        return PlistValue::dictionary({{"uid", uid}, {"day", day}, {"count", count}});
    };
    // A stored count is used only for the same account and the same day; otherwise counting
    // restarts at 1. With a count of 2, frequency 3 still allows a prompt and stores 3, while
    // frequency 2 refuses and leaves 2. Frequency 0 refuses at a count of 1. A stored value that
    // is no record is treated like none.
    const Case cases[] = {
        {"not bound on several phones", std::nullopt, false, 3, false, ""},
        {"first of the day", std::nullopt, true, 3, true, "1"},
        {"not a record", PlistValue("junk"), true, 3, true, "1"},
        {"under the frequency", record(account, today(), "2"), true, 3, true, "3"},
        {"at the frequency", record(account, today(), "2"), true, 2, false, "2"},
        {"another day", record(account, "2000-01-01", "9"), true, 2, true, "1"},
        {"another account", record("someone-else", today(), "9"), true, 2, true, "1"},
        {"no frequency", record(account, today(), "1"), true, 0, false, "1"},
    };
    for (const auto& c : cases) {
        // The defaults outlive a single case, so the record left by the previous one has to go
        // first.
        defaults()->removeObjectForKey(SAMultiBindModel::counterKey);
        if (c.record) defaults()->setObject(*c.record, SAMultiBindModel::counterKey);
        SAMultiBindModel model;
        model.isMultiUserBind = c.multi;
        model.frequency = c.frequency;
        // Asking is not free of effects: a positive answer also writes the raised count. Calling
        // it twice per case would spoil the count checked below.
        EXPECT_EQ(model.needAlert(), c.answer) << c.name;
        const PlistValue after = defaults()->objectForKey(SAMultiBindModel::counterKey);
        if (c.count.empty()) {
            EXPECT_TRUE(after.isNull()) << c.name;
        } else {
            EXPECT_EQ(after["count"].stringValue(), c.count) << c.name;
            // A refusal leaves the stored record as it was, its day included; a positive answer
            // writes today's date, which is how the record of 2000-01-01 gets replaced.
            EXPECT_EQ(after["day"].stringValue(), c.record && !c.answer ? (*c.record)["day"].stringValue() : today()) << c.name;
        }
    }
}

// ---- The card ----

TEST_F(SAHomePromptsTest, TheCardShowsOnceAndEachButtonReportsOnce) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 375, 667));
    auto delegate = UIApplication::sharedApplication()->delegate();
    ASSERT_TRUE(delegate && delegate->window());
    for (NSInteger type : {1, 2, 3}) {
        for (bool left : {true, false}) {
            auto alert = NSAlloc<SAHomeUpdateAlert>();
            alert->initWithType(type);
            std::vector<std::pair<NSInteger, bool>> heard;
            alert->setHandler([&](NSInteger t, bool l) { heard.emplace_back(t, l); });
            alert->show();
            // The repeated call must add nothing, which the count of matching subviews below
            // verifies.
            alert->show();
            if (left) {
                // The picture is saved in the left-button pass alone, since the right-button pass
                // shows the same card type.
                delegate->window()->layoutIfNeeded();
                NimbravaTest::savePNG(delegate->window()->snapshotBitmap().get(), "home-prompt-" + std::to_string(type) + ".png");
            }
            size_t shown = 0;
            // Counts the card in the window's child list, as its superview alone would not reveal
            // a double insertion.
            for (const auto& sub : delegate->window()->subviews()) shown += sub == alert;
            EXPECT_EQ(shown, 1u) << "shown once";
            const auto texts = SAHomeUpdateAlert::textsForType(type);
            EXPECT_EQ(alert->titleLabel()->text(), promptText(texts.title));
            EXPECT_EQ(alert->leftButton()->titleForState(UIControlStateNormal), promptText(texts.left));
            (left ? alert->leftButton() : alert->rightButton())->sendActionsForControlEvents(UIControlEventTouchUpInside);
            // Fatal, because the first element is read next. The handler gets the card's type and
            // true for the left button, so a left tap on type 2 must report (2, true).
            ASSERT_EQ(heard.size(), 1u);
            EXPECT_EQ(heard[0], std::make_pair(type, left));
            EXPECT_FALSE(alert->superview());
            EXPECT_FALSE(alert->isShow());
        }
    }
    EXPECT_EQ(SAHomeUpdateAlert::textsForType(3).right, std::string("mine_account_item2_d"));

    // Clearing takes the prompt cards out of the window and leaves everything else there.
    auto other = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    // A plain view stands beside the card to show that the clearing goes by kind of view and does
    // not empty the window. It is taken out by hand at the end, as the application's window
    // outlives this test.
    delegate->window()->addSubview(other);
    auto alert = NSAlloc<SAHomeUpdateAlert>();
    alert->initWithType(2);
    alert->show();
    SAHomeUpdateAlert::removeShownPrompts();
    EXPECT_FALSE(alert->superview());
    EXPECT_EQ(other->superview(), delegate->window());
    other->removeFromSuperview();
}

// ---- The guide ----

TEST_F(SAHomePromptsTest, TheGuideEndsOnOneTapAndTellsItsDisappearanceAfterwards) {
    auto root = NSNew<UIViewController>();
    window->setRootViewController(root);
    auto guide = NSNew<SAGuideAddDeviceViewController>();
    guide->setHeadViewY(120);
    int gone = 0;
    // Set before the guide is shown, so that it is in place when the view loads.
    guide->setUserViewDidLoad([](GuideMaskViewController& mask) { mask.setMaskBackgroundColor(UIColor::colorWithWhite(0, 0.8)); });
    guide->setDidDisappear([&](GuideMaskViewController&) { ++gone; });
    guide->show();
    // Presentation needs the run loop to move on; the presented controller is checked after that.
    loop->advance(1);
    ASSERT_EQ(root->presentedViewController(), guide);
    EXPECT_EQ(guide->pageCount(), 1);
    EXPECT_EQ(guide->view1()->tag(), -1);
    EXPECT_EQ(guide->titleLab()->text(), promptText("Login_Click_To_Add_Device_Manage_Scene"));
    // The picture's top follows the head view's position plus an adapted offset of 3, so moving
    // the head view moves the picture with it.
    EXPECT_FLOAT_EQ(guide->changeImageView()->frame().origin.y, 120 + lvAdaptedWidth(3));
    EXPECT_EQ(gone, 0);
    window->layoutIfNeeded();
    NimbravaTest::savePNG(window->snapshotBitmap().get(), "home-add-device-guide.png");
    // No touch and no event are passed, so the guide has to end without asking where the tap was.
    // It has one page, which makes the first tap the last.
    guide->touchesEnded({}, nullptr);
    EXPECT_TRUE(guide->isFinished());
    // The guide is finished at once, but its disappearance is reported after the dismissal has
    // run. A prompt presented earlier would meet a guide still on screen.
    loop->advance(1);
    EXPECT_FALSE(root->presentedViewController());
    EXPECT_EQ(gone, 1) << "the next prompt follows the dismissal";
    window->setRootViewController(nullptr);
}

// ---- The chain ----

TEST_F(SAHomePromptsTest, PromptsComeOneAtATimeInChainOrder) {
    // No phone, a weak password, the guide never shown; agreement and version as accepted.
    cloud->setAccountState(PlistValue::dictionary({{"phone", ""}}), account);
    // Together with the missing phone and the unshown guide this arms types 3, 4 and 6, which the
    // chain must hand out in rising order.
    SAUserInfo::userInfo()->setIsWeakPwd(true);
    makeManager();
    manager->startLoadData();
    ASSERT_TRUE(runDone(0));
    ASSERT_EQ(handed, std::vector<NSInteger>({3}));
    EXPECT_TRUE(manager->isShowingPrompt());

    // A second run while the phone prompt shows: nothing over it, and it stays armed.
    manager->startLoadData();
    // The helper runDone would not do here: the second run is expected to hand out nothing, so its
    // condition would not come true. Running the loop until idle then gives a late hand-out the
    // chance to appear before the list is compared.
    ASSERT_TRUE(waitFor([&] { return manager->maxThread() <= 0; }, 20));
    loop->runUntilIdle();
    EXPECT_EQ(handed, std::vector<NSInteger>({3}));
    EXPECT_EQ(manager->currentItem()->type, 3);
    EXPECT_TRUE(manager->currentItem()->needAlert);

    // Moving on works without a wait, as no request is needed between prompts. The step from 4
    // goes straight to 6 because the multi-binding prompt, 5, is not armed.
    manager->nextAction();
    EXPECT_EQ(handed, std::vector<NSInteger>({3, 4}));
    manager->nextAction();
    EXPECT_EQ(handed, std::vector<NSInteger>({3, 4, 6}));
    manager->nextAction();
    // The end item becomes current like a prompt but does not count as one showing.
    EXPECT_EQ(manager->currentItem()->type, 8);
    EXPECT_FALSE(manager->isShowingPrompt());

    // After the end a new run hands out only the end again.
    manager->startLoadData();
    ASSERT_TRUE(waitFor([&] { return manager->maxThread() <= 0; }, 20));
    loop->runUntilIdle();
    EXPECT_EQ(handed, std::vector<NSInteger>({3, 4, 6, 8}));
}

TEST_F(SAHomePromptsTest, RepliesOfAnOlderRunCountForNothing) {
    cloud->setAccountState(PlistValue::dictionary({{"phone", "13800000000"}}), account);
    // The guide is marked as shown and the password as strong, so that with a phone number on the
    // account nothing is left to prompt and the chain runs to its end.
    defaults()->setBool(true, SAHomeAlertManager::guideShownKey);
    SAUserInfo::userInfo()->setIsWeakPwd(false);
    // Holds back one answer of the first run for 800 ms, long enough for the second run to start
    // while the first is still open.
    cloud->force({.path = "/v1/udms/safe/check_multi_bind", .delayMs = 800});
    makeManager();
    manager->startLoadData();
    const NSUInteger first = manager->runNumber();
    manager->startLoadData();
    EXPECT_EQ(manager->runNumber(), first + 1);
    // The new run starts its count afresh: 8 less 3 leaves 5. Carrying on from the first run's 5
    // would leave 2.
    EXPECT_EQ(manager->maxThread(), 8 - 3) << "the synchronous tasks of the new run only";
    ASSERT_TRUE(waitFor([&] { return manager->currentItem() && manager->currentItem()->type == 8; }, 20));
    EXPECT_TRUE(handed.empty());
    // Exactly zero is checked, unlike in the waits, because an answer of the older run that still
    // counted would push the number below it.
    EXPECT_EQ(manager->maxThread(), 0) << "no older answer counted twice";
}

TEST_F(SAHomePromptsTest, TheVersionPromptFollowsTheServiceAndTheDayOfLater) {
    cloud->setAccountState(PlistValue::dictionary({{"phone", "13800000000"}}), account);
    defaults()->setBool(true, SAHomeAlertManager::guideShownKey);
    // The day of "later" is stored with colons, unlike the hyphens of the multi-binding counter.
    const std::string later = LVDate::lv_getDateStringWithDate(NSDate::date(), "yyyy:MM:dd");
    struct Case {
        const char* name;
        const char* forced;
        bool laterToday;
        std::optional<ForcedReply> fault;
        bool prompt;
    };
    // A published link prompts unless "later" was chosen today, and a forced version overrides
    // that choice. The three faulty cases publish a forced version as well, so the missing prompt
    // is due to the reply and not to the published data.
    const Case cases[] = {
        {"a download link", "NO", false, std::nullopt, true},
        {"later today", "NO", true, std::nullopt, false},
        {"forced despite later", "YES", true, std::nullopt, true},
        {"refused", "YES", false, ForcedReply{.path = "/app/aa", .code = 2011}, false},
        {"malformed", "YES", false, ForcedReply{.path = "/app/aa", .body = std::string("{\"code\":1000,\"data\":[]}")}, false},
        {"lost", "YES", false, ForcedReply{.path = "/app/aa", .drop = true, .times = 5}, false},
    };
    for (const auto& c : cases) {
        // Drops the reply forced by the previous case before the next one is set up.
        cloud->reset();
        cloud->setPublished(PlistValue::dictionary({{"appVersion", "V9.9.9"}, {"appLink", "https://localhost/app"}, {"appForced", c.forced}}));
        if (c.laterToday) defaults()->setObject(PlistValue(later), SAHomeAlertManager::laterDayKey);
        else defaults()->removeObjectForKey(SAHomeAlertManager::laterDayKey);
        if (c.fault) cloud->force(*c.fault);
        handed.clear();
        makeManager();
        manager->startLoadData();
        ASSERT_TRUE(runDone(0)) << c.name;
        EXPECT_EQ(handed == std::vector<NSInteger>({2}), c.prompt) << c.name;
        // The model keeps the version as published, with its leading V, while the stored net
        // version checked after the loop has lost it.
        if (c.prompt) EXPECT_EQ(manager->acVersionItem()->acModel->aa, "V9.9.9");
    }
    // The last three cases bring no usable answer, so this value was left by an earlier, accepted
    // one.
    EXPECT_EQ(SAUserInfo::userInfo()->netVersion(), "9.9.9");
    // The cloud is shared by the suite, so the published link is emptied again for the tests that
    // follow.
    cloud->setPublished(PlistValue::dictionary({{"appLink", ""}, {"appForced", "NO"}}));
}

TEST_F(SAHomePromptsTest, AgreementPromptAndTheConsentGivenAtLogin) {
    cloud->setAccountState(PlistValue::dictionary({{"phone", "13800000000"}}), account);
    defaults()->setBool(true, SAHomeAlertManager::guideShownKey);
    cloud->setPublished(PlistValue::dictionary({{"agreementVersion", "2.0"}}));
    makeManager();
    manager->startLoadData();
    ASSERT_TRUE(runDone(0));
    EXPECT_EQ(handed, std::vector<NSInteger>({1})) << "the published agreement differs from the accepted one";
    // The published version is already stored once the prompt has been handed out, before any
    // button is pressed.
    EXPECT_EQ(defaults()->stringForKey("agreementVersion").value_or(""), "2.0");

    // The consent given at login for the published versions: no prompt, the handler sends it.
    handed.clear();
    // The stored consent joins two versions with an asterisk, and its first part matches the
    // published agreement 2.0.
    defaults()->setObject(PlistValue("2.0*1.0"), "SAAgreementUpdateKey");
    makeManager();
    manager->startLoadData();
    ASSERT_TRUE(runDone(0));
    EXPECT_TRUE(handed.empty());
    // The count covers both managers made so far, so it also shows that the prompt of the first
    // run did not call the handler.
    EXPECT_EQ(agreementCalls, 1);

    // An account without accepted versions gets no prompt.
    handed.clear();
    // With the consent still stored, the run could stay silent for that reason, and the rule about
    // an empty accepted version would go untested.
    defaults()->removeObjectForKey("SAAgreementUpdateKey");
    cloud->setAccountState(PlistValue::dictionary({{"agreementVersion", ""}}), account);
    makeManager();
    manager->startLoadData();
    ASSERT_TRUE(runDone(0));
    EXPECT_TRUE(handed.empty());
    cloud->setPublished(PlistValue::dictionary({{"agreementVersion", "1.0"}}));
}

TEST_F(SAHomePromptsTest, MultiBindingOnlyOnAnAcceptedAnswer) {
    cloud->setAccountState(PlistValue::dictionary({{"phone", "13800000000"}, {"multiBind", true}, {"frequency", 2}}), account);
    defaults()->setBool(true, SAHomeAlertManager::guideShownKey);
    // The account is bound on several phones and has a frequency of 2, so an accepted answer would
    // prompt. The refusal must neither arm the prompt nor start the counter, or a failed request
    // would use up one of the day's prompts.
    cloud->force({.path = "/v1/udms/safe/check_multi_bind", .code = 2011});
    makeManager();
    manager->startLoadData();
    ASSERT_TRUE(runDone(0));
    EXPECT_TRUE(handed.empty()) << "a refusal's data arms nothing";
    EXPECT_TRUE(defaults()->objectForKey(SAMultiBindModel::counterKey).isNull());

    // Lifts the forced refusal. The account's state stays, which is why the same account now gets
    // its prompt.
    cloud->reset();
    makeManager();
    manager->startLoadData();
    ASSERT_TRUE(runDone(0));
    EXPECT_EQ(handed, std::vector<NSInteger>({5}));
    // The prompt has been counted once; with a frequency of 2 one more would be allowed today.
    EXPECT_EQ(defaults()->objectForKey(SAMultiBindModel::counterKey)["count"].stringValue(), "1");
}

}  // namespace
