// What the two command channels make of a device's answer without sending anything: the transparent path's
// reply mapping, the relay's reply check and envelope, the talk type of the hardware information and the
// answer models.

#include <gtest/gtest.h>

#include "Foundation/NSJSONSerialization.h"
#include "home/SAChannelModel.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SAGetCloudDeviceInfo.h"
#include "network/devicelink/SASecondTransmission.h"
#include "network/devicelink/SASecondTransmissionBaseResponseModel.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/devicelink/SATransparentModel.h"

namespace {

// A case may leave out code or data; the mapping then works on whatever the model makes of the
// missing member.
std::shared_ptr<SABaseModel> replyModel(const PlistValue& reply) { return mj_objectWithKeyValues<SABaseModel>(reply); }


// The service code is judged first, then the errorcode inside the data text. With service code
// 1000, a device 0 or a missing error gives 1000, 3208 gives 3004 and 32602 gives 1001; other
// device codes and unreadable data give 1004. The sign counts: -32602 ends at 1004, not 1001.
TEST(SADeviceSendCmdRequestTest, ChangeBaseModelMapsTheDeviceAnswerOntoTheReplyCode) {
    struct Case {
        const char* name;
        PlistValue reply;
        int64_t code;
        PlistValue data;
    };
    // This text would unpack well by itself, so the refusal case shows that a service code of 3007
    // stops the mapping before the text is opened.
    const PlistValue kept = "{\"result\":{\"mode\":2}}";
    // On success the data becomes the inner result: the first text holds result {"mode":2} and
    // errorcode 0, so the model ends with 1000 and {"mode":2}. A missing result, or a device error
    // that reads, leaves an empty dictionary. Only replies that are refused or cannot be read keep
    // their original data, so a caller has to look at the code before the type of the data.
    const Case cases[] = {
        {"success with a result", NSDictionary{{"code", 1000}, {"data", R"({"result":{"mode":2},"error":{"errorcode":0}})"}},
         1000, NSDictionary{{"mode", 2}}},
        {"success without a result", NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":0}})"}}, 1000,
         NSDictionary{}},
        {"no error member", NSDictionary{{"code", 1000}, {"data", R"({"result":{"a":1}})"}}, 1000, NSDictionary{{"a", 1}}},
        {"error code as text", NSDictionary{{"code", 1000}, {"data", R"({"result":{},"error":{"errorcode":"0"}})"}}, 1000,
         NSDictionary{}},
        {"offline device", NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":3208}})"}}, 3004, NSDictionary{}},
        {"invalid parameters", NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":32602}})"}}, 1001,
         NSDictionary{}},
        {"negative invalid parameters", NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":-32602}})"}}, 1004,
         NSDictionary{}},
        {"unknown method", NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":-32601}})"}}, 1004,
         NSDictionary{}},
        {"a reply without code counts as 1000", NSDictionary{{"data", R"({"result":{"b":true}})"}}, 1000,
         NSDictionary{{"b", true}}},
        // Any other service code: 1004, the data as it came.
        {"service refusal", NSDictionary{{"code", 3007}, {"data", kept}}, 1004, kept},
        // What does not read is never success: the data stays as it came.
        {"data not JSON", NSDictionary{{"code", 1000}, {"data", "{oops"}}, 1004, "{oops"},
        {"data a list", NSDictionary{{"code", 1000}, {"data", "[1,2]"}}, 1004, "[1,2]"},
        {"data an object, not text", NSDictionary{{"code", 1000}, {"data", NSDictionary{{"result", 1}}}}, 1004,
         NSDictionary{{"result", 1}}},
        {"no data", NSDictionary{{"code", 1000}}, 1004, PlistValue()},
        {"error a text", NSDictionary{{"code", 1000}, {"data", R"({"error":"bad"})"}}, 1004, R"({"error":"bad"})"},
        {"error code a word", NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":"zero"}})"}}, 1004,
         R"({"error":{"errorcode":"zero"}})"},
        {"error code a fraction", NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":0.5}})"}}, 1004,
         R"({"error":{"errorcode":0.5}})"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        auto model = replyModel(item.reply);
        // Stops before the dereferences below if the reply could not be turned into a model.
        ASSERT_TRUE(model);
        auto same = SADeviceSendCmdRequest::changeBaseModel(model);
        // The model is changed in place and handed back, so everyone who holds the pointer sees
        // the new code and data.
        EXPECT_EQ(same, model);
        EXPECT_EQ(model->code(), item.code);
        EXPECT_EQ(model->data(), item.data) << model->data().description();
    }
    // A null model passes through as null, so a caller may chain the call without testing first.
    EXPECT_EQ(SADeviceSendCmdRequest::changeBaseModel(nullptr), nullptr);
}

// The command is laid out as indented JSON and then loses its line breaks. The value "a\nb" shows
// that only the layout is touched: inside JSON text its break is written as an escape, so it
// survives and the line still reads back to an equal dictionary.
TEST(SADeviceSendCmdRequestTest, JsonStringDicIsOneLineThatReadsBack) {
    const NSDictionary command{{"method", "ao_set_param"},
                               {"param", NSDictionary{{"volume", 20}, {"name", "a\nb"}, {"list", NSArray{1, 2}}}}};
    const std::string line = SADeviceSendCmdRequest::jsonStringDic(command);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    // Two spaces in a row can only come from the indentation, since no key or value of the command
    // contains them.
    EXPECT_NE(line.find("  "), std::string::npos) << "the indentation stays: " << line;
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(std::string_view(line)), PlistValue(command));
}

// The caller gives a device and a channel but no "param". The operation has to report this through
// the failure block and must never reach the success block.
TEST(SADeviceSendCmdRequestTest, AnOperationThatNeedsParamRefusesACallerWithoutIt) {
    int failures = 0;
    NSError error;
    SADeviceSendCmdRequest::deviceSetSoundWithParame(
        {{"deviceSn", "X"}, {"channelId", "0"}}, [](const auto&, const PlistValue&) { FAIL() << "sent"; },
        [&](const std::shared_ptr<NSURLSessionDataTask>& task, const NSError& failure) {
            ++failures;
            error = failure;
            // The task is empty because the refusal comes before any request is started, so a
            // failure block must cope without one.
            EXPECT_FALSE(task);
        });
    // The count is read straight after the call, so the failure block has to run before the call
    // returns. It also captures locals by reference, which a later call would find gone.
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(error.domain, SADeviceSendCmdErrorDomain);
    EXPECT_EQ(error.code, SADeviceSendCmdErrorNoParam);
}

// Only two exact texts are recognised, "ONE_WAY" as 2 and "BOTH_MODE" as 1; everything else falls
// back to 3. The match is case-sensitive, so "one_way" gives 3, and the number 2 is not taken for
// the talk type 2.
TEST(SAGetCloudDeviceInfoTest, TheTalkTypeFollowsTheRemoteChatAudioMode) {
    // The last rows put the right text in the wrong place, bare or inside a list, to show that it
    // counts only as a direct member of a dictionary.
    const std::pair<PlistValue, int64_t> cases[] = {
        {NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}}, 2},
        {NSDictionary{{"RemoteChatAudioMode", "BOTH_MODE"}}, 1},
        {NSDictionary{{"RemoteChatAudioMode", "TWO_WAY"}}, 3},
        {NSDictionary{{"RemoteChatAudioMode", "one_way"}}, 3},
        {NSDictionary{{"RemoteChatAudioMode", ""}}, 3},
        {NSDictionary{{"RemoteChatAudioMode", 2}}, 3},
        {NSDictionary{{"RemoteChatAudioMode", NSArray{"ONE_WAY"}}}, 3},
        {NSDictionary{{"Other", "ONE_WAY"}}, 3},
        {NSDictionary{}, 3},
        {PlistValue(), 3},
        {PlistValue("ONE_WAY"), 3},
        {PlistValue(NSArray{NSDictionary{{"RemoteChatAudioMode", "ONE_WAY"}}}), 3},
    };
    for (const auto& [result, type] : cases)
        EXPECT_EQ(SAGetCloudDeviceInfo::supportChatTypeWitDict(result), type) << result.description();
}

// A reply with code 1000, or with no code, needs data that is text holding a JSON object; "{}" is
// enough, but a list or a ready-made dictionary is not. With another numeric code such as 3004 the
// data is not required. A code may be text if it reads as a number: "1000" passes, "abc" does not.
TEST(SASecondTransmissionTest, ARelayReplyReadsOnlyWithItsDeviceAnswer) {
    const std::pair<PlistValue, bool> cases[] = {
        {NSDictionary{{"code", 1000}, {"data", R"({"error":{"errorcode":0}})"}}, true},
        {NSDictionary{{"data", R"({"result":{}})"}}, true},
        {NSDictionary{{"code", "1000"}, {"data", "{}"}}, true},
        // The relay's own refusal carries no answer, and its code is for the caller.
        {NSDictionary{{"code", 3004}, {"msg", "offline"}}, true},
        {NSDictionary{{"code", 1000}}, false},
        {NSDictionary{{"code", 1000}, {"data", "not json"}}, false},
        {NSDictionary{{"code", 1000}, {"data", "[]"}}, false},
        {NSDictionary{{"code", 1000}, {"data", NSDictionary{{"error", 0}}}}, false},
        {NSDictionary{{"code", "abc"}, {"data", "{}"}}, false},
        {NSDictionary{{"code", NSArray{}}}, false},
        {PlistValue(NSArray{}), false},
        {PlistValue("text"), false},
        {PlistValue(), false},
    };
    for (const auto& [reply, readable] : cases)
        EXPECT_EQ(SASecondTransmission::isReadableReply(reply), readable) << reply.description();
}

// The envelope carries the command as JSON text under "data", next to the members that say how to
// reach the device. Which members appear depends on the model: without an address the port is left
// out too, and in hotspot mode the serial is left out although the model has one.
TEST(SASecondVideoTRequestTest, TheEnvelopeNamesTheDeviceAsTheModelReachesIt) {
    struct Case {
        const char* name;
        std::string ip, port, pwd, user;
        bool apwifi;
        NSDictionary expected;
    };
    const NSDictionary command{{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}};
    // An empty password is still sent as "", while an empty user is replaced by "admin"; the two
    // blanks are treated differently on purpose of the expected envelopes.
    const Case cases[] = {
        {"address, port text, empty password", "192.168.1.9", "18320", "", "viewer", false,
         {{"ip", "192.168.1.9"}, {"port", "18320"}, {"sn", "SN1"}, {"user", "viewer"}, {"password", ""}}},
        {"hotspot: the port a number, no serial", "10.10.0.1", "18320", "pw", "viewer", true,
         {{"ip", "10.10.0.1"}, {"port", 18320}, {"user", "viewer"}, {"password", "pw"}}},
        {"no address: neither ip nor port", "", "18320", "pw", "viewer", false,
         {{"sn", "SN1"}, {"user", "viewer"}, {"password", "pw"}}},
        {"no user reads admin", "", "", "", "", false, {{"sn", "SN1"}, {"user", "admin"}, {"password", ""}}},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        SAChannelModel model;
        model.deviceSn = "SN1";
        model.deviceIp = item.ip;
        model.devicePort = item.port;
        model.devicePwd = item.pwd;
        model.setDeviceUser(item.user);
        model.isApwifi = item.apwifi;
        NSDictionary envelope = SASecondVideoTRequest::envelopeWithModel(model, command);
        // Looking up a missing key with [] would add it, so the presence of "data" is tested
        // before it is read.
        ASSERT_TRUE(envelope.count("data"));
        const std::string data = envelope["data"].stringValue();
        // Here the line breaks stay, unlike in the one-line text from jsonStringDic.
        EXPECT_NE(data.find('\n'), std::string::npos) << "pretty-printed";
        EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(std::string_view(data)), PlistValue(command));
        // The data text has been compared by its parsed content above, so it is taken out and the
        // rest can be compared member by member.
        envelope.erase("data");
        NSDictionary expected = item.expected;
        // The protocol is the same in each case, so it is added here and not repeated in the
        // table.
        expected["protocol"] = "ROROZEDA2";
        EXPECT_EQ(PlistValue(envelope), PlistValue(expected)) << PlistValue(envelope).description();
        // The type of the port matters as well as its digits: text "18320" normally, the number
        // 18320 in hotspot mode.
        if (envelope.count("port")) EXPECT_EQ(envelope["port"].isString(), !item.apwifi);
    }
}

// Both answer models turn a device's errorcode of 0, sent as number or text, into "1000" when it
// is read through errorcode(). Other codes come back unchanged as text, so -32601 reads as
// "-32601".
TEST(DeviceAnswerModelTest, ADeviceZeroReadsAsTheApplicationsSuccess) {
    // The answer goes in as JSON text, so the conversion has to parse it before it fills the model
    // and its nested user and error.
    auto transmission = mj_objectWithKeyValues<SASecondTransmissionBaseResponseModel>(
        PlistValue(std::string(R"({"method":"dev_get_hwinfo","sentcnt":3,"msg":"ok",
                                  "user":{"name":"admin","digest":"d1"},"error":{"errorcode":0}})")));
    ASSERT_TRUE(transmission && transmission->error && transmission->user);
    EXPECT_EQ(transmission->error->errorcode(), "1000");
    EXPECT_EQ(transmission->method, "dev_get_hwinfo");
    EXPECT_EQ(transmission->sentcnt, 3);
    EXPECT_EQ(transmission->user->digest, "d1");
    auto refused = mj_objectWithKeyValues<SASecondTransmissionBaseResponseModel>(
        PlistValue(std::string(R"({"error":{"errorcode":-32601,"message":"Method not found"}})")));
    ASSERT_TRUE(refused && refused->error);
    EXPECT_EQ(refused->error->errorcode(), "-32601");
    auto silent = mj_objectWithKeyValues<SASecondTransmissionBaseResponseModel>(PlistValue(std::string("{}")));
    ASSERT_TRUE(silent);
    EXPECT_FALSE(silent->error) << "no error member: no success to read";

    // The same rule for the other model, this time with the zero sent as text.
    auto transparent = mj_objectWithKeyValues<SATransparentModel>(
        PlistValue(std::string(R"({"level":"Administrator","method":"account_modify_user","error":{"errorcode":"0"}})")));
    ASSERT_TRUE(transparent && transparent->error);
    EXPECT_EQ(transparent->error->errorcode(), "1000");
    EXPECT_EQ(transparent->level, "Administrator");
    auto other = mj_objectWithKeyValues<SATransparentErrorCodeModel>(PlistValue(std::string(R"({"errorcode":1004})")));
    ASSERT_TRUE(other);
    EXPECT_EQ(other->errorcode(), "1004");
}

}  // namespace
