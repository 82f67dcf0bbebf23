/*
 * Draws a day as a horizontal strip and keeps one time under the centre. The geometry comes from
 * _width, _lineCount and _lineSpace; ticks, blocks and the offset are all computed from these, so
 * they stay aligned at each zoom level. Changes only mark the view through setNeedsDisplay; the
 * next layout runs rebuild, which replaces the strip, adds the record blocks, restores the offset
 * and draws the lines. scaleTime changes count and spacing and then asks for the same rebuild.
 */
#include "timeline/NBVTimeAxisView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSThread.h"
#include "PLXMacros/LVCGCommon.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIScreen.h"

namespace {

UIColor::Ptr timeAxisRgb(int r, int g, int b) { return UIColor::colorWithRed(r / 255.0, g / 255.0, b / 255.0, 1); }

// The same in portrait and landscape, so rotating does not change the spacing.
double shorterScreenSide() {
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height);
}

// The label frame's size: "99:99" in the 9-pt system font, 10 high. Measured once; every label uses it.
CGSize labelSize(const UIFont::Ptr& font) {
    // The first caller's font fixes the size for good, so callers must all pass the same font, as
    // drawLine does.
    static const CGSize size = [&] {
        auto probe = NSNew<UILabel>();
        probe->setFont(font);
        probe->setText("99:99");
        probe->sizeToFit();
        return CGSizeMake(probe->frame().size.width, 10);
    }();
    return size;
}

}  // namespace

void NBVTimeAxisView::initWithFrame(CGRect frame) {
    UIScrollView::initWithFrame(frame);
    setBackgroundColor(UIColor::clearColor());
    setShowsHorizontalScrollIndicator(false);
    // Without bouncing, a drag cannot pull the offset outside the range that stands for the day.
    setBounces(false);
    // Must precede baseSpace, which is derived from it: 375 gives a spacing of 6.
    _width = shorterScreenSide();
    _lastScale = 1;
    _lineCount = 241;
    _lineSpace = baseSpace();
    _isScaling = false;
    _dataArr.clear();
    _pinch = NSNew<UIPinchGestureRecognizer>();
    // The view owns the recogniser, so a strong capture in its handler would keep both alive for
    // ever.
    const std::weak_ptr<NBVTimeAxisView> weak = self<NBVTimeAxisView>();
    _pinch->initWithTarget(nullptr, [weak](UIGestureRecognizer& recogniser) {
        auto axis = weak.lock();
        if (auto pinch = dynamic_cast<UIPinchGestureRecognizer*>(&recogniser); axis && pinch)
            axis->scaleTime(pinch->scale(), pinch->state());
    });
    // The delegate answers every question with the defaults.
    _pinch->setDelegate(std::static_pointer_cast<UIGestureRecognizerDelegate>(self<NBVTimeAxisView>()));
    addGestureRecognizer(_pinch);
}

// A day has 1440 minutes and one interval fewer than lines: 1440 / 240 = 6, 1440 / 720 = 2, 1440 /
// 1440 = 1.
int NBVTimeAxisView::minutesPerInterval() const { return _lineCount == 1441 ? 1 : _lineCount == 721 ? 2 : 6; }

// Half a width of lead-in, so that midnight can reach the centre, then the scroll range. At 375
// and base spacing this is 187.5 + 1440 + 120.5 = 1748.
double NBVTimeAxisView::stripWidth() const { return _width / 2 + _lineSpace * (_lineCount - 1) + 0.5 * _lineCount; }

double NBVTimeAxisView::secondsOfTime(const std::string& text) {
    int h = 0, m = 0, s = 0;
    char tail = 0;
    // Reading exactly three items means nothing follows the seconds: "8:30:155" also has eight
    // characters but fills the tail and is refused. "08:30:15" and "083015" both give 30615.
    const bool colons = text.size() == 8 && std::sscanf(text.c_str(), "%2d:%2d:%2d%c", &h, &m, &s, &tail) == 3;
    const bool digits = text.size() == 6 && text.find_first_not_of("0123456789") == std::string::npos &&
                        std::sscanf(text.c_str(), "%2d%2d%2d", &h, &m, &s) == 3;
    // 24:00:00 and above read as written: the last record's end is cut to 23:59:59 before this.
    if ((!colons && !digits) || m > 59 || s > 59) return -1;
    return h * 3600.0 + m * 60.0 + s;
}

std::string NBVTimeAxisView::lineLabel(int e) const {
    if (e >= _lineCount - 1) return "00:00";
    const int perHour = linesPerHour();
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", e / perHour, e % perHour * minutesPerInterval());
    return text;
}

void NBVTimeAxisView::upDateTimeAxisViewLineAndTimeWithTime(const std::optional<std::string>& time) {
    if (!NSThread::isMainThread()) {
        const std::weak_ptr<NBVTimeAxisView> weak = self<NBVTimeAxisView>();
        dispatch_async(dispatch_get_main_queue(), [weak, time] {
            if (auto axis = weak.lock()) axis->upDateTimeAxisViewLineAndTimeWithTime(time);
        });
        return;
    }
    // The text is stored as given, even when it does not read, and each rebuild centres it again.
    _timeStr = time.value_or("00:00:00");
    // A text that is no time of day is taken as midnight.
    const double seconds = std::max(0.0, secondsOfTime(*_timeStr));
    setContentOffset(CGPointMake(seconds / 86400 * scrollRange(), 0));
}

void NBVTimeAxisView::setNeedsDisplay() {
    // Several requests before one layout pass cost a single rebuild, and passes without a request
    // leave the strip alone.
    _needsRebuild = true;
    setNeedsLayout();
}

void NBVTimeAxisView::layoutSubviews() {
    UIScrollView::layoutSubviews();
    if (_needsRebuild) rebuild();
}

std::pair<double, double> NBVTimeAxisView::scalingWindow() const {
    const double centre = std::max(0.0, secondsOfTime(_timeStr.value_or("00:00:00")));
    // Half the width counted in intervals, times the seconds of one. At 721 lines, width 375 and
    // spacing 6, that is 31.25 x 120 = 3750 seconds to each side.
    const double d = minutesPerInterval() * 60 * (_width / 2 / _lineSpace);
    return {centre - d, centre + d};
}

std::pair<int, int> NBVTimeAxisView::scalingWindowLines() const {
    const auto [start, end] = scalingWindow();
    const int perHour = linesPerHour();
    const int first = start < 1 ? 0 : int(start / 3600) * perHour;
    const int last = end >= 86399 ? 24 * perHour : (int(end / 3600) + 1) * perHour;
    return {first, last};
}

void NBVTimeAxisView::rebuild() {
    if (!NSThread::isMainThread()) {
        const std::weak_ptr<NBVTimeAxisView> weak = self<NBVTimeAxisView>();
        dispatch_async(dispatch_get_main_queue(), [weak] {
            if (auto axis = weak.lock()) axis->rebuild();
        });
        return;
    }
    _needsRebuild = false;
    if (_listView) _listView->removeFromSuperview();
    const double height = bounds().size.height;
    _listView = UIView::viewWithFrame(CGRectMake(0, 0, stripWidth(), height));
    _listView->setBackgroundColor(timeAxisRgb(246, 247, 250));
    _listView->setUserInteractionEnabled(false);
    addSubview(_listView);
    // Subtracting the view's own width from this leaves exactly scrollRange(), which the control
    // relies on to turn offsets back into times.
    setContentSize(CGSizeMake(stripWidth() - _width / 2 + bounds().size.width, height));
    dyeingWithDataArray(_dataArr);
    // Comes after the content size, because a zoom changes the range and the same time then needs
    // another offset.
    upDateTimeAxisViewLineAndTimeWithTime(_timeStr);

    static const auto tick = timeAxisRgb(158, 163, 181);
    int first = 0, last = _lineCount - 1;
    // During a pinch each event rebuilds, so only the lines around the centre are made. The end of
    // the pinch draws the full set.
    if (_isScaling) std::tie(first, last) = scalingWindowLines();
    _builtLines = 0;
    for (int e = first; e < _lineCount && e <= last; ++e) drawLine(e, tick);
}

void NBVTimeAxisView::drawLine(int e, const UIColor::Ptr& tick) {
    const double x = _width / 2 + e * (_lineSpace + 0.5);
    // With a width of 375 every fifth tick is 15 long and the others 10; labels start at 17, below
    // both.
    const double length = e % 5 == 0 ? _width * 30 / 750 : _width * 20 / 750;
    if (e % 10 == 0) {
        static const auto font = UIFont::systemFontOfSize(9);
        const CGSize size = labelSize(font);
        auto label = NSNew<UILabel>();
        label->setFrame(CGRectMake(x - size.width / 2, _width * 34 / 750, size.width, size.height));
        label->setBackgroundColor(UIColor::clearColor());
        label->setFont(font);
        label->setTextColor(tick);
        label->setTextAlignment(NSTextAlignmentCenter);
        label->setText(lineLabel(e));
        _listView->addSubview(label);
    }
    CGPath path;
    path.moveToPoint(CGPointMake(x, 0));
    path.addLineToPoint(CGPointMake(x, length));
    auto layer = CAShapeLayer::layer();
    layer->setLineWidth(0.5);
    layer->setStrokeColor(tick->CGColor());
    layer->setFillColor(std::nullopt);
    layer->setPath(std::move(path));
    _listView->layer()->addSublayer(layer);
    ++_builtLines;
}

void NBVTimeAxisView::dyeingWithDataArray(const Records& records) {
    // rebuild passes _dataArr itself, which needs no copy. Before the first rebuild there is no
    // strip, so the records are only kept.
    if (&records != &_dataArr) _dataArr = records;
    _builtBlocks = 0;
    if (!_listView) return;
    static const auto normal = timeAxisRgb(70, 178, 255), other = LVColor::lv_colorWithHexString("#FF733D");
    const double range = scrollRange(), height = bounds().size.height, blockHeight = lvAdaptedWidth(40);
    std::pair<double, double> window{-1e9, 1e9};
    if (_isScaling) window = scalingWindow();
    for (size_t i = 0; i < _dataArr.size(); ++i) {
        const auto& record = _dataArr[i];
        if (!record) continue;
        std::string endText = record->endTimeStr;
        const long begin = std::atol(record->begintimeStr.c_str()), end = std::atol(endText.c_str());
        // Only the last record may run past midnight: "233000" to "001000" is drawn up to
        // 23:59:59. An earlier record whose end lies before its start is skipped.
        if (i + 1 == _dataArr.size()) {
            if (begin > end || end >= 240000) endText = "235959";
        } else if (begin > end) {
            continue;
        }
        const double from = secondsOfTime(record->begintimeStr), to = secondsOfTime(endText);
        if (from < 0 || to < 0) continue;  // not "HHmmss": nothing to draw
        if (_isScaling) {
            if (to < window.first) continue;
            // Stopping here relies on the records being ordered by start; a record that ends
            // before the window is only passed over, since later ones may still fall inside.
            if (from > window.second) break;
        }
        CGPath path;
        // Uses the same scale as the offset, shifted by the lead-in. At a range of 1560.5, 08:00
        // to 09:00 starts near 707.7 and is about 65 wide.
        path.addRect(CGRectMake(from / 86400 * range + _width / 2, height - blockHeight, (to - from) / 86400 * range,
                                blockHeight));
        auto layer = CAShapeLayer::layer();
        layer->setFillColor((record->type == "normal" ? normal : other)->CGColor());
        layer->setPath(std::move(path));
        _listView->layer()->addSublayer(layer);
        ++_builtBlocks;
    }
}

void NBVTimeAxisView::scaleTime(double s, UIGestureRecognizerState state) {
    _isScaling = true;
    // The zoom continues from where the last pinch ended. From 1, a scale of 2.5 gives t = 2.5,
    // which means 721 lines at 1.5 times the base spacing.
    const double t = _lastScale + s - 1, b = baseSpace();
    auto level = [&](int count, double space) {
        _lineCount = count;
        _lineSpace = space;
        setNeedsDisplay();
    };
    if (s > 1) {
        // The tests are separate and their order counts: a fast pinch to t above 3 goes from 241
        // to 721 and on to 1441 within one event.
        if (t < 2) level(_lineCount, b * t);
        if (t > 2 && _lineCount == 241) level(721, b);
        if (t > 2 && t < 3) level(_lineCount, b * (t - 1));
        if (t > 3 && _lineCount == 721) level(1441, b);
    } else {
        // Fully zoomed out, scaling ends at once without waiting for the fingers to lift, so the
        // whole strip is drawn.
        if (t <= 1) {
            _lastScale = 1;
            _isScaling = false;
            level(241, b);
            return;
        }
        if (t < 3 && _lineCount == 1441) level(721, b);
        if (t > 2 && t < 3) level(721, b * (t - 1));
        if (t < 2 && _lineCount == 721) level(241, b);
        if (t > 1 && t < 2) level(241, b * t);
    }
    if (state == UIGestureRecognizerStateEnded) {
        _isScaling = false;
        setNeedsDisplay();
        // Clamped so that pinching past the limit does not accumulate: 2.5 with a scale of 1.8
        // gives 3.3 and is kept as 3, and the next pinch inwards reacts immediately.
        _lastScale = std::clamp(t, 1.0, 3.0);
    }
}
