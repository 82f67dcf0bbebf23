#pragma once
// The seven-column time picker of the weekly schedule pages (the record plan and the quick time segments):
// start hour, ":", start minute, an empty column, end hour, ":", end minute, in a bottom-sheet string picker
// titled "device_time_date". A row's index in an hour or minute column is its number.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "StringPicker/StringPickerView.h"
#include "UIKit/UIViewController.h"

namespace SADeviceTimePicker {

// The texts of the seven columns done handed over.
using Done = std::function<void(const std::vector<std::string>& values)>;

// A new picker selecting 00:00 to 00:00; done hands over every column's text (hold the page weakly in it).
StringPickerView::Ptr make(Done done);
// The selection [start hour, 0, start minute, 0, end hour, 0, end minute].
std::vector<NSInteger> selection(int startHour, int startMinute, int endHour, int endMinute);
// The start and end of a result as six digits ("%@%@00"); none unless it has seven columns.
std::optional<std::pair<std::string, std::string>> startAndEnd(const std::vector<std::string>& values);
// A range that does not end after it starts: the text of "device_endDate_startDate", then 2 s later the picker
// again (keeping what the person chose), only while the page is still on screen.
void refuseRange(const UIViewController::Ptr& page, const StringPickerView::Ptr& picker);

}  // namespace SADeviceTimePicker
