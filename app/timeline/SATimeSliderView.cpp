/*
 * Maps the horizontal scroll offset to a time of day and back, while the pointer is shifted along
 * with the content so that it seems to stand still. Records go to the base and to the ruler, which
 * exists only after initWithFrame.
 */
#include "timeline/SATimeSliderView.h"

#include "UIKit/UIColor.h"
#include "UIKit/UIImage.h"

void SATimeSliderView::initWithFrame(CGRect frame, bool isNimbrava) {
    // Stored first because tipImageView reads it when it builds the pointer, and the tint is
    // chosen only then.
    _isNimbrava = isNimbrava;
    UIScrollView::initWithFrame(frame);
    setUpSlider();
    const double width = frame.size.width, height = frame.size.height;
    _timeView = NSAlloc<SATimeView>();
    // Starts 30 pt left of the middle and is 60 pt longer than the day, leaving 30 pt beyond each
    // end; midnight is then under the pointer at offset 0.
    _timeView->initWithFrame(CGRectMake(width / 2 - 30, 50, zoom().length + 60, height - 50), isNimbrava);
    addSubview(_timeView);
    // Added after the ruler so that it is drawn on top.
    addSubview(tipImageView());
    setContentSize(CGSizeMake(width + zoom().length, height));
}

const UIImageView::Ptr& SATimeSliderView::tipImageView() {
    if (!_tipImageView) {
        _tipImageView = NSAlloc<UIImageView>();
        _tipImageView->initWithFrame(
            CGRectMake(bounds().size.width / 2 - 7 + contentOffset().x, 50, 14, bounds().size.height - 50));
        auto image = UIImage::imageNamed("pb_video_play_pointer");
        if (_isNimbrava && image) {
            image = image->imageWithRenderingMode(UIImageRenderingModeAlwaysTemplate);
            _tipImageView->setTintColor(UIColor::colorWithRed(70.0 / 255, 178.0 / 255, 1, 1));
        }
        _tipImageView->setImage(image);
    }
    return _tipImageView;
}

void SATimeSliderView::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    SATimeSliderBaseView::setHisBlockArray(records);
    _timeView->setHisBlockArray(std::move(records));
}

double SATimeSliderView::offsetForDate(const std::optional<NSDate>& date, double length) const {
    return SATimeSliderTime::lengthFromMidnight(date, length);
}

std::array<int, 3> SATimeSliderView::timeForOffset(double offset, double length) const {
    // The end of the day stays on the same day; the remainders below would turn it into 00:00:00.
    if (offset >= length) return {23, 59, 59};
    // With L = 1200 an hour is 50 pt, so offset 612 gives 12:14:24. Offsets must not be negative,
    // as the remainders would be negative too.
    return {int(SATimeSliderTime::wholeUnits(offset, length / 24) % 24),
            int(SATimeSliderTime::wholeUnits(offset, length / 1440) % 60),
            int(SATimeSliderTime::wholeUnits(offset, length / 86400) % 60)};
}


void SATimeSliderView::scrollViewDidScroll(UIScrollView&) {
    if (!_tipImageView) return;
    CGRect pointer = _tipImageView->frame();
    // The pointer is a subview of the scrolled content, so the offset is added back: width 375 and
    // offset 300 give 187.5 - 7 + 300 = 480.5.
    pointer.origin.x = bounds().size.width / 2 - 7 + contentOffset().x;
    _tipImageView->setFrame(pointer);
}

void SATimeSliderView::reportSelectedTime(const std::optional<NSDate>& time) {
    if (auto delegate = timeDelegate.lock()) delegate->as_onTimeSliderSelectedTime(time);
}

void SATimeSliderView::reportSelectedScale(NSInteger scaleCode, double stepSpace) {
    if (auto delegate = timeDelegate.lock()) delegate->as_onTimeSliderSelectedScale(scaleCode, stepSpace);
}
