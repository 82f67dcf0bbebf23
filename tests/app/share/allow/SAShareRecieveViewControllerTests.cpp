// The acceptance page of a scanned share code against the local service: the offer's rows and sharer, the
// accept button (twice, refused, failed), the bar shown at each appearance, an offer without a sharer, and the
// token kept out of the request log.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "Foundation/NSString.h"
#include "Foundation/NSUserDefaults.h"
#include "Foundation/NSValueObject.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXMacros/LVSystemCommon.h"
#include "common/hud/SAToastHud.h"
#include "common/tools/SAVideoTool.h"
#include "network/SANotificationNames.h"
#include "share/SAShareRecieveViewController.h"
#include "app/share/allow/ShareAllowTestSupport.h"

using namespace ShareAllowTest;

namespace {

// The fixture plays both sides of a share. offerCode() creates a code as a second account and
// switches back to the test's own; offer() fills a page from it, open() pushes that page, and a
// tap on the accept button sends the token. Successes are seen through the notification observer,
// which fills added. When a test needs a real code, offerCode() must run before offer(), because
// the page takes its serial from offeredCamera.
class RecievePage : public AllowPageTest {
protected:
    // A code of another account's camera offering the set, made as that account.
    std::string offerCode(const NSDictionary& permission) {
        // The counter keeps owners and serials apart within one run, and the process id keeps
        // parallel runs apart. The first call in process 4242 gives the suffix 1R4242 and the
        // camera SPOFF1R4242.
        static int count = 0;
        const std::string suffix = std::to_string(++count) + "R" + std::to_string(getpid() % 100000);
        const std::string owner = "offerowner" + suffix + "@example.test";
        offeredCamera = "SPOFF" + suffix;
        cloud().setAccount(owner, "Secret-Pass-1");
        cloud().addDevice({offeredCamera, "offerpass1", "Porch", "IPC", "PUBLICCLOUD", "admin", 1, true, owner, ""});
        // The code has to be requested in the owner's session. signIn() below then returns to the
        // test's account, so the page accepts as somebody other than the owner.
        signInAs(owner);
        const PlistValue reply = post(kCreateQrPath, PlistValue::dictionary({{"deviceSn", offeredCamera},
                                                                             {"permission", PlistValue(permission)}}));
        // An ASSERT cannot be used in a function that returns a value, so a refusal is only
        // recorded here. Callers assert that the token is not empty before they go on.
        EXPECT_EQ(reply["code"].longLongValue(), 1000);
        signIn();
        return reply["data"]["shareToken"].stringValue();
    }
    // The page as the scanner fills it.
    SAShareRecieveViewController::Ptr offer(const std::string& token, const NSDictionary& permission,
                                            const NSDictionary& sharer = {{"nickname", "Bo"}, {"account", "13655554444"}}) {
        auto page = NSNew<SAShareRecieveViewController>();
        // Without a preceding offerCode() the page gets the fixed serial SPOFFER, which the forced
        // replies in the tests below also carry.
        page->devideSn = offeredCamera.empty() ? "SPOFFER" : offeredCamera;
        page->deviceName = "Porch";
        page->shareInfoDic = sharer;
        page->permission = permission;
        page->isOnlyShow = true;
        page->shareToken = token;
        return page;
    }
    // The deviceSn of each "SANotificationAddDeviceComplete" seen.
    std::vector<std::string> added;
    // Empty until offerCode() sets it. Each test gets a new fixture, so a serial never carries
    // over to the next test.
    std::string offeredCamera;

    void SetUp() override {
        AllowPageTest::SetUp();
        _observer = NSNotificationCenter::defaultCenter()->addObserverForName(
            SANotificationAddDeviceComplete, nullptr, nullptr, [this](const NSNotification& note) {
                // A notification whose object is not an NSValueObject is still recorded, as an
                // empty string, so the size of added counts every post.
                auto value = std::dynamic_pointer_cast<NSValueObject>(note.object());
                added.push_back(value ? value->value()["deviceSn"].stringValue() : "");
            });
    }
    void TearDown() override {
        // The observer's block captures this, so it has to be removed before the fixture is
        // destroyed; a later post would otherwise write into a dead object.
        NSNotificationCenter::defaultCenter()->removeObserver(_observer);
        AllowPageTest::TearDown();
    }
    static std::string toastText() {
        auto hud = SAToastHud::shareInstance()->hud();
        return hud && hud->label() ? hud->label()->text() : "";
    }

private:
    std::shared_ptr<NSObject> _observer;
};

}  // namespace

TEST_F(RecievePage, TheOfferListsItsGrantedRowsAndTheSharer) {
    struct Case {
        NSDictionary permission;
        std::vector<std::string> keys;
    };
    // The second case has a false and a numeric 0, and both leave the row out. The third gives its
    // keys out of order and one grant as the number 1, yet the rows come in the page's fixed
    // order.
    const Case cases[] = {{{{"view", true}}, {"view"}},
                          {{{"view", false}, {"voice", 0}}, {}},
                          {{{"alarmMsg", true}, {"view", true}, {"cloudRecord", 1}}, {"view", "cloudRecord", "alarmMsg"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys.size());
        auto page = open(offer("token-not-used", c.permission));
        EXPECT_EQ(listedKeys(page), c.keys);
        // With a sharer at hand the page shows the offer's own permission and does not ask the
        // service for the share. The test of an offer without a sharer covers the other path.
        EXPECT_TRUE(sent(kShareToMePath).empty());
        layOut(page);
        EXPECT_EQ(page->headTitleLabel()->text(), "Porch");
        // Only the last five characters of the account are shown: 13655554444 becomes 54444.
        EXPECT_EQ(page->headDetailLabel()->text(),
                  NSString::stringWithFormat(text("tvm_frome_use_share_device"), std::string("Bo"), std::string("54444")));
        EXPECT_FALSE(page->rightButton()) << "no removal here";
        EXPECT_TRUE(page->editNameButton()->isHidden());
        ASSERT_TRUE(page->sureButton()) << "the accept button, even when nothing is granted";
        EXPECT_EQ(page->sureButton()->titleForState(UIControlStateNormal), text("recieve_share_give_me"));
        // The footer is taller, 268 units against 200, on a screen with a safe area at the bottom.
        const CGFloat footer = lvTabbarSafeBottomMargin() > 0 ? shareUnit(268) : shareUnit(200);
        EXPECT_NEAR(page->heightForFooterInSection(*page->myTableView(), 0), footer, 0.01);
        if (!c.keys.empty()) {
            EXPECT_TRUE(cell(page, 0)->selectButton()->isHidden());
            EXPECT_FALSE(cell(page, 0)->allButtonShown());
            // The rows are for reading only: a tap must leave the granted row selected.
            tapRow(page, 0);
            EXPECT_TRUE(page->dataSource()[0]->select);
        }
        if (c.keys.size() == 3) picture("share-recieve-offer.png");
    }
}

TEST_F(RecievePage, ShortAndEmptyAccountsOfTheSharer) {
    struct Case {
        const char* account;
        const char* tail;
    };
    // The accounts lie around the limit of five characters. Four or five are shown whole, 123456
    // loses its first character, and an empty account gives an empty tail instead of failing.
    for (const auto& c : {Case{"1234", "1234"}, Case{"", ""}, Case{"12345", "12345"}, Case{"123456", "23456"}}) {
        SCOPED_TRACE(c.account);
        auto page = open(offer("t", {{"view", true}}, {{"nickname", "Bo"}, {"account", c.account}}));
        layOut(page);
        EXPECT_EQ(page->headDetailLabel()->text(),
                  NSString::stringWithFormat(text("tvm_frome_use_share_device"), std::string("Bo"), std::string(c.tail)));
    }
}

TEST_F(RecievePage, AcceptingTwiceShowsWhatTheServiceSays) {
    const std::string token = offerCode({{"view", true}, {"ptz", true}});
    ASSERT_FALSE(token.empty());
    auto page = open(offer(token, {{"view", true}, {"ptz", true}}));
    // The tap is sent directly, not through press(), because press() waits for the reply and the
    // spinner could no longer be seen.
    page->sureButton()->sendActionsForControlEvents(UIControlEventTouchUpInside);
    EXPECT_TRUE(spinnerShows());
    EXPECT_TRUE(idle());
    settle();
    ASSERT_EQ(sent(kReceivePath).size(), 1u);
    EXPECT_EQ(sent(kReceivePath)[0]["shareToken"].stringValue(), token);
    EXPECT_EQ(added, std::vector<std::string>{offeredCamera});
    EXPECT_EQ(toastText(), text("handle_success_check_net"));
    EXPECT_FALSE(spinnerShows());
    EXPECT_EQ(navigation->topViewController(), page) << "the page stays open";
    picture("share-recieve-accepted.png");
    // Asks the service itself, so the acceptance is proved by its records and not only by what the
    // page shows.
    const PlistValue held = post(kShareToMePath, PlistValue::dictionary({{"deviceSn", offeredCamera}}));
    ASSERT_GE(held["data"].count(), 1u) << "the device is shared with this account now";
    settle(3);

    // The code is spent: the second tap sends the same token and shows the service's text for its code.
    cloud().reset();
    // The reset above empties the list of recorded requests, so the single one found below belongs
    // to this tap. The added list is not reset and has to stay at one entry.
    press(page->sureButton());
    ASSERT_EQ(sent(kReceivePath).size(), 1u);
    EXPECT_EQ(sent(kReceivePath)[0]["shareToken"].stringValue(), token);
    EXPECT_EQ(added.size(), 1u) << "a notification only for a success";
    EXPECT_NE(hudText(), "");
    EXPECT_NE(hudText(), text("handle_success_check_net"));
}

TEST_F(RecievePage, RefusedAndFailedAcceptances) {
    struct Case {
        ForcedReply reply;
        std::string hud;
    };
    // A refusal with a code shows the text looked up for that code, while a dropped connection
    // shows the general failure text.
    const Case cases[] = {{refusedUndone(kReceivePath, 3038), SAVideoTool::getServeceDetailCode(PlistValue(3038))},
                          {refusedUndone(kReceivePath, 1001), SAVideoTool::getServeceDetailCode(PlistValue(1001))},
                          {dropped(kReceivePath), text("handle_fail_check_net")}};
    // One page serves all the cases, so this also checks that the button still sends after a
    // refusal.
    auto page = open(offer("any-token", {{"view", true}}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hud);
        cloud().reset();
        cloud().force(c.reply);
        press(page->sureButton());
        EXPECT_EQ(hudText(), c.hud);
        EXPECT_TRUE(added.empty());
        // Without this a text left from the previous case could be read as the result of the next
        // one.
        clearHud();
    }
}

TEST_F(RecievePage, SuccessPostsOncePerReply) {
    auto page = open(offer("forced", {{"view", true}}));
    answer(kReceivePath, ok(json{{"shareNumber", "S1"}, {"deviceSn", "SPOFFER"}}), 2);
    press(page->sureButton());
    press(page->sureButton());
    // Both replies name the same camera and both are posted: the page does not filter out a serial
    // it has already announced.
    EXPECT_EQ(added, (std::vector<std::string>{"SPOFFER", "SPOFFER"}));
}

TEST_F(RecievePage, TheBarShowsAtEachAppearance) {
    auto page = open(offer("t", {{"view", true}}));
    navigation->setNavigationBarHidden(true, false);
    auto next = NSNew<SABaseViewController>();
    navigation->pushViewController(next, false);
    settle();
    // The bar is hidden again right before the pop, so whatever the push did to it no longer
    // counts. If it is visible at the end, the page's return to the screen has shown it.
    navigation->setNavigationBarHidden(true, false);
    navigation->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_FALSE(navigation->isNavigationBarHidden());
}

TEST_F(RecievePage, AnOfferWithoutSharerReadsTheAccountsShare) {
    // The reply must be in place before open(), since the page sends this request while it is
    // being opened.
    answer(kShareToMePath,
           ok(json::array({json{{"shareNumber", "K1"}, {"shareStatus", "ACCEPT"}, {"deviceSn", "SPOFFER"},
                                {"permission", {{"view", true}, {"voice", true}}}}})));
    // The explicit empty dictionary replaces the default sharer. The offer grants view and ptz but
    // the reply grants view and voice, so the rows expected below can only come from the reply.
    auto page = open(offer("t", {{"view", true}, {"ptz", true}}, {}));
    ASSERT_EQ(sent(kShareToMePath).size(), 1u);
    EXPECT_EQ(sent(kShareToMePath)[0]["deviceSn"].stringValue(), "SPOFFER");
    EXPECT_EQ(listedKeys(page), (std::vector<std::string>{"view", "voice"}));
    layOut(page);
    EXPECT_EQ(page->headTitleLabel()->text(), "Porch");
    EXPECT_EQ(page->headDetailLabel()->text(), text("tvm_frome_share_use_device"));
    EXPECT_FALSE(page->rightButton());
}

TEST_F(RecievePage, TheTokenNeverReachesTheRequestLog) {
    const std::string token = offerCode({{"view", true}});
    ASSERT_FALSE(token.empty());
    // Logging is switched on only around the request. It goes off again before the first assertion
    // that follows, because a failed ASSERT leaves the test at once and would keep the setting on
    // for later tests.
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    auto page = open(offer(token, {{"view", true}}));
    press(page->sureButton());
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
    // One success shows that the real token did go out, so the log had something to mask.
    ASSERT_EQ(added.size(), 1u);
    std::string logged;
    const std::filesystem::path root = lvPathDocument() + "/RequestManageLOG";
    ASSERT_TRUE(std::filesystem::exists(root));
    // Reads every regular file at any depth into one string, so the check does not depend on how
    // the log names or splits its files.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path());
            std::stringstream read;
            read << file.rdbuf();
            logged += read.str();
        }
    // These two checks give the last one its meaning: an empty log would also be free of the
    // token. The request's path and the field's name must be there, and only the value must be
    // missing.
    EXPECT_NE(logged.find("receive_qrcode"), std::string::npos) << "the request was logged";
    EXPECT_NE(logged.find("shareToken"), std::string::npos);
    EXPECT_EQ(logged.find(token), std::string::npos) << "the token is masked";
}
