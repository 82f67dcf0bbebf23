#pragma once
// One message of the per-device alarm list of first- and second-generation devices: the category icon with an
// unread dot, the alarm type, the time of day, the source line and, on the right, the picture the list page
// downloaded (read from its cache file at every fill) with a clip badge in its corner. Sizes in u, the shorter
// screen side / 750.

#include <memory>
#include <string>

#include "Foundation/NSIndexPath.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITableViewCell.h"
#include "home/SADeviceBaseModel.h"
#include "messages/legacy/QZCAlarmModel.h"

class QZCSecondAlarmCell : public UITableViewCell {
public:
    using Ptr = std::shared_ptr<QZCSecondAlarmCell>;

    void initWithStyle(UITableViewCellStyle style, const std::string& reuseIdentifier) override;
    void layoutSubviews() override;

    void reloadDataWith(const QZCAlarmModel::Ptr& model, const SADeviceBaseModel::Ptr& deviceModel, CGFloat width,
                        const NSIndexPath& indexPath);
    // A picture that just arrived; a file that does not load leaves the default thumbnail.
    void updateAlarmImage(const std::string& path);
    static std::string getIconNameWithAlarmCategory(const std::string& category);
    static UIImageView::Ptr creatLineWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor);

    // The text key of an alarm type: the camera table for "IPC", the recorder table for the rest.
    static std::string alarmTypeKey(const std::string& alarmType, const std::string& deviceType);
    // The source line's name: a recorder channel's name (else serial_channel), a camera's name (else serial).
    static std::string sourceName(const QZCAlarmModel& model, const SADeviceBaseModel& deviceModel);
    // "HH:mm:ss" of a "yyyy-MM-dd HH:mm:ss" time; a shorter time shows as it stands.
    static std::string timeOfDay(const std::string& alarmTime);
    // The clip badge: the alarm has a clip and its type is not one without video.
    static bool showsClipBadge(const QZCAlarmModel& model);
    static CGFloat unit();

    bool isNVR = false;
    const QZCAlarmModel::Ptr& model() const { return _model; }
    const UIImageView::Ptr& headView() const { return _headView; }
    const UIImageView::Ptr& readImageView() const { return _readImageView; }
    const UILabel::Ptr& alarmLabel() const { return _alarmLabel; }
    const UILabel::Ptr& guidLabel() const { return _guidLabel; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UIImageView::Ptr& iconImageView() const { return _iconImageView; }
    const UIImageView::Ptr& videoImageBack() const { return _videoImageBack; }
    const UIImageView::Ptr& videoImage() const { return _videoImage; }
    const UIImageView::Ptr& lionView() const { return _lionView; }

private:
    void createView();
    void showThumbnail(const std::string& path);

    QZCAlarmModel::Ptr _model;
    UIImageView::Ptr _headView, _readImageView, _iconImageView, _videoImageBack, _videoImage, _lionView;
    UILabel::Ptr _alarmLabel, _guidLabel, _timeLabel;
};
