/*
 * Draws a day as a horizontal ruler and converts between its scroll offset and a time of day. A
 * drag passes through scrollViewDidScroll, which writes _timeStr and the label, and its end
 * schedules one delayed call of playAtTimeBlock. A pinch passes through scaleTime, which sets the
 * unit size with setLevel and rebuilds with creatTimeListView, and that puts the kept _timeStr
 * back under the marker. _refreshTime decides whether a scroll may rewrite the time, so it is off
 * while a pinch or updateTimeViewDate moves the ruler.
 */
#include "playback/SATimeListRulerView.h"

#include <algorithm>
#include <cstdio>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIImage.h"
#include "common/tools/QZCDateFormatter.h"

namespace {

// The unit labels and short ticks sit above the band, which runs from 40 down to the content's end
// at 130.
constexpr CGFloat kBandTop = 40, kBandHeight = 90, kContentHeight = 130;

UIColor::Ptr rulerRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

UIView::Ptr bar(CGRect frame, const UIColor::Ptr& colour) {
    auto view = UIView::viewWithFrame(frame);
    view->setBackgroundColor(colour);
    view->setUserInteractionEnabled(false);
    return view;
}

// A time of day in seconds as "HH:mm:ss", wrapping at the day's end as a GMT time of day does.
std::string timeOfDay(double seconds) {
    long whole = long(seconds);
    // The remainder of a negative number is negative in C++, so a day is added before the second
    // one: -60 becomes 86340, "23:59:00".
    whole = ((whole % 86400) + 86400) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", whole / 3600, whole / 60 % 60, whole % 60);
    return text;
}

}  // namespace

SATimeListRulerView::~SATimeListRulerView() {
    // A drag may have ended less than kChooseDelay ago, which leaves its task waiting in the run
    // loop.
    if (_chooseTask) NSRunLoop::mainRunLoop()->cancelScheduledBlock(_chooseTask);
}

void SATimeListRulerView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    const CGFloat width = frame.size.width;
    _timeScrollView = NSAlloc<UIScrollView>();
    _timeScrollView->initWithFrame(CGRectMake(0, 0, width, std::max<CGFloat>(frame.size.height, kContentHeight)));
    _timeScrollView->setShowsHorizontalScrollIndicator(false);
    _timeScrollView->setBounces(false);
    _timeScrollView->setDelegate(self<SATimeListRulerView>());
    _timeScrollView->setAccessibilityIdentifier("hotspotFileTimeList");
    addSubview(_timeScrollView);

    _timeSlider = NSAlloc<UISlider>();
    _timeSlider->initWithFrame(CGRectMake(0, kBandTop, width, kBandHeight));
    _timeSlider->setMinimumTrackTintColor(UIColor::clearColor());
    _timeSlider->setMaximumTrackTintColor(UIColor::clearColor());
    // The slider lies over the scroll view, so it must let touches through to the ruler below.
    _timeSlider->setUserInteractionEnabled(false);
    addSubview(_timeSlider);

    _timeLabel = NSNew<UILabel>();
    _timeLabel->setFrame(CGRectMake(0, 140, width, 20));
    _timeLabel->setTextAlignment(NSTextAlignmentCenter);
    _timeLabel->setFont(UIFont::systemFontOfSize(18));
    _timeLabel->setTextColor(rulerRgb(75, 171, 252));
    _timeLabel->setAccessibilityIdentifier("hotspotFileTimeLabel");
    addSubview(_timeLabel);

    // The order matters: initTimeView builds the first ruler from the unit count and widths that
    // settingTimeList puts in place.
    settingTimeList();
    initTimeView();
}

void SATimeListRulerView::settingTimeList() {
    _refreshTime = true;
    _scaleNow = 1;
    _currentTimeState = 0;
    _timeNum = 24;
    _timeLabelWidth = 50;
    _timeLabelTotalWidth = 1200;
    _timeLabelWidthLittle = 10;
    _paddingLeft = bounds().size.width / 2;
    _setTimeLabel = true;
    // viewForZoomingInScrollView names no view, so the scroll view scales nothing by itself; the
    // resolution changes through scaleTime.
    _timeScrollView->setMinimumZoomScale(1);
    _timeScrollView->setMaximumZoomScale(3);
    _timeScrollView->setZoomScale(1);
}

void SATimeListRulerView::initTimeView() {
    _timeScrollView->setMultipleTouchEnabled(true);
    _pinch = NSNew<UIPinchGestureRecognizer>();
    // The ruler owns the recogniser and the recogniser owns this block, so a strong pointer here
    // would keep both alive for good.
    const std::weak_ptr<SATimeListRulerView> weak = self<SATimeListRulerView>();
    _pinch->initWithTarget(nullptr, [weak](UIGestureRecognizer& recogniser) {
        auto ruler = weak.lock();
        if (auto pinch = dynamic_cast<UIPinchGestureRecognizer*>(&recogniser); ruler && pinch)
            ruler->scaleTime(pinch->scale(), pinch->state());
    });
    _timeScrollView->addGestureRecognizer(_pinch);
    // The marker is the slider's thumb, held in the middle over the band, between two rules.
    _timeSlider->setThumbImage(UIImage::imageNamed("bg_timeLine"), UIControlStateNormal);
    // The maximum goes first because a slider cuts its value to its range; 43200 is half of 86400,
    // which centres the thumb.
    _timeSlider->setMaximumValue(86400);
    _timeSlider->setValue(43200);
    const CGFloat width = bounds().size.width;
    _timeSlider->addSubview(bar(CGRectMake(0, 0, width + 4, 0.5), rulerRgb(216, 216, 222)));
    _timeSlider->addSubview(bar(CGRectMake(0, kBandHeight, width + 4, 1), rulerRgb(216, 216, 222)));
    creatTimeListView(0, kAllUnits, true);
}

NSInteger SATimeListRulerView::unitCount(NSInteger resolution) {
    static constexpr NSInteger counts[] = {24, 48, 144, 288};
    // A resolution outside 0 to 3 takes the nearest end, so the count is at least 24 and unitLabel
    // never divides by zero.
    return counts[std::clamp<NSInteger>(resolution, 0, 3)];
}

std::string SATimeListRulerView::unitLabel(NSInteger resolution, NSInteger unit) {
    // Units per hour: 1, 2, 6 or 12. At resolution 3, unit 100 is hour 100 / 12 = 8 and minute 4 *
    // 5 = 20, "08:20".
    const NSInteger per = unitCount(resolution) / 24;
    if (unit >= unitCount(resolution)) return "24:00";
    char text[8];
    std::snprintf(text, sizeof text, "%02ld:%02ld", long(unit / per), long(unit % per * (60 / per)));
    return text;
}

// Replaces everything in the scroll view. The unit count and widths come from the fields, so
// setLevel has to run before it for a new level; the resolution passed in only chooses the label
// texts.
void SATimeListRulerView::creatTimeListView(NSInteger resolution, NSInteger centre, bool refresh) {
    // A copy of the list, because each removal changes the scroll view's own.
    const auto subviews = _timeScrollView->subviews();
    for (const auto& view : subviews) view->removeFromSuperview();
    const CGFloat width = bounds().size.width;
    // Half a view of space at each end lets both 00:00 and 24:00 reach the marker. Offset 0 is
    // then the day's start, and at 50 points an hour offset 450 is 09:00.
    const CGFloat inset = width / 2;
    _paddingLeft = inset;
    const CGFloat contentWidth = width + _timeLabelWidth * CGFloat(_timeNum);
    _contentView = UIView::viewWithFrame(CGRectMake(0, 0, contentWidth, kContentHeight));
    _contentView->setUserInteractionEnabled(false);
    _timeScrollView->setContentSize(_contentView->frame().size);
    _timeScrollView->addSubview(bar(CGRectMake(0, kBandTop, contentWidth, kBandHeight), LVColor::lv_colorWithHexString("#F6F7FA")));
    NSInteger from = 0, to = _timeNum;
    // Five units each side of the centre, cut at the day's ends: centre 2 builds units 0 to 7,
    // eight in all.
    if (centre != kAllUnits) {
        from = std::max<NSInteger>(0, centre - 5);
        to = std::min(_timeNum, centre + 5);
    }
    static const auto labelColour = rulerRgb(112, 112, 130), shortColour = rulerRgb(216, 216, 222),
                      longColour = rulerRgb(164, 164, 177), littleColour = rulerRgb(185, 185, 195);
    static const auto font = UIFont::systemFontOfSize(14);
    _builtUnits = 0;
    for (NSInteger i = from; i <= to; ++i) {
        const CGFloat x = _timeLabelWidth * CGFloat(i) + inset;
        auto label = NSNew<UILabel>();
        label->setFrame(CGRectMake(x - _timeLabelWidth / 2, 10, _timeLabelWidth, 20));
        label->setFont(font);
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setTextColor(labelColour);
        label->setText(unitLabel(resolution, i));
        _contentView->addSubview(label);
        _contentView->addSubview(bar(CGRectMake(x, 30, 1, 10), shortColour));
        _contentView->addSubview(bar(CGRectMake(x, 64, 1, 40), longColour));
        // The last unit is the day's end mark, with nothing after it to divide. The others get
        // four small ticks, which cut them into five parts.
        if (i < _timeNum)
            for (int k = 1; k <= 4; ++k)
                _contentView->addSubview(bar(CGRectMake(x + k * _timeLabelWidthLittle, 77, 1, 15), littleColour));
        ++_builtUnits;
    }
    _timeScrollView->addSubview(_contentView);
    _timeScrollView->setContentSize(_contentView->frame().size);
    // Only the first build starts at today's midnight; later builds keep the time already under
    // the marker.
    if (_setTimeLabel) {
        _dateStr = QZCDateFormatter::sharedInstance()->formatterWithString("yyyy-MM-dd")->stringFromDate(NSDate::date());
        _timeStr = "00:00:00";
        _setTimeLabel = false;
    }
    // The time is kept as text, not as an offset, so it survives a change of width: 12:00:00 is
    // offset 600 on a ruler of 1200 and 1200 on one of 2400.
    updateTimeViewDate(_dateStr, _timeStr, refresh);
}

double SATimeListRulerView::secondsOfTime(const std::string& time) {
    int h = 0, m = 0, s = 0;
    char tail = 0;
    // The extra %c catches leftovers: "1:2:3abc" has eight characters but reads a fourth item, so
    // it gives 0. A caller can't tell that 0 from midnight.
    if (time.size() != 8 || std::sscanf(time.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) != 3) return 0;
    if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return 0;
    return h * 3600.0 + m * 60.0 + s;
}

// creatTimeListView passes _dateStr and _timeStr themselves by reference, so a scroll that rewrote
// _timeStr in here would change the time argument too.
void SATimeListRulerView::updateTimeViewDate(const std::string& day, const std::string& time, bool refresh) {
    const double seconds = secondsOfTime(time);
    // The offset says the time only once the label has it: scrolling below rewrites timeStr while refreshing.
    const bool wasRefreshing = _refreshTime;
    _refreshTime = false;
    _timeScrollView->setContentOffset(CGPointMake(seconds / 86400 * _timeLabelTotalWidth, 0));
    _refreshTime = wasRefreshing;
    if (refresh) {
        _dateStr = day;
        _timeStr = time;
        _timeLabel->setText(time);
    }
}

void SATimeListRulerView::scrollViewDidScroll(UIScrollView& scrollView) {
    if (&scrollView != _timeScrollView.get()) return;
    // Without the two half-view insets the content is exactly the day: with a span of 1200, offset
    // 450 gives 32400 seconds, "09:00:00".
    const CGFloat span = scrollView.contentSize().width - bounds().size.width;
    if (span <= 0) return;
    const CGFloat offset = scrollView.contentOffset().x;
    std::string label = timeOfDay(double(offset) / double(span) * 86400), time = label;
    // The right end is the day's end, not the next midnight.
    if (offset > 1000 && label.compare(0, 5, "00:00") == 0) {
        label = "24:00:00";
        // The stored time has to stay readable by secondsOfTime, which refuses hour 24 and would
        // send the next rebuild to the left end.
        time = "23:59:59";
    }
    if (!_refreshTime) return;
    _timeStr = time;
    _timeLabel->setText(label);
}

void SATimeListRulerView::scrollViewDidEndDragging(UIScrollView& scrollView, bool willDecelerate) {
    // Setting the present offset without animation stops the glide, so the ruler rests where the
    // finger left it.
    if (willDecelerate) scrollView.setContentOffset(scrollView.contentOffset(), false);
    if (&scrollView != _timeScrollView.get()) return;
    auto loop = NSRunLoop::mainRunLoop();
    // A new drag replaces the waiting task, so several quick drags end in one call. The task reads
    // _timeStr when it fires, not when it is scheduled.
    if (_chooseTask) loop->cancelScheduledBlock(_chooseTask);
    const std::weak_ptr<SATimeListRulerView> weak = self<SATimeListRulerView>();
    _chooseTask = loop->scheduleBlockAfterDelay(kChooseDelay, [weak] {
        auto ruler = weak.lock();
        if (!ruler) return;
        ruler->_chooseTask = 0;
        if (ruler->playAtTimeBlock) ruler->playAtTimeBlock(ruler->_timeStr);
    });
    // scaleTime's branch for z up to 1 returns with this flag off; the end of a drag turns it on
    // again.
    _refreshTime = true;
}

NSInteger SATimeListRulerView::centreHour() const { return NSInteger(secondsOfTime(_timeStr) / 3600); }

// Reads the tens digit of the minutes: "13:47:10" gives 4, and scaleTime makes 13 * 6 + 4 = 82 of
// it, the unit labelled "13:40".
NSInteger SATimeListRulerView::centreTenMinutes() const {
    return _timeStr.size() > 3 && _timeStr[3] >= '0' && _timeStr[3] <= '5' ? _timeStr[3] - '0' : 0;
}

// The total width must stay the product of the other two, since updateTimeViewDate turns seconds
// into an offset with it. Nothing is redrawn until creatTimeListView runs.
void SATimeListRulerView::setLevel(NSInteger units, CGFloat width, CGFloat little) {
    _timeNum = units;
    _timeLabelWidth = width;
    _timeLabelWidthLittle = little;
    _timeLabelTotalWidth = width * CGFloat(units);
}

void SATimeListRulerView::scaleTime(CGFloat s, UIGestureRecognizerState state) {
    // The recogniser's scale starts at 1 and is cumulative within a gesture, so it is added to the
    // level the last gesture left: 1 and 1.6 give 1.6, hours 80 points wide.
    const CGFloat z = _scaleNow + s - 1;
    _refreshTime = false;
    // Taken from _timeStr, which stays fixed while _refreshTime is off, so the rebuilt units
    // surround the same time throughout the pinch.
    const NSInteger hour = centreHour(), tens = hour * 6 + centreTenMinutes();
    // Spreading climbs at most one level an event, 24 to 48 to 144 to 288 units. The event that
    // changes level builds the whole ruler at 50 points a unit; those that follow stretch it and
    // build only around the centre. At z 2.2 the first event gives 48 units of 50 points, the next
    // 48 of 60.
    if (s > 1) {
        if (z < 2) {
            setLevel(_timeNum, z * 50, z * 10);
            creatTimeListView(0, hour, false);
            _currentTimeState = 0;
        } else if (z > 2 && _timeNum == 24) {
            setLevel(48, 50, 10);
            creatTimeListView(1, kAllUnits, false);
            _currentTimeState = 1;
        } else if (z <= 3) {
            setLevel(_timeNum, (z - 1) * 50, (z - 1) * 10);
            creatTimeListView(1, hour * 2, false);
            _currentTimeState = 1;
        } else if (_timeNum == 48) {
            setLevel(144, 50, 10);
            creatTimeListView(2, kAllUnits, false);
            _currentTimeState = 2;
        } else if (z <= 4) {
            setLevel(_timeNum, (z - 2) * 50, (z - 2) * 10);
            creatTimeListView(2, tens, false);
            _currentTimeState = 2;
        } else if (_timeNum == 144) {
            setLevel(288, 50, 10);
            creatTimeListView(3, kAllUnits, false);
            _currentTimeState = 3;
        }
    } else {
        // Closing the fingers walks the same levels back. From z 1 down, the base returns to 1 and
        // the present level is built whole.
        if (z <= 1) {
            _scaleNow = 1;
            creatTimeListView(_currentTimeState, kAllUnits, false);
            return;
        }
        if (z < 4 && _timeNum == 288) {
            setLevel(144, 50, 10);
            creatTimeListView(2, kAllUnits, false);
            _currentTimeState = 2;
        } else if (z >= 3 && z < 4) {
            setLevel(144, (z - 2) * 50, (z - 2) * 10);
            creatTimeListView(2, tens, false);
            _currentTimeState = 2;
        } else if (z < 3 && _timeNum == 144) {
            setLevel(48, 50, 10);
            creatTimeListView(1, kAllUnits, false);
            _currentTimeState = 1;
        } else if (z >= 2 && z < 3) {
            setLevel(48, (z - 1) * 50, (z - 1) * 10);
            creatTimeListView(1, hour * 2, false);
            _currentTimeState = 1;
        } else if (z < 2 && _timeNum == 48) {
            setLevel(24, 50, 10);
            creatTimeListView(0, kAllUnits, false);
            _currentTimeState = 0;
        } else if (z < 2) {
            setLevel(24, z * 50, z * 10);
            creatTimeListView(0, hour, false);
            _currentTimeState = 0;
        }
    }
    if (state == UIGestureRecognizerStateEnded) {
        // The stretching events built only the units near the centre, so the whole day is built
        // before the user can scroll away from it.
        creatTimeListView(_currentTimeState, kAllUnits, false);
        // Stored only at the end, as each event already holds the gesture's full scale. The limit
        // drops any excess: after z 4.7 the base is 4, and a scale of 0.9 gives 3.9, which leaves
        // the five-minute level at once.
        _scaleNow = std::clamp<CGFloat>(z, 1, 4);
        _refreshTime = true;
    }
}

std::string SATimeListRulerView::returnHourTimeStrWithString(const std::string& text) {
    const auto space = text.find(' ');
    // Exactly one space with text on both sides: "2024-05-01 09:00:00" gives "09:00:00", while a
    // second space or an empty part gives "".
    if (space == std::string::npos || text.find(' ', space + 1) != std::string::npos) return {};
    if (space == 0 || space + 1 == text.size()) return {};
    return text.substr(space + 1);
}

// Comparing as text works because "HH:mm:ss" has fixed width and leading zeros. With starts
// 08:00:00, 09:30:00 and 11:00:00, the time 10:15:00 gives 1; 09:30:00 itself gives 0, as a start
// must lie before the time.
NSInteger SATimeListRulerView::fileIndexAtTime(const std::string& time, const std::vector<std::string>& begins) {
    if (begins.empty()) return -1;
    if (time > begins.back()) return NSInteger(begins.size()) - 1;
    NSInteger index = 0;
    // The loop runs on past a later start, so in an unsorted list the last match wins; only a time
    // not after the first start ends it early.
    for (size_t i = 0; i < begins.size(); ++i) {
        if (time > begins[i]) index = NSInteger(i);
        else if (i == 0) break;
    }
    return index;
}
