// Handing a cloud camera to another account against the local service: the settings footer's confirmation,
// the number page's checks, the code page's countdown on the run loop's clock, its code table and the move.
#include <gtest/gtest.h>

#include "Foundation/NSNotificationCenter.h"
#include "TransferPageTestSupport.h"
#include "account/SAUserInfoModel.h"
#include "common/alerts/SAAlertView.h"
#include "home/SAChannelModel.h"
#include "network/SANotificationNames.h"
#include "network/SAUserInfo.h"
#include "settings/SADeviceSetVC.h"
#include "settings/general/SADeviceTransAlertVC.h"
#include "settings/transfer/SADeviceTransferCodeViewController.h"
#include "settings/transfer/SADeviceTransferViewController.h"

namespace {

using namespace SettingsTest;

// Follows a transfer from the settings footer through the number page and the code page to the
// move itself, against a local service that records requests and can be told to refuse them. Each
// test pushes the page it needs, acts on it, waits for the service clients to go idle and then
// checks the HUD text, the navigation stack and the recorded request bodies. Time in the countdown
// is the run loop's, so a test advances it and does not wait. The receiver must exist as an
// account before a move can succeed, which SetUp takes care of.
const char* const kReceiver = "13912345678";

class SADeviceTransferTest : public TransferPageTest {
protected:
    // The account service's paths lie under its realm.
    static std::string accountPath(const std::string& path) { return "/v1/whale/api/realm/" + cloud().realm() + path; }
    // Both paths are built with the fixture object, before SetUp runs, so the service's realm has
    // to be known by then.
    const std::string kTransfer = accountPath("/v1/udms/device/transfer_device");
    const std::string kSendCode = accountPath("/send_verify_code");
    void SetUp() override {
        TransferPageTest::SetUp();
        cloud().setAccount(kReceiver, "Secret-Pass-1");
        // The login address stands in the place of the own phone, which is why the code request
        // below goes by mail.
        ownPhone(account);
    }
    // The observer's block refers to locals of the test that added it, so it is removed before the
    // rest is torn down.
    void TearDown() override {
        if (token) NSNotificationCenter::defaultCenter()->removeObserver(token);
        TransferPageTest::TearDown();
    }
    // The members are filled in before push because the page sends its code request as it opens.
    // On return that request has been answered. The idle check is an EXPECT since an ASSERT needs
    // a function that returns void.
    SADeviceTransferCodeViewController::Ptr openCodePage(const std::string& own) {
        auto page = NSNew<SADeviceTransferCodeViewController>();
        page->upMobilePhone = kReceiver;
        page->mobilePhone = own;
        page->transCloud = true;
        page->channelModel = camera();
        push(page);
        EXPECT_TRUE(idle());
        loop->runUntilIdle();
        return page;
    }
    // Enters a complete code and returns once the move request is answered. Counting the earlier
    // requests first makes the wait hold out for a new one; without it a repeated call would be
    // satisfied by the last attempt.
    void type(const SADeviceTransferCodeViewController::Ptr& page, const std::string& code) {
        const size_t before = sent(kTransfer).size();
        page->completeInput(code);
        ASSERT_TRUE(waitFor([&] { return sent(kTransfer).size() > before && NimbravaTest::serviceClientsIdle(); }, 20));
        loop->runUntilIdle();
    }
    // Stays null unless a test adds an observer.
    std::shared_ptr<NSObject> token;
};

TEST_F(SADeviceTransferTest, TheFooterAsksFirstAndTicksTheCloudOnlyWhenTheDeviceHasIt) {
    for (bool storage : {false, true}) {
        SCOPED_TRACE(storage);
        auto settings = NSNew<SADeviceSetVC>();
        settings->setChannelModel(camera(storage));
        push(settings);
        // The settings page loads from the service first; its footer is looked at only after that.
        ASSERT_TRUE(waitFor([&] { return !settings->isLoading(); }, 20));
        settle();
        ASSERT_EQ(settings->footView()->subviews().size(), 2u);
        EXPECT_EQ(settings->footView()->subviews()[1]->tag(), 2);
        settings->transferClick();
        settle();
        // This confirmation is a controller presented from the window's root, unlike the number
        // page's alert, which is a view in the window.
        auto alert = std::dynamic_pointer_cast<SADeviceTransAlertVC>(window->rootViewController()->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->type(), 0);
        EXPECT_EQ(alert->isShow(), storage);
        if (storage) picture("settings-transfer-confirm.png");
        // Answers through the alert's block, without a button. The second argument carries the
        // cloud choice: 1 makes transCloud true on the next page, 2 makes it false.
        alert->block()("", storage ? 1 : 2);
        settle();
        auto transfer = std::dynamic_pointer_cast<SADeviceTransferViewController>(navigation->topViewController());
        ASSERT_TRUE(transfer);
        EXPECT_EQ(transfer->transCloud(), storage);
        EXPECT_EQ(transfer->channelModel()->deviceSn, cloudCamera);
        // Since no button was pressed, the confirmation may still be up and would be found again
        // in the second pass.
        if (auto presented = window->rootViewController()->presentedViewController()) presented->dismissViewControllerAnimated(false);
        navigation->setViewControllers({}, false);
    }
}

TEST_F(SADeviceTransferTest, TheNumberPageRefusesTheOwnAndInvalidNumbersAndCutsAtEleven) {
    ownPhone("13800138000");
    auto page = NSNew<SADeviceTransferViewController>();
    page->setChannelModel(camera());
    push(page);
    picture("settings-transfer.png");
    // The own number is well formed, so its message shows a check of its own, apart from the one
    // for invalid numbers; empty and short numbers share a text.
    const struct Case {
        const char* typed;
        const char* text;
    } cases[] = {{"13800138000", "tvm_share_no_me"}, {"1234", "Login_Invalid_Phone_Please_reEnter"}, {"", "Login_Invalid_Phone_Please_reEnter"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        page->iphoneTextField()->setText(c.typed);
        page->addButtonClick();
        settle(0.1);
        EXPECT_EQ(hudText(), localized(c.text));
        EXPECT_EQ(navigation->topViewController(), page);
    }
    page->iphoneTextField()->setText("139123456789");
    // Called by hand in place of the field's change event; this is what cuts the twelfth digit.
    page->textChanged();
    EXPECT_EQ(page->iphoneTextField()->text(), "13912345678");
    page->addButtonClick();
    settle();
    auto alert = std::dynamic_pointer_cast<SAAlertView>(UIApplication::sharedApplication()->keyWindow()->viewWithTag(SAAlertView::alertTag));
    ASSERT_TRUE(alert) << "the confirmation";
    // Goes straight to the step behind the alert's sure button, so only the hand-over of the two
    // numbers is looked at here.
    page->openCodePage();
    settle();
    auto code = std::dynamic_pointer_cast<SADeviceTransferCodeViewController>(navigation->topViewController());
    ASSERT_TRUE(code);
    EXPECT_EQ(code->upMobilePhone, "13912345678");
    EXPECT_EQ(code->mobilePhone, "13800138000");
}

TEST_F(SADeviceTransferTest, TheCodeGoesToTheOwnAddressAndTheResendWaitsSixtySeconds) {
    auto page = openCodePage(account);
    const auto codes = sent(kSendCode);
    // Exactly one request, though nothing was tapped: opening the page sends it.
    ASSERT_EQ(codes.size(), 1u);
    EXPECT_EQ(codes[0]["receiver"].stringValue(), account);
    EXPECT_EQ(codes[0]["sendBy"].stringValue(), "MAIL");
    EXPECT_EQ(codes[0]["type"].stringValue(), "TRANSFER");
    EXPECT_EQ(page->contentLab()->text(), NSString::stringWithFormat(localized("Login_Has_Send_To"), std::string()));
    EXPECT_FALSE(page->regetBtn()->isEnabled());
    EXPECT_EQ(page->regetBtn()->attributedTitleForState(UIControlStateDisabled)->string(),
              NSString::stringWithFormat(localized("Login_ReGetSMSAfter"), 60L));
    // After 59 seconds the label has gone from 60 to 1 and the button is still disabled; the one
    // second that follows ends the countdown and enables it.
    loop->advance(59);
    EXPECT_EQ(page->regetBtn()->attributedTitleForState(UIControlStateDisabled)->string(),
              NSString::stringWithFormat(localized("Login_ReGetSMSAfter"), 1L));
    EXPECT_FALSE(page->regetBtn()->isEnabled());
    loop->advance(1);
    EXPECT_TRUE(page->regetBtn()->isEnabled());
    EXPECT_FALSE(page->isCountingDown());
    picture("settings-transfer-code.png");
}

TEST_F(SADeviceTransferTest, ARefusedCodeRequestLeavesTheResendUsableAndNoPhoneSendsNothing) {
    // The refusal is set up before the page opens, since the request goes out at that moment. The
    // countdown must not run after it, or the user would wait a minute for a code that was never
    // sent.
    cloud().force(refused(kSendCode, 2219));
    auto page = openCodePage(account);
    EXPECT_FALSE(page->isCountingDown());
    EXPECT_TRUE(page->regetBtn()->isEnabled());
    EXPECT_EQ(hudText(), localized("account_code_2219"));
    navigation->setViewControllers({}, false);
    // The refused request above was recorded too, so the count of 0 below needs a cleared record.
    cloud().reset();
    openCodePage("");
    EXPECT_EQ(sent(kSendCode).size(), 0u);
    EXPECT_EQ(hudText(), localized("code_send_fail"));
}

TEST_F(SADeviceTransferTest, EachRefusalHasItsTextAndTheRightCodeMovesTheDevice) {
    auto page = openCodePage(account);
    // Each refusal code has a text of its own. The typed code is the same each time, so the forced
    // answer alone decides which text appears.
    const struct Case {
        long code;
        const char* text;
    } cases[] = {{3002, "mine_transfer_tips1"}, {3004, "device_not_online"}, {3005, "mine_smscode_error"}, {3048, "mine_transfer_tips2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        cloud().force(refusedUndone(kTransfer, c.code));
        type(page, "123456");
        EXPECT_EQ(hudText(), localized(c.text));
        // The page stays on top after a refusal, so another code can be typed on it, as the steps
        // below do.
        EXPECT_EQ(navigation->topViewController(), page);
    }
    // The service's own check of a wrong code, then the right one typed again.
    type(page, "000000");
    EXPECT_EQ(hudText(), localized("mine_smscode_error"));
    int announced = 0;
    // Noted inside the observer, at the moment of the announcement; looking at the stack
    // afterwards could not tell which came first.
    bool poppedFirst = false;
    token = NSNotificationCenter::defaultCenter()->addObserverForName(SANotificationDeleteDeviceComplete, nullptr, nullptr,
                                                                      [&](const NSNotification&) {
        ++announced;
        poppedFirst = navigation->topViewController() != page;
    });
    // The service still accepts the code it issued when the page opened, in spite of the failed
    // attempts before.
    type(page, cloud().verifyCode(account));
    settle();
    EXPECT_EQ(announced, 1);
    EXPECT_FALSE(poppedFirst) << "announced before the stack goes back";
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    // The last request is the one that succeeded; the refused attempts lie before it in the
    // record.
    const PlistValue body = sent(kTransfer).back();
    EXPECT_EQ(body["receiver"].stringValue(), kReceiver);
    EXPECT_EQ(body["deviceSn"].stringValue(), cloudCamera);
    // The flag has to travel as a boolean, not as a number or a string.
    EXPECT_TRUE(body["isTrans"].isBool());
    // The camera is the receiver's now: this account may no longer ask it anything.
    const PlistValue version = post("/v1/udms/device/firmware/get_version",
                                    PlistValue::dictionary({{"deviceSn", PlistValue(cloudCamera)}, {"channelId", 0}}));
    // Any answer but 1000 will do, as the test does not depend on which refusal the service picks.
    EXPECT_NE(version["code"].longLongValue(), 1000);
}

}  // namespace
