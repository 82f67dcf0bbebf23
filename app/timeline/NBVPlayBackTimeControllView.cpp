/*
 * Joins a clock label and a day ruler, and translates between ruler offsets and times.
 * axisLoadData fixes the shown day and hands the records to the ruler, which rebuilds itself at
 * its next layout. Playback pushes times in through upDateTimeAxisViewLineAndTimeWithTime. In the
 * other direction, the scroll callbacks turn the offset into seconds, add them to _zeroOfDate and
 * tell the delegate. _isAccurateScrolling separates the two directions: offset changes count as
 * the user's only while it is set.
 */
#include "timeline/NBVPlayBackTimeControllView.h"

#include <algorithm>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVCGCommon.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIScreen.h"
#include "common/tools/QZCDateFormatter.h"
#include "common/tools/SATimeSliderTools.h"

namespace {

UIColor::Ptr timeControlRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// Together these put the ruler's top at 1 + 13 + 4 = 18.
constexpr CGFloat kLabelTop = 1, kLabelHeight = 13, kRulerGap = 4;

std::string timeControlClockText(const NSDate& date) {
    return QZCDateFormatter::sharedInstance()->formatterWithString("HH:mm:ss")->stringFromDate(date);
}

}  // namespace

void NBVPlayBackTimeControllView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUI();
}

// Created on first use. setUI calls this, which is why layoutSubviews and selfH can use _axisView
// directly.
const NBVTimeAxisView::Ptr& NBVPlayBackTimeControllView::axisView() {
    if (!_axisView) {
        _axisView = NSAlloc<NBVTimeAxisView>();
        _axisView->init();
        _axisView->setDecelerationRate(0);
        _axisView->setDelegate(self<NBVPlayBackTimeControllView>());
        _axisView->setAccessibilityIdentifier("timeAxisView");
    }
    return _axisView;
}

const UILabel::Ptr& NBVPlayBackTimeControllView::currentTimeLabel() {
    if (!_currentTimeLabel) {
        const CGSize screen = UIScreen::mainScreen()->bounds().size;
        const double shorter = std::min(screen.width, screen.height);
        _currentTimeLabel = NSNew<UILabel>();
        // The size follows the shorter screen side in either orientation: 13 points at 375, about
        // 14.4 at 414.
        _currentTimeLabel->setFont(UIFont::systemFontOfSize(shorter / 375 * 13, UIFontWeightMedium));
        _currentTimeLabel->setTextColor(timeControlRgb(74, 75, 91));
        _currentTimeLabel->setTextAlignment(NSTextAlignmentCenter);
        _currentTimeLabel->setText("00:00:00");
        _currentTimeLabel->setAccessibilityIdentifier("timeAxisCurrentTime");
    }
    return _currentTimeLabel;
}

void NBVPlayBackTimeControllView::setUI() {
    _background = UIView::viewWithFrame(CGRectZero);
    _background->setBackgroundColor(timeControlRgb(246, 247, 250));
    _line = UIView::viewWithFrame(CGRectZero);
    _line->setBackgroundColor(timeControlRgb(74, 75, 91));
    _line->setUserInteractionEnabled(false);
    // The order is the stacking order: the background lies under the ruler and the line over it.
    // The line takes no touches, so a drag that starts on it reaches the ruler.
    addSubview(_background);
    addSubview(axisView());
    addSubview(currentTimeLabel());
    addSubview(_line);
}

void NBVPlayBackTimeControllView::layoutSubviews() {
    UIView::layoutSubviews();
    const double width = bounds().size.width;
    const double labelWidth = std::max(width, 0.0);
    _currentTimeLabel->setFrame(CGRectMake(0, kLabelTop, labelWidth, kLabelHeight));
    const double top = kLabelTop + kLabelHeight + kRulerGap, height = lvAdaptedWidth(88);
    const CGRect ruler = CGRectMake(0, top, width, height);
    // A rebuild makes a whole new strip, so it is requested only when the frame really changed.
    // selfH forces a layout on each call and would otherwise rebuild each time.
    if (!CGRectEqualToRect(_axisView->frame(), ruler)) {
        _axisView->setFrame(ruler);
        _axisView->setNeedsDisplay();
    }
    _background->setFrame(ruler);
    // Starts one point left of the centre because the line is two points wide.
    _line->setFrame(CGRectMake(width / 2 - 1, top, 2, height));
}

double NBVPlayBackTimeControllView::selfH() {
    setNeedsLayout();
    layoutIfNeeded();
    return CGRectGetMaxY(_axisView->frame());
}

void NBVPlayBackTimeControllView::axisLoadData(const std::string& timeStr, const Records& dataArr) {
    // Only the first record decides the day. _firstDate is that record's exact start and
    // _zeroOfDate the beginning of its day. The three tests run in this order so that an empty
    // list or a null record is never dereferenced.
    if (!dataArr.empty() && dataArr.front() && dataArr.front()->beginDate) {
        _firstDate = dataArr.front()->beginDate;
        _zeroOfDate = SATimeSliderTools::zeroOfDate(*_firstDate);
    } else {
        // Also a list whose first record has no start: the day is today.
        _firstDate = SATimeSliderTools::zeroOfDate(NSDate::date(), 0);
        _zeroOfDate = NSDate::dateWithTimeIntervalSince1970(double(SATimeSliderTools::zeroOfDate()));
    }
    axisView()->setDataArr(dataArr);
    // An empty time keeps the one the ruler already holds. The offset does not move here: the
    // rebuild centres the time once the new strip exists.
    if (!timeStr.empty()) _axisView->setTimeStr(timeStr);
    if (NSThread::isMainThread()) {
        _axisView->setNeedsDisplay();
    } else {
        const std::weak_ptr<NBVTimeAxisView> weak = _axisView;
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto axis = weak.lock()) axis->setNeedsDisplay();
        });
    }
}

void NBVPlayBackTimeControllView::upDateTimeAxisViewLineAndTimeWithTime(const std::string& time) {
    if (!NSThread::isMainThread()) {
        const std::weak_ptr<NBVPlayBackTimeControllView> weak = self<NBVPlayBackTimeControllView>();
        dispatch_async(dispatch_get_main_queue(), [weak, time] {
            if (auto control = weak.lock()) control->upDateTimeAxisViewLineAndTimeWithTime(time);
        });
        return;
    }
    // The ruler moves first because onlyUpdateTime, when there are no records, puts the offset
    // back to 0 and has to have the last word.
    axisView()->upDateTimeAxisViewLineAndTimeWithTime(time);
    onlyUpdateTime(time);
}

void NBVPlayBackTimeControllView::onlyUpdateTime(const std::string& time) {
    if (!NSThread::isMainThread()) {
        const std::weak_ptr<NBVPlayBackTimeControllView> weak = self<NBVPlayBackTimeControllView>();
        dispatch_async(dispatch_get_main_queue(), [weak, time] {
            if (auto control = weak.lock()) control->onlyUpdateTime(time);
        });
        return;
    }
    if (!axisView()->dataArr().empty()) {
        currentTimeLabel()->setText(time);
        _axisView->setUserInteractionEnabled(true);
    } else {
        currentTimeLabel()->setText("00:00:00");
        _axisView->setContentOffset(CGPointMake(0, 0));
        _axisView->setUserInteractionEnabled(false);
    }
}

float NBVPlayBackTimeControllView::secondsUnderCentre(UIScrollView& scrollView) const {
    // The inverse of the ruler's own placement. With a range of 1560.5 (a 375-point side, not
    // zoomed), offset 780.25 is half the range, so 43200 seconds or 12:00:00. Before a strip has
    // been built the range is not positive, and 0 avoids the division.
    const double range = scrollView.contentSize().width - scrollView.bounds().size.width;
    if (range <= 0) return 0;
    return float(scrollView.contentOffset().x / range * 86400);
}

void NBVPlayBackTimeControllView::scrollViewWillBeginDragging(UIScrollView& scrollView) {
    _isAccurateScrolling = true;
    if (auto delegate = _delegate.lock()) delegate->axisScrollViewWillBeginDragging(scrollView);
}

void NBVPlayBackTimeControllView::scrollViewDidScroll(UIScrollView& scrollView) {
    // Offsets set by playback must not come back to the page as a drag, so they stop here.
    if (!_isAccurateScrolling || !_zeroOfDate) return;
    const float seconds = secondsUnderCentre(scrollView);
    std::string text = timeControlClockText(_zeroOfDate->dateByAddingTimeInterval(seconds));
    // At the very end the date falls on the next day.
    if (scrollView.contentOffset().x > 1000 && text.compare(0, 5, "00:00") == 0) text = "00:00:00";
    onlyUpdateTime(text);
    if (auto delegate = _delegate.lock()) delegate->axisScrollViewDidScroll(scrollView, text);
}

void NBVPlayBackTimeControllView::scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    // A drag released without momentum gets no deceleration callback, so the end is handled here.
    // Either way the page hears one end per drag.
    if (!willDecelerate) scrollViewDidEndDecelerating(scrollView);
}

void NBVPlayBackTimeControllView::scrollViewDidEndDecelerating(UIScrollView& scrollView) {
    // Cleared even when no day is loaded and nothing is reported, so that later offset changes are
    // not taken for a drag.
    _isAccurateScrolling = false;
    if (!_zeroOfDate || !_firstDate) return;
    const float seconds = secondsUnderCentre(scrollView);
    // Both extremes answer the first record's start instead of midnight. If that record starts at
    // 08:00, dragging to offset 0 or to the very end reports 08:00 of the shown day. Other
    // positions report the time under the centre, whether or not a record covers it.
    NSDate date = *_firstDate;
    if (seconds != 0) {
        date = _zeroOfDate->dateByAddingTimeInterval(seconds);
        if (scrollView.contentOffset().x > 1000 && timeControlClockText(date).compare(0, 5, "00:00") == 0)
            date = *_firstDate;
    }
    if (auto delegate = _delegate.lock()) delegate->axisScrollViewDidEndDragging(scrollView, true, date);
}
