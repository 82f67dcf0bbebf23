#pragma once
// One recording of a day as the record lists give it; start and end are "yyyyMMddHHmmss" texts.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "Foundation/NSTimeZone.h"
#include "MJExtension/MJExtension.h"

class SAVideoRecordFileModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAVideoRecordFileModel>;
    std::string fileName;
    std::string startTime;
    std::string endTime;
    std::string recordType;

    // The texts read in the phone's time zone of the call; none when a text does not parse. Main thread (the
    // shared formatters'); a reading is kept until the text or the zone changes.
    std::optional<NSDate> startDate() const;
    std::optional<NSDate> endDate() const;

    // A day's list (day "yyyyMMdd") as the pages show it, in the order received: records of no length, of times
    // that are not 14 digits or wholly outside the day dropped, the ends clipped to the day, and the last of
    // two trailing records with one start dropped.
    static void cleanDayList(std::vector<Ptr>& list, const std::string& day);
    // Pages of this many records follow one another up to kMaxRecordPages, as long as a page comes full.
    static constexpr int kRecordPageSize = 500, kMaxRecordPages = 20;

    static void mj_describe(MJKeyValues<SAVideoRecordFileModel>& map) {
        map.property("fileName", &SAVideoRecordFileModel::fileName)
            .property("startTime", &SAVideoRecordFileModel::startTime)
            .property("endTime", &SAVideoRecordFileModel::endTime)
            .property("recordType", &SAVideoRecordFileModel::recordType);
    }

private:
    // A page hands one day's list to both sliders and the record box, each of which reads every record.
    struct Reading {
        std::string text;
        std::shared_ptr<NSTimeZone> zone;  // none before the first reading
        std::optional<NSDate> date;
    };
    static std::optional<NSDate> read(Reading& reading, const std::string& text);
    mutable Reading _startReading, _endReading;
};
