/*
 * Turns the alarm parameter dictionaries and the armed mode into sections of row models, and
 * supplies the sheet titles, row heights and picker ranges that go with them. For a page, build
 * picks the ability dictionary and the mode's dictionary, lists candidate rows as RowSpec entries,
 * drops those whose rule fails and converts the others with makeRow. The sheet functions return
 * titles whose positions stand for a mode or a face code. No state is kept between calls, so a
 * changed dictionary shows once build runs again.
 */
#include "alarm/settings/SASecondAlarmRows.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "Foundation/NSBundle.h"
#include "UIKit/UIScreen.h"
#include "settings/second/SASecondReply.h"

namespace {

// Looks a key up without inserting it. When the key is there the reference points into dic, so it
// must not outlive dic or that entry.
const PlistValue& member(const NSDictionary& dic, const char* key) {
    auto found = dic.find(key);
    return found == dic.end() ? PlistValue::null() : found->second;
}

bool flag(const NSDictionary& dic, const char* key) { return SASecondReply::flag(dic, key); }

std::string text(const char* key) { return NSLocalizedString(key, ""); }

// One candidate row before filtering. title and detail are localization keys that makeRow
// resolves, while content is display text already and is copied as it is.
struct RowSpec {
    const char* title;
    int64_t cellType;
    const char* detail;  // a key, or null
    std::string content;
    int32_t contentType;
    const char* switchKey;      // the mode dictionary's key a switch shows, or null
    std::function<bool()> shown;  // the row's rule, or none
};

SASetingBaseModel::Ptr makeRow(const RowSpec& spec, const NSDictionary& modeDic) {
    auto row = std::make_shared<SASetingBaseModel>();
    row->title = text(spec.title);
    row->detail = spec.detail ? text(spec.detail) : std::string();
    row->content = spec.content;
    row->cellType = spec.cellType;
    row->contentType = spec.contentType;
    row->btnStatus = spec.switchKey ? flag(modeDic, spec.switchKey) : false;
    return row;
}

std::string sensitivityText(const NSDictionary& dic) {
    const PlistValue& value = member(dic, "sensitivity");
    return value.isNull() ? "0" : value.stringValue();
}

// An aoGain of 60 gives "60%"; when it is absent the text is empty, so the row shows no made-up
// volume.
std::string volumeText(const SASecondAlarmData& data) {
    const PlistValue& gain = member(data.audioResultDic, "aoGain");
    if (gain.isNull()) return {};
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d%%", gain.intValue());
    return buffer;
}

// A size that reads 1 when absent, so that only two reported zeros hide the area row.
int64_t rectSide(const NSDictionary& dic, const char* key) {
    const PlistValue& value = member(dic, key);
    return value.isNull() ? 1 : value.longLongValue();
}

// Tells whether there is a face type to choose: [] and ["NONE"] do not count, but ["NONE",
// "FaceDet"] does, since just a lone "NONE" is ruled out.
bool faceTypeListUsable(const NSDictionary& face) {
    const NSArray& list = member(face, "alarmTypeList").arrayValue();
    if (list.empty()) return false;
    return !(list.size() == 1 && list.front().stringValue() == "NONE");
}

}  // namespace

namespace SASecondAlarmRows {

const NSDictionary& modeDictionary(const SASecondAlarmData& data, int32_t mode) {
    // Static, so that the reference returned for a mode without a dictionary stays valid after the
    // call.
    static const NSDictionary empty;
    switch (mode) {
        case SASecondAlarmModeMotion: return data.resultMuDic;
        case SASecondAlarmModeArea: return data.areaLionResultDic;
        case SASecondAlarmModeFace: return data.faceResultDic;
        case SASecondAlarmModeCover: return data.hideResultDic;
        case SASecondAlarmModeEBike: return *data.electricVehicleResultDic;
        default: return empty;
    }
}

NSDictionary abilitySource(const SASecondAlarmData& data) {
    if (!data.isBelongtoNVR) return data.infoResultDic;
    const NSArray& all = member(data.channelFeatureDic, "all").arrayValue();
    // front() on an empty array is undefined, so an absent or empty "all" list gives an empty
    // dictionary instead.
    return all.empty() ? NSDictionary() : all.front().dictionaryValue();
}

std::string lightAlarmLabelContent(const PlistValue& whiteLight) {
    // The light counts as on only with both keys present and one of three exact strengths.
    // Strength 0 with bEnable set gives the low text, not the closed one; strength 30, or 50 with
    // bEnable 0, ends at the closed text.
    if (whiteLight.isDictionary() && whiteLight.contains("bEnable") && whiteLight["bEnable"].longLongValue() != 0 &&
        whiteLight.contains("Strength")) {
        switch (whiteLight["Strength"].longLongValue()) {
            case 0: return text("Light_effect_alarm_low");
            case 50: return text("Light_effect_alarm_middle");
            case 100: return text("Light_effect_alarm_Height");
            default: break;
        }
    }
    return text("Light_effect_alarm_close");
}

std::string faceTypeTitle(const std::string& code) {
    if (code == "MaskDet") return text("second_have_mouth");
    if (code == "NoMaskDet") return text("second_nohave_mouth");
    if (code == "FaceDet") return text("second_all_face_sense");
    return code;
}

// Works in two passes. The list is filled first, with content computed on the spot; the rules run
// afterwards in the loop at the end. They capture locals of this call by reference, so a RowSpec
// must not be kept after build returns. List order is the order on the page.
SASecondAlarmSections build(const SASecondAlarmData& data, int32_t mode) {
    SASecondAlarmSections sections;
    const NSDictionary abilities = abilitySource(data);
    const NSDictionary& dic = SASecondAlarmRows::modeDictionary(data, mode);

    // The range covers modes 0 to 3, so e-bike and no alarm get no separate sound section and
    // their single section is the first one.
    if (mode >= SASecondAlarmModeMotion && mode <= SASecondAlarmModeCover && flag(abilities, "bAlarmSoundSupport")) {
        sections.push_back({makeRow({"devset_dev_alarm_sound", 2, "second_common_diyAlarmSound", "",
                                     SASecondAlarmRowSounds, nullptr, {}},
                                    dic)});
    }

    auto soundRule = [&] { return flag(abilities, "bAlarmSoundSupport"); };
    // The volume row depends on the mode's own sound switch as well as on the audio ability, so
    // once a stored change turns the switch off, the next rebuild drops the row.
    auto volumeRule = [&] { return flag(dic, "bAlarmSoundEnable") && flag(data.audioAbilityDic, "baoadjustSupport"); };
    auto lightRule = [&] { return flag(abilities, "bDualLightSupport") || flag(abilities, "bAlarmLightSupport"); };
    const std::string light = lightAlarmLabelContent(member(dic, "WhiteLight"));
    // The rows every mode from motion to cover ends with.
    auto commonTail = [&](std::vector<RowSpec>& specs) {
        specs.push_back({"devset_dev_alarm_time", 0, nullptr, "", SASecondAlarmRowSchedule, nullptr, {}});
        specs.push_back({"devset_dev_alarm_voice", 3, "devset_dev_alarm_voice_tip", "", SASecondAlarmRowAlarmSound,
                         "bAlarmSoundEnable", soundRule});
        specs.push_back({"secondAlarm_volume_set", 0, nullptr, volumeText(data), SASecondAlarmRowVolume, nullptr,
                         volumeRule});
        specs.push_back({"devset_dev_alarm_light", 2, "devset_dev_alarm_light_tip", light, SASecondAlarmRowLight,
                         nullptr, lightRule});
    };
    const RowSpec client{"device_send_alarm_client", 3, nullptr, "", SASecondAlarmRowClient, "bOutClient", {}};

    std::vector<RowSpec> specs;
    switch (mode) {
        case SASecondAlarmModeMotion:
            specs.push_back({"devset_dev_alarm_move", 2, "second_common_MoveAlarm", text("devset_dev_alarm_move"),
                             SASecondAlarmRowMode, nullptr, {}});
            specs.push_back({"devset_dev_alarm_area_select", 0, nullptr, "", SASecondAlarmRowArea, nullptr, [&] {
                                 // The row is hidden when bUseGrids is set or when both sides are
                                 // 0. With maxRectH 0 and maxRectW absent the sides read 0 and 1,
                                 // so the row stays.
                                 return !flag(dic, "bUseGrids") &&
                                        !(rectSide(dic, "maxRectH") == 0 && rectSide(dic, "maxRectW") == 0);
                             }});
            specs.push_back({"devset_dev_sensitiveness", 0, nullptr, sensitivityText(dic),
                             SASecondAlarmRowSensitivity, nullptr, {}});
            commonTail(specs);
            // Tracking reads infoResultDic directly instead of abilitySource, and a channel behind
            // an NVR is excluded whatever that dictionary says.
            specs.push_back({"devset_dev_auto_trace", 3, "devset_dev_auto_trace_tip", "", SASecondAlarmRowTrace,
                             "bPtzAutoTraceObject",
                             [&] { return flag(data.infoResultDic, "bPtzAutoTraceSupport") && !data.isBelongtoNVR; }});
            specs.push_back(client);
            break;
        case SASecondAlarmModeArea:
            specs.push_back({"devset_dev_alarm_area", 2, "second_common_objComeAlarm",
                             text("second_seting_AlarmIntrusion"), SASecondAlarmRowMode, nullptr, {}});
            specs.push_back({"second_seting_AlarmTripMap", 0, nullptr, "", SASecondAlarmRowLine, nullptr, {}});
            specs.push_back({"second_seting_AlarmIntrusionMap", 0, nullptr, "", SASecondAlarmRowShape, nullptr, {}});
            commonTail(specs);
            specs.push_back(client);
            break;
        case SASecondAlarmModeFace:
            specs.push_back({"second_seting_AlarmFace", 2, "second_seting_Alarm_Face_explain",
                             text("second_seting_AlarmFace"), SASecondAlarmRowMode, nullptr, {}});
            specs.push_back({"second_seting_control_face", 2, "second_seting_control_face_explain",
                             faceTypeTitle(member(dic, "alarmType").stringValue()), SASecondAlarmRowFaceType, nullptr,
                             [&] { return faceTypeListUsable(dic); }});
            specs.push_back({"second_face_sense_area", 0, nullptr, "", SASecondAlarmRowFaceArea, nullptr, {}});
            commonTail(specs);
            specs.push_back(client);
            break;
        case SASecondAlarmModeCover:
            specs.push_back({"devset_dev_alarm_cover", 2, "second_common_shotHideAlarm", text("cover_alarm"),
                             SASecondAlarmRowMode, nullptr, {}});
            commonTail(specs);
            specs.push_back(client);
            break;
        case SASecondAlarmModeEBike:
            // E-bike does not use commonTail, so it has no schedule, sound, volume or light row.
            specs.push_back({"setting_alarm_type", 2, "检测到电动车后报警", text("电动车检测报警"), SASecondAlarmRowMode,
                             nullptr, {}});
            specs.push_back({"devset_dev_alarm_area_select", 0, nullptr, "", SASecondAlarmRowArea, nullptr, {}});
            specs.push_back({"devset_dev_sensitiveness", 0, nullptr, sensitivityText(dic),
                             SASecondAlarmRowSensitivity, nullptr, {}});
            specs.push_back(client);
            break;
        default:
            specs.push_back({"select_alarm_type", 2, "second_common_alarmCloseSelectOther",
                             text("second_common_closeAlarm"), SASecondAlarmRowMode, nullptr, {}});
            break;
    }

    SASecondAlarmSection section;
    for (const RowSpec& spec : specs) {
        if (!spec.shown || spec.shown()) section.push_back(makeRow(spec, dic));
    }
    sections.push_back(std::move(section));
    return sections;
}

// Titles and modes are pushed in pairs, so a chosen index has to be looked up in modeArray and not
// taken as the mode itself. The entries do not follow the mode numbers: with face offered, index 1
// is mode 2.
std::vector<std::string> getAlarmTypeSheetArray(const SASecondAlarmData& data, std::vector<int32_t>& modeArray) {
    const NSDictionary& support = data.supportResultDic;
    const bool offersFace = !data.isBelongtoNVR && flag(support, "bFaceCapSupport") &&
                            !flag(support, "bTemperatureSupport");
    // For e-bike the presence of "enable" in its dictionary counts as support, whatever its value,
    // so an empty holder hides the entry.
    const struct {
        const char* title;
        int32_t mode;
        bool offered;
    } entries[] = {
        {"second_seting_AlarmModeMotion", SASecondAlarmModeMotion, true},
        {"second_seting_AlarmModeFace", SASecondAlarmModeFace, offersFace},
        {"second_seting_AlarmModeArea", SASecondAlarmModeArea, flag(support, "bRLSupport")},
        {"second_seting_AlarmModeHide", SASecondAlarmModeCover, flag(support, "bHideSupport")},
        {"电动车检测报警", SASecondAlarmModeEBike, data.electricVehicleResultDic->count("enable") > 0},
        {"second_seting_AlarmModeClose", SASecondAlarmModeClose, true},
    };
    std::vector<std::string> titles;
    // Emptied first, since leftovers from an earlier sheet would break the index match with
    // titles.
    modeArray.clear();
    for (const auto& entry : entries) {
        if (!entry.offered) continue;
        titles.push_back(text(entry.title));
        modeArray.push_back(entry.mode);
    }
    return titles;
}

// Gives one title per code in list order, "NONE" and unknown codes included, so a chosen index is
// also the index of the code.
std::vector<std::string> getFaceSheetArray(const SASecondAlarmData& data) {
    std::vector<std::string> titles;
    for (const PlistValue& code : member(data.faceResultDic, "alarmTypeList").arrayValue()) {
        titles.push_back(faceTypeTitle(code.stringValue()));
    }
    return titles;
}

// One design unit, with 750 of them across the shorter screen side: a side of 375 points gives
// 0.5, so a row of 120 units is 60 points high. Taking the shorter side keeps the heights equal in
// both orientations.
static CGFloat unit() {
    const CGSize screen = UIScreen::mainScreen()->bounds().size;
    return std::min(screen.width, screen.height) / 750;
}

CGFloat rowHeight(int64_t cellType) { return (cellType == 2 || cellType == 3 ? 120 : 100) * unit(); }
CGFloat headerHeight() { return 30 * unit(); }
// Tiny but not 0, which UIKit's grouped tables take as a request for their default height.
CGFloat footerHeight() { return 0.001; }

// The mode selects both the title and the dictionary the start value comes from. A reported 0
// opens at 1 and a reported 130 at 100.
PickerValues sensitivityPicker(const SASecondAlarmData& data, int32_t mode) {
    PickerValues values;
    values.title = text(mode == SASecondAlarmModeEBike ? "电动车检测灵敏度" : "catch_move_sensitivity");
    values.maxValue = 100;
    values.minValue = 1;
    // A device may report a value outside the slider's range: open it at the nearest end.
    values.defaultValue =
        std::clamp<int64_t>(member(modeDictionary(data, mode), "sensitivity").longLongValue(), 1, 100);
    return values;
}

PickerValues volumePicker(const SASecondAlarmData& data) {
    PickerValues values;
    values.title = text("secondAlarm_volume_set");
    values.maxValue = 100;
    values.minValue = 0;
    // The type is spelled out because the int literals and the wider reported value would not
    // deduce to one type. Unlike for sensitivity, a reported 0 is kept, as the range starts there.
    values.defaultValue = std::clamp<int64_t>(member(data.audioResultDic, "aoGain").longLongValue(), 0, 100);
    return values;
}

}  // namespace SASecondAlarmRows
