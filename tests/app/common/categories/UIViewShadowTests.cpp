/*
 * Checks the shadow accessors, which store their values in the view's layer and have side effects
 * on each other. Setting the colour resets the offset, so a caller has to set the offset last of
 * the two.
 */
#include <gtest/gtest.h>

#include "common/categories/UIView+Shadow.h"
#include "support/GeometryPrinters.h"

namespace {

TEST(UIViewShadow, PropertiesLiveInTheLayer) {
    auto view = NSNew<UIView>();
    UIViewShadow::setShadowOffset(view, CGSizeMake(0, 3));
    UIViewShadow::setShadowColor(view, UIColor::redColor());  // after the offset: the offset goes back to zero
    EXPECT_EQ(UIViewShadow::shadowOffset(view), CGSizeZero);
    EXPECT_EQ(view->layer()->shadowColor(), UIColor::redColor()->CGColor());
    EXPECT_EQ(UIViewShadow::shadowColor(view)->CGColor(), UIColor::redColor()->CGColor());
    UIViewShadow::setShadowOffset(view, CGSizeMake(0, 3));
    EXPECT_EQ(view->layer()->shadowOffset(), CGSizeMake(0, 3));
    UIViewShadow::setShadowOpacity(view, 0.4f);
    EXPECT_FLOAT_EQ(UIViewShadow::shadowOpacity(view), 0.4f);
    // Clipping is switched on first so that the radius setter can be seen switching it off; a
    // clipped layer would not show its shadow.
    view->setClipsToBounds(true);
    UIViewShadow::setShadowRadius(view, 6);
    EXPECT_DOUBLE_EQ(UIViewShadow::shadowRadius(view), 6);
    EXPECT_FALSE(view->clipsToBounds());
    EXPECT_FALSE(view->layer()->masksToBounds());
    UIViewShadow::setShadowColor(nullptr, UIColor::redColor());  // nothing
}

}  // namespace
