/*
 * Rounds chosen corners of a view and checks the outcome two ways: by the geometry of the shape
 * layer used as the layer's mask, and by pixels of a small window drawn around the view. Corners,
 * radius, padding and border are stored per view, and a mask is built from them at a rounding
 * call. The border is a shape sublayer sharing the mask's outline. Scene caches one bitmap, so a
 * test that changes the view must save again before it reads pixels.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "PLXUIKit/UIView+RectCorners.h"
#include "UIKit/UIWindow.h"
#include "support/GeometryPrinters.h"
#include "support/LogCapture.h"
#include "support/Pixels.h"
#include "support/TestSupport.h"

namespace {

// Alpha is the top byte, then red, green and blue, so opaque red is 0xffff0000.
constexpr uint32_t kWhitePx = 0xffffffff, kRedPx = 0xffff0000, kBluePx = 0xff0000ff;

// A small white window at scale 2 (the main screen's) holding a red view at (10, 10).
struct Scene {
    UIWindow::Ptr window;
    UIView::Ptr view;

    // The window is 20 points larger each way, which leaves a 10-point white margin, so whatever
    // the mask cuts away shows as white.
    explicit Scene(CGSize size) {
        window = NSAlloc<UIWindow>();
        window->initWithFrame(CGRectMake(0, 0, size.width + 20, size.height + 20));
        window->setBackgroundColor(UIColor::whiteColor());
        window->makeKeyAndVisible();
        view = UIView::viewWithFrame(CGRectMake(10, 10, size.width, size.height));
        view->setBackgroundColor(UIColor::redColor());
        window->addSubview(view);
    }
    // The pixel under a point of the view.
    uint32_t pixel(CGFloat x, CGFloat y) {
        // One snapshot serves all reads until save drops it; changes to the view in between are
        // not seen.
        if (!_bitmap) _bitmap = window->snapshotBitmap();
        // Adding 10 goes from the view to the window and doubling goes to pixels: (198.5, 1)
        // becomes pixel (417, 22).
        return NimbravaTest::pixelAt(_bitmap, size_t((10 + x) * 2), size_t((10 + y) * 2)).word();
    }
    // The old bitmap goes first, so the next pixel read sees the state just saved. A failed
    // assertion here leaves only this function, not the test that called it.
    void save(const std::string& name) {
        _bitmap.reset();
        ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath(name)));
    }
    void refresh() { _bitmap.reset(); }

private:
    std::shared_ptr<CGContext> _bitmap;
};

// Null both for a view without a mask and for a mask of another layer class.
CAShapeLayer::Ptr maskOf(const UIView::Ptr& view) {
    return std::dynamic_pointer_cast<CAShapeLayer>(view->layer()->mask());
}

// Falls back to the null rectangle when there is no mask or path, so a comparison with a real
// outline fails instead of dereferencing null.
CGRect maskOutline(const UIView::Ptr& view) {
    auto mask = maskOf(view);
    return mask && mask->path() ? mask->path()->pathBoundingBox() : CGRectNull;
}

// Finds the first shape layer among the sublayers; the mask is not one of them and so is never
// taken for the border.
CAShapeLayer::Ptr borderSublayer(const UIView::Ptr& view) {
    for (const auto& sublayer : view->layer()->sublayers())
        if (auto shape = std::dynamic_pointer_cast<CAShapeLayer>(sublayer)) return shape;
    return nullptr;
}

}  // namespace

TEST(UIViewRectCorners, RoundsOnlyTheChosenCorners) {
    Scene scene(CGSizeMake(200, 100));
    RectCorners::setRectCorners(scene.view, UIRectCornerTopLeft | UIRectCornerTopRight, 10);
    scene.save("rect-corners-top.png");

    EXPECT_TRUE(RectCorners::hasBeenMasked(scene.view));
    EXPECT_EQ(maskOf(scene.view)->frame(), CGRectMake(0, 0, 200, 100));
    // Rounding does not shrink the bounding box, because the straight parts still touch all four
    // sides.
    EXPECT_EQ(maskOutline(scene.view), CGRectMake(0, 0, 200, 100));
    // With radius 10 the top-left arc is centred on (10, 10); (1, 1) is about 12.7 points from it
    // and so lies outside.
    struct Case {
        CGFloat x, y;
        uint32_t expected;
    } cases[] = {
        {1, 1, kWhitePx},  {198.5, 1, kWhitePx},   // the rounded top corners are cut away
        {1, 98.5, kRedPx}, {198.5, 98.5, kRedPx},  // the bottom ones stay square
        {100, 50, kRedPx}, {10, 1, kRedPx},        // inside, and along the top edge past the curve
    };
    for (const auto& c : cases) EXPECT_EQ(scene.pixel(c.x, c.y), c.expected) << c.x << ", " << c.y;
}

TEST(UIViewRectCorners, PaddingInsetsTheOutline) {
    Scene scene(CGSizeMake(100, 100));
    RectCorners::setRectCorners(scene.view, UIRectCornerAllCorners, 0, UIEdgeInsetsMake(5, 5, 5, 5));
    scene.save("rect-corners-padding.png");

    // Five points off each side leave 100 - 5 - 5 = 90.
    EXPECT_EQ(maskOutline(scene.view), CGRectMake(5, 5, 90, 90));
    EXPECT_EQ(scene.pixel(2, 50), kWhitePx);
    EXPECT_EQ(scene.pixel(50, 97.5), kWhitePx);
    // Half a point inside the inset corner: still red because the radius is 0.
    EXPECT_EQ(scene.pixel(5.5, 5.5), kRedPx);
    EXPECT_EQ(scene.pixel(94.5, 94.5), kRedPx);

    // Four values come as top, bottom, left, right.
    auto other = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    RectCorners::setRectCorners(other, UIRectCornerAllCorners, 8, 1, 2, 3, 4);
    // UIEdgeInsetsMake takes top, left, bottom, right, so 1, 2, 3, 4 reads back with its middle
    // two swapped.
    EXPECT_EQ(RectCorners::padding(other), UIEdgeInsetsMake(1, 3, 2, 4));
    // Left 3 and top 1 give the origin; 100 - 3 - 4 = 93 and 100 - 1 - 2 = 97 give the size.
    EXPECT_EQ(maskOutline(other), CGRectMake(3, 1, 93, 97));
}

TEST(UIViewRectCorners, PropertiesRedrawOnlyOnceEverythingIsStored) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 100, 100));
    RectCorners::setRadius(view, 12);
    RectCorners::setRectCorners(view, UIRectCornerBottomLeft);
    EXPECT_EQ(view->layer()->mask(), nullptr);  // no padding stored yet
    EXPECT_FALSE(RectCorners::hasBeenMasked(view));

    // The form with a radius is enough for a mask, even though no padding was passed.
    RectCorners::setRectCorners(view, UIRectCornerTopLeft, 10);
    auto first = view->layer()->mask();
    ASSERT_TRUE(first);
    EXPECT_TRUE(maskOutline(view).size.width == 100);
    EXPECT_FALSE(maskOf(view)->path()->containsPoint(CGPointMake(1, 1)));
    EXPECT_TRUE(maskOf(view)->path()->containsPoint(CGPointMake(1, 99)));

    RectCorners::setRadius(view, 30);
    // The first mask is still held here, so a new one cannot reuse its address and compare equal
    // by accident.
    EXPECT_NE(view->layer()->mask(), first);  // a new mask each time
    // This point tells the radii apart: it is 7.1 points from the centre of a 10-point arc,
    // inside, but 35.4 from that of a 30-point arc, outside.
    EXPECT_FALSE(maskOf(view)->path()->containsPoint(CGPointMake(5, 5)));
    EXPECT_EQ(RectCorners::radius(view), 30);

    // From now on a single setter redraws, since corners, radius and padding are all stored.
    RectCorners::setPadding(view, UIEdgeInsetsMake(10, 0, 0, 0));
    EXPECT_EQ(maskOutline(view), CGRectMake(0, 10, 100, 90));
    RectCorners::setRectCorners(view, UIRectCornerBottomRight);
    // Inside only if the top-left corner became square again: with radius 30 below the 10-point
    // padding its arc would be centred on (30, 40) and cut this point.
    EXPECT_TRUE(maskOf(view)->path()->containsPoint(CGPointMake(2, 12)));
    EXPECT_FALSE(maskOf(view)->path()->containsPoint(CGPointMake(98, 98)));
}

TEST(UIViewRectCorners, StoredValuesReadBackAsTheyAreKept) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 50, 50));
    EXPECT_EQ(RectCorners::rectCorners(view), 0u);
    EXPECT_EQ(RectCorners::radius(view), 0);
    EXPECT_EQ(RectCorners::padding(view), UIEdgeInsetsZero);
    EXPECT_EQ(RectCorners::borderColor(view), nullptr);
    EXPECT_EQ(RectCorners::borderWidth(view), 0);

    RectCorners::setRadius(view, 0.1);
    // The value is kept as a float, and 0.1f widened to double is not the double 0.1.
    EXPECT_EQ(RectCorners::radius(view), CGFloat(0.1f));
    EXPECT_NE(RectCorners::radius(view), 0.1);
    RectCorners::setBorderWidth(view, 1.3);
    EXPECT_EQ(RectCorners::borderWidth(view), CGFloat(1.3f));

    // Nil views are ignored.
    RectCorners::setRectCorners(nullptr, UIRectCornerAllCorners, 4);
    // A null prototype on a real view must be accepted too, without any effect being checked.
    RectCorners::applyShapeLayerPrototype(view, nullptr);
    EXPECT_FALSE(RectCorners::hasBeenMasked(nullptr));
}

TEST(UIViewRectCorners, TheMaskStaysUntilTheViewIsRoundedAgain) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 200, 100));
    RectCorners::setRectCorners(view, UIRectCornerAllCorners, 10);
    // A frame change alone does not rebuild the mask, so the outline keeps the size it had at the
    // rounding.
    view->setFrame(CGRectMake(0, 0, 300, 150));
    EXPECT_EQ(maskOutline(view), CGRectMake(0, 0, 200, 100));
    // Rebuilds from the stored corners, radius and padding with the view's present size.
    RectCorners::remaskIfNecessary(view);
    EXPECT_EQ(maskOutline(view), CGRectMake(0, 0, 300, 150));
    EXPECT_EQ(maskOf(view)->frame(), CGRectMake(0, 0, 300, 150));
}

TEST(UIViewRectCorners, BorderFollowsTheRoundedOutlineOnceColourAndWidthAreSet) {
    Scene scene(CGSizeMake(100, 60));
    RectCorners::setRectCorners(scene.view, UIRectCornerTopLeft | UIRectCornerBottomRight, 20);
    RectCorners::setBorderWidth(scene.view, 3);
    EXPECT_EQ(borderSublayer(scene.view), nullptr);  // no colour yet

    // With the width already stored, setting the colour alone draws the border at once.
    RectCorners::setBorderColor(scene.view, UIColor::blueColor());
    auto border = borderSublayer(scene.view);
    ASSERT_TRUE(border);
    // A stroke is centred on its path and the mask cuts the outer half, so 3 visible points need a
    // line of 6.
    EXPECT_EQ(border->lineWidth(), 6);
    // A shape layer fills with black by default, which would hide the view.
    EXPECT_FALSE(border->fillColor());
    EXPECT_EQ(scene.view->layer()->sublayers().back(), border);
    scene.save("rect-corners-border.png");

    // The top-left arc is centred on (20, 20) and the border covers distances 17 to 20: (7, 7) is
    // at 18.4 and blue, (4, 4) at 22.6 and cut, (10, 10) at 14.1 and red.
    struct Case {
        CGFloat x, y;
        uint32_t expected;
    } cases[] = {
        {0.5, 40, kBluePx},   {2.5, 40, kBluePx},  {4, 40, kRedPx},      // 3 points of border inside the left edge
        {50, 0.5, kBluePx},   {50, 59.5, kBluePx}, {99.5, 10, kBluePx},  // along the other edges
        {50, 30, kRedPx},                                                // the middle
        {7, 7, kBluePx},      {4, 4, kWhitePx},    {10, 10, kRedPx},     // across the rounded top-left corner
        {0.5, 59.5, kBluePx}, {99.5, 0.5, kBluePx},                      // the square corners keep the border
        {97, 57, kWhitePx},                                              // the rounded bottom-right is cut
    };
    for (const auto& c : cases) EXPECT_EQ(scene.pixel(c.x, c.y), c.expected) << c.x << ", " << c.y;

    // Rounding again reuses the one border layer.
    RectCorners::remaskIfNecessary(scene.view);
    EXPECT_EQ(borderSublayer(scene.view), border);
    int borders = 0;
    // Counts by identity, so the same layer inserted twice would give 2.
    for (const auto& sublayer : scene.view->layer()->sublayers()) borders += sublayer == border;
    EXPECT_EQ(borders, 1);
}

TEST(UIViewRectCorners, BorderColourAndWidthShowAtTheNextRounding) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 80, 80));
    RectCorners::setRectCorners(view, UIRectCornerAllCorners, 8);
    // The form that sets colour and width together only stores them; nothing is drawn until the
    // next rounding.
    RectCorners::setBorderColor(view, UIColor::greenColor(), 2);
    EXPECT_EQ(borderSublayer(view), nullptr);
    RectCorners::setRectCorners(view, UIRectCornerAllCorners, 8);
    ASSERT_TRUE(borderSublayer(view));
    EXPECT_EQ(borderSublayer(view)->lineWidth(), 4);
}

TEST(UIViewRectCorners, PrototypeBecomesTheBorderAndLocksItsStyle) {
    // Must exist before the refused call below, whose warning it collects.
    NimbravaTest::ScopedLogCapture log;
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 80, 80));
    auto prototype = CAShapeLayer::layer();
    prototype->setStrokeColor(CGColor::rgb(0, 1, 0));
    prototype->setLineWidth(2);
    prototype->setFillColor(CGColor::rgb(1, 1, 0, 0.5));
    prototype->setLineDashPattern({4, 2});
    RectCorners::applyShapeLayerPrototype(view, prototype);
    // Colour and width read back from the prototype as if they had been set directly.
    EXPECT_EQ(RectCorners::borderWidth(view), 2);
    EXPECT_EQ(RectCorners::borderColor(view)->CGColor(), CGColor::rgb(0, 1, 0));

    RectCorners::setBorderColor(view, UIColor::redColor(), 5);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("Warning attempt to setBorderColor:andWidth when using ShapeLayerPrototype"),
              std::string::npos);
    EXPECT_EQ(RectCorners::borderWidth(view), 2);

    // The first prototype holds: a second one does not replace its colour.
    auto second = CAShapeLayer::layer();
    second->setStrokeColor(CGColor::rgb(0, 0, 1));
    RectCorners::applyShapeLayerPrototype(view, second);
    EXPECT_EQ(RectCorners::borderColor(view)->CGColor(), CGColor::rgb(0, 1, 0));

    EXPECT_TRUE(view->layer()->sublayers().empty());  // nothing drawn before the rounding
    RectCorners::setRectCorners(view, UIRectCornerAllCorners, 10);
    // The prototype layer itself is inserted, not a copy, so the rounding changes its line width
    // and path.
    EXPECT_EQ(borderSublayer(view), prototype);
    EXPECT_EQ(prototype->lineWidth(), 4);
    EXPECT_EQ(prototype->fillColor(), CGColor::rgb(1, 1, 0, 0.5));
    EXPECT_EQ(prototype->lineDashPattern(), (std::vector<CGFloat>{4, 2}));
    EXPECT_EQ(prototype->path()->pathBoundingBox(), CGRectMake(0, 0, 80, 80));
}

TEST(UIViewRectCorners, CircularRoundsEveryCornerAndNoTakesTheMaskAndBorderAway) {
    Scene scene(CGSizeMake(40, 40));
    RectCorners::setBorderColor(scene.view, UIColor::blueColor(), 2);
    RectCorners::setCircular(scene.view, true);
    scene.save("rect-corners-circular.png");
    // Half of the 40-point side.
    EXPECT_EQ(RectCorners::radius(scene.view), 20);
    EXPECT_EQ(RectCorners::rectCorners(scene.view), UIRectCornerAllCorners);
    for (auto [x, y] : {std::pair{2.0, 2.0}, {38.0, 2.0}, {2.0, 38.0}, {38.0, 38.0}})
        EXPECT_EQ(scene.pixel(x, y), kWhitePx) << x << ", " << y;
    EXPECT_EQ(scene.pixel(20, 20), kRedPx);
    EXPECT_EQ(scene.pixel(20, 0.5), kBluePx);

    RectCorners::setCircular(scene.view, false);
    scene.save("rect-corners-not-circular.png");
    EXPECT_EQ(scene.view->layer()->mask(), nullptr);
    EXPECT_FALSE(RectCorners::hasBeenMasked(scene.view));
    EXPECT_EQ(RectCorners::radius(scene.view), 20);  // the stored values stay
    // The double-width ring is not left drawn around the square view.
    EXPECT_EQ(borderSublayer(scene.view), nullptr);
    // (6, 6) is 19.8 points from the centre, on the former ring, so red there shows that mask and
    // border are both gone.
    for (auto [x, y] : {std::pair{1.0, 1.0}, {20.0, 0.5}, {6.0, 6.0}, {20.0, 20.0}})
        EXPECT_EQ(scene.pixel(x, y), kRedPx) << x << ", " << y;

    // Rounding again brings the same border back.
    RectCorners::remaskIfNecessary(scene.view);
    EXPECT_TRUE(RectCorners::hasBeenMasked(scene.view));
    ASSERT_TRUE(borderSublayer(scene.view));
}
