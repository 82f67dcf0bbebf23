// The alarm style's message: the day of the alarm and its type's text.
#include "common/alerts/QZCNimbravaAlertView.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSString.h"

namespace {

// Both halves of a group, offsets 0 to 9 and 16 to 25, fold onto the same digit, and that digit
// picks the key at the same index. With base 61696, types 61704 and 61720 have offsets 8 and 24,
// both become 8 and share keys[2]. A digit not listed, such as 5, gets the general key.
std::string sensorKey(long type, long base, const long lastDigits[4], const char* keys[4]) {
    long digit = type - base;
    if (digit >= 16) digit -= 16;
    for (int i = 0; i < 4; ++i)
        if (digit == lastDigits[i]) return keys[i];
    return "sensor_alarm_list_61700";
}

// The localisation key of an alarm type.
std::string alarmKey(long type) {
    if ((type >= 0 && type <= 12) || type == 15 || type == 16 || type == 17 || type == 22)
        return "home_alarm_" + std::to_string(type);
    // Three neighbouring types share the key of their ten: 121 gives "home_alarm_120", while 123
    // matches no range and falls through to the last return.
    for (long group = 100; group <= 160; group += 10)
        if (type >= group && type <= group + 2) return "home_alarm_" + std::to_string(group);
    if (type == 170) return "home_alarm_901";
    if (type >= 180 && type <= 189) return "home_alarm_12";
    if (type >= 201 && type <= 228) return "lock_alarm_" + std::to_string(type);
    static const long digits[4] = {0, 1, 8, 9};
    struct Group { long base; long key0; };
    static const Group groups[] = {{61696, 61712}, {61952, 61968}, {62208, 62224}, {62464, 62480}, {65024, 65040}};
    for (const auto& group : groups) {
        bool inGroup = (type >= group.base && type <= group.base + 9) ||
                       (type >= group.base + 16 && type <= group.base + 25);
        if (!inGroup) continue;
        std::string k0 = "sensor_alarm_list_" + std::to_string(group.key0),
                    k1 = "sensor_alarm_list_" + std::to_string(group.key0 + 1),
                    k8 = "sensor_alarm_list_" + std::to_string(group.key0 + 8),
                    k9 = "sensor_alarm_list_" + std::to_string(group.key0 + 9);
        // These pointers look into k0 to k9, so the strings must outlive the call; the result is a
        // string of its own.
        const char* keys[4] = {k0.c_str(), k1.c_str(), k8.c_str(), k9.c_str()};
        return sensorKey(type, group.base, digits, keys);
    }
    // These pairs stay out of the table because their offsets differ: 62721 goes with 62738, not
    // 62737.
    if (type == 62720 || type == 62736) return "sensor_alarm_list_62736";
    if (type == 62721 || type == 62738) return "sensor_alarm_list_62738";
    if (type == 62728 || type == 62744) return "sensor_alarm_list_62744";
    if (type == 62729 || type == 62746) return "sensor_alarm_list_62746";
    return "sensor_alarm_list_61700";
}

// Values replace "%@" in order. A placeholder without a value vanishes, surplus values are
// ignored, and inserted text is not scanned again.
std::string fillFormat(const std::string& format, const std::vector<std::string>& values) {
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            if (next < values.size()) out += values[next++];
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace

std::string QZCNimbravaAlertView::getAlarmMessage() const {
    auto read = [this](const char* key) -> std::string {
        auto it = _alarmDict.find(key);
        return it == _alarmDict.end() ? "" : it->second.stringValue();
    };
    std::string atss = read("atss");
    // Without a space find gives npos and the whole text is kept.
    std::string day = atss.substr(0, atss.find(' '));
    long type = NSString::integerValue(read("atype"));
    if (NSString::integerValue(read("cmdType")) == 5) type = 901;
    return fillFormat(NSLocalizedString("DEMOHOME_alarm_message", ""),
                      {day, NSLocalizedString(alarmKey(type), "")});
}
