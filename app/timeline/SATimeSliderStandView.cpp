/*
 * Turns the vertical ruler's scroll offset into a time and back, counting from the day's end
 * because later times lie higher. The zoom length L drives both directions, and results go to a
 * weakly held delegate. initWithFrame must come before any records, which are passed on to the
 * ruler it creates.
 */
#include "timeline/SATimeSliderStandView.h"

void SATimeSliderStandView::initWithFrame(CGRect frame) {
    UIScrollView::initWithFrame(frame);
    setUpSlider();
    _timeView = NSAlloc<SAStandTimeView>();
    _timeView->initWithFrame(CGRectMake(0, frame.size.height / 5, 72, zoom().length));
    addSubview(_timeView);
    // One view height more than L, so the offset can run from 0 to exactly L.
    setContentSize(CGSizeMake(frame.size.width, frame.size.height + zoom().length));
}

void SATimeSliderStandView::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    SATimeSliderBaseView::setHisBlockArray(records);
    _timeView->setHisBlockArray(std::move(records));
}

void SATimeSliderStandView::setOffsetForDate(const std::optional<NSDate>& date) {
    // The ruler is framed at the day's own length here; its next layout adds the 60 pt of its ends again.
    if (_timeView) _timeView->setFrame(CGRectMake(0, bounds().size.height / 5, 72, rulerLength()));
    SATimeSliderBaseView::setOffsetForDate(date);
}

// With L = 1200, 06:00 lies 300 from midnight and gives 900; no date counts as midnight and gives
// L.
double SATimeSliderStandView::offsetForDate(const std::optional<NSDate>& date, double length) const {
    return length - SATimeSliderTime::lengthFromMidnight(date, length);
}

std::array<int, 3> SATimeSliderStandView::timeForOffset(double offset, double length) const {
    // At L the remainders below would wrap round to 23:59:59 instead of midnight.
    if (offset >= length) return {0, 0, 0};
    // Whole units passed are taken from the last hour, minute and second: with L = 1200, offset 0
    // gives 23:59:59 and 900 gives 05:59:59.
    return {int(23 - SATimeSliderTime::wholeUnits(offset, length / 24) % 24),
            int(59 - SATimeSliderTime::wholeUnits(offset, length / 1440) % 60),
            int(59 - SATimeSliderTime::wholeUnits(offset, length / 86400) % 60)};
}


void SATimeSliderStandView::reportSelectedTime(const std::optional<NSDate>& time) {
    if (auto delegate = timeDelegate.lock()) delegate->as_onTimeSliderStandSelectedTime(time);
}

void SATimeSliderStandView::reportSelectedScale(NSInteger scaleCode, double stepSpace) {
    if (auto delegate = timeDelegate.lock()) delegate->as_onTimeSliderStandSelectedScale(scaleCode, stepSpace);
}
