// The scanner's reading and routing of scanned texts against the local cloud's world devices: the key-value
// form, the serial, the routing table by result, protocol, "vc" and "ct" (each branch that stays counted as a
// restart of the capture), the immediate add, share codes and the manual-entry button.
#include <gtest/gtest.h>

#include "AddDeviceServiceTest.h"
#include "Foundation/NSBundle.h"
#include "adddevice/SAAddSuccessVC.h"
#include "adddevice/SADeviceAddHelper.h"
#include "adddevice/SADeviceReadyConfigVC.h"
#include "adddevice/SAInputDeviceInfoVC.h"
#include "adddevice/SAQMVDeviceDetailVCViewController.h"
#include "adddevice/SAQRScanCodeVC.h"
#include "adddevice/SAReadyConfigVC.h"
#include "network/SARequestManager.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAShareRequest.h"
#include "share/SAShareRecieveViewController.h"

namespace NimbravaTest {
namespace {

// Every test starts with the scanner on top of a plain page, so "stayed" means the scanner is
// still the top page and "went on" means it is not. The scans work on shared state, the local
// cloud's devices and the request manager's status, which TearDown puts back for the next test.
class SAQRScanCodeVCTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        clearHud();
        show(NSNew<SABaseViewController>());
        scanner = NSNew<SAQRScanCodeVC>();
        navigation->pushViewController(scanner, false);
        settle();
    }
    void TearDown() override {
        // One test leaves the status at -1. It is put back before the deletes below, which are
        // requests themselves.
        SARequestManager::sharedManager()->setStatus(2);
        // All three serials are deleted whichever test ran, so a test need not record what it
        // added; placeWorld then sets the devices up again.
        for (const auto& serial : {kWorldCloud, kWorldRecorder, kWorldCamera})
            ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
        placeWorld();
        AddDeviceServiceTest::TearDown();
    }
    // Scans the text and waits until the page went on or resumed.
    void scan(const std::string& text) {
        // Read before the text is handed over: a branch that resumes at once would otherwise be
        // counted in already, and the wait below would run its full 20 seconds.
        const int resumes = scanner->resumeCount();
        scanner->addDeviceQRString(text);
        // Either end finishes the wait: another page on top, or a higher count, such as 0 to 1
        // after a wrong code. A timeout is not reported here; the test's own expectations have to
        // show it.
        waitFor([&] { return navigation->topViewController() != scanner || scanner->resumeCount() > resumes; }, 20);
        settle();
    }
    // Gives null when the top page is of another type, so the same call serves as the check of
    // which page is showing.
    template <class Page> std::shared_ptr<Page> top() const { return std::dynamic_pointer_cast<Page>(navigation->topViewController()); }
    SAQRScanCodeVC::Ptr scanner;
};

TEST_F(SAQRScanCodeVCTest, TheKeyValueFormIsReadPartByPart) {
    using Map = std::map<std::string, std::string>;
    // The first row traced: "sn=nbv 7;ct=7;vc=QW ER" loses its spaces in both values, the map
    // keeps "nbv7" as written, and the serial comes out in upper case as "NBV7".
    const struct {
        std::string text;
        Map found;
        std::string serial;
    } cases[] = {
        {"sn=nbv 7;ct=7;vc=QW ER", {{"sn", "nbv7"}, {"ct", "7"}, {"vc", "QWER"}}, "NBV7"},
        {"sn=A1;sn=B2;ct=0", {{"sn", "B2"}, {"ct", "0"}}, "A1"},         // a later part wins; the serial is the first's
        {"sn:x=y=A1;ctype=6;vcode=", {{"sn", "A1"}, {"ct", "6"}, {"vc", ""}}, "A1"},  // after the last "=", key by prefix
        {"snA1;zz=4;ct", {{"sn", "snA1"}, {"ct", "ct"}}, "SNA1"},       // no "=": the whole part
        {"sn=;ct=1", {{"sn", ""}, {"ct", "1"}}, ""},
    };
    for (const auto& one : cases) {
        // The two readers differ on purpose for a repeated key: with "sn=A1;sn=B2" the map holds
        // B2 while the serial is A1.
        EXPECT_EQ(SAQRScanCodeVC::extractQRString(one.text), one.found) << one.text;
        EXPECT_EQ(SAQRScanCodeVC::serialOf(one.text), one.serial) << one.text;
    }
    // A text with no key-value form is taken whole as the serial, in upper case.
    EXPECT_EQ(SAQRScanCodeVC::serialOf("nbv900000009"), "NBV900000009");
}

TEST_F(SAQRScanCodeVCTest, AnOnlineDeviceReachedByLoginOpensTheCredentialsPage) {
    // Scanned in lower case, so the upper-case serial expected in the helper and in the request
    // shows that the scanner converted it.
    std::string lower = kWorldRecorder;
    for (char& c : lower) c = char(std::tolower(c));
    scan(lower);
    ASSERT_TRUE(top<SAQMVDeviceDetailVCViewController>());
    EXPECT_EQ(SADeviceAddHelper::shareHelper()->deviceSn, kWorldRecorder);
    EXPECT_EQ(bodiesTo("/v1/udms/device/get_device_protocol")[0]["deviceSn"].stringValue(), kWorldRecorder);
}

TEST_F(SAQRScanCodeVCTest, AnOnlineCloudDeviceWithItsCodeIsAddedAtOnce) {
    scan("sn=" + kWorldCloud + ";ct=7;vc=" + kWorldCloudCode);
    // scan() returns on any change of page, so the success page is waited for by its type.
    ASSERT_TRUE(waitFor([&] { return top<SAAddSuccessVC>() != nullptr; }, 20));
    EXPECT_EQ(top<SAAddSuccessVC>()->deviceSn, kWorldCloud);
    EXPECT_EQ(top<SAAddSuccessVC>()->validateCode, kWorldCloudCode);
    const auto bodies = bodiesTo("/v1/udms/device/add");
    ASSERT_EQ(bodies.size(), 1u);
    // The whole body is compared, so an extra or missing key fails too. ct was scanned as text but
    // must go out as the number 7, and the protocol is not on the label at all.
    EXPECT_EQ(bodies[0], PlistValue(NSDictionary{{"deviceSn", kWorldCloud}, {"accessProtocol", "PUBLICCLOUD"}, {"ct", 7},
                                                 {"validateCode", kWorldCloudCode}}));
}

TEST_F(SAQRScanCodeVCTest, AWrongCodeStaysAndResumes) {
    scan("sn=" + kWorldCloud + ";ct=7;vc=WRONG1");
    EXPECT_EQ(navigation->topViewController(), scanner);
    EXPECT_TRUE(scanner->isScanning());
    // Exactly one: a failed add may restart the capture once, not once for the reply and again for
    // the message.
    EXPECT_EQ(scanner->resumeCount(), 1);
    EXPECT_EQ(hudText(), localized("device_code_error"));
}

TEST_F(SAQRScanCodeVCTest, ACloudDeviceWithoutItsCodeGoesByLoginAsSecondGeneration) {
    scan("sn=" + kWorldCloud + ";ct=7");
    ASSERT_TRUE(top<SAQMVDeviceDetailVCViewController>());
    // The same device was added as PUBLICCLOUD when its code was scanned; without "vc" the flow
    // records this protocol instead, and the credentials page shows it as "2.0".
    EXPECT_EQ(SADeviceAddHelper::shareHelper()->accessProtocol, "ROROZEDA2");
    EXPECT_EQ(top<SAQMVDeviceDetailVCViewController>()->row(201)->textField->text(), "2.0");
}

TEST_F(SAQRScanCodeVCTest, AnOfflineDeviceGoesByItsConfigurationType) {
    const std::string offline = "sn=" + std::string("addcloud 0002");
    scan(offline + ";ct=0;vc=ZXCVBN");
    auto ready = top<SAReadyConfigVC>();
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready->deviceSn, "addcloud0002");  // spaces gone, not upper-cased
    EXPECT_EQ(ready->validateCode, "ZXCVBN");
    EXPECT_EQ(ready->ctInfoString, "0");
    navigation->popViewControllerAnimated(false);
    settle();
    // The scanner must be back on top before the next scan, because scan() tells success by the
    // top page being another one.
    for (const char* ct : {"6", "7", "8"}) {
        scan(offline + ";ct=" + ct + ";vc=ZXCVBN");
        ASSERT_TRUE(top<SADeviceReadyConfigVC>()) << ct;
        EXPECT_EQ(top<SADeviceReadyConfigVC>()->ctInfoString, ct);
        navigation->popViewControllerAnimated(false);
        settle();
    }
    // Texts that go nowhere. A missing, empty or 5 "ct" asks for the network to be set, while 9 is
    // treated as a bad code, so the two messages must not be merged.
    const struct {
        std::string text;
        const char* message;
    } stays[] = {
        {offline + ";ct=5;vc=ZXCVBN", "set_net_please"},
        {offline + ";ct=;vc=ZXCVBN", "set_net_please"},
        {offline + ";vc=ZXCVBN", "set_net_please"},
        {offline + ";ct=9;vc=ZXCVBN", "device_code_error_tips"},
        {"NOSUCH000001", "set_net_please"},  // unknown to the service: offline as far as scanning goes
    };
    for (const auto& one : stays) {
        // Neighbouring rows expect the same message, so the old one is cleared to make sure this
        // scan showed it.
        clearHud();
        // The count keeps growing over the rows, so each row is measured from its own start.
        const int resumes = scanner->resumeCount();
        scan(one.text);
        EXPECT_EQ(navigation->topViewController(), scanner) << one.text;
        EXPECT_EQ(scanner->resumeCount(), resumes + 1) << one.text;
        EXPECT_EQ(hudText(), localized(one.message)) << one.text;
    }
}

TEST_F(SAQRScanCodeVCTest, CodesWithNothingToAskForResumeWithTheirMessage) {
    // One text has a serial key without a value, the other a share prefix without a token.
    for (const char* text : {"sn=;ct=1", "DEVICESHARE:"}) {
        clearHud();
        scan(text);
        EXPECT_EQ(hudText(), localized("device_code_error_tips")) << text;
    }
    EXPECT_EQ(scanner->resumeCount(), 2);
    // The sum of two counts is zero only if both are, so neither service was asked: the check
    // comes before any request.
    EXPECT_EQ(sentTo("/v1/udms/device/get_device_protocol") + sentTo("/v1/udms/device/share/qrcode_detail"), 0u);
}

TEST_F(SAQRScanCodeVCTest, AStateTheFlowDoesNotKnowStopsAndResumes) {
    // The reply is complete and names a protocol, so the state SLEEPING, neither ONLINE nor
    // OFFLINE, is the one thing that can stop the flow.
    cloud->force(ForcedReply{"/v1/udms/device/get_device_protocol", {}, false, 0,
                             std::string(R"({"code":1000,"data":{"deviceSn":"X1","deviceState":"SLEEPING","accessProtocol":"PUBLICCLOUD"}})")});
    scan("X1");
    EXPECT_EQ(scanner->resumeCount(), 1);
    EXPECT_EQ(hudText(), localized("device_code_error_tips"));
}

TEST_F(SAQRScanCodeVCTest, AStopWithTheNetworkDownSaysSo) {
    ForcedReply refusal;
    refusal.path = "/v1/udms/device/get_device_protocol";
    refusal.code = 2009;
    cloud->force(refusal);
    // Set last, just before the scan. The service's refusal still arrives, but the message must be
    // the network one and not one for the refusal's code.
    SARequestManager::sharedManager()->setStatus(-1);
    scan(kWorldCamera);
    EXPECT_EQ(scanner->resumeCount(), 1);
    EXPECT_EQ(hudText(), localized("network_error"));
}

TEST_F(SAQRScanCodeVCTest, AShareCodeOpensTheOfferAndAUsedOneResumesSilently) {
    const PlistValue created = ask(SAShareRequest::creatShareQrWithParame,
                                   NSDictionary{{"deviceSn", kRelayCamera},
                                                {"permission", NSDictionary{{"view", true}, {"localRecord", true}}}});
    const std::string token = created["data"]["shareToken"].stringValue();
    // Without a token the scanned text would be the bare prefix, which is a different case and
    // would mislead the checks below.
    ASSERT_FALSE(token.empty());
    scan("DEVICESHARE:" + token);
    auto offer = top<SAShareRecieveViewController>();
    ASSERT_TRUE(offer);
    EXPECT_EQ(offer->devideSn, kRelayCamera);
    EXPECT_EQ(offer->shareToken, token);
    EXPECT_TRUE(offer->isOnlyShow);
    EXPECT_EQ(PlistValue(offer->shareInfoDic)["account"].stringValue(), cloud->demoAccount());
    EXPECT_TRUE(PlistValue(offer->permission)["localRecord"].boolValue());
    // cloudRecord was not granted when the share was made and reads as false, while localRecord
    // reads as true: the page shows the share's own permissions, not a fixed set.
    EXPECT_FALSE(PlistValue(offer->permission)["cloudRecord"].boolValue());
    navigation->popViewControllerAnimated(false);
    settle();
    clearHud();
    scan("DEVICESHARE:no-such-token");
    EXPECT_EQ(navigation->topViewController(), scanner);
    // Still 1 after two scans: neither opening the offer nor coming back from it counts as a
    // resume.
    EXPECT_EQ(scanner->resumeCount(), 1);
    // Unlike the bare prefix, which shows device_code_error_tips, a token the service does not
    // accept leaves the message empty.
    EXPECT_EQ(hudText(), "");
}

TEST_F(SAQRScanCodeVCTest, TheManualEntryButtonOpensManualEntry) {
    ASSERT_TRUE(scanner->inputButton);
    // Checked on its own, because sending the event directly works on a hidden button as well;
    // raw-text mode does hide it.
    EXPECT_FALSE(scanner->inputButton->isHidden());
    scanner->inputButton->sendActionsForControlEvents(UIControlEventTouchUpInside);
    settle();
    EXPECT_TRUE(top<SAInputDeviceInfoVC>());
}

}  // namespace
}  // namespace NimbravaTest
