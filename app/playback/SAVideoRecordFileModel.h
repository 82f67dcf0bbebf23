#pragma once
// One recording of a day as the record lists give it; start and end are "yyyyMMddHHmmss" texts.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAVideoRecordFileModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAVideoRecordFileModel>;
    std::string fileName;
    std::string startTime;
    std::string endTime;
    std::string recordType;

    static void mj_describe(MJKeyValues<SAVideoRecordFileModel>& map) {
        map.property("fileName", &SAVideoRecordFileModel::fileName)
            .property("startTime", &SAVideoRecordFileModel::startTime)
            .property("endTime", &SAVideoRecordFileModel::endTime)
            .property("recordType", &SAVideoRecordFileModel::recordType);
    }
};
