#include "timeline/SATimeView.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "CoreGraphics/CGContext.h"
#include "Foundation/NSCalendar.h"
#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGraphics.h"
#include "common/tools/SATimeSliderTools.h"
#include "timeline/SATimeSliderLabels.h"
#include "timeline/SATimeSliderZoom.h"

namespace {

const CGColor& bandColour() {
    static const CGColor colour = UIColor::colorWithRed(74.0 / 255, 75.0 / 255, 91.0 / 255, 1)->CGColor();
    return colour;
}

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
    UIView::initWithFrame(CGRectMake(frame.origin.x, frame.origin.y, zoom.rulerLength() + 60, frame.size.height));
    setBackgroundColor(LVColor::lv_colorWithHexString("4A4B5B"));
}

namespace {

double secondsOfItsDay(const NSDate& date) {
    return static_cast<double>(SATimeSliderTools::timeSpaceForDate(date, SATimeSliderTools::zeroOfDate(date)));
}

// secondsOfItsDay over one list: a date's midnight follows from its year, month and day alone, so it is built
// once for each day met in a row (a day's records all share it) and only the day's fields are read per date.
class DaySeconds {
public:
    double of(const NSDate& date) {
        const NSDateComponents day =
            _calendar->components(NSCalendarUnitYear | NSCalendarUnitMonth | NSCalendarUnitDay, date);
        if (!_midnight || day.year() != _year || day.month() != _month || day.day() != _day) {
            _midnight = SATimeSliderTools::zeroOfDate(date);
            _year = day.year(), _month = day.month(), _day = day.day();
        }
        return static_cast<double>(SATimeSliderTools::timeSpaceForDate(date, *_midnight));
    }

private:
    // The calendar SATimeSliderTools finds the day with.
    std::shared_ptr<NSCalendar> _calendar = NSCalendar::autoupdatingCurrentCalendar();
    std::optional<NSDate> _midnight;
    NSInteger _year = 0, _month = 0, _day = 0;
};

}  // namespace

void SATimeView::setHisBlockArray(std::vector<SAVideoRecordFileModel::Ptr> records) {
    _hisBlockArray = std::move(records);
    // The dates are read once here, not at every drawing: a zoom redraws the same records at another length.
    _blocks.clear();
    DaySeconds seconds;
    for (const auto& record : _hisBlockArray) {
        if (!record) continue;
        auto start = record->startDate(), end = record->endDate();
        if (start && end) _blocks.push_back({seconds.of(*start), seconds.of(*end), record->recordType});
    }
    setNeedsDisplay();
}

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

    for (const Block& block : _blocks) {
        const double x0 = 30 + length * block.start / 86400, x1 = 30 + length * block.end / 86400;
        CGContextSetFillColorWithColor(context, blockColour(_isNimbrava, block.type));
        CGContextFillRect(context, CGRectMake(x0, 0, x1 - x0, 40));
    }

    CGContextSetStrokeColorWithColor(context, LVColor::lv_colorWithHexString("#ffffff")->CGColor());
    CGContextSetLineWidth(context, 1);
    for (int i = 0; i <= steps; i += 2) {
        const double x = 30 + i * step;
        CGContextMoveToPoint(context, x, i % 10 == 0 ? 24 : 32);
        CGContextAddLineToPoint(context, x, 40);
    }
    CGContextStrokePath(context);

    const double top = (bounds().size.height - 20) / 2;
    static SATimeSliderLabels labels(attributes());
    for (int k = 0; k <= 24 * zoom.scale; ++k) {
        const int minutes = 60 * k / zoom.scale;
        char text[8];
        std::snprintf(text, sizeof text, "%.2d:%.2d", minutes / 60, minutes % 60);
        const NSTextLayout& label = labels.layout(text);
        label.drawAtPoint(context, CGPointMake(30 + 10 * k * step - label.usedSize().width / 2, top));
    }
}
