/*
 * Checks the helpers that draw a thin border along one side of a view, either as a bare layer or
 * as a subview. The create forms return a border without attaching it, and the add forms put it on
 * top of what the view already holds. Both place it from the view's size at the moment of the
 * call. After that a subview border follows a resize through its autoresizing mask, while a layer
 * border stays where it was put. Frames are compared directly, and two tests also read rendered
 * pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "PLXUIKit/UIView+LVBorders.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

// Packed with alpha in the top byte, then red, green and blue, to compare with the words read from
// the bitmap.
constexpr uint32_t kBorderWhite = 0xffffffff, kBorderRed = 0xffff0000, kBorderBlue = 0xff0000ff;

// Gives the pixel tests a plain white background, so whatever is not white was drawn by the view
// under test. The caller must hold the returned window for as long as it is needed.
UIWindow::Ptr whiteWindowOfSize(CGSize size) {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, size.width, size.height));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();
    return window;
}

// The pixel under a window point, at the window's scale (2).
uint32_t wordAtPoint(CGContext& bitmap, CGFloat x, CGFloat y) {
    // The casts cut off fractions, so quarter points pick out single pixels: at scale 2, 53.25
    // becomes row 106 and 53.75 becomes row 107.
    return NimbravaTest::pixelAt(bitmap.surface(), size_t(x * bitmap.scale()), size_t(y * bitmap.scale())).word();
}

}  // namespace

TEST(UIViewLVBorders, AddsABottomBorderLayerAlongTheEdge) {
    auto window = whiteWindowOfSize(CGSizeMake(340, 64));
    auto bar = UIView::viewWithFrame(CGRectMake(10, 10, 320, 44));
    window->addSubview(bar);
    LVBorders::addBottomBorderWithHeight(bar, 1, UIColor::redColor());
    ASSERT_EQ(bar->layer()->sublayers().size(), 1u);
    auto border = bar->layer()->sublayers().back();
    // The bar is 44 high and the border 1, so it starts at 44 - 1 = 43, inside the bar's own
    // bounds.
    EXPECT_EQ(border->frame(), CGRectMake(0, 43, 320, 1));
    EXPECT_EQ(border->backgroundColor(), CGColor::rgb(1, 0, 0));

    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("borders-bottom.png")));
    auto bitmap = window->snapshotBitmap();
    // In the window the border begins at 10 + 43 = 53 and covers the pixel rows 106 and 107. The
    // next checks read the rows on either side, 105 and 108, to prove that it is exactly two
    // pixels thick.
    EXPECT_EQ(wordAtPoint(*bitmap, 20, 53.25), kBorderRed);
    EXPECT_EQ(wordAtPoint(*bitmap, 20, 53.75), kBorderRed);
    EXPECT_EQ(wordAtPoint(*bitmap, 20, 52.75), kBorderWhite);
    EXPECT_EQ(wordAtPoint(*bitmap, 20, 54.25), kBorderWhite);
    // Pixel column 19 lies just left of the bar, and column 659, read next, is the last one inside
    // it.
    EXPECT_EQ(wordAtPoint(*bitmap, 9.75, 53.5), kBorderWhite);
    EXPECT_EQ(wordAtPoint(*bitmap, 329.75, 53.5), kBorderRed);

    // Every call adds one more.
    LVBorders::addBottomBorderWithHeight(bar, 1, UIColor::redColor());
    LVBorders::addBottomBorderWithHeight(bar, 1, UIColor::redColor());
    EXPECT_EQ(bar->layer()->sublayers().size(), 3u);
}

TEST(UIViewLVBorders, RectanglesAndMasksOfEverySide) {
    // A 100 x 50 view; thickness 2; offsets as each side names them.
    using Create = std::function<CALayer::Ptr(const UIView::Ptr&)>;
    using CreateView = std::function<UIView::Ptr(const UIView::Ptr&)>;
    auto c = UIColor::blueColor();
    // One row per side, first with offsets and then without. Top and bottom take left, right and
    // then the distance from their own edge: the width is 100 - 3 - 5 = 92, and the bottom border
    // sits at 50 - 2 - 7 = 41. Left and right take the distance from their own edge, then top and
    // bottom: the height is 50 - 6 - 8 = 36, and the right border sits at 100 - 2 - 4 = 94. The
    // mask stretches the border along its side and leaves the opposite margin flexible, which
    // keeps it at its edge.
    struct Case {
        const char* side;
        Create layer;
        CreateView view;
        CGRect expected;
        UIViewAutoresizing mask;
    } cases[] = {
        {"top", [&](auto& v) { return LVBorders::createTopBorderWithHeight(v, 2, c, 3, 5, 7); },
         [&](auto& v) { return LVBorders::createViewBackedTopBorderWithHeight(v, 2, c, 3, 5, 7); },
         CGRectMake(3, 7, 92, 2), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin},
        {"right", [&](auto& v) { return LVBorders::createRightBorderWithWidth(v, 2, c, 4, 6, 8); },
         [&](auto& v) { return LVBorders::createViewBackedRightBorderWithWidth(v, 2, c, 4, 6, 8); },
         CGRectMake(94, 6, 2, 36), UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleHeight},
        {"bottom", [&](auto& v) { return LVBorders::createBottomBorderWithHeight(v, 2, c, 3, 5, 7); },
         [&](auto& v) { return LVBorders::createViewBackedBottomBorderWithHeight(v, 2, c, 3, 5, 7); },
         CGRectMake(3, 41, 92, 2), UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin},
        {"left", [&](auto& v) { return LVBorders::createLeftBorderWithWidth(v, 2, c, 4, 6, 8); },
         [&](auto& v) { return LVBorders::createViewBackedLeftBorderWithWidth(v, 2, c, 4, 6, 8); },
         CGRectMake(4, 6, 2, 36), UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleRightMargin},
        {"top short", [&](auto& v) { return LVBorders::createTopBorderWithHeight(v, 2, c); },
         [&](auto& v) { return LVBorders::createViewBackedTopBorderWithHeight(v, 2, c); }, CGRectMake(0, 0, 100, 2),
         UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin},
        {"right short", [&](auto& v) { return LVBorders::createRightBorderWithWidth(v, 2, c); },
         [&](auto& v) { return LVBorders::createViewBackedRightBorderWithWidth(v, 2, c); }, CGRectMake(98, 0, 2, 50),
         UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleHeight},
        {"bottom short", [&](auto& v) { return LVBorders::createBottomBorderWithHeight(v, 2, c); },
         [&](auto& v) { return LVBorders::createViewBackedBottomBorderWithHeight(v, 2, c); }, CGRectMake(0, 48, 100, 2),
         UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin},
        {"left short", [&](auto& v) { return LVBorders::createLeftBorderWithWidth(v, 2, c); },
         [&](auto& v) { return LVBorders::createViewBackedLeftBorderWithWidth(v, 2, c); }, CGRectMake(0, 0, 2, 50),
         UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleRightMargin},
    };
    for (const auto& k : cases) {
        // The frame's size counts, not its origin.
        auto view = UIView::viewWithFrame(CGRectMake(30, 40, 100, 50));
        // The layer and the subview form must give the same rectangle, so both are built from the
        // same view and checked against one expected value.
        auto layer = k.layer(view);
        ASSERT_TRUE(layer) << k.side;
        EXPECT_EQ(layer->frame(), k.expected) << k.side;
        EXPECT_EQ(layer->backgroundColor(), CGColor::rgb(0, 0, 1)) << k.side;
        auto border = k.view(view);
        ASSERT_TRUE(border) << k.side;
        EXPECT_EQ(border->frame(), k.expected) << k.side;
        EXPECT_EQ(border->autoresizingMask(), k.mask) << k.side;
        EXPECT_TRUE(border->backgroundColor()->isEqual(c)) << k.side;
        // The create forms add nothing.
        EXPECT_TRUE(view->layer()->sublayers().empty()) << k.side;
        EXPECT_TRUE(view->subviews().empty()) << k.side;
    }
}

TEST(UIViewLVBorders, AddFormsPutTheBorderOnTop) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 100, 50));
    auto existing = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    view->addSubview(existing);
    LVBorders::addViewBackedRightBorderWithWidth(view, 1, UIColor::redColor(), 2, 3, 4);
    ASSERT_EQ(view->subviews().size(), 2u);
    // Width 1 with offsets 2, 3 and 4: x is 100 - 1 - 2 = 97 and the height is 50 - 3 - 4 = 43.
    EXPECT_EQ(view->subviews().back()->frame(), CGRectMake(97, 3, 1, 43));
    LVBorders::addLeftBorderWithWidth(view, 1, UIColor::redColor(), 2, 3, 4);
    EXPECT_EQ(view->layer()->sublayers().back()->frame(), CGRectMake(2, 3, 1, 43));
    // This form takes the rectangle as given and works out nothing from the view's size.
    LVBorders::addOneSidedBorderWithFrame(view, CGRectMake(1, 2, 3, 4), UIColor::greenColor());
    EXPECT_EQ(view->layer()->sublayers().back()->frame(), CGRectMake(1, 2, 3, 4));
    EXPECT_EQ(view->layer()->sublayers().size(), 4u);  // two subviews' layers and two borders

    // nil: nothing made, nothing added; a nil colour gives a border with no background.
    EXPECT_EQ(LVBorders::createTopBorderWithHeight(nullptr, 1, UIColor::redColor()), nullptr);
    LVBorders::addBottomBorderWithHeight(nullptr, 1, UIColor::redColor());
    // The layer itself is still created when the colour is nil, which is why the result can be
    // used here without a check.
    EXPECT_FALSE(LVBorders::createTopBorderWithHeight(view, 1, nullptr)->backgroundColor());
}

TEST(UIViewLVBorders, ViewBackedBordersFollowAResizeAndLayerBackedOnesDoNot) {
    auto window = whiteWindowOfSize(CGSizeMake(320, 80));
    auto header = UIView::viewWithFrame(CGRectMake(10, 10, 200, 40));
    header->setBackgroundColor(UIColor::colorWithWhite(0.9, 1));
    window->addSubview(header);
    LVBorders::addViewBackedTopBorderWithHeight(header, 2, UIColor::blueColor());
    LVBorders::addBottomBorderWithHeight(header, 2, UIColor::redColor());
    // Despite its name this form sets no constraints. It adds a subview border that relies on the
    // autoresizing mask, as the checks below confirm.
    LVBorders::addAutolayoutRightBorderWithWidth(header, 2, UIColor::blueColor());
    ASSERT_EQ(header->subviews().size(), 2u);
    auto top = header->subviews()[0], right = header->subviews()[1];
    EXPECT_TRUE(header->constraints().empty());
    EXPECT_TRUE(right->translatesAutoresizingMaskIntoConstraints());

    // Grows the header from 200 × 40 to 300 × 60, so a border that follows and one that stays end
    // up in clearly different places.
    header->setFrame(CGRectMake(10, 10, 300, 60));
    window->layoutIfNeeded();
    EXPECT_EQ(top->frame(), CGRectMake(0, 0, 300, 2));
    EXPECT_EQ(right->frame(), CGRectMake(298, 0, 2, 60));
    CALayer::Ptr bottom;
    // The layer border has no view to ask for, so it is found as the sublayer that belongs to
    // neither border view.
    for (const auto& sublayer : header->layer()->sublayers())
        if (sublayer != top->layer() && sublayer != right->layer()) bottom = sublayer;
    ASSERT_TRUE(bottom);
    EXPECT_EQ(bottom->frame(), CGRectMake(0, 38, 200, 2));  // where it was placed

    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("borders-after-resize.png")));
    auto bitmap = window->snapshotBitmap();
    // The header now reaches from 10 to 310 in the window. Its old right edge was at 210, so blue
    // at 300 can come only from a stretched border.
    EXPECT_EQ(wordAtPoint(*bitmap, 300, 11), kBorderBlue);   // the top border reaches the new width
    // The right border covers 308 to 310, and 60 lies below the old bottom edge at 50, so this
    // point tests the move and the growth together.
    EXPECT_EQ(wordAtPoint(*bitmap, 309, 60), kBorderBlue);   // the right border at the new right edge, new height
    EXPECT_EQ(wordAtPoint(*bitmap, 100, 49), kBorderRed);    // the layer border stays at the old bottom
    // Tests for "not red" instead of white because the header's own light grey shows here, past
    // the old right edge at 210.
    EXPECT_NE(wordAtPoint(*bitmap, 250, 49), kBorderRed);    // and the old width
}

TEST(UIViewLVBorders, AutolayoutFormsAddViewBackedBordersOfEverySide) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 100, 50));
    // The subviews are read back by index below, in the order of these calls: top, left, bottom,
    // right.
    LVBorders::addAutolayoutTopBorderWithHeight(view, 1, UIColor::redColor());
    LVBorders::addAutolayoutLeftBorderWithWidth(view, 1, UIColor::redColor());
    LVBorders::addAutolayoutBottomBorderWithHeight(view, 1, UIColor::redColor());
    LVBorders::addAutolayoutRightBorderWithWidth(view, 1, UIColor::redColor());
    ASSERT_EQ(view->subviews().size(), 4u);
    // There is no window and no layout pass here: setting the frame alone resizes the borders. The
    // bottom one moves to 80 - 1 = 79 and the right one to 200 - 1 = 199, and both keep their
    // thickness of 1.
    view->setFrame(CGRectMake(0, 0, 200, 80));
    EXPECT_EQ(view->subviews()[0]->frame(), CGRectMake(0, 0, 200, 1));
    EXPECT_EQ(view->subviews()[1]->frame(), CGRectMake(0, 0, 1, 80));
    EXPECT_EQ(view->subviews()[2]->frame(), CGRectMake(0, 79, 200, 1));
    EXPECT_EQ(view->subviews()[3]->frame(), CGRectMake(199, 0, 1, 80));
}
