/*
 * Keeps the zoom of each slider kind and does the arithmetic between times and ruler distances. A
 * scale code or a pinch changes the shared state, while the SATimeSliderTime functions keep none
 * and take the length as an argument, so both slider directions can use them.
 */
#include "timeline/SATimeSliderZoom.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "common/tools/QZCDateFormatter.h"
#include "common/tools/SATimeSliderTools.h"

SATimeSliderZoom& SATimeSliderZoom::landscape() {
    static SATimeSliderZoom zoom;
    return zoom;
}

SATimeSliderZoom& SATimeSliderZoom::portrait() {
    static SATimeSliderZoom zoom;
    return zoom;
}

void SATimeSliderZoom::reset() {
    scale = 1;
    stepSpace = 5.0;
    length = 1200;
}

int32_t SATimeSliderZoom::scaleForCode(NSInteger code) {
    switch (code) {
        case 1: return 2;
        case 2: return 6;
        case 3: return 12;
        default: return 1;
    }
}

// The inverse of scaleForCode; change the two together. An unknown scale gives 0, as an unknown
// code gives 1.
NSInteger SATimeSliderZoom::codeForScale(int32_t scale) {
    switch (scale) {
        case 2: return 1;
        case 6: return 2;
        case 12: return 3;
        default: return 0;
    }
}

void SATimeSliderZoom::setScaleCode(NSInteger code) {
    scale = scaleForCode(code);
    // Worked out after the scale is set; the step spacing stays as it was.
    length = rulerLength();
}

// Moves one notch of 0.25 and returns whether anything changed; length is left untouched. The side
// of 1.0 picks the direction, so fingers closing while pinchScale is still above 1 change nothing.
bool SATimeSliderZoom::pinchStep(double pinchScale, double lastScale) {
    if (pinchScale > 1.0) {
        if (!(pinchScale - lastScale > 0.0001) || scale == 12) return false;
        // Quarters are exact in binary, which the == tests below rely on; a notch of 0.1 could
        // step past them.
        stepSpace += 0.25;
        if (scale == 1 && stepSpace == 10) scale = 2, stepSpace = 5;
        else if (scale == 2 && stepSpace == 15) scale = 6, stepSpace = 5;
        else if (scale == 6 && stepSpace == 10) scale = 12, stepSpace = 5;
        return true;
    }
    if (scale == 1 && stepSpace == 5) return false;
    if (!(lastScale - pinchScale > 0.0001)) return false;
    // Each drop lands one notch below the matching rise: scale 6 at 9.75 plus 0.25 reaches 10 and
    // becomes scale 12 at 5 again.
    if (scale == 12 && stepSpace == 5) scale = 6, stepSpace = 9.75;
    else if (scale == 6 && stepSpace == 5) scale = 2, stepSpace = 14.75;
    else if (scale == 2 && stepSpace == 5) scale = 1, stepSpace = 9.75;
    else stepSpace -= 0.25;
    return true;
}

namespace SATimeSliderTime {

std::array<int, 3> fields(const std::optional<NSDate>& date) {
    if (!date) return {0, 0, 0};
    auto parts = SATimeSliderTools::timeForDate(*date);
    return {std::atoi(parts[0].c_str()), std::atoi(parts[1].c_str()), std::atoi(parts[2].c_str())};
}

double lengthFromMidnight(const std::optional<NSDate>& date, double length) {
    auto [h, m, s] = fields(date);
    // With length 1200, 06:30 gives 50 * 6 + 30 * 1200 / 1440 = 325.
    return length / 24 * h + length / 1440 * m + length / 86400 * s;
}

int64_t wholeUnits(double distance, double unit) {
    if (!(unit > 0)) return 0;
    // The small addition keeps a quotient such as 17.9999999, left by rounding, from losing a
    // whole unit.
    return static_cast<int64_t>(std::floor(distance / unit + 1e-6));
}

std::optional<NSDate> dateOnDay(const std::optional<NSDate>& day, int hour, int minute, int second) {
    if (!day) return std::nullopt;
    auto cache = QZCDateFormatter::sharedInstance();
    std::string text = cache->formatterWithString("yyyy-MM-dd")->stringFromDate(*day);
    char time[32];
    // Writes each field as two digits, so 7 becomes "07"; the leading space joins it to the day's
    // text.
    std::snprintf(time, sizeof time, " %d%d:%d%d:%d%d", hour / 10, hour % 10, minute / 10, minute % 10, second / 10,
                  second % 10);
    return cache->formatterWithString("yyyy-MM-dd HH:mm:ss")->dateFromString(text + time);
}

}  // namespace SATimeSliderTime
