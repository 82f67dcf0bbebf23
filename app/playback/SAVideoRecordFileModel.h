#pragma once
// One recording of a day as the record lists give it; start and end are "yyyyMMddHHmmss" texts.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSDate.h"
#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAVideoRecordFileModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAVideoRecordFileModel>;
    std::string fileName;
    std::string startTime;
    std::string endTime;
    std::string recordType;

    // The texts read in the phone's time zone, anew on every call; none when a text does not parse.
    std::optional<NSDate> startDate() const;
    std::optional<NSDate> endDate() const;

    static void mj_describe(MJKeyValues<SAVideoRecordFileModel>& map) {
        map.property("fileName", &SAVideoRecordFileModel::fileName)
            .property("startTime", &SAVideoRecordFileModel::startTime)
            .property("endTime", &SAVideoRecordFileModel::endTime)
            .property("recordType", &SAVideoRecordFileModel::recordType);
    }
};
