#pragma once
// A day's records as the rulers place them: each record's start and end as whole seconds since 1970 and the
// midnights of their own days. A page hands one list to both sliders and the record box (whose ruler takes it
// again); the list is read once and the reading shared, until a record's texts or the phone's zone change.
// Main thread only (the shared formatters').

#include <memory>
#include <string>
#include <vector>

#include "playback/SAVideoRecordFileModel.h"

class SATimeSliderRecordTimes {
public:
    struct Times {
        double start = 0, end = 0;                  // whole seconds since 1970
        double startMidnight = 0, endMidnight = 0;  // the midnights of their days
    };
    // One entry a record that reads, in the list's order; records without two dates are left out.
    struct Entry {
        size_t index;  // in the list
        Times times;
    };

    // The reading of the list: the one kept when the list holds the same texts in the same zone as the last.
    static std::shared_ptr<const SATimeSliderRecordTimes> of(const std::vector<SAVideoRecordFileModel::Ptr>& records);

    const std::vector<Entry>& entries() const { return _entries; }

private:
    std::vector<Entry> _entries;
    // What the reading was made of: each record's two texts (empty for an empty slot) and the zone's name.
    std::vector<std::string> _texts;
    std::string _zone;
};
