#pragma once
// The 24-hour time list of the file playback pages: a horizontal ruler under a fixed centre marker, with the
// time of day at the marker in a label. A pinch changes its resolution between hours, half hours, ten and five
// minutes; while pinching only the 11 units around the centre are built again, the whole ruler only on a level
// change and at the gesture's end. 1.5 s after a drag ends the host is told the time at the marker, once for
// several quick drags. The host moves it (updateTimeViewDate) at every file start; it never follows playback
// inside a file. Main thread.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UIScrollView.h"
#include "UIKit/UISlider.h"
#include "UIKit/UIView.h"

class SATimeListRulerView : public UIView, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<SATimeListRulerView>;
    using UIView::init;
    // A build of every unit rather than the 11 around one.
    static constexpr NSInteger kAllUnits = 1000;
    static constexpr NSTimeInterval kChooseDelay = 1.5;

    ~SATimeListRulerView() override;
    // Lays the scroll view, the marker and the label for the area's frame and builds the hour ruler.
    void initWithFrame(CGRect frame) override;

    // The time at the marker ("HH:mm:ss") 1.5 s after the last drag ended.
    std::function<void(const std::string& time)> playAtTimeBlock;

    // Builds the ruler at a resolution (0 hours .. 3 five minutes), around a centre unit or kAllUnits.
    void creatTimeListView(NSInteger resolution, NSInteger centre, bool refresh);
    // Puts a time of day ("HH:mm:ss") under the marker; with refresh the day is kept and the label shows it.
    void updateTimeViewDate(const std::string& day, const std::string& time, bool refresh);
    // One pinch event: the recogniser's scale and state.
    void scaleTime(CGFloat scale, UIGestureRecognizerState state);

    void scrollViewDidScroll(UIScrollView& scrollView) override;
    void scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) override;
    UIView::Ptr viewForZoomingInScrollView(UIScrollView&) override { return nullptr; }

    // The label of unit i at a resolution: "09:00", "13:30", "24:00" at the end.
    static std::string unitLabel(NSInteger resolution, NSInteger unit);
    static NSInteger unitCount(NSInteger resolution);
    // The text after the space of a "day time" text with exactly two parts, else "".
    static std::string returnHourTimeStrWithString(const std::string& text);
    // The file to play for a time of day: the last, in list order, that begins before it (by text), or the
    // first when the time is not after the first's start. begins: each file's "HH:mm:ss"; none gives -1.
    static NSInteger fileIndexAtTime(const std::string& time, const std::vector<std::string>& begins);
    // Seconds of a time of day "HH:mm:ss"; a text that does not read gives 0.
    static double secondsOfTime(const std::string& time);

    const UIScrollView::Ptr& timeScrollView() const { return _timeScrollView; }
    const UISlider::Ptr& timeSlider() const { return _timeSlider; }
    const UILabel::Ptr& timeLabel() const { return _timeLabel; }
    const UIView::Ptr& contentView() const { return _contentView; }
    const UIPinchGestureRecognizer::Ptr& pinch() const { return _pinch; }
    const std::string& dateStr() const { return _dateStr; }
    const std::string& timeStr() const { return _timeStr; }
    void setTimeStr(const std::string& time) { _timeStr = time; }
    bool refreshTime() const { return _refreshTime; }
    CGFloat scaleNow() const { return _scaleNow; }
    NSInteger currentTimeState() const { return _currentTimeState; }
    NSInteger timeNum() const { return _timeNum; }
    CGFloat timeLabelWidth() const { return _timeLabelWidth; }
    CGFloat timeLabelTotalWidth() const { return _timeLabelTotalWidth; }
    // The units the last build made labels for.
    NSInteger builtUnits() const { return _builtUnits; }

private:
    void settingTimeList();
    void initTimeView();
    void setLevel(NSInteger units, CGFloat width, CGFloat little);
    NSInteger centreHour() const;
    NSInteger centreTenMinutes() const;

    UIScrollView::Ptr _timeScrollView;
    UISlider::Ptr _timeSlider;
    UILabel::Ptr _timeLabel;
    UIView::Ptr _contentView;
    UIPinchGestureRecognizer::Ptr _pinch;
    std::string _dateStr, _timeStr = "00:00:00";
    bool _refreshTime = true, _setTimeLabel = true;
    CGFloat _scaleNow = 1;
    NSInteger _currentTimeState = 0, _timeNum = 24, _builtUnits = 0;
    CGFloat _timeLabelWidth = 50, _timeLabelTotalWidth = 1200, _timeLabelWidthLittle = 10, _paddingLeft = 0;
    NSRunLoop::TaskID _chooseTask = 0;
};
