#pragma once
// One weekday of a weekly schedule drawn as a bar under the 24-hour ruler (SADeviceRecordTimeCell). The row's
// `title` (a text key) names the day; its `contentKey` "WeekOne" (Monday) to "WeekSeven" (Sunday) picks the
// day's segment; its `deployTimeType` the schedule read:
// - 0, the record plan: `dict` "recordTime", entries {"week": "MON" ... "SUN" ("WEN" for Wednesday),
//   "startTime", "endTime": six digits HHMMSS}; an empty list leaves the bar as it was;
// - 1, motion detection: `mdetectDict` "task"; 2, the perimeter: `perimeterDict` "pTask" (scheduleKey); the
//   task's "time" entries {"week": "Mon" ... "Sun", "begin_hour", "begin_min", "end_hour", "end_min"}, one entry
//   alone standing for the whole week.
// The whole day spans x 60 to the screen width minus 15; times outside the day are held inside it.

#include <optional>
#include <string>
#include <utility>

#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "settings/general/SADeviceInfoBaseCell.h"

class SADeviceRecordTimeDetailCell : public SADeviceInfoBaseCell {
public:
    using Ptr = std::shared_ptr<SADeviceRecordTimeDetailCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void setModel(SADeviceSetModel::Ptr model) override;

    const UILabel::Ptr& weekLab() const { return _weekLab; }
    const UIImageView::Ptr& showView() const { return _showView; }
    CGFloat showViewLeftCons() const { return _showViewLeftCons; }
    CGFloat showViewWidthCons() const { return _showViewWidthCons; }

    // The first entry of the list whose "week" is the code; null when there is none.
    static PlistValue weekFilteredArray(const PlistValue& list, const std::string& week);
    // The hour and minute of a six-digit time text; none for any other value.
    static std::optional<std::pair<int, int>> hourAndMinute(const PlistValue& time);
    // Where an arming schedule keeps its task: "task" for motion detection, "pTask" for the perimeter.
    static std::string scheduleKey(int64_t deployTimeType);

    void layoutSubviews() override;

private:
    void showSegment(int start, int end);

    UILabel::Ptr _weekLab;
    UIImageView::Ptr _showView;
    CGFloat _showViewLeftCons = 60;
    CGFloat _showViewWidthCons = 0;
};
