/*
 * Exercises the view helpers: frame arithmetic, layer styling, the search for the controller on
 * screen, and gradients. Most tests work on a loose view and read its frame or layer back. The
 * controller test and the rendering test need a shown window, and both hide it again at the end.
 * The gradient is tested twice, first as values stored on a view and then as pixels in a snapshot.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CAShapeLayer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UINavigationController.h"
#include "UIKit/UITabBarController.h"
#include "UIKit/UIWindow.h"
#include "common/categories/UIColor+Extension.h"
#include "common/categories/UIView+Extension.h"
#include "common/categories/UIView+HBExtension.h"
#include "shell/NimbravaLoadHooks.h"
#include "support/GeometryPrinters.h"
#include "support/RunLoopTest.h"
#include "support/TestSupport.h"
#include "support/KeyWindowTest.h"

namespace {

TEST(UIViewExtension, FrameAccessors) {
    using Set = std::function<void(const UIView::Ptr&)>;
    // One row per helper: what to call and the whole frame expected afterwards, so a helper that
    // moves or resizes more than it should is caught too.
    struct Case {
        const char* name;
        Set change;
        CGRect expected;
    } cases[] = {
        {"setX", [](auto& v) { UIViewExtension::setX(v, 5); }, {5, 20, 100, 50}},
        {"setLeft", [](auto& v) { ViewFrame::setLeft(v, 5); }, {5, 20, 100, 50}},
        {"setY", [](auto& v) { UIViewHBExtension::setY(v, 7); }, {10, 7, 100, 50}},
        {"setTop", [](auto& v) { ViewFrame::setTop(v, 7); }, {10, 7, 100, 50}},
        {"setWidth", [](auto& v) { ViewFrame::setWidth(v, 30); }, {10, 20, 30, 50}},
        {"setHeight", [](auto& v) { ViewFrame::setHeight(v, 30); }, {10, 20, 100, 30}},
        {"setSize", [](auto& v) { ViewFrame::setSize(v, {1, 2}); }, {10, 20, 1, 2}},
        {"setOrigin", [](auto& v) { ViewFrame::setOrigin(v, {1, 2}); }, {1, 2, 100, 50}},
        {"setRight", [](auto& v) { ViewFrame::setRight(v, 300); }, {200, 20, 100, 50}},
        {"setBottom", [](auto& v) { ViewFrame::setBottom(v, 300); }, {10, 250, 100, 50}},
        {"setCenterX", [](auto& v) { ViewFrame::setCenterX(v, 100); }, {50, 20, 100, 50}},
        {"setCenterY", [](auto& v) { ViewFrame::setCenterY(v, 100); }, {10, 75, 100, 50}},
        {"moveBy", [](auto& v) { ViewFrame::moveBy(v, {3, -4}); }, {13, 16, 100, 50}},
        {"scaleBy", [](auto& v) { ViewFrame::scaleBy(v, 2); }, {10, 20, 200, 100}},
        {"fitInSize wider", [](auto& v) { ViewFrame::fitInSize(v, {50, 100}); }, {10, 20, 50, 25}},
        {"fitInSize taller", [](auto& v) { ViewFrame::fitInSize(v, {200, 25}); }, {10, 20, 50, 25}},
        {"fitInSize larger", [](auto& v) { ViewFrame::fitInSize(v, {400, 400}); }, {10, 20, 100, 50}},
    };
    for (const auto& c : cases) {
        // A new view for each row keeps the rows independent. From (10, 20, 100, 50), a right edge
        // of 300 gives x = 300 - 100 = 200, a bottom of 300 gives y = 300 - 50 = 250, and a centre
        // x of 100 gives x = 100 - 50 = 50. Fitting into 50 x 100 scales by 50 / 100 to 50 x 25,
        // and 200 x 25 gives the same size through the height.
        auto view = UIView::viewWithFrame(CGRectMake(10, 20, 100, 50));
        c.change(view);
        EXPECT_EQ(view->frame(), c.expected) << c.name;
    }
    auto view = UIView::viewWithFrame(CGRectMake(10, 20, 100, 50));
    // The edges are origin plus size, 10 + 100 and 20 + 50; the centres add half the size, 10 + 50
    // and 20 + 25.
    EXPECT_EQ(ViewFrame::right(view), 110);
    EXPECT_EQ(ViewFrame::bottom(view), 70);
    EXPECT_EQ(ViewFrame::bottomRight(view), CGPointMake(110, 70));
    EXPECT_EQ(ViewFrame::bottomLeft(view), CGPointMake(10, 70));
    EXPECT_EQ(ViewFrame::topRight(view), CGPointMake(110, 20));
    EXPECT_EQ(ViewFrame::centerX(view), 60);
    EXPECT_EQ(ViewFrame::centerY(view), 45);
}

// Fitting only shrinks. 200 x 50 in 100 x 100 is halved to 100 x 25, while a 50 x 50 view that
// already fits keeps its size. An empty view stays 0 x 0, so a zero width or height must not end
// up as a divisor that spoils the result.
TEST(UIViewExtension, FitInSizeOfTheDesignCases) {
    auto wide = UIView::viewWithFrame(CGRectMake(0, 0, 200, 50));
    ViewFrame::fitInSize(wide, {100, 100});
    EXPECT_EQ(wide->frame().size, CGSizeMake(100, 25));
    auto square = UIView::viewWithFrame(CGRectMake(0, 0, 50, 50));
    ViewFrame::fitInSize(square, {100, 100});
    EXPECT_EQ(square->frame().size, CGSizeMake(50, 50));
    auto empty = UIView::viewWithFrame(CGRectZero);
    ViewFrame::fitInSize(empty, {100, 100});
    EXPECT_EQ(empty->frame().size, CGSizeMake(0, 0));
}

TEST(UIViewExtension, LayerMethods) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 80, 40));
    UIViewExtension::rounded(view, 6, 2, UIColor::redColor());
    EXPECT_EQ(view->layer()->cornerRadius(), 6);
    EXPECT_EQ(view->layer()->borderWidth(), 2);
    EXPECT_EQ(view->layer()->borderColor(), UIColor::redColor()->CGColor());
    EXPECT_TRUE(view->clipsToBounds());
    // The border helper also sets the corner radius back to 0, so calling it after the rounding
    // one undoes the corners.
    UIViewHBExtension::border(view, 1, UIColor::blueColor());
    EXPECT_EQ(view->layer()->cornerRadius(), 0);
    EXPECT_EQ(view->layer()->borderWidth(), 1);

    // Rounding selected corners works through a shape layer used as mask, not through the corner
    // radius. With radius 10 in an 80 x 40 view, the point (1, 39) would lie outside a rounded
    // bottom-left corner, about 12.7 from its centre (10, 30), so finding it inside proves that
    // corner square.
    UIViewExtension::round(view, 10, UIRectCornerTopLeft | UIRectCornerBottomRight);
    auto mask = std::dynamic_pointer_cast<CAShapeLayer>(view->layer()->mask());
    ASSERT_TRUE(mask);
    EXPECT_EQ(mask->frame(), view->bounds());
    ASSERT_TRUE(mask->path());
    EXPECT_TRUE(mask->path()->containsPoint({1, 39}, false));    // square bottom-left corner
    EXPECT_FALSE(mask->path()->containsPoint({0.5, 0.5}, false));  // rounded top-left corner

    // A layer that clips to its bounds would cut off its own shadow, so the shadow helper turns
    // off the clipping that rounding turned on.
    UIViewExtension::shadow(view, UIColor::blackColor(), 0.5, 4, {0, 2});
    EXPECT_FALSE(view->clipsToBounds());
    EXPECT_EQ(view->layer()->shadowOpacity(), 0.5f);
    EXPECT_EQ(view->layer()->shadowRadius(), 4);
    EXPECT_EQ(view->layer()->shadowOffset(), CGSizeMake(0, 2));
}

TEST(UIViewExtension, ViewControllerAndCurrentVC) {
    // The search starts from the delegate's window, so the test installs a delegate of its own and
    // removes it at the end.
    auto delegate = std::make_shared<NimbravaTest::WindowDelegate>();
    delegate->mainWindow = UIWindow::windowWithScreenBounds();
    UIApplication::sharedApplication()->setDelegate(delegate);

    auto home = NSNew<UIViewController>(), pushed = NSNew<UIViewController>(), other = NSNew<UIViewController>();
    auto navigation = NSAlloc<UINavigationController>();
    navigation->initWithRootViewController(home);
    navigation->pushViewController(pushed, false);
    auto tabs = NSNew<UITabBarController>();
    tabs->setViewControllers({NSNew<UIViewController>(), navigation, other});
    tabs->setSelectedIndex(1);
    delegate->mainWindow->setRootViewController(tabs);
    delegate->mainWindow->makeKeyAndVisible();
    NSRunLoop::mainRunLoop()->runUntilIdle();

    // The answer passes through two containers: the tab controller's selected entry is the
    // navigation controller, whose top page is the pushed one.
    EXPECT_EQ(UIViewExtension::currentVC(), pushed);
    auto label = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    pushed->view()->addSubview(label);
    EXPECT_EQ(UIViewExtension::viewController(label), pushed);
    // A view that is in no controller's hierarchy has no controller to report.
    EXPECT_EQ(UIViewExtension::viewController(UIView::viewWithFrame(CGRectZero)), nullptr);

    // A controller with children answers its last child.
    auto child = NSNew<UIViewController>();
    other->addChildViewController(child);
    tabs->setSelectedIndex(2);
    EXPECT_EQ(UIViewExtension::currentVC(), child);

    // Once the delegate is gone there is no window to start from, and the answer is null instead
    // of the last page.
    delegate->mainWindow->setHidden(true);
    UIApplication::sharedApplication()->setDelegate(nullptr);
    EXPECT_EQ(UIViewExtension::currentVC(), nullptr);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

TEST(UIViewExtension, GradientValuesAreStoredOnAnyView) {
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, 10, 10));
    EXPECT_TRUE(UIViewExtension::colors(view).empty());
    EXPECT_EQ(UIViewExtension::startPoint(view), CGPointZero);
    // The null entry is dropped, so three colours become two and match the two locations. Before
    // this call the values read as empty and zero.
    UIViewExtension::setGradientBackgroundWithColors(view, {UIColor::redColor(), nullptr, UIColor::blueColor()}, {0, 1},
                                                     {0, 0.5}, {1, 0.5});
    EXPECT_EQ(UIViewExtension::colors(view),
              (std::vector<CGColor>{UIColor::redColor()->CGColor(), UIColor::blueColor()->CGColor()}));
    EXPECT_EQ(UIViewExtension::locations(view), (std::vector<CGFloat>{0, 1}));
    EXPECT_EQ(UIViewExtension::startPoint(view), CGPointMake(0, 0.5));
    EXPECT_EQ(UIViewExtension::endPoint(view), CGPointMake(1, 0.5));
}

// Draws a black square at its centre over whatever its layer shows.
class DrawingView : public UIView {
public:
    // The square covers x 45 to 55 and y 15 to 25, which is the middle of a view of 100 x 40.
    void drawRect(CGRect rect) override {
        UIView::drawRect(rect);
        UIColor::blackColor()->setFill();
        UIRectFill(CGRectMake(45, 15, 10, 10));
    }
};

// The snapshot has two pixels per point, so the point (50, 70) is read at pixel (100, 140).
uint32_t wordAtPoint(const std::shared_ptr<CGContext>& bitmap, CGFloat x, CGFloat y) {
    return NimbravaTest::pixelAt(bitmap, size_t(x * 2), size_t(y * 2)).word();
}

// A pixel word holds alpha in its top byte, then red, green and blue. Opaque black is therefore
// 0xff000000.
uint8_t redByte(uint32_t pixel) { return (pixel >> 16) & 0xff; }
uint8_t blueByte(uint32_t pixel) { return pixel & 0xff; }

TEST(UIViewExtension, PlainViewsShowGradientsOnceInstalled) {
    // The hooks must have run before the views are made, since a view's layer is created with the
    // view and its class does not change later.
    NimbravaRunLoadHooks();
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(CGRectMake(0, 0, 100, 100));
    window->setBackgroundColor(UIColor::whiteColor());
    window->makeKeyAndVisible();

    auto plain = UIViewExtension::gradientViewWithColors({UIColor::redColor(), UIColor::blueColor()}, {}, {0, 0.5}, {1, 0.5});
    ASSERT_TRUE(std::dynamic_pointer_cast<CAGradientLayer>(plain->layer()));
    // The factory takes no frame, so each view gets its own before it goes into the window.
    plain->setFrame(CGRectMake(0, 0, 100, 40));
    window->addSubview(plain);
    auto drawing = UIViewExtension::gradientViewWithColors<DrawingView>({UIColor::redColor(), UIColor::blueColor()}, {},
                                                                        {0, 0.5}, {1, 0.5});
    drawing->setFrame(CGRectMake(0, 50, 100, 40));
    window->addSubview(drawing);
    auto bare = UIView::viewWithFrame(CGRectMake(0, 95, 100, 5));  // a gradient layer without colours
    window->addSubview(bare);

    auto bitmap = window->snapshotBitmap();
    // The gradient runs from left to right. At x = 2 of 100 it is about 2 percent of the way, so
    // red is near 250 and blue near 5; the limits of 240 and 15 leave room for rounding.
    EXPECT_GT(redByte(wordAtPoint(bitmap, 2, 20)), 240);
    EXPECT_LT(blueByte(wordAtPoint(bitmap, 2, 20)), 15);
    EXPECT_GT(blueByte(wordAtPoint(bitmap, 98, 20)), 240);
    EXPECT_LT(redByte(wordAtPoint(bitmap, 98, 20)), 15);
    // The view's own drawing goes over its gradient.
    EXPECT_EQ(wordAtPoint(bitmap, 50, 70), 0xff000000u);
    EXPECT_GT(redByte(wordAtPoint(bitmap, 2, 70)), 240);
    // The bare view lets the white window through, so a gradient layer without colours paints
    // nothing.
    EXPECT_EQ(wordAtPoint(bitmap, 50, 97), 0xffffffffu);
    ASSERT_TRUE(window->renderToPNG(NimbravaTest::artifactPath("UIViewExtension-gradients.png")));
    // A window left visible could remain the key window and change what later tests find.
    window->setHidden(true);
    NSRunLoop::mainRunLoop()->runUntilIdle();
}

}  // namespace
