/*
 * Filters a device's records down to one calendar day and clips each kept one to it, producing the
 * record list and the slider blocks together. Each record's ISO times are parsed, compared with
 * the day as "yyyyMMdd" text, clipped where they cross midnight, and written back in compact form.
 * The input records are shared objects, so whoever else holds them sees the rewritten times.
 */
#include "playback/SANimbravaPlackFileManger.h"

#include "Foundation/NSString.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/tools/SATimeSliderTools.h"

namespace {

std::string formattedFileDate(const NSDate& date, const std::string& pattern) {
    return QZCDateFormatter::sharedInstance()->formatterWithString(pattern)->stringFromDate(date);
}

}  // namespace

std::optional<NSDate> SANimbravaPlackFileManger::dateFromString(const std::string& text) {
    return QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd'T'HH:mm:ss.SSSZ")->dateFromString(text);
}

std::string SANimbravaPlackFileManger::timeStr(const NSDate& date) { return formattedFileDate(date, "HHmmss"); }

std::string SANimbravaPlackFileManger::playTimeStr(const NSDate& date) {
    return formattedFileDate(date, "yyyyMMddHHmmss");
}

std::string SANimbravaPlackFileManger::listTimeStr(const std::string& text) {
    // Text too short to hold three pairs is returned as it is; "093005" becomes "09:30:05".
    if (text.size() < 6) return text;
    return text.substr(0, 2) + ":" + text.substr(2, 2) + ":" + text.substr(4, 2);
}

SANimbravaPlackFileList SANimbravaPlackFileManger::getTimeListWithList(
    const std::vector<SANimbravaPlaybackFile_Records_Model::Ptr>& list, const std::optional<NSDate>& checkDate) {
    SANimbravaPlackFileList out;
    if (list.empty()) return out;
    const NSDate day = checkDate.value_or(NSDate::date());
    const std::string dayKey = formattedFileDate(day, "yyyyMMdd");
    for (const auto& record : list) {
        if (!record) continue;
        // This length check is also what drops records that were already rewritten:
        // "yyyyMMddHHmmss" has 14 characters, fewer than 18.
        if (NSString::length(record->begin_time) < 18 || NSString::length(record->end_time) < 18) continue;
        auto begin = dateFromString(record->begin_time);
        auto end = dateFromString(record->end_time);
        if (!begin || !end) continue;
        const std::string beginDay = formattedFileDate(*begin, "yyyyMMdd");
        const std::string endDay = formattedFileDate(*end, "yyyyMMdd");
        // The keys are fixed-width with the year first, so comparing them as strings also orders
        // them by date.
        const bool startsOnDay = beginDay == dayKey, endsOnDay = endDay == dayKey;
        // Runs through the whole day: kept, clipped at both ends.
        const bool spansDay = !startsOnDay && !endsOnDay && beginDay < dayKey && endDay > dayKey;
        if (!startsOnDay && !endsOnDay && !spansDay) continue;

        auto block = NSNew<SAVideoRecordFileModel>();
        block->recordType = record->type;
        block->fileName = record->file_name;
        NSDate beginDate = *begin, endDate = *end;
        // The two ends are clipped independently. A file from 23:50 on the 1st to 00:10 on the 2nd
        // becomes 235000-235959 when the 1st is shown, and 000000-001000 when the 2nd is shown.
        if (startsOnDay) {
            record->begintimeStr = timeStr(*begin);
        } else {
            record->begintimeStr = "000000";
            beginDate = SATimeSliderTools::zeroOfDate(endsOnDay ? *end : day, 0);
        }
        if (endsOnDay) {
            record->endTimeStr = timeStr(*end);
        } else {
            record->endTimeStr = "235959";
            endDate = SATimeSliderTools::endOfDate(startsOnDay ? *begin : day);
        }
        record->beginDate = beginDate;
        block->startTime = playTimeStr(beginDate);
        block->endTime = playTimeStr(endDate);
        // Overwritten only now, after both original texts have been parsed.
        record->begin_time = block->startTime;
        record->end_time = block->endTime;
        record->listTimeStr = listTimeStr(record->begintimeStr);
        // Block and record are added together, so the same index in both lists means the same
        // file.
        out.l.push_back(std::move(block));
        out.v.push_back(record);
    }
    return out;
}
