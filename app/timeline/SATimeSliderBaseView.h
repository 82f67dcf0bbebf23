#pragma once
// What the landscape and the portrait time slider share: a scroll view over one day that is its own
// scroll-view delegate, moved to a time by its host, reporting the time under its reading line once a
// scroll by the user has come to rest and the zoom once a pinch has ended. The zoom is its kind's shared
// state (SATimeSliderZoom); since another slider of the kind may change or reset it, every use first makes
// the content size and offset follow it. Main thread only.

#include <memory>
#include <optional>
#include <vector>

#include "Foundation/NSDate.h"
#include "UIKit/UIPinchGestureRecognizer.h"
#include "UIKit/UIScrollView.h"
#include "playback/SAVideoRecordFileModel.h"
#include "timeline/SAKeyedObservers.h"
#include "timeline/SATimeSliderZoom.h"

class SATimeSliderBaseView : public UIScrollView, public UIScrollViewDelegate {
public:
    using Ptr = std::shared_ptr<SATimeSliderBaseView>;

    double lastScale() const { return _lastScale; }
    const std::vector<SAVideoRecordFileModel::Ptr>& hisBlockArray() const { return _hisBlockArray; }
    NSInteger scaleMinute() const { return _scaleMinute; }
    double stepSpace() const { return _stepSpace; }
    const std::optional<NSDate>& currentTime() const { return _currentTime; }
    const UIPinchGestureRecognizer::Ptr& gesture() const { return _gesture; }

    // YES from the start of every drag by the user until a host clears it; observers hear every set.
    bool isTimeDragging() const { return _isTimeDragging; }
    void setIsTimeDragging(bool value);
    using TimeDraggingObserver = SAKeyedObservers<bool>::Observer;
    void addIsTimeDraggingObserver(const void* key, TimeDraggingObserver observer) {
        _draggingObservers.add(key, std::move(observer));
    }
    void removeIsTimeDraggingObserver(const void* key) { _draggingObservers.remove(key); }
    size_t isTimeDraggingObserverCount() const { return _draggingObservers.size(); }

    virtual void setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records);
    // Stored and made the kind's step spacing; laid out by the setScaleMinute the hosts send after it.
    void setStepSpace(double stepSpace);
    void setScaleMinute(NSInteger scaleMinute);
    // Ignored while isTimeDragging is YES.
    void setCurrentTime(const std::optional<NSDate>& time);
    void updateOffset() { setOffsetForDate(_currentTime); }
    // Puts the date's time of day on the reading line, without animation.
    virtual void setOffsetForDate(const std::optional<NSDate>& date);
    // The offset at which currentTime lies on the reading line.
    double getCurrentOffset();
    // The time on the reading line, on currentTime's day; none without currentTime.
    std::optional<NSDate> as_getDateForOffset();
    // One event of the host's pinch recognizer.
    void setGesture(const UIPinchGestureRecognizer::Ptr& gesture);

    void scrollViewWillBeginDragging(UIScrollView&) override;
    void scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(UIScrollView&) override;

    void layoutSubviews() override;

protected:
    explicit SATimeSliderBaseView(SATimeSliderZoom& zoom) : _zoom(zoom) {}
    // Scroll settings, the kind's zoom reset, lastScale 1.
    void setUpSlider();
    SATimeSliderZoom& zoom() const { return _zoom; }
    // The kind's L, the content size and offset made to follow it first.
    double rulerLength();

    // Along the slider's axis.
    virtual double axisOffset() const = 0;
    virtual void setAxisOffset(double offset) = 0;
    virtual CGSize contentSizeForLength(double length) const = 0;
    // The offset that puts the time of day on the line, and the time of day on the line at an offset in 0 to L.
    virtual double offsetForDate(const std::optional<NSDate>& date, double length) const = 0;
    virtual std::array<int, 3> timeForOffset(double offset, double length) const = 0;
    // The ruler view, none before it is built.
    virtual UIView* rulerView() const = 0;
    virtual void reportSelectedTime(const std::optional<NSDate>& time) = 0;
    virtual void reportSelectedScale(NSInteger scaleCode, double stepSpace) = 0;
    // Whether a delegate would hear a chosen time (the time is taken only then).
    virtual bool hasTimeDelegate() const = 0;

private:
    // The ruler view lays itself out and redraws from the kind's zoom.
    void rulerDidZoom();
    void scrollCameToRest();
    void applyLength(double oldLength, double newLength);

    SATimeSliderZoom& _zoom;
    double _appliedLength = 0;  // the L the content size was last made for
    double _lastScale = 1.0;
    std::vector<SAVideoRecordFileModel::Ptr> _hisBlockArray;
    NSInteger _scaleMinute = 0;
    double _stepSpace = 0;
    std::optional<NSDate> _currentTime;
    bool _isTimeDragging = false;
    SAKeyedObservers<bool> _draggingObservers;
    UIPinchGestureRecognizer::Ptr _gesture;
};
