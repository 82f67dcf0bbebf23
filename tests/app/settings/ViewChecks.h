#pragma once
// Checks of a view's look that the cell and pop-up tests share: a colour against its hex text, a frame to the
// point.

#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace SettingsTest {

inline bool sameColour(const UIColor::Ptr& colour, const std::string& hex) {
    CGFloat r, g, b, a, er, eg, eb, ea;
    if (!colour || !colour->getRed(&r, &g, &b, &a)) return false;
    LVColor::lv_colorWithHexString(hex)->getRed(&er, &eg, &eb, &ea);
    return std::abs(r - er) < 0.002 && std::abs(g - eg) < 0.002 && std::abs(b - eb) < 0.002 && std::abs(a - ea) < 0.002;
}

inline void expectFrame(const UIView::Ptr& view, CGRect expected, const std::string& what) {
    ASSERT_TRUE(view) << what;
    const CGRect frame = view->frame();
    EXPECT_NEAR(frame.origin.x, expected.origin.x, 1e-6) << what;
    EXPECT_NEAR(frame.origin.y, expected.origin.y, 1e-6) << what;
    EXPECT_NEAR(frame.size.width, expected.size.width, 1e-6) << what;
    EXPECT_NEAR(frame.size.height, expected.size.height, 1e-6) << what;
}

}  // namespace SettingsTest
