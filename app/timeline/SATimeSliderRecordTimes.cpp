#include "timeline/SATimeSliderRecordTimes.h"

#include "Foundation/NSTimeZone.h"
#include "common/tools/SATimeSliderTools.h"

namespace {

// The midnight of a date's day, found with the calendar once for each day met: the dates in between the
// midnight and the next one are of that day. A day's records share it, so a list costs a calendar reading per
// day instead of one per date.
class RecordMidnights {
public:
    double of(const NSDate& date) {
        const double at = date.timeIntervalSince1970();
        if (!_known || at < _midnight || at >= _next) {
            const NSDate midnight = SATimeSliderTools::zeroOfDate(date);
            _midnight = midnight.timeIntervalSince1970();
            // A day of 23 to 25 hours: 26 hours on is in the next one.
            _next = SATimeSliderTools::zeroOfDate(midnight.dateByAddingTimeInterval(26 * 3600)).timeIntervalSince1970();
            _known = _next > _midnight;
        }
        return _midnight;
    }

private:
    bool _known = false;
    double _midnight = 0, _next = 0;
};

std::string zoneName() {
    const auto zone = NSTimeZone::defaultTimeZone();
    return zone ? zone->name() : std::string();
}

std::shared_ptr<const SATimeSliderRecordTimes>& kept() {
    static std::shared_ptr<const SATimeSliderRecordTimes> reading;
    return reading;
}

}  // namespace

std::shared_ptr<const SATimeSliderRecordTimes> SATimeSliderRecordTimes::of(
    const std::vector<SAVideoRecordFileModel::Ptr>& records) {
    const std::string zone = zoneName();
    auto& last = kept();
    if (last && last->_zone == zone && last->_texts.size() == 2 * records.size()) {
        bool same = true;
        for (size_t i = 0; same && i < records.size(); ++i) {
            const auto& record = records[i];
            same = record ? last->_texts[2 * i] == record->startTime && last->_texts[2 * i + 1] == record->endTime
                          : last->_texts[2 * i].empty() && last->_texts[2 * i + 1].empty();
        }
        if (same) return last;
    }
    auto made = std::make_shared<SATimeSliderRecordTimes>();
    made->_zone = zone;
    made->_texts.reserve(2 * records.size());
    made->_entries.reserve(records.size());
    RecordMidnights midnights;
    for (size_t i = 0; i < records.size(); ++i) {
        const auto& record = records[i];
        made->_texts.push_back(record ? record->startTime : std::string());
        made->_texts.push_back(record ? record->endTime : std::string());
        if (!record) continue;
        const auto start = record->startDate(), end = record->endDate();
        if (!start || !end) continue;
        made->_entries.push_back({i, {start->timeIntervalSince1970(), end->timeIntervalSince1970(), midnights.of(*start),
                                      midnights.of(*end)}});
    }
    last = made;
    return made;
}
