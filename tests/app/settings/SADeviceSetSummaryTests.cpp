// What a settings row shows of its dictionaries by its content key, and what its switch writes and reports;
// the router change's password masked in the log.
#include <gtest/gtest.h>

#include "Foundation/NSBundle.h"
#include "common/tools/SASecretMasking.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "settings/general/SADeviceSetDetailCell.h"
#include "settings/general/SADeviceSetSummary.h"

namespace {

// Expected texts go through the localized lookup as well, so the comparisons hold whatever
// language the bundle serves.
std::string L(const std::string& key) { return NSLocalizedString(key, ""); }

// Builds one entry of a storageArray, with both amounts in megabytes. Without a name the devName
// member is left out altogether, so an unnamed disk differs from one whose name is an empty text.
PlistValue disk(double used, double size, const char* status = "normal", const char* name = nullptr) {
    NSDictionary entry{{"usedMB", PlistValue(used)}, {"sizeMB", PlistValue(size)}, {"status", status}};
    if (name) entry["devName"] = PlistValue(name);
    return PlistValue(std::move(entry));
}

// Both hours come before both minutes in the parameters, unlike the order of the members:
// day("Tues", 8, 8, 0, 30) runs from 08:00 to 08:30. A day whose begin equals its end, such as 5
// to 5, stands for a day without any scheduled time.
PlistValue day(const char* week, int beginHour, int endHour, int beginMin = 0, int endMin = 0) {
    return PlistValue::dictionary({{"week", week},
                                   {"begin_hour", PlistValue(beginHour)},
                                   {"begin_min", PlistValue(beginMin)},
                                   {"end_hour", PlistValue(endHour)},
                                   {"end_min", PlistValue(endMin)}});
}

// Wraps the days under "time", the shape that "task" and "pTask" hold in the dictionaries.
PlistValue schedule(PlistValue::Array days) { return PlistValue::dictionary({{"time", PlistValue(std::move(days))}}); }

// Gives a row whose own right title is "device_record_close". Storage "0" and a storageType
// without a value are expected to show this title, so changing it here changes what those cases
// compare with.
SADeviceSetModel::Ptr row(const std::string& key) {
    auto model = NSNew<SADeviceSetModel>();
    model->contentKey = key;
    model->rightTitle = "device_record_close";
    return model;
}

// The used part stays in megabytes up to and including 100 and turns to gigabytes above: 101 MB is
// 101 / 1024, shown as 0.1G. The size is shown in gigabytes throughout, so 30720 MB reads 30.0G.
// Several disks are added up before the division: 1907729 + 953869 = 2861598 MB, which gives
// 2794.5G. An empty list gives zeros instead of an empty text.
TEST(SADeviceSetSummary, StorageReadsTheUsedPartInMegabytesUpTo100) {
    const struct {
        PlistValue disks;
        const char* text;
    } cases[] = {
        {PlistValue::array({disk(60, 30720)}), "60.0M/30.0G"},
        {PlistValue::array({disk(2048, 30720)}), "2.0G/30.0G"},
        {PlistValue::array({disk(100, 1024)}), "100.0M/1.0G"},
        {PlistValue::array({disk(101, 1024)}), "0.1G/1.0G"},
        {PlistValue::array({disk(1024, 1907729), disk(1024, 953869)}), "2.0G/2794.5G"},
        {PlistValue::array({}), "0.0M/0.0G"},
    };
    for (const auto& c : cases) EXPECT_EQ(SADeviceSetSummary::storageText(c.disks), c.text);
}

// A missing schedule means every day, not none. A list with one entry gives the text passed by the
// caller. Longer lists name the days that have a time span, and a full week is shortened to the
// text for every day.
TEST(SADeviceSetSummary, SchedulesNameTheirDaysMondayFirst) {
    const std::string single = "device_record_close";
    EXPECT_EQ(SADeviceSetSummary::scheduleText(PlistValue(), single), L("device_every"));
    EXPECT_EQ(SADeviceSetSummary::scheduleText(schedule({day("Sun", 0, 0)}), single), L(single)) << "one entry";
    // Wednesday runs from 5 to 5, which is no time at all, so Monday alone is named although the
    // list has two entries.
    EXPECT_EQ(SADeviceSetSummary::scheduleText(schedule({day("Mon", 8, 9), day("Wed", 5, 5)}), single), L("device_Monday"));
    // Tuesday has equal hours but ends 30 minutes later, so the minutes have to be compared too.
    // "Moon" is no known day and is skipped. Sunday comes first in the list and last in the text,
    // since the order of the week decides and not that of the entries.
    EXPECT_EQ(SADeviceSetSummary::scheduleText(schedule({day("Sun", 8, 9), day("Tues", 8, 8, 0, 30), day("Moon", 1, 2)}), single),
              L("device_Tuesday") + L("device_Sunday"));
    PlistValue::Array week;
    for (const char* name : {"Sun", "Mon", "Tues", "Wed", "Thur", "Fri", "Sat"}) week.push_back(day(name, 0, 23));
    EXPECT_EQ(SADeviceSetSummary::scheduleText(schedule(week), single), L("device_every"));
    // Two entries without a time span give an empty text, whereas the single empty entry above
    // gave the caller's text: the number of entries is looked at before their hours.
    EXPECT_EQ(SADeviceSetSummary::scheduleText(schedule({day("Mon", 1, 1), day("Fri", 2, 2)}), single), "");
}

// The dictionary is changed in place: Sunday moves from the front of the seven days to the end and
// the other six keep their order. A second call must not turn the week again, or each pass over
// the same settings would shift the days once more.
TEST(SADeviceSetSummary, TheWeekIsTurnedToStartOnMonday) {
    PlistValue::Array week;
    for (const char* name : {"Sun", "Mon", "Tues", "Wed", "Thur", "Fri", "Sat"}) week.push_back(day(name, 0, 23));
    NSDictionary settings{{"task", schedule(week)}, {"bEnable", true}};
    SADeviceSetSummary::orderSchedule(settings);
    EXPECT_EQ(settings["task"]["time"][size_t(0)]["week"].stringValue(), "Mon");
    EXPECT_EQ(settings["task"]["time"][size_t(6)]["week"].stringValue(), "Sun");
    // Already Monday first, or too short: left as it is.
    SADeviceSetSummary::orderSchedule(settings);
    EXPECT_EQ(settings["task"]["time"][size_t(0)]["week"].stringValue(), "Mon");
    // Two entries are not a whole week, so Sunday stays in front even though a Monday follows it.
    NSDictionary shortWeek{{"task", schedule({day("Sun", 0, 1), day("Mon", 0, 1)})}};
    SADeviceSetSummary::orderSchedule(shortWeek);
    EXPECT_EQ(shortWeek["task"]["time"][size_t(0)]["week"].stringValue(), "Sun");
}

// Only the exact strengths 0, 50 and 100 have a text of their own; 75 falls back to the closed
// text. A light that is on but has no Strength also reads as closed, so a missing value must not
// be taken for 0, which would read as low. The first case passes a plain text where a dictionary
// is expected, and that reads as closed too.
TEST(SADeviceSetSummary, LightAlarmsReadTheirStrength) {
    const struct {
        PlistValue light;
        const char* key;
    } cases[] = {
        {PlistValue("on"), "Light_effect_alarm_close"},
        {PlistValue::dictionary({{"Strength", PlistValue(50)}}), "Light_effect_alarm_close"},
        {PlistValue::dictionary({{"bEnable", false}, {"Strength", PlistValue(50)}}), "Light_effect_alarm_close"},
        {PlistValue::dictionary({{"bEnable", true}}), "Light_effect_alarm_close"},
        {PlistValue::dictionary({{"bEnable", true}, {"Strength", PlistValue(0)}}), "Light_effect_alarm_low"},
        {PlistValue::dictionary({{"bEnable", true}, {"Strength", PlistValue(50)}}), "Light_effect_alarm_middle"},
        {PlistValue::dictionary({{"bEnable", true}, {"Strength", PlistValue(100)}}), "Light_effect_alarm_Height"},
        {PlistValue::dictionary({{"bEnable", true}, {"Strength", PlistValue(75)}}), "Light_effect_alarm_close"},
    };
    for (const auto& c : cases) EXPECT_EQ(SADeviceSetDetailCell::lightAlarmLabelContent(c.light), L(c.key));
}

// Each case fills a fresh row and compares all three parts of the result. An empty optional is a
// demand of its own: that part must stay unset. This differs from false, as ledEnable shows, where
// an empty dictionary still gives a switch that is off.
TEST(SADeviceSetSummary, EveryContentKeyReadsItsDictionary) {
    struct Case {
        const char* key;
        std::function<void(SADeviceSetModel&)> fill;
        std::optional<bool> on;
        std::optional<std::string> right;
        std::optional<std::string> name = std::nullopt;
    };
    // These helpers fill the dictionary the row already has and leave the pointer alone. The
    // values are captured by copy because the returned function runs after the helper's parameter
    // is gone.
    const auto dict = [](NSDictionary values) { return [values](SADeviceSetModel& m) { *m.dict = values; }; };
    const auto md = [](NSDictionary values) { return [values](SADeviceSetModel& m) { *m.mdetectDict = values; }; };
    const auto pd = [](NSDictionary values) { return [values](SADeviceSetModel& m) { *m.perimeterDict = values; }; };
    // The alarm light rows need both lights on: m_light gets lightOn twice and reads on, p_light
    // gets one lightOff and reads off. The strength of 100 is what m_lightAlarm turns into its
    // highest text.
    const PlistValue lightOn = PlistValue::dictionary({{"bEnable", true}, {"Strength", PlistValue(100)}});
    const PlistValue lightOff = PlistValue::dictionary({{"bEnable", false}});
    // Several cases keep look-alike members apart. With bEnable alone objectEnable is on, but
    // bodyEnable stays off because it reads bEnableSMD. The p_bAlarmSoundEnable case puts its
    // value into mdetectDict, where that row must not look, and so expects off. For
    // object_bEnable, bEnableSMD beside bEnable gives the body text, and bEnable alone the
    // movement text.
    const Case cases[] = {
        {"currentVersion", dict({{"currentVersion", "V1.2.0"}, {"isNeedUpgrade", true}}), std::nullopt, "V1.2.0"},
        {"storage", dict({{"storage", "1"}, {"storageArray", PlistValue::array({disk(60, 30720)})}}), std::nullopt, "60.0M/30.0G"},
        {"storage", dict({{"storage", "0"}}), std::nullopt, L("device_record_close")},
        {"recordType", dict({{"recordType", "ALL_DAY"}}), true, L("device_allDays_record_sub")},
        {"recordType", dict({{"recordType", "DAY_PARTING"}}), true, L("device_record_selectTime")},
        {"recordType", dict({{"recordType", "STOP"}}), false, L("device_record_close")},
        {"privateEnable", dict({{"privateEnable", true}}), true, std::nullopt},
        {"ledEnable", dict({}), false, std::nullopt},
        {"deviceName", dict({{"deviceName", "Garden"}}), std::nullopt, std::nullopt, "Garden"},
        {"workDay", dict({{"workDay", "Mon-Fri"}}), std::nullopt, std::nullopt, "Mon-Fri"},
        {"storageType", dict({}), std::nullopt, L("device_record_close")},
        {"ivp_hide", [](SADeviceSetModel& m) { (*m.hideDict)["bEnable"] = true; }, true, std::nullopt},
        {"object_bEnable", md({{"bEnable", true}, {"bEnableSMD", true}}), std::nullopt, L("device_body_check")},
        {"object_bEnable", md({{"bEnable", true}}), std::nullopt, L("device_deploy_move")},
        {"object_bEnable", pd({{"bEnable", true}}), std::nullopt, L("device_round_set")},
        {"object_bEnable", md({}), std::nullopt, L("device_notSet_deploy")},
        {"objectEnable", md({{"bEnable", true}}), true, std::nullopt},
        {"bodyEnable", md({{"bEnable", true}}), false, std::nullopt},
        {"perimeterEnable", pd({{"bEnable", true}}), true, std::nullopt},
        {"autoTraceObject", [](SADeviceSetModel& m) { (*m.traceDict)["autoEnable"] = true; }, true, std::nullopt},
        {"rects", md({{"rects", PlistValue::array({PlistValue::dictionary({{"x", PlistValue(0)}})})}}), std::nullopt,
         L("device_already_set")},
        {"stRegion", pd({{"stRegion", PlistValue::array({})}}), std::nullopt, L("device_not_set")},
        {"task", md({{"task", schedule({day("Mon", 1, 2), day("Tues", 1, 2)})}}), std::nullopt,
         L("device_Monday") + L("device_Tuesday")},
        {"pTask", pd({}), std::nullopt, L("device_every")},
        {"sensitivity", md({{"sensitivity", PlistValue(3)}}), std::nullopt, "3"},
        {"nSen", pd({{"nSen", PlistValue(50)}}), std::nullopt, "50"},
        {"m_bAlarmSoundEnable", md({{"bAlarmSoundEnable", true}}), true, std::nullopt},
        {"p_bAlarmSoundEnable", md({{"bAlarmSoundEnable", true}}), false, std::nullopt},
        {"m_light", md({{"WhiteLight", lightOn}, {"AlarmLight", lightOn}}), true, std::nullopt},
        {"p_light", pd({{"WhiteLight", lightOn}, {"AlarmLight", lightOff}}), false, std::nullopt},
        {"alarmSound", [](SADeviceSetModel& m) { (*m.soundDict)["bEnable"] = true; }, true, std::nullopt},
        {"alarmVolume", [](SADeviceSetModel& m) { (*m.soundDict)["aoGain"] = PlistValue(80); }, std::nullopt, "80%"},
        {"m_send_client", md({{"bOutClient", true}}), true, std::nullopt},
        {"p_send_client", pd({{"bOutClient", false}}), false, std::nullopt},
        {"m_lightAlarm", md({{"WhiteLight", lightOn}}), std::nullopt, L("Light_effect_alarm_Height")},
        {"p_lightAlarm", pd({{"WhiteLight", lightOff}}), std::nullopt, L("Light_effect_alarm_close")},
    };
    for (const auto& c : cases) {
        // Keys such as "recordType" occur in several cases, so the trace narrows a failure down to
        // the key, and the differing values tell which case it was.
        SCOPED_TRACE(c.key);
        auto model = row(c.key);
        c.fill(*model);
        const auto content = SADeviceSetSummary::contentOf(*model);
        EXPECT_EQ(content.switchOn, c.on);
        EXPECT_EQ(content.rightText, c.right);
        EXPECT_EQ(content.nameText, c.name);
    }
}

// The row's index picks the disk and counts from zero, while the number shown counts from one:
// index 1 reads the second entry and is shown as 2. The first disk is left normal, so reading the
// wrong entry would show up for the other statuses.
TEST(SADeviceSetSummary, DisksShowTheirStatusAndARecordersHardDiskNumber) {
    auto model = row("status");
    model->index = 1;
    *model->dict = {{"deviceType", "NVR"},
                    {"storageArray", PlistValue::array({disk(1, 2, "normal", "HDD1"), disk(1, 2, "unformated", "HDD2")})}};
    auto content = SADeviceSetSummary::contentOf(*model);
    EXPECT_EQ(content.rightText, L("device_unformatter"));
    EXPECT_EQ(content.nameText, L("device_hard_disk") + "2：HDD2");
    EXPECT_EQ(content.rightLabRightCons, -10);
    // "strange" stands for a status the table does not know, which falls back to the normal text.
    for (const auto& [status, key] : std::vector<std::pair<const char*, const char*>>{
             {"formating", "device_formattering"}, {"idle", "device_using"}, {"none", "device_noexists"},
             {"full", "device_storageFull"}, {"strange", "device_normal"}}) {
        *model->dict = {{"deviceType", "IPC"}, {"storageArray", PlistValue::array({disk(1, 2), disk(1, 2, status)})}};
        content = SADeviceSetSummary::contentOf(*model);
        EXPECT_EQ(content.rightText, L(key)) << status;
        EXPECT_FALSE(content.nameText) << "a camera's card keeps its title";
    }
    // A disk index past the list reads as a normal disk without a name.
    model->index = 5;
    *model->dict = {{"deviceType", "DVR"}};
    // There is no storageArray here at all. The number is still index + 1, so 5 gives 6, and
    // nothing follows the colon.
    EXPECT_EQ(SADeviceSetSummary::contentOf(*model).nameText, L("device_hard_disk") + "6：");
}

// The returned index is what the delegate is told, and the written value is what the page later
// reads, so both are checked for on and for off. Index 4 is missing from the table because the
// record switch writes words instead of a boolean and is checked on its own further down.
TEST(SADeviceSetSummary, SwitchesWriteTheSharedDictionariesAndReportTheirIndex) {
    struct Case {
        const char* key;
        NSInteger index;
        std::function<PlistValue(const SADeviceSetModel&)> written;
    };
    // Takes a pointer to the row's dictionary member, so that a table entry can name both the
    // dictionary and the key in it. Looking there directly catches a write that lands in the wrong
    // dictionary.
    const auto in = [](SADeviceSetModel::Dictionary SADeviceSetModel::*dict, const char* member) {
        return [dict, member](const SADeviceSetModel& m) { return PlistValue((*(m.*dict))[member]); };
    };
    using M = SADeviceSetModel;
    const Case cases[] = {
        {"privateEnable", 0, in(&M::dict, "privateEnable")},   {"mediaEnable", 1, in(&M::dict, "mediaEnable")},
        {"audioEnable", 2, in(&M::dict, "audioEnable")},       {"ledEnable", 3, in(&M::dict, "ledEnable")},
        {"ivp_hide", 5, in(&M::hideDict, "bEnable")},          {"objectEnable", 6, in(&M::mdetectDict, "bEnable")},
        {"autoTraceObject", 7, in(&M::traceDict, "autoEnable")}, {"bodyEnable", 8, in(&M::mdetectDict, "bEnableSMD")},
        {"perimeterEnable", 9, in(&M::perimeterDict, "bEnable")}, {"alarmSound", 10, in(&M::soundDict, "bEnable")},
        {"m_bAlarmSoundEnable", 11, in(&M::mdetectDict, "bAlarmSoundEnable")},
        {"p_bAlarmSoundEnable", 12, in(&M::perimeterDict, "bAlarmSoundEnable")},
        {"m_light", 13, [](const M& m) { return PlistValue((*m.mdetectDict)["AlarmLight"]["bEnable"]); }},
        {"p_light", 14, [](const M& m) { return PlistValue((*m.perimeterDict)["WhiteLight"]["bEnable"]); }},
        {"m_send_client", 15, in(&M::mdetectDict, "bOutClient")},
        {"p_send_client", 16, in(&M::perimeterDict, "bOutClient")},
    };
    // Each key gets a new row, so a value written for one cannot satisfy the check of the next.
    // The m_light case reads back AlarmLight, which is not filled in beforehand, and p_light
    // starts without any light in its dictionary: the write has to create them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        auto model = row(c.key);
        (*model->mdetectDict)["WhiteLight"] = PlistValue::dictionary({{"bEnable", false}, {"Strength", PlistValue(50)}});
        EXPECT_EQ(SADeviceSetSummary::writeSwitch(*model, true), c.index);
        EXPECT_TRUE(c.written(*model).boolValue());
        EXPECT_EQ(SADeviceSetSummary::writeSwitch(*model, false), c.index);
        EXPECT_FALSE(c.written(*model).boolValue());
    }
    // Both lights are copies with the new state; the strength stays.
    auto light = row("m_light");
    (*light->mdetectDict)["WhiteLight"] = PlistValue::dictionary({{"bEnable", false}, {"Strength", PlistValue(50)}});
    SADeviceSetSummary::writeSwitch(*light, true);
    EXPECT_EQ((*light->mdetectDict)["WhiteLight"]["Strength"].integerValue(), 50);
    // The person switch arms motion detection too.
    auto body = row("bodyEnable");
    // The row starts without a bEnable, so the true found afterwards can only come from this one
    // write.
    SADeviceSetSummary::writeSwitch(*body, true);
    EXPECT_TRUE((*body->mdetectDict)["bEnable"].boolValue());
    // The record switch writes the mode's words.
    auto record = row("recordType");
    // Switched off first, so that the later "ALL_DAY" is seen to replace a "STOP" and not just to
    // fill an empty member.
    EXPECT_EQ(SADeviceSetSummary::writeSwitch(*record, false), 4);
    EXPECT_EQ((*record->dict)["recordType"].stringValue(), "STOP");
    EXPECT_EQ(SADeviceSetSummary::writeSwitch(*record, true), 4);
    EXPECT_EQ((*record->dict)["recordType"].stringValue(), "ALL_DAY");
}

TEST(SADeviceSetSummary, AKeyOutsideTheSwitchTableKeepsItsStateButNamesNoSwitch) {
    // Reporting 0 would send the privacy cover for any unknown row.
    auto model = row("nightVision");
    // The result is optional because 0 is a real index, that of privateEnable, and cannot double
    // as "no switch". The value still goes into the row's dictionary under its own key.
    EXPECT_EQ(SADeviceSetSummary::writeSwitch(*model, true), std::nullopt);
    EXPECT_TRUE((*model->dict)["nightVision"].boolValue());
}

// Runs a switch through the cell: the click writes into the dictionary the row shares with its
// owner, then tells the delegate the index. The recorder stands in for the page and keeps the
// indexes in the order they arrive.
TEST(SADeviceSetSummary, ACellsSwitchWriteReachesTheDictionaryItShares) {
    struct Recorder : SADeviceSetProtocol {
        std::vector<NSInteger> indexes;
        void deviceSetClick(NSInteger index) override { indexes.push_back(index); }
    };
    // Both rows hold this same dictionary, as rows of one page do. It starts empty, so the first
    // click turns privateEnable from absent to on.
    auto shared = std::make_shared<NSDictionary>();
    auto privacy = row("privateEnable");
    privacy->dict = shared;
    privacy->isShowSwitch = true;
    auto unknown = row("nightVision");
    unknown->dict = shared;
    auto recorder = std::make_shared<Recorder>();
    auto cell = NSNew<SADeviceSetDetailCell>();
    cell->initWithStyle(UITableViewCellStyleDefault, "SADeviceSetDetailCell");
    cell->setDelegate(recorder);
    cell->setModel(privacy);
    cell->switchClick();
    EXPECT_TRUE((*shared)["privateEnable"].boolValue());
    EXPECT_TRUE(cell->switchBtn()->isSelected());
    cell->setModel(unknown);
    cell->switchClick();
    // Two clicks, one report: the unknown row adds nothing. Had it reported 0 as a default, the
    // list would read 0, 0.
    EXPECT_EQ(recorder->indexes, std::vector<NSInteger>{0});
}

}  // namespace

// The home network's password of a router change travels inside the relayed command's "data" text; the request
// log masks it there.
namespace {

// The command is turned into JSON text before it goes into the body, so the password is no
// dictionary member at the level the masking starts from. It has to be found inside that text.
TEST(RouterChangeCommand, ItsPasswordIsMaskedInsideTheRelayedText) {
    const PlistValue command = PlistValue::dictionary(
        {{"method", "ifconfig_wifi_connect"},
         {"param", PlistValue::dictionary({{"name", "Office-Net"}, {"passwd", "office-pass-9"}, {"bDHCP", true}, {"mode", "sta"}})}});
    const PlistValue body = PlistValue::dictionary(
        {{"deviceSn", "NBV300000003"}, {"channelId", "0"}, {"data", SADeviceSendCmdRequest::jsonStringDic(command)}});
    const std::string logged = SASecretMasking::maskedValue(body).description();
    EXPECT_EQ(logged.find("office-pass-9"), std::string::npos) << logged;
    // The network name must survive, which rules out a masking that simply drops the whole "data"
    // text.
    EXPECT_NE(logged.find("Office-Net"), std::string::npos) << logged;
}

}  // namespace
