/*
 * Draws one polygon from a shared vertex array and edits that array in place. Taps append a vertex
 * and handle pans shift one; both then call toDrawPictureNow, which discards the old outline
 * layer, places the handles and builds a new layer in the current style. Tag arithmetic ties a
 * handle to its vertex, so creating, dragging and removing handles must all count from the same
 * base.
 */
#include "alarm/regions/MoreShapeView.h"

#include <algorithm>

#include "CoreGraphics/CGPath.h"
#include "UIKit/UIColor.h"
#include "common/categories/UIColor+Extension.h"
#include "live/SALiveScreen.h"

namespace {

// The screen's shorter side over the 750-unit design width.
CGFloat shapeUnit() { return SALiveScreen::shortSide() / 750; }

}  // namespace

MoreShapeView::Ptr MoreShapeView::viewWithFrame(CGRect frame) {
    auto view = NSAlloc<MoreShapeView>();
    view->initWithFrame(frame);
    return view;
}

void MoreShapeView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    // The closure holds the view weakly: the view keeps its recogniser, so a strong capture would
    // form a cycle.
    auto weak = NSWeak<MoreShapeView>(this);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    tap->initWithTarget(self<NSObject>(), [weak](UIGestureRecognizer& recognizer) {
        if (auto view = weak.lock()) view->oneTap(recognizer.self<UITapGestureRecognizer>());
    }, "oneTap:");
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    addGestureRecognizer(tap);
    // Gives the view an array of its own, since oneTap refuses to append while the array is nil.
    setPointArray(std::make_shared<std::vector<CGPoint>>());
}

bool MoreShapeView::displayLayer(CALayer& layer) {
    if (&layer != UIView::layer().get()) return UIView::displayLayer(layer);
    // The outline is a layer of its own: no backing store to draw.
    return true;
}

void MoreShapeView::setPointArray(PointArray points) {
    _pointArray = std::move(points);
    toDrawPictureNow();
}

void MoreShapeView::changeShapeAllColor(bool changeColor) {
    _isChangeColor = changeColor;
    toDrawPictureNow();
}

UIView::Ptr MoreShapeView::handleAt(size_t index) {
    const NSInteger tag = kHandleTag + NSInteger(index);
    // Looks the handle up by tag first, so a redraw during a pan keeps the view whose recogniser
    // is tracking the finger.
    if (auto handle = viewWithTag(tag)) return handle;
    auto handle = UIView::viewWithFrame(CGRectMake(0, 0, kHandleSide, kHandleSide));
    handle->setTag(tag);
    handle->setBackgroundColor(UIColor::clearColor());
    const CGFloat s = shapeUnit();
    auto dot = UIView::viewWithFrame(CGRectMake(0, 0, 30 * s, 30 * s));
    dot->setCenter(CGPointMake(kHandleSide / 2, kHandleSide / 2));
    dot->setBackgroundColor(UIColorExtension::colorWithHexString("#FF454A"));
    // Half the dot's side, which makes it a circle: on a 375-point short side s is 0.5, so a
    // 15-point dot with radius 7.5.
    dot->layer()->setCornerRadius(15 * s);
    handle->addSubview(dot);
    auto weak = NSWeak<MoreShapeView>(this);
    auto pan = NSAlloc<UIPanGestureRecognizer>();
    pan->initWithTarget(self<NSObject>(), [weak](UIGestureRecognizer& recognizer) {
        if (auto view = weak.lock()) view->panGestureAction(recognizer.self<UIPanGestureRecognizer>());
    }, "panGestureAction:");
    handle->addGestureRecognizer(pan);
    if (index == 0 && _pointArray && _pointArray->size() == 1) _pan = pan;
    addSubview(handle);
    return handle;
}

void MoreShapeView::toDrawPictureNow() {
    if (_shapelayer) {
        _shapelayer->removeFromSuperlayer();
        _shapelayer = nullptr;
    }
    static const std::vector<CGPoint> none;
    const auto& points = _pointArray ? *_pointArray : none;
    // A lone vertex has no line to draw: only its handle is shown, and _shapelayer stays nil.
    if (points.size() == 1) {
        auto handle = handleAt(0);
        handle->setCenter(points[0]);
        handle->setHidden(_isChangeColor);
        return;
    }
    CGPath path;
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) path.moveToPoint(points[i]);
        else path.addLineToPoint(points[i]);
        auto handle = handleAt(i);
        handle->setCenter(points[i]);
        handle->setHidden(_isChangeColor);
    }
    // Two vertices stay a single open line; from three on the last one is joined back to the
    // first.
    if (points.size() > 2) path.closeSubpath();

    const CGFloat s = shapeUnit();
    const auto color = UIColorExtension::colorWithHexString(_isChangeColor ? "#0744FF" : "#FF454A");
    auto shape = CAShapeLayer::layer();
    shape->setStrokeColor(color->CGColor());
    shape->setFillColor(color->colorWithAlphaComponent(0.1)->CGColor());
    if (_isChangeColor) {
        shape->setLineWidth(2 * s);
    } else {
        shape->setLineWidth(4 * s);
        shape->setLineDashPattern({8 * s, 8 * s});
    }
    shape->setPath(std::move(path));
    layer()->addSublayer(shape);
    _shapelayer = std::move(shape);
}

void MoreShapeView::oneTap(const UITapGestureRecognizer::Ptr& tap) {
    if (!_isEdit || !tap) return;
    // A negative maximum becomes 0, so no tap adds a vertex.
    const size_t limit = _maxPointShape == 0 ? 10 : size_t(std::max(_maxPointShape, 0));
    if (!_pointArray || _pointArray->size() >= limit) return;
    _pointArray->push_back(tap->locationInView(self<UIView>()));
    toDrawPictureNow();
}

void MoreShapeView::panGestureAction(const UIPanGestureRecognizer::Ptr& pan) {
    if (!pan) return;
    auto handle = pan->view();
    if (!handle) return;
    const CGPoint offset = pan->translationInView(handle);
    // Zeroing the translation makes the next callback report only the movement since this one;
    // otherwise earlier movement would be added again.
    pan->setTranslation(CGPointZero, handle);
    // Turns the tag into an item counted from 1: tag 532 gives 532 − 529 = 3, the vertex at index
    // 2.
    reloadViewWithPoint(offset, handle->tag() - (kHandleTag - 1));
}

void MoreShapeView::reloadViewWithPoint(CGPoint offset, NSInteger item) {
    if (!_pointArray || item < 1 || size_t(item) > _pointArray->size()) return;
    CGPoint& vertex = (*_pointArray)[size_t(item) - 1];
    const CGSize size = bounds().size;
    // Each axis is clamped alone, so a vertex held at one edge can still slide along it. In a view
    // 300 wide, x 290 moved by 25 stops at 300.
    vertex = CGPointMake(std::clamp<CGFloat>(vertex.x + offset.x, 0, size.width),
                         std::clamp<CGFloat>(vertex.y + offset.y, 0, size.height));
    toDrawPictureNow();
    if (auto handle = viewWithTag(item + kHandleTag - 1)) handle->setCenter(vertex);
}

void MoreShapeView::removeAllPointView() {
    if (_pointArray) {
        // The handles go before the array is cleared, because its size tells which tags to look
        // for.
        for (size_t i = 0; i < _pointArray->size(); ++i)
            if (auto handle = viewWithTag(kHandleTag + NSInteger(i))) handle->removeFromSuperview();
        // Empties the shared array itself, so whoever else holds it sees the vertices vanish too.
        _pointArray->clear();
    }
    if (_shapelayer) {
        _shapelayer->removeFromSuperlayer();
        _shapelayer = nullptr;
    }
}
