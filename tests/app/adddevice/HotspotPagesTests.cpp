// The hotspot road against the local cloud's cameras in set-up mode, each test on a camera of its own: the tip
// page's checks, the password page's probe outcomes, the first password and the check, the password rule, the
// hotspot lost, a rogue camera under a look-alike hotspot name, discovery's record, the Wi-Fi list and the
// configuration; and activation from the live view through to the device taking its new password.
#include <gtest/gtest.h>

#include <mutex>

#include "AddDeviceServiceTest.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSURL.h"
#include "MBProgressHUD/MBProgressHUD.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "SystemConfiguration/CaptiveNetwork.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEventInjector.h"
#include "adddevice/SAActiveDeviceFormVideoController.h"
#include "adddevice/SAAddFailedVC.h"
#include "adddevice/SAApControlPasswordVC.h"
#include "adddevice/SAConectWifiTipVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SADeviceAddProgressVC.h"
#include "adddevice/SALanAddActivateController.h"
#include "adddevice/SALanAddDeviceRequest.h"
#include "adddevice/SASetWifiViewController.h"
#include "common/alerts/SAAlertView.h"
#include "live/SAApVideoPreviewController.h"
#include "network/SANotificationNames.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace NimbravaTest {
namespace {

// Sets the network the captive-network lookup reports for "en0". An empty name becomes no network
// info at all, which stands for a phone on no Wi-Fi, rather than a network with an empty name.
void joinWifi(const std::string& name) {
    CNSetSupportedInterfaces(NSArray{"en0"});
    CNSetCurrentNetworkInfo("en0", name.empty() ? std::nullopt : std::optional<NSDictionary>(NSDictionary{{kCNNetworkInfoKeySSID, name}}));
}

// Shared ground for the hotspot tests. SetUp points the SDK at the local cloud, the helpers place
// cameras and drive the password page, and relayed() shows what went out. Tests build on `serial`,
// and suffixes such as "B" make further cameras from it.
class HotspotPagesTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        clearHud();
        // A serial of the test's own: "HS" and the test's number.
        serial = "HSCAM" + std::to_string(++counter) + "X";
        sdk->initPlayerSDK(1, "");
        sdk->setDeviceEndpoint("127.0.0.1", cloud->devicePort());
        sdk->setRelayURL(cloud->baseURL() + "/relay");
        sdk->setConnectTimeout(10);
    }
    // The order matters: first the callbacks and requests are stopped, then what is still under
    // way is waited out, and after that the managers and the SDK's preconnections are shut down.
    // Otherwise a late answer could reach a page or a delegate of a finished test.
    void TearDown() override {
        sdk->setDeviceSearchDelegate({});
        sdk->deviceDiscoveryReset();
        SASecondVideoTRequest::cancelRequest();
        loop->advance(30);
        // Cancelling does not mean that an exchange has ended at once, so its end is waited for
        // before the SDK is taken down further on.
        waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20);
        // The live page's commands end here: one failing after the test would show its error and leave its timer.
        SASecondTransmission::cancelRequest();
        // The manager is destroyed below, so its session must have no tasks left by then.
        waitFor([&] { return SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 20);
        loop->runUntilIdle();
        SASecondTransmission::sharedManager()->destory();
        sdk->playerPreconnectionDeinit();
        sdk->playerPreconnectionClear();
        CNResetForTesting();
        // One test sets the status to 1 for being off Wi-Fi. Setting 2 here keeps a test that
        // ended early from leaving the next one without a network.
        SARequestManager::sharedManager()->setStatus(2);
        // The service lists at most sixteen hotspots in reach: the cameras this test set up move on to a network
        // no test joins, so later tests find their own among them.
        for (WorldDevice device : placed) {
            // The loop variable is a copy, added again under the same serial with another network.
            // Devices a test adds directly, such as the rogue camera, are not in `placed` and stay
            // where they are, on networks named after that test's serial.
            device.wifi = "Elsewhere";
            cloud->addWorldDevice(device);
        }
        placed.clear();
        AddDeviceServiceTest::TearDown();
    }
    // A camera in set-up mode (offline, on no network) offering its hotspot; with a password or factory-fresh.
    void placeSettingUp(const std::string& camera, const std::string& password = "") {
        WorldDevice device;
        device.serial = camera;
        device.accessProtocol = "PUBLICCLOUD";
        device.state = "OFFLINE";
        device.activated = !password.empty();
        device.password = password;
        device.verificationCode = "HSCODE";
        device.name = "Setting up " + camera;
        cloud->addWorldDevice(device);
        placed.push_back(device);
    }
    // The password page pushed as the home page pushes it, its 0.3 s and the probe's answer waited out.
    SAApControlPasswordVC::Ptr openPasswordPage(const std::string& camera, bool waitForProbe = true) {
        show(NSNew<SABaseViewController>());
        auto page = NSNew<SAApControlPasswordVC>();
        page->deviceSn = camera;
        navigation->pushViewController(page, false);
        settle(0.1);
        if (waitForProbe) probed(page);
        return page;
    }
    // Waits until the probe has had an outcome, which shows in one of three ways: a form was
    // chosen (controlType is no longer 0), the no-device view is on screen, or the page is no
    // longer on top. Returns false if none of them came in time.
    bool probed(const SAApControlPasswordVC::Ptr& page) {
        settle(0.3);
        const bool ended = waitFor([&] {
            return page->controlType != 0 || (page->noDeviceView && !page->noDeviceView->isHidden()) ||
                   navigation->topViewController() != page;
        }, 20);
        // Discovery's record comes on the SDK's thread.
        waitFor([&] { return sdk->lanExchangesUnderWay() == 0; }, 20);
        // Lets what the SDK's thread has handed over reach the page, so that callers can read
        // searchModel straight after.
        settle();
        return ended;
    }
    // Setting a text field's text in code sends no editing event, so the event is sent by hand.
    // Without it the page would not bring its button up to date with the new length.
    void type(const SAApControlPasswordVC::Ptr& page, const std::string& text) {
        page->textFieldPwd->setText(text);
        page->textFieldPwd->sendActionsForControlEvents(UIControlEventEditingChanged);
    }
    // The commands the relay got, as the camera read them ("data" parsed), with the envelope's password.
    struct Sent {
        PlistValue command;
        std::string password;
        std::string wifi;
    };
    // Picks the relay's requests out of everything the cloud has received. The command travels as
    // JSON text inside the JSON body, hence the second parse. The cloud's log grows until
    // cloud->reset(), so tests reset it just before the step whose commands they count.
    static std::vector<Sent> relayed() {
        std::vector<Sent> sent;
        PlistValue all = cloud->requests();
        for (size_t i = 0; i < all.count(); ++i) {
            if (all[i]["path"].stringValue() != "/relay") continue;
            const PlistValue& body = all[i]["body"];
            sent.push_back({NSJSONSerialization::JSONObjectWithData(std::string_view(body["data"].stringValue())),
                            body["password"].stringValue(), all[i]["query"]["wifi"].stringValue()});
        }
        return sent;
    }
    // Counts the relayed commands with this method since the last reset; each comparison adds 1 or
    // 0.
    static size_t sentMethod(const std::string& method) {
        size_t count = 0;
        for (const auto& each : relayed()) count += each.command["method"].stringValue() == method;
        return count;
    }

    std::string serial;
    // The cameras placed by the running test, in the order they were added; TearDown empties it.
    std::vector<WorldDevice> placed;
    // Static because googletest makes a new fixture object for each test, while the count has to
    // go on. The first test gets "HSCAM1X" and the tenth "HSCAM10X"; the closing X keeps the first
    // from being a prefix of the tenth.
    static inline int counter = 0;
    QZSPlayerSDK::Ptr sdk = QZSPlayerSDK::shareInstanceSDK();
};

// ---- The world over a hotspot, through the application's own request table ----

TEST_F(HotspotPagesTest, TheHotspotAddressAndDiscoveryReachOnlyTheCameraOfThePhonesHotspot) {
    placeSettingUp(serial, "own-pass-77");
    // The second serial begins with the whole of the first, so matching by prefix would mix up the
    // two cameras.
    placeSettingUp(serial + "B", "own-pass-78");
    // Asks whatever is at the hotspot address for its hardware info. Success and failure both fill
    // `reply`, so the wait ends either way, and a transport failure comes back as a null value
    // whose "code" cannot match an expected one.
    const auto hardware = [&](const std::string& password) {
        std::optional<PlistValue> reply;
        SASecondVideoTRequest::secondSendDataWithModel(
            SAApControlPasswordVC::hotspotTarget(password), NSDictionary{{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}},
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& answer) { reply = answer; },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { reply = PlistValue(); });
        EXPECT_TRUE(waitFor([&] { return reply.has_value(); }, 20));
        return reply.value_or(PlistValue());
    };
    struct Case {
        std::string network, password;
        long long code;            // the relay's
        std::string serialAnswer;  // the camera's "SerialNumber", when it answers
    };
    // The phone joins each camera's hotspot in turn, then an ordinary network and a hotspot that
    // no camera offers. For the last two the relay itself answers 3004, since there is nobody to
    // pass the command to.
    for (const Case& each : {Case{"ZUD-A-" + serial, "own-pass-77", 1000, serial},
                             Case{"ZUD-A-" + serial + "B", "own-pass-78", 1000, serial + "B"},
                             Case{"Home", "own-pass-77", 3004, ""},
                             Case{"ZUD-A-NOSUCHCAM", "own-pass-77", 3004, ""}}) {
        SCOPED_TRACE(each.network);
        joinWifi(each.network);
        const PlistValue reply = hardware(each.password);
        EXPECT_EQ(reply["code"].longLongValue(), each.code);
        // The relay's 1000 says that the command was delivered; what the camera said is JSON text
        // in "data" and has to be parsed on its own.
        const PlistValue answer = NSJSONSerialization::JSONObjectWithData(std::string_view(reply["data"].stringValue()));
        if (!each.serialAnswer.empty()) EXPECT_EQ(answer["result"]["SerialNumber"].stringValue(), each.serialAnswer);
        // Discovery on the network meets that camera alone, at the hotspot address.
        sdk->clearLanRequestRecord();
        std::vector<PlistValue> records;
        struct Receiver : DeviceSearchCallBackDelegate {
            // The SDK delivers search results on its own thread while the test waits on this one,
            // so both sides take the mutex before touching `got`.
            std::mutex mutex;
            std::vector<PlistValue> got;
            void deviceSearchCallBackData(const PlistValue& data) override {
                std::lock_guard lock(mutex);
                got.push_back(data);
            }
        };
        auto receiver = std::make_shared<Receiver>();
        sdk->setDeviceSearchDelegate(receiver);
        sdk->deviceNoIpPortSearchTimeout(2000);
        ASSERT_TRUE(waitFor([&] { std::lock_guard lock(receiver->mutex); return !receiver->got.empty(); }, 20));
        // The delegate is taken off before the results are read, so this pass's receiver is not
        // handed further ones from the next pass's search.
        sdk->setDeviceSearchDelegate({});
        // Held to the end of this pass: `devices` may refer into `got`, and another push_back
        // could move the elements under it.
        std::lock_guard lock(receiver->mutex);
        const PlistValue& devices = receiver->got.front()["devices"];
        if (each.serialAnswer.empty()) {
            // The cameras in set-up mode are on no network: "Home" lists only its own devices.
            for (size_t i = 0; i < devices.count(); ++i) {
                EXPECT_NE(devices[i]["sn"].stringValue(), serial);
                EXPECT_NE(devices[i]["ip"].stringValue(), SAApVideoPreviewController::kHotspotAddress);
            }
        } else {
            ASSERT_EQ(devices.count(), 1u);
            EXPECT_EQ(devices[0]["sn"].stringValue(), each.serialAnswer);
            EXPECT_EQ(devices[0]["ip"].stringValue(), SAApVideoPreviewController::kHotspotAddress);
            // Both cameras here have a password and so count as activated, which the record shows
            // as 1. A device still to be activated is reported as 2, as the result table of the
            // last test uses it.
            EXPECT_EQ(devices[0]["active_status"].longLongValue(), 1);
        }
    }
    // A wrong password over the hotspot: 1004 from the camera.
    joinWifi("ZUD-A-" + serial);
    const PlistValue refused = hardware("not-its-pass");
    // The error is the camera's own, read out of "data", and not the relay's code.
    EXPECT_EQ(SAApControlPasswordVC::cameraErrorcode(refused), 1004LL);
    // The list's entries as the camera words them: "name" a text, "quality" a number, "iestat" a text.
    std::optional<PlistValue> listed;
    SASecondVideoTRequest::secondSendDataWithModel(
        SASetWifiViewController::commandTarget("admin", "own-pass-77"),
        NSDictionary{{"method", "ifconfig_wifi_list_ap"}, {"param", NSDictionary{{"bResearch", true}}}},
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& answer) { listed = answer; },
        [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { listed = PlistValue(); });
    ASSERT_TRUE(waitFor([&] { return listed.has_value(); }, 20));
    // handleCallBackData checks and parses the reply but leaves the hotspots in. They are dropped
    // later by listedEntries, which is why the second camera's hotspot can still be found here.
    const PlistValue apList = SAWifiListViewController::handleCallBackData(*listed)["result"]["apList"];
    ASSERT_TRUE(apList.isArray());
    bool ownHotspot = false;
    for (const auto& entry : apList.arrayValue()) {
        EXPECT_TRUE(entry["name"].isString());
        EXPECT_TRUE(entry["quality"].isNumber());
        EXPECT_TRUE(entry["iestat"].isString());
        EXPECT_FALSE(entry.isDictionary() && entry.dictionaryValue().count("passwd")) << "no network's password leaves the camera";
        // Camera "B" is in set-up mode too, so its hotspot has to be among the networks the first
        // camera sees.
        ownHotspot = ownHotspot || entry["name"].stringValue() == "ZUD-A-" + serial + "B";
    }
    EXPECT_TRUE(ownHotspot) << "other cameras' hotspots are among the networks in reach";
}

// ---- The tip page ----

TEST_F(HotspotPagesTest, TheTipPageOpensThePasswordPageOnlyOnExactlyTheCamerasHotspot) {
    placeSettingUp(serial);
    struct Case {
        std::string network;
        bool opens;
    };
    // Only the prefix is in lower case and the serial is unchanged, so this name fails a
    // comparison that heeds letter case and passes one that does not.
    std::string lower = "zud-a-" + serial;
    // The near misses come one by one: another network, another letter case, one character too
    // many after the right name, and no network. Just the exact name opens the page.
    for (const Case& each : {Case{"Home", false}, Case{lower, false}, Case{"ZUD-A-" + serial + "0", false},
                             Case{"", false}, Case{"ZUD-A-" + serial, true}}) {
        SCOPED_TRACE(each.network);
        joinWifi(each.network);
        // A new root for each pass, so that a page pushed by the pass before cannot be taken for
        // this one's.
        show(NSNew<SABaseViewController>());
        auto tip = NSNew<SAConectWifiTipVC>();
        tip->deviceSn = serial;
        tip->validateCode = "HSCODE";
        tip->ctInfoString = "0";
        navigation->pushViewController(tip, false);
        settle();
        // The cast gives null while the tip page is still on top, and that is how "nothing opened"
        // is seen.
        auto opened = std::dynamic_pointer_cast<SAApControlPasswordVC>(navigation->topViewController());
        EXPECT_EQ(bool(opened), each.opens);
        // The code from the label is handed on, as the later pages need it to add the camera.
        if (opened) EXPECT_EQ(opened->validateCode, "HSCODE");
        EXPECT_FALSE(tip->navigationItem()->rightBarButtonItem()) << "no QR-code way for ct 0";
        if (!each.opens) saveArtifact("hotspot_tip");
        clearHud();
    }
}

// Two things make the tip page check the network: coming on screen, and the application becoming
// active again. The test goes through both, and shows that the second counts just while the tip
// page itself is on top.
TEST_F(HotspotPagesTest, ReturningFromTheSettingsOpensThePasswordPageOnlyWhileTheTipIsVisible) {
    placeSettingUp(serial);
    joinWifi("Home");
    show(NSNew<SABaseViewController>());
    auto tip = NSNew<SAConectWifiTipVC>();
    tip->deviceSn = serial;
    tip->ctInfoString = "8";
    navigation->pushViewController(tip, false);
    settle();
    EXPECT_TRUE(tip->navigationItem()->rightBarButtonItem()) << "ct 8 offers the QR-code way";
    // The phone changes network while the tip page is already on screen. That alone opens nothing;
    // the check needs one of its two occasions.
    joinWifi("ZUD-A-" + serial);
    // Another page on top: the notification is ignored.
    auto other = NSNew<SABaseViewController>();
    navigation->pushViewController(other, false);
    settle();
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationApplicationDidBecomeActive, nullptr);
    settle();
    EXPECT_EQ(navigation->topViewController(), other);
    navigation->popViewControllerAnimated(false);
    settle();
    // Coming back to the tip page checks at once (it came on screen).
    EXPECT_TRUE(std::dynamic_pointer_cast<SAApControlPasswordVC>(navigation->topViewController()));
    // Back on the tip page off the hotspot: nothing opens until the phone returns on it.
    joinWifi("Home");
    // The phone left the hotspot before this pop. In the other order the tip page would find the
    // hotspot as it appeared and open the password page again.
    navigation->popToViewController(tip, false);
    settle();
    EXPECT_EQ(navigation->topViewController(), tip);
    joinWifi("ZUD-A-" + serial);
    NSNotificationCenter::defaultCenter()->postNotificationName(SANotificationApplicationDidBecomeActive, nullptr);
    settle();
    EXPECT_TRUE(std::dynamic_pointer_cast<SAApControlPasswordVC>(navigation->topViewController()));
}

TEST_F(HotspotPagesTest, TheSettingsButtonOpensTheSettingsEvenWithoutAWifiName) {
    for (const std::string network : {"", "Home"}) {
        SCOPED_TRACE(network);
        joinWifi(network);
        show(NSNew<SABaseViewController>());
        auto tip = NSNew<SAConectWifiTipVC>();
        tip->deviceSn = serial;
        navigation->pushViewController(tip, false);
        settle();
        // The list of opened URLs goes on growing through the run, so the test compares with its
        // length before the tap.
        const size_t before = UIApplication::sharedApplication()->openedURLs().size();
        tip->nextButtonClick();
        settle();
        SAAlertView::Ptr alert;
        // The alert is added to the window and not to the page, so it is looked for among the
        // window's subviews.
        for (const auto& subview : window->subviews())
            if (auto found = std::dynamic_pointer_cast<SAAlertView>(subview)) alert = found;
        ASSERT_TRUE(alert);
        alert->buttonClicked(std::dynamic_pointer_cast<UIButton>(alert->viewWithTag(SAAlertView::firstButtonTag)));
        settle();
        // Taken off so that the next pass cannot find this alert in place of its own.
        alert->removeFromSuperview();
        const auto& opened = UIApplication::sharedApplication()->openedURLs();
        ASSERT_EQ(opened.size(), before + 1);
        EXPECT_EQ(opened.back()->absoluteString(), UIApplicationOpenSettingsURLString);
    }
}

// ---- The password page ----

TEST_F(HotspotPagesTest, TheProbeWithTheEmptyPasswordChoosesTheForm) {
    struct Case {
        const char* what;
        std::string password;  // the camera's own ("" factory-fresh)
        long long scripted;    // the probe's scripted errorcode (0: none)
        bool silent;
        NSInteger controlType;
        const char* title;
    };
    for (const Case& each : {Case{"fresh", "", 0, false, 1, "ap_set_password"},
                             Case{"fresh, 1014", "", 1014, false, 1, "ap_set_password"},
                             Case{"has a password", "own-pass-77", 0, false, 2, "ap_check_password"},
                             Case{"errorcode 5", "", 5, false, 0, nullptr},
                             Case{"silent", "", 0, true, 0, nullptr}}) {
        SCOPED_TRACE(each.what);
        // Each case has a camera of its own, so a script set for one cannot affect another. The
        // suffixes come out as "10", "11014", "20", "05" and "00S".
        const std::string camera = serial + std::to_string(each.controlType) + std::to_string(each.scripted) + (each.silent ? "S" : "");
        placeSettingUp(camera, each.password);
        if (each.scripted || each.silent)
            cloud->setDeviceSetting(camera, -1, "script:account_get_users",
                                    each.silent ? NSDictionary{{"silent", true}} : NSDictionary{{"errorcode", each.scripted}});
        joinWifi("ZUD-A-" + camera);
        // Clears the request log but neither the cameras nor their scripts, which is why it can
        // come after both have been set up.
        cloud->reset();
        sdk->clearLanRequestRecord();
        // False, because the waiting view and the silence before 0.3 s have to be seen before the
        // probe runs.
        auto page = openPasswordPage(camera, false);
        EXPECT_FALSE(page->backLoadingScrollView->isHidden()) << "the waiting view first";
        if (each.controlType == 1 && !each.scripted) saveArtifact("hotspot_password_waiting");
        // About 0.1 s has passed since the push, so a command in the log here would have gone out
        // too early.
        EXPECT_EQ(sentMethod("account_get_users"), 0u) << "nothing before 0.3 s";
        ASSERT_TRUE(probed(page));
        // Discovery with 2000 ms on the hotspot's network, and the probe as admin with the empty password.
        const auto lan = sdk->lanRequestRecord();
        ASSERT_FALSE(lan.empty());
        EXPECT_EQ(lan.back().at("wifi").stringValue(), "ZUD-A-" + camera);
        const auto sent = relayed();
        // Exactly one command: the page does not repeat the probe after an error or when the
        // camera stays silent.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].command, PlistValue(NSDictionary{{"method", "account_get_users"}, {"level", "Administrator"}}));
        EXPECT_EQ(sent[0].password, "");
        EXPECT_EQ(sent[0].wifi, "ZUD-A-" + camera);
        EXPECT_EQ(page->controlType, each.controlType);
        if (each.title) {
            EXPECT_FALSE(page->backScrollView->isHidden());
            EXPECT_TRUE(page->backLoadingScrollView->isHidden());
            EXPECT_EQ(page->setTitleLabel->text(), localized(each.title));
            EXPECT_EQ(page->textFieldNumber->text(), camera);
            EXPECT_EQ(page->textFieldName->text(), "admin");
            saveArtifact(std::string("hotspot_password_form_") + std::to_string(each.controlType));
        } else {
            ASSERT_TRUE(page->noDeviceView);
            EXPECT_FALSE(page->noDeviceView->isHidden());
            EXPECT_TRUE(page->backScrollView->isHidden());
            EXPECT_TRUE(page->backLoadingScrollView->isHidden());
            saveArtifact("hotspot_no_device");
        }
        // Discovery's record is the camera's: its protocol goes into the add state.
        ASSERT_TRUE(page->searchModel);
        // This holds for errorcode 5 and for the silent camera too. Discovery and the probe run
        // side by side, so a failed probe does not keep the record from being taken.
        EXPECT_EQ(page->searchModel->sn, camera);
        EXPECT_EQ(SADeviceAddHelper::shareHelper()->accessProtocol, "PUBLICCLOUD");
        clearHud();
    }
}

// Follows one camera through both forms: the first password is set, the live view opens, and on
// return the same page finds a camera that now has a password and asks for it instead.
TEST_F(HotspotPagesTest, AFirstPasswordIsSetAndTheLiveViewOpensWithIt) {
    placeSettingUp(serial);
    joinWifi("ZUD-A-" + serial);
    auto page = openPasswordPage(serial);
    ASSERT_EQ(page->controlType, 1);
    // The rule: 8 to 15 characters of two classes; the button from 8 characters.
    struct Rule {
        const char* password;
        bool buttonOn;
        bool accepted;
    };
    // The button looks at length alone, the tap at the whole rule. "abcdefg" has 7 characters,
    // "abcdefgh" has 8 of one class, "Abcdefg1Abcdefg1" has 16, and "abcdefg1" has 8 of two
    // classes. The accepted one has to stay last, because it remains in the field and is sent
    // further down.
    for (const Rule& each : {Rule{"abcdefg", false, false}, Rule{"abcdefgh", true, false},
                             Rule{"Abcdefg1Abcdefg1", true, false}, Rule{"abcdefg1", true, true}}) {
        SCOPED_TRACE(each.password);
        type(page, each.password);
        EXPECT_EQ(page->sureButton->isUserInteractionEnabled(), each.buttonOn);
        EXPECT_NEAR(page->sureButton->alpha(), each.buttonOn ? 1 : SAApControlPasswordVC::kDimmedAlpha, 1e-6);
        // A dimmed button is not tapped, and the accepted password is not sent yet; what is left
        // are the two that the tap has to refuse.
        if (!each.buttonOn || each.accepted) continue;
        cloud->reset();
        page->sureButtonClickMethod();
        EXPECT_EQ(hudText(), localized("device_pwd_rule"));
        // Gives a command that was sent in spite of the message time to reach the relay, so that
        // the count of 0 means something.
        settle(0.2);
        EXPECT_EQ(sentMethod("account_modify_user"), 0u);
        clearHud();
    }
    // The eye shows the characters.
    EXPECT_TRUE(page->textFieldPwd->isSecureTextEntry());
    page->securityBtnClicked();
    EXPECT_FALSE(page->textFieldPwd->isSecureTextEntry());
    cloud->reset();
    page->sureButtonClickMethod();
    // True as soon as the tap returns, before any answer can have come.
    EXPECT_TRUE(page->commandRunning());
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != page; }, 20));
    auto live = std::dynamic_pointer_cast<SAApVideoPreviewController>(navigation->topViewController());
    ASSERT_TRUE(live);
    EXPECT_EQ(live->deviceSn, serial);
    EXPECT_EQ(live->devicePwd, "abcdefg1");
    // The very same record object is handed on, not another one with equal contents.
    EXPECT_EQ(live->searchModel, page->searchModel);
    const auto sent = relayed();
    ASSERT_FALSE(sent.empty());
    // Only the first command is looked at, since the live view that has opened by now may have
    // sent some of its own.
    EXPECT_EQ(sent[0].command, PlistValue(NSDictionary{{"method", "account_modify_user"}, {"level", "Administrator"},
                                                       {"param", NSDictionary{{"name", "admin"}, {"passwd", "abcdefg1"},
                                                                              {"description", "This is Adiministrator"}}}}));
    // The envelope still carries the old, empty password: the command that sets the first password
    // has to be let in by the one in force until then.
    EXPECT_EQ(sent[0].password, "");
    // The camera now takes that password and no longer the empty one.
    SASecondVideoTRequest::cancelRequest();
    // Cleared after the cancel and before the return to the page, so that the single probe
    // expected below is the one from this appearance.
    cloud->reset();
    navigation->popToViewController(page, false);
    settle(0.4);
    // Every appearance probes again.
    ASSERT_TRUE(waitFor([&] { return sentMethod("account_get_users") == 1 && page->controlType == 2; }, 20));
    settle();
    EXPECT_EQ(page->controlType, 2) << "the probe with the empty password is refused now";
    // Keeps the password rule but is not the camera's password, so this refusal comes from the
    // camera and not from the page.
    type(page, "abcdefg2");
    page->sureButtonClickMethod();
    ASSERT_TRUE(waitFor([&] { return !page->commandRunning(); }, 20));
    settle();
    EXPECT_EQ(hudText(), localized("ap_config_check_pwd_fail"));
    clearHud();
    type(page, "abcdefg1");
    page->sureButtonClickMethod();
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != page; }, 20));
    EXPECT_EQ(std::dynamic_pointer_cast<SAApVideoPreviewController>(navigation->topViewController())->devicePwd, "abcdefg1");
}

// The network is looked at again when the button is tapped, not just when the page opens.
// Otherwise the password would go to whatever has the hotspot's address on the network the phone
// has moved to.
TEST_F(HotspotPagesTest, AfterTheHotspotIsLostNothingIsSentAndThePageReturnsToTheRoot) {
    placeSettingUp(serial, "own-pass-77");
    joinWifi("ZUD-A-" + serial);
    auto page = openPasswordPage(serial);
    ASSERT_EQ(page->controlType, 2);
    type(page, "own-pass-77");
    joinWifi("Home");
    cloud->reset();
    page->sureButtonClickMethod();
    settle(0.2);
    EXPECT_EQ(hudText(), localized("ap_config_wifi_change_tip"));
    // One page left means that the whole stack was popped to the root, not just the password page.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
    EXPECT_TRUE(relayed().empty());
}

// The hotspot's name and address do not prove which camera answers. The pages therefore compare
// the serial in discovery's record with their own before they send a password, and the test tries
// this on the password page and on the Wi-Fi page.
TEST_F(HotspotPagesTest, ARogueCameraUnderTheHotspotsNameGetsNoPassword) {
    placeSettingUp(serial);
    // Whatever answers at the hotspot address on this network is another camera.
    WorldDevice rogue;
    // A serial that contains the real one but is not equal to it.
    rogue.serial = "ROGUE" + serial;
    rogue.accessProtocol = "ROROZEDA2";
    rogue.state = "OFFLINE";
    rogue.activated = false;
    rogue.ip = SAApVideoPreviewController::kHotspotAddress;
    // The same network name as the real camera's hotspot, so the check of the name passes and the
    // serial is all that tells them apart.
    rogue.wifi = "ZUD-A-" + serial;
    cloud->addWorldDevice(rogue);
    joinWifi("ZUD-A-" + serial);
    auto page = openPasswordPage(serial);
    // The rogue answers the probe like a fresh camera, but discovery names it.
    EXPECT_EQ(page->controlType, 1);
    EXPECT_FALSE(page->holdsOwnRecord());
    // 12 characters of several classes, so the password rule lets it through and what stops the
    // command is the record.
    type(page, "Rogue-gets-1");
    page->sureButtonClickMethod();
    settle(0.5);
    EXPECT_EQ(sentMethod("account_modify_user"), 0u);
    ASSERT_TRUE(page->noDeviceView);
    EXPECT_FALSE(page->noDeviceView->isHidden());
    EXPECT_EQ(navigation->topViewController(), page);
    // The Wi-Fi page opened with a record of another camera sends neither list nor network.
    auto wifi = NSNew<SASetWifiViewController>();
    wifi->deviceSn = serial;
    wifi->userName = "admin";
    wifi->password = "Rogue-gets-1";
    // The record names the rogue while deviceSn names the expected camera. This mismatch is what
    // the page has to notice.
    wifi->searchModel = SALanAddDeviceModel::modelWithRecord(NSDictionary{{"sn", rogue.serial}});
    navigation->pushViewController(wifi, false);
    settle();
    clearHud();
    cloud->reset();
    // A tap on the network row would normally open the list and ask the camera for its networks;
    // here the page has to stay on top.
    wifi->ontapClick();
    // Both fields are filled in so that Next gets past its checks for a missing network and a
    // short password, and reaches the comparison of serials.
    wifi->wifiNameLabel->setText("Garden-Home");
    wifi->passwordTextField->setText("garden-home-24");
    wifi->nextButtonClick();
    settle(0.5);
    EXPECT_EQ(navigation->topViewController(), wifi);
    // Covers both taps, since the log was cleared before the first of them.
    EXPECT_TRUE(relayed().empty());
    EXPECT_EQ(hudText(), localized("lan_add_no_device"));
}

// Calls the page's search callback directly with made-up results, so that what they contain and
// when they come is in the test's hands and not the network's.
TEST_F(HotspotPagesTest, DiscoveryTakesTheRecordOfThePagesSerialAndKeepsACommandsSpinner) {
    placeSettingUp(serial);
    joinWifi("ZUD-A-" + serial);
    auto page = openPasswordPage(serial);
    page->deviceSearchCallBackData(NSDictionary{
        {"method", "search_device"},
        {"devices", NSArray{NSDictionary{{"sn", "OTHER1"}, {"protocol", "REDERIRE1"}},
                            NSDictionary{{"sn", serial}, {"protocol", "ROROZEDA2"}, {"verification_code", "V2"}}}}});
    settle(0.1);
    // The matching record is the second one, so the page has searched the list by serial and not
    // taken the first entry.
    EXPECT_EQ(page->searchModel->verification_code, "V2");
    EXPECT_EQ(SADeviceAddHelper::shareHelper()->accessProtocol, "ROROZEDA2");
    // Another method, another serial in the same letters but lower case: nothing changes.
    const std::string lower = [&] { std::string text = serial; for (auto& c : text) c = char(std::tolower(c)); return text; }();
    page->deviceSearchCallBackData(NSDictionary{{"method", "search_device"}, {"devices", NSArray{NSDictionary{{"sn", lower}}}}});
    page->deviceSearchCallBackData(NSDictionary{{"method", "other"}, {"devices", NSArray{}}});
    settle(0.1);
    // The lower-case record has no verification code. Had it been taken, "V2" would be gone.
    EXPECT_EQ(page->searchModel->verification_code, "V2");
    // While a command runs its spinner stays over every search result: the camera is slow, then never answers.
    cloud->setDeviceSetting(serial, -1, "script:account_modify_user", NSDictionary{{"silent", true}});
    // The relay holds its reply back for 2000 ms, which leaves time to deliver a search result in
    // the middle of the command.
    ForcedReply slow;
    slow.path = "/relay";
    slow.delayMs = 2000;
    cloud->force(slow);
    type(page, "abcdefg1");
    page->sureButtonClickMethod();
    // A result without devices is the hardest case: with no command running it could end the
    // waiting, but here the command owns the spinner.
    page->deviceSearchCallBackData(NSDictionary{{"method", "search_device"}, {"devices", NSArray{}}});
    settle(0.1);
    EXPECT_TRUE(page->commandRunning());
    EXPECT_TRUE(SVProgressHUD::isVisible());
    // A camera that never answers: the transport's failure ends it with the page's text.
    ASSERT_TRUE(waitFor([&] { return !page->commandRunning(); }, 20));
    settle();
    EXPECT_EQ(hudText(), localized("modify_password_fail_reset"));
}

// Covers the two ways back: to the tip page when the stack holds one, otherwise to the root.
TEST_F(HotspotPagesTest, LeavingStopsDiscoveryAndBackReturnsToTheTipOrTheRoot) {
    placeSettingUp(serial);
    joinWifi("ZUD-A-" + serial);
    show(NSNew<SABaseViewController>());
    auto tip = NSNew<SAConectWifiTipVC>();
    tip->deviceSn = serial;
    navigation->pushViewController(tip, false);
    settle();
    auto page = std::dynamic_pointer_cast<SAApControlPasswordVC>(navigation->topViewController());
    ASSERT_TRUE(page);
    ASSERT_TRUE(probed(page));
    // Counts the calls that stop discovery in the SDK's record. The record also holds calls from
    // before this page, so the test compares two counts.
    const auto resets = [&] {
        int count = 0;
        for (const auto& entry : sdk->connectionRecord()) count += entry == "deviceDiscoveryReset";
        return count;
    };
    const int before = resets();
    page->back();
    settle();
    // Back on the tip page, which, still on the hotspot, opens a new password page at once.
    ASSERT_GE(navigation->viewControllers().size(), 2u);
    // Index 0 is the root and 1 the tip page. Whatever lies above it is a new password page, as
    // the next check shows.
    EXPECT_EQ(navigation->viewControllers()[1], tip);
    EXPECT_NE(navigation->topViewController(), page);
    EXPECT_GT(resets(), before) << "discovery stops with the page";
    // From the home page (no tip page below) back goes to the root.
    joinWifi("Home");
    settle();
    // No wait for the probe: off the hotspot the page is gone before a probe has any use.
    auto fromHome = openPasswordPage(serial, false);
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u) << "off the hotspot the page returns at once";
    joinWifi("ZUD-A-" + serial);
    // Back on the hotspot, so that this time it is back() that closes the page and not the check
    // of the network.
    fromHome = openPasswordPage(serial);
    fromHome->back();
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// ---- The Wi-Fi pages ----

TEST_F(HotspotPagesTest, TheListDropsHotspotsAndNamelessEntriesInTheCamerasOrder) {
    struct Case {
        const char* reply;
        std::vector<std::string> listed;
        bool usable;
    };
    // Wraps a camera's answer the way the relay delivers it: code 1000 and the answer as text.
    const auto reply = [](const char* data) { return PlistValue(NSDictionary{{"code", 1000}, {"data", data}}); };
    // The first two cases are about entries: a hotspot is dropped by its prefix, and so are a
    // missing name, an empty one and the number 7. The other four are about the reply as a whole:
    // no list, an errorcode other than 0, no "error" at all, and text that is not JSON. A list
    // under a failed reply is not used.
    for (const Case& each : {
             Case{R"({"error":{"errorcode":0},"result":{"apList":[{"name":"A"},{"name":"ZUD-A-X1"},{"name":"C"}]}})", {"A", "C"}, true},
             Case{R"({"error":{"errorcode":0},"result":{"apList":[{"quality":3},{"name":""},{"name":"B"},{"name":7}]}})", {"B"}, true},
             Case{R"({"error":{"errorcode":0},"result":{}})", {}, false},
             Case{R"({"error":{"errorcode":5},"result":{"apList":[{"name":"A"}]}})", {}, false},
             Case{R"({"result":{"apList":[{"name":"A"}]}})", {}, false},
             Case{"not json", {}, false}}) {
        SCOPED_TRACE(each.reply);
        const PlistValue answer = SAWifiListViewController::handleCallBackData(reply(each.reply));
        const PlistValue apList = answer["result"]["apList"];
        EXPECT_EQ(apList.isArray(), each.usable);
        std::vector<std::string> names;
        // listedEntries also has to cope with a missing list, which gives no entries.
        for (const auto& entry : SAWifiListViewController::listedEntries(apList)) names.push_back(entry["name"].stringValue());
        EXPECT_EQ(names, each.listed);
    }
    // Success is errorcode 0 under a present "error" only.
    EXPECT_TRUE(SASetWifiViewController::handleCallBackDataSuccess(reply(R"({"error":{"errorcode":"0"}})")));
    // A null "error" counts as missing, so it is no success.
    EXPECT_FALSE(SASetWifiViewController::handleCallBackDataSuccess(reply(R"({"error":null})")));
    EXPECT_FALSE(SASetWifiViewController::handleCallBackDataSuccess(reply(R"({"result":{}})")));
    EXPECT_FALSE(SASetWifiViewController::handleCallBackDataSuccess(reply(R"({"error":{"errorcode":3}})")));
}

// Goes the whole way on the Wi-Fi page: the order of its checks, the list asked from the camera,
// the choice of a row, the configuration, and the change to the progress page.
TEST_F(HotspotPagesTest, TheCameraListsItsNetworksAndTakesTheChosenOne) {
    placeSettingUp(serial, "own-pass-77");
    // A second camera in set-up mode, so that the camera's reply contains a hotspot for the list
    // to leave out.
    placeSettingUp(serial + "B");
    joinWifi("ZUD-A-" + serial);
    show(NSNew<SABaseViewController>());
    auto page = NSNew<SASetWifiViewController>();
    page->deviceSn = serial;
    page->validateCode = "HSCODE";
    page->userName = "admin";
    page->password = "own-pass-77";
    page->isFromHome = true;
    // The record has to name the page's own serial, or the page would send nothing.
    page->searchModel = SALanAddDeviceModel::modelWithRecord(NSDictionary{{"sn", serial}});
    navigation->pushViewController(page, false);
    settle();
    // The network's password is hidden until the eye shows it.
    EXPECT_TRUE(page->passwordTextField->isSecureTextEntry());
    page->securityBtnClicked();
    EXPECT_FALSE(page->passwordTextField->isSecureTextEntry());
    page->securityBtnClicked();
    saveArtifact("hotspot_wifi_settings");
    // Next in order: no network, then a short password.
    page->passwordTextField->setText("garden-home-24");
    // The password field is already good, so the message can only be about the missing network.
    page->nextButtonClick();
    EXPECT_EQ(hudText(), localized("tvm_select_wifi"));
    clearHud();

    cloud->reset();
    // A finger on the row, as a person taps it.
    UIEventInjector finger(window);
    finger.tap(page->nameRow);
    settle();
    auto list = std::dynamic_pointer_cast<SAWifiListViewController>(navigation->topViewController());
    ASSERT_TRUE(list);
    ASSERT_TRUE(waitFor([&] { return !list->dataSourceArray.empty(); }, 20));
    settle();
    std::vector<std::string> names;
    for (const auto& entry : list->dataSourceArray) names.push_back(entry["name"].stringValue());
    // The hotspot of camera "B" is not among them, and the order is the camera's, not the
    // alphabet's.
    EXPECT_EQ(names, (std::vector<std::string>{"Garden-Home", "Office-Net", "Cafe-Guest", "Neighbour-2.4G"}));
    const auto sent = relayed();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].command, PlistValue(NSDictionary{{"method", "ifconfig_wifi_list_ap"}, {"param", NSDictionary{{"bResearch", true}}}}));
    // The command carries the camera's password; the network's password is not part of asking for
    // the list.
    EXPECT_EQ(sent[0].password, "own-pass-77");
    // The camera's own reply lists the hotspots too, each entry as {"name", "quality", "iestat"}.
    saveArtifact("hotspot_wifi_list");
    list->myTableView->layoutIfNeeded();
    // Section 0, row 1 is the second entry, "Office-Net". Choosing it returns to the page below
    // and fills in its label.
    list->didSelectRowAtIndexPath(*list->myTableView, {0, 1});
    settle();
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(page->wifiNameLabel->text(), "Office-Net");

    // 7 characters, one short of the 8 a WPA passphrase needs; "office-pass-9" below has 13.
    page->passwordTextField->setText("office-");
    page->nextButtonClick();
    EXPECT_EQ(hudText(), localized("tvm_please_wifi_password"));
    clearHud();
    page->passwordTextField->setText("office-pass-9");
    cloud->reset();
    page->nextButtonClick();
    // Waits for the spinner to go as well, since the command in the log does not yet mean that its
    // answer has arrived.
    ASSERT_TRUE(waitFor([&] { return sentMethod("ifconfig_wifi_apconfig") == 1 && !SVProgressHUD::isVisible(); }, 20));
    settle();
    const auto configured = relayed();
    EXPECT_EQ(configured[0].command, PlistValue(NSDictionary{{"method", "ifconfig_wifi_apconfig"},
                                                             {"param", NSDictionary{{"name", "Office-Net"}, {"passwd", "office-pass-9"}}}}));
    // The add state keeps the camera's own login, not the password of the network.
    EXPECT_EQ(SADeviceAddHelper::shareHelper()->deviceUser(), "admin");
    EXPECT_EQ(SADeviceAddHelper::shareHelper()->devicePassword(), "own-pass-77");
    // The camera records the network it was told to join by name alone, without the password.
    EXPECT_EQ(cloud->deviceSetting(serial, -1, "cmd:hotspot_join"), PlistValue(NSDictionary{{"name", "Office-Net"}}));
    // The add-progress page takes over with the camera's facts.
    auto progress = std::dynamic_pointer_cast<SADeviceAddProgressVC>(navigation->topViewController());
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->deviceSn, serial);
    EXPECT_EQ(progress->validateCode, "HSCODE");
    EXPECT_TRUE(progress->isFromHome);
}

// The same command with two endings: an error while the page is on screen, and a success that
// comes after the user has left.
TEST_F(HotspotPagesTest, ARefusedConfigurationOpensTheFailurePageAndALateReplyOnlyHidesTheSpinner) {
    placeSettingUp(serial, "own-pass-77");
    joinWifi("ZUD-A-" + serial);
    show(NSNew<SABaseViewController>());
    // Opens a Wi-Fi page that is ready to send. The fields are filled after the page has settled,
    // and the record names the camera's own serial.
    const auto open = [&] {
        auto page = NSNew<SASetWifiViewController>();
        page->deviceSn = serial;
        page->userName = "admin";
        page->password = "own-pass-77";
        page->isFromHome = true;
        page->searchModel = SALanAddDeviceModel::modelWithRecord(NSDictionary{{"sn", serial}});
        navigation->pushViewController(page, false);
        settle();
        page->wifiNameLabel->setText("Garden-Home");
        page->passwordTextField->setText("garden-home-24");
        return page;
    };
    // The camera refuses the configuration with an error of its own; the relay delivers it as
    // usual.
    cloud->setDeviceSetting(serial, -1, "script:ifconfig_wifi_apconfig", NSDictionary{{"errorcode", 32602}});
    auto page = open();
    page->nextButtonClick();
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != page; }, 20));
    auto failed = std::dynamic_pointer_cast<SAAddFailedVC>(navigation->topViewController());
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->isFromHome());
    EXPECT_EQ(failed->type(), 0);

    // The user leaves while the camera takes its time: the answer pushes nothing.
    navigation->popToRootViewControllerAnimated(false);
    settle();
    // An empty script replaces the refusal, so the camera would now accept. A page pushed after
    // this could only come from the late reply.
    cloud->setDeviceSetting(serial, -1, "script:ifconfig_wifi_apconfig", NSDictionary{});
    cloud->reset();
    page = open();
    page->nextButtonClick();
    EXPECT_TRUE(SVProgressHUD::isVisible());
    // Popped before the loop has run again, so the answer cannot have been handled yet.
    navigation->popToRootViewControllerAnimated(false);
    ASSERT_TRUE(waitFor([&] { return sentMethod("ifconfig_wifi_apconfig") == 1 && !SVProgressHUD::isVisible(); }, 20));
    settle();
    // Just the root: neither the progress page nor the failure page was pushed by a page that had
    // gone.
    EXPECT_EQ(navigation->viewControllers().size(), 1u);
}

// ---- Activation from the live view ----

TEST_F(HotspotPagesTest, ActivationFromTheLiveViewFindsTheFreshDeviceAndItTakesTheNewPassword) {
    // A network of this test's own and without the hotspot prefix, so the search meets no other
    // test's devices.
    const std::string network = "Act" + serial;
    joinWifi(network);
    // A device of the account reset to its factory state: its live view meets 1014.
    WorldDevice fresh;
    fresh.serial = serial;
    fresh.accessProtocol = "ROROZEDA2";
    fresh.activated = false;
    fresh.ip = "192.168.7.20";
    fresh.wifi = network;
    fresh.name = "Reset camera";
    cloud->addWorldDevice(fresh);
    auto model = SALanAddDeviceModel::modelWithRecord(NSDictionary{{"sn", serial}, {"protocol", "ROROZEDA2"}});
    bool added = false;
    // The device is put into the account first, because this way starts from a device the user
    // already has.
    SALanAddDeviceRequest::deviceAddRequestWithModel(model, std::nullopt, false, [&](bool ok) { added = ok; });
    ASSERT_TRUE(waitFor([&] { return added; }, 20));

    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = serial;
    channel->accessProtocol = "ROROZEDA2";
    show(NSNew<SABaseViewController>());
    auto page = NSNew<SAActiveDeviceFormVideoController>();
    page->setChannelModel(channel);
    navigation->pushViewController(page, false);
    saveArtifact("activation_from_live_searching");
    // Nothing is tapped: the page searches by itself and moves on when it finds the serial waiting
    // for activation.
    ASSERT_TRUE(waitFor([&] { return navigation->topViewController() != page; }, 20));
    auto activation = std::dynamic_pointer_cast<SALanAddActivateController>(navigation->topViewController());
    ASSERT_TRUE(activation);
    EXPECT_EQ(activation->model->sn, serial);
    // The channel goes along with the record, so the activation page still knows which live view
    // it was opened from.
    EXPECT_EQ(activation->channelModel, channel);
    activation->textFieldPwd->setText("Reset-pass-1");
    activation->activeButtonDidClicked();
    ASSERT_TRUE(waitFor([&] { return !activation->activating(); }, 20));
    settle(1);
    // Playing with the new password: the device takes it for its stream.
    sdk->playerPreconnectionClear();
    sdk->playerPreconnectionAdd(NSJSONSerialization::stringWithJSONObject(PlistValue(NSDictionary{
        {"sn", serial}, {"ip", "192.168.7.20"}, {"port", 0}, {"user", "admin"}, {"password", "Reset-pass-1"}})).value_or(""));
    sdk->playerPreconnectionInit();
    ASSERT_TRUE(waitFor([&] { return sdk->preconnectionResult(serial).has_value(); }, 20));
    // 0 is success. The -99 just stands in for a missing value, which the check before has already
    // ruled out.
    EXPECT_EQ(sdk->preconnectionResult(serial).value_or(-99), 0);
    sdk->playerPreconnectionDeinit();
    // Takes the device out of the account again, so that later tests do not find it in the lists.
    ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
}

// First the view without Wi-Fi, then the page's decision for several search results, given to its
// callback directly.
TEST_F(HotspotPagesTest, ActivationFromTheLiveViewViews) {
    // Off Wi-Fi: the no-network view and no search, even when Wi-Fi comes back.
    SARequestManager::sharedManager()->setStatus(1);
    auto channel = NSNew<SAChannelModel>();
    channel->deviceSn = serial;
    show(NSNew<SABaseViewController>());
    // Cleared before the page is pushed, so an empty record below means that this page has not
    // searched.
    sdk->clearLanRequestRecord();
    auto page = NSNew<SAActiveDeviceFormVideoController>();
    page->setChannelModel(channel);
    navigation->pushViewController(page, false);
    settle();
    SARequestManager::sharedManager()->setStatus(2);
    settle();
    EXPECT_FALSE(page->noNetView()->isHidden());
    EXPECT_TRUE(page->searchView()->isHidden());
    EXPECT_TRUE(sdk->lanRequestRecord().empty());
    saveArtifact("activation_from_live_no_wifi");
    // The result table: the later record of the serial decides; letter case and other methods do not match.
    struct Case {
        const char* what;
        PlistValue result;
        const char* outcome;  // "activate", "activated", "notFound"
    };
    std::string lower = serial;
    for (auto& c : lower) c = char(std::tolower(c));
    // In "later wins" the same serial comes first with status 1 and then with 2, and the page goes
    // by the 2 and opens activation. A lower-case serial, a missing list and another method end in
    // "not found", even where the status is 2.
    for (const Case& each : {
             Case{"later wins", NSDictionary{{"method", "search_device"}, {"devices", NSArray{
                 NSDictionary{{"sn", serial}, {"active_status", 1}}, NSDictionary{{"sn", serial}, {"active_status", 2}}}}}, "activate"},
             Case{"activated", NSDictionary{{"method", "search_device"}, {"devices", NSArray{NSDictionary{{"sn", serial}, {"active_status", 1}}}}}, "activated"},
             Case{"case", NSDictionary{{"method", "search_device"}, {"devices", NSArray{NSDictionary{{"sn", lower}, {"active_status", 2}}}}}, "notFound"},
             Case{"no devices", NSDictionary{{"method", "search_device"}}, "notFound"},
             Case{"other method", NSDictionary{{"method", "other"}, {"devices", NSArray{NSDictionary{{"sn", serial}, {"active_status", 2}}}}}, "notFound"}}) {
        SCOPED_TRACE(each.what);
        show(NSNew<SABaseViewController>());
        auto shown = NSNew<SAActiveDeviceFormVideoController>();
        shown->setChannelModel(channel);
        navigation->pushViewController(shown, false);
        settle();
        // Comes after the page has settled, so its views are in place when the result arrives.
        shown->deviceSearchCallBackData(each.result);
        settle();
        const std::string outcome = each.outcome;
        if (outcome == "activate") {
            EXPECT_TRUE(std::dynamic_pointer_cast<SALanAddActivateController>(navigation->topViewController()));
        } else if (outcome == "activated") {
            // An activated device needs nothing more here: the page closes to the root and leaves
            // a message.
            EXPECT_EQ(navigation->viewControllers().size(), 1u);
            EXPECT_EQ(hudText(), localized("device_is_activated"));
        } else {
            EXPECT_EQ(navigation->topViewController(), shown);
            EXPECT_FALSE(shown->defaultView()->isHidden());
            EXPECT_TRUE(shown->searchView()->isHidden());
            saveArtifact("activation_from_live_not_found");
            // Search again: the search view and a new 8000 ms search.
            sdk->clearLanRequestRecord();
            // Presses whatever buttons the view holds, so the test needs no name or tag for the
            // one that searches again.
            for (const auto& view : shown->defaultView()->subviews())
                if (auto button = std::dynamic_pointer_cast<UIButton>(view)) button->sendActionsForControlEvents(UIControlEventTouchUpInside);
            EXPECT_FALSE(shown->searchView()->isHidden());
            EXPECT_FALSE(sdk->lanRequestRecord().empty());
        }
        clearHud();
    }
}

}  // namespace
}  // namespace NimbravaTest
