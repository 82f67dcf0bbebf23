/*
 * Draws a vertical day ruler with its recordings as coloured bars. setHisBlockArray turns the
 * records into offsets in seconds once and settles whether neighbours overlap; drawRect works from
 * those results and the shared portrait zoom, so a zoom change needs a new layout and drawing but
 * no new records. layoutSubviews makes the height follow that zoom. Within a drawing the track
 * comes first, then the bars, the ticks and the labels.
 */
#include "timeline/SAStandTimeView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "CoreGraphics/CGContext.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "common/tools/SATimeSliderTools.h"
#include "timeline/SATimeSliderLabels.h"
#include "timeline/SATimeSliderRecordTimes.h"
#include "timeline/SATimeSliderZoom.h"

void SAStandTimeView::initWithFrame(CGRect frame) {
    const SATimeSliderZoom& zoom = SATimeSliderZoom::portrait();
    UIView::initWithFrame(CGRectMake(frame.origin.x, frame.origin.y, frame.size.width, zoom.rulerLength() + 60));
    setBackgroundColor(UIColor::whiteColor());
}

void SAStandTimeView::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    _hisBlockArray = std::move(records);
    // Every record is placed against the midnight of the first one's day; read once here, not at every drawing.
    _blocks.clear();
    // Reads the member because the argument has been moved from; the entries' indices point into
    // this same array.
    const auto times = SATimeSliderRecordTimes::of(_hisBlockArray);
    _blocks.reserve(times->entries().size());
    const double midnight = times->entries().empty() ? 0 : times->entries().front().times.startMidnight;
    for (const auto& [index, at] : times->entries())
        _blocks.push_back({std::max(0.0, std::trunc(at.start - midnight)), std::max(0.0, std::trunc(at.end - midnight)),
                           _hisBlockArray[index]->recordType == "alarm"});
    // Touching ends count as apart: 0 to 60 then 60 to 120 stays true, 0 to 60 then 50 to 120
    // makes it false. With no block or just one it stays true.
    _disjoint = true;
    for (size_t i = 1; _disjoint && i < _blocks.size(); ++i) _disjoint = _blocks[i].start >= _blocks[i - 1].end;
    setNeedsLayout();
    setNeedsDisplay();
}

const NSAttributes& SAStandTimeView::attributes() {
    static const NSAttributes attributes = {{NSFontAttributeName, UIFont::systemFontOfSize(10)},
                                            {NSForegroundColorAttributeName, LVColor::lv_colorWithHexString("#9EA3B5")}};
    return attributes;
}

void SAStandTimeView::layoutSubviews() {
    UIView::layoutSubviews();
    const CGRect now = frame();
    const double height = SATimeSliderZoom::portrait().rulerLength() + 60;
    // Setting the frame can ask for another layout, so an unchanged height has to return here or
    // one layout would lead to the next.
    if (now.size.height == height) return;
    setFrame(CGRectMake(now.origin.x, now.origin.y, now.size.width, height));
}

void SAStandTimeView::drawRect(CGRect) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    if (!context) return;
    const SATimeSliderZoom& zoom = SATimeSliderZoom::portrait();
    // The bars are scaled by length and the ticks by stepSpace, so the two agree only while length
    // equals 240 * scale * stepSpace.
    const double length = zoom.length, step = zoom.stepSpace;
    const int steps = 240 * zoom.scale;

    CGContextSetFillColorWithColor(context, LVColor::lv_colorWithHexString("#4A4B5B")->colorWithAlphaComponent(0.1)->CGColor());
    CGContextFillRect(context, CGRectMake(62, 30, 10, length));

    static const CGColor alarm = LVColor::lv_colorWithHexString("#FF733D")->CGColor();
    static const CGColor normal = LVColor::lv_colorWithHexString("#46B2FF")->CGColor();
    // Later times lie higher, so the end gives the top edge. With a length of 2400, 06:00 to 12:00
    // (21600 to 43200 s) runs from y 1830 up to 1230: a rectangle at 1230, 600 high.
    const auto place = [&](const Block& block) {
        const double ys = length + 30 - length * block.start / 86400, ye = length + 30 - length * block.end / 86400;
        return CGRectMake(62, ye, 10, ys - ye);
    };
    if (_disjoint) {
        // Blocks that lie over none other are filled a colour at a time: the same picture in two fills, where a
        // long day took thousands.
        std::vector<CGRect> kinds[2];
        for (const Block& block : _blocks) kinds[block.alarm].push_back(place(block));
        for (const bool isAlarm : {false, true}) {
            if (kinds[isAlarm].empty()) continue;
            CGContextSetFillColorWithColor(context, isAlarm ? alarm : normal);
            CGContextFillRects(context, kinds[isAlarm].data(), kinds[isAlarm].size());
        }
    } else {
        // Overlapping bars are painted one by one in record order, so a later one covers an
        // earlier one; grouping them by colour would change which shows.
        for (const Block& block : _blocks) {
            CGContextSetFillColorWithColor(context, block.alarm ? alarm : normal);
            CGContextFillRect(context, place(block));
        }
    }

    CGContextSetStrokeColorWithColor(context, LVColor::lv_colorWithHexString("#9EA3B5")->CGColor());
    CGContextSetLineWidth(context, 1);
    for (int i = 0; i <= steps; i += 2) {
        const double y = 30 + i * step;
        CGContextMoveToPoint(context, i % 10 == 0 ? 50 : 56, y);
        CGContextAddLineToPoint(context, 62, y);
    }
    CGContextStrokePath(context);

    static SATimeSliderLabels labels(attributes());
    for (int k = 0; k <= 24 * zoom.scale; ++k) {
        // Counts back from 24:00. At scale 2 and k 3, minutes is 90 and rest 30, giving 23 - 1 and
        // 60 - 30, so 22:30; on a full hour nothing is borrowed and 24 is used.
        const int minutes = 60 * k / zoom.scale;
        const int rest = minutes % 60;
        char text[8];
        std::snprintf(text, sizeof text, "%.2d:%.2d", (rest ? 23 : 24) - minutes / 60, rest ? 60 - rest : 0);
        const NSTextLayout& label = labels.layout(text);
        label.drawAtPoint(context, CGPointMake(18, 30 + 10 * k * step - label.usedSize().height / 2));
    }
}
