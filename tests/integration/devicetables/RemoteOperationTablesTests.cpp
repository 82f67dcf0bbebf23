// Remote operation through the application's own request tables against the local cloud service: the owner's
// offer list and code request and the installer's accept and list (`SAMineModuleRequest`), then every call of
// the installer's preview (realtime, talk, pan-tilt, talk gain, transparent commands, flip) on a granted
// camera and recorder channel; each member the pages read checked by name and type, the bodies the service
// heard, and the same calls refused once the grant ends.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ReplyShapes.h"
#include "TablesTestSupport.h"
#include "Foundation/NSJSONSerialization.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/requests/SAMineModuleRequest.h"
#include "network/requests/SAVideoRequest.h"
#include "support/TestSupport.h"

// A named namespace: in a unity batch the other files' helpers stand beside these.
namespace remote_tables {

using NimbravaTest::Answers;
using Operation = std::function<void(const NSDictionary&, SARequestSuccess, SARequestFail)>;

// The demo account's cloud camera and sixteen-channel recorder, offered to the installer.
const std::string kCamera = "NBV300000003";
const std::string kRecorder = "NBV400000004";
const std::string kInstaller = "remote-tables@nimbrava.local";
const std::string kInstallerPassword = "remote-tables-7";

using NimbravaTest::expectShape;

// Signed in as the owner (the demo account); the installer's account is there to switch to.
class RemoteOperationTablesTest : public NimbravaTest::ServiceTablesTest {
protected:
    void SetUp() override {
        ServiceTablesTest::SetUp();
        cloud.setAccount(kInstaller, kInstallerPassword);
    }
    void signInInstaller() { signInWithPassword(kInstaller, kInstallerPassword, cloud.clientId(), cloud.tenantId()); }
};

struct Call {
    std::string name;
    Operation operation;
    NSDictionary parame;
    std::string path;
    NSDictionary shape;  // of the reply's "data" (its first entry for the realtime lists), by example
    bool list = false;
};

TEST_F(RemoteOperationTablesTest, TheFourRemoteCallsAndEveryPreviewCallAnswerTheInstallerWithTheMembersThePagesRead) {
    using M = SAMineModuleRequest;
    const PlistValue offered = send(M::getSupportRemoteListWithParam, {});
    ASSERT_TRUE(offered["data"]["deviceList"].isArray());
    bool listsCamera = false;
    for (const auto& device : offered["data"]["deviceList"].arrayValue()) {
        expectShape(device, NSDictionary{{"deviceId", "SN"}, {"deviceName", "name"}});
        listsCamera = listsCamera || device["deviceId"].stringValue() == kCamera;
    }
    EXPECT_TRUE(listsCamera);
    const NSDictionary request{{"deviceList", NSArray{NSDictionary{{"deviceId", kCamera}}, NSDictionary{{"deviceId", kRecorder}}}}};
    const PlistValue code = send(M::applyRemoteOperationWithParam, request)["data"];
    expectShape(code, NSDictionary{{"operationCode", "123456"}, {"expiredTime", "2026-12-21 08:00:00"}});
    EXPECT_EQ(code["operationCode"].stringValue().size(), 6u);
    EXPECT_EQ(lastBody("/v1/udms/enterprise/request_remote_operations"), PlistValue(request));

    signInInstaller();
    const NSDictionary accept{{"operationCode", code["operationCode"].stringValue()}};
    send(M::acceptRemoteOperationWithParam, accept);
    EXPECT_EQ(lastBody("/v1/udms/enterprise/accept_remote_operations"), PlistValue(accept));
    send(M::acceptRemoteOperationWithParam, accept, 3059);
    send(M::acceptRemoteOperationWithParam, NSDictionary{{"operationCode", "00000a"}}, 1001);

    const PlistValue granted = send(M::getSupportRemoteListForContractorsWithParam, {})["data"];
    ASSERT_TRUE(granted["deviceList"].isArray());
    ASSERT_EQ(granted["deviceList"].count(), 2u);
    PlistValue recorder;
    for (const auto& device : granted["deviceList"].arrayValue()) {
        expectShape(device, NSDictionary{{"deviceSn", "SN"},
                                         {"deviceName", "name"},
                                         {"accessProtocol", "PUBLICCLOUD"},
                                         {"deviceUser", "admin"},
                                         {"devicePwd", "login"},
                                         {"deviceType", "NVR"},
                                         {"ability", NSArray{}},
                                         {"channelList", NSArray{}}});
        for (const auto& channel : device["channelList"].arrayValue())
            expectShape(channel, NSDictionary{{"channelId", "0"}, {"channelName", "name"}, {"channelAbility", NSArray{}}});
        if (device["deviceSn"].stringValue() == kRecorder) recorder = device;
    }
    ASSERT_EQ(recorder["channelList"].count(), 16u);
    EXPECT_EQ(recorder["deviceType"].stringValue(), "NVR");
    // The installer never learns the owner's stream password.
    EXPECT_NE(recorder["devicePwd"].stringValue(), cloud.demoDevicePassword(kRecorder));

    const NSDictionary camera{{"deviceSn", kCamera}, {"channelId", "0"}};
    const NSDictionary channel{{"deviceSn", kRecorder}, {"channelId", 5}};
    const auto with = [](NSDictionary parame, const NSDictionary& more) {
        parame.insert(more.begin(), more.end());
        return parame;
    };
    const NSDictionary connect{{"code", 1000},     {"ip", "127.0.0.1"},     {"port", 1},
                               {"user", "admin"}, {"password", "login"}, {"protocol", "PUBLICCLOUD"}};
    const std::vector<Call> calls{
        {"live address", SAVideoRequest::getDeviceRealtimeWithParame,
         NSDictionary{{"deviceChannels", NSArray{with(camera, {{"streamId", 1}})}}}, "/v1/udms/device/media/get_realtime_url",
         connect, true},
        {"recorder channel address", SAVideoRequest::getCloudDeviceRealtimeWithParame,
         NSDictionary{{"deviceChannels", NSArray{channel}}}, "/v1/udms/device/media/get_qmv_realtime_url", connect, true},
        {"talk address", SAVideoRequest::getDeviceVoiceWithParame, camera, "/v1/udms/device/media/get_voice_url",
         NSDictionary{{"ip", "127.0.0.1"}, {"port", 1}, {"password", "login"}}},
        {"talk gain", SAVideoRequest::deviceVoiceStrengthWithParame, NSDictionary{{"deviceId", kCamera}},
         "/v1/udms/device/media/get_voice_strength", NSDictionary{{"status", false}, {"strength", 80}}},
        {"pan-tilt token", SAVideoRequest::getControlTokenWithParame, camera, "/v1/udms/ptz/get_control_token",
         NSDictionary{{"controlToken", "token"}, {"expireTime", 60}}},
        {"pan-tilt release", SAVideoRequest::getReleaseControlTokenWithParame, camera, "/v1/udms/ptz/release_control_token", {}},
        {"hardware info", SAHomeModuleRequest::deviceSendCmdWithParame,
         with(camera, {{"data", R"({"method":"dev_get_hwinfo","param":{}})"}}), "/v1/udms/trans_cmd", {}},
        {"flip read", SAHomeModuleRequest::getScreenOverturnWithParame, camera, "/v1/udms/device/get_screen_overturn",
         NSDictionary{{"overTurn", false}, {"rotation", false}}},
        {"flip write", SAHomeModuleRequest::setScreenOverturnWithParame, with(camera, {{"overTurn", true}, {"rotation", true}}),
         "/v1/udms/device/control_screen_overturn", {}},
    };
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        const PlistValue data = send(call.operation, call.parame)["data"];
        if (call.list) {
            ASSERT_TRUE(data.isArray() && data.count() == 1u) << data.description();
            expectShape(data[0], call.shape);
            EXPECT_EQ(data[0]["code"].integerValue(), 1000);
            // The grant's login, as the list gave it, on the service's device port.
            EXPECT_EQ(data[0]["port"].integerValue(), cloud.devicePort());
        } else {
            expectShape(data, call.shape);
        }
        EXPECT_EQ(lastBody(call.path), PlistValue(call.parame));
    }
    // The command's answer comes as the device's own text.
    const PlistValue info = send(SAHomeModuleRequest::deviceSendCmdWithParame, calls[6].parame)["data"];
    ASSERT_TRUE(info.isString());
    const PlistValue answer = NSJSONSerialization::JSONObjectWithData(info.stringValue());
    EXPECT_EQ(answer["method"].stringValue(), "dev_get_hwinfo");
    EXPECT_EQ(answer["error"]["errorcode"].integerValue(), 0);
    const PlistValue flip = send(SAHomeModuleRequest::getScreenOverturnWithParame, camera)["data"];
    EXPECT_TRUE(flip["overTurn"].boolValue());
    EXPECT_TRUE(flip["rotation"].boolValue());
    const PlistValue live = send(SAVideoRequest::getDeviceRealtimeWithParame, calls[0].parame)["data"];
    EXPECT_EQ(live[0]["password"].stringValue(),
              send(M::getSupportRemoteListForContractorsWithParam, {})["data"]["deviceList"][0]["devicePwd"].stringValue());

    // The head of the recorder's channel: a token, a move and a stop with it, the release.
    const std::string token = send(SAVideoRequest::getControlTokenWithParame, channel)["data"]["controlToken"].stringValue();
    ASSERT_FALSE(token.empty());
    const NSDictionary start = with(channel, {{"controlToken", token}, {"panLeft", 1}, {"tiltUp", 0}});
    send(SAVideoRequest::getStartControlMoveWithParame, start);
    EXPECT_EQ(lastBody("/v1/udms/ptz/control_move_start"), PlistValue(start));
    send(SAVideoRequest::getStopControlMoveWithParame, with(channel, {{"controlToken", token}}));
    send(SAVideoRequest::getReleaseControlTokenWithParame, channel);

    // Once the grant ends every call is refused (the realtime lists in their entries) and the list is empty.
    cloud.expireRemoteCode(code["operationCode"].stringValue());
    EXPECT_EQ(send(M::getSupportRemoteListForContractorsWithParam, {})["data"]["deviceList"].count(), 0u);
    send(SAVideoRequest::getStartControlMoveWithParame, start, 3007);
    for (const auto& call : calls) {
        SCOPED_TRACE(call.name);
        if (call.list) {
            EXPECT_EQ(send(call.operation, call.parame)["data"][0]["code"].integerValue(), 3007);
        } else {
            send(call.operation, call.parame, 3007);
        }
    }
}

// The faults the pages meet on each remote call: every refusal the pages tell apart, and a malformed "data".
TEST_F(RemoteOperationTablesTest, EachRemoteCallCarriesItsScriptedRefusalsAndForcedFaultsToTheCaller) {
    using M = SAMineModuleRequest;
    const NSDictionary request{{"deviceList", NSArray{NSDictionary{{"deviceId", kCamera}}}}};
    for (const long refusal : {1001L, 1004L, 3007L}) {
        cloud.scriptRemoteRefusal("request_remote_operations", refusal);
        send(M::applyRemoteOperationWithParam, request, refusal);
    }
    const std::string code = send(M::applyRemoteOperationWithParam, request)["data"]["operationCode"].stringValue();
    signInInstaller();
    for (const long refusal : {1001L, 1004L, 3058L, 3059L}) {
        cloud.scriptRemoteRefusal("accept_remote_operations", refusal);
        send(M::acceptRemoteOperationWithParam, NSDictionary{{"operationCode", code}}, refusal);
    }
    // The scripted refusals spent nothing: the code still grants.
    send(M::acceptRemoteOperationWithParam, NSDictionary{{"operationCode", code}});
    // A list whose "data" is no object reaches the caller as it came (the page then empties its list).
    cloud.force({"/v1/udms/enterprise/remote_operations_list", std::nullopt, false, 0, std::string(R"({"code":1000,"data":[]})")});
    Answers answers;
    M::getSupportRemoteListForContractorsWithParam({}, answers.success(), answers.fail());
    ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
    EXPECT_EQ(answers.failures, 0) << answers.error.localizedDescription();
    EXPECT_EQ(answers.reply["code"].integerValue(), 1000);
    EXPECT_TRUE(answers.reply["data"].isArray()) << answers.reply.description();
    // A dropped connection and an HTTP error reach the caller as failures.
    for (const NimbravaTest::ForcedReply& fault : {NimbravaTest::ForcedReply{"/v1/udms/enterprise/accept_remote_operations", std::nullopt, false, 0, std::nullopt, 0, true},
                                                   NimbravaTest::ForcedReply{"/v1/udms/enterprise/request_remote_operations", std::nullopt, false, 500}}) {
        cloud.force(fault);
        Answers failed;
        const bool accepting = fault.path.ends_with("accept_remote_operations");
        (accepting ? M::acceptRemoteOperationWithParam : M::applyRemoteOperationWithParam)(
            accepting ? NSDictionary{{"operationCode", code}} : request, failed.success(), failed.fail());
        ASSERT_TRUE(waitFor([&] { return failed.answered() == 1; }, 20));
        EXPECT_EQ(failed.failures, 1) << fault.path << " " << failed.reply.description();
    }
    cloud.scriptRemoteRefusal("remote_operations_list", 1004);
    send(M::getSupportRemoteListForContractorsWithParam, {}, 1004);
    EXPECT_EQ(send(M::getSupportRemoteListForContractorsWithParam, {})["data"]["deviceList"].count(), 1u);
}

}  // namespace remote_tables
