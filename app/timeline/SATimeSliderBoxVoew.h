#pragma once
// The record box of the portrait cloud-protocol playback page: the portrait time slider at its left, the
// day's records to its right as a list of picture boxes (newest at the top), a marker across both at T from
// the top with the time under it, and a legend. Scrolling the ruler or the list, or tapping a record,
// chooses a time; the two follow each other, and every choice goes to the page. Without records an
// empty-state picture stands in the box.

#include <memory>
#include <optional>
#include <vector>

#include "EmptyState/EmptyStateView.h"
#include "Foundation/NSDate.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UITableView.h"
#include "UIKit/UIView.h"
#include "playback/SAVideoRecordFileModel.h"
#include "timeline/SABackTimeBoxCell.h"
#include "timeline/SATimeAlarmTypeView.h"
#include "timeline/SATimeShowLabelView.h"
#include "timeline/SATimeSliderStandView.h"

// Sent only to a delegate that is set; all optional.
class TimeSliderBoxDelegate {
public:
    virtual ~TimeSliderBoxDelegate() = default;
    // The list was asked to follow a time: YES when it lies in no record.
    virtual void standTimeSliderOutTime(bool) {}
    virtual void timeSliderStandSelectedTime(const std::optional<NSDate>&) {}
    virtual void timeSliderStandVideoBoxSelectedTime(const NSDate&) {}
    virtual void timeSliderStandVideoBoxClickFileModel(const SAVideoRecordFileModel::Ptr&) {}
    virtual void timeSliderStandSelectedScale(NSInteger, double) {}
};

class SATimeSliderBoxVoew : public UIView,
                            public UITableViewDataSource,
                            public UITableViewDelegate,
                            public ASTimeSliderStandProtocol,
                            public TimeBoxDelegate {
public:
    using Ptr = std::shared_ptr<SATimeSliderBoxVoew>;
    using UIView::initWithFrame;
    void initWithFrame(CGRect frame) override;
    ~SATimeSliderBoxVoew() override;

    // The measures: the design height of the box, the marker's distance from its top, a row, a picture box.
    static CGFloat designHeight();
    static CGFloat markerTop();
    static CGFloat rowHeight();
    static CGFloat pictureHeight();

    std::weak_ptr<TimeSliderBoxDelegate> delegate;
    void setDelegate(std::weak_ptr<TimeSliderBoxDelegate> value) { delegate = std::move(value); }

    const UIImageView::Ptr& sliderArrowView() const { return _sliderArrowView; }
    const SATimeShowLabelView::Ptr& currentDateLab() const { return _currentDateLab; }
    const UITableView::Ptr& rightView() const { return _rightView; }
    const SATimeAlarmTypeView::Ptr& alarmView() const { return _alarmView; }
    const EmptyStateView::Ptr& emptyView() const { return _emptyView; }
    const SATimeSliderStandView::Ptr& sliderStandView() const { return _sliderStandView; }
    const std::vector<SAVideoRecordFileModel::Ptr>& reverseArr() const { return _reverseArr; }
    const std::vector<SAVideoRecordFileModel::Ptr>& hisBlockArray() const { return _hisBlockArray; }
    const std::optional<NSDate>& currentTime() const { return _currentTime; }
    NSInteger scaleMinute() const { return _scaleMinute; }
    double stepSpace() const { return _stepSpace; }
    bool isTimeDragging() const { return _isTimeDragging; }
    bool noAbility() const { return _noAbility; }

    // The day's records, in ascending order of start.
    void setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records);
    void setNoAbility(bool noAbility);
    void setCurrentTime(const std::optional<NSDate>& time);
    void setStepSpace(double stepSpace);
    void setScaleMinute(NSInteger scaleMinute);
    void handlePinch(const UIPinchGestureRecognizer::Ptr& gesture);
    // The label shows the time, and the list follows it unless the box or the ruler is being dragged.
    void showDateTimeWithDate(const std::optional<NSDate>& date);
    void rightSetContentLabelText(const std::optional<NSDate>& date);
    // The list puts the time on the marker; the second form on a later turn of the main queue, whatever
    // the drag flags say.
    void setRightViewOffsetForDate(const NSDate& date);
    void onlySetRightViewOffsetForDate(const NSDate& date);
    // The first row whose record holds the time (both ends included); -99 when none does.
    int getDateIndexInHisArr(const NSDate& date) const;

    // The ruler's reports.
    void as_onTimeSliderStandSelectedTime(const std::optional<NSDate>& date) override;
    void as_onTimeSliderStandSelectedScale(NSInteger scaleCode, double stepSpace) override;
    // A cell's tap.
    void timeBoxClickCallBackModel(const SAVideoRecordFileModel::Ptr& model) override;

    // The list.
    NSInteger numberOfRowsInSection(UITableView&, NSInteger) override;
    UITableViewCell::Ptr cellForRowAtIndexPath(UITableView& tableView, const NSIndexPath& indexPath) override;
    CGFloat heightForRowAtIndexPath(UITableView&, const NSIndexPath&) override;
    CGFloat heightForHeaderInSection(UITableView&, NSInteger) override;
    CGFloat heightForFooterInSection(UITableView&, NSInteger) override;
    UIView::Ptr viewForHeaderInSection(UITableView&, NSInteger) override;
    void scrollViewWillBeginDragging(UIScrollView&) override;
    void scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView&) override;

private:
    void moveListToRecord(const NSDate& date, bool whateverTheDrag);
    void listCameToRest();
    static std::string clockText(const NSDate& date);

    UIImageView::Ptr _sliderArrowView;
    SATimeShowLabelView::Ptr _currentDateLab;
    UITableView::Ptr _rightView;
    SATimeAlarmTypeView::Ptr _alarmView;
    EmptyStateView::Ptr _emptyView;
    SATimeSliderStandView::Ptr _sliderStandView;
    std::vector<SAVideoRecordFileModel::Ptr> _reverseArr, _hisBlockArray;
    std::optional<NSDate> _currentTime;
    NSInteger _scaleMinute = 0;
    double _stepSpace = 0;
    bool _isTimeDragging = false;
    bool _noAbility = false;
};
