#include "UIKit/UIWindow.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "Foundation/NSRunLoop.h"
#include "UIKit/UIApplication.h"
#include "UIKit/UIEvent.h"
#include "UIKit/UIGestureEnvironment.h"
#include "UIKit/UIScreen.h"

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

bool UIWindow::isKeyWindow() const { return UIApplication::sharedApplication()->_keyWindow.lock().get() == this; }

void UIWindow::makeKeyWindow() { UIApplication::sharedApplication()->setKeyWindow(self<UIWindow>()); }

void UIWindow::makeKeyAndVisible() {
    setHidden(false);
    makeKeyWindow();
    setNeedsLayout();
}

void UIWindow::sendEvent(const std::shared_ptr<UIEvent>& event) {
    if (!event || event->type() != UIEventTypeTouches) return;
    auto keep = self<UIWindow>();
    UIGestureEnvironment::shared().deliverTouches(event);
}

// Coordinates.

CGPoint UIWindow::convertPointToWindow(CGPoint point, const Ptr& window) const {
    CGPoint screen = CATransform3DApplyToPoint(layer()->transformToSuperlayer(), point);
    if (!window) return screen;
    return CATransform3DApplyToPoint(CATransform3DInvert(window->layer()->transformToSuperlayer()), screen);
}

CGPoint UIWindow::convertPointFromWindow(CGPoint point, const Ptr& window) const {
    CGPoint screen = window ? CATransform3DApplyToPoint(window->layer()->transformToSuperlayer(), point) : point;
    return CATransform3DApplyToPoint(CATransform3DInvert(layer()->transformToSuperlayer()), screen);
}

CGRect UIWindow::convertRectToWindow(CGRect rect, const Ptr& window) const {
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

void UIWindow::setNeedsUpdatePass() {
    updatePassRequested = true;
    if (updateObserverInstalled) return;
    updateObserverInstalled = true;
    NSRunLoop::mainRunLoop()->addBeforeWaitingObserver([] {
        if (!updatePassRequested) return;
        updateAllWindows();
    });
}

void UIWindow::updateAllWindows() {
    updatePassRequested = false;
    for (auto& window : UIApplication::sharedApplication()->windows())
        if (!window->isHidden()) window->updatePass();
}

void UIWindow::updatePass() {
    auto keep = self<UIWindow>();
    // Layout may change geometry and so safe areas; a few rounds settle it.
    for (int round = 0; round < 4; ++round) {
        updateSafeAreaInTree();
        layoutIfNeeded();
        if (!layer()->needsLayout()) {
            bool pending = false;
            std::function<void(const CALayer&)> check = [&](const CALayer& l) {
                if (l.needsLayout()) pending = true;
                for (auto& s : l.sublayers())
                    if (!pending) check(*s);
            };
            check(*layer());
            if (!pending) break;
        }
    }
}

// Rendering.

void UIWindow::renderLayerTree(CALayer& layer, CGContextRef context) {
    if (!context) return;
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    // renderInContext draws a layer at its place in its superlayer; undo that place so the layer lands
    // in its own bounds coordinates.
    if (layer.superlayer()) {
        CATransform3D undo = CATransform3DInvert(layer.transformToSuperlayer());
        CGRect b = layer.bounds();
        undo = CATransform3DConcat(undo, CATransform3DMakeTranslation(-b.origin.x, -b.origin.y, 0));
        cairo_matrix_t m;
        cairo_matrix_init(&m, undo.m11, undo.m12, undo.m21, undo.m22, undo.m41, undo.m42);
        cairo_transform(cr, &m);
    }
    layer.renderInContext(context);
    cairo_restore(cr);
}

void UIWindow::renderInContext(CGContextRef context) {
    if (!context) return;
    updatePass();
    renderLayerTree(*layer(), context);
}

std::shared_ptr<CGContext> UIWindow::snapshotBitmap(CGFloat scale) {
    if (scale <= 0) scale = screen()->scale();
    CGSize size = bounds().size;
    size_t w = size_t(std::ceil(size.width * scale)), h = size_t(std::ceil(size.height * scale));
    if (w == 0 || h == 0) return nullptr;
    auto context = CGContext::makeBitmap(w, h, scale);
    renderInContext(context.get());
    return context;
}

bool UIWindow::renderToPNG(const std::string& path, CGFloat scale) {
    auto bitmap = snapshotBitmap(scale);
    if (!bitmap) return false;
    cairo_surface_flush(bitmap->surface());
    return cairo_surface_write_to_png(bitmap->surface(), path.c_str()) == CAIRO_STATUS_SUCCESS;
}
