// The add-flow state: the protocol query's decision table by addType and code, the add body, the add codes'
// messages, the notification of a successful add, and the login reset when a new flow begins; against the
// local cloud's world devices and, for the codes it cannot be made to answer, its forced replies.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "AddDeviceServiceTest.h"
#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSUserDefaults.h"
#include "PLXMacros/LVSystemCommon.h"
#include "Foundation/NSValueObject.h"
#include "SVProgressHUD/SVProgressHUD.h"
#include "adddevice/SADeviceAddHelper.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace NimbravaTest {
namespace {

// The cases drive one shared helper, so whatever a query or an add leaves in its fields stays
// there for the next step unless something clears it. A query fills the fields from the reply and
// answers by the same table that decide gives, and addBody then builds the add request from those
// fields. The static functions decide and addMessage are checked with plain values, while the
// query and add cases go through the service and wait for its callback.
class SADeviceAddHelperTest : public AddDeviceServiceTest {
protected:
    void SetUp() override {
        AddDeviceServiceTest::SetUp();
        helper = SADeviceAddHelper::shareHelper();
        // The new flow resets the login. The code and ct are cleared by hand as well, because a
        // value left from an earlier case would enter the add body of a PUBLICCLOUD device.
        helper->startFlow();
        helper->validateCode.clear();
        helper->ctString.clear();
        // A text still showing from an earlier case would be read by the hudText checks, so it is
        // dismissed and given time to go.
        STProgressHUD::dismiss();
        loop->advance(3);
    }
    void TearDown() override {
        // Devices that a case may have added are deleted through the service, so this has to come
        // before the base TearDown. A serial left behind could make a later add answer that the
        // device is already added, as the second add of kWorldCloud does below.
        for (const auto& serial : {kWorldCloud, kWorldRecorder, kWorldCamera})
            ask(SAHomeModuleRequest::deviceDeleteWithParame, NSDictionary{{"devices", NSArray{NSDictionary{{"deviceSn", serial}}}}});
        placeWorld();
        AddDeviceServiceTest::TearDown();
    }
    // The query's result (-1: none came) and the HUD's text when it answered.
    int query(const std::string& serial, int addType) {
        helper->deviceSn = serial;
        // If no answer comes in time, -1 stays and the caller's comparison fails; the outcome of
        // waitFor is not checked here.
        int result = -1;
        bool answered = false;
        helper->getDeviceInfoProtocolAddType(addType, [&](int r) { result = r, answered = true; });
        waitFor([&] { return answered; }, 10);
        return result;
    }
    // Sends the add for the serial, protocol, code and login the helper holds, so a case must set
    // these first. Success arrives through the same callback as failure, despite the method's
    // name. The result starts at -1 and anything from 0 up ends the wait, so a callback that never
    // comes fails here.
    int add() {
        int result = -1;
        helper->deviceAddRequestWithFail([&](int r) { result = r; });
        EXPECT_TRUE(waitFor([&] { return result >= 0; }, 20));
        return result;
    }
    SADeviceAddHelper::Ptr helper;
};

TEST_F(SADeviceAddHelperTest, TheDecisionTableByAddTypeAndReply) {
    using D = SADeviceAddHelper::Decision;
    // The number in the expected Decision is the result: 3 is SADeviceAddStop, 4
    // SADeviceAddOnline, 5 SADeviceAddOffline. With code 1000, addType 2 goes on for both ONLINE
    // and OFFLINE, as 4 and 5. addType 1 stops for PUBLICCLOUD and GB, and for the other protocols
    // goes on only when ONLINE: ROROZEDA2 with OFFLINE gives 3 and sure_device_online, where
    // addType 2 gives 5. Code 3003 splits in a similar way, 3 for addType 1 and 5 for addType 2.
    const struct {
        int addType;
        long code;
        const char* protocol;
        const char* state;
        D decision;
    } cases[] = {
        {1, 1000, "PUBLICCLOUD", "ONLINE", {true, 3, "scan_QT_add_please", true}},
        {1, 1000, "GB", "OFFLINE", {true, 3, "scan_QT_add_please", true}},
        {2, 1000, "PUBLICCLOUD", "ONLINE", {true, 4, "", false}},
        {2, 1000, "GB", "OFFLINE", {true, 5, "", false}},
        {1, 1000, "REDERIRE1", "ONLINE", {true, 4, "", false}},
        {1, 1000, "ROROZEDA2", "OFFLINE", {true, 3, "sure_device_online", false}},
        {2, 1000, "ROROZEDA2", "OFFLINE", {true, 5, "", false}},
        {1, 1000, "REDERIRE1", "UNREGISTERED", {true, 3, "no_use_QT", false}},
        {2, 1000, "PUBLICCLOUD", "UNREGISTERED", {true, 3, "no_use_QT", true}},
        // A state outside the three: the flow stops with the code's error so the page can resume.
        {2, 1000, "PUBLICCLOUD", "SLEEPING", {true, 3, "device_code_error_tips", false}},
        {1, 1000, "REDERIRE1", "", {true, 3, "device_code_error_tips", false}},
        {1, 3002, "", "", {true, 3, "device_has_binded", true}},
        {7, 3002, "", "", {true, 3, "device_has_binded", true}},
        {1, 3048, "", "", {true, 3, "device_binded_byother", true}},
        {2, 3048, "", "", {true, 3, "device_binded_byother", true}},
        {1, 3003, "", "", {true, 3, "device_not_exits", true}},
        {2, 3003, "", "", {true, 5, "", false}},
        {1, 1001, "", "", {true, 3, "no_use_QT", false}},
        {2, 1001, "", "", {true, 3, "no_use_QT", false}},
        {1, 2009, "", "", {true, 3, "", false}},
        {2, -1, "", "", {true, 3, "", false}},
    };
    for (const auto& one : cases) {
        const D got = SADeviceAddHelper::decide(one.addType, one.code, one.protocol, one.state);
        SCOPED_TRACE(std::to_string(one.addType) + " " + std::to_string(one.code) + " " + one.protocol + " " + one.state);
        EXPECT_EQ(got.hasResult, one.decision.hasResult);
        EXPECT_EQ(got.result, one.decision.result);
        EXPECT_EQ(got.message, one.decision.message);
        // The order of message and result matters only when there is a message, so silent rows
        // leave it unchecked.
        if (!got.message.empty()) EXPECT_EQ(got.messageFirst, one.decision.messageFirst);
    }
}

TEST_F(SADeviceAddHelperTest, AQueryStoresTheReplyAndAnswersByTheTableOverTheService) {
    EXPECT_EQ(query(kWorldRecorder, 1), SADeviceAddOnline);
    EXPECT_EQ(helper->deviceSn, kWorldRecorder);
    EXPECT_EQ(helper->deviceState, "ONLINE");
    EXPECT_EQ(helper->accessProtocol, "REDERIRE1");
    EXPECT_EQ(helper->deviceType, "NVR");
    EXPECT_EQ(helper->channelCount, 4);
    EXPECT_EQ(hudText(), "");

    // The silent outcome is asked for before any text has been shown. In the other order, the
    // message of the addType 1 query could still be showing and spoil the check for an empty HUD.
    EXPECT_EQ(query("NOSUCH000001", 2), SADeviceAddOffline);
    EXPECT_EQ(hudText(), "");
    EXPECT_EQ(query("NOSUCH000001", 1), SADeviceAddStop);
    EXPECT_EQ(hudText(), localized("device_not_exits"));
    EXPECT_EQ(query(kWorldCloud, 1), SADeviceAddStop);
    EXPECT_EQ(hudText(), localized("scan_QT_add_please"));
    // The device just refused under addType 1 goes on under addType 2, which shows that the
    // refusal depends on the way of adding and not on the device.
    EXPECT_EQ(query(kWorldCloud, 2), SADeviceAddOnline);
    EXPECT_EQ(query(kWorldOffline, 2), SADeviceAddOffline);
    EXPECT_EQ(query(kRecorder, 2), SADeviceAddStop);
    EXPECT_EQ(hudText(), localized("device_has_binded"));
    EXPECT_EQ(query(kOthersCamera, 1), SADeviceAddStop);
    EXPECT_EQ(hudText(), localized("device_binded_byother"));
    // A serial with a space in it ends with the same text as code 1001 in the table.
    EXPECT_EQ(query("AB CD", 2), SADeviceAddStop);
    EXPECT_EQ(hudText(), localized("no_use_QT"));
}

TEST_F(SADeviceAddHelperTest, ChannelCountsThatAreNotNumbersReadAsZeroAndAbsentKeysClearTheFields) {
    // Set beforehand so that the empty deviceType below proves the query cleared it; a field that
    // was empty from the start would prove nothing.
    helper->deviceType = "DVR";
    // Here channelCount is the string "4", not a number, so it reads as 0, while the recorder's
    // reply in the case above gave 4. The protocol is absent too, yet addType 2 with ONLINE still
    // goes on.
    cloud->force(ForcedReply{"/v1/udms/device/get_device_protocol", {}, false, 0,
                             std::string(R"({"code":1000,"data":{"deviceSn":"X1","deviceState":"ONLINE","channelCount":"4"}})")});
    EXPECT_EQ(query("X1", 2), SADeviceAddOnline);
    EXPECT_EQ(helper->channelCount, 0);
    EXPECT_EQ(helper->deviceType, "");
    EXPECT_EQ(helper->accessProtocol, "");
}

TEST_F(SADeviceAddHelperTest, TheAddBodyLeavesOutWhatIsNotSet) {
    // The protocol chooses which optional keys can appear. PUBLICCLOUD carries ct and
    // validateCode, each only when it is not empty, and no login. REDERIRE1 carries the login,
    // even with an empty password, and ignores ct and the code although both are set.
    const struct {
        const char* protocol;
        const char* ct;
        const char* code;
        PlistValue body;
    } cases[] = {
        {"PUBLICCLOUD", "7", "QWERTY",
         NSDictionary{{"deviceSn", "S1"}, {"accessProtocol", "PUBLICCLOUD"}, {"ct", 7}, {"validateCode", "QWERTY"}}},
        {"PUBLICCLOUD", "", "QWERTY", NSDictionary{{"deviceSn", "S1"}, {"accessProtocol", "PUBLICCLOUD"}, {"validateCode", "QWERTY"}}},
        {"PUBLICCLOUD", "", "", NSDictionary{{"deviceSn", "S1"}, {"accessProtocol", "PUBLICCLOUD"}}},
        {"REDERIRE1", "7", "QWERTY",
         NSDictionary{{"deviceSn", "S1"}, {"accessProtocol", "REDERIRE1"}, {"deviceUser", "admin"}, {"devicePassword", ""}}},
    };
    for (const auto& one : cases) {
        helper->deviceSn = "S1";
        helper->accessProtocol = one.protocol;
        helper->ctString = one.ct;
        helper->validateCode = one.code;
        const PlistValue body(helper->addBody());
        EXPECT_EQ(body, one.body) << body.description();
        // ctString is text but goes out as a number, "7" as 7. Its type is checked separately from
        // the comparison of the whole body.
        if (body.contains("ct")) EXPECT_TRUE(body["ct"].isInteger());
    }
}

TEST_F(SADeviceAddHelperTest, ANewFlowForgetsTheLastDevicesLogin) {
    helper->accessProtocol = "ROROZEDA2";
    helper->setDeviceUser("owner");
    helper->setDevicePassword("first-device-pass");
    // Shows that the password really reaches the body for this protocol, so its absence after
    // startFlow means it was reset.
    EXPECT_EQ(PlistValue(helper->addBody())["devicePassword"].stringValue(), "first-device-pass");
    helper->startFlow();
    const PlistValue body(helper->addBody());
    EXPECT_EQ(body["deviceUser"].stringValue(), "admin");
    EXPECT_EQ(body["devicePassword"].stringValue(), "");
}

TEST_F(SADeviceAddHelperTest, ASuccessfulAddAnnouncesTheSerialAndAFailureShowsItsCodesText) {
    std::vector<std::string> announced;
    auto token = NSNotificationCenter::defaultCenter()->addObserverForName(
        SANotificationAddDeviceComplete, nullptr, nullptr, [&](const NSNotification& note) {
            // The observer expects the serial in a dictionary boxed as an NSValueObject. An object
            // of another type is recorded as "(none)" and fails the comparison instead of
            // dereferencing null.
            auto boxed = std::dynamic_pointer_cast<NSValueObject>(note.object());
            announced.push_back(boxed ? boxed->value()["deviceSn"].stringValue() : "(none)");
        });
    helper->deviceSn = kWorldCloud;
    helper->accessProtocol = "PUBLICCLOUD";
    helper->ctString = "7";
    // The order of the three adds matters: the wrong code must leave the device unadded, so that
    // the right code can then succeed and the repeat can be refused as already added.
    helper->validateCode = "WRONG1";
    EXPECT_EQ(add(), SADeviceAddStop);
    EXPECT_EQ(hudText(), localized("device_code_error"));
    EXPECT_TRUE(announced.empty());

    helper->validateCode = kWorldCloudCode;
    EXPECT_EQ(add(), SADeviceAddAdded);
    EXPECT_EQ(announced, std::vector<std::string>{kWorldCloud});
    EXPECT_EQ(add(), SADeviceAddStop);
    EXPECT_EQ(hudText(), localized("device_has_added"));

    helper->deviceSn = kWorldOffline;
    helper->validateCode = "ZXCVBN";
    // The last refusal's text has to be gone first, or the check for an empty HUD below would read
    // it.
    STProgressHUD::dismiss();
    loop->advance(3);
    EXPECT_EQ(add(), SADeviceAddStop);
    EXPECT_EQ(hudText(), "");  // 3004: no message
    // The observer's block holds a reference to the local vector, so it must be removed before
    // that vector goes out of scope.
    NSNotificationCenter::defaultCenter()->removeObserver(token);
}

TEST_F(SADeviceAddHelperTest, TheAddCodesTexts) {
    // Each code is given the same service text, which shows who decides: the listed codes ignore
    // it, 3004 stays silent in spite of it, and only the unlisted 4711 passes it on.
    const struct {
        long code;
        std::string text;
    } cases[] = {
        {1001, localized("message_code_1001")}, {3001, localized("device_has_added")},
        {3002, localized("device_has_binded")}, {3048, localized("device_binded_byother")},
        {3003, localized("device_not_exits")},  {3004, ""},
        {3005, localized("device_code_error")}, {3053, SAVideoTool::getServeceDetailCode(PlistValue(3053))},
        {4711, "the service's own words"},
    };
    for (const auto& one : cases) EXPECT_EQ(SADeviceAddHelper::addMessage(one.code, "the service's own words"), one.text) << one.code;
}

TEST_F(SADeviceAddHelperTest, TheRequestLogOfAnAddHoldsNoPassword) {
    // Switches the request log on for this add only; it is set back to false right after, before
    // the files are read.
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    helper->deviceSn = kWorldCamera;
    // With this protocol the add body includes devicePassword, so there is a password that the log
    // could reveal.
    helper->accessProtocol = "ROROZEDA2";
    helper->setDevicePassword(kWorldCameraPassword);
    EXPECT_EQ(add(), SADeviceAddAdded);
    NSUserDefaults::standardUserDefaults()->setBool(false, "accountCenterLOG");
    std::string logged;
    const std::filesystem::path root = lvPathDocument() + "/RequestManageLOG";
    // Stops the case here when no log was written, since the directory iterator below throws on a
    // missing folder.
    ASSERT_TRUE(std::filesystem::exists(root));
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file()) {
            std::ifstream file(entry.path());
            std::stringstream text;
            text << file.rdbuf();
            logged += text.str();
        }
    // Finding the serial proves that the add was logged. Without this, an empty log would also
    // pass the password check that follows.
    EXPECT_NE(logged.find(kWorldCamera), std::string::npos);
    EXPECT_EQ(logged.find(kWorldCameraPassword), std::string::npos);
}

TEST_F(SADeviceAddHelperTest, ATransportFailureStops) {
    ForcedReply dropped;
    dropped.path = "/v1/udms/device/add";
    // The request gets no reply at all, so there is no code to look up. The helper must still call
    // back with Stop; if it stayed silent, add would time out and fail.
    dropped.drop = true;
    dropped.times = -1;
    cloud->force(dropped);
    helper->deviceSn = kWorldCamera;
    helper->accessProtocol = "ROROZEDA2";
    EXPECT_EQ(add(), SADeviceAddStop);
    cloud->reset();
}

}  // namespace
}  // namespace NimbravaTest
