/*
 * Shared parts of the date-time pickers: calendar arithmetic, row labels, the selection and the
 * card's closing. The selection travels through view tags: rowLabel stores index + 1, middleTag
 * reads the tag of a column's middle row, and follow turns the tags back into a Selection. When
 * month or year changes, follow also moves the day column to a day that exists. Columns are
 * ordered year, month, day, hour, minute, second, and an absent one is null.
 */
#include "common/pickers/DateTimePickerSupport.h"

#include <algorithm>

#include "Foundation/NSBundle.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/pickers/CycleScrollColumn.h"
#include "common/tools/QZCDateFormatter.h"

namespace DateTimePickerSupport {

// 2000 and 2024 are leap years, 1900 is not.
bool isLeapYear(int64_t year) { return year % 400 == 0 || (year % 4 == 0 && year % 100 != 0); }

int64_t daysInMonth(int64_t year, int64_t month) {
    switch (month) {
        case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
        case 2: return isLeapYear(year) ? 29 : 28;
        // Also reached by a month outside 1 to 12, so a caller that needs a valid month must check
        // it first, as weekdayOfText does.
        default: return 30;
    }
}

std::string twoDigits(int64_t value) { return (value >= 0 && value < 10 ? "0" : "") + std::to_string(value); }

int64_t component(const NSDate& date, int64_t index) {
    // Start of each field in the formatted text: for 20240305..., index 1 reads two digits from
    // position 4 and gives 3.
    static const int starts[] = {0, 4, 6, 8, 10, 12};
    if (index < 0 || index > 5) return 0;
    const std::string text = QZCDateFormatter::sharedInstance()->formatterWithString("yyyyMMddHHmmss")->stringFromDate(date);
    const size_t start = size_t(starts[index]), length = index == 0 ? 4 : 2;
    if (text.size() < start + length) return 0;
    int64_t value = 0;
    for (size_t i = start; i < start + length; ++i) {
        // Anything but an ASCII digit gives 0, the same answer as an index out of range.
        if (text[i] < '0' || text[i] > '9') return 0;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

int64_t weekdayOfText(const std::string& text) {
    if (text.size() < 8) return -1;
    int64_t digits[8];
    for (int i = 0; i < 8; ++i) {
        if (text[size_t(i)] < '0' || text[size_t(i)] > '9') return -1;
        digits[i] = text[size_t(i)] - '0';
    }
    int64_t year = digits[0] * 1000 + digits[1] * 100 + digits[2] * 10 + digits[3];
    int64_t month = digits[4] * 10 + digits[5];
    const int64_t day = digits[6] * 10 + digits[7];
    // The formula below would give a weekday even for 30 February, so impossible dates have to
    // stop here.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return -1;
    // Zeller's congruence: January and February count as months 13 and 14 of the year before.
    if (month < 3) {
        month += 12;
        year -= 1;
    }
    const int64_t k = year % 100, j = year / 100;
    // For 5 March 2024 the sum is 5 + 10 + 24 + 6 + 5 + 100 = 150, and 150 % 7 = 3, Tuesday.
    // Adding 5 * j instead of subtracting 2 * j keeps the sum positive.
    const int64_t h = (day + 13 * (month + 1) / 5 + k + k / 4 + j / 4 + 5 * j) % 7;  // 0 is Saturday
    // Moves the start of the week to Sunday = 0, so Tuesday's 3 becomes 2.
    return (h + 6) % 7;
}

std::string weekdayName(const std::string& text, const std::array<const char*, 7>& keysFromMonday) {
    const int64_t weekday = weekdayOfText(text);
    if (weekday < 0) return {};
    // The keys start at Monday: Tuesday's 2 becomes 1 and Sunday's 0 becomes 6.
    return NSLocalizedString(keysFromMonday[size_t((weekday + 6) % 7)], "");
}

UILabel::Ptr rowLabel(CGFloat width, CGFloat height, int64_t index, const std::string& text) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(CGRectMake(0, 0, width, height));
    // For months and days the tag is thus the value itself; hours, minutes and seconds are one
    // less, and years are offset by the first year.
    label->setTag(NSInteger(index + 1));
    label->setTextAlignment(NSTextAlignmentCenter);
    label->setBackgroundColor(UIColor::clearColor());
    label->setFont(UIFont::systemFontOfSize(12));
    label->setText(text);
    return label;
}

std::optional<int64_t> middleTag(const CycleScrollColumn* column) {
    if (!column) return std::nullopt;
    const auto& rows = column->scrollView()->subviews();
    // Subview 3 is the middle row; no value means the column is absent or not loaded, and follow
    // then keeps that field.
    if (rows.size() < 4 || !rows[3]) return std::nullopt;
    return int64_t(rows[3]->tag());
}

// The page belongs to row 1, two rows above the middle, so the middle tag becomes page + 3. The
// page must be set before the reload, which builds the rows from it, and the styling must follow,
// as the rows are then new.
void recentre(CycleScrollColumn& column, int64_t page) {
    column.setCurrentSelectPage(page);
    column.reloadData();
    column.setAfterScrollShowView(*column.scrollView(), 1);
}

Selection selectionOf(const NSDate& date) {
    Selection selection;
    selection.year = component(date, 0);
    selection.month = component(date, 1);
    selection.day = component(date, 2);
    selection.wantedDay = selection.day;
    selection.hour = component(date, 3);
    selection.minute = component(date, 4);
    selection.second = component(date, 5);
    return selection;
}

int64_t rowCount(const CycleScrollColumn& column, const Columns& columns, int64_t yearRows, int64_t dayRows) {
    const int64_t counts[] = {yearRows, 12, dayRows, 24, 60, 60};
    for (size_t i = 0; i < columns.size(); ++i) {
        if (columns[i] == &column) return counts[i];
    }
    // A column not in the list has no rows, and a count of 0 makes its reloadData load nothing.
    return 0;
}

void follow(Selection& selection, const Columns& columns, int64_t firstYear, const std::function<int64_t()>& dayCount) {
    const auto recentreDay = [&] {
        if (!columns[2]) return;
        // wantedDay keeps the chosen day through short months: from 31 January to February 2023
        // the day becomes 28, and in March it is 31 again. dayCount runs after the new month or
        // year is stored, so it must count from the current selection.
        selection.day = std::min(selection.wantedDay, dayCount());
        recentre(*columns[2], selection.day - 3);
    };
    const auto month = middleTag(columns[1]);
    if (month && *month != selection.month) {
        // Stored before the day column reloads, so that a nested follow would find the month
        // unchanged and not recentre again.
        selection.month = *month;
        recentreDay();
    }
    if (const auto year = middleTag(columns[0])) {
        // With firstYear 2000, tag 25 means 2024.
        if (*year + firstYear - 1 != selection.year) {
            selection.year = *year + firstYear - 1;
            recentreDay();
        }
    }
    if (month) selection.month = *month;
    // Read after any recentring, when the middle tag already equals the clamped day; wantedDay
    // then changes only if the day wheel itself was turned.
    if (const auto day = middleTag(columns[2])) {
        if (*day != selection.day) selection.wantedDay = *day;  // the day column itself moved
        selection.day = *day;
    }
    // Hours, minutes and seconds start at 0, so tag 1 stands for 0.
    if (const auto hour = middleTag(columns[3])) selection.hour = *hour - 1;
    if (const auto minute = middleTag(columns[4])) selection.minute = *minute - 1;
    if (const auto second = middleTag(columns[5])) selection.second = *second - 1;
}

void addUnitLabels(UIView& band, CGFloat y, const std::vector<Unit>& units) {
    for (const Unit& unit : units) {
        auto label = NSAlloc<UILabel>();
        label->initWithFrame(CGRectMake(unit.x, y, 30, 38));
        label->setText(NSLocalizedString(unit.key, ""));
        band.addSubview(label);
    }
}

std::shared_ptr<UIGestureRecognizer> addTapRecognizer(const UIView::Ptr& picker,
                                                      std::weak_ptr<UIGestureRecognizerDelegate> delegate,
                                                      std::function<void(UIGestureRecognizer&)> onTap) {
    auto tap = NSAlloc<UITapGestureRecognizer>();
    // The recognizer belongs to the picker and keeps onTap, so an onTap holding the picker
    // strongly would form a cycle.
    tap->initWithTarget(picker, std::move(onTap), "dismiss:");
    tap->setDelegate(std::move(delegate));
    picker->addGestureRecognizer(tap);
    return tap;
}

bool isOutside(UIGestureRecognizer& tap, const UIView::Ptr& card) {
    // The point is in the card's own coordinates, hence the comparison with bounds and not frame.
    return !CGRectContainsPoint(card->bounds(), tap.locationInView(card));
}

void slideAway(const UIView::Ptr& picker, const UIView::Ptr& card, CGRect away, std::function<void(bool)> block) {
    // Stops touches at once, so a second tap cannot start another slide during the animation.
    picker->setUserInteractionEnabled(false);
    std::weak_ptr<UIView> weakPicker = picker, weakCard = card;
    UIView::animateWithDuration(
        0.4, 0, 0.8, 0, UIViewAnimationOptionLayoutSubviews,
        [weakPicker, weakCard, away] {
            auto shown = weakPicker.lock();
            auto box = weakCard.lock();
            if (!shown || !box) return;
            shown->setBackgroundColor(UIColor::clearColor());
            box->setFrame(away);
        },
        [weakPicker, block = std::move(block)](bool finished) {
            // Locked before the block runs, so the picker survives until it is removed even if the
            // block drops the last other reference. The block is called even when the picker is
            // already gone.
            auto shown = weakPicker.lock();
            if (block) block(finished);
            if (shown) shown->removeFromSuperview();
        });
}

}  // namespace DateTimePickerSupport
