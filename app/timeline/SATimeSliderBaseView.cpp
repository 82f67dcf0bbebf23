/*
 * Keeps a one-day scroll axis, a stored time and a shared zoom in agreement. Hosts move it through
 * setCurrentTime and setScaleMinute; a user's scroll ends in scrollCameToRest and a pinch in
 * setGesture, and both report through hooks of the subclass. The subclass also converts between
 * offsets and times, using a length from rulerLength, which first catches up with a zoom changed
 * elsewhere.
 */
#include "timeline/SATimeSliderBaseView.h"

#include <algorithm>

void SATimeSliderBaseView::setUpSlider() {
    setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self<SATimeSliderBaseView>()));
    setBounces(false);
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
    // Resets the zoom for every slider that shares it; the others catch up at their next
    // rulerLength.
    _zoom.reset();
    _lastScale = 1.0;
    _appliedLength = _zoom.length;
    setContentSize(contentSizeForLength(_zoom.length));
}

// Keeps the place of the day by its share of the length: offset 600 of 2400 is 0.25, so a length
// of 4800 gives 1200. _appliedLength is set before the scroll view is touched, so that a layout
// this causes finds nothing left to apply. The content is resized before the offset moves, as the
// new offset may lie beyond the old size.
void SATimeSliderBaseView::applyLength(double oldLength, double newLength) {
    const double ratio = oldLength > 0 ? axisOffset() / oldLength : 0;
    _appliedLength = newLength;
    setContentSize(contentSizeForLength(newLength));
    setAxisOffset(ratio * newLength);
}

double SATimeSliderBaseView::rulerLength() {
    // Another slider of the kind zoomed or was created since: the same place of the day, at the new length.
    if (_appliedLength != _zoom.length) {
        applyLength(_appliedLength, _zoom.length);
        rulerDidZoom();
    }
    return _zoom.length;
}

void SATimeSliderBaseView::rulerDidZoom() {
    UIView* ruler = rulerView();
    if (!ruler) return;
    ruler->setNeedsLayout();
    ruler->layoutIfNeeded();
    ruler->setNeedsDisplay();
}

void SATimeSliderBaseView::setIsTimeDragging(bool value) {
    _isTimeDragging = value;
    _draggingObservers.notify(value);
}

void SATimeSliderBaseView::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    _hisBlockArray = std::move(records);
}

void SATimeSliderBaseView::setStepSpace(double stepSpace) {
    _stepSpace = stepSpace;
    _zoom.stepSpace = stepSpace;
}

void SATimeSliderBaseView::setScaleMinute(NSInteger scaleMinute) {
    _scaleMinute = scaleMinute;
    _zoom.setScaleCode(scaleMinute);
    // Marks the new length as applied, so that updateOffset goes straight to the stored time
    // instead of first scaling the old offset.
    _appliedLength = _zoom.length;
    setContentSize(contentSizeForLength(_zoom.length));
    rulerDidZoom();
    updateOffset();
}

void SATimeSliderBaseView::setCurrentTime(const std::optional<NSDate>& time) {
    if (_isTimeDragging) return;
    _currentTime = time;
    updateOffset();
}

void SATimeSliderBaseView::setOffsetForDate(const std::optional<NSDate>& date) {
    setAxisOffset(offsetForDate(date, rulerLength()));
}

double SATimeSliderBaseView::getCurrentOffset() { return offsetForDate(_currentTime, rulerLength()); }

std::optional<NSDate> SATimeSliderBaseView::as_getDateForOffset() {
    const double length = rulerLength();
    const double offset = std::min(std::max(axisOffset(), 0.0), length);
    auto [hour, minute, second] = timeForOffset(offset, length);
    return SATimeSliderTime::dateOnDay(_currentTime, hour, minute, second);
}

void SATimeSliderBaseView::setGesture(const UIPinchGestureRecognizer::Ptr& gesture) {
    _gesture = gesture;
    if (!gesture) return;
    const double length = rulerLength();
    switch (gesture->state()) {
        case UIGestureRecognizerStateEnded:
            _lastScale = 1.0;
            updateOffset();
            reportSelectedScale(_zoom.scaleCode(), _zoom.stepSpace);
            return;
        case UIGestureRecognizerStateCancelled:
        case UIGestureRecognizerStateFailed:
            // A pinch that did not end still ends its reversal threshold: the next one starts from 1.
            _lastScale = 1.0;
            return;
        case UIGestureRecognizerStateChanged: break;
        default: return;
    }
    const double scale = gesture->scale();
    // Taken before pinchStep can change the zoom, because the ratio below needs the old offset
    // with the old length. It is the stored time's offset, so a pinch zooms about that time and
    // not about the scrolled position.
    const double currentOffset = getCurrentOffset();
    if (!_zoom.pinchStep(scale, _lastScale)) return;
    const double ratio = length > 0 ? currentOffset / length : 0;
    _zoom.length = _zoom.rulerLength();
    _appliedLength = _zoom.length;
    setContentSize(contentSizeForLength(_zoom.length));
    setAxisOffset(ratio * _zoom.length);
    rulerDidZoom();
    updateOffset();
    _lastScale = scale;
}

void SATimeSliderBaseView::scrollViewWillBeginDragging(UIScrollView&) { setIsTimeDragging(true); }

void SATimeSliderBaseView::scrollViewDidEndDragging(UIScrollView&, bool willDecelerate) {
    if (!willDecelerate) scrollCameToRest();
}

void SATimeSliderBaseView::scrollViewDidEndDecelerating(UIScrollView&) { scrollCameToRest(); }

void SATimeSliderBaseView::scrollCameToRest() {
    const double length = rulerLength();
    const double offset = axisOffset();
    if (offset > length || offset < 0) {
        // Outside the day: back to the stored time, nothing reported (the drag flag is still up, so
        // setCurrentTime would not move it).
        setOffsetForDate(_currentTime);
        return;
    }
    // Without a listener the scrolled time is not taken and _currentTime stays. With one, the day
    // comes from the old _currentTime, so if that is empty the delegate is told of no time.
    if (!hasTimeDelegate()) return;
    _currentTime = as_getDateForOffset();
    reportSelectedTime(_currentTime);
}

void SATimeSliderBaseView::layoutSubviews() {
    // Lets a slider that nobody has touched catch up with the shared zoom before the scroll view
    // lays out its content.
    rulerLength();
    UIScrollView::layoutSubviews();
}
