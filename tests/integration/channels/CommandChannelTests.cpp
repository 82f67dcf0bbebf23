// The device command channels against the local cloud service over HTTPS: the envelopes the relay receives for
// second-generation devices and what it answers for each kind of device and fault, the transparent path's bodies
// and code mapping for cloud devices, settings written through either channel and read back (after a restart of
// the service too), the hardware-information query, the relay address rules and the masked request log.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Foundation/NSBundle.h"
#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSPathUtilities.h"
#include "Foundation/NSThread.h"
#include "Foundation/NSURLError.h"
#include "Foundation/NSUserDefaults.h"
#include "Network/AFHTTPSessionManager.h"
#include "QZSPlayerSDK/QZSPlayerSDK.h"
#include "app/network/road/ServiceClientTestSupport.h"
#include "common/categories/NSDate+Extension.h"
#include "common/tools/XQFastMethod.h"
#include "home/SAChannelModel.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondTransmissionBaseResponseModel.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/devicelink/SAVideoView.h"
#include "network/requests/SALoginModuleRequest.h"
#include "support/LocalCloud.h"
#include "support/TestSupport.h"

namespace {

using NimbravaTest::Answers;
using NimbravaTest::LocalCloud;

// The value holds a slash and a double quote, two characters a JSON writer may put a backslash
// before. A password sent through the nested JSON of an envelope therefore has to survive escaping
// and reading back, which a plain word would not show.
const std::string kPassword = "Dev-Secret-9a/\"x";
const std::string kSecondCamera = "CHN2CAM00001";
const std::string kSecondRecorder = "CHN2NVR00001";
const std::string kHotspotCamera = "CHN2HOT00001";
const std::string kHotspotIp = "10.10.0.71";
const std::string kCloudCamera = "CHNCLD000001";
const std::string kFirstCamera = "CHN1CAM00001";

// Everything one command's blocks heard, and on which thread.
struct Heard : Answers {
    // Sticky: once one callback has run off the main thread the flag stays true, whichever block
    // it was and however many follow.
    bool offMain = false;
    // The returned block captures this Heard by address, so the object must stay alive and in
    // place until the command has answered. The thread is noted before the inner block records the
    // reply, so a test that sees answered() reach 1 can already rely on offMain.
    SARequestSuccess success() {
        auto inner = Answers::success();
        return [this, inner](const std::shared_ptr<NSURLSessionDataTask>& task, const PlistValue& reply) {
            offMain = offMain || !NSThread::isMainThread();
            inner(task, reply);
        };
    }
    SARequestFail fail() {
        auto inner = Answers::fail();
        return [this, inner](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& error) {
            offMain = offMain || !NSThread::isMainThread();
            inner(task, error);
        };
    }
    // Reads the device's own answer out of the relay's reply. The relay's code and the device's
    // errorcode are separate: a reply with code 1000 can carry a device answer with errorcode
    // 1004.
    PlistValue answer() const { return SASecondTransmission::deviceAnswer(reply); }
};

// More than one channel makes the device an NVR, otherwise it is an IPC: the recorder registered
// with 4 channels is the NVR of this suite. The ip stays empty unless a test needs the device to
// be found by address.
NimbravaTest::SimulatedDevice device(const std::string& serial, const std::string& protocol, int channels = 1,
                                     const std::string& ip = {}) {
    NimbravaTest::SimulatedDevice simulated;
    simulated.serial = serial;
    simulated.password = kPassword;
    simulated.name = "Channel test " + serial;
    simulated.accessProtocol = protocol;
    simulated.deviceType = channels > 1 ? "NVR" : "IPC";
    simulated.channels = channels;
    simulated.ip = ip;
    return simulated;
}

// The model says ROROZEDA2 whatever serial it is given. A test can thus send a relay command for a
// first-generation or cloud device and see the service's refusal, 3004, for a device that is
// registered under another protocol. The address, port and hotspot flag keep their defaults until
// the test sets them.
std::shared_ptr<SAChannelModel> channelModel(const std::string& serial, const std::string& password = kPassword) {
    auto model = NSNew<SAChannelModel>();
    model->deviceSn = serial;
    model->devicePwd = password;
    model->channelId = "0";
    model->accessProtocol = "ROROZEDA2";
    return model;
}

// Leaving param out still puts an empty dictionary under "param", so the command sent has the
// member with no content rather than no member at all.
NSDictionary command(const std::string& method, NSDictionary param = {}) {
    return NSDictionary{{"method", method}, {"param", param}};
}

// A forced reply of the service for the path: this body, a delay or a dropped connection.
NimbravaTest::ForcedReply forcedBody(const std::string& path, const std::string& body) {
    NimbravaTest::ForcedReply reply;
    reply.path = path;
    reply.body = body;
    return reply;
}
// The delay is in milliseconds. It keeps a command in flight long enough for a test to act on it,
// such as cancelling it before the reply is sent.
NimbravaTest::ForcedReply forcedDelay(const std::string& path, int delayMs) {
    NimbravaTest::ForcedReply reply;
    reply.path = path;
    reply.delayMs = delayMs;
    return reply;
}
NimbravaTest::ForcedReply forcedDrop(const std::string& path) {
    NimbravaTest::ForcedReply reply;
    reply.path = path;
    reply.drop = true;
    // The client sends once more on a new connection when a kept one dies under it.
    reply.times = 3;
    return reply;
}
NimbravaTest::DeviceFaults offlineFault() {
    NimbravaTest::DeviceFaults faults;
    faults.offline = true;
    return faults;
}
NimbravaTest::DeviceFaults wrongPasswordFault() {
    NimbravaTest::DeviceFaults faults;
    faults.wrongPassword = true;
    return faults;
}
// The device stays reachable but gives no answer, which the relay reports as 1003, unlike the 3004
// it gives for an offline device.
NimbravaTest::DeviceFaults silentFault() {
    NimbravaTest::DeviceFaults faults;
    faults.timeout = true;
    return faults;
}

// A file that cannot be opened gives an empty string and no error, so a caller that searches the
// text for something absent must first check that it is not empty.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The service clients and the relay client on one local cloud instance.
class ChannelTest : public NimbravaTest::ServiceClientTest {
public:
    // Made before any test's temporary home, so that its folder (its CA file) outlives every test.
    static void SetUpTestSuite() {
        _shared = new LocalCloud();
        _shared->addDevice(device(kSecondCamera, "ROROZEDA2"));
        _shared->addDevice(device(kSecondRecorder, "ROROZEDA2", 4));
        _shared->addDevice(device(kHotspotCamera, "ROROZEDA2", 1, kHotspotIp));
        // The cloud camera and the first-generation camera are registered like the rest, so a
        // relay refusal for either cannot come from an unknown serial.
        _shared->addDevice(device(kCloudCamera, "PUBLICCLOUD"));
        _shared->addDevice(device(kFirstCamera, "REDERIRE1"));
    }
    static void TearDownTestSuite() {
        delete _shared;
        _shared = nullptr;
    }

protected:
    void SetUp() override {
        ServiceClientTest::SetUp();
        // The address is read before useCloud() overwrites it in the player SDK, which is a shared
        // instance and would carry this test's relay into later ones.
        _savedRelay = sdk->QZSPlayerGetUrl().value_or("");
        sdk->initPlayerSDK(1, "");
        useCloud(sharedCloud());
    }
    void TearDown() override {
        // The order matters: the commands are cancelled first, the loop then runs until the
        // session has no tasks left, and only then is the manager taken down. Otherwise callbacks
        // of this test could still be on their way while the next one sets up.
        SASecondTransmission::cancelRequest();
        loop->runUntil([] { return SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 10);
        SASecondTransmission::sharedManager()->destory();
        // An empty saved address is not put back as it was. A local default takes its place, since
        // an empty relay address makes commands fail.
        sdk->setRelayURL(_savedRelay.empty() ? "https://localhost:47443/relay" : _savedRelay);
        ServiceClientTest::TearDown();
    }

    // The suite's instance, with the devices the tests address.
    static LocalCloud& sharedCloud() { return *_shared; }
    // Turns the service clients and the relay client to one cloud. The cloud's reset() drops the
    // recorded requests but keeps devices and settings, which the restart test relies on. The
    // relay manager is taken down after the new address is set, so its next use starts afresh, and
    // a new sign-in is required because the old one belonged to the previous cloud.
    void useCloud(LocalCloud& cloud) {
        _cloud = &cloud;
        cloud.reset();
        pointAt(cloud.baseURL(), cloud.caFile(), cloud.realm(), cloud.tenantId(), cloud.clientId());
        sdk->setRelayURL(cloud.baseURL() + "/relay");
        SASecondTransmission::sharedManager()->destory();
        _signedIn = false;
    }
    LocalCloud& cloud() { return *_cloud; }

    void signIn() {
        // One sign-in serves the whole test until useCloud() changes the cloud. The flag is set
        // only after the token has been saved, so a failed attempt is repeated by the next call.
        if (_signedIn) return;
        Answers answers;
        SALoginModuleRequest::userLoginWithParame({{"account", cloud().demoAccount()},
                                                   {"password", cloud().demoPassword()},
                                                   {"grantType", "PASSWORD"},
                                                   {"clientID", cloud().clientId()},
                                                   {"attributes", NSDictionary{{"tenantId", cloud().tenantId()}}}},
                                                  answers.success(), answers.fail());
        // A failed ASSERT returns from signIn() only. The test that called it goes on, without a
        // saved token.
        ASSERT_TRUE(waitFor([&] { return answers.answered() == 1; }, 20));
        ASSERT_EQ(answers.reply["code"].integerValue(), 1000)
            << answers.reply.description() << answers.error.domain << " " << answers.error.code << " "
            << answers.error.localizedDescription();
        NSDictionary record = answers.reply["data"].dictionaryValue();
        // The current time is added to the service's record before it is saved, so the stored
        // token carries the moment of sign-in.
        record["dateStr"] = NSDateExtension::stringWithFormat(NSDate::date(), "yyyyMMdd HH:mm:ss");
        SAUserInfo::saveToken(record);
        _signedIn = true;
    }

    // One relay command and what its blocks heard.
    void relay(const std::shared_ptr<SAChannelModel>& model, const NSDictionary& parame, Heard& heard) {
        // Either outcome is accepted here, success or failure, and the caller checks which one it
        // wanted. What this helper enforces is one answer, on the main thread.
        SASecondVideoTRequest::secondSendDataWithModel(model, parame, heard.success(), heard.fail());
        ASSERT_TRUE(waitFor([&] { return heard.answered() == 1; }, 20));
        // Running the loop until it is idle gives a second callback the chance to arrive. The
        // check after it would then see 2 answers instead of 1.
        loop->runUntilIdle();
        EXPECT_EQ(heard.answered(), 1);
        EXPECT_FALSE(heard.offMain);
    }
    // The device's answer to a relay command that must be delivered.
    PlistValue relayAnswer(const std::shared_ptr<SAChannelModel>& model, const NSDictionary& parame) {
        // Delivered means only that the relay passed the command on: a device that refuses the
        // password still passes both checks and returns its errorcode 1004. The checks are EXPECT
        // because gtest's ASSERT macros need a function returning void.
        Heard heard;
        relay(model, parame, heard);
        EXPECT_EQ(heard.successes, 1) << heard.error.localizedDescription();
        EXPECT_EQ(heard.reply["code"].integerValue(), 1000) << heard.reply.description();
        return heard.answer();
    }
    // One transparent command, its reply mapped as the pages map it.
    std::shared_ptr<SABaseModel> transparent(
        void (*operation)(const NSDictionary&, SARequestSuccess, SARequestFail), const NSDictionary& parame) {
        // The operation is a plain function pointer, so the tests can list request methods in a
        // table. The raw reply must reach the success block even when the device refused, because
        // changeBaseModel() is what turns the device's answer into the code the tests compare.
        signIn();
        Heard heard;
        operation(parame, heard.success(), heard.fail());
        EXPECT_TRUE(waitFor([&] { return heard.answered() == 1; }, 20));
        EXPECT_EQ(heard.successes, 1) << heard.error.localizedDescription();
        EXPECT_FALSE(heard.offMain);
        auto model = mj_objectWithKeyValues<SABaseModel>(heard.reply);
        // A reply that gives no model becomes an empty SABaseModel, so callers can read code()
        // without a null check and fail on the value instead of crashing.
        return model ? SADeviceSendCmdRequest::changeBaseModel(model) : NSNew<SABaseModel>();
    }
    // The bodies the service received for the path since the last reset.
    std::vector<PlistValue> bodiesFor(const std::string& path) {
        // The recorded requests are filtered by exact path and kept in the order the service lists
        // them, so a sign-in does not count towards a command's path.
        std::vector<PlistValue> bodies;
        PlistValue all = cloud().requests();
        for (size_t i = 0; i < all.count(); ++i)
            if (all[i]["path"].stringValue() == path) bodies.push_back(all[i]["body"]);
        return bodies;
    }
    // A device of the test's own, so that faults never reach another test.
    std::string ownDevice(const std::string& prefix, const std::string& protocol) {
        // The serial is the prefix plus the running test's name, cut to 40 characters. In
        // TheRelayAnswersForEachKindOfDeviceAndFault the prefix "W" and the 42-letter name make
        // 43, of which 40 stay. The prefix stands in front so that the cut cannot remove it; two
        // devices in one test need different prefixes, as "W", "O" and "T" there.
        std::string serial = prefix + testing::UnitTest::GetInstance()->current_test_info()->name();
        serial = serial.substr(0, 40);
        cloud().addDevice(device(serial, protocol));
        return serial;
    }

    std::shared_ptr<QZSPlayerSDK> sdk = QZSPlayerSDK::shareInstanceSDK();
    // A member is built before SetUp() runs and destroyed after TearDown() has ended, so the
    // temporary home covers both.
    NimbravaTest::ScopedTemporaryHome home;

private:
    static LocalCloud* _shared;
    // Points at a cloud owned elsewhere. A test with a cloud of its own must call useCloud() with
    // the shared one before its cloud's address is used again.
    LocalCloud* _cloud = nullptr;
    bool _signedIn = false;
    std::string _savedRelay;
};

LocalCloud* ChannelTest::_shared = nullptr;

// ---- The relay ----

TEST_F(ChannelTest, TheRelayReceivesTheEnvelopeOfEachWayOfReachingADevice) {
    struct Case {
        const char* name;
        std::string serial, ip, port;
        bool apwifi;
        std::vector<std::string> present, absent;
    };
    // An address adds ip and port, and the hotspot flag takes the serial away. In the last row the
    // port is set but the ip is empty, and then neither may be sent: a port alone reaches nothing.
    const Case cases[] = {
        {"serial with an address", kSecondCamera, "192.168.1.64", "18320", false, {"ip", "port", "sn"}, {}},
        {"the camera's own hotspot", kHotspotCamera, kHotspotIp, "18320", true, {"ip", "port"}, {"sn"}},
        {"serial only", kSecondCamera, "", "18320", false, {"sn"}, {"ip", "port"}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Clears the requests of the previous row, so that exactly one recorded envelope can be
        // expected below.
        cloud().reset();
        auto model = channelModel(item.serial);
        model->deviceIp = item.ip;
        model->devicePort = item.port;
        model->isApwifi = item.apwifi;
        const NSDictionary query = command("dev_get_hwinfo");
        PlistValue answer = relayAnswer(model, query);
        EXPECT_EQ(answer["method"].stringValue(), "dev_get_hwinfo");
        EXPECT_EQ(answer["error"]["errorcode"].integerValue(), 0) << answer.description();
        // The serial in the answer shows which device was reached. In the hotspot row no serial is
        // sent, so the service can only have matched the camera by its address.
        EXPECT_EQ(answer["result"]["SerialNumber"].stringValue(), item.serial);

        const auto bodies = bodiesFor("/relay");
        ASSERT_EQ(bodies.size(), 1u);
        const PlistValue& envelope = bodies[0];
        for (const auto& member : item.present) EXPECT_TRUE(envelope.contains(member)) << member;
        for (const auto& member : item.absent) EXPECT_FALSE(envelope.contains(member)) << member;
        // The port's type differs by route: it is a string in the ordinary envelope, but not in
        // the hotspot one. The serial-only envelope has no port and skips the check.
        if (envelope.contains("port")) {
            EXPECT_EQ(envelope["port"].isString(), !item.apwifi);
        }
        EXPECT_EQ(envelope["protocol"].stringValue(), "ROROZEDA2");
        EXPECT_EQ(envelope["user"].stringValue(), "admin");
        EXPECT_EQ(envelope["password"].stringValue(), kPassword);
        // The command travels as JSON text inside the JSON envelope. It is parsed before the
        // comparison, so the order of members and the spacing do not matter.
        EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(std::string_view(envelope["data"].stringValue())),
                  PlistValue(query));
    }
}

TEST_F(ChannelTest, TheRelayAnswersForEachKindOfDeviceAndFault) {
    struct Case {
        const char* name;
        // A function rather than a finished model, so that the rows with faults register their
        // device and set its fault only when their turn comes.
        std::function<std::shared_ptr<SAChannelModel>()> model;
        NSDictionary parame;
        long relayCode;            // the relay's own code
        long long errorcode;       // the device's, when the relay delivered
        std::string errorText;     // what the device's code reads as through the answer model
    };
    // Registers a device of this test's own with the fault and gives a model for it, leaving the
    // shared cameras without faults for the other rows.
    const auto faulty = [this](const char* prefix, NimbravaTest::DeviceFaults faults) {
        const std::string serial = ownDevice(prefix, "ROROZEDA2");
        cloud().setDeviceFaults(serial, faults);
        return channelModel(serial);
    };
    // The answer model reads the device's errorcode 0 as "1000" and passes other codes through as
    // text. The camera has a single channel, so channelid 3 gives 32602, as does a string where
    // param should be a dictionary. An unknown method gives the negative -32601. In the 3004 and
    // 1003 rows the relay had no device answer to pass on, so the last two columns are not read.
    const Case cases[] = {
        {"a known command", [] { return channelModel(kSecondCamera); }, command("ao_get_param"), 1000, 0, "1000"},
        {"an unknown command", [] { return channelModel(kSecondCamera); }, command("dev_fly"), 1000, -32601, "-32601"},
        {"a wrong password", [] { return channelModel(kSecondCamera, "wrong"); }, command("ao_get_param"), 1000, 1004,
         "1004"},
        {"a channel the device lacks", [] { return channelModel(kSecondCamera); },
         command("ao_get_param", {{"channelid", 3}}), 1000, 32602, "32602"},
        {"parameters of the wrong shape", [] { return channelModel(kSecondCamera); },
         NSDictionary{{"method", "ao_set_param"}, {"param", "loud"}}, 1000, 32602, "32602"},
        {"a scripted wrong password", [&] { return faulty("W", wrongPasswordFault()); }, command("ao_get_param"),
         1000, 1004, "1004"},
        {"an unknown device", [] { return channelModel("CHNNOSUCH0001"); }, command("ao_get_param"), 3004, 0, ""},
        {"a first-generation device", [] { return channelModel(kFirstCamera); }, command("ao_get_param"), 3004, 0, ""},
        {"a cloud device", [] { return channelModel(kCloudCamera); }, command("ao_get_param"), 3004, 0, ""},
        {"an offline device", [&] { return faulty("O", offlineFault()); }, command("ao_get_param"), 3004, 0, ""},
        {"a device that never answers", [&] { return faulty("T", silentFault()); }, command("ao_get_param"), 1003,
         0, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        Heard heard;
        relay(item.model(), item.parame, heard);
        // The relay's own refusals still reach the success block: the callers read its code.
        ASSERT_EQ(heard.successes, 1) << heard.error.localizedDescription();
        EXPECT_EQ(heard.reply["code"].integerValue(), item.relayCode) << heard.reply.description();
        // A refusal by the relay itself has no device answer: the data member must be missing, and
        // there is nothing further to compare.
        if (item.relayCode != 1000) {
            EXPECT_FALSE(heard.reply.contains("data"));
            continue;
        }
        EXPECT_EQ(heard.answer()["error"]["errorcode"].integerValue(), item.errorcode) << heard.reply.description();
        auto model = mj_objectWithKeyValues<SASecondTransmissionBaseResponseModel>(heard.reply["data"]);
        ASSERT_TRUE(model && model->error);
        EXPECT_EQ(model->error->errorcode(), item.errorText);
    }
    EXPECT_EQ(hudText(), "") << "a device's refusal is the caller's to show";
}

TEST_F(ChannelTest, ASettingSetThroughTheRelayIsReadBackPerChannel) {
    auto recorder = channelModel(kSecondRecorder);
    // The channel is written as the number 2 and read back as the string "2", so both forms must
    // lead to the same channel. Channel 1 must still give TWO_WAY, which shows that the setting
    // was not stored for the whole recorder.
    PlistValue set = relayAnswer(recorder, command("chat_set_param", {{"chartAttr", NSDictionary{{"chatMode", "ONE_WAY"}}},
                                                                      {"channelid", 2}}));
    EXPECT_EQ(set["error"]["errorcode"].integerValue(), 0) << set.description();
    PlistValue onTwo = relayAnswer(recorder, command("chat_get_param", {{"channelid", "2"}}));
    EXPECT_EQ(onTwo["result"]["chartAttr"]["chatMode"].stringValue(), "ONE_WAY") << onTwo.description();
    PlistValue onOne = relayAnswer(recorder, command("chat_get_param", {{"channelid", 1}}));
    EXPECT_EQ(onOne["result"]["chartAttr"]["chatMode"].stringValue(), "TWO_WAY") << "another channel keeps its own";
}

TEST_F(ChannelTest, APasswordChangedThroughTheRelayIsTheDevicesLoginFromThen) {
    // The new password stays with the device, so a shared camera would refuse every later test
    // that logs in with the usual one.
    const std::string serial = ownDevice("P", "ROROZEDA2");
    const std::string newPassword = "New-Secret-7b";
    NSDictionary change{{"method", "account_modify_user"},
                        {"level", "Administrator"},
                        {"param", NSDictionary{{"name", "admin"}, {"passwd", newPassword},
                                               {"description", "This is Adiministrator"}}}};
    PlistValue changed = relayAnswer(channelModel(serial), change);
    EXPECT_EQ(changed["error"]["errorcode"].integerValue(), 0) << changed.description();
    // The same query is sent twice and only the login differs: the old password now gets 1004 and
    // the new one 0. The change itself was still sent with the old password.
    EXPECT_EQ(relayAnswer(channelModel(serial), command("account_get_users"))["error"]["errorcode"].integerValue(), 1004);
    EXPECT_EQ(relayAnswer(channelModel(serial, newPassword), command("account_get_users"))["error"]["errorcode"]
                  .integerValue(),
              0);
}

// ---- The transparent path ----

TEST_F(ChannelTest, TheTransparentPathPostsTheCommandAsOneLineBesideTheCallersMembers) {
    // These members must arrive unchanged beside the command. The end of the loop compares what is
    // left of the body with them.
    const NSDictionary where{{"deviceSn", kCloudCamera}, {"channelId", "0"}};
    NSDictionary withParam = where;
    withParam["param"] = NSDictionary{};
    struct Case {
        const char* name;
        void (*operation)(const NSDictionary&, SARequestSuccess, SARequestFail);
        NSDictionary parame;
        PlistValue command;
        // Whether the caller's own param is still in the posted body next to "data". This is
        // separate from the param inside the command text.
        bool keepsParam;
    };
    NSDictionary storageCaller = where;
    // A recognisable param of the caller. The storage query must drop it, while the hardware query
    // keeps it in the body but sends an empty param in its command.
    storageCaller["param"] = NSDictionary{{"ignored", 1}};
    const Case cases[] = {
        {"status light", SADeviceSendCmdRequest::deviceGetLedStatusWithParame, withParam,
         NSDictionary{{"method", "dev_get_indicatorled"}, {"param", NSDictionary{}}}, false},
        {"storage: no param in the command, the caller's dropped", SADeviceSendCmdRequest::getDeviceStorageWithParame,
         storageCaller, NSDictionary{{"method", "storage_get_info"}}, false},
        {"hardware information: the caller's param stays beside the command", SADeviceSendCmdRequest::deviceGetInfoWithParame,
         storageCaller, NSDictionary{{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}}, true},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        // Signing in before the reset keeps the login out of the recorded requests; transparent()
        // then finds the sign-in done. The reset does not end the session, so later rows go on
        // with the same token.
        signIn();
        cloud().reset();
        auto reply = transparent(item.operation, item.parame);
        EXPECT_EQ(reply->code(), 1000) << reply->data().description();
        EXPECT_TRUE(reply->data().isDictionary());
        const auto bodies = bodiesFor("/v1/udms/trans_cmd");
        ASSERT_EQ(bodies.size(), 1u);
        PlistValue body = bodies[0];
        const std::string data = body["data"].stringValue();
        // The command must be compact JSON: one line break in the text would fail this check even
        // though the JSON would still parse.
        EXPECT_EQ(data.find('\n'), std::string::npos) << data;
        EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(std::string_view(data)), item.command);
        EXPECT_EQ(body.contains("param"), item.keepsParam);
        // With data and param taken out, the rest must equal the caller's members exactly, so an
        // added or lost member shows. Erasing param does nothing in the rows where it was already
        // dropped.
        body.mutableDictionary().erase("data");
        body.mutableDictionary().erase("param");
        EXPECT_EQ(body, PlistValue(where));
    }
}

TEST_F(ChannelTest, TheTransparentPathMapsTheDevicesAnswerOntoTheReplyCode) {
    const std::string offline = ownDevice("O", "PUBLICCLOUD");
    cloud().setDeviceFaults(offline, offlineFault());
    struct Case {
        const char* name;
        void (*operation)(const NSDictionary&, SARequestSuccess, SARequestFail);
        NSDictionary parame;
        int64_t code;
    };
    // The numbers in the names are the codes before mapping, and the last column is what the pages
    // see: 3208 becomes 3004, 32602 becomes 1001 and the service's 3007 becomes 1004. The 32602
    // row gives the ssid as the number 5 to provoke the refusal.
    const Case cases[] = {
        {"answered", SADeviceSendCmdRequest::deviceGetSoundWithParame,
         {{"deviceSn", kCloudCamera}, {"channelId", "0"}, {"param", NSDictionary{}}}, 1000},
        {"an offline device (3208)", SADeviceSendCmdRequest::deviceGetSoundWithParame,
         {{"deviceSn", offline}, {"channelId", "0"}, {"param", NSDictionary{}}}, 3004},
        {"a device the service does not relay to (3208)", SADeviceSendCmdRequest::deviceGetSoundWithParame,
         {{"deviceSn", kFirstCamera}, {"channelId", "0"}, {"param", NSDictionary{}}}, 3004},
        {"parameters the device cannot take (32602)", SADeviceSendCmdRequest::deviceChangeWifiConfigWithParame,
         {{"deviceSn", kCloudCamera}, {"channelId", "0"}, {"param", NSDictionary{{"ssid", 5}}}}, 1001},
        {"a device of another account (service 3007)", SADeviceSendCmdRequest::deviceGetSoundWithParame,
         {{"deviceSn", "CHNNOSUCH0001"}, {"channelId", "0"}, {"param", NSDictionary{}}}, 1004},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        EXPECT_EQ(transparent(item.operation, item.parame)->code(), item.code);
    }
}

TEST_F(ChannelTest, ATransparentAnswerThatDoesNotReadIsAFailure) {
    const NSDictionary parame{{"deviceSn", kCloudCamera}, {"channelId", "0"}, {"param", NSDictionary{}}};
    // Each body reports 1000 on the outside and is wrong inside: data that is broken JSON text,
    // data that is an object instead of text, and an errorcode that is not a number. The mapping
    // must not let the outer 1000 stand, and gives 1004.
    for (const char* body : {R"({"code":1000,"data":"{oops"})", R"({"code":1000,"data":{"result":{}}})",
                             R"({"code":1000,"data":"{\"error\":{\"errorcode\":\"none\"}}"})"}) {
        SCOPED_TRACE(body);
        signIn();
        cloud().force(forcedBody("/v1/udms/trans_cmd", body));
        EXPECT_EQ(transparent(SADeviceSendCmdRequest::deviceGetSoundWithParame, parame)->code(), 1004);
    }
}

TEST_F(ChannelTest, ASettingSetThroughTheTransparentPathIsReadBack) {
    const NSDictionary where{{"deviceSn", kCloudCamera}, {"channelId", "0"}};
    NSDictionary set = where;
    // The gain is written inside audioAttr but read back at the top level of the mapped data, so
    // the round trip also covers the unwrapping of the answer.
    set["param"] = NSDictionary{{"channelid", 0}, {"audioAttr", NSDictionary{{"aoGain", 20}}}};
    EXPECT_EQ(transparent(SADeviceSendCmdRequest::deviceSetSoundWithParame, set)->code(), 1000);
    NSDictionary get = where;
    get["param"] = NSDictionary{};
    auto read = transparent(SADeviceSendCmdRequest::deviceGetSoundWithParame, get);
    EXPECT_EQ(read->code(), 1000);
    EXPECT_EQ(read->data()["aoGain"].integerValue(), 20) << read->data().description();
}

// ---- Both channels' settings over a restart of the service ----

TEST_F(ChannelTest, SettingsOfBothChannelsSurviveARestartOfTheService) {
    // mkdtemp() replaces the six X characters in place, so the path must be a writable string and
    // is complete only after the call.
    std::string folder = (std::filesystem::temp_directory_path() / "nimbrava-channels-XXXXXX").string();
    ASSERT_TRUE(::mkdtemp(folder.data()));
    const std::string cloudHome = folder + "/cloud";
    {
        // The block is the lifetime of the first service: leaving it stops the service, and the
        // folder is all that remains for the second one.
        LocalCloud first(true, cloudHome);
        first.addDevice(device(kSecondCamera, "ROROZEDA2"));
        first.addDevice(device(kCloudCamera, "PUBLICCLOUD"));
        useCloud(first);
        // The relay setting is 5 and the transparent one 4, different values on different devices,
        // so settings mixed up on saving or loading would show.
        EXPECT_EQ(relayAnswer(channelModel(kSecondCamera), command("mdetect_set_param", {{"sensitivity", 5}}))["error"]
                      ["errorcode"]
                          .integerValue(),
                  0);
        EXPECT_EQ(transparent(SADeviceSendCmdRequest::deviceSetDeployWithParame,
                              {{"deviceSn", kCloudCamera}, {"channelId", "0"}, {"param", NSDictionary{{"sensitivity", 4}}}})
                      ->code(),
                  1000);
        // The three clients drop whatever they still have open before the service they talk to is
        // destroyed at the end of the block.
        SASecondTransmission::cancelRequest();
        SARequestManager::cancelRequest();
        SADeviceRequestManager::cancelRequest();
    }
    {
        // No devices are added here. Both cameras, their password and their settings have to come
        // from the folder the first service used.
        LocalCloud second(true, cloudHome);
        useCloud(second);
        PlistValue relayed = relayAnswer(channelModel(kSecondCamera), command("mdetect_get_param"));
        EXPECT_EQ(relayed["result"]["sensitivity"].integerValue(), 5) << relayed.description();
        auto read = transparent(SADeviceSendCmdRequest::deviceGetDeployWithParame,
                                {{"deviceSn", kCloudCamera}, {"channelId", "0"}, {"param", NSDictionary{}}});
        EXPECT_EQ(read->code(), 1000);
        EXPECT_EQ(read->data()["sensitivity"].integerValue(), 4) << read->data().description();
        SASecondTransmission::cancelRequest();
        SARequestManager::cancelRequest();
        SADeviceRequestManager::cancelRequest();
        // The cancelled relay tasks are given time to finish while the second service still
        // exists.
        loop->runUntil([] { return SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }, 10);
    }
    // The clients return to the shared service before the folder is removed, so none is left
    // pointing at a service that has gone.
    useCloud(sharedCloud());
    std::filesystem::remove_all(folder);
}

// ---- The relay client's own rules ----

TEST_F(ChannelTest, TheRelayAddressIsKeptAndUsedOnlyWhenItIsHttpsWithAValidCertificate) {
    auto model = channelModel(kSecondCamera);
    // One successful command is enough for the address to be stored in the user defaults, where
    // the last check of this test looks again.
    relayAnswer(model, command("ao_get_param"));
    EXPECT_EQ(NSUserDefaults::standardUserDefaults()->stringForKey("secondSeverceUrl"), cloud().baseURL() + "/relay");

    struct Case {
        const char* name;
        std::string url;
        std::string domain;
        long code;
    };
    const std::string port = std::to_string(cloud().port());
    // A code of 0 means that only the error's domain is compared, since the certificate failure is
    // not tied to one particular code. The other two rows expect the relay client's own error
    // codes.
    const Case cases[] = {
        {"plain http", "http://localhost:" + port + "/relay", SASecondTransmissionErrorDomain,
         SASecondTransmissionErrorInsecureRelay},
        // The certificate names localhost only.
        {"a certificate for another host", "https://127.0.0.1:" + port + "/relay", NSURLErrorDomain, 0},
        {"no relay address", "", SASecondTransmissionErrorDomain, SASecondTransmissionErrorNoRelay},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        cloud().reset();
        SVProgressHUD::resetForTesting();
        // The manager is not taken down after this change, so the command itself must notice the
        // new address and not go on with the session that worked before.
        sdk->setRelayURL(item.url);
        Heard heard;
        relay(model, command("ao_get_param"), heard);
        EXPECT_EQ(heard.failures, 1);
        EXPECT_EQ(heard.error.domain, item.domain) << heard.error.localizedDescription();
        if (item.code) {
            EXPECT_EQ(heard.error.code, item.code);
        }
        EXPECT_TRUE(bodiesFor("/relay").empty()) << "nothing reached the relay";
        EXPECT_EQ(hudText(), NSLocalizedString("network_error_again", ""));
    }
    // This depends on the empty address being the last row. A row placed after it would change
    // what the stored value is checked against.
    EXPECT_FALSE(NSUserDefaults::standardUserDefaults()->stringForKey("secondSeverceUrl"))
        << "no address from the player SDK: the stored one goes";
}

TEST_F(ChannelTest, ARelayReplyThatDoesNotReadFailsTheCommand) {
    // In turn: no JSON at all, no data, data that is broken JSON text, data that is an object
    // instead of text, a code that is not a number, and an array at the top. A refusal such as
    // 3004 also comes without data but counts as a success, so missing data is a failure only
    // where the code promises an answer.
    for (const char* body : {"not json", R"({"code":1000})", R"({"code":1000,"data":"{oops"})",
                             R"({"code":1000,"data":{"error":{"errorcode":0}}})", R"({"code":"soon","data":"{}"})",
                             R"([1,2])"}) {
        SCOPED_TRACE(body);
        cloud().force(forcedBody("/relay", body));
        Heard heard;
        relay(channelModel(kSecondCamera), command("ao_get_param"), heard);
        EXPECT_EQ(heard.failures, 1);
        EXPECT_EQ(heard.successes, 0);
    }
}

TEST_F(ChannelTest, FailuresShowTheRetryTextExceptForPanTiltAndCancelledCommands) {
    struct Case {
        const char* name;
        std::string method;
        bool cancel;
        std::string hud;
    };
    const Case cases[] = {
        {"a setting", "ao_get_param", false, NSLocalizedString("network_error_again", "")},
        {"a pan-tilt move", "ptz_move_start", false, ""},
        {"cancelled", "ao_get_param", true, ""},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        SVProgressHUD::resetForTesting();
        // A dropped connection makes the first two commands fail by themselves. The third gets a
        // reply delayed by 3000 ms, so that it is still running when it is cancelled.
        cloud().force(item.cancel ? forcedDelay("/relay", 3000) : forcedDrop("/relay"));
        Heard heard;
        SASecondVideoTRequest::secondSendDataWithModel(channelModel(kSecondCamera), command(item.method),
                                                       heard.success(), heard.fail());
        if (item.cancel) {
            // Cancelling before the session has a task would find nothing to cancel, so the test
            // waits until one appears.
            ASSERT_TRUE(waitFor([] { return !SASecondTransmission::sharedManager()->sessionManager()->tasks().empty(); }));
            SASecondVideoTRequest::cancelRequest();
        }
        ASSERT_TRUE(waitFor([&] { return heard.answered() == 1; }, 20));
        // Lets a retry text shown after the fail block appear before the HUD is compared, which
        // matters most for the two rows that expect none.
        loop->runUntilIdle();
        EXPECT_EQ(heard.failures, 1);
        if (item.cancel) {
            EXPECT_EQ(heard.error.code, NSURLErrorCancelled);
        }
        EXPECT_EQ(hudText(), item.hud);
        // Removes what is left of the forced reply, as a drop is set up for three requests and the
        // next row may not have used them all up.
        cloud().reset();
    }
}

TEST_F(ChannelTest, OfflineCommandsFailAtOnceOnTheMainQueueFromAnyThread) {
    // Status 0 stands for no network. Commands then fail with code 404 and their own text, not the
    // retry text of a failed request.
    SARequestManager::sharedManager()->setStatus(0);
    Heard onMain;
    SASecondVideoTRequest::secondSendDataWithModel(channelModel(kSecondCamera), command("ao_get_param"),
                                                   onMain.success(), onMain.fail());
    // The loop has not run since the call, so the fail block must have been called before the call
    // returned.
    EXPECT_EQ(onMain.failures, 1) << "at once";
    EXPECT_EQ(onMain.error.code, 404);
    EXPECT_EQ(hudText(), NSLocalizedString("network_error", ""));

    Heard fromGlobal;
    // The block on the global queue uses this test's locals by reference. Waiting for sent as well
    // as for the answer keeps the test from leaving while that block still has to write.
    std::atomic<bool> sent{false};
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        SASecondVideoTRequest::secondSendDataWithModel(channelModel(kSecondCamera), command("ao_get_param"),
                                                       fromGlobal.success(), fromGlobal.fail());
        sent = true;
    });
    ASSERT_TRUE(waitFor([&] { return sent && fromGlobal.answered() == 1; }));
    EXPECT_EQ(fromGlobal.failures, 1);
    EXPECT_FALSE(fromGlobal.offMain);

    std::atomic<int> infoAnswers{0};
    std::atomic<bool> infoOffMain{false};
    dispatch_async(dispatch_get_global_queue(DISPATCH_QUEUE_PRIORITY_DEFAULT, 0), [&] {
        SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(channelModel(kSecondCamera), [&](bool ok, const PlistValue& r) {
            infoOffMain = infoOffMain || !NSThread::isMainThread();
            EXPECT_FALSE(ok);
            EXPECT_EQ(r, PlistValue(NSDictionary{}));
            // Counted last, so that when the waiting thread sees 1 the thread check and both
            // comparisons have already been made.
            ++infoAnswers;
        });
    });
    ASSERT_TRUE(waitFor([&] { return infoAnswers == 1; }));
    EXPECT_FALSE(infoOffMain);
    EXPECT_TRUE(bodiesFor("/relay").empty());
}

TEST_F(ChannelTest, TheRequestLogKeepsNoPasswordOfAnEnvelope) {
    // Turns the request log on before the first command, so that both commands of this test can be
    // recorded.
    NSUserDefaults::standardUserDefaults()->setBool(true, "accountCenterLOG");
    const std::string newPassword = "Log-Secret-4c";
    const std::string serial = ownDevice("L", "ROROZEDA2");
    NSDictionary change{{"method", "account_modify_user"},
                        {"param", NSDictionary{{"name", "admin"}, {"passwd", newPassword}}}};
    relayAnswer(channelModel(serial), change);
    // The second command is dropped, so the log also gets the failure case. Its envelope holds the
    // new password twice, as the login and inside the command's text.
    cloud().force(forcedDrop("/relay"));
    Heard failed;
    relay(channelModel(serial, newPassword), change, failed);
    EXPECT_EQ(failed.failures, 1);
    cloud().reset();

    const std::string today = XQFastMethod::getCurrentTimeWithYMD();
    const auto file = std::filesystem::path(NSHomeDirectory()) / "Documents" / "RequestManageLOG" / "SecondTransLOG" /
                      today / (today + ".log");
    const std::string log = readFile(file);
    // Without this check a missing log would pass the search for secrets, because an empty text
    // contains none.
    ASSERT_FALSE(log.empty()) << file;
    EXPECT_NE(log.find(cloud().baseURL() + "/relay"), std::string::npos) << log;
    EXPECT_NE(log.find("account_modify_user"), std::string::npos) << log;
    EXPECT_NE(log.find("***"), std::string::npos);
    // The start of the device password is searched for on its own because the slash and the quote
    // may be written with backslashes, and the full password would then not match a leaked copy.
    for (const std::string& secret : {kPassword, newPassword, std::string("Dev-Secret")})
        EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

// ---- The hardware-information query ----

TEST_F(ChannelTest, TheHardwareQueryGivesTheTalkTypeOrReportsItsFailure) {
    const std::string oneWay = ownDevice("H", "ROROZEDA2");
    cloud().setDeviceSetting(oneWay, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}});
    struct Case {
        const char* name;
        std::shared_ptr<SAChannelModel> model;
        bool succeeded;
        bool hasResult;
        int64_t type;
    };
    // The talk type is 2 for ONE_WAY and 3 for the default mode, and also 3 when there is no
    // result to read. Type 3 therefore does not prove success, which is why success and result
    // have their own columns. A wrong password counts as a success because the relay delivered the
    // refusal, yet it has no result.
    const Case cases[] = {
        {"a camera that talks one way", channelModel(oneWay), true, true, 2},
        {"a camera with the default mode", channelModel(kSecondCamera), true, true, 3},
        {"a wrong password: the device's refusal has no result", channelModel(kSecondCamera, "wrong"), true, false, 3},
        {"an unreachable device", channelModel("CHNNOSUCH0001"), false, false, 3},
        {"no model", nullptr, false, false, 3},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        int answers = 0;
        bool succeeded = false, offMain = false;
        PlistValue result;
        SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(item.model, [&](bool ok, const PlistValue& given) {
            ++answers;
            succeeded = ok;
            result = given;
            offMain = !NSThread::isMainThread();
        });
        ASSERT_TRUE(waitFor([&] { return answers == 1; }, 20));
        EXPECT_EQ(succeeded, item.succeeded);
        EXPECT_FALSE(offMain);
        EXPECT_EQ(result.isDictionary() && result.count() > 0, item.hasResult) << result.description();
        // A failure must hand over an empty dictionary, not a null value, so a caller can read
        // from it without a check.
        if (!item.succeeded) {
            EXPECT_EQ(result, PlistValue(NSDictionary{}));
        }
        EXPECT_EQ(SAGetCloudDeviceInfo::supportChatTypeWitDict(result), item.type);
    }
    // Comes after the table because the rows before it need the network.
    SARequestManager::sharedManager()->setStatus(0);
    int answers = 0;
    SAGetCloudDeviceInfo::getSecondInfoVideoWithModel(channelModel(oneWay), [&](bool ok, const PlistValue& given) {
        ++answers;
        EXPECT_FALSE(ok);
        EXPECT_EQ(given, PlistValue(NSDictionary{}));
    });
    // The loop is not run between the call and this line, so the answer must come during the call
    // itself.
    EXPECT_EQ(answers, 1) << "offline: at once";
}

TEST_F(ChannelTest, TheWindowsTalkTypeFollowsAnAnswerWithoutError) {
    const std::string bothWays = ownDevice("B", "ROROZEDA2");
    cloud().setDeviceSetting(bothWays, -1, "hwinfo", NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}});
    struct Case {
        const char* name;
        std::string serial, password;
        bool network;
        bool called;
        int64_t type;
    };
    // BOTH_MODE reads as type 1. A refusal by the device still calls the block but leaves the type
    // alone, while without a network the block is not called at all.
    const Case cases[] = {
        {"answered", bothWays, kPassword, true, true, 1},
        {"refused by the device: the type stays", bothWays, "wrong", true, true, 5},
        {"offline: nothing happens", bothWays, kPassword, false, false, 5},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        SARequestManager::sharedManager()->setStatus(item.network ? 2 : 0);
        auto view = NSNew<SAVideoView>();
        view->setChannelModel(channelModel(item.serial, item.password));
        // None of the answers in this test gives 5, so finding 5 afterwards shows that the type
        // was left untouched.
        view->setSupportChatType(5);
        int calls = 0;
        SAGetCloudDeviceInfo::getSecondInfoVideo(view, [&](const std::shared_ptr<SAVideoView>& given) {
            ++calls;
            EXPECT_EQ(given, view);
            EXPECT_TRUE(NSThread::isMainThread());
        });
        if (item.called) {
            ASSERT_TRUE(waitFor([&] { return calls == 1; }, 20));
        } else {
            // There is no callback to wait for here, so the network text on the HUD marks the end
            // of the query. The loop then runs until idle so that a late callback would still be
            // counted.
            ASSERT_TRUE(waitFor([&] { return hudText() == NSLocalizedString("network_error", ""); }));
            loop->runUntilIdle();
            EXPECT_EQ(calls, 0);
        }
        EXPECT_EQ(view->supportChatType(), item.type);
        // Clears the text so that the next row cannot mistake it for its own.
        SVProgressHUD::resetForTesting();
    }
    // The last row left the status at 0, and the shared manager would carry that into later tests.
    SARequestManager::sharedManager()->setStatus(2);
}

}  // namespace
