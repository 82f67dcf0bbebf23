/*
 * Works out which files a channel records, from nothing but a time range and a seed, and builds
 * the names and times a device gives them. The seed comes from the serial and channel and is mixed
 * with each hour's number, so overlapping ranges agree on the files they share. Names and day
 * limits follow the process's local time zone, through localOf() and mktime.
 */
#include "RecordingSchedule.h"

#include <cstdio>
#include <ctime>

namespace LocalCloud {

namespace {

std::tm localOf(int64_t moment) {
    const std::time_t when = std::time_t(moment);
    std::tm local{};
    localtime_r(&when, &local);
    return local;
}

std::string formatted(int64_t moment, const char* pattern) {
    const std::tm local = localOf(moment);
    char text[64];
    std::strftime(text, sizeof text, pattern, &local);
    return text;
}

// Spreads each input bit over the whole word, wrapping at 32 bits, so that neighbouring hours or
// channels do not give similar picks.
uint32_t mixed(uint32_t value) {
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

}  // namespace

uint32_t recordingSeed(const std::string& serial, int channel) {
    uint32_t hash = 2166136261u;
    for (const unsigned char c : serial) hash = (hash ^ c) * 16777619u;
    return mixed(hash ^ uint32_t(channel + 1) * 0x9e3779b9u);
}

int64_t localDayStart(int64_t moment, int days) {
    std::tm local = localOf(moment);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // The day may fall to zero or below; mktime carries it into the month before, so day 1 less 1
    // becomes that month's last day.
    local.tm_mday -= days;
    // Lets mktime find whether summer time holds at that midnight, which may differ from the
    // moment's own; a day is not always 86400 seconds.
    local.tm_isdst = -1;
    return int64_t(std::mktime(&local));
}

std::vector<ScheduledFile> scheduledFiles(int64_t from, int64_t to, uint32_t seed) {
    std::vector<ScheduledFile> files;
    if (to <= from) return files;
    // Full hours of local time: the offset of each hour's own moment, so a change of summer time is followed.
    int64_t hour = from - (from + localOf(from).tm_gmtoff) % 3600;
    while (hour < to) {
        const int64_t next = hour + 3600;
        const uint32_t pick = mixed(seed ^ uint32_t(hour / 3600));
        std::vector<ScheduledFile> slot{{hour, hour + 1800, "normal"}};
        // One pick decides everything: 22 is even, so there is an event; 22 / 2 % 5 = 1 makes it
        // 120 seconds long, and 22 / 16 % 2 = 1 makes it an alarm.
        if (pick % 2 == 0) {
            // A short event file between the halves: one to five minutes.
            const int64_t length = 60 + int64_t(pick / 2 % 5) * 60;
            slot.push_back({hour + 1800, hour + 1800 + length, pick / 16 % 2 ? "alarm" : "motion"});
            slot.push_back({hour + 1800 + length, next, "normal"});
        } else {
            slot.push_back({hour + 1800, next, "normal"});
        }
        // Chosen by start alone, so adjoining ranges neither repeat nor lose a file. A file that
        // began before the range is left out even when it runs into it, and one that starts inside
        // keeps its end beyond it.
        for (auto& file : slot)
            if (file.start >= from && file.start < to) files.push_back(std::move(file));
        hour = next;
    }
    return files;
}

RecordingNames recordingNames(const std::string& accessProtocol, const std::string& serial, int channel,
                              int64_t start, int64_t end, const std::string& type) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", channel + 1);
    const std::string day = formatted(start, "%Y%m%d");
    // A normal file of channel 0 from 07:00 to 07:30 has a name starting with CH01_ and ending in
    // 070000_073000_N.264.
    if (accessProtocol == "REDERIRE1") {
        // A first-generation recorder: one folder a day and channel, the type's letter in the name.
        const char letter = type == "motion" ? 'M' : type == "alarm" ? 'A' : type == "time" ? 'T' : 'N';
        const std::string name = "CH" + std::string(number) + "_" + compactLocalTime(start) + "_" +
                                 formatted(end, "%H%M%S") + "_" + letter + ".264";
        return {name, "/mnt/sd0/record/" + day + "/CH" + number + "/" + name};
    }
    if (accessProtocol == "ROROZEDA2") {
        const std::string name = "ch" + std::string(number) + "_" + formatted(start, "%Y%m%d_%H%M%S") + ".mp4";
        return {name, "/mnt/mmc01/record/" + day + "/" + name};
    }
    // Other protocols get the serial and the channel number as passed, without adding 1.
    const std::string name = serial + "_" + std::to_string(channel) + "_" + compactLocalTime(start) + "_" +
                             compactLocalTime(end) + ".mp4";
    return {name, "/sdcard/record/" + day + "/" + name};
}

RecordingNames snapshotNames(int channel, int64_t moment) {
    char number[16];
    std::snprintf(number, sizeof number, "%02d", channel + 1);
    const std::string name = "snap_ch" + std::string(number) + "_" + compactLocalTime(moment) + ".jpg";
    return {name, "/mnt/mmc01/snapshot/" + formatted(moment, "%Y%m%d") + "/" + name};
}

std::string compactLocalTime(int64_t moment) { return formatted(moment, "%Y%m%d%H%M%S"); }

// Writes the moment only on success. The digits are checked first, so std::stoi cannot throw on
// the parts.
bool parseCompactLocalTime(const std::string& text, int64_t* moment) {
    if (text.size() != 14) return false;
    for (const char c : text)
        if (c < '0' || c > '9') return false;
    std::tm local{};
    local.tm_year = std::stoi(text.substr(0, 4)) - 1900;
    local.tm_mon = std::stoi(text.substr(4, 2)) - 1;
    local.tm_mday = std::stoi(text.substr(6, 2));
    local.tm_hour = std::stoi(text.substr(8, 2));
    local.tm_min = std::stoi(text.substr(10, 2));
    local.tm_sec = std::stoi(text.substr(12, 2));
    local.tm_isdst = -1;
    if (local.tm_mon > 11 || local.tm_mday < 1 || local.tm_mday > 31 || local.tm_hour > 23 || local.tm_min > 59 ||
        local.tm_sec > 59)
        return false;
    const std::time_t when = std::mktime(&local);
    // A day the month lacks (the 31st of June) would roll over: not a time.
    if (when == std::time_t(-1) || compactLocalTime(int64_t(when)) != text) return false;
    *moment = int64_t(when);
    return true;
}

}  // namespace LocalCloud
