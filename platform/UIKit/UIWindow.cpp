/*
 * Connects a view tree with the application, the screen and a renderer. Requests for an update set
 * one flag shared by the windows; a run-loop observer sees it and gives each visible window a pass
 * of safe areas, then layout, repeated while layers still ask for it. Drawing runs that same pass
 * first, then goes either through the kept renderer or straight into a caller's context. A change
 * of root controller wraps the swap of views in appearance transitions while the window shows.
 */
#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "Foundation/NSRunLoop.h"
#include "QuartzCore/CARenderer.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIGestureEnvironment.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"

void UIWindow::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setHidden(true);
    UIApplication::sharedApplication()->registerWindow(self<UIWindow>());
}

UIWindow::Ptr UIWindow::windowWithScreenBounds() {
    auto window = NSAlloc<UIWindow>();
    window->initWithFrame(UIScreen::mainScreen()->bounds());
    return window;
}

UIWindow::~UIWindow() = default;

std::shared_ptr<UIScreen> UIWindow::screen() const { return _screen ? _screen : UIScreen::mainScreen(); }

// The application holds the key window weakly, so one that is gone locks to null and matches no
// window.
bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->_keyWindow.lock().get() == this; }

void UIWindow::makeKeyWindow() { UIApplication::sharedApplication()->setKeyWindow(self<UIWindow>()); }

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
    setNeedsLayout();
    // A root that has already appeared gets no second transition, so calling this again on a
    // showing window only unhides, takes the key status and asks for layout. The layout runs
    // between begin and end, so the root's view has its geometry when the appearance ends.
    if (auto root = _rootViewController; root && !root->isAppeared()) {
        UIViewController::ManualAppearance manual;
        root->beginAppearanceTransition(true, false);
        layoutIfNeeded();
        root->endAppearanceTransition();
        UIViewController::updateStatusBarAppearance();
    }
}

void UIWindow::setRootViewController(std::shared_ptr<UIViewController> controller) {
    if (controller == _rootViewController) return;
    // Callbacks of the controllers below may drop the last outside reference to the window; this
    // one holds it until the method returns.
    auto keep = self<UIWindow>();
    UIViewController::ManualAppearance manual;
    // Asks for the new view while the old root is still in place, so whatever making it triggers
    // runs before the window changes.
    if (controller) controller->view();
    // Read once, so each begin below gets its matching end even if a callback hides or shows the
    // window in between.
    bool showing = !isHidden();
    auto old = std::move(_rootViewController);
    _rootViewController = controller;
    if (old) {
        // What the old root presents goes with it (the platform left such views behind in the window).
        old->dismissPresentedChainNow();
        if (showing) old->beginAppearanceTransition(false, false);
        // The old view may have been moved elsewhere since; it is removed only if it still sits
        // directly in this window. viewIfLoaded avoids making a view just to remove it.
        if (auto view = old->viewIfLoaded(); view && view->superview().get() == this) view->removeFromSuperview();
        if (showing) old->endAppearanceTransition();
    }
    if (!controller) return;
    if (showing) controller->beginAppearanceTransition(true, false);
    auto view = controller->view();
    view->setFrame(bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    addSubview(view);
    view->setNeedsLayout();
    if (showing) {
        layoutIfNeeded();
        controller->endAppearanceTransition();
        UIViewController::updateStatusBarAppearance();
    }
}

std::shared_ptr<UIWindowScene> UIWindow::windowScene() const { return UIWindowScene::mainScene(); }

void UIWindow::sendEvent(const std::shared_ptr<UIEvent>& event) {
    if (!event || event->type() != UIEventTypeTouches) return;
    auto keep = self<UIWindow>();
    UIGestureEnvironment::shared().deliverTouches(event);
}

// Coordinates.

CGPoint UIWindow::convertPointToWindow(CGPoint point, const Ptr& window) const {
    // The superlayer's space of a window serves as screen space, the common ground between two
    // windows. For untransformed windows at (10, 20) and (0, 20), the point (5, 5) of the first is
    // (15, 25) on the screen and (15, 5) in the second.
    CGPoint screen = CATransform3DApplyToPoint(layer()->transformToSuperlayer(), point);
    if (!window) return screen;
    return CATransform3DApplyToPoint(CATransform3DInvert(window->layer()->transformToSuperlayer()), screen);
}

CGPoint UIWindow::convertPointFromWindow(CGPoint point, const Ptr& window) const {
    CGPoint screen = window ? CATransform3DApplyToPoint(window->layer()->transformToSuperlayer(), point) : point;
    return CATransform3DApplyToPoint(CATransform3DInvert(layer()->transformToSuperlayer()), screen);
}

CGRect UIWindow::convertRectToWindow(CGRect rect, const Ptr& window) const {
    // Maps two opposite corners and rebuilds the rectangle from them. Under a half turn the second
    // corner lands left of and above the first, giving a negative width and height, which
    // CGRectStandardize makes positive again.
    CGPoint a = convertPointToWindow(rect.origin, window);
    CGPoint b = convertPointToWindow({CGRectGetMaxX(rect), CGRectGetMaxY(rect)}, window);
    return CGRectStandardize(CGRectMake(a.x, a.y, b.x - a.x, b.y - a.y));
}

CGRect UIWindow::convertRectFromWindow(CGRect rect, const Ptr& window) const {
    CGPoint a = convertPointFromWindow(rect.origin, window);
    CGPoint b = convertPointFromWindow({CGRectGetMaxX(rect), CGRectGetMaxY(rect)}, window);
    return CGRectStandardize(CGRectMake(a.x, a.y, b.x - a.x, b.y - a.y));
}

UIEdgeInsets UIWindow::windowSafeAreaInsets() const {
    auto screen = this->screen();
    UIEdgeInsets insets = screen->safeAreaInsets();
    if (!UIApplication::sharedApplication()->isStatusBarHidden())
        insets.top = std::max(insets.top, screen->statusBarHeight());
    // Only where the window reaches into the unsafe edges of the screen.
    CGRect s = screen->bounds(), f = frame();
    auto overlap = [](CGFloat v) { return std::max<CGFloat>(0, v); };
    // Each inset shrinks by the gap between the window's edge and the screen's, and never goes
    // below zero. With a top inset of 20, a window starting 5 points down gets 15, and one
    // starting 100 points down gets 0.
    return {overlap(insets.top - (CGRectGetMinY(f) - CGRectGetMinY(s))),
            overlap(insets.left - (CGRectGetMinX(f) - CGRectGetMinX(s))),
            overlap(insets.bottom - (CGRectGetMaxY(s) - CGRectGetMaxY(f))),
            overlap(insets.right - (CGRectGetMaxX(s) - CGRectGetMaxX(f)))};
}

// The update pass.

namespace {
bool updatePassRequested = false;
bool updateObserverInstalled = false;
}  // namespace

bool UIWindow::isUpdatePassRequested() { return updatePassRequested; }

void UIWindow::setNeedsUpdatePass() {
    updatePassRequested = true;
    // The observer is added once and stays; later requests only set the flag, which the observer
    // checks each time before the loop waits.
    if (updateObserverInstalled) return;
    updateObserverInstalled = true;
    NSRunLoop::mainRunLoop()->addBeforeWaitingObserver([] {
        if (!updatePassRequested) return;
        updateAllWindows();
    });
}

void UIWindow::updateAllWindows() {
    // Cleared before the windows are visited, so a request made during their layout stays set for
    // a later pass instead of being wiped at the end.
    updatePassRequested = false;
    for (auto& window : UIApplication::sharedApplication()->windows())
        if (!window->isHidden()) window->updatePass();
}

namespace {
// Searches depth first and stops at the first layer that still wants layout.
bool anyNeedsLayout(const CALayer& layer) {
    if (layer.needsLayout()) return true;
    for (auto& sub : layer.sublayers())
        if (anyNeedsLayout(*sub)) return true;
    return false;
}
}  // namespace

void UIWindow::updatePass() {
    auto keep = self<UIWindow>();
    // Layout may change geometry and so safe areas; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        updateSafeAreaInTree();
        layoutIfNeeded();
        // Ends early once the tree is settled. The limit of four rounds keeps layouts that
        // invalidate each other from looping forever; what is left then waits.
        if (!anyNeedsLayout(*layer())) break;
    }
}

// Rendering.

const std::shared_ptr<CARenderer>& UIWindow::renderer() {
    CGSize size = bounds().size;
    CGFloat scale = screen()->scale();
    // The layer is attached once, when the renderer is made; later calls only follow a changed
    // size or scale, so the renderer itself is kept from frame to frame.
    if (!_renderer) {
        _renderer = CARenderer::rendererWithSize(size, scale);
        _renderer->setLayer(layer());
    } else if (!(_renderer->size() == size) || _renderer->scale() != scale) {
        _renderer->setSize(size, scale);
    }
    return _renderer;
}

void UIWindow::render() {
    auto keep = self<UIWindow>();
    updatePass();
    renderer()->render();
}

void UIWindow::renderInContext(CGContextRef context) {
    if (!context) return;
    updatePass();
    layer()->renderInContext(context);
}

std::shared_ptr<CGContext> UIWindow::snapshotBitmap(CGFloat scale) {
    if (scale <= 0) scale = screen()->scale();
    CGSize size = bounds().size;
    // Rounded up so that a partly covered last pixel is kept: 375 points at scale 0.5 are 187.5,
    // so 188 pixels. An empty window yields null, which snapshotImage and renderToPNG pass on as
    // failure.
    size_t w = size_t(std::ceil(size.width * scale)), h = size_t(std::ceil(size.height * scale));
    if (w == 0 || h == 0) return nullptr;
    auto bitmap = CGContext::makeBitmap(w, h, scale);
    if (scale == screen()->scale()) {
        // The renderer's picture, copied.
        render();
        cairo_t* cr = cairo_create(bitmap->surface());
        cairo_set_source_surface(cr, renderer()->surface(), 0, 0);
        // SOURCE replaces the bitmap's pixels, alpha included, so transparent parts of the window
        // are copied as they are rather than blended.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_mark_dirty(bitmap->surface());
    } else {
        // At another scale the renderer's pixels do not fit, so the layers are drawn anew instead
        // of resampling its picture.
        renderInContext(bitmap.get());
    }
    return bitmap;
}

std::shared_ptr<UIImage> UIWindow::snapshotImage(CGFloat scale) {
    auto bitmap = snapshotBitmap(scale);
    if (!bitmap) return nullptr;
    return UIImage::imageWithCGImage(CGBitmapContextCreateImage(bitmap.get()), bitmap->scale());
}

bool UIWindow::renderToPNG(const std::string& path, CGFloat scale) {
    // At the screen's scale the renderer writes its own picture, without the bitmap copy that the
    // other scales need.
    if (scale <= 0 || scale == screen()->scale()) {
        render();
        return renderer()->writeToPNG(path);
    }
    auto bitmap = snapshotBitmap(scale);
    if (!bitmap) return false;
    cairo_surface_flush(bitmap->surface());
    return cairo_surface_write_to_png(bitmap->surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
