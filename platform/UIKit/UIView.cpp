#include "UIKit/UIView.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>

#include "CoreGraphics/CGBitmapContext.h"
#include "QuartzCore/CAGradientLayer.h"
#include "QuartzCore/CATreeWalk.h"

#include "UIKit/NSLayoutEngine.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIGraphics.h"
#include "UIKit/UIMotionEffect.h"
#include "UIKit/UIScreen.h"
#include "UIKit/UIViewController.h"
#include "UIKit/UIWindow.h"

UIView::UIView() = default;
UIView::~UIView() = default;

UIView::Ptr UIView::viewWithFrame(CGRect frame) {
    auto view = NSAlloc<UIView>();
    view->initWithFrame(frame);
    return view;
}

void UIView::initWithFrame(CGRect frame) {
    const auto& own = layer();
    // A view made inside an animation block starts where it is put.
    performWithoutAnimation([&] {
        own->setFrame(frame);
        own->setContentsScale(UIScreen::mainScreen()->scale());
    });
    // Drawn when first shown (views that draw nothing keep no store).
    own->setNeedsDisplay();
    own->setNeedsLayout();
}

namespace {
UIView::BaseLayerClassHook& baseLayerClassHook() {
    static UIView::BaseLayerClassHook hook;
    return hook;
}
}  // namespace

void UIView::setBaseLayerClassHook(BaseLayerClassHook hook) { baseLayerClassHook() = std::move(hook); }

CALayer::Ptr UIView::layerClass() const {
    if (const auto& hook = baseLayerClassHook())
        if (auto layer = hook()) return layer;
    return CALayer::layer();
}

const CALayer::Ptr& UIView::layer() const {
    // Read on nearly every call of the view: the making stays out of line, so the read inlines here.
    if (!_layer) [[unlikely]]
        [this]() [[gnu::noinline, gnu::cold]] {
            _layer = layerClass();
            if (!_layer) _layer = CALayer::layer();
            auto self = std::const_pointer_cast<UIView>(std::static_pointer_cast<const UIView>(shared_from_this()));
            _layer->setDelegate(std::static_pointer_cast<CALayerDelegate>(self));
        }();
    return _layer;
}

// Geometry.

CGRect UIView::frame() const { return layer()->frame(); }

void UIView::setFrame(CGRect frame) {
    CGSize old = layer()->bounds().size;
    layer()->setFrame(frame);
    if (!(old == layer()->bounds().size)) boundsSizeChanged(old);
}

CGRect UIView::bounds() const { return layer()->bounds(); }

void UIView::setBounds(CGRect bounds) {
    CGSize old = layer()->bounds().size;
    layer()->setBounds(CGRectStandardize(bounds));
    if (!(old == layer()->bounds().size)) boundsSizeChanged(old);
}

CGPoint UIView::center() const { return layer()->position(); }
void UIView::setCenter(CGPoint center) { layer()->setPosition(center); }

CGAffineTransform UIView::transform() const { return layer()->affineTransform(); }
void UIView::setTransform(CGAffineTransform transform) { layer()->setAffineTransform(transform); }

void UIView::boundsSizeChanged(CGSize oldSize) {
    if (_autoresizesSubviews) resizeSubviewsWithOldSize(oldSize);
    setNeedsLayout();
    boundsSizeDidChange(oldSize);
}

void UIView::resizeSubviewsWithOldSize(CGSize oldSize) {
    CGSize newSize = bounds().size;
    for (auto& view : std::vector<Ptr>(_subviews)) view->autoresizeInSuperviewWithOldSize(oldSize, newSize);
}

namespace {
// The platform's rule for one axis: the change of the superview's length is shared among the flexible
// parts (leading margin, length, trailing margin) in proportion to their lengths, or evenly when those
// lengths give no proportion.
void autoresizeAxis(CGFloat& origin, CGFloat& length, CGFloat oldSuper, CGFloat newSuper, bool flexibleLeading,
                    bool flexibleLength, bool flexibleTrailing) {
    CGFloat delta = newSuper - oldSuper;
    int count = int(flexibleLeading) + int(flexibleLength) + int(flexibleTrailing);
    if (delta == 0 || count == 0) return;
    CGFloat leading = origin, trailing = oldSuper - origin - length;
    CGFloat parts[3] = {flexibleLeading ? leading : 0, flexibleLength ? length : 0, flexibleTrailing ? trailing : 0};
    bool proportional = parts[0] >= 0 && parts[1] >= 0 && parts[2] >= 0 && parts[0] + parts[1] + parts[2] > 0;
    CGFloat total = parts[0] + parts[1] + parts[2];
    auto share = [&](bool flexible, CGFloat part) {
        if (!flexible) return 0.0;
        return proportional ? delta * part / total : delta / count;
    };
    origin += share(flexibleLeading, parts[0]);
    length = std::max<CGFloat>(0, length + share(flexibleLength, parts[1]));
}
}  // namespace

void UIView::autoresizeInSuperviewWithOldSize(CGSize oldSize, CGSize newSize) {
    if (_autoresizingMask == UIViewAutoresizingNone) return;
    CGRect f = frame();
    autoresizeAxis(f.origin.x, f.size.width, oldSize.width, newSize.width,
                   _autoresizingMask & UIViewAutoresizingFlexibleLeftMargin,
                   _autoresizingMask & UIViewAutoresizingFlexibleWidth,
                   _autoresizingMask & UIViewAutoresizingFlexibleRightMargin);
    autoresizeAxis(f.origin.y, f.size.height, oldSize.height, newSize.height,
                   _autoresizingMask & UIViewAutoresizingFlexibleTopMargin,
                   _autoresizingMask & UIViewAutoresizingFlexibleHeight,
                   _autoresizingMask & UIViewAutoresizingFlexibleBottomMargin);
    setFrame(f);
}

// Hierarchy.

std::shared_ptr<UIWindow> UIView::window() const {
    // Asked on every layout mark: climbed by plain pointers (nothing is let go on the way), and only a window
    // found is handed out shared.
    const UIView* top = this;
    while (const UIView* super = top->superviewIfAlive()) top = super;
    if (!top->_isWindow) return nullptr;
    return std::static_pointer_cast<UIWindow>(std::const_pointer_cast<NSObject>(top->shared_from_this()));
}

bool UIView::isDescendantOfView(const Ptr& view) const {
    if (!view) return false;
    for (const UIView* v = this; v; v = v->superviewIfAlive())
        if (v == view.get()) return true;
    return false;
}

void UIView::addSubview(const Ptr& view) {
    if (!view) return;
    NSInteger end = NSInteger(_subviews.size());
    if (view->superviewIfAlive() == this) --end;
    insertSubview(view, end);
}

void UIView::insertSubview(const Ptr& view, NSInteger index) {
    // A view is never inside itself (the platform raises).
    if (!view || isDescendantOfView(view)) return;
    if (view->superviewIfAlive() == this) {
        _subviews.erase(std::find(_subviews.begin(), _subviews.end(), view));
        index = std::clamp<NSInteger>(index, 0, NSInteger(_subviews.size()));
        _subviews.insert(_subviews.begin() + index, view);
        placeLayer(view, index);
        return;
    }
    view->moveToSuperview(self<UIView>(), index);
}

void UIView::insertSubviewBelow(const Ptr& view, const Ptr& sibling) {
    if (!view) return;
    if (view->superview().get() == this && view != sibling) {
        _subviews.erase(std::find(_subviews.begin(), _subviews.end(), view));
        auto it = std::find(_subviews.begin(), _subviews.end(), sibling);
        NSInteger index = it == _subviews.end() ? 0 : NSInteger(it - _subviews.begin());
        _subviews.insert(_subviews.begin() + index, view);
        placeLayer(view, index);
        return;
    }
    auto it = std::find(_subviews.begin(), _subviews.end(), sibling);
    insertSubview(view, it == _subviews.end() ? 0 : NSInteger(it - _subviews.begin()));
}

void UIView::insertSubviewAbove(const Ptr& view, const Ptr& sibling) {
    if (!view) return;
    if (view->superview().get() == this && view != sibling) {
        _subviews.erase(std::find(_subviews.begin(), _subviews.end(), view));
        auto it = std::find(_subviews.begin(), _subviews.end(), sibling);
        NSInteger index = it == _subviews.end() ? NSInteger(_subviews.size()) : NSInteger(it - _subviews.begin()) + 1;
        _subviews.insert(_subviews.begin() + index, view);
        placeLayer(view, index);
        return;
    }
    auto it = std::find(_subviews.begin(), _subviews.end(), sibling);
    insertSubview(view, it == _subviews.end() ? NSInteger(_subviews.size()) : NSInteger(it - _subviews.begin()) + 1);
}

void UIView::removeFromSuperview() {
    if (!superview()) return;
    moveToSuperview(nullptr, 0);
}

void UIView::bringSubviewToFront(const Ptr& view) {
    auto it = std::find(_subviews.begin(), _subviews.end(), view);
    if (it == _subviews.end()) return;
    // Already in front: moving it again would ask for this view's layout, so a layoutSubviews that keeps a
    // view in front would run again every frame.
    const auto& layers = layer()->sublayers();
    if (*it == _subviews.back() && !layers.empty() && layers.back() == view->layer()) return;
    _subviews.erase(it);
    _subviews.push_back(view);
    placeLayer(view, NSInteger(_subviews.size()) - 1);
}

void UIView::sendSubviewToBack(const Ptr& view) {
    auto it = std::find(_subviews.begin(), _subviews.end(), view);
    if (it == _subviews.end()) return;
    _subviews.erase(it);
    _subviews.insert(_subviews.begin(), view);
    placeLayer(view, 0);
}

void UIView::exchangeSubviewAtIndex(NSInteger index1, NSInteger index2) {
    NSInteger count = NSInteger(_subviews.size());
    if (index1 < 0 || index2 < 0 || index1 >= count || index2 >= count || index1 == index2) return;
    std::swap(_subviews[size_t(index1)], _subviews[size_t(index2)]);
    // Placing the later one first keeps the neighbour each placement relies on in its place.
    NSInteger low = std::min(index1, index2), high = std::max(index1, index2);
    placeLayer(_subviews[size_t(high)], high);
    placeLayer(_subviews[size_t(low)], low);
}

void UIView::placeLayer(const Ptr& view, NSInteger index) {
    // Below the layer of the next subview, so layers that are not views' keep their places.
    const auto& own = layer();
    for (size_t next = size_t(index) + 1; next < _subviews.size(); ++next) {
        const auto& nextLayer = _subviews[next]->layer();
        if (nextLayer->superlayer() == own) {
            own->insertSublayerBelow(view->layer(), nextLayer);
            return;
        }
    }
    own->addSublayer(view->layer());
}

void UIView::moveToSuperview(const Ptr& newSuperview, NSInteger index) {
    Ptr self = this->self<UIView>();  // the old superview may hold the last reference
    Ptr old = superview();
    auto oldWindow = window();
    auto newWindow = newSuperview ? newSuperview->window() : nullptr;
    bool windowChanges = oldWindow != newWindow;
    const Inherited before = inherited();

    if (old) old->willRemoveSubview(self);
    willMoveToSuperview(newSuperview);
    if (windowChanges) {
        if (auto responder = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
            responder && responder->isDescendantOfView(self))
            responder->resignFirstResponder();
        notifyWillMoveToWindow(newWindow);
    }

    if (old) {
        removeConstraintsCrossingFrom(old);
        old->_subviews.erase(std::find(old->_subviews.begin(), old->_subviews.end(), self));
        old->setNeedsLayout();
    }
    _superview = newSuperview;
    _superviewPointer = newSuperview.get();
    if (newSuperview) {
        index = std::clamp<NSInteger>(index, 0, NSInteger(newSuperview->_subviews.size()));
        if (newSuperview->_subviews.empty()) newSuperview->_subviews.reserve(4);  // mostly a few, not grown from one
        newSuperview->_subviews.insert(newSuperview->_subviews.begin() + index, self);
        newSuperview->placeLayer(self, index);
    } else {
        layer()->removeFromSuperlayer();
    }

    if (windowChanges) notifyDidMoveToWindow();
    didMoveToSuperview();
    if (newSuperview) {
        newSuperview->didAddSubview(self);
        newSuperview->setNeedsLayout();
    }
    // The same holder and mode give the same colour: most moves change neither.
    const Inherited after = inherited();
    if ((after.tint != before.tint || after.mode != before.mode) &&
        !resolvedTint(before.tint, before.mode)->isEqual(resolvedTint(after.tint, after.mode)))
        tintColorDidChangeInTree(true, true);
    if (after.style != before.style) traitsChangedInTree(before.style);
    setNeedsLayout();
}

void UIView::notifyWillMoveToWindow(const std::shared_ptr<UIWindow>& window) {
    if (auto controller = _viewController.lock()) controller->viewWillMoveToWindow(window);
    willMoveToWindow(window);
    CAChildSnapshot<UIView> subviews(_subviews);
    for (size_t i = 0; i < subviews.size(); ++i) subviews[i]->notifyWillMoveToWindow(window);
}

void UIView::notifyDidMoveToWindow() {
    didMoveToWindow();
    {
        CAChildSnapshot<UIView> subviews(_subviews);
        for (size_t i = 0; i < subviews.size(); ++i) subviews[i]->notifyDidMoveToWindow();
    }
    if (auto controller = _viewController.lock()) controller->viewDidMoveToWindow();
}

UIView::Ptr UIView::viewWithTag(NSInteger tag) {
    if (_tag == tag) return self<UIView>();
    for (auto& view : _subviews)
        if (auto found = view->viewWithTag(tag)) return found;
    return nullptr;
}

UIResponder::Ptr UIView::nextResponder() const {
    if (auto controller = _viewController.lock()) return controller;
    return superview();
}

bool UIView::canBecomeFirstResponderNow() const { return window() != nullptr; }

bool UIView::endEditing(bool force) {
    auto responder = std::dynamic_pointer_cast<UIView>(UIResponder::currentFirstResponder());
    if (!responder || !responder->isDescendantOfView(self<UIView>())) return true;
    if (!responder->canResignFirstResponder() && !force) return false;
    responder->resignFirstResponderWithoutAsking();
    if (force && responder->isFirstResponder()) responder->UIResponder::resignFirstResponder();
    return !responder->isFirstResponder();
}

// Appearance.

CGFloat UIView::alpha() const { return layer()->opacity(); }
void UIView::setAlpha(CGFloat alpha) { layer()->setOpacity(float(std::clamp<CGFloat>(alpha, 0, 1))); }
bool UIView::isHidden() const { return layer()->isHidden(); }
void UIView::setHidden(bool hidden) { layer()->setHidden(hidden); }
bool UIView::clipsToBounds() const { return layer()->masksToBounds(); }
void UIView::setClipsToBounds(bool clips) { layer()->setMasksToBounds(clips); }

void UIView::setBackgroundColor(UIColor::Ptr color) {
    _backgroundColor = std::move(color);
    updateBackgroundColorOfLayer();
}

void UIView::updateBackgroundColorOfLayer() {
    if (!_backgroundColor)
        layer()->setBackgroundColor(std::nullopt);
    else if (_backgroundColor->isDynamic())
        layer()->setBackgroundColor(_backgroundColor->resolvedColorWithTraitCollection(traitCollection())->CGColor());
    else
        layer()->setBackgroundColor(_backgroundColor->CGColor());
}

// Traits.

// The screen of a tree whose top is the given view: its window's (no reference taken: asked on every move
// and every drawing).
const UIScreen& UIView::screenOf(const UIView& top) {
    static const UIScreen* const main = UIScreen::mainScreen().get();
    auto window = top._isWindow ? static_cast<const UIWindow*>(&top) : nullptr;
    return window && window->_screen ? *window->_screen : *main;
}

// The style the view or one above it overrides, else its screen's, and that screen: one walk up.
std::pair<UIUserInterfaceStyle, const UIScreen*> UIView::styleAndScreen() const {
    UIUserInterfaceStyle style = UIUserInterfaceStyleUnspecified;
    const UIView* top = this;
    for (const UIView* v = this; v; v = v->superviewIfAlive()) {
        if (style == UIUserInterfaceStyleUnspecified) style = v->_overrideUserInterfaceStyle;
        top = v;
    }
    const UIScreen& screen = screenOf(*top);
    return {style == UIUserInterfaceStyleUnspecified ? screen.userInterfaceStyle() : style, &screen};
}

UIUserInterfaceStyle UIView::effectiveUserInterfaceStyle() const { return styleAndScreen().first; }

UIView::Inherited UIView::inherited() const {
    Inherited found;
    const UIView* top = this;
    for (const UIView* v = this; v; v = v->superviewIfAlive()) {
        if (!found.tint && v->_tintColor) found.tint = v->_tintColor;
        if (found.mode == UIViewTintAdjustmentModeAutomatic) found.mode = v->_tintAdjustmentMode;
        if (found.style == UIUserInterfaceStyleUnspecified) found.style = v->_overrideUserInterfaceStyle;
        top = v;
    }
    if (found.mode == UIViewTintAdjustmentModeAutomatic) found.mode = UIViewTintAdjustmentModeNormal;
    if (found.style == UIUserInterfaceStyleUnspecified)
        found.style = screenOf(*top).userInterfaceStyle();
    return found;
}

UITraitCollection::Ptr UIView::traitsWithStyle(UIUserInterfaceStyle style) const {
    return styleAndScreen().second->traitCollectionWithStyle(style);
}

UITraitCollection::Ptr UIView::traitCollection() const {
    const auto [style, screen] = styleAndScreen();
    return screen->traitCollectionWithStyle(style);
}

void UIView::setOverrideUserInterfaceStyle(UIUserInterfaceStyle style) {
    if (style == _overrideUserInterfaceStyle) return;
    auto previous = effectiveUserInterfaceStyle();
    _overrideUserInterfaceStyle = style;
    traitsChangedInTree(previous);
}

void UIView::traitsChangedInTree(UIUserInterfaceStyle previousStyle) {
    if (effectiveUserInterfaceStyle() == previousStyle) return;  // nor below: they inherit from here
    updateBackgroundColorOfLayer();
    setNeedsDisplay();
    traitCollectionDidChange(traitsWithStyle(previousStyle));
    for (auto& view : std::vector<Ptr>(_subviews))
        view->traitsChangedInTree(view->_overrideUserInterfaceStyle != UIUserInterfaceStyleUnspecified
                                      ? view->_overrideUserInterfaceStyle
                                      : previousStyle);
}

void UIView::setContentMode(UIViewContentMode mode) {
    _contentMode = mode;
    static const char* const gravity[] = {
        kCAGravityResize,      kCAGravityResizeAspect, kCAGravityResizeAspectFill, kCAGravityResize,
        kCAGravityCenter,      kCAGravityTop,          kCAGravityBottom,           kCAGravityLeft,
        kCAGravityRight,       kCAGravityTopLeft,      kCAGravityTopRight,         kCAGravityBottomLeft,
        kCAGravityBottomRight,
    };
    if (mode >= 0 && mode <= UIViewContentModeBottomRight) layer()->setContentsGravity(gravity[mode]);
    layer()->setNeedsDisplayOnBoundsChange(mode == UIViewContentModeRedraw);
}

// Tint.

namespace {
const UIColor::Ptr& systemTintColor() {
    static const auto color = UIColor::colorWithRed(0, 122.0 / 255, 1, 1);
    return color;
}

UIColor::Ptr dimmedColor(const UIColor::Ptr& color) {
    // Desaturated to the colour's own lightness, alpha kept.
    auto c = color->CGColor();
    return UIColor::colorWithWhite(0.299 * c.red + 0.587 * c.green + 0.114 * c.blue, c.alpha);
}
}  // namespace

UIColor::Ptr UIView::resolvedTint(const UIColor::Ptr& color, UIViewTintAdjustmentMode mode) {
    const UIColor::Ptr& own = color ? color : systemTintColor();
    return mode == UIViewTintAdjustmentModeDimmed ? dimmedColor(own) : own;
}

UIColor::Ptr UIView::tintColor() const {
    const UIColor::Ptr* color = nullptr;
    for (const UIView* v = this; v && !color; v = v->superviewIfAlive())
        if (v->_tintColor) color = &v->_tintColor;
    static const UIColor::Ptr none;
    return resolvedTint(color ? *color : none, tintAdjustmentMode());
}

void UIView::setTintColor(UIColor::Ptr color) {
    if (color == _tintColor) return;
    auto old = tintColor();
    _tintColor = std::move(color);
    if (!old->isEqual(tintColor())) tintColorDidChangeInTree(true, false);
}

UIViewTintAdjustmentMode UIView::tintAdjustmentMode() const {
    for (const UIView* v = this; v; v = v->superviewIfAlive())
        if (v->_tintAdjustmentMode != UIViewTintAdjustmentModeAutomatic) return v->_tintAdjustmentMode;
    return UIViewTintAdjustmentModeNormal;
}

void UIView::setTintAdjustmentMode(UIViewTintAdjustmentMode mode) {
    if (mode == _tintAdjustmentMode) return;
    auto old = tintAdjustmentMode();
    _tintAdjustmentMode = mode;
    if (old != tintAdjustmentMode()) tintColorDidChangeInTree(false, true);
}

void UIView::tintColorDidChangeInTree(bool colour, bool mode) {
    tintColorDidChange();
    // A descendant with its own colour sees no colour change, one with its own mode no mode change.
    for (auto& view : std::vector<Ptr>(_subviews)) {
        bool c = colour && !view->_tintColor;
        bool m = mode && view->_tintAdjustmentMode == UIViewTintAdjustmentModeAutomatic;
        if (c || m) view->tintColorDidChangeInTree(c, m);
    }
}

// Layout.

void UIView::scheduleUpdate() const {
    // One pass asked for already serves every view: no window to find then.
    if (!UIWindow::isUpdatePassRequested() && window()) UIWindow::setNeedsUpdatePass();
}

void UIView::setNeedsLayout() {
    layer()->setNeedsLayout();
    scheduleUpdate();
}

void UIView::layoutIfNeeded() {
    // A view placed by constraints is placed by its root's pass.
    if (!NSLayoutEngine::isRoot(*this))
        if (auto root = NSLayoutEngine::rootFor(self<UIView>())) root->layer()->layoutIfNeeded();
    layer()->layoutIfNeeded();
}

void UIView::layoutSublayersOfLayer(CALayer& layer) {
    if (&layer != _layer.get()) return;
    auto keep = self<UIView>();
    auto controller = _viewController.lock();
    if (controller) controller->viewWillLayoutSubviews();
    traitCollection()->performAsCurrentTraitCollection([&] {
        if (NSLayoutEngine::isRoot(*this)) NSLayoutEngine::layoutSubtree(*this);
        layoutSubviews();
    });
    if (controller) controller->viewDidLayoutSubviews();
}

CGSize UIView::sizeThatFits(CGSize) const { return bounds().size; }

void UIView::sizeToFit() {
    CGSize size = sizeThatFits(bounds().size);
    CGRect f = frame();
    setFrame({f.origin, size});
}

CGSize UIView::intrinsicContentSize() const { return {UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric}; }

void UIView::invalidateIntrinsicContentSize() {
    if (auto super = superview()) super->setNeedsLayout();
    if (!NSLayoutEngine::isRoot(*this))
        if (auto root = NSLayoutEngine::rootFor(self<UIView>())) root->setNeedsLayout();
}

namespace {
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
// GCC's bound member functions: the address of the final overrider of drawRect (or layoutSubviews),
// compared with the base's.
using DrawRectFunction = void (*)(UIView*, CGRect);
DrawRectFunction drawRectOf(UIView& view) { return (DrawRectFunction)(view.*(&UIView::drawRect)); }
using LayoutFunction = void (*)(UIView*);
LayoutFunction layoutSubviewsOf(UIView& view) { return (LayoutFunction)(view.*(&UIView::layoutSubviews)); }
#pragma GCC diagnostic pop
#endif
}  // namespace

namespace {
CATransform3D conversion(const UIView& a, const UIView* b);
CGRect mapRect(CGRect r, const CATransform3D& t);

bool isTranslation(const CATransform3D& t) {
    return t.m11 == 1 && t.m12 == 0 && t.m13 == 0 && t.m14 == 0 && t.m21 == 0 && t.m22 == 1 && t.m23 == 0 &&
           t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1 && t.m34 == 0 && t.m44 == 1;
}

// mapRect's result for a translation, by the same sums.
CGRect translatedRect(CGRect r, const CATransform3D& t) {
    r = CGRectStandardize(r);
    CGFloat x0 = r.origin.x + t.m41, y0 = r.origin.y + t.m42;
    CGFloat x1 = (r.origin.x + r.size.width) + t.m41, y1 = (r.origin.y + r.size.height) + t.m42;
    return CGRectMake(x0, y0, x1 - x0, y1 - y0);
}

// A sublayer's map to the root from its superlayer's: for the usual untransformed layer under a
// translation, the same sums as the full product, without it.
CATransform3D childToRoot(const CALayer& child, const CALayer& parent, const CATransform3D& parentToRoot) {
    if (!isTranslation(parentToRoot) || !CATransform3DIsIdentity(child.transform()) ||
        !CATransform3DIsIdentity(parent.sublayerTransform()))
        return CATransform3DConcat(child.transformToSuperlayer(), parentToRoot);
    CGRect b = child.bounds();
    CGPoint a = child.anchorPoint(), p = child.position();
    CATransform3D t = parentToRoot;
    t.m41 = (p.x - (b.origin.x + a.x * b.size.width)) + parentToRoot.m41;
    t.m42 = (p.y - (b.origin.y + a.y * b.size.height)) + parentToRoot.m42;
    t.m43 = child.zPosition() + parentToRoot.m43;
    return t;
}

// The insets of a view at `mine` (its bounds in the window) from the safe rect it lies in.
// Every view of a window asks this on each update pass: each rectangle is standardized once, not per edge.
UIEdgeInsets insetsWithin(CGRect mine, CGRect safe) {
    auto clampTo = [](CGFloat v, CGFloat limit) { return std::clamp<CGFloat>(v, 0, std::max<CGFloat>(0, limit)); };
    const CGRect m = CGRectStandardize(mine), s = CGRectStandardize(safe);
    return {clampTo(s.origin.y - m.origin.y, mine.size.height), clampTo(s.origin.x - m.origin.x, mine.size.width),
            clampTo((m.origin.y + m.size.height) - (s.origin.y + s.size.height), mine.size.height),
            clampTo((m.origin.x + m.size.width) - (s.origin.x + s.size.width), mine.size.width)};
}
}  // namespace

UIEdgeInsets UIView::safeAreaInsets() const {
    auto window = this->window();
    if (!window) return UIEdgeInsetsZero;
    UIEdgeInsets windowInsets = window->windowSafeAreaInsets();
    if (window.get() == this) return windowInsets;
    CGRect safe = UIEdgeInsetsInsetRect(window->bounds(), windowInsets);
    // Controllers' views narrow it for themselves and their subtrees (bars of containers, additional insets).
    std::vector<const UIView*> chain;
    for (const UIView* v = this; v && v != window.get(); v = v->superviewIfAlive()) chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto controller = (*it)->_viewController.lock()) controller->narrowSafeArea(safe);
    return insetsWithin(convertRectToView(bounds(), nullptr), safe);
}

CGRect UIView::safeAreaFrame() const { return UIEdgeInsetsInsetRect(bounds(), safeAreaInsets()); }

namespace {
// Whether the layer of a view that draws nothing keeps no store (a gradient layer with colours draws it).
bool keepsNoStore(CALayer& layer) {
    auto* gradient = dynamic_cast<CAGradientLayer*>(&layer);
    return !gradient || gradient->colors().empty();
}
}  // namespace

void UIView::updateSafeAreaInTree() {
    // The window's insets and the safe rect narrowed by the controllers above are worked out once here and
    // handed down, rather than found again from the window for every view of the tree.
    auto window = this->window();
    UIEdgeInsets windowInsets = window ? window->windowSafeAreaInsets() : UIEdgeInsetsZero;
    CGRect safe = CGRectZero;
    if (window) {
        safe = UIEdgeInsetsInsetRect(window->bounds(), windowInsets);
        std::vector<const UIView*> chain;
        for (const UIView* v = superviewIfAlive(); v && v != window.get(); v = v->superviewIfAlive())
            chain.push_back(v);
        for (auto it = chain.rbegin(); it != chain.rend(); ++it)
            if (auto controller = (*it)->_viewController.lock()) controller->narrowSafeArea(safe);
    }
    updateSafeAreaInTree(window.get(), windowInsets, safe, window ? conversion(*this, nullptr) : CATransform3DIdentity);
}

void UIView::updateSafeAreaInTree(const UIView* window, UIEdgeInsets windowInsets, CGRect safe, const CATransform3D& toRoot) {
    // A store made before the view was known to draw nothing is dropped by displaying again. Only a store
    // the layer holds counts (a gradient, shape or text layer says it draws whether or not it has one: with
    // every view's layer a gradient, each pass redrew every view and the window recomposed all of itself).
    if (_ownDrawing == OwnDrawing::None && layer()->CALayer::drawsContent() && keepsNoStore(*layer()))
        layer()->setNeedsDisplay();
    UIEdgeInsets insets = UIEdgeInsetsZero;
    if (window == this) {
        insets = windowInsets;
    } else if (window) {
        if (auto controller = _viewController.lock()) controller->narrowSafeArea(safe);
        insets = insetsWithin(isTranslation(toRoot) ? translatedRect(bounds(), toRoot) : mapRect(bounds(), toRoot), safe);
    }
    if (!(insets == _lastSafeAreaInsets)) {
        _lastSafeAreaInsets = insets;
        safeAreaInsetsDidChange();
        // Layout reads the insets only through the safe-area guide, a controller or a layoutSubviews of the
        // view's own: a view with none of them (most views of a page past the safe area) lays out the
        // same, and asks for no second round.
        bool readByLayout = _safeAreaGuide || !_viewController.expired();
#if defined(__GNUC__) && !defined(__clang__)
        static const auto base = layoutSubviewsOf(*UIView::viewWithFrame(CGRectZero));
        readByLayout = readByLayout || layoutSubviewsOf(*this) != base;
#else
        readByLayout = true;
#endif
        if (readByLayout) {
            layer()->setNeedsLayout();
            // Constraints to the safe area are solved by the view that places this one.
            if (!NSLayoutEngine::isRoot(*this))
                if (auto root = NSLayoutEngine::rootFor(self<UIView>())) root->layer()->setNeedsLayout();
        }
    }
    // A view moved elsewhere by a hook above finds its own window again. The map to the root goes down
    // with the walk (a view whose layer hangs elsewhere finds its own), so each view costs one product.
    CAChildSnapshot<UIView> subviews(_subviews);
    for (size_t i = 0; i < subviews.size(); ++i)
        if (UIView* view = subviews[i]; view->superviewIfAlive() != this)
            view->updateSafeAreaInTree();
        else if (!window)
            view->updateSafeAreaInTree(window, windowInsets, safe, CATransform3DIdentity);
        else if (view->layer()->superlayer() == layer())
            view->updateSafeAreaInTree(window, windowInsets, safe, childToRoot(*view->layer(), *layer(), toRoot));
        else
            view->updateSafeAreaInTree(window, windowInsets, safe, conversion(*view, nullptr));
}

UIEdgeInsets UIView::layoutMargins() const {
    if (!_preservesSuperviewLayoutMargins) return _layoutMargins;
    auto super = superview();
    if (!super) return _layoutMargins;
    // Where the view reaches into the superview's margins, it keeps at least what is left of them.
    UIEdgeInsets outer = super->layoutMargins(), result = _layoutMargins;
    CGRect f = frame(), b = super->bounds();
    result.top = std::max(result.top, outer.top - (f.origin.y - b.origin.y));
    result.left = std::max(result.left, outer.left - (f.origin.x - b.origin.x));
    result.bottom = std::max(result.bottom, outer.bottom - (CGRectGetMaxY(b) - CGRectGetMaxY(f)));
    result.right = std::max(result.right, outer.right - (CGRectGetMaxX(b) - CGRectGetMaxX(f)));
    return result;
}

void UIView::setLayoutMargins(UIEdgeInsets margins) {
    if (margins == _layoutMargins) return;
    _layoutMargins = margins;
    layoutMarginsDidChange();
    setNeedsLayout();
    if (!NSLayoutEngine::isRoot(*this))
        if (auto root = NSLayoutEngine::rootFor(self<UIView>())) root->setNeedsLayout();
}

// Drawing.

void UIView::drawRect(CGRect) { _baseDrawRectRan = true; }


bool UIView::displayLayer(CALayer& layer) {
    if (&layer != _layer.get()) return false;
#if defined(__GNUC__) && !defined(__clang__)
    if (_ownDrawing == OwnDrawing::Unknown) {
        static const auto base = drawRectOf(*UIView::viewWithFrame(CGRectZero));
        _ownDrawing = drawRectOf(*this) == base ? OwnDrawing::None : OwnDrawing::Draws;
    }
#endif
    // A view that does not draw keeps no backing store: its layer composes background and sublayers;
    // a gradient layer with colours still draws its gradient.
    if (!keepsNoStore(layer)) return false;
    return _ownDrawing == OwnDrawing::None;
}

void UIView::setNeedsDisplay() {
    layer()->setNeedsDisplay();
    scheduleUpdate();
}

void UIView::setNeedsDisplayInRect(CGRect rect) {
    layer()->setNeedsDisplayInRect(rect);
    scheduleUpdate();
}

void UIView::drawLayerInContext(CALayer& layer, CGContextRef context) {
    if (&layer != _layer.get()) return;
    auto keep = self<UIView>();
    _baseDrawRectRan = false;
    UIGraphicsPushContext(context);
    traitCollection()->performAsCurrentTraitCollection([&] { drawRect(bounds()); });
    UIGraphicsPopContext();
    // Elsewhere the first display tells; the update pass then drops the empty store.
    if (_ownDrawing == OwnDrawing::Unknown) _ownDrawing = _baseDrawRectRan ? OwnDrawing::None : OwnDrawing::Draws;
}

bool UIView::drawViewHierarchyInRect(CGRect rect, bool afterScreenUpdates) {
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGRect b = bounds();
    if (!context || b.size.width <= 0 || b.size.height <= 0) return false;
    if (afterScreenUpdates) layoutIfNeeded();
    cairo_t* cr = context->cairo();
    cairo_save(cr);
    cairo_translate(cr, rect.origin.x, rect.origin.y);
    cairo_scale(cr, rect.size.width / b.size.width, rect.size.height / b.size.height);
    layer()->renderInContext(context);
    cairo_restore(cr);
    return true;
}

UIView::Ptr UIView::snapshotViewAfterScreenUpdates(bool afterUpdates) {
    CGRect b = bounds();
    auto w = window();
    CGFloat scale = (w ? w->screen() : UIScreen::mainScreen())->scale();
    size_t pw = size_t(std::ceil(b.size.width * scale)), ph = size_t(std::ceil(b.size.height * scale));
    if (pw == 0 || ph == 0) return nullptr;
    if (afterUpdates) {
        if (w) w->updatePass();
        else layoutIfNeeded();
    }
    auto bitmap = CGContext::makeBitmap(pw, ph, scale);
    layer()->renderInContext(bitmap.get());
    auto snapshot = UIView::viewWithFrame(CGRectMake(0, 0, b.size.width, b.size.height));
    snapshot->layer()->setContentsScale(scale);
    snapshot->layer()->setContents(CGBitmapContextCreateImage(bitmap.get()));
    return snapshot;
}

// Hit testing.

bool UIView::pointInside(CGPoint point, UIEvent*) const { return CGRectContainsPoint(bounds(), point); }

UIView::Ptr UIView::hitTest(CGPoint point, UIEvent* event) {
    // The alpha as the layer keeps it (single precision), so 0.01 itself still counts as visible. A view
    // in a block animation without AllowUserInteraction takes no touches while it runs.
    if (isHidden() || !_userInteractionEnabled || layer()->opacity() < 0.01f || _animationsBlockingInteraction > 0)
        return nullptr;
    if (!pointInside(point, event)) return nullptr;
    for (auto it = _subviews.rbegin(); it != _subviews.rend(); ++it) {
        Ptr view = *it;  // a hit test may rearrange the subviews
        CGPoint local = view->layer()->convertPointFromSuperlayer(point, layer().get());
        if (auto hit = view->hitTest(local, event)) return hit;
    }
    return self<UIView>();
}

// Conversions.

namespace {
struct Placement {
    CATransform3D toRoot = CATransform3DIdentity;    // view coordinates to its root's
    CATransform3D rootToScreen = CATransform3DIdentity;  // the root window's coordinates to the screen's
    const CALayer* root = nullptr;
};

Placement placementOf(const UIView& view) {
    Placement p;
    const CALayer* layer = view.layer().get();
    CALayer::Ptr holder;
    while (auto super = layer->superlayer()) {
        p.toRoot = CATransform3DConcat(p.toRoot, layer->transformToSuperlayer());
        holder = super;
        layer = holder.get();
    }
    p.root = layer;
    auto delegate = layer->delegate().lock();
    if (dynamic_cast<UIWindow*>(delegate.get())) p.rootToScreen = layer->transformToSuperlayer();
    return p;
}

// The transform from a's coordinates to b's (b null: a's root's).
CATransform3D conversion(const UIView& a, const UIView* b) {
    Placement from = placementOf(a);
    if (!b) return from.toRoot;
    Placement to = placementOf(*b);
    if (from.root == to.root) return CATransform3DConcat(from.toRoot, CATransform3DInvert(to.toRoot));
    CATransform3D t = CATransform3DConcat(from.toRoot, from.rootToScreen);
    return CATransform3DConcat(t, CATransform3DInvert(CATransform3DConcat(to.toRoot, to.rootToScreen)));
}

CGRect mapRect(CGRect r, const CATransform3D& t) {
    r = CGRectStandardize(r);
    CGPoint c[4] = {CATransform3DApplyToPoint(t, r.origin), CATransform3DApplyToPoint(t, {CGRectGetMaxX(r), r.origin.y}),
                    CATransform3DApplyToPoint(t, {r.origin.x, CGRectGetMaxY(r)}),
                    CATransform3DApplyToPoint(t, {CGRectGetMaxX(r), CGRectGetMaxY(r)})};
    CGFloat minX = c[0].x, maxX = minX, minY = c[0].y, maxY = minY;
    for (auto& p : c) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    return CGRectMake(minX, minY, maxX - minX, maxY - minY);
}
}  // namespace

CGPoint UIView::convertPointToView(CGPoint point, const Ptr& view) const {
    return CATransform3DApplyToPoint(conversion(*this, view.get()), point);
}

CGPoint UIView::convertPointFromView(CGPoint point, const Ptr& view) const {
    return CATransform3DApplyToPoint(CATransform3DInvert(conversion(*this, view.get())), point);
}

CGRect UIView::convertRectToView(CGRect rect, const Ptr& view) const {
    return mapRect(rect, conversion(*this, view.get()));
}

CGRect UIView::convertRectFromView(CGRect rect, const Ptr& view) const {
    return mapRect(rect, CATransform3DInvert(conversion(*this, view.get())));
}

// Gestures and motion effects.

void UIView::addGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    if (!recognizer) return;
    if (auto owner = recognizer->view()) {
        if (owner.get() == this) return;
        owner->removeGestureRecognizer(recognizer);
    }
    _gestureRecognizers.push_back(recognizer);
    recognizer->setView(self<UIView>());
}

void UIView::removeGestureRecognizer(const std::shared_ptr<UIGestureRecognizer>& recognizer) {
    auto it = std::find(_gestureRecognizers.begin(), _gestureRecognizers.end(), recognizer);
    if (it == _gestureRecognizers.end()) return;
    auto keep = *it;
    _gestureRecognizers.erase(it);
    keep->setView(nullptr);
}

void UIView::addMotionEffect(const std::shared_ptr<UIMotionEffect>& effect) {
    if (effect && std::find(_motionEffects.begin(), _motionEffects.end(), effect) == _motionEffects.end())
        _motionEffects.push_back(effect);
}

void UIView::removeMotionEffect(const std::shared_ptr<UIMotionEffect>& effect) {
    auto it = std::find(_motionEffects.begin(), _motionEffects.end(), effect);
    if (it != _motionEffects.end()) _motionEffects.erase(it);
}
