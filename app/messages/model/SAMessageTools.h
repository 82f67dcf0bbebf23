#pragma once
// The alarm vocabulary in the screens' words: categories to icons and names, event types to texts, the
// alarm video page's category positions, the type selector's short names and icons, and the application's
// own texts for service reply codes.

#include <cstdint>
#include <string>

class SAMessageTools {
public:
    SAMessageTools() = delete;

    // "msg_warn_icon1" to "msg_warn_icon7"; any text not a category (empty too) gives the seventh.
    static std::string getIconNameWithAlarmCategory(const std::string& category);
    // The localised "msg_name_1" to "msg_name_7", chosen as the icon is.
    static std::string getNameWithAlarmCategory(const std::string& category);
    // The localised "msg_alarm_type_<n>" of one of the 55 event types (exact text), else the empty text.
    static std::string getAlarmTypeString(const std::string& type);
    // 1 to 6 for "all", "MOTION_DETECTION", "PD_ALARM", "REGION_INVASION_ALARM", "INTELLIGENCE",
    // "UNKNOWN_ALARM"; 0 for every other text.
    static int64_t getIndexWithString(const std::string& text);
    // The type selector's rows 1 to 5; the empty text outside.
    static std::string getSimpleNameWithIndex(int64_t index);
    static std::string getSimpleIconNameWithIndex(int64_t index);
    // The localised text of "message_code_<code>" for the codes the application explains itself, else
    // the empty text.
    static std::string getCodeMessageWithCode(int64_t code);
    // The six categories whose messages have a picture and a clip.
    static bool isClipCategory(const std::string& category);
};
