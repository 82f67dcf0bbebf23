// What the simulated devices answer to the alarm sound commands, read through the application's own request
// tables: the relay's (second generation) and "trans_cmd"'s wrappers (cloud camera). One sound per channel, the
// names it reports, the checks of a set (type, name, Base64 of ADTS AAC within 256 KiB), the larger command text
// only this command may have, the rate in the device's facts, and scripted refusals.

#include <gtest/gtest.h>

#include "SecondSoundListTestSupport.h"
#include "common/tools/CommonFunc.h"
#include "home/scene/SASceneReply.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/second/SASecondReply.h"

namespace {

using namespace SecondSoundTest;

// The tests send an alarm sound command, then compare up to three things: the answer, the record
// the simulated device keeps (`kept()`), and the name it reports on a later read
// (`deviceSound()`). Relay commands go through `askMethod`, with `set` and `code` as shorthands,
// and report success as 0. The cloud camera goes through `cloudAsk`, which reports it as 1000 and
// needs `addCloudCamera` to have run first. Settings and scripted answers placed on the cloud stay
// in force for later steps of a test, so the order of steps matters.
class AlarmSoundCommandsTest : public SecondSoundListTest {
protected:
    static std::string base64(const std::string& bytes) {
        return CommonFunc::base64EncodedStringFrom(NSData::dataWithString(bytes));
    }
    // The defaults give a valid command for channel 0 once name and data are valid, so a test can
    // spoil one field and know what caused the refusal.
    static NSDictionary setParam(const std::string& name, const std::string& data, const std::string& type = "aac") {
        return {{"channelid", PlistValue(0)}, {"file_name", PlistValue(name)}, {"file_type", PlistValue(type)},
                {"file_data", PlistValue(data)}};
    }
    PlistValue set(const NSDictionary& param) { return askMethod("alarm_sound_set", param); }
    static int64_t code(const PlistValue& answer) { return answer["error"]["errorcode"].integerValue(); }
    // Whole frames up to at most `limit` bytes.
    static std::string framesUpTo(size_t limit) {
        // At least one frame is needed here, because the index below is taken modulo the frame
        // count.
        const auto frames = adtsFrames(recordingBytes(3));
        std::string bytes;
        // The size is tested before a frame is appended, so the text ends on a frame boundary and
        // falls short of the limit by less than the next frame. The three-second recording is
        // repeated from its first frame as often as needed.
        for (size_t i = 0; bytes.size() + frames[i % frames.size()].size() <= limit; ++i) bytes += frames[i % frames.size()];
        return bytes;
    }

    // The cloud camera's command through the service's transparent channel: {"code", "data"} as the page maps it.
    struct CloudAnswer {
        // Stays -1 when the request fails or its reply yields no model, which keeps those outcomes
        // apart from the success code 1000.
        long code = -1;
        PlistValue data;
    };
    // Turns the callback request into a plain call. Both callbacks capture `got` and `done` by
    // reference, so the wait has to come before the return.
    CloudAnswer cloudAsk(bool setting, const NSDictionary& param) {
        CloudAnswer got;
        bool done = false;
        const NSDictionary outer{{"deviceSn", PlistValue(cloudCamera)}, {"channelId", PlistValue("0")}, {"param", PlistValue(param)}};
        const auto success = [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            auto model = SASceneReply::envelope(reply);
            // The outer envelope is unwrapped first, then the device's own answer inside it
            // becomes the model. Either step may yield null, and `got` is then left untouched.
            model = model ? SADeviceSendCmdRequest::changeBaseModel(model) : model;
            if (model) got = {long(model->code()), model->data()};
            done = true;
        };
        const auto fail = [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) { done = true; };
        if (setting) SADeviceSendCmdRequest::deviceSetAlarmSoundWithParame(outer, success, fail);
        else SADeviceSendCmdRequest::deviceGetAlarmSoundWithParame(outer, success, fail);
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        loop->runUntilIdle();
        return got;
    }
    void addCloudCamera() {
        // The process id keeps serials of test processes running side by side apart: process
        // 1234567 gets SNDCLOUD34567.
        cloudCamera = "SNDCLOUD" + std::to_string(getpid() % 100000);
        cloud().addDevice({cloudCamera, "campass1", "Garden", "IPC", "PUBLICCLOUD", "admin", 1, true, account, ""});
    }

    std::string cloudCamera;
};

TEST_F(AlarmSoundCommandsTest, TheReadTellsTheDefaultOfTheRateThenWhatWasSetByTheDevicesName) {
    const PlistValue first = askMethod("alarm_sound_get", {{"channelid", PlistValue(0)}, {"bGetData", PlistValue(false)}});
    EXPECT_EQ(first["method"].stringValue(), "alarm_sound_get");
    EXPECT_EQ(code(first), 0);
    ASSERT_TRUE(first["result"].isDictionary());
    EXPECT_EQ(first["result"], PlistValue::dictionary({{"file_name", PlistValue("Default-16K")}, {"file_type", PlistValue("aac")}}));
    // The default name follows the rate in the device's facts: 8000 turns Default-16K into
    // Default-8K. The setting stays for the loop below, so the -16K ending is dropped there on a
    // device now at 8000.
    cloud().setDeviceSetting(camera, -1, "hwinfo", NSDictionary{{"AlarmSoundSampleRate", PlistValue(8000)}});
    EXPECT_EQ(deviceSound(), "Default-8K");

    struct Case {
        const char* sent;
        const char* reported;
    };
    // Only a -16K or -8K ending is dropped from the reported name. The -32K ending stays, and so
    // does a plain number such as the -1 in 警戒音-1.
    for (const Case& item : {Case{"警戒音-1-16K", "警戒音-1"}, Case{"语音提示-3-8K", "语音提示-3"}, Case{"Siren2", "Siren2"},
                             Case{"Siren", "Siren"}, Case{"警戒音-1", "警戒音-1"}, Case{"警戒音-1-32K", "警戒音-1-32K"},
                             Case{"my voice", "my voice"}}) {
        SCOPED_TRACE(item.sent);
        const PlistValue answer = set(setParam(item.sent, base64(recordingBytes(1))));
        EXPECT_EQ(code(answer), 0);
        EXPECT_TRUE(answer["result"].isDictionary());
        EXPECT_EQ(deviceSound(), item.reported);
        // The record keeps the name exactly as sent; the shortening shows only in what is
        // reported.
        EXPECT_EQ(kept()["file_name"].stringValue(), item.sent);
    }
}

TEST_F(AlarmSoundCommandsTest, ASetTheDeviceCannotTakeIsRefusedAndChangesNothing) {
    const std::string sound = recordingBytes(2);
    // A sound is stored first, so that each refusal below can be shown to leave an existing record
    // alone, not merely an empty one.
    ASSERT_EQ(code(set(setParam("kept", base64(sound)))), 0);
    const PlistValue before = kept();
    std::string cut = sound;
    // The last frame's header now claims one byte more than is left.
    cut.pop_back();
    std::string noSync = sound;
    // An ADTS frame starts with the byte 0xFF, so a zero there breaks the first header while the
    // length stays right.
    noSync[0] = 0x00;
    // The 4096 extra bytes leave room for the frame that would not fit, so the whole-frame sound
    // still ends above the limit.
    const std::string tooLarge = framesUpTo(SAAlarmSoundFiles::kMaxSoundFileBytes + 4096);
    ASSERT_GT(tooLarge.size(), SAAlarmSoundFiles::kMaxSoundFileBytes);
    struct Case {
        const char* what;
        NSDictionary param;
    };
    NSDictionary noType = setParam("x", base64(sound));
    noType.erase("file_type");
    NSDictionary noData = setParam("x", base64(sound));
    noData.erase("file_data");
    NSDictionary dataNumber = setParam("x", "");
    dataNumber["file_data"] = PlistValue(5);
    // Each row spoils a single field of an otherwise valid command. The 65-byte name and the
    // oversized sound pair with the accepted 64-byte name and largest sound after the loop.
    const Case cases[] = {
        {"another type", setParam("x", base64(sound), "mp3")},
        {"no type", noType},
        {"no data", noData},
        {"data that is a number", dataNumber},
        {"an empty name", setParam("", base64(sound))},
        {"a name of 65 bytes", setParam(std::string(65, 'n'), base64(sound))},
        {"a name with a slash", setParam("a/b", base64(sound))},
        {"a name with a backslash", setParam("a\\b", base64(sound))},
        {"data that is no Base64", setParam("x", "@@@@")},
        {"Base64 with a line break", setParam("x", base64(sound).substr(0, 8) + "\n" + base64(sound).substr(8))},
        {"Base64 of no sound", setParam("x", base64("hello, device"))},
        {"a cut last frame", setParam("x", base64(cut))},
        {"no sync word", setParam("x", base64(noSync))},
        {"empty data", setParam("x", "")},
        {"above 256 KiB", setParam("x", base64(tooLarge))},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        const PlistValue answer = set(item.param);
        EXPECT_EQ(code(answer), 32602);
        EXPECT_EQ(kept(), before);
        EXPECT_EQ(deviceSound(), "kept");
    }
    // The longest name and the largest sound are taken.
    const std::string largest = framesUpTo(SAAlarmSoundFiles::kMaxSoundFileBytes);
    // Base64 writes four characters for every three bytes, so the command text is over 327680
    // characters, far beyond the 70 KiB command refused in the next test.
    EXPECT_GT(base64(largest).size(), 65536u * 5);
    EXPECT_EQ(code(set(setParam(std::string(64, 'n'), base64(largest)))), 0);
    // The count is of the decoded sound, not of its Base64 text.
    EXPECT_EQ(kept()["file_bytes"].integerValue(), NSInteger(largest.size()));
}

TEST_F(AlarmSoundCommandsTest, OnlyTheSoundCommandMayBeLargerThanOtherCommands) {
    // Another command of the same size is refused by the relay before any device sees it.
    const std::string filler(70 * 1024, 'a');
    cloud().reset();
    const PlistValue answer = askMethod("ao_set_param", {{"channelid", PlistValue(0)}, {"aoGain", PlistValue(60)}, {"pad", PlistValue(filler)}});
    // Either no readable answer or an error code counts as a refusal; the stored setting is then
    // checked for the filler.
    EXPECT_TRUE(answer.isNull() || code(answer) != 0);
    EXPECT_NE(cloud().deviceSetting(camera, 0, "cmd:ao")["pad"].stringValue(), filler);
}

TEST_F(AlarmSoundCommandsTest, TheRateIsInTheDevicesFactsAndItsChannelFeatures) {
    PlistValue info = askMethod("dev_get_hwinfo");
    EXPECT_TRUE(info["result"]["AlarmSoundSampleRate"].isInteger());
    EXPECT_EQ(info["result"]["AlarmSoundSampleRate"].integerValue(), 16000);
    PlistValue features = askMethod("channels_features_get", {{"channelid", PlistValue(0)}});
    EXPECT_EQ(features["result"]["all"][0]["AlarmSoundSampleRate"].integerValue(), 16000);
    cloud().setDeviceSetting(camera, -1, "hwinfo", NSDictionary{{"AlarmSoundSampleRate", PlistValue(8000)}});
    EXPECT_EQ(askMethod("dev_get_hwinfo")["result"]["AlarmSoundSampleRate"].integerValue(), 8000);
    // The features are asked for again because the earlier value still holds the answer given at
    // 16000.
    features = askMethod("channels_features_get", {{"channelid", PlistValue(0)}});
    EXPECT_EQ(features["result"]["all"][0]["AlarmSoundSampleRate"].integerValue(), 8000);
    // The page reads it so.
    EXPECT_EQ(SAAlarmSoundFiles::alarmSoundSampleRate(SASecondReply::result(PlistValue(NSDictionary{{"data", PlistValue(NSJSONSerialization::stringWithJSONObject(features, 0).value_or(""))}})), true), 8000);
}

TEST_F(AlarmSoundCommandsTest, ScriptedRefusalsAndUnreadableAnswersReachTheApplication) {
    script("alarm_sound_get", NSDictionary{{"errorcode", PlistValue(3208)}});
    PlistValue answer = askMethod("alarm_sound_get", {{"channelid", PlistValue(0)}});
    EXPECT_EQ(code(answer), 3208);
    EXPECT_FALSE(answer.contains("result"));
    script("alarm_sound_get", NSDictionary{{"unreadable", PlistValue(true)}});
    EXPECT_TRUE(askMethod("alarm_sound_get", {{"channelid", PlistValue(0)}}).isNull());
    script("alarm_sound_set", NSDictionary{{"errorcode", PlistValue(3208)}});
    // The command itself is valid, so 3208 can only come from the script, and the null record
    // shows that nothing was stored.
    EXPECT_EQ(code(set(setParam("x", base64(recordingBytes(1))))), 3208);
    EXPECT_TRUE(kept().isNull());
}

TEST_F(AlarmSoundCommandsTest, TheCloudCameraReadsAndTakesItsSoundOverTheTransparentChannel) {
    addCloudCamera();
    CloudAnswer read = cloudAsk(false, {{"channelid", PlistValue(0)}, {"bGetData", PlistValue(false)}});
    EXPECT_EQ(read.code, 1000);
    EXPECT_EQ(read.data, PlistValue::dictionary({{"file_name", PlistValue("Default-16K")}, {"file_type", PlistValue("aac")}}));
    // The largest sound goes through "trans_cmd" too.
    const std::string largest = framesUpTo(SAAlarmSoundFiles::kMaxSoundFileBytes);
    CloudAnswer written = cloudAsk(true, setParam("Chime", base64(largest)));
    EXPECT_EQ(written.code, 1000);
    read = cloudAsk(false, {{"channelid", PlistValue(0)}, {"bGetData", PlistValue(false)}});
    EXPECT_EQ(read.data["file_name"].stringValue(), "Chime");
    EXPECT_EQ(cloud().deviceSetting(cloudCamera, 0, "cmd:alarm_sound")["file_bytes"].integerValue(), NSInteger(largest.size()));
    // A refusal is the device's code, not success.
    written = cloudAsk(true, setParam("a/b", base64(largest)));
    EXPECT_NE(written.code, 1000);
    // The refused name had a slash, and the earlier Chime is still what the camera reports.
    EXPECT_EQ(cloudAsk(false, {{"channelid", PlistValue(0)}}).data["file_name"].stringValue(), "Chime");
}

}  // namespace
