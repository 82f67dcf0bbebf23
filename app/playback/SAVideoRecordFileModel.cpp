#include "playback/SAVideoRecordFileModel.h"

#include "common/tools/SATimeSliderTools.h"

namespace {

std::optional<NSDate> recordDate(const std::string& text) {
    std::string readable = SATimeSliderTools::formatTime(text, "yyyyMMddHHmmss", "yyyy-MM-dd HH:mm:ss");
    if (readable.empty()) return std::nullopt;
    return SATimeSliderTools::dateformString(readable);
}

}  // namespace

std::optional<NSDate> SAVideoRecordFileModel::startDate() const { return recordDate(startTime); }

std::optional<NSDate> SAVideoRecordFileModel::endDate() const { return recordDate(endTime); }
