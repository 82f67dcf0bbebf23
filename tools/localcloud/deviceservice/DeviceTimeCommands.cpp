/*
 * Answers the clock and network-time commands of a simulated device from JSON settings kept under
 * its serial. Reads fill gaps in the stored object with defaults; sets check the parameter before
 * writing anything and return an empty object. A set moment is turned into a signed offset from
 * the wall clock, and a read adds that offset and the zone back before splitting the sum into
 * calendar fields. `answer` takes any method it does not recognise as a network-time set, so a
 * name has to pass `handles` first.
 */
#include "DeviceTimeCommands.h"

#include <cmath>

#include "ServiceRequests.h"

namespace LocalCloud {

namespace {

using json = nlohmann::json;

constexpr const char* kDefaultZone = "+8:00";

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's civil algorithm).
long long daysFromCivil(long long y, long long m, long long d) {
    // Years run from March here, so a leap day comes last in its year and shifts no other month;
    // January and February count to the year before.
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const long long yoe = y - era * 400;
    const long long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 400 years hold 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01. For
    // 1970-01-01 the steps give era 4, yoe 369, doy 306 and doe 135080, so 584388 + 135080 -
    // 719468 = 0.
    return era * 146097 + doe - 719468;
}

json civilFromSeconds(long long seconds) {
    long long days = seconds / 86400, rest = seconds % 86400;
    // Division truncates toward zero, so moments before 1970 need a borrow: -1 gives day 0 and
    // rest -1, which becomes day -1 and rest 86399, or 1969-12-31 23:59:59.
    if (rest < 0) rest += 86400, --days;
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long doe = days - era * 146097;
    // Leap days are taken out before dividing by 365. The last term counts only on day 146096 of
    // the era, which would otherwise land in year 400 instead of 399.
    const long long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long long mp = (5 * doy + 2) / 153;
    const long long day = doy - (153 * mp + 2) / 5 + 1;
    const long long month = mp + (mp < 10 ? 3 : -9);
    const long long year = yoe + era * 400 + (month <= 2);
    return {{"year", year}, {"month", month}, {"day", day},
            {"hour", rest / 3600}, {"min", rest / 60 % 60}, {"sec", rest % 60}};
}

int daysInMonth(long long year, long long month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is used as an index unchecked, so it must already be within 1 to 12.
    return month == 2 && leap ? 29 : days[month - 1];
}

// A read takes an empty text, nothing or an empty-or-not object; a set an object.
void readParam(const json& param) {
    if (param.is_null() || param.is_object() || (param.is_string() && param.get<std::string>().empty())) return;
    throw DeviceTimeCommands::Invalid{"\"param\" must be empty"};
}

json setParam(const json& param) {
    if (!param.is_object()) throw DeviceTimeCommands::Invalid{"\"param\" must be an object"};
    if (param.dump().size() > 4096) throw DeviceTimeCommands::Invalid{"\"param\" is too large"};
    return param;
}

// Seconds since 1970 of "tminfo" read as UTC; throws for a moment that does not exist.
long long tminfoSeconds(const json& tminfo) {
    if (!tminfo.is_object()) throw DeviceTimeCommands::Invalid{"\"tminfo\" must be an object"};
    const auto part = [&](const char* name, long long low, long long high) {
        const auto found = tminfo.find(name);
        // Only JSON integers pass; 5.0 and "5" are refused.
        if (found == tminfo.end() || !found->is_number_integer())
            throw DeviceTimeCommands::Invalid{std::string("\"tminfo\" needs the integer \"") + name + "\""};
        const long long value = found->get<long long>();
        if (value < low || value > high)
            throw DeviceTimeCommands::Invalid{std::string("\"tminfo\".\"") + name + "\" is out of range"};
        return value;
    };
    // Year and month are checked before the day because they set its upper limit: 29 February
    // passes for 2024 but not for 2023.
    const long long year = part("year", 1970, 2037), month = part("month", 1, 12);
    const long long day = part("day", 1, daysInMonth(year, month));
    const long long hour = part("hour", 0, 23), minute = part("min", 0, 59), second = part("sec", 0, 59);
    return daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second;
}

long long wallSeconds() { return (long long)std::floor(wallClockSeconds()); }

}  // namespace

bool DeviceTimeCommands::handles(const std::string& method) {
    return method == "dev_gtime" || method == "dev_stime" || method == "dev_ntp_get" || method == "dev_ntp_set";
}

bool DeviceTimeCommands::onlyReads(const std::string& method) { return method == "dev_gtime" || method == "dev_ntp_get"; }

int DeviceTimeCommands::zoneMinutes(const std::string& tz) {
    const auto colon = tz.find(':');
    const auto digits = [](const std::string& text) {
        return !text.empty() && text.size() <= 2 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    // The missing colon is ruled out before the substr calls use its position, and one or two
    // digits per part keep std::stoi from throwing. "+8:00" and "+08:00" both give 480.
    if (tz.size() < 4 || (tz[0] != '+' && tz[0] != '-') || colon == std::string::npos || !digits(tz.substr(1, colon - 1)) ||
        !digits(tz.substr(colon + 1)))
        throw Invalid{"\"tz\" must read like +08:00"};
    const int hours = std::stoi(tz.substr(1, colon - 1)), minutes = std::stoi(tz.substr(colon + 1));
    if (hours > 14 || minutes > 59 || (hours == 14 && minutes > 0)) throw Invalid{"\"tz\" is out of range"};
    // The sign comes from the text, not from the hours, so "-0:30" gives -30.
    return (tz[0] == '-' ? -1 : 1) * (hours * 60 + minutes);
}

json DeviceTimeCommands::clock(const DeviceRow& device) {
    json kept = _tables.setting(device.serial, -1, "cmd:time", json::object());
    if (!kept.is_object()) kept = json::object();
    if (!kept.contains("tz") || !kept["tz"].is_string()) kept["tz"] = kDefaultZone;
    const json offset = _tables.setting(device.serial, -1, "cmd:clockOffset", json(0));
    const long long shift = offset.is_number_integer() ? offset.get<long long>() : 0;
    int zone = 0;
    try {
        // A kept zone that does not parse leaves `zone` at 0: the read then answers in UTC instead
        // of failing.
        zone = zoneMinutes(kept["tz"].get<std::string>());
    } catch (const Invalid&) {
    }
    kept["tminfo"] = civilFromSeconds(wallSeconds() + shift + zone * 60LL);
    return kept;
}

json DeviceTimeCommands::setClock(const DeviceRow& device, const json& param) {
    const json given = setParam(param);
    json kept = _tables.setting(device.serial, -1, "cmd:time", json::object());
    if (!kept.is_object()) kept = json::object();
    if (given.contains("tz")) {
        if (!given["tz"].is_string()) throw Invalid{"\"tz\" must be a text"};
        // Called only for its check; a bad zone throws before anything is stored.
        zoneMinutes(given["tz"].get<std::string>());
    }
    const std::string tz = given.contains("tz") ? given["tz"].get<std::string>() : kept.value("tz", std::string(kDefaultZone));
    long long shift = -1;
    // A flag is needed because every value of `shift`, -1 included, can be a real offset. Without
    // "tminfo" the stored offset stays, so a new zone alone moves only the local reading.
    bool newTime = false;
    if (given.contains("tminfo")) {
        // The given local time in the zone the device has after this command.
        shift = tminfoSeconds(given["tminfo"]) - zoneMinutes(tz) * 60LL - wallSeconds();
        newTime = true;
    }
    // Members not sent keep their stored values. "tminfo" is left out because `clock` works it out
    // afresh on each read.
    for (const auto& [member, item] : given.items())
        if (member != "tminfo" && member != "channelid") kept[member] = item;
    if (!_tables.setSetting(device.serial, -1, "cmd:time", kept) ||
        (newTime && !_tables.setSetting(device.serial, -1, "cmd:clockOffset", json(shift))))
        throw Invalid{"the time could not be kept"};
    return json::object();
}

json DeviceTimeCommands::answer(const DeviceRow& device, const std::string& method, const json& param) {
    if (method == "dev_gtime") {
        readParam(param);
        return clock(device);
    }
    if (method == "dev_stime") return setClock(device, param);
    // Both network-time commands start from this object, so a set also stores the default server
    // when none was given.
    json ntp = _tables.setting(device.serial, -1, "cmd:ntp", json::object());
    if (!ntp.is_object()) ntp = json::object();
    if (!ntp.contains("bEnableNtp")) ntp["bEnableNtp"] = false;
    if (!ntp.contains("ntpServer")) ntp["ntpServer"] = "pool.ntp.org";
    if (method == "dev_ntp_get") {
        readParam(param);
        return ntp;
    }
    const json given = setParam(param);
    if (!given.contains("bEnableNtp") || !given["bEnableNtp"].is_boolean())
        throw Invalid{"\"bEnableNtp\" must be true or false"};
    for (const auto& [member, item] : given.items())
        if (member != "channelid") ntp[member] = item;
    if (!_tables.setSetting(device.serial, -1, "cmd:ntp", ntp)) throw Invalid{"the setting could not be kept"};
    // Synchronised: the true time again.
    if (given["bEnableNtp"].get<bool>()) _tables.setSetting(device.serial, -1, "cmd:clockOffset", json(0));
    return json::object();
}

}  // namespace LocalCloud
