#pragma once
// The zoom of the time sliders, held once per kind (landscape, portrait) for the whole process: every
// slider and ruler view of a kind reads and writes the same values. The day is 240 x a steps of s points,
// so the ruler is L = s x a x 240 long. Scale codes 0 to 3 stand for a = 1, 2, 6, 12.

#include <array>
#include <cstdint>
#include <optional>

#include "Foundation/NSDate.h"
#include "Foundation/NSObjCRuntime.h"

struct SATimeSliderZoom {
    int32_t scale = 1;       // a
    double stepSpace = 5.0;  // s
    double length = 0;       // L

    static SATimeSliderZoom& landscape();
    static SATimeSliderZoom& portrait();

    // What creating a slider does to its kind: a = 1, s = 5, L = 1200.
    void reset();
    // a from the code (outside 1 to 3 counts as 0), then L from a and s.
    void setScaleCode(NSInteger code);
    NSInteger scaleCode() const { return codeForScale(scale); }
    double rulerLength() const { return stepSpace * scale * 240; }
    // One changed event of a pinch whose recognizer reads pinchScale, lastScale being the scale of the
    // last event that counted: 0.25 pt a step, the level changes at the ends of each level's range. False
    // (nothing changed) for an event that does not count. L is left for the caller to recompute.
    bool pinchStep(double pinchScale, double lastScale);

    static int32_t scaleForCode(NSInteger code);
    static NSInteger codeForScale(int32_t scale);
};

namespace SATimeSliderTime {

// The date's time of day (phone's time zone) as hours, minutes and seconds; 0, 0, 0 for none.
std::array<int, 3> fields(const std::optional<NSDate>& date);
// L / 24 x h + L / 1440 x m + L / 86400 x s.
double lengthFromMidnight(const std::optional<NSDate>& date, double length);
// The whole units of the given size in the distance; a hair's tolerance keeps a position made from a
// time from reading as the second before it.
int64_t wholeUnits(double distance, double unit);
// The day of the date with the time of day, read as "yyyy-MM-dd HH:mm:ss"; none without a date.
std::optional<NSDate> dateOnDay(const std::optional<NSDate>& day, int hour, int minute, int second);

}  // namespace SATimeSliderTime
