/*
 * Turns alarm categories, event types, selector rows and reply codes into icon names, localised
 * texts and positions by looking them up in fixed tables. Except for the reply codes, which go
 * into the text's key as they are, an entry's place in its table carries the meaning, so inserting
 * or reordering entries shifts the names of those behind them. Lookups compare the whole text,
 * case included, and a miss gives a fallback instead of an error. Nothing is kept between calls.
 */
#include "messages/model/SAMessageTools.h"

#include <algorithm>
#include <array>

#include "Foundation/NSBundle.h"

namespace {

// Order does not matter here: a code only has to be present, and each needs its own
// "message_code_<code>" text.
constexpr std::array<int64_t, 20> kExplainedCodes = {500,  1001, 1002, 1003, 1004, 1005, 1006, 2009, 3003, 3004,
                                                     3007, 3008, 3009, 3022, 3024, 3026, 3029, 3036, 3061, 6001};

// In the order of their icons and names; any other text takes the last.
constexpr std::array<const char*, 6> kCategories = {"DEVICE_ALARM",          "MOTION_DETECTION", "PD_ALARM",
                                                    "REGION_INVASION_ALARM", "COVER_ALARM",      "INTELLIGENCE"};

// "msg_alarm_type_<n>" is the text of the n-th type (from 1).
constexpr std::array<const char*, 55> kAlarmTypes = {
    "DEVICE_OFFLINE",          "DISK_FAILURE",           "MOTION_DETECTION",
    "PD_ALARM",                "REGION_INVASION_ALARM",  "COVER_ALARM",
    "POWER_OFF",               "DISCONNECT",             "DISK_ERROR",
    "DISK_FULL",               "DISK_MISS",              "VIDEO_MISS",
    "EXTERNAL_ALARM",          "ALARM_INPUT",            "MODBUS_ALARM",
    "SECURITY_ALARM",          "ALARM_INPUT_BOX",        "INTERNAL_ALARM",
    "MANUAL_ALARM",            "IPC_SWITCH_ALARM",       "TRIPWIRE_DETECTION",
    "DEVICE_ONLINE",           "TRIPWIRE_AND_INVASION_ALARM", "PEOPLE_GATHERING",
    "OVERCROWDING_DETECTION",  "WANDERING_DETECTION",    "MOVE_QUICKLY",
    "PEOPLE_LEAVING",          "CROWD_DENSITY",          "PASSENGER_FLOW",
    "SCENE_CHANGE",            "OBJECT_MOVED",           "OBJECT_LEFT",
    "SPACE_OCCUPANCY_DETECTION", "VIRTUAL_FOCUS",        "FIREWORK_DETECTION",
    "VOICE_DETECTION",         "VOICE_RISE_DETECTION",   "VOICE_DROP_DETECTION",
    "SCREAM_DETECTION",        "FACE_DECTECTION_ALARM",  "FACE_RECOGNITION_ALARM",
    "FACE_MASK_ALARM",         "FACE_NO_MASK_ALARM",     "EBIKE_DETECTION_ALARM",
    "TAKE_AND_LEAVE",          "INTELLIGENCE",           "HIGH_ALTITUDE_PARABOLIC",
    "TEMPERATURE_DETECTION",   "MATERIAL_TEMPERATURE_DETECTION", "FACE_RECOGNITION_WHITELIST",
    "FACE_RECOGNITION_BLACKLIST", "FACE_RECOGNITION_STRANGER", "MASK_DETECTION",
    "LEAVING_DETECTION"};

// The order is the numbering getIndexWithString returns, from 1. It differs from kCategories:
// "INTELLIGENCE" is 5 here but 6 there.
constexpr std::array<const char*, 6> kPositions = {"all",          "MOTION_DETECTION", "PD_ALARM", "REGION_INVASION_ALARM",
                                                   "INTELLIGENCE", "UNKNOWN_ALARM"};

// Row n of the selector takes entry n - 1; the length must stay equal to the upper bound of 5
// checked in getSimpleIconNameWithIndex.
constexpr std::array<const char*, 5> kSimpleIcons = {"msg_warn_icon2", "msg_warn_icon3", "msg_warn_icon4",
                                                     "alarm_smart_icon", "alarm_no_know_icon"};

// Gives the place in kCategories counted from 1, so "PD_ALARM" at index 2 gives 3 and
// "msg_warn_icon3". A miss gives 7, one past the six entries; a seventh category would collide
// with that fallback.
size_t categoryNumber(const std::string& category) {
    const auto found = std::find(kCategories.begin(), kCategories.end(), category);
    return found == kCategories.end() ? 7 : size_t(found - kCategories.begin()) + 1;
}

}  // namespace

std::string SAMessageTools::getIconNameWithAlarmCategory(const std::string& category) {
    return "msg_warn_icon" + std::to_string(categoryNumber(category));
}

std::string SAMessageTools::getNameWithAlarmCategory(const std::string& category) {
    return NSLocalizedString("msg_name_" + std::to_string(categoryNumber(category)), "");
}

// The type's index plus one is the text's number: "PD_ALARM" stands at index 3 and reads
// "msg_alarm_type_4".
std::string SAMessageTools::getAlarmTypeString(const std::string& type) {
    const auto found = std::find(kAlarmTypes.begin(), kAlarmTypes.end(), type);
    if (type.empty() || found == kAlarmTypes.end()) return {};
    return NSLocalizedString("msg_alarm_type_" + std::to_string(found - kAlarmTypes.begin() + 1), "");
}

// Since 0 means not found, a caller must check for it before using the result as a position; "all"
// gives 1 and "UNKNOWN_ALARM" 6.
int64_t SAMessageTools::getIndexWithString(const std::string& text) {
    const auto found = std::find(kPositions.begin(), kPositions.end(), text);
    return found == kPositions.end() ? 0 : int64_t(found - kPositions.begin()) + 1;
}

std::string SAMessageTools::getSimpleNameWithIndex(int64_t index) {
    if (index < 1 || index > 5) return {};
    return NSLocalizedString("msg_simple_name_" + std::to_string(index), "");
}

std::string SAMessageTools::getSimpleIconNameWithIndex(int64_t index) {
    if (index < 1 || index > 5) return {};
    return kSimpleIcons[size_t(index - 1)];
}

// A caller can take the empty text as the sign that it must find its own words for the code.
std::string SAMessageTools::getCodeMessageWithCode(int64_t code) {
    if (std::find(kExplainedCodes.begin(), kExplainedCodes.end(), code) == kExplainedCodes.end()) return {};
    return NSLocalizedString("message_code_" + std::to_string(code), "");
}

// "DEVICE_ALARM" is the one entry of kCategories left out, while "UNKNOWN_ALARM" counts although
// it has no icon of its own there. SAMessageFilterVideoViewController::categories lists the same
// six, so change both together.
bool SAMessageTools::isClipCategory(const std::string& category) {
    return category == "MOTION_DETECTION" || category == "PD_ALARM" || category == "REGION_INVASION_ALARM" ||
           category == "COVER_ALARM" || category == "INTELLIGENCE" || category == "UNKNOWN_ALARM";
}
