#include <gtest/gtest.h>

#include "UIKit/UIColor.h"

TEST(UIColor, NamedColoursAndComponents) {
    CGFloat r, g, b, a, w;
    ASSERT_TRUE(UIColor::orangeColor()->getRed(&r, &g, &b, &a));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(g, 0.5);
    EXPECT_TRUE(UIColor::darkGrayColor()->getWhite(&w, &a));
    EXPECT_DOUBLE_EQ(w, 1.0 / 3);
    EXPECT_FALSE(UIColor::redColor()->getWhite(&w, &a));
    EXPECT_TRUE(UIColor::blackColor()->isEqual(UIColor::colorWithWhite(0, 1)));
    EXPECT_EQ(UIColor::redColor()->colorWithAlphaComponent(0.25)->CGColor().alpha, 0.25);
}
