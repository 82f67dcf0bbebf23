// What the local cloud's cloud camera answers to the commands of the cloud alarm pages, read through the
// application's own request table: the audio output's members and types, a set kept and read back, the rate
// of the device, sets the device cannot take refused without a change; the detections' arming schedules with
// seconds, "maxTime" and "bAllTime" checked; a scripted offline answer; abilities of one channel.

#include <gtest/gtest.h>

#include "CloudAlarmTestSupport.h"

namespace CloudAlarmCommandsTesting {

using namespace CloudAlarmTest;

// Sends audio, detection and ability requests to the local cloud's camera and checks the code that
// comes back as well as what a later read returns. The device requests go through ask, which
// yields a pair of result code and data: 1000 for taken, 1001 for refused, 3004 for an offline
// device. Settings and scripts are put on the cloud before the request they shape. The ability
// test posts to the cloud's routes directly and reads the lists out of the answers.
class CloudAlarmCommandsTest : public CloudAlarmPageTest {
protected:
    PlistValue audio() { return ask(SADeviceSendCmdRequest::deviceGetSoundWithParame, PlistValue::dictionary({{"channelid", PlistValue(0LL)}})).second; }
    // Wraps the members under "audioAttr" and gives back the code alone, so what the device kept
    // has to be read with audio() afterwards.
    int64_t setAudio(const PlistValue& attributes) {
        return ask(SADeviceSendCmdRequest::deviceSetSoundWithParame,
                   PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"audioAttr", attributes}}))
            .first;
    }
};

TEST_F(CloudAlarmCommandsTest, TheAudioOutputAnswersItsThreeMembersAndKeepsASet) {
    const PlistValue first = audio();
    ASSERT_TRUE(first.isDictionary());
    EXPECT_EQ(first.dictionaryValue().size(), 3u) << first.description();
    EXPECT_EQ(first["aoGain"], PlistValue(60LL));
    EXPECT_EQ(first["bEnable"], PlistValue(false));
    EXPECT_EQ(first["sampleRate"], PlistValue(8000LL));
    // Gain 0 is the lower end of the range, and gain and switch both differ from the values just
    // read (60 and false), so the next read tells a kept set from an ignored one.
    EXPECT_EQ(setAudio(PlistValue::dictionary({{"aoGain", PlistValue(0LL)}, {"bEnable", PlistValue(true)}, {"sampleRate", PlistValue(8000LL)}})), 1000);
    EXPECT_EQ(audio(), PlistValue::dictionary({{"aoGain", PlistValue(0LL)}, {"bEnable", PlistValue(true)}, {"sampleRate", PlistValue(8000LL)}}));
    // A set merges: with the gain alone sent, now at the upper end of 100, the switch must still
    // read true from the set before.
    EXPECT_EQ(setAudio(PlistValue::dictionary({{"aoGain", PlistValue(100LL)}})), 1000) << "a member alone";
    EXPECT_EQ(audio()["aoGain"], PlistValue(100LL));
    EXPECT_EQ(audio()["bEnable"], PlistValue(true));
}

TEST_F(CloudAlarmCommandsTest, TheRateIsTheDevicesOwn) {
    // Pairs a scripted value with the rate the device must then report. 16000 and 8000 are taken
    // as they are; the number 12345 and the text "16000" both fall back to 8000.
    const struct Case {
        PlistValue scripted;
        long long rate;
    } cases[] = {{PlistValue(16000LL), 16000}, {PlistValue(8000LL), 8000}, {PlistValue(12345LL), 8000}, {PlistValue("16000"), 8000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scripted.description());
        cloud().setDeviceSetting(cloudCamera, -1, "aoSampleRate", c.scripted);
        EXPECT_EQ(audio()["sampleRate"], PlistValue(c.rate));
        // Picks the rate the device does not have: 8000 when it reports 16000, otherwise 16000. A
        // set may name the device's own rate but not change it.
        const long long other = c.rate == 8000 ? 16000 : 8000;
        EXPECT_EQ(setAudio(PlistValue::dictionary({{"sampleRate", PlistValue(other)}})), 1001) << "no rate the device has";
        EXPECT_EQ(setAudio(PlistValue::dictionary({{"sampleRate", PlistValue(c.rate)}})), 1000);
    }
}

TEST_F(CloudAlarmCommandsTest, AnAudioSetTheDeviceCannotTakeChangesNothing) {
    const struct Case {
        const char* what;
        // Holds the whole request and not just the attributes, because two cases are wrong at the
        // outer level: one has no "audioAttr", the other has text in its place. In "a switch as
        // text" the gain of 20 is good by itself, so the case catches a device that stores the
        // gain before it refuses the switch. The gain of 42.7 must be refused, not cut to 42.
        PlistValue param;
    } cases[] = {
        {"a gain above 100", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"audioAttr", PlistValue::dictionary({{"aoGain", PlistValue(101LL)}})}})},
        {"a negative gain", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"audioAttr", PlistValue::dictionary({{"aoGain", PlistValue(-1LL)}})}})},
        {"a gain with a fraction", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"audioAttr", PlistValue::dictionary({{"aoGain", PlistValue(42.7)}})}})},
        {"a gain as text", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"audioAttr", PlistValue::dictionary({{"aoGain", PlistValue("50")}})}})},
        {"a switch as text", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"audioAttr", PlistValue::dictionary({{"aoGain", PlistValue(20LL)}, {"bEnable", PlistValue("yes")}})}})},
        {"no audioAttr", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"aoGain", PlistValue(20LL)}})},
        {"audioAttr that is no object", PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"audioAttr", PlistValue("loud")}})},
    };
    const PlistValue before = audio();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ask(SADeviceSendCmdRequest::deviceSetSoundWithParame, c.param).first, 1001);
        EXPECT_EQ(audio(), before);
    }
}

TEST_F(CloudAlarmCommandsTest, AScriptedOfflineAnswerReadsAsTheDeviceOffline) {
    // A "script:" setting names the device command whose answer it replaces. The device's code
    // 3208 must reach the caller as 3004.
    cloud().setDeviceSetting(cloudCamera, -1, "script:ao_get_param", PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}));
    EXPECT_EQ(ask(SADeviceSendCmdRequest::deviceGetSoundWithParame, PlistValue::dictionary({})).first, 3004);
    cloud().setDeviceSetting(cloudCamera, -1, "script:mdetect_set_param", PlistValue::dictionary({{"errorcode", PlistValue(3208LL)}}));
    EXPECT_EQ(ask(SADeviceSendCmdRequest::deviceSetDeployWithParame, PlistValue::dictionary({{"channelid", PlistValue(0LL)}})).first, 3004);
}

// Builds one slot, Monday 08:00:00 to 18:00:01, with the given members replaced or added. A null
// value removes its member: {"end_hour", PlistValue()} gives a slot without an end hour.
PlistValue scheduleSlot(NSDictionary changes) {
    // The end second is 1 and not 0, so a device that dropped or zeroed the seconds would fail the
    // comparison after the set.
    NSDictionary s{{"week", PlistValue("Mon")},   {"begin_hour", PlistValue(8LL)}, {"begin_min", PlistValue(0LL)}, {"begin_sec", PlistValue(0LL)},
                   {"end_hour", PlistValue(18LL)}, {"end_min", PlistValue(0LL)},  {"end_sec", PlistValue(1LL)}};
    for (auto& [key, value] : changes) {
        if (value.isNull()) s.erase(key);
        else s[key] = value;
    }
    return PlistValue(std::move(s));
}

TEST_F(CloudAlarmCommandsTest, TheArmingSchedulesAreCheckedAndKeptWithTheirSeconds) {
    // Several cases stand around a limit: an end of 24:00:00 is taken, while hour 24 with the
    // slot's usual minute 0 and second 1 makes 24:00:01 and is refused; "maxTime" 8 is taken, 0
    // and 9 are not. Hour 24 is good for an end but not for a begin. Seconds, "maxTime" and
    // "bAllTime" may be missing.
    const struct Case {
        const char* what;
        PlistValue schedule;
        bool taken;
    } cases[] = {
        {"a slot with seconds", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({})})}, {"maxTime", PlistValue(8LL)}, {"bAllTime", PlistValue(false)}}), true},
        {"a slot without them", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"begin_sec", PlistValue()}, {"end_sec", PlistValue()}})})}}), true},
        {"an end of 24:00:00", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"end_hour", PlistValue(24LL)}, {"end_min", PlistValue(0LL)}, {"end_sec", PlistValue(0LL)}})})}}), true},
        {"no slots", PlistValue::dictionary({{"time", PlistValue::array({})}, {"bAllTime", PlistValue(true)}}), true},
        {"an end past 24:00", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"end_hour", PlistValue(24LL)}, {"end_sec", PlistValue(1LL)}})})}}), false},
        {"a begin second of 60", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"begin_sec", PlistValue(60LL)}})})}}), false},
        {"a negative end second", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"end_sec", PlistValue(-1LL)}})})}}), false},
        {"a begin hour of 24", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"begin_hour", PlistValue(24LL)}})})}}), false},
        {"a minute of 60", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"end_min", PlistValue(60LL)}})})}}), false},
        {"an hour as text", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"begin_hour", PlistValue("8")}})})}}), false},
        {"no end hour", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"end_hour", PlistValue()}})})}}), false},
        {"a day of another code", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({{"week", PlistValue("EveryDay")}})})}}), false},
        {"a slot that is no object", PlistValue::dictionary({{"time", PlistValue::array({PlistValue("Mon")})}}), false},
        {"maxTime 0", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({})})}, {"maxTime", PlistValue(0LL)}}), false},
        {"maxTime 9", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({})})}, {"maxTime", PlistValue(9LL)}}), false},
        {"maxTime as text", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({})})}, {"maxTime", PlistValue("8")}}), false},
        {"bAllTime as a number", PlistValue::dictionary({{"time", PlistValue::array({scheduleSlot({})})}, {"bAllTime", PlistValue(1LL)}}), false},
        {"time that is no list", PlistValue::dictionary({{"time", PlistValue("all day")}}), false},
        {"a schedule that is no object", PlistValue("always"), false},
    };
    for (const char* kind : {"motion", "perimeter"}) {
        const bool motion = std::string(kind) == "motion";
        const char* key = motion ? "task" : "pTask";
        const Operation get = motion ? SADeviceSendCmdRequest::deviceGetDeployWithParame : SADeviceSendCmdRequest::deviceGetPerimeterWithParame;
        const Operation set = motion ? SADeviceSendCmdRequest::deviceSetDeployWithParame : SADeviceSendCmdRequest::deviceSetPerimeterWithParame;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(kind) + ": " + c.what);
            // Read anew for each case, because a taken schedule stays on the device and is the
            // state the next case starts from.
            const PlistValue before = ask(get, PlistValue::dictionary({})).second;
            // The settings just read go back with the schedule alone replaced, so a refusal can be
            // put down to the schedule.
            NSDictionary settings = before.dictionaryValue();
            settings[key] = c.schedule;
            PlistValue param;
            if (motion) {
                param = PlistValue::dictionary({{"channelid", PlistValue(0LL)}, {"md", PlistValue(settings)}});
            } else {
                // The perimeter settings are the request itself and the channel joins them as
                // "channelId"; the motion settings sit in an "md" object beside "channelid", with
                // a small i.
                settings["channelId"] = PlistValue(0LL);
                param = PlistValue(settings);
            }
            EXPECT_EQ(ask(set, param).first, c.taken ? 1000 : 1001);
            const PlistValue after = ask(get, PlistValue::dictionary({})).second;
            // A taken schedule must match exactly: a slot sent without seconds comes back without
            // them, not with zeros. After a refusal the entire answer is compared, so a change to
            // another member counts too.
            if (c.taken) EXPECT_EQ(after[key], c.schedule) << "kept as given, seconds and all";
            else EXPECT_EQ(after, before) << "nothing changed";
        }
    }
}

TEST_F(CloudAlarmCommandsTest, AChannelsOwnAbilitiesComeBeforeTheDevices) {
    static int count = 0;
    // The counter and the process number keep the serial apart from those of repeated runs and
    // other processes: the first run in process 123456 gives "CACNVR1P23456".
    const std::string recorder = "CACNVR" + std::to_string(++count) + "P" + std::to_string(getpid() % 100000);
    cloud().addDevice({recorder, "nvrpass1", "Yard", "NVR", "PUBLICCLOUD", "admin", 3, true, account, ""});
    // Channel 1 alone gets a list of its own on the recorder; channels 0 and 2 show what is
    // answered for a channel without one.
    cloud().setDeviceSetting(recorder, 1, "abilities", PlistValue::array({PlistValue("alarmsound"), PlistValue("alarmvolumecontrol")}));
    cloud().setDeviceSetting(cloudCamera, 0, "abilities", PlistValue::array({PlistValue("peopledetect")}));
    const auto channels = [&](const std::string& serial) {
        return post("/v1/udms/device/channel_detail", PlistValue::dictionary({{"deviceSn", PlistValue(serial)}}))["data"]["channelList"];
    };
    const PlistValue recorderChannels = channels(recorder);
    ASSERT_EQ(recorderChannels.count(), 3u);
    EXPECT_EQ(recorderChannels[1]["channelAbility"], PlistValue::array({PlistValue("alarmsound"), PlistValue("alarmvolumecontrol")}));
    EXPECT_EQ(recorderChannels[0]["channelAbility"], PlistValue::array({PlistValue("ptz"), PlistValue("physicalcover"), PlistValue("cloudstorage")}));
    EXPECT_EQ(recorderChannels[2]["channelAbility"], recorderChannels[0]["channelAbility"]);
    EXPECT_EQ(channels(cloudCamera)[0]["channelAbility"], PlistValue::array({PlistValue("peopledetect")}));
    // The camera's channel 0 has its own list by now, which must not replace the device's. The
    // array check matters, since a missing list would also differ from the channel's and pass the
    // last check.
    const PlistValue details = post("/v1/udms/device/details", PlistValue::dictionary({{"deviceSn", PlistValue(cloudCamera)}}))["data"];
    EXPECT_TRUE(details["ability"].isArray());
    EXPECT_NE(details["ability"], PlistValue::array({PlistValue("peopledetect")})) << "the device's own list stays";
}

}  // namespace CloudAlarmCommandsTesting
