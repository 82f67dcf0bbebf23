#pragma once
// What the tests of the two wheel date-time pickers share: dates in a fixed time zone, reading a
// column's rows and moving a column page by page.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "UIKit/UILabel.h"
#include "common/pickers/CycleScrollColumn.h"
#include "support/DateTestSupport.h"

namespace PickerTest {

// Frames made from fractions of a width come back through the layer's centre and bounds.
inline testing::AssertionResult framesNear(CGRect actual, CGRect expected) {
    const double a[] = {actual.origin.x, actual.origin.y, actual.size.width, actual.size.height};
    const double e[] = {expected.origin.x, expected.origin.y, expected.size.width, expected.size.height};
    for (int i = 0; i < 4; ++i) {
        if (std::abs(a[i] - e[i]) > 1e-9) {
            return testing::AssertionFailure() << NSStringFromCGRect(actual) << " is not " << NSStringFromCGRect(expected);
        }
    }
    return testing::AssertionSuccess();
}

// The text of the column's middle (selected) row.
inline std::string middle(const CycleScrollColumn::Ptr& column) {
    const auto& rows = column->scrollView()->subviews();
    auto label = rows.size() > 3 ? std::dynamic_pointer_cast<UILabel>(rows[3]) : nullptr;
    return label ? label->text() : "?";
}

// The texts of the five visible rows, top to bottom.
inline std::vector<std::string> visible(const CycleScrollColumn::Ptr& column) {
    std::vector<std::string> texts;
    const auto& rows = column->scrollView()->subviews();
    for (size_t i = 1; i <= 5 && i < rows.size(); ++i) {
        auto label = std::dynamic_pointer_cast<UILabel>(rows[i]);
        texts.push_back(label ? label->text() : "?");
    }
    return texts;
}

// Moves the column by whole pages as a finger would: positive steps bring later rows into the middle.
inline void step(const CycleScrollColumn::Ptr& column, int pages) {
    const CGFloat row = column->bounds().size.height / CycleScrollColumn::kVisibleRows;
    for (int i = 0; i < (pages < 0 ? -pages : pages); ++i) {
        column->scrollView()->setContentOffset(CGPointMake(0, pages > 0 ? 2 * row + 1 : 0));
    }
}

}  // namespace PickerTest
