/*
 * Draws one weekday's segment as a bar beside the day's name. setModel finds the weekday from the
 * row's content key, picks the record plan or one of the arming schedules by deployTimeType, and
 * turns the entry's times into minutes of the day. showSegment converts these to a left edge and a
 * width, which layoutSubviews applies on the next layout pass. The static lookups also serve the
 * record plan page, so a change to them alters what its picker opens with.
 */
#include "settings/cloud/SADeviceRecordTimeDetailCell.h"

#include <algorithm>
#include <array>

#include "Foundation/NSBundle.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "home/scene/SASceneReply.h"

namespace {

constexpr int kTimeDetailDayMinutes = 1440;
constexpr CGFloat kTimeDetailBarHeight = 12;

// The three tables run in parallel: a row key's position is the day and selects the code in either
// of the other two. "WeekThree" is position 2, so "WEN" in a plan and "Wed" in an arming schedule.
const std::array<const char*, 7> kTimeDetailRowKeys = {"WeekOne", "WeekTwo", "WeekThree", "WeekFour", "WeekFive", "WeekSix", "WeekSeven"};
const std::array<const char*, 7> kTimeDetailPlanCodes = {"MON", "TUE", "WEN", "THU", "FRI", "SAT", "SUN"};
const std::array<const char*, 7> kTimeDetailArmingCodes = {"Mon", "Tues", "Wed", "Thur", "Fri", "Sat", "Sun"};

// The weekday of a row key, none for another key.
std::optional<size_t> timeDetailDayOf(const std::string& contentKey) {
    auto found = std::find(kTimeDetailRowKeys.begin(), kTimeDetailRowKeys.end(), contentKey);
    if (found == kTimeDetailRowKeys.end()) return std::nullopt;
    return size_t(found - kTimeDetailRowKeys.begin());
}

// A time that is not six digits counts as midnight.
int timeDetailPlanMinutes(const PlistValue& time) {
    auto parts = SADeviceRecordTimeDetailCell::hourAndMinute(time);
    return parts ? parts->first * 60 + parts->second : 0;
}

int timeDetailArmingMinutes(const PlistValue& entry, const char* hour, const char* minute) {
    // Each part held first, so no device number overflows the sum.
    const long long hours = std::clamp<long long>(entry[hour].longLongValue(), -1, 25);
    // The sum stays between -1500 and 2940, well inside an int. An hour of 99 is held to 25, so
    // with 0 minutes it gives 1500, which showSegment cuts to 1440.
    const long long minutes = std::clamp<long long>(entry[minute].longLongValue(), -kTimeDetailDayMinutes, kTimeDetailDayMinutes);
    return int(hours * 60 + minutes);
}

// The 75 is the 60 points before the bars plus 15 at the right edge; a 375-point screen leaves 300
// for the day.
CGFloat timeDetailSpanWidth() { return UIScreen::mainScreen()->bounds().size.width - 75; }

}  // namespace

void SADeviceRecordTimeDetailCell::initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) {
    SADeviceInfoBaseCell::initWithStyle(style, reuseIdentifier);
    setSelectionStyle(UITableViewCellSelectionStyleNone);
    setBackgroundColor(UIColor::whiteColor());
    _weekLab = NSNew<UILabel>();
    _weekLab->setTextColor(LVColor::lv_colorWithHexString("#333333"));
    _weekLab->setFont(UIFont::systemFontOfSize(12 * SASceneReply::fontScale()));
    _weekLab->setAdjustsFontSizeToFitWidth(true);
    contentView()->addSubview(_weekLab);
    _showView = NSNew<UIImageView>();
    _showView->setBackgroundColor(LVColor::lv_colorWithHexString("#46B2FF"));
    _showView->layer()->setCornerRadius(2);
    contentView()->addSubview(_showView);
    _showViewWidthCons = timeDetailSpanWidth();
}

// The first entry with the code wins, and the result is empty when the value is no list or has no
// such entry.
PlistValue SADeviceRecordTimeDetailCell::weekFilteredArray(const PlistValue& list, const std::string& week) {
    if (!list.isArray()) return PlistValue();
    for (size_t i = 0; i < list.count(); ++i)
        if (list[i].isDictionary() && list[i]["week"].isString() && list[i]["week"].stringValue() == week) return list[i];
    return PlistValue();
}

// The last two digits must be digits but are dropped. Hours and minutes are not checked for range:
// "996000" gives 99 and 60, which the bar's clamping brings down to the day's end.
std::optional<std::pair<int, int>> SADeviceRecordTimeDetailCell::hourAndMinute(const PlistValue& time) {
    if (!time.isString()) return std::nullopt;
    const std::string& text = time.stringValue();
    if (text.size() != 6 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::pair{(text[0] - '0') * 10 + (text[1] - '0'), (text[2] - '0') * 10 + (text[3] - '0')};
}

// Every type other than 2 gets "task"; setModel asks for a key after type 0 has been dealt with.
std::string SADeviceRecordTimeDetailCell::scheduleKey(int64_t deployTimeType) {
    return deployTimeType == 2 ? "pTask" : "task";
}

void SADeviceRecordTimeDetailCell::setModel(SADeviceSetModel::Ptr model) {
    SADeviceInfoBaseCell::setModel(model);
    if (!model) return;
    _weekLab->setText(model->title.empty() ? std::string() : NSLocalizedString(model->title, ""));
    const std::optional<size_t> day = timeDetailDayOf(model->contentKey);
    if (model->deployTimeType == 0) {
        const PlistValue& list = model->fact("recordTime");
        if (!list.isArray() || list.count() == 0) return;
        const PlistValue entry = day ? weekFilteredArray(list, kTimeDetailPlanCodes[*day]) : PlistValue();
        // A weekday without an entry, or a row key that names no weekday, gets a bar of no width.
        if (!entry.isDictionary()) return showSegment(0, 0);
        return showSegment(timeDetailPlanMinutes(entry["startTime"]), timeDetailPlanMinutes(entry["endTime"]));
    }
    const NSDictionary& settings = model->deployTimeType == 2 ? *model->perimeterDict : *model->mdetectDict;
    auto task = settings.find(scheduleKey(model->deployTimeType));
    const PlistValue& list = task == settings.end() ? PlistValue::null() : task->second["time"];
    PlistValue entry;
    // A single entry stands for the whole week, so its own "week" is not looked at. With several,
    // a weekday row takes its own entry and a row with another key the first.
    if (list.isArray() && list.count() == 1) entry = list[size_t(0)];
    else if (list.isArray() && list.count() > 1) entry = day ? weekFilteredArray(list, kTimeDetailArmingCodes[*day]) : list[size_t(0)];
    if (!entry.isDictionary()) return showSegment(0, 0);
    showSegment(timeDetailArmingMinutes(entry, "begin_hour", "begin_min"), timeDetailArmingMinutes(entry, "end_hour", "end_min"));
}

// A segment ending before it starts (or outside the day) draws no bar past the day's span, and never a
// negative one.
void SADeviceRecordTimeDetailCell::showSegment(int start, int end) {
    start = std::clamp(start, 0, kTimeDetailDayMinutes);
    end = std::clamp(end, 0, kTimeDetailDayMinutes);
    const CGFloat span = timeDetailSpanWidth();
    // On a 375-point screen, 08:00 to 22:00 is 480 to 1320 minutes: the left edge is 300 * 480 /
    // 1440 + 60 = 160 and the width 300 * 840 / 1440 = 175.
    _showViewLeftCons = span * start / kTimeDetailDayMinutes + 60;
    _showViewWidthCons = std::max<CGFloat>(0, span * (end - start) / kTimeDetailDayMinutes);
    // The frames are set in layoutSubviews, so without this request a reused cell could keep its
    // former bar.
    setNeedsLayout();
}

void SADeviceRecordTimeDetailCell::layoutSubviews() {
    SADeviceInfoBaseCell::layoutSubviews();
    const CGFloat height = contentView()->bounds().size.height;
    // The name ends at 57, just before 60, the leftmost place a segment's bar can start.
    _weekLab->setFrame(CGRectMake(15, 0, 42, height));
    _showView->setFrame(CGRectMake(_showViewLeftCons, (height - kTimeDetailBarHeight) / 2, _showViewWidthCons, kTimeDetailBarHeight));
}
