/*
 * Checks the rows, action sheets, picker defaults and heights that SASecondAlarmRows derives from
 * a SASecondAlarmData. The tests fill the data's dictionaries by hand, call the static functions
 * and compare what comes back, so no page is opened. Two helpers give the starting points, one
 * with every condition met and one with the abilities absent, and tests then alter single entries.
 * Built rows are reached through pointers, so they are either copied into plain values for a full
 * comparison or reduced to their purpose numbers where only presence and order matter.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Foundation/NSBundle.h"
#include "UIKit/UIScreen.h"
#include "alarm/settings/SASecondAlarmRows.h"

namespace SecondAlarmRowsTesting {

// Expected texts go through the lookup instead of being written out, so the tests do not fix the
// wording of a language. Two keys with the same translation would therefore compare as equal.
std::string text(const char* key) { return NSLocalizedString(key, ""); }

// One row as the table shows it: title key, kind, detail key, content, purpose, switch.
struct Row {
    // Holds the looked-up text, not the key: row() translates before it stores.
    std::string title;
    // The expected tables use 0 for rows without a detail text, 2 for rows that carry one, and 3
    // for rows whose btnStatus matters.
    int64_t cellType;
    std::string detail;
    // The current value as displayed, such as "55" or "80%"; empty when the row shows none.
    std::string content;
    // The number by which the tests recognise a row: 0 sound list, 1 mode, 2 sensitivity, 3
    // schedule, 4 sound switch, 5 volume, 6 light, 7 tracking, 8 area, 9 face type, 10 face area,
    // 11 and 12 the trip and intrusion maps, 13 sending to the client.
    int32_t contentType;
    // The default lets a row be written with five values, as soundList is, and still compare as
    // switched off.
    bool btnStatus = false;
};

// Copies the fields to be compared out of the built rows, keeping the division into sections.
std::vector<std::vector<Row>> shown(const SASecondAlarmSections& sections) {
    std::vector<std::vector<Row>> out;
    for (const auto& section : sections) {
        // Added before the rows are visited, so an empty section still counts in the size
        // comparison of expectRows().
        out.emplace_back();
        for (const auto& row : section) {
            out.back().push_back({row->title, row->cellType, row->detail, row->content, row->contentType, row->btnStatus});
        }
    }
    return out;
}

// Builds an expected row. Title and detail are keys to look up, but content is taken as it is,
// because it can be a number such as "55"; callers translate it themselves when it is a text.
Row row(const char* title, int64_t cellType, const char* detail, std::string content, int32_t contentType,
        bool btnStatus = false) {
    // A null detail means that the row has none. It must be tested first, since neither the lookup
    // nor std::string should be given a null pointer here.
    return {text(title), cellType, detail ? text(detail) : std::string(), std::move(content), contentType, btnStatus};
}

// Flattens the sections, so their boundaries are lost: the sound section is seen only as a leading
// 0. A test that cares about the number of sections has to check it separately.
std::vector<int32_t> purposes(const SASecondAlarmSections& sections) {
    std::vector<int32_t> out;
    for (const auto& section : sections) {
        for (const auto& one : section) out.push_back(one->contentType);
    }
    return out;
}

// Compares field by field, so that a failure names the field that differs. A failed ASSERT leaves
// only this function; the calling test goes on with its next table.
void expectRows(const std::vector<std::vector<Row>>& expected, const SASecondAlarmSections& got) {
    auto actual = shown(got);
    // The two size checks must be fatal, because the loops index both sides by the expected sizes.
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t s = 0; s < expected.size(); ++s) {
        ASSERT_EQ(expected[s].size(), actual[s].size()) << "section " << s;
        for (size_t r = 0; r < expected[s].size(); ++r) {
            SCOPED_TRACE("section " + std::to_string(s) + " row " + std::to_string(r));
            EXPECT_EQ(expected[s][r].title, actual[s][r].title);
            EXPECT_EQ(expected[s][r].cellType, actual[s][r].cellType);
            EXPECT_EQ(expected[s][r].detail, actual[s][r].detail);
            EXPECT_EQ(expected[s][r].content, actual[s][r].content);
            EXPECT_EQ(expected[s][r].contentType, actual[s][r].contentType);
            EXPECT_EQ(expected[s][r].btnStatus, actual[s][r].btnStatus);
        }
    }
}

// One dictionary serves both places where abilities can be stored: the hardware information of a
// camera and an entry of a recorder's channel features.
NSDictionary abilities(bool on) {
    return {{"bAlarmSoundSupport", on}, {"bDualLightSupport", on}, {"bAlarmLightSupport", on}};
}

// Every ability and every rule's condition met, behind an NVR or not.
SASecondAlarmData everything(bool nvr) {
    SASecondAlarmData data;
    data.isBelongtoNVR = nvr;
    // Strength 100 is what makes the expected light rows show the "Light_effect_alarm_Height"
    // text.
    const NSDictionary light{{"bEnable", 1}, {"Strength", 100}};
    // The motion values. The sizes are not 0, because two zeros would remove the area row.
    data.resultMuDic = {{"bEnable", true}, {"sensitivity", 55}, {"bAlarmSoundEnable", true},
                        {"bPtzAutoTraceObject", true}, {"bOutClient", true}, {"WhiteLight", PlistValue(light)},
                        {"maxRectW", 8192}, {"maxRectH", 8192}};
    // bOutClient is off here but on for motion, face and e-bike, so a table that read another
    // mode's dictionary would show the wrong client switch.
    data.areaLionResultDic = {{"bAlarmSoundEnable", true}, {"bOutClient", false}, {"WhiteLight", PlistValue(light)}};
    data.hideResultDic = data.areaLionResultDic;
    // The chosen type, NoMaskDet, is what the face type row must show as its content; the list is
    // what makes that row appear at all.
    data.faceResultDic = {{"alarmType", "NoMaskDet"},
                          {"alarmTypeList", PlistValue::array({"MaskDet", "NoMaskDet", "FaceDet"})},
                          {"bAlarmSoundEnable", true}, {"bOutClient", true}, {"WhiteLight", PlistValue(light)}};
    *data.electricVehicleResultDic = {{"enable", true}, {"sensitivity", 30}, {"bOutClient", true}};
    data.audioResultDic = {{"aoGain", 80}};
    data.audioAbilityDic = {{"baoadjustSupport", true}};
    NSDictionary info = abilities(true);
    info["bPtzAutoTraceSupport"] = true;
    // Behind an NVR the sound and light abilities move into the first entry of "all". The tracking
    // ability stays in the hardware information on purpose: the missing tracking row then follows
    // from the NVR, not from a missing ability.
    if (nvr) {
        data.channelFeatureDic = {{"all", PlistValue::array({PlistValue(abilities(true))})}};
        data.infoResultDic = {{"bPtzAutoTraceSupport", true}};
    } else {
        data.infoResultDic = info;
    }
    return data;
}

// Every ability absent.
SASecondAlarmData nothing(bool nvr) {
    // The other dictionaries stay as the constructor leaves them, so the tests also cover how
    // absent values are read.
    SASecondAlarmData data;
    data.isBelongtoNVR = nvr;
    data.resultMuDic = {{"bEnable", true}};
    return data;
}

// Forms a section of its own ahead of the mode's rows. As a namespace-scope constant it is built
// during static initialisation, so its texts are looked up once, before the test bodies run.
const Row soundList{text("devset_dev_alarm_sound"), 2, text("second_common_diyAlarmSound"), "", 0};

// Compares complete rows, not just purposes, for the six modes. Camera and NVR must give the same
// tables except for the tracking row in motion mode.
TEST(SecondAlarmRows, EveryModeWithEveryAbilityShowsItsWholeTableInOrder) {
    const std::string high = text("Light_effect_alarm_Height");
    for (bool nvr : {false, true}) {
        SCOPED_TRACE(nvr ? "behind an NVR" : "camera");
        const SASecondAlarmData data = everything(nvr);
        std::vector<Row> motion{
            row("devset_dev_alarm_move", 2, "second_common_MoveAlarm", text("devset_dev_alarm_move"), 1),
            row("devset_dev_alarm_area_select", 0, nullptr, "", 8),
            row("devset_dev_sensitiveness", 0, nullptr, "55", 2),
            row("devset_dev_alarm_time", 0, nullptr, "", 3),
            row("devset_dev_alarm_voice", 3, "devset_dev_alarm_voice_tip", "", 4, true),
            row("secondAlarm_volume_set", 0, nullptr, "80%", 5),
            row("devset_dev_alarm_light", 2, "devset_dev_alarm_light_tip", high, 6)};
        // Tracking is a camera's own: never behind a recorder.
        if (!nvr) motion.push_back(row("devset_dev_auto_trace", 3, "devset_dev_auto_trace_tip", "", 7, true));
        // Added after the tracking row because sending to the client closes the table in either
        // case.
        motion.push_back(row("device_send_alarm_client", 3, nullptr, "", 13, true));
        expectRows({{soundList}, motion}, SASecondAlarmRows::build(data, SASecondAlarmModeMotion));

        // The five rows that area, face and cover end with. Their texts are equal because
        // everything() gives the three modes the same light and one shared gain; only the client
        // switch differs, hence the parameter.
        auto tail = [&](bool client) {
            return std::vector<Row>{row("devset_dev_alarm_time", 0, nullptr, "", 3),
                                    row("devset_dev_alarm_voice", 3, "devset_dev_alarm_voice_tip", "", 4, true),
                                    row("secondAlarm_volume_set", 0, nullptr, "80%", 5),
                                    row("devset_dev_alarm_light", 2, "devset_dev_alarm_light_tip", high, 6),
                                    row("device_send_alarm_client", 3, nullptr, "", 13, client)};
        };
        // The mode row comes first in each table and shows the chosen mode as its content. The two
        // map rows follow it in area mode only.
        std::vector<Row> area{
            row("devset_dev_alarm_area", 2, "second_common_objComeAlarm", text("second_seting_AlarmIntrusion"), 1),
            row("second_seting_AlarmTripMap", 0, nullptr, "", 11),
            row("second_seting_AlarmIntrusionMap", 0, nullptr, "", 12)};
        for (auto& one : tail(false)) area.push_back(one);
        expectRows({{soundList}, area}, SASecondAlarmRows::build(data, SASecondAlarmModeArea));

        std::vector<Row> face{
            row("second_seting_AlarmFace", 2, "second_seting_Alarm_Face_explain", text("second_seting_AlarmFace"), 1),
            row("second_seting_control_face", 2, "second_seting_control_face_explain", text("second_nohave_mouth"), 9),
            row("second_face_sense_area", 0, nullptr, "", 10)};
        for (auto& one : tail(true)) face.push_back(one);
        expectRows({{soundList}, face}, SASecondAlarmRows::build(data, SASecondAlarmModeFace));

        std::vector<Row> cover{
            row("devset_dev_alarm_cover", 2, "second_common_shotHideAlarm", text("cover_alarm"), 1)};
        for (auto& one : tail(false)) cover.push_back(one);
        expectRows({{soundList}, cover}, SASecondAlarmRows::build(data, SASecondAlarmModeCover));

        // E-bike and no alarm: never the sound section, schedule, sound, volume or light.
        expectRows({{row("setting_alarm_type", 2, "检测到电动车后报警", text("电动车检测报警"), 1),
                     row("devset_dev_alarm_area_select", 0, nullptr, "", 8),
                     row("devset_dev_sensitiveness", 0, nullptr, "30", 2),
                     row("device_send_alarm_client", 3, nullptr, "", 13, true)}},
                   SASecondAlarmRows::build(data, SASecondAlarmModeEBike));
        // With the alarm closed just the mode row remains, so that another mode can still be
        // chosen.
        expectRows({{row("select_alarm_type", 2, "second_common_alarmCloseSelectOther",
                         text("second_common_closeAlarm"), 1)}},
                   SASecondAlarmRows::build(data, SASecondAlarmModeClose));
    }
}

// Gives the smallest table of each mode. The face type row (9) is missing from face mode because
// there is no list of types, while the face area row (10) does not depend on one.
TEST(SecondAlarmRows, WithoutAbilitiesOnlyTheUnconditionalRowsStay) {
    struct Case {
        int32_t mode;
        std::vector<int32_t> purposes;
    } cases[] = {
        {SASecondAlarmModeMotion, {1, 8, 2, 3, 13}},
        {SASecondAlarmModeArea, {1, 11, 12, 3, 13}},
        {SASecondAlarmModeFace, {1, 10, 3, 13}},
        {SASecondAlarmModeCover, {1, 3, 13}},
        {SASecondAlarmModeEBike, {1, 8, 2, 13}},
        {SASecondAlarmModeClose, {1}},
    };
    for (bool nvr : {false, true}) {
        for (const Case& one : cases) {
            SCOPED_TRACE("mode " + std::to_string(one.mode) + (nvr ? " behind an NVR" : ""));
            auto sections = SASecondAlarmRows::build(nothing(nvr), one.mode);
            // Checked apart from the purposes, which hide section boundaries: without the sound
            // ability there must be no sound section, not even an empty one.
            ASSERT_EQ(sections.size(), 1u);
            EXPECT_EQ(purposes(sections), one.purposes);
        }
    }
    // Absent values: sensitivity "0", volume empty, switches off, light off.
    auto motion = SASecondAlarmRows::build(nothing(false), SASecondAlarmModeMotion)[0];
    // Index 2 is the sensitivity row of {1, 8, 2, 3, 13}. The row shows an absent value as 0,
    // although the picker for the same value starts at 1.
    EXPECT_EQ(motion[2]->content, "0");
    // Index 4 is the client row, the last of the five; an absent bOutClient reads as off.
    EXPECT_FALSE(motion[4]->btnStatus);
}

TEST(SecondAlarmRows, AbilitiesComeFromTheChannelFeaturesBehindAnNVRAndFromTheHardwareOtherwise) {
    // A recorder's channel ignores the hardware information's abilities; a camera ignores the features.
    SASecondAlarmData nvr = nothing(true);
    // Placed where a recorder's channel must not look: rows 0, 4 and 6 have to stay away despite
    // these abilities.
    nvr.infoResultDic = abilities(true);
    // This is the stored switch, not the ability. Together with the adjustment below it brings in
    // the volume row (5) while the sound switch row (4) is still absent.
    nvr.resultMuDic["bAlarmSoundEnable"] = true;
    nvr.audioAbilityDic = {{"baoadjustSupport", true}};
    // The volume row needs only the sound switched on and the adjustment.
    EXPECT_EQ(purposes(SASecondAlarmRows::build(nvr, SASecondAlarmModeMotion)),
              (std::vector<int32_t>{1, 8, 2, 3, 5, 13}));
    // An empty "all" reads as no abilities.
    nvr.channelFeatureDic = {{"all", PlistValue::array()}};
    EXPECT_EQ(purposes(SASecondAlarmRows::build(nvr, SASecondAlarmModeMotion)),
              (std::vector<int32_t>{1, 8, 2, 3, 5, 13}));
    // The second entry has everything off, yet rows 0, 4 and 6 appear: a later entry does not
    // cancel what the first one offers.
    nvr.channelFeatureDic = {{"all", PlistValue::array({PlistValue(abilities(true)), PlistValue(abilities(false))})}};
    EXPECT_EQ(purposes(SASecondAlarmRows::build(nvr, SASecondAlarmModeMotion)),
              (std::vector<int32_t>{0, 1, 8, 2, 3, 4, 5, 6, 13}));

    SASecondAlarmData camera = nothing(false);
    camera.channelFeatureDic = {{"all", PlistValue::array({PlistValue(abilities(true))})}};
    EXPECT_EQ(purposes(SASecondAlarmRows::build(camera, SASecondAlarmModeCover)), (std::vector<int32_t>{1, 3, 13}));
    // Assigning replaces the whole dictionary, so this ability is tested alone. It is enough for
    // the light row (6) and brings no sound rows.
    camera.infoResultDic = {{"bDualLightSupport", true}};
    EXPECT_EQ(purposes(SASecondAlarmRows::build(camera, SASecondAlarmModeCover)), (std::vector<int32_t>{1, 3, 6, 13}));
    // The other light ability is enough for row 6 as well, so either of the two will do. Tracking
    // (7) shows in motion mode.
    camera.infoResultDic = {{"bAlarmLightSupport", true}, {"bPtzAutoTraceSupport", true}};
    EXPECT_EQ(purposes(SASecondAlarmRows::build(camera, SASecondAlarmModeMotion)),
              (std::vector<int32_t>{1, 8, 2, 3, 6, 7, 13}));
}

// Starts each case from the full camera table and breaks one condition. The area row goes when
// grids are used or when both sizes are present and 0; a lone zero width or absent sizes leave it.
// The face type row goes when its list is absent, empty or just NONE, but NONE beside FaceDet
// keeps it.
TEST(SecondAlarmRows, EachRuleRemovesOnlyItsOwnRow) {
    struct Case {
        const char* what;
        // Edits the fresh data of its own case, so changes do not add up from one case to the
        // next.
        std::function<void(SASecondAlarmData&)> change;
        int32_t mode;
        int32_t gone;  // the purpose that leaves, or -1 when all stay
    } cases[] = {
        {"grids", [](auto& d) { d.resultMuDic["bUseGrids"] = true; }, SASecondAlarmModeMotion, 8},
        {"both sizes 0", [](auto& d) { d.resultMuDic["maxRectW"] = 0; d.resultMuDic["maxRectH"] = 0; },
         SASecondAlarmModeMotion, 8},
        {"only the width present and 0",
         [](auto& d) { d.resultMuDic.erase("maxRectH"); d.resultMuDic["maxRectW"] = 0; }, SASecondAlarmModeMotion, -1},
        {"sizes absent", [](auto& d) { d.resultMuDic.erase("maxRectH"); d.resultMuDic.erase("maxRectW"); },
         SASecondAlarmModeMotion, -1},
        {"alarm sound off", [](auto& d) { d.resultMuDic["bAlarmSoundEnable"] = false; }, SASecondAlarmModeMotion, 5},
        {"no volume adjustment", [](auto& d) { d.audioAbilityDic.clear(); }, SASecondAlarmModeArea, 5},
        {"face list absent", [](auto& d) { d.faceResultDic.erase("alarmTypeList"); }, SASecondAlarmModeFace, 9},
        {"face list empty", [](auto& d) { d.faceResultDic["alarmTypeList"] = PlistValue::array(); },
         SASecondAlarmModeFace, 9},
        {"face list NONE", [](auto& d) { d.faceResultDic["alarmTypeList"] = PlistValue::array({"NONE"}); },
         SASecondAlarmModeFace, 9},
        {"face list NONE and another",
         [](auto& d) { d.faceResultDic["alarmTypeList"] = PlistValue::array({"NONE", "FaceDet"}); },
         SASecondAlarmModeFace, -1},
        {"no tracking ability", [](auto& d) { d.infoResultDic.erase("bPtzAutoTraceSupport"); },
         SASecondAlarmModeMotion, 7},
    };
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        SASecondAlarmData data = everything(false);
        // Taken from the builder itself, so a case names only the row that leaves and the rest
        // must keep its order.
        auto before = purposes(SASecondAlarmRows::build(data, one.mode));
        one.change(data);
        auto expected = before;
        // The purpose must be in the mode's full table, because erasing end() is undefined. For
        // "no volume adjustment" in area mode, {0, 1, 11, 12, 3, 4, 5, 6, 13} loses its 5.
        if (one.gone >= 0) expected.erase(std::find(expected.begin(), expected.end(), one.gone));
        EXPECT_EQ(purposes(SASecondAlarmRows::build(data, one.mode)), expected);
    }
}

// The light text needs an enabled dictionary with a strength of exactly 0, 50 or 100. A strength
// of 30 is not rounded to a neighbour but reads as closed, as do a missing key, a plain "50" and a
// null value.
TEST(SecondAlarmRows, ValueTextsOfLightVolumeSensitivityAndFaceType) {
    struct Light {
        PlistValue value;
        const char* key;
    } lights[] = {
        {PlistValue::dictionary({{"bEnable", 1}, {"Strength", 0}}), "Light_effect_alarm_low"},
        {PlistValue::dictionary({{"bEnable", 1}, {"Strength", 50}}), "Light_effect_alarm_middle"},
        {PlistValue::dictionary({{"bEnable", true}, {"Strength", 100}}), "Light_effect_alarm_Height"},
        {PlistValue::dictionary({{"bEnable", 1}, {"Strength", 30}}), "Light_effect_alarm_close"},
        {PlistValue::dictionary({{"bEnable", 0}, {"Strength", 50}}), "Light_effect_alarm_close"},
        {PlistValue::dictionary({{"Strength", 50}}), "Light_effect_alarm_close"},
        {PlistValue::dictionary({{"bEnable", 1}}), "Light_effect_alarm_close"},
        {PlistValue("50"), "Light_effect_alarm_close"},
        {PlistValue(), "Light_effect_alarm_close"},
    };
    for (const Light& one : lights) {
        EXPECT_EQ(SASecondAlarmRows::lightAlarmLabelContent(one.value), text(one.key)) << one.value.description();
    }
    EXPECT_EQ(SASecondAlarmRows::faceTypeTitle("MaskDet"), text("second_have_mouth"));
    EXPECT_EQ(SASecondAlarmRows::faceTypeTitle("NoMaskDet"), text("second_nohave_mouth"));
    EXPECT_EQ(SASecondAlarmRows::faceTypeTitle("FaceDet"), text("second_all_face_sense"));
    EXPECT_EQ(SASecondAlarmRows::faceTypeTitle(""), "");

    SASecondAlarmData data = everything(false);
    // A fractional gain is cut, not rounded: 7.9 must show as "7%".
    data.audioResultDic = {{"aoGain", 7.9}};
    data.faceResultDic.erase("alarmType");
    // Section 0 is the sound list. In section 1 the area rows run 1, 11, 12, 3, 4, 5, so index 5
    // is the volume.
    EXPECT_EQ(SASecondAlarmRows::build(data, SASecondAlarmModeArea)[1][5]->content, "7%");
    // Index 1 is the face type row. It stays because the list of types is still there, but without
    // a chosen type it has no content.
    EXPECT_EQ(SASecondAlarmRows::build(data, SASecondAlarmModeFace)[1][1]->content, "");
    data.audioResultDic.clear();
    // Without a gain the row stays, since it depends on the switch and the adjustment, and its
    // content is empty instead of "0%".
    EXPECT_EQ(SASecondAlarmRows::build(data, SASecondAlarmModeArea)[1][5]->content, "");
}

// Motion (0) and close (5) are always offered. bRLSupport adds area (1), bHideSupport cover (3),
// and bFaceCapSupport face (2), unless bTemperatureSupport is set or the channel is behind an NVR.
TEST(SecondAlarmRows, TheModeSheetOffersTheModesTheAbilitiesAllow) {
    struct Case {
        const char* what;
        bool nvr;
        NSDictionary support;
        bool ebike;
        // In sheet order, which is not numeric: face (2) stands before area (1). That is why the
        // caller needs modeArray to turn a tapped position into a mode.
        std::vector<int32_t> modes;
    } cases[] = {
        {"nothing", false, {}, false, {0, 5}},
        {"everything", false,
         {{"bHideSupport", true}, {"bRLSupport", true}, {"bFaceCapSupport", true}}, true, {0, 2, 1, 3, 4, 5}},
        {"temperature hides face", false,
         {{"bHideSupport", true}, {"bRLSupport", true}, {"bFaceCapSupport", true}, {"bTemperatureSupport", true}},
         false, {0, 1, 3, 5}},
        {"face not behind an NVR", true, {{"bFaceCapSupport", true}, {"bRLSupport", true}}, false, {0, 1, 5}},
        {"cover alone", false, {{"bHideSupport", 1}}, false, {0, 3, 5}},
    };
    // Indexed by mode number, not by position in the sheet. With everything supported, sheet[1] is
    // mode 2 and must equal titles[2].
    const std::string titles[] = {text("second_seting_AlarmModeMotion"), text("second_seting_AlarmModeArea"),
                                  text("second_seting_AlarmModeFace"), text("second_seting_AlarmModeHide"),
                                  text("电动车检测报警"), text("second_seting_AlarmModeClose")};
    for (const Case& one : cases) {
        SCOPED_TRACE(one.what);
        SASecondAlarmData data;
        data.isBelongtoNVR = one.nvr;
        data.supportResultDic = one.support;
        // The value is false on purpose: the presence of "enable" offers the e-bike mode, not its
        // being switched on.
        if (one.ebike) *data.electricVehicleResultDic = {{"enable", false}};
        // Filled with more entries than a sheet can have, so the comparison fails if the function
        // appends or overwrites in place without replacing the old content.
        std::vector<int32_t> modeArray{9, 9, 9, 9, 9, 9, 9};
        auto sheet = SASecondAlarmRows::getAlarmTypeSheetArray(data, modeArray);
        EXPECT_EQ(modeArray, one.modes);
        ASSERT_EQ(sheet.size(), one.modes.size());
        for (size_t i = 0; i < sheet.size(); ++i) EXPECT_EQ(sheet[i], titles[size_t(one.modes[i])]);
    }
    // An e-bike dictionary read without "enable" offers no e-bike mode.
    SASecondAlarmData data;
    *data.electricVehicleResultDic = {{"sensitivity", 50}};
    std::vector<int32_t> modeArray;
    SASecondAlarmRows::getAlarmTypeSheetArray(data, modeArray);
    // Just the two unconditional modes: a sensitivity alone does not count as e-bike support.
    EXPECT_EQ(modeArray, (std::vector<int32_t>{0, 5}));
}

TEST(SecondAlarmRows, TheFaceSheetListsTheDevicesTypesInOrder) {
    SASecondAlarmData data;
    data.faceResultDic = {{"alarmTypeList", PlistValue::array({"MaskDet", "FaceDet"})}};
    // The titles follow the device's list, and NoMaskDet, which the list lacks, is not offered.
    EXPECT_EQ(SASecondAlarmRows::getFaceSheetArray(data),
              (std::vector<std::string>{text("second_have_mouth"), text("second_all_face_sense")}));
    data.faceResultDic.clear();
    EXPECT_TRUE(SASecondAlarmRows::getFaceSheetArray(data).empty());
}

TEST(SecondAlarmRows, PickerDefaultsAreClampedIntoTheirRanges) {
    struct Case {
        // A null value stands for a key that is left out of the dictionary.
        PlistValue stored;
        int64_t sensitivity;
    } sensitivities[] = {{PlistValue(), 1}, {PlistValue(0), 1}, {PlistValue(1), 1}, {PlistValue(55), 55},
                         {PlistValue(250), 100}, {PlistValue(-3), 1}, {PlistValue("70"), 70}};
    for (const Case& one : sensitivities) {
        // The two modes keep their sensitivity in different dictionaries but share the range 1 to
        // 100: 0 and -3 become 1, 250 becomes 100, and the string "70" is read as 70.
        for (int32_t mode : {SASecondAlarmModeMotion, SASecondAlarmModeEBike}) {
            SASecondAlarmData data;
            // A reference, so the write below lands in data. Only the dictionary of the tested
            // mode is filled; reading the other one would give 1 where 55 is expected.
            NSDictionary& dic = mode == SASecondAlarmModeMotion ? data.resultMuDic : *data.electricVehicleResultDic;
            if (!one.stored.isNull()) dic["sensitivity"] = one.stored;
            auto picker = SASecondAlarmRows::sensitivityPicker(data, mode);
            EXPECT_EQ(picker.defaultValue, one.sensitivity) << one.stored.description();
            EXPECT_EQ(picker.minValue, 1);
            EXPECT_EQ(picker.maxValue, 100);
            EXPECT_EQ(picker.title, text(mode == SASecondAlarmModeMotion ? "catch_move_sensitivity" : "电动车检测灵敏度"));
        }
    }
    // The volume range starts at 0, unlike sensitivity, so a stored 0 stays 0 and an absent gain
    // also gives 0; -5 is raised to 0 and 150 lowered to 100.
    struct Gain {
        PlistValue stored;
        int64_t value;
    } gains[] = {{PlistValue(), 0}, {PlistValue(80), 80}, {PlistValue(150), 100}, {PlistValue(-5), 0}, {PlistValue(0), 0}};
    for (const Gain& one : gains) {
        SASecondAlarmData data;
        if (!one.stored.isNull()) data.audioResultDic["aoGain"] = one.stored;
        auto picker = SASecondAlarmRows::volumePicker(data);
        EXPECT_EQ(picker.defaultValue, one.value) << one.stored.description();
        EXPECT_EQ(picker.minValue, 0);
        EXPECT_EQ(picker.maxValue, 100);
        EXPECT_EQ(picker.title, text("secondAlarm_volume_set"));
    }
}

TEST(SecondAlarmRows, HeightsFollowTheShorterScreenSide) {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    // Heights are given in units of a 750-wide layout. Taking the shorter side makes them
    // independent of orientation: a side of 375 gives a unit of 0.5, so rows of 60 and 50 and a
    // header of 15.
    const CGFloat unit = std::min(screen.width, screen.height) / 750;
    EXPECT_DOUBLE_EQ(SASecondAlarmRows::rowHeight(2), 120 * unit);
    EXPECT_DOUBLE_EQ(SASecondAlarmRows::rowHeight(3), 120 * unit);
    EXPECT_DOUBLE_EQ(SASecondAlarmRows::rowHeight(0), 100 * unit);
    EXPECT_DOUBLE_EQ(SASecondAlarmRows::rowHeight(1), 100 * unit);
    // No table in these tests uses kind 7; it shows that other kinds fall back to the lower
    // height.
    EXPECT_DOUBLE_EQ(SASecondAlarmRows::rowHeight(7), 100 * unit);
    EXPECT_DOUBLE_EQ(SASecondAlarmRows::headerHeight(), 30 * unit);
    // A fixed value that does not scale with the screen, tiny but not 0.
    EXPECT_DOUBLE_EQ(SASecondAlarmRows::footerHeight(), 0.001);
}

}  // namespace SecondAlarmRowsTesting
