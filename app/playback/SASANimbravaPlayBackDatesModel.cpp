/*
 * Turns a device's list of recorded dates into a string with one character per day of a month.
 */
#include "playback/SASANimbravaPlayBackDatesModel.h"

#include "Foundation/NSCalendar.h"
#include "Foundation/NSString.h"

std::string SANimbravaPlaybackDate_Result_Model::getTimeMapWithDate(const std::optional<NSDate>& date) const {
    if (!date) return {};
    NSRange days = NSCalendar::currentCalendar()->rangeOfUnit(NSCalendarUnitDay, NSCalendarUnitMonth, *date);
    if (days.length == NSNotFound || days.length == 0) return {};
    std::string bitmap(days.length, '0');
    for (const PlistValue& entry : dates) {
        if (!entry.isString()) continue;
        std::string text = entry.stringValue();
        // "2024-05-07" leaves "07", so day 7 marks index 6; a repeated day marks the same index
        // again, and a number outside the month is dropped.
        size_t dash = text.rfind('-');
        NSInteger day = NSString::integerValue(dash == std::string::npos ? text : text.substr(dash + 1));
        if (day >= 1 && day <= static_cast<NSInteger>(days.length)) bitmap[static_cast<size_t>(day - 1)] = '1';
    }
    return bitmap;
}
