/*
 * Makes time zones from names, offsets, abbreviations and the machine's settings, and answers
 * offset questions through ICU. A zone normally carries its own data, a name with an ICU zone; the
 * local zone carries none and is looked up through the default zone at each question. The default
 * falls back to the system zone, which is read on first need and then kept. Both are shared under
 * one mutex, which is not recursive, so no function here may call another that locks it while
 * holding it.
 */
#include "Foundation/NSTimeZone.h"

#include <unicode/basictz.h>
#include <unicode/simpletz.h>
#include <unicode/strenum.h>
#include <unicode/tztrans.h>

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>

#include "DateICU.h"

namespace {

std::mutex zonesMutex;
std::shared_ptr<NSTimeZone> systemZone;   // guarded by zonesMutex; read once
std::shared_ptr<NSTimeZone> defaultZone;  // guarded by zonesMutex; null: the system zone

constexpr NSInteger maximumOffset = 18 * 3600;

// "GMT+0800" for a fixed offset, "GMT" for 0, as the platform names such zones.
std::string offsetName(NSInteger seconds) {
    // 28800 s is 480 minutes and gives "GMT+0800"; -19800 s is 330 minutes and gives "GMT-0530".
    // Seconds short of a full minute don't show in the name.
    if (seconds == 0) return "GMT";
    NSInteger minutes = (seconds < 0 ? -seconds : seconds) / 60;
    char text[48];
    std::snprintf(text, sizeof text, "GMT%c%02ld%02ld", seconds < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return text;
}

// "GMT+8", "UTC-05:30", "GMT+0800" -> seconds east of GMT.
std::optional<NSInteger> parseOffset(const std::string& text) {
    // Five characters are the least that hold a prefix, a sign and one digit. Together with the
    // loop below, which refuses a colon before the first digit, this means std::stol is not given
    // an empty string.
    if (text.size() < 5 || (text.compare(0, 3, "GMT") != 0 && text.compare(0, 3, "UTC") != 0)) return std::nullopt;
    char sign = text[3];
    if (sign != '+' && sign != '-') return std::nullopt;
    std::string digits;
    size_t colon = std::string::npos;
    for (size_t i = 4; i < text.size(); ++i) {
        char c = text[i];
        if (c == ':' && colon == std::string::npos && !digits.empty()) {
            // Remembers how many digits came before the colon; the colon itself is not stored.
            // "UTC-05:30" leaves digits "0530" and colon 2.
            colon = digits.size();
        } else if (c >= '0' && c <= '9') {
            digits += c;
        } else {
            return std::nullopt;
        }
    }
    long hours = 0, minutes = 0;
    if (colon != std::string::npos) {
        // One or two hour digits and exactly two minute digits: "GMT+5:30" passes, "GMT+5:3" does
        // not.
        if (colon > 2 || digits.size() - colon != 2) return std::nullopt;
        hours = std::stol(digits.substr(0, colon));
        minutes = std::stol(digits.substr(colon));
    } else if (digits.size() <= 2) {
        // Without a colon, up to two digits are hours alone ("GMT+8" is 28800 s); with three or
        // four, the last two are minutes, so "GMT+530" is 5 h 30 min, or 19800 s.
        hours = std::stol(digits);
    } else if (digits.size() <= 4) {
        hours = std::stol(digits.substr(0, digits.size() - 2));
        minutes = std::stol(digits.substr(digits.size() - 2));
    } else {
        return std::nullopt;
    }
    if (minutes > 59) return std::nullopt;
    NSInteger seconds = (hours * 60 + minutes) * 60;
    // Exactly 18 hours still passes; "GMT+18:01" is 64860 s and does not.
    if (seconds > maximumOffset) return std::nullopt;
    return sign == '-' ? -seconds : seconds;
}

// Takes ownership of zone. Declared ahead because namedZone needs it before its definition.
std::shared_ptr<NSTimeZone> makeZone(std::string name, icu::TimeZone* zone);

// ICU's three-letter identifiers that came from Java, not from the tz database ("CST" is an
// abbreviation there, not a zone name). EST, MST and HST are real tz names and stay.
bool isLegacyJavaIdentifier(const std::string& name) {
    static const char* const legacy[] = {"ACT", "AET", "AGT", "ART", "AST", "BET", "BST", "CAT", "CNT",
                                         "CST", "CTT", "EAT", "ECT", "IET", "IST", "JST", "MIT", "NET",
                                         "NST", "PLT", "PNT", "PRT", "PST", "SST", "VST"};
    return std::find(std::begin(legacy), std::end(legacy), name) != std::end(legacy);
}

// A zone of the tz database, by ICU's list of identifiers.
std::shared_ptr<NSTimeZone> namedZone(const std::string& name) {
    // An identifier refused here can still be found as an abbreviation: timeZoneWithName goes on
    // to its table, where "JST" leads to Asia/Tokyo.
    if (name.empty() || isLegacyJavaIdentifier(name)) return nullptr;
    icu::UnicodeString canonical;
    UBool isSystem = false;
    UErrorCode status = U_ZERO_ERROR;
    // Asked only for isSystem. createTimeZone gives a GMT-like zone for an unknown id instead of
    // failing, so unknown names must be caught first. Custom ids such as "GMT+8" are not system
    // ids either and are left to parseOffset.
    icu::TimeZone::getCanonicalID(DateICU::unicode(name), canonical, isSystem, status);
    if (U_FAILURE(status) || !isSystem) return nullptr;
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(DateICU::unicode(name)));
    icu::UnicodeString id;
    if (DateICU::utf8(zone->getID(id)) != name) return nullptr;  // ICU matches regardless of case
    return makeZone(name, zone.release());
}

// The zone name in $TZ or a link into the zoneinfo folder: "Asia/Shanghai", ":Asia/Shanghai",
// "/usr/share/zoneinfo/posix/Asia/Shanghai".
std::string zoneNameFromPath(std::string text) {
    if (!text.empty() && text[0] == ':') text.erase(0, 1);
    // Cuts through the end of "zoneinfo/", 9 characters, so absolute and relative links both work;
    // text without it is kept whole. The posix/ and right/ prefixes can only be seen at the front
    // after this step.
    if (auto at = text.find("zoneinfo/"); at != std::string::npos) text.erase(0, at + 9);
    for (const char* prefix : {"posix/", "right/"})
        if (text.rfind(prefix, 0) == 0) text.erase(0, std::char_traits<char>::length(prefix));
    return text;
}

// Tries $TZ, then the /etc/localtime link, then /etc/timezone, and ends at GMT. A $TZ that is set
// decides alone: even an unknown value does not lead on to the files.
std::shared_ptr<NSTimeZone> readSystemZone() {
    if (const char* tz = std::getenv("TZ")) {
        std::string name = zoneNameFromPath(tz);
        if (name.empty() || name == "UTC0" || name == "GMT0") return namedZone("UTC");
        if (auto zone = NSTimeZone::timeZoneWithName(name)) return zone;
        return NSTimeZone::timeZoneForSecondsFromGMT(0);  // the C library also reads an unknown $TZ as UTC
    }
    char link[PATH_MAX];
    // readlink adds no terminating zero, so one byte is kept free for it. If /etc/localtime is a
    // plain file or absent, the call returns -1 and the next source is tried.
    ssize_t length = readlink("/etc/localtime", link, sizeof link - 1);
    if (length > 0) {
        link[length] = 0;
        if (auto zone = namedZone(zoneNameFromPath(link))) return zone;
    }
    std::ifstream file("/etc/timezone");
    std::string line;
    if (std::getline(file, line)) {
        line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == ' ' || c == '\r'; }), line.end());
        if (auto zone = namedZone(line)) return zone;
    }
    return NSTimeZone::timeZoneForSecondsFromGMT(0);
}

}  // namespace

namespace {
std::shared_ptr<NSTimeZone> makeZone(std::string name, icu::TimeZone* zone) {
    return DateICU::makeTimeZone(std::move(name), std::unique_ptr<icu::TimeZone>(zone));
}
}  // namespace

// A null zone means the default one. The shared pointer keeps the ICU zone alive for the caller
// even if the default is replaced meanwhile.
std::shared_ptr<const NSTimeZone::Data> DateICU::data(const std::shared_ptr<NSTimeZone>& zone) {
    return zone ? zone->resolved() : NSTimeZone::defaultTimeZone()->resolved();
}

icu::Locale DateICU::locale(const std::shared_ptr<NSLocale>& locale) {
    // A null locale means the current one; a locale with an empty identifier gets the fixed
    // en_US_POSIX conventions.
    std::string identifier = (locale ? locale : NSLocale::currentLocale())->localeIdentifier();
    if (identifier.empty()) return icu::Locale("en_US_POSIX");
    return icu::Locale(NSLocale::canonicalLocaleIdentifierFromString(identifier).c_str());
}

std::shared_ptr<NSTimeZone> DateICU::makeTimeZone(std::string name, std::unique_ptr<icu::TimeZone> zone) {
    auto data = std::make_shared<NSTimeZone::Data>();
    data->name = std::move(name);
    data->zone = std::move(zone);
    auto made = NSAlloc<NSTimeZone>();
    made->_data = std::move(data);
    return made;
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithName(const std::string& name) {
    // Real zone names go first, so "EST" here is the tz zone of that name, while
    // timeZoneWithAbbreviation("EST") gives America/New_York.
    if (auto zone = namedZone(name)) return zone;
    if (auto offset = parseOffset(name)) return timeZoneForSecondsFromGMT(*offset);
    const auto& abbreviations = abbreviationDictionary();
    if (auto it = abbreviations.find(name); it != abbreviations.end()) return namedZone(it->second);
    return nullptr;
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneForSecondsFromGMT(NSInteger seconds) {
    // The limit also keeps the milliseconds below within int32_t: 64800 * 1000 is 64,800,000.
    if (seconds > maximumOffset || seconds < -maximumOffset) return nullptr;
    std::string name = offsetName(seconds);
    if (seconds == 0) return namedZone("GMT");
    return makeZone(name, new icu::SimpleTimeZone(static_cast<int32_t>(seconds * 1000), DateICU::unicode(name)));
}

std::shared_ptr<NSTimeZone> NSTimeZone::timeZoneWithAbbreviation(const std::string& abbreviation) {
    const auto& abbreviations = abbreviationDictionary();
    // The table comes before offsets and full zone names are not tried, so "Asia/Tokyo" gives null
    // here.
    if (auto it = abbreviations.find(abbreviation); it != abbreviations.end()) return namedZone(it->second);
    if (auto offset = parseOffset(abbreviation)) return timeZoneForSecondsFromGMT(*offset);
    return nullptr;
}

std::shared_ptr<NSTimeZone> NSTimeZone::systemTimeZone() {
    {
        std::lock_guard lock(zonesMutex);
        if (systemZone) return systemZone;
    }
    // Read without the lock, so other threads don't wait on the files. Two threads may both get
    // here; the first to store its zone wins and both return that one.
    auto zone = readSystemZone();
    std::lock_guard lock(zonesMutex);
    if (!systemZone) systemZone = zone;
    return systemZone;
}

void NSTimeZone::resetSystemTimeZone() {
    std::lock_guard lock(zonesMutex);
    // The next systemTimeZone() reads the settings again. Zones already handed out keep their
    // data.
    systemZone.reset();
}

std::shared_ptr<NSTimeZone> NSTimeZone::defaultTimeZone() {
    {
        std::lock_guard lock(zonesMutex);
        if (defaultZone) return defaultZone;
    }
    // The block above has released the mutex by now; systemTimeZone() locks it again and would
    // deadlock otherwise.
    return systemTimeZone();
}

// Null drops the setting, so the system zone is the default again.
void NSTimeZone::setDefaultTimeZone(std::shared_ptr<NSTimeZone> zone) {
    // The local zone follows the default; as the default itself it is pinned to what it means now.
    if (zone && !zone->_data) {
        auto pinned = NSAlloc<NSTimeZone>();
        // resolved() may lock zonesMutex through defaultTimeZone(), so this must come before the
        // lock below. Stored unpinned, the local zone would resolve to itself and yield null data.
        pinned->_data = zone->resolved();
        zone = pinned;
    }
    std::lock_guard lock(zonesMutex);
    defaultZone = std::move(zone);
}

std::shared_ptr<NSTimeZone> NSTimeZone::localTimeZone() {
    static const std::shared_ptr<NSTimeZone> local = NSAlloc<NSTimeZone>();  // no data of its own
    return local;
}

std::vector<std::string> NSTimeZone::knownTimeZoneNames() {
    std::vector<std::string> names;
    UErrorCode status = U_ZERO_ERROR;
    // Canonical zones tied to a place only. Names missing from this list, such as "UTC", can still
    // be accepted by timeZoneWithName.
    std::unique_ptr<icu::StringEnumeration> ids(
        icu::TimeZone::createTimeZoneIDEnumeration(UCAL_ZONE_TYPE_CANONICAL_LOCATION, nullptr, nullptr, status));
    if (U_FAILURE(status) || !ids) return names;
    while (const icu::UnicodeString* id = ids->snext(status)) {
        if (U_FAILURE(status)) break;
        names.push_back(DateICU::utf8(*id));
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::map<std::string, std::string>& NSTimeZone::abbreviationDictionary() {
    // An abbreviation picks a region, not a fixed offset: "EST" and "EDT" both give
    // America/New_York, which is at -18000 s in January whichever was asked for. Each value goes
    // through namedZone, so it must be an identifier ICU knows, in its exact case.
    static const std::map<std::string, std::string> abbreviations = {
        {"ADT", "America/Halifax"},      {"AKDT", "America/Juneau"},      {"AKST", "America/Juneau"},
        {"ART", "America/Argentina/Buenos_Aires"},                        {"AST", "America/Halifax"},
        {"BDT", "Asia/Dhaka"},           {"BRST", "America/Sao_Paulo"},   {"BRT", "America/Sao_Paulo"},
        {"BST", "Europe/London"},        {"CAT", "Africa/Harare"},        {"CDT", "America/Chicago"},
        {"CEST", "Europe/Paris"},        {"CET", "Europe/Paris"},         {"CLST", "America/Santiago"},
        {"CLT", "America/Santiago"},     {"COT", "America/Bogota"},       {"CST", "America/Chicago"},
        {"EAT", "Africa/Addis_Ababa"},   {"EDT", "America/New_York"},     {"EEST", "Europe/Athens"},
        {"EET", "Europe/Athens"},        {"EST", "America/New_York"},     {"GMT", "GMT"},
        {"GST", "Asia/Dubai"},           {"HKT", "Asia/Hong_Kong"},       {"HST", "Pacific/Honolulu"},
        {"ICT", "Asia/Bangkok"},         {"IRST", "Asia/Tehran"},         {"IST", "Asia/Calcutta"},
        {"JST", "Asia/Tokyo"},           {"KST", "Asia/Seoul"},           {"MDT", "America/Denver"},
        {"MSD", "Europe/Moscow"},        {"MSK", "Europe/Moscow"},        {"MST", "America/Denver"},
        {"NZDT", "Pacific/Auckland"},    {"NZST", "Pacific/Auckland"},    {"PDT", "America/Los_Angeles"},
        {"PET", "America/Lima"},         {"PHT", "Asia/Manila"},          {"PKT", "Asia/Karachi"},
        {"PST", "America/Los_Angeles"},  {"SGT", "Asia/Singapore"},       {"UTC", "UTC"},
        {"WAT", "Africa/Lagos"},         {"WEST", "Europe/Lisbon"},       {"WET", "Europe/Lisbon"},
        {"WIT", "Asia/Jakarta"},
    };
    return abbreviations;
}

std::shared_ptr<const NSTimeZone::Data> NSTimeZone::resolved() const {
    // Relies on the default zone having data: setDefaultTimeZone pins a zone without any, and
    // system zones are built with it.
    return _data ? _data : defaultTimeZone()->_data;
}

std::string NSTimeZone::name() const { return resolved()->name; }

std::string NSTimeZone::abbreviation(const NSDate& date) const {
    icu::UnicodeString text;
    // The date only chooses between the standard and the daylight name, "EST" or "EDT" for New
    // York. The fixed locale keeps the text independent of the user's language.
    resolved()->zone->getDisplayName(isDaylightSavingTimeForDate(date), icu::TimeZone::SHORT, icu::Locale("en_US"), text);
    return DateICU::utf8(text);
}

NSInteger NSTimeZone::secondsFromGMTForDate(const NSDate& date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    // false says the date is in UTC, not local wall time. The results are milliseconds: New York
    // in July has raw -18,000,000 and dst 3,600,000, which gives -14400 s. A failure reads as 0.
    resolved()->zone->getOffset(DateICU::udate(date), false, raw, dst, status);
    return U_SUCCESS(status) ? (raw + dst) / 1000 : 0;
}

bool NSTimeZone::isDaylightSavingTimeForDate(const NSDate& date) const { return daylightSavingTimeOffsetForDate(date) != 0; }

NSTimeInterval NSTimeZone::daylightSavingTimeOffsetForDate(const NSDate& date) const {
    int32_t raw = 0, dst = 0;
    UErrorCode status = U_ZERO_ERROR;
    resolved()->zone->getOffset(DateICU::udate(date), false, raw, dst, status);
    return U_SUCCESS(status) ? dst / 1000.0 : 0;
}

std::optional<NSDate> NSTimeZone::nextDaylightSavingTimeTransitionAfterDate(const NSDate& date) const {
    // Only ICU's BasicTimeZone can list transitions. A zone of another kind, or one with no later
    // change such as a fixed offset, gives nullopt. The false below leaves out a transition at
    // exactly the given date.
    auto* zone = dynamic_cast<const icu::BasicTimeZone*>(resolved()->zone.get());
    icu::TimeZoneTransition transition;
    if (!zone || !zone->getNextTransition(DateICU::udate(date), false, transition)) return std::nullopt;
    return DateICU::date(transition.getTime());
}

bool NSTimeZone::isEqual(const std::shared_ptr<const NSObject>& other) const {
    auto zone = std::dynamic_pointer_cast<const NSTimeZone>(other);
    return zone && isEqualToTimeZone(*zone);
}

// Follows the name, so the local zone's hash changes when the default zone does; don't rely on it
// as a long-lived key in a hashed container.
size_t NSTimeZone::hash() const { return std::hash<std::string>()(name()); }

std::string NSTimeZone::description() const {
    return name() + " (" + abbreviation() + ") offset " + std::to_string(secondsFromGMT());
}
