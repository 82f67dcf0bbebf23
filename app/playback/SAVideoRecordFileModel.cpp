#include "playback/SAVideoRecordFileModel.h"

#include <algorithm>

#include "common/tools/SATimeSliderTools.h"

namespace {

std::optional<NSDate> recordDate(const std::string& text) {
    // Fourteen digits take their separators as text: the parse of the abutting "yyyyMMddHHmmss" fields costs
    // ICU a number parser per field, which made a day of 5,000 records take seconds to hand to the sliders.
    // The strict parse below still refuses a month 13 or a 25th hour as that pattern's parse does.
    if (text.size() == 14 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return SATimeSliderTools::dateformString(text.substr(0, 4) + "-" + text.substr(4, 2) + "-" + text.substr(6, 2) +
                                                 " " + text.substr(8, 2) + ":" + text.substr(10, 2) + ":" +
                                                 text.substr(12, 2));
    std::string readable = SATimeSliderTools::formatTime(text, "yyyyMMddHHmmss", "yyyy-MM-dd HH:mm:ss");
    if (readable.empty()) return std::nullopt;
    return SATimeSliderTools::dateformString(readable);
}

// A record time of exactly 14 digits as a number, else -1.
long long timeNumber(const std::string& text) {
    if (text.size() != 14) return -1;
    long long value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

void SAVideoRecordFileModel::cleanDayList(std::vector<Ptr>& list, const std::string& day) {
    const std::string startText = day + "000000", endText = day + "235959";
    const long long dayStart = timeNumber(startText), dayEnd = timeNumber(endText);
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& record = list[i];
        if (!record) continue;
        const long long start = timeNumber(record->startTime);
        long long end = timeNumber(record->endTime);
        // Times that are not 14 digits cannot be placed on the day.
        if (start < 0 || end < 0 || record->startTime == record->endTime) continue;
        if (end > dayEnd) {
            record->endTime = endText;
            end = dayEnd;
        }
        // Outside the day altogether: ended before it or begun after it.
        if (end < dayStart || start > dayEnd) continue;
        if (start < dayStart && end > dayStart) record->startTime = startText;
        list[kept++] = record;
    }
    list.resize(kept);
    if (list.size() >= 2 && list.back()->startTime == list[list.size() - 2]->startTime) list.pop_back();
}

std::optional<NSDate> SAVideoRecordFileModel::read(Reading& reading, const std::string& text) {
    // The shared formatter reads in the default zone of the moment; its locale and calendar stay as they are.
    auto zone = NSTimeZone::defaultTimeZone();
    const bool sameZone = reading.zone && zone && (zone == reading.zone || zone->isEqualToTimeZone(*reading.zone));
    if (!sameZone || reading.text != text) {
        reading.date = recordDate(text);
        reading.text = text;
        reading.zone = std::move(zone);
    }
    return reading.date;
}

std::optional<NSDate> SAVideoRecordFileModel::startDate() const { return read(_startReading, startTime); }

std::optional<NSDate> SAVideoRecordFileModel::endDate() const { return read(_endReading, endTime); }
