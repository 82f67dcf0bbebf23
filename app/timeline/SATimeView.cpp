/*
 * Turns records and clock times into points on the landscape ruler and paints it. The record
 * setter reduces each dated record to seconds of its day, and drawing scales those seconds by the
 * zoom shared by the landscape views, so a zoom needs no new records. Width comes from
 * rulerLength(), worked out from a and s at each call, but the band, the blocks and offsetForDate
 * use the stored L. Whoever changes a or s must therefore recompute L before the next layout or
 * drawing, or blocks and ticks drift apart.
 */
#include "timeline/SATimeView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "CoreGraphics/CGContext.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "common/tools/SATimeSliderTools.h"
#include "timeline/SATimeSliderLabels.h"
#include "timeline/SATimeSliderRecordTimes.h"
#include "timeline/SATimeSliderZoom.h"

namespace {

const CGColor& bandColour() {
    static const CGColor colour = UIColor::colorWithRed(74.0 / 255, 75.0 / 255, 91.0 / 255, 1)->CGColor();
    return colour;
}

// The two branches treat an unlisted type in opposite ways: with isNimbrava anything but "normal"
// is orange, without it anything but "alarm" is the opaque blue.
CGColor blockColour(bool isNimbrava, const std::string& type) {
    static const CGColor blue = UIColor::colorWithRed(70.0 / 255, 178.0 / 255, 1, 0.49)->CGColor();
    static const CGColor orange = UIColor::colorWithRed(1, 115.0 / 255, 61.0 / 255, 0.49)->CGColor();
    static const CGColor opaqueBlue = LVColor::lv_colorWithHexString("#46B2FF")->CGColor();
    if (isNimbrava) return type == "normal" ? blue : orange;
    return type == "alarm" ? orange : opaqueBlue;
}

}  // namespace

void SATimeView::initWithFrame(CGRect frame, bool isNimbrava) {
    _isNimbrava = isNimbrava;
    const SATimeSliderZoom& zoom = SATimeSliderZoom::landscape();
    // At a = 1 and s = 5 this is 5 x 1 x 240 + 60 = 1260 points wide.
    UIView::initWithFrame(CGRectMake(frame.origin.x, frame.origin.y, zoom.rulerLength() + 60, frame.size.height));
    setBackgroundColor(LVColor::lv_colorWithHexString("4A4B5B"));
}

namespace {

double secondsOfItsDay(const NSDate& date) {
    return static_cast<double>(SATimeSliderTools::timeSpaceForDate(date, SATimeSliderTools::zeroOfDate(date)));
}

}  // namespace

void SATimeView::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    _hisBlockArray = std::move(records);
    // The places are found once here, not at every drawing: a zoom redraws the same records at another length.
    // Each record lies at the seconds of its own day.
    _blocks.clear();
    const auto times = SATimeSliderRecordTimes::of(_hisBlockArray);
    _blocks.reserve(times->entries().size());
    // The index leads back to the record, since entries may be fewer than records. Fractions of a
    // second are dropped and a negative distance counts as 0.
    for (const auto& [index, at] : times->entries())
        _blocks.push_back({std::max(0.0, std::trunc(at.start - at.startMidnight)),
                           std::max(0.0, std::trunc(at.end - at.endMidnight)), _hisBlockArray[index]->recordType});
    // Comparing neighbours is enough: 0 to 100 followed by 100 to 200 passes, while 0 to 100
    // followed by 90 to 200 ends the loop with false.
    _disjoint = true;
    for (size_t i = 1; _disjoint && i < _blocks.size(); ++i) _disjoint = _blocks[i].start >= _blocks[i - 1].end;
    setNeedsDisplay();
}

// Noon with L = 1200 gives 30 + 1200 x 43200 / 86400 = 630.
double SATimeView::offsetForDate(const NSDate& date) const {
    return 30 + SATimeSliderZoom::landscape().length * secondsOfItsDay(date) / 86400;
}

const NSAttributes& SATimeView::attributes() {
    static const NSAttributes attributes = {{NSFontAttributeName, UIFont::systemFontOfSize(10)},
                                            {NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#ffffff")}};
    return attributes;
}

void SATimeView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect now = frame();
    const double width = SATimeSliderZoom::landscape().rulerLength() + 60;
    // Both widths come from the same formula, so the exact comparison holds once the frame is set,
    // and the layout that setFrame may cause ends here.
    if (now.size.width == width) return;
    setFrame(CGRectMake(now.origin.x, now.origin.y, width, now.size.height));
    setNeedsDisplay();
}

void SATimeView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const SATimeSliderZoom& zoom = SATimeSliderZoom::landscape();
    const double length = zoom.length, step = zoom.stepSpace;
    const int steps = 240 * zoom.scale;

    CGContextSetFillColorWithColor(context, bandColour());
    CGContextFillRect(context, CGRectMake(30, 0, length, 40));

    const auto place = [&](const Block& block) {
        // With L = 1200, a block from 3600 to 7200 s runs from x = 80 to x = 130.
        const double x0 = 30 + length * block.start / 86400, x1 = 30 + length * block.end / 86400;
        return CGRectMake(x0, 0, x1 - x0, 40);
    };
    if (_disjoint) {
        // Blocks that lie over none other are filled a colour at a time (translucent ones would blend alike):
        // a few fills where a long day took thousands.
        std::vector<std::pair<CGColor, std::vector<CGRect>>> kinds;
        for (const Block& block : _blocks) {
            const CGColor colour = blockColour(_isNimbrava, block.type);
            // One view yields at most two colours, so a linear search is enough.
            auto kind = std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.first == colour; });
            if (kind == kinds.end()) kind = kinds.insert(kinds.end(), {colour, {}});
            kind->second.push_back(place(block));
        }
        for (const auto& [colour, rects] : kinds) {
            CGContextSetFillColorWithColor(context, colour);
            CGContextFillRects(context, rects.data(), rects.size());
        }
    } else {
        // Overlapping blocks keep the list's order, because a later one must cover or blend with
        // those before it.
        for (const Block& block : _blocks) {
            CGContextSetFillColorWithColor(context, blockColour(_isNimbrava, block.type));
            CGContextFillRect(context, place(block));
        }
    }

    CGContextSetStrokeColorWithColor(context, LVColor::lv_colorWithHexString("#ffffff")->CGColor());
    CGContextSetLineWidth(context, 1);
    // At a = 1 a step is 6 minutes: a tick every 12 minutes, and a taller one at each tenth step,
    // the hour.
    for (int i = 0; i <= steps; i += 2) {
        const double x = 30 + i * step;
        CGContextMoveToPoint(context, x, i % 10 == 0 ? 24 : 32);
        CGContextAddLineToPoint(context, x, 40);
    }
    CGContextStrokePath(context);

    const double top = (bounds().size.height - 20) / 2;
    static SATimeSliderLabels labels(attributes());
    for (int k = 0; k <= 24 * zoom.scale; ++k) {
        // The division is exact for a = 1, 2, 6 and 12. At a = 2, k = 3 gives 90 minutes, "01:30";
        // the last k gives "24:00".
        const int minutes = 60 * k / zoom.scale;
        char text[8];
        std::snprintf(text, sizeof text, "%.2d:%.2d", minutes / 60, minutes % 60);
        const NSTextLayout& label = labels.layout(text);
        label.drawAtPoint(context, CGPointMake(30 + 10 * k * step - label.usedSize().width / 2, top));
    }
}
