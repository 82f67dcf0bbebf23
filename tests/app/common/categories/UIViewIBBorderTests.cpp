/*
 * Checks that the border and corner accessors go straight to the view's layer, and that a null
 * view is tolerated by setters and getters alike.
 */
#include <gtest/gtest.h>

#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIScreen.h"
#include "common/categories/UIColor+Extension.h"
#include "common/categories/UIView+IBBorder.h"

namespace {

TEST(IBBorder, BorderAccessorsReadAndWriteTheLayer) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    // The hex string splits into 46, B2 and FF, which are 70, 178 and 255, the components compared
    // below.
    IBBorder::setBorderColor(view, UIColorExtension::colorWithHexString("#46B2FF"));
    IBBorder::setBorderWidth(view, 1.5);
    EXPECT_EQ(view->layer()->borderWidth(), 1.5);
    EXPECT_EQ(view->layer()->borderColor(), CGColor::rgb(70 / 255.0f, 178 / 255.0f, 1, 1));
    EXPECT_EQ(IBBorder::borderWidth(view), 1.5);
    EXPECT_EQ(IBBorder::borderColor(view)->CGColor(), view->layer()->borderColor());

    // The library's stored border of the same names is a different thing: it stays unset.
    EXPECT_EQ(RectCorners::borderWidth(view), 0);
    EXPECT_FALSE(RectCorners::borderColor(view));

    // A null colour leaves a fully transparent border colour on the layer; the width is a separate
    // value.
    IBBorder::setBorderColor(view, nullptr);
    EXPECT_EQ(view->layer()->borderColor().alpha, 0);
}

TEST(IBBorder, CornerRadiusRasterizesAndClips) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 40, 40));
    IBBorder::setCornerRadius(view, 8);
    EXPECT_EQ(view->layer()->cornerRadius(), 8);
    EXPECT_EQ(IBBorder::cornerRadius(view), 8);
    EXPECT_TRUE(view->layer()->shouldRasterize());
    // The rasterized layer is drawn from a cached bitmap, so its scale must equal the screen's or
    // the view would look blurred.
    EXPECT_EQ(view->layer()->rasterizationScale(), UIScreen::mainScreen()->scale());
    EXPECT_TRUE(view->clipsToBounds());
}

TEST(IBBorder, NilViewsAnswerNothing) {
    IBBorder::setBorderWidth(nullptr, 2);
    IBBorder::setCornerRadius(nullptr, 2);
    EXPECT_FALSE(IBBorder::borderColor(nullptr));
    EXPECT_EQ(IBBorder::borderWidth(nullptr), 0);
}

}  // namespace
