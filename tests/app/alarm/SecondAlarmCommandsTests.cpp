// The simulated second-generation devices' commands of the alarm page, each read through the application's relay
// client: every member the page reads, by name and type, and the defaults that give each row something to show;
// a change kept exactly as given and read back; schedules the device cannot arm on refused; the abilities a
// recorder's channel tells and their scripting; each way a test scripts a command's answer.
#include "app/settings/SecondSettingsTestSupport.h"

// Named: the tests of a folder are built together.
namespace SecondAlarmCommandsCases {

using namespace SecondTest;

// Types a member may be required to have, kept apart from the values so that a table of expected
// names can carry them.
enum class Kind { Text, Flag, Number, List, Object };

// Asks for the exact stored type and not for something convertible: a flag sent as the number 1
// would read as true through boolValue, yet is no Flag here. A member the device left out reads as
// null and so fits no kind.
bool isKind(const PlistValue& value, Kind kind) {
    switch (kind) {
    case Kind::Text: return value.isString();
    case Kind::Flag: return value.isBool();
    case Kind::Number: return value.isInteger();
    case Kind::List: return value.isArray();
    case Kind::Object: return value.isDictionary();
    }
    // The switch has no default, so a new enumerator without a case ends here and its members fail
    // the type check.
    return false;
}

// The parameter for a camera of its own, whose single channel is number 0. Recorder requests build
// their own, with the recorder's channel number.
const NSDictionary kChannelZero{{"channelid", 0LL}};

// One span of a schedule. The parts are values and not integers so that the refusal cases can put
// a text, a fraction or a number where the device expects something else.
PlistValue slot(const PlistValue& week, const PlistValue& beginHour, const PlistValue& beginMin, const PlistValue& endHour,
                const PlistValue& endMin) {
    return PlistValue::dictionary(
        {{"week", week}, {"begin_hour", beginHour}, {"begin_min", beginMin}, {"end_hour", endHour}, {"end_min", endMin}});
}

// A schedule with a single slot and bAllTime off, so the slot alone says when the alarm is armed.
// The slot may be malformed on purpose; nothing is checked here.
PlistValue task(const PlistValue& oneSlot) {
    return PlistValue::dictionary({{"bAllTime", PlistValue(false)}, {"time", PlistValue(PlistValue::Array{oneSlot})}});
}

// How the page sends each kind back: under "md" or "audioAttr" beside "channelid", or with "channelid" inside.
struct Write {
    // The read whose result, once changed, is what the matching set command takes.
    const char* get;
    const char* set;
    const char* wrapper;  // nullptr: the object itself
};

// The first four entries are the kinds with a "task" schedule, and the schedule test picks them by
// index. Add new kinds after them, or change that list too.
const Write kWrites[] = {
    {"mdetect_get_param", "mdetect_set_param", "md"},
    {"ivp_rl_get_param", "ivp_rl_set_param", nullptr},
    {"ivp_hide_get_param", "ivp_hide_set_param", nullptr},
    {"ivp_facercg_get_param", "ivp_facercg_set_param", nullptr},
    {"intelligence_ebike_detection_get_param", "intelligence_ebike_detection_set_param", nullptr},
    {"ao_get_param", "ao_set_param", "audioAttr"},
    {"ptz_trace_get_param", "ptz_trace_set_param", nullptr},
};

// Builds the parameter of a set command from the content alone. For mdetect, {"bEnable": true}
// becomes {"channelid": 0, "md": {"bEnable": true}}; for ivp_rl, which has no wrapper, it becomes
// {"bEnable": true, "channelid": 0}.
NSDictionary sentAs(const Write& write, const NSDictionary& object) {
    if (!write.wrapper) {
        // A copy, so the caller's object stays without "channelid" and can be compared as it is
        // with what the next read answers.
        NSDictionary param = object;
        param["channelid"] = 0LL;
        return param;
    }
    return {{"channelid", 0LL}, {write.wrapper, PlistValue(object)}};
}

// Adds to the shared fixture a view of the relay's reply before the device's answer is taken out
// of it, and a way to turn the requests to a recorder.
class SecondAlarmCommandsTest : public SecondSettingsTest {
protected:
    // The code inside the device's own answer, 0 for success. It is separate from the relay
    // client's failure code, which rawReply hands out.
    long long errorOf(const PlistValue& answer) { return answer["error"]["errorcode"].integerValue(); }
    // The relay's reply itself (its "data" as the device wrote it); null when the request failed, with the
    // failure's code in `failure`.
    PlistValue rawReply(const std::string& method, const NSDictionary& param, long long* failure = nullptr) {
        // These locals are filled by the blocks below through references, so the function has to
        // wait for one of the blocks before it returns. Both set `done`, which lets a failed
        // request end the wait as soon as a successful one.
        PlistValue got;
        bool done = false;
        if (failure) *failure = 0;
        SASecondVideoTRequest::secondSendDataWithModel(
            channel, {{"method", PlistValue(method)}, {"param", PlistValue(param)}},
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
                got = reply;
                done = true;
            },
            [&](const std::shared_ptr<NSURLSessionDataTask>&, const NSError& error) {
                if (failure) *failure = error.code;
                done = true;
            });
        EXPECT_TRUE(waitFor([&] { return done; }, 20));
        // Lets work that the reply itself queued on the loop finish, so it can't run into the
        // caller's next request.
        loop->runUntilIdle();
        return got;
    }
    // A second-generation recorder of the account, its channel `index` as the channel of the requests.
    void useRecorderChannel(int index) {
        // The counter keeps serials apart within one run and the process number keeps them apart
        // between test programs running side by side. The first call in process 123456 gives
        // SANVR1X23456.
        static int count = 0;
        const std::string serial = "SANVR" + std::to_string(++count) + "X" + std::to_string(getpid() % 100000);
        // The serial and password registered here are repeated on the channel model below; the two
        // have to agree for the requests to reach this recorder. The channel number goes into the
        // model as text.
        cloud().addDevice({serial, "nvrpass2", "Hub", "NVR", "ROROZEDA2", "admin", 4, true, account, ""});
        channel->deviceSn = serial;
        channel->deviceName = "Hub";
        channel->deviceType = "NVR";
        channel->channelId = std::to_string(index);
        channel->devicePwd = "nvrpass2";
    }
};

// A table of commands, each with its parameter and the members expected in its result. Values are
// left to the test of the defaults, so a changed default does not fail this one.
TEST_F(SecondAlarmCommandsTest, EveryReadAnswersTheMembersThePageReadsInTheirTypes) {
    // Shared by the line and the cover detection, whose objects have the same members.
    const std::vector<std::pair<const char*, Kind>> detection = {
        {"bEnable", Kind::Flag},          {"bEnableRecord", Kind::Flag}, {"bAlarmSoundEnable", Kind::Flag},
        {"bOutClient", Kind::Flag},       {"WhiteLight", Kind::Object},  {"task", Kind::Object}};
    const struct {
        const char* method;
        NSDictionary param;
        std::vector<std::pair<const char*, Kind>> members;
    } reads[] = {
        {"mdetect_get_param", kChannelZero,
         {{"bEnable", Kind::Flag}, {"bEnableRecord", Kind::Flag}, {"bSnapshot", Kind::Flag}, {"sensitivity", Kind::Number},
          {"bAlarmSoundEnable", Kind::Flag}, {"bPtzAutoTraceObject", Kind::Flag}, {"bOutClient", Kind::Flag},
          {"WhiteLight", Kind::Object}, {"bUseGrids", Kind::Flag}, {"maxRectW", Kind::Number}, {"maxRectH", Kind::Number},
          {"task", Kind::Object}}},
        {"dev_get_hwinfo", {},
         {{"bAlarmSoundSupport", Kind::Flag}, {"baoadjustSupport", Kind::Flag}, {"bPtzAutoTraceSupport", Kind::Flag},
          {"bDualLightSupport", Kind::Flag}, {"bAlarmLightSupport", Kind::Flag},
          // What the other pages read stays.
          {"firmware", Kind::Text}, {"RemoteChatAudioMode", Kind::Text}, {"bPtzSupport", Kind::Flag}}},
        {"ivp_hide_get_param", kChannelZero, detection},
        {"ivp_rl_get_param", kChannelZero, detection},
        {"ivp_support_get", kChannelZero,
         {{"bHideSupport", Kind::Flag}, {"bRLSupport", Kind::Flag}, {"bTemperatureSupport", Kind::Flag},
          {"bFaceCapSupport", Kind::Flag}}},
        {"intelligence_ebike_detection_get_param", kChannelZero,
         {{"enable", Kind::Flag}, {"sensitivity", Kind::Number}, {"bOutClient", Kind::Flag},
          {"max_region_cnt", Kind::Number}, {"everyregion_max_point_cnt", Kind::Number}}},
        {"aduio_get_ability", kChannelZero, {{"baoadjustSupport", Kind::Flag}}},
        {"ao_get_param", kChannelZero, {{"aoGain", Kind::Number}}},
        {"ivp_facercg_get_param", kChannelZero,
         {{"bIVPFaceRCGEn", Kind::Flag}, {"alarmType", Kind::Text}, {"alarmTypeList", Kind::List},
          {"bAlarmSoundEnable", Kind::Flag}, {"bOutClient", Kind::Flag}, {"WhiteLight", Kind::Object},
          {"task", Kind::Object}}},
        {"ptz_trace_get_param", kChannelZero, {{"autoEnable", Kind::Flag}, {"sens", Kind::Number}}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.method);
        const PlistValue answer = askMethod(read.method, read.param);
        // Without an answer the member checks would all fail one by one, so the test stops here
        // with the method named in the trace.
        ASSERT_TRUE(answer.isDictionary());
        EXPECT_EQ(answer["method"].stringValue(), read.method);
        EXPECT_EQ(errorOf(answer), 0);
        for (const auto& [name, kind] : read.members)
            EXPECT_TRUE(isKind(answer["result"][name], kind)) << name << ": " << answer["result"][name].description();
        // The result is the content alone. A "channelid" in it would be stored with the object
        // once the page sends that object back, and the exact comparisons of the set tests would
        // no longer hold.
        EXPECT_FALSE(answer["result"].dictionaryValue().count("channelid"));
    }
    // The light as the page reads it: a flag and a strength.
    const PlistValue motion = askMethod("mdetect_get_param", kChannelZero)["result"];
    // Kind::Object looks only at the outer value, so the two members inside the light need checks
    // of their own.
    EXPECT_TRUE(motion["WhiteLight"]["bEnable"].isBool());
    EXPECT_TRUE(motion["WhiteLight"]["Strength"].isInteger());
}

// Pins the values a fresh device answers. Other tests build on them without setting them first,
// such as the frame of 8192 and the gain of 60.
TEST_F(SecondAlarmCommandsTest, TheDefaultsGiveEveryRowSomethingToShow) {
    const PlistValue motion = askMethod("mdetect_get_param", kChannelZero)["result"];
    // The region row needs a frame; the volume row the sound on.
    EXPECT_EQ(motion["maxRectW"].integerValue(), 8192);
    EXPECT_EQ(motion["maxRectH"].integerValue(), 8192);
    EXPECT_FALSE(motion["bUseGrids"].boolValue());
    EXPECT_TRUE(motion["bEnable"].boolValue()) << "armed for motion out of the box";
    EXPECT_TRUE(motion["bAlarmSoundEnable"].boolValue());
    // One slot from 0:00 to 23:59 on every day. The four commands with a schedule share it, and
    // the comparison below covers the whole object, so an extra member would fail as well.
    const PlistValue everyDay = task(slot("EveryDay", 0LL, 0LL, 23LL, 59LL));
    for (const char* method : {"mdetect_get_param", "ivp_rl_get_param", "ivp_hide_get_param", "ivp_facercg_get_param"}) {
        SCOPED_TRACE(method);
        EXPECT_EQ(askMethod(method, kChannelZero)["result"]["task"], everyDay);
    }
    const PlistValue face = askMethod("ivp_facercg_get_param", kChannelZero)["result"];
    // Arrays compare in order, so the sequence of the face alarm types is part of the expectation.
    EXPECT_EQ(face["alarmTypeList"], PlistValue(PlistValue::Array{PlistValue("MaskDet"), PlistValue("NoMaskDet"), PlistValue("FaceDet")}));
    EXPECT_EQ(face["alarmType"].stringValue(), "FaceDet");
    // Only motion is armed, so the page derives one mode; the others may be chosen.
    EXPECT_FALSE(face["bIVPFaceRCGEn"].boolValue());
    EXPECT_FALSE(askMethod("ivp_rl_get_param", kChannelZero)["result"]["bEnable"].boolValue());
    EXPECT_FALSE(askMethod("ivp_hide_get_param", kChannelZero)["result"]["bEnable"].boolValue());
    const PlistValue ebike = askMethod("intelligence_ebike_detection_get_param", kChannelZero)["result"];
    EXPECT_FALSE(ebike["enable"].boolValue());
    EXPECT_TRUE(ebike["regions"].isNull()) << "the page gives the full frame when it turns it on";
    const PlistValue support = askMethod("ivp_support_get", kChannelZero)["result"];
    EXPECT_TRUE(support["bHideSupport"].boolValue());
    EXPECT_TRUE(support["bRLSupport"].boolValue());
    EXPECT_TRUE(support["bFaceCapSupport"].boolValue());
    EXPECT_FALSE(support["bTemperatureSupport"].boolValue());
    // The hardware read is asked without a parameter, as it concerns the device and not one
    // channel.
    const PlistValue info = askMethod("dev_get_hwinfo")["result"];
    for (const char* ability : {"bAlarmSoundSupport", "baoadjustSupport", "bPtzAutoTraceSupport", "bDualLightSupport"})
        EXPECT_TRUE(info[ability].boolValue()) << ability;
    // The same ability is told by two commands, this one and the hardware read above, and both
    // have to say yes by default.
    EXPECT_TRUE(askMethod("aduio_get_ability", kChannelZero)["result"]["baoadjustSupport"].boolValue());
    EXPECT_EQ(askMethod("ao_get_param", kChannelZero)["result"]["aoGain"].integerValue(), 60);
}

// Runs through all the kinds that can be written, whether wrapped or not. Comparing the whole
// object shows that a set replaces what was stored: had the device merged, the dropped member
// would come back from the old object.
TEST_F(SecondAlarmCommandsTest, ASetKeepsExactlyTheObjectGivenAndTheNextReadAnswersIt) {
    for (const Write& write : kWrites) {
        SCOPED_TRACE(write.set);
        NSDictionary object = askMethod(write.get, kChannelZero)["result"].dictionaryValue();
        ASSERT_FALSE(object.empty());
        // A member changed, one added, one left out: the device keeps what it got, nothing of before.
        const std::string dropped = object.begin()->first;
        // The name was copied out of the dictionary first, because erasing the entry destroys its
        // key.
        object.erase(dropped);
        object["added"] = "kept";
        // Written even to kinds that have no sensitivity, such as the audio object: the device
        // doesn't filter out members it would not know.
        object["sensitivity"] = 77LL;
        ASSERT_EQ(errorOf(askMethod(write.set, sentAs(write, object))), 0);
        const PlistValue kept = askMethod(write.get, kChannelZero)["result"];
        EXPECT_EQ(kept, PlistValue(object)) << kept.description();
        EXPECT_TRUE(kept[dropped].isNull()) << dropped;
        EXPECT_TRUE(kept["channelid"].isNull());
        // Kinds without a wrapper are checked against "md", so the lookup has a name to use in
        // either case.
        EXPECT_TRUE(kept[write.wrapper ? write.wrapper : "md"].isNull()) << "the content, not the wrapper";
    }
    // Kept for the channel, where a restart of the service finds it.
    EXPECT_EQ(cloud().deviceSetting(camera, 0, "cmd:ao")["added"].stringValue(), "kept");
}

// Follows the page's sequence of reading an object, changing a few keys and sending the whole
// object back. The three writes cover the wrapped form, the plain form and a nested list.
TEST_F(SecondAlarmCommandsTest, TheModeChangeAsThePageSendsItIsWhatTheDeviceThenHolds) {
    // Motion off by its key alone, the cover alarm on with its recording.
    NSDictionary motion = askMethod("mdetect_get_param", kChannelZero)["result"].dictionaryValue();
    motion["bEnable"] = false;
    ASSERT_EQ(errorOf(askMethod("mdetect_set_param", {{"channelid", 0LL}, {"md", PlistValue(motion)}})), 0);
    NSDictionary cover = askMethod("ivp_hide_get_param", kChannelZero)["result"].dictionaryValue();
    cover["bEnable"] = true;
    cover["bEnableRecord"] = true;
    // The cover object travels without a wrapper, so the channel number goes among its members,
    // unlike the motion object sent above under "md".
    cover["channelid"] = 0LL;
    ASSERT_EQ(errorOf(askMethod("ivp_hide_set_param", cover)), 0);
    const PlistValue motionNow = askMethod("mdetect_get_param", kChannelZero)["result"];
    EXPECT_FALSE(motionNow["bEnable"].boolValue());
    EXPECT_EQ(motionNow["maxRectW"].integerValue(), 8192) << "the rest of the object as sent";
    const PlistValue coverNow = askMethod("ivp_hide_get_param", kChannelZero)["result"];
    EXPECT_TRUE(coverNow["bEnable"].boolValue());
    EXPECT_TRUE(coverNow["bEnableRecord"].boolValue());
    // An e-bike object with the full-frame region the page adds.
    const PlistValue corner = PlistValue::dictionary({{"x", 0LL}, {"y", 0LL}});
    NSDictionary ebike = askMethod("intelligence_ebike_detection_get_param", kChannelZero)["result"].dictionaryValue();
    ebike["enable"] = true;
    // The four corners run around the frame from the origin: (0,0), (65535,0), (65535,65535),
    // (0,65535). One region holds all four points.
    ebike["regions"] = PlistValue(PlistValue::Array{PlistValue::dictionary(
        {{"points", PlistValue(PlistValue::Array{corner, PlistValue::dictionary({{"x", 65535LL}, {"y", 0LL}}),
                                                 PlistValue::dictionary({{"x", 65535LL}, {"y", 65535LL}}),
                                                 PlistValue::dictionary({{"x", 0LL}, {"y", 65535LL}})})}})});
    ebike["channelid"] = 0LL;
    ASSERT_EQ(errorOf(askMethod("intelligence_ebike_detection_set_param", ebike)), 0);
    const PlistValue regions = askMethod("intelligence_ebike_detection_get_param", kChannelZero)["result"]["regions"];
    ASSERT_EQ(regions.count(), 1u);
    // Point 2 is the corner opposite the origin. Reading it back shows that the nested lists kept
    // both their depth and their order.
    EXPECT_EQ(regions[0]["points"][2]["x"].integerValue(), 65535);
}

// Each schedule is sent through each of the four scheduled commands, 19 cases by 4 commands. A
// code of 0 means the device takes it. An end hour of 24 with minute 0 is the last accepted end;
// 25 is refused for the begin and the end alike.
TEST_F(SecondAlarmCommandsTest, AScheduleTheDeviceCannotArmOnIsRefusedAndChangesNothing) {
    const struct {
        const char* what;
        PlistValue task;
        long long code;
    } cases[] = {
        {"a whole day", task(slot("Mon", 0LL, 0LL, 23LL, 59LL)), 0},
        {"the end of the day as 24:00", task(slot("Sun", 20LL, 0LL, 24LL, 0LL)), 0},
        {"every day", task(slot("EveryDay", 8LL, 30LL, 17LL, 45LL)), 0},
        {"numbers as texts of digits", task(slot("Thur", "08", "5", "17", "59")), 0},
        {"no slots", PlistValue::dictionary({{"bAllTime", PlistValue(true)}, {"time", PlistValue(PlistValue::Array{})}}), 0},
        {"an hour of 25", task(slot("Mon", 25LL, 0LL, 23LL, 59LL)), 32602},
        {"an end hour of 25", task(slot("Mon", 0LL, 0LL, 25LL, 0LL)), 32602},
        {"a negative hour", task(slot("Tues", -1LL, 0LL, 23LL, 59LL)), 32602},
        {"a minute of 60", task(slot("Wed", 0LL, 60LL, 23LL, 59LL)), 32602},
        {"a negative end minute", task(slot("Fri", 0LL, 0LL, 23LL, -1LL)), 32602},
        {"a day's name", task(slot("Monday", 0LL, 0LL, 23LL, 59LL)), 32602},
        {"a day in lower case", task(slot("sat", 0LL, 0LL, 23LL, 59LL)), 32602},
        {"a day that is no text", task(slot(3LL, 0LL, 0LL, 23LL, 59LL)), 32602},
        {"an hour that is no number", task(slot("Mon", "8a", 0LL, 23LL, 59LL)), 32602},
        {"an hour with a fraction", task(slot("Mon", 8.5, 0LL, 23LL, 59LL)), 32602},
        {"a slot without its end", task(PlistValue::dictionary({{"week", PlistValue("Mon")}, {"begin_hour", PlistValue(1LL)},
                                                                  {"begin_min", PlistValue(0LL)}})),
         32602},
        {"a slot that is no object", PlistValue::dictionary({{"time", PlistValue(PlistValue::Array{PlistValue("Mon")})}}), 32602},
        {"slots that are no list", PlistValue::dictionary({{"time", PlistValue("Mon")}}), 32602},
        {"a task that is no object", PlistValue("always"), 32602},
    };
    // The entries of kWrites whose object has a "task"; the others have no schedule to refuse.
    const Write* scheduled[] = {&kWrites[0], &kWrites[1], &kWrites[2], &kWrites[3]};
    for (const Write* write : scheduled) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(write->set) + ": " + c.what);
            // Read anew for each case because an accepted schedule stays on the device. The
            // refused cases are therefore measured against the last accepted one, not against the
            // default.
            const PlistValue before = askMethod(write->get, kChannelZero)["result"];
            NSDictionary object = before.dictionaryValue();
            object["task"] = c.task;
            EXPECT_EQ(errorOf(askMethod(write->set, sentAs(*write, object))), c.code);
            const PlistValue after = askMethod(write->get, kChannelZero)["result"];
            // One comparison serves both outcomes. An accepted object has to come back whole, with
            // "08" still a text and not turned into the number 8; after a refusal the object from
            // before has to be there unchanged.
            EXPECT_EQ(after, c.code == 0 ? PlistValue(object) : before);
        }
    }
}

// Covers wrong types one level above the schedule: the wrapped content, and then the parameter
// itself. A refusal has to leave the stored object as it was.
TEST_F(SecondAlarmCommandsTest, AWrapperThatIsNoObjectIsRefused) {
    const PlistValue motion = askMethod("mdetect_get_param", kChannelZero)["result"];
    EXPECT_EQ(errorOf(askMethod("mdetect_set_param", {{"channelid", 0LL}, {"md", "all"}})), 32602);
    EXPECT_EQ(askMethod("mdetect_get_param", kChannelZero)["result"], motion);
    // A bare 80 could be mistaken for a gain, so the read after it checks that the default of 60
    // still stands.
    EXPECT_EQ(errorOf(askMethod("ao_set_param", {{"channelid", 0LL}, {"audioAttr", 80LL}})), 32602);
    EXPECT_EQ(askMethod("ao_get_param", kChannelZero)["result"]["aoGain"].integerValue(), 60);
    // Here the parameter itself is a text, so the whole command is spelled out and sent through
    // ask.
    EXPECT_EQ(errorOf(ask({{"method", "ivp_rl_set_param"}, {"param", "on"}})), 32602);
}

// Three commands tell abilities under a recorder: the channel's features, the hardware read and
// the audio ability. The test first checks the defaults, then one script stored for the device
// that has to show in all three.
TEST_F(SecondAlarmCommandsTest, ARecorderChannelTellsTheAbilitiesOfItsInformation) {
    useRecorderChannel(2);
    const PlistValue answer = askMethod("channels_features_get", {{"channelid", 2LL}});
    ASSERT_EQ(errorOf(answer), 0);
    // The features come as a list under "all". Its first entry has to be the channel asked for,
    // number 2, and not the recorder's first channel.
    const PlistValue first = answer["result"]["all"][0];
    EXPECT_EQ(first["channelid"].integerValue(), 2);
    for (const char* ability : {"bAlarmSoundSupport", "baoadjustSupport", "bPtzAutoTraceSupport", "bDualLightSupport",
                                "bAlarmLightSupport", "bPtzSupport"})
        EXPECT_TRUE(first[ability].isBool()) << ability;
    EXPECT_TRUE(first["RemoteChatAudioMode"].isString());
    EXPECT_TRUE(first["bAlarmSoundSupport"].boolValue());
    EXPECT_TRUE(first["bDualLightSupport"].boolValue()) << "the camera on the channel has the light";
    // The channel's detections under the recorder: every kind, face detection a camera's own.
    EXPECT_EQ(askMethod("mdetect_get_param", {{"channelid", 2LL}})["result"]["maxRectW"].integerValue(), 8192);

    // Scripted with the device's information: changed, or not told at all.
    cloud().setDeviceSetting(channel->deviceSn, -1, "hwinfo",
                             PlistValue::dictionary({{"bAlarmSoundSupport", PlistValue(false)}, {"bAlarmLightSupport", PlistValue(true)},
                                                     {"baoadjustSupport", PlistValue()}}));
    // The script is laid over the defaults member by member: a value replaces the default, and a
    // null takes the member out of the answer.
    const PlistValue scripted = askMethod("channels_features_get", {{"channelid", 2LL}})["result"]["all"][0];
    EXPECT_FALSE(scripted["bAlarmSoundSupport"].boolValue());
    // A missing member would also read as false through boolValue, so the type is checked to tell
    // "not able" from "not told".
    EXPECT_TRUE(scripted["bAlarmSoundSupport"].isBool());
    EXPECT_TRUE(scripted["bAlarmLightSupport"].boolValue());
    EXPECT_TRUE(scripted["baoadjustSupport"].isNull());
    const PlistValue info = askMethod("dev_get_hwinfo")["result"];
    EXPECT_FALSE(info["bAlarmSoundSupport"].boolValue());
    EXPECT_TRUE(info["baoadjustSupport"].isNull());
    // Leaving the ability out is no error: the command still answers with code 0 and simply lacks
    // the member.
    const PlistValue audio = askMethod("aduio_get_ability", {{"channelid", 2LL}});
    EXPECT_EQ(errorOf(audio), 0);
    EXPECT_TRUE(audio["result"]["baoadjustSupport"].isNull());
}

// Checks the three ways a member can come out of a script: changed to true, taken out by a null,
// and left at its default because the script does not name it.
TEST_F(SecondAlarmCommandsTest, TheDetectionsTheDeviceCanAreScriptable) {
    cloud().setDeviceSetting(camera, -1, "ivpSupport",
                             PlistValue::dictionary({{"bTemperatureSupport", PlistValue(true)}, {"bHideSupport", PlistValue()}}));
    const PlistValue support = askMethod("ivp_support_get", kChannelZero)["result"];
    EXPECT_TRUE(support["bTemperatureSupport"].boolValue());
    EXPECT_TRUE(support["bHideSupport"].isNull());
    EXPECT_TRUE(support["bRLSupport"].boolValue());
}

TEST_F(SecondAlarmCommandsTest, EachScriptedAnswerOfOneCommand) {
    // Raises the gain from its default of 60 to 90, so a later read tells whether a set was
    // carried out.
    const NSDictionary louder{{"channelid", 0LL}, {"audioAttr", NSDictionary{{"aoGain", 90LL}}}};
    const struct {
        const char* what;
        PlistValue script;
        // What the application gets: the device's error code (-1 for no answer it can read), an empty result.
        long long code;
        // True when the result has to be there and be an empty dictionary, which is different from
        // having no result at all.
        bool emptyResult;
        // Whether the device applied the set although the application may have got no usable
        // answer. A silent device did: it stores the change and then says nothing.
        bool carriedOut;
    } cases[] = {
        {"an error code", PlistValue::dictionary({{"errorcode", PlistValue(-32601LL)}}), -32601, false, false},
        {"an empty result", PlistValue::dictionary({{"emptyResult", PlistValue(true)}}), 0, true, false},
        {"unreadable data", PlistValue::dictionary({{"unreadable", PlistValue(true)}}), -1, false, false},
        {"no answer", PlistValue::dictionary({{"silent", PlistValue(true)}}), -1, false, true},
        {"a flag that is no flag", PlistValue::dictionary({{"unreadable", PlistValue("yes")}}), 0, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A null removes the stored audio object, so each case starts again from the default gain
        // of 60 and not from the 90 a case before it may have left.
        cloud().setDeviceSetting(camera, 0, "cmd:ao", PlistValue());
        cloud().setDeviceSetting(camera, -1, "script:ao_set_param", c.script);
        cloud().setDeviceSetting(camera, -1, "script:ao_get_param", c.script);
        long long failure = 0;
        const PlistValue reply = rawReply("ao_get_param", kChannelZero, &failure);
        // Takes the device's answer out of the relay's reply. It gives null when there is nothing
        // readable, and that is what the code -1 in the table stands for; the device itself
        // doesn't send it.
        const PlistValue read = SASecondTransmission::deviceAnswer(reply);
        if (c.code == -1) {
            EXPECT_TRUE(read.isNull()) << reply.description();
        } else {
            EXPECT_EQ(errorOf(read), c.code);
            EXPECT_EQ(read["result"].isDictionary() && read["result"].dictionaryValue().empty(), c.emptyResult)
                << read.description();
        }
        // The relay client takes no answer that does not read; the device's silence is the relay's code.
        EXPECT_EQ(failure, c.what == std::string("unreadable data") ? int(SASecondTransmissionErrorBadReply) : 0);
        // With a silent device the relay request still succeeds, so the failure code stays 0 and
        // the sign of silence is a reply without "data".
        if (c.what == std::string("no answer")) {
            EXPECT_TRUE(reply["data"].isNull()) << reply.description();
        }
        // The set runs while its script is still in place. Its reply is not looked at, since the
        // gain read at the end of the pass shows what the device did.
        rawReply("ao_set_param", louder);
        // Both scripts have to go before the check, or the read would get the scripted answer in
        // place of the stored gain.
        cloud().setDeviceSetting(camera, -1, "script:ao_set_param", PlistValue());
        cloud().setDeviceSetting(camera, -1, "script:ao_get_param", PlistValue());
        // The silent case and the "yes" that is no flag end at 90; the error code, the empty
        // result and the unreadable data leave 60.
        EXPECT_EQ(askMethod("ao_get_param", kChannelZero)["result"]["aoGain"].integerValue(), c.carriedOut ? 90 : 60);
    }
    // Another command of the same device is not touched by the script.
    cloud().setDeviceSetting(camera, -1, "script:mdetect_get_param", PlistValue::dictionary({{"emptyResult", PlistValue(true)}}));
    // The two commands are read under one script for mdetect: the cover read keeps its members
    // while the motion read comes back empty.
    EXPECT_FALSE(askMethod("ivp_hide_get_param", kChannelZero)["result"].dictionaryValue().empty());
    EXPECT_TRUE(askMethod("mdetect_get_param", kChannelZero)["result"].dictionaryValue().empty());
}

}  // namespace SecondAlarmCommandsCases
