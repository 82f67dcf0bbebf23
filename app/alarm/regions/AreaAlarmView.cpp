/*
 * Draws one alarm rectangle that the user can move or resize by dragging, limited to the bounds of
 * the outer view. The outer view stacks three siblings: a faint fill, an inner view that draws the
 * border and corner dots, and a clear touch layer that reaches past the border and carries eight
 * resize handles. A drag works out a new frame for the inner view from a saved frame or centre
 * plus the drag's total translation, and the fill, touch layer and handles are then laid out from
 * that frame. One shared tag lets a single handle, or the whole-rectangle move, act at a time. Two
 * tables of looks give the variants their sizes and colours.
 */
#include "alarm/regions/AreaAlarmView.h"

#include <algorithm>
#include <cstdint>

#include "UIKit/UIBezierPath.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIScreen.h"

namespace {

// Splits 0xRRGGBB into channels from 0 to 1: 0x46B2FF gives 70/255, 178/255 and 1.
CGColor hexColor(uint32_t rgb, CGFloat alpha = 1) {
    return CGColor::rgb(((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha);
}

const uint32_t blue = 0x46B2FF, red = 0xFF454A, deepBlue = 0x0095FF;

// Keeps a size from going negative when an edge is dragged past the opposite one; the minimum size
// is applied afterwards.
CGFloat max0(CGFloat v) { return v >= 0 ? v : 0; }

// Grows the rectangle about its centre: (100, 100, 200, 100) by 20 becomes (80, 80, 240, 140).
CGRect grown(CGRect rect, CGFloat by) {
    return CGRectMake(rect.origin.x - by, rect.origin.y - by, rect.size.width + 2 * by, rect.size.height + 2 * by);
}

bool ends(UIGestureRecognizerState state) {
    // A cancelled or failed drag is wound up like an ended one, so it cannot keep the view owned.
    return state == UIGestureRecognizerStateEnded || state == UIGestureRecognizerStateCancelled ||
           state == UIGestureRecognizerStateFailed;
}

}  // namespace

// Looks.

AreaAlarmLook AreaAlarmLook::cloud() {
    AreaAlarmLook look;
    // The handle side is twice the margin in both looks. The touch layer starts one margin outside
    // the border, so each handle is centred on the border line: here it covers 20 points on either
    // side. Change the two together.
    look.margin = 20;
    look.handle = 40;
    // Must stay larger than the handle side, because the edge strips between the corner handles
    // are as long as the rectangle's side less one handle: 88 - 40 = 48 points at the minimum.
    look.minimum = 88;
    look.dotInset = 12;
    look.dotSide = 20;
    look.dotRadius = 10;
    look.dotColor = hexColor(blue);
    look.activeColor = hexColor(blue);
    look.activeWidth = 2;
    look.activeDash = 4;
    look.inactiveColor = hexColor(deepBlue);
    look.inactiveWidth = 2;
    look.createdFill = hexColor(red);
    // This alpha multiplies with the fill view's own alpha of 0.1, so the colour shows at 0.05.
    look.activeFill = hexColor(blue, 0.5);
    look.inactiveFill = hexColor(blue, 0.5);
    return look;
}

AreaAlarmLook AreaAlarmLook::secondGeneration() {
    auto s = AreaAlarmViewC::s;
    AreaAlarmLook look;
    // Margin and handle are plain points here, not scaled by the screen, so the touch targets keep
    // their size while the drawing scales.
    look.margin = 15;
    look.handle = 30;
    look.minimum = s(88);
    // Half the dot side, which centres each dot exactly on its corner.
    look.dotInset = s(12);
    look.dotSide = s(24);
    look.dotRadius = s(12);
    look.dotColor = hexColor(red);
    look.activeColor = hexColor(red);
    look.activeWidth = s(4);
    look.activeDash = s(8);
    look.inactiveColor = hexColor(deepBlue);
    look.inactiveWidth = s(2);
    look.createdFill = hexColor(red);
    look.activeFill = hexColor(red);
    look.inactiveFill = hexColor(blue);
    return look;
}

CGFloat AreaAlarmViewC::s(CGFloat v) {
    // Taking the shorter side gives the same result in portrait and landscape. On a screen 375
    // points across, s(88) is 44.
    const CGSize size = UIScreen::mainScreen()->bounds().size;
    return std::min(size.width, size.height) * v / 750;
}

// The inner view.

void ZoomBaseView::initWithFrame(CGRect frame, const AreaAlarmLook& look) {
    UIView::initWithFrame(frame);
    // The look has to be stored and the four dots created before the border is drawn at the end,
    // since that step reads both.
    _look = look;
    for (auto* dot : {&_cirleView1, &_cirleView2, &_cirleView3, &_cirleView4}) {
        *dot = UIView::viewWithFrame(CGRectMake(0, 0, look.dotSide, look.dotSide));
        (*dot)->setBackgroundColor(UIColor::colorWithCGColor(look.dotColor));
        (*dot)->layer()->setCornerRadius(look.dotRadius);
        (*dot)->setClipsToBounds(true);
        addSubview(*dot);
    }
    addBorderToLayer();
}

void ZoomView::initWithFrame(CGRect frame) { ZoomBaseView::initWithFrame(frame, AreaAlarmLook::cloud()); }

void ZoomViewC::initWithFrame(CGRect frame) { ZoomBaseView::initWithFrame(frame, AreaAlarmLook::secondGeneration()); }

// Swaps in a new border layer and removes the previous one, so borders do not pile up. The path is
// taken from the current bounds and does not follow later size changes, so this must run again
// after each resize. A dash of 0 gives a solid line.
void ZoomBaseView::replaceBorder(CGColor color, CGFloat lineWidth, CGFloat dash) {
    if (_border) _border->removeFromSuperlayer();
    const CGRect box = bounds();
    _border = CAShapeLayer::layer();
    _border->setStrokeColor(color);
    _border->setLineWidth(lineWidth);
    _border->setFillColor(std::nullopt);
    _border->setPath(UIBezierPath::bezierPathWithRect(box)->CGPath());
    _border->setFrame(box);
    _border->setLineCap(kCALineCapSquare);
    if (dash > 0) _border->setLineDashPattern({dash, dash});
    layer()->addSublayer(_border);
}

// Gives the active appearance for the current bounds: dots placed at the corners and shown, border
// dashed. It also undoes the inactive look, so call it during resizing only while the rectangle is
// active.
void ZoomBaseView::addBorderToLayer() {
    const CGFloat w = bounds().size.width, h = bounds().size.height, i = _look.dotInset, d = _look.dotSide;
    _cirleView1->setFrame(CGRectMake(-i, -i, d, d));
    _cirleView2->setFrame(CGRectMake(w - i, -i, d, d));
    _cirleView3->setFrame(CGRectMake(-i, h - i, d, d));
    _cirleView4->setFrame(CGRectMake(w - i, h - i, d, d));
    for (auto* dot : {&_cirleView1, &_cirleView2, &_cirleView3, &_cirleView4}) (*dot)->setHidden(false);
    replaceBorder(_look.activeColor, _look.activeWidth, _look.activeDash);
    // Under the dots.
    layer()->insertSublayerBelow(_border, _cirleView1->layer());
}

// The dots are hidden here, so the new border can stay on top of their layers.
void ZoomBaseView::addBorderColor() {
    for (auto* dot : {&_cirleView1, &_cirleView2, &_cirleView3, &_cirleView4}) (*dot)->setHidden(true);
    replaceBorder(_look.inactiveColor, _look.inactiveWidth, 0);
}

void ZoomBaseView::borderColorChange(bool active) {
    if (active)
        addBorderToLayer();
    else
        addBorderColor();
    setUserInteractionEnabled(active);
}

// Redraws for the current bounds and passes the new frame on through the weakly held delegate;
// with no delegate left, only the redraw happens.
void ZoomBaseView::changeCornerBorderFrame() {
    addBorderToLayer();
    if (auto delegate = _changeFrameDelegate.lock()) delegate->changeFrameView(self<UIView>());
}

// The outer view.

AreaAlarmView::Ptr AreaAlarmView::viewWithFrame(CGRect frame, CGRect zoomFrame) {
    auto view = NSAlloc<AreaAlarmView>();
    view->initWithFrame(frame, zoomFrame);
    return view;
}

AreaAlarmViewC::Ptr AreaAlarmViewC::viewWithFrame(CGRect frame, CGRect zoomFrame) {
    auto view = NSAlloc<AreaAlarmViewC>();
    view->initWithFrame(frame, zoomFrame);
    return view;
}

ZoomBaseView::Ptr AreaAlarmView::makeZoomView(CGRect frame) {
    auto zoom = NSAlloc<ZoomView>();
    zoom->initWithFrame(frame);
    return zoom;
}

ZoomBaseView::Ptr AreaAlarmViewC::makeZoomView(CGRect frame) {
    auto zoom = NSAlloc<ZoomViewC>();
    zoom->initWithFrame(frame);
    return zoom;
}

// The order in which the subviews are added matters: fill at the bottom, border above it, clear
// touch layer on top so that it receives the drags. The created fill stays until changeAlarmArea
// is first called.
void AreaAlarmBaseView::initWithFrame(CGRect frame, CGRect zoomFrame) {
    _look = variantLook();
    UIView::initWithFrame(frame);
    _backView = UIView::viewWithFrame(zoomFrame);
    _backView->setBackgroundColor(UIColor::colorWithCGColor(_look.createdFill));
    _backView->setAlpha(0.1);
    addSubview(_backView);
    _zoomView = makeZoomView(zoomFrame);
    _zoomView->setChangeFrameDelegate(std::static_pointer_cast<ChangeFrameDelegate>(self<AreaAlarmBaseView>()));
    addSubview(_zoomView);
    _centerView = UIView::viewWithFrame(grown(zoomFrame, _look.margin));
    _centerView->setBackgroundColor(UIColor::clearColor());
    addSubview(_centerView);
    addAllPanGestureRecognizer();
}

// Needs the inner view and the touch layer to exist already, and is meant to run once: it creates
// new handles without removing earlier ones.
void AreaAlarmBaseView::addAllPanGestureRecognizer() {
    const CGRect rect = _zoomView->frame();
    _preFrame = rect;
    _preCenter = CGPointMake(CGRectGetMidX(rect), CGRectGetMidY(rect));
    // The outer view owns the touch layer, which holds the recognizers, so a strong reference in
    // the action would form a cycle. Locking it inside the action keeps the view alive for the
    // length of the call.
    auto weak = NSWeak<AreaAlarmBaseView>(this);
    auto target = self<NSObject>();
    using Action = void (AreaAlarmBaseView::*)(const UIPanGestureRecognizer::Ptr&);
    auto attach = [&](const UIView::Ptr& view, Action action, const char* selector) {
        auto pan = NSAlloc<UIPanGestureRecognizer>();
        pan->initWithTarget(
            target,
            [weak, action](UIGestureRecognizer& recognizer) {
                auto strong = weak.lock();
                if (!strong) return;
                ((*strong).*action)(recognizer.self<UIPanGestureRecognizer>());
            },
            selector);
        view->addGestureRecognizer(pan);
    };
    attach(_centerView, &AreaAlarmBaseView::contentViewPanGestureAction, "contentViewPanGestureAction:");
    // Tags follow the order of this list, and resize picks the edges to move by them. 1 to 4 are
    // corners, 5 to 8 the top, left, bottom and right edges; 0 means no drag is running and 9 is
    // the whole-rectangle move.
    int tag = 1;
    for (auto* handle : {&_cornerView1, &_cornerView2, &_cornerView3, &_cornerView4, &_borderView1, &_borderView2,
                         &_borderView3, &_borderView4}) {
        *handle = UIView::viewWithFrame(CGRectZero);
        (*handle)->setTag(tag);
        (*handle)->setBackgroundColor(UIColor::clearColor());
        (*handle)->setUserInteractionEnabled(true);
        if (tag <= 4)
            attach(*handle, &AreaAlarmBaseView::btnPanGesture, "btnPanGesture:");
        else
            attach(*handle, &AreaAlarmBaseView::viewPanGesture, "viewPanGesture:");
        _centerView->addSubview(*handle);
        ++tag;
    }
    layoutHandles();
    _isOnlyG = 0;
}

// Works in the touch layer's own coordinates, so that layer's frame must be set first. For a 200
// by 100 rectangle with margin 20 and handle 40 the layer is 240 by 140, the top strip runs from
// 40 to 200, and the left strip is 60 high. The middle is left uncovered, so a drag there reaches
// the layer's own pan and moves the rectangle.
void AreaAlarmBaseView::layoutHandles() {
    const CGFloat W = _centerView->bounds().size.width, H = _centerView->bounds().size.height, c = _look.handle;
    _cornerView1->setFrame(CGRectMake(0, 0, c, c));
    _cornerView2->setFrame(CGRectMake(W - c, 0, c, c));
    _cornerView3->setFrame(CGRectMake(0, H - c, c, c));
    _cornerView4->setFrame(CGRectMake(W - c, H - c, c, c));
    _borderView1->setFrame(CGRectMake(c, 0, W - 2 * c, c));
    _borderView2->setFrame(CGRectMake(0, c, c, H - 2 * c));
    _borderView3->setFrame(CGRectMake(c, H - c, W - 2 * c, c));
    _borderView4->setFrame(CGRectMake(W - c, c, c, H - 2 * c));
}

// Turning interaction off on the touch layer also stops its subviews, the handles, so an inactive
// rectangle can be neither moved nor resized.
void AreaAlarmBaseView::changeAlarmArea(bool active) {
    _backView->setBackgroundColor(UIColor::colorWithCGColor(active ? _look.activeFill : _look.inactiveFill));
    _centerView->setUserInteractionEnabled(active);
    _zoomView->borderColorChange(active);
}

// The inner view and the fill share a parent, so the frame can be copied without conversion.
void AreaAlarmBaseView::changeFrameView(const UIView::Ptr& view) {
    if (view) _backView->setFrame(view->frame());
}

// Brings everything else in line with the inner view's frame. The touch layer is sized before its
// handles, because layoutHandles reads its bounds.
void AreaAlarmBaseView::changeCornerBorderFrame() {
    const CGRect rect = _zoomView->frame();
    _backView->setFrame(rect);
    _centerView->setFrame(grown(rect, _look.margin));
    layoutHandles();
    _zoomView->addBorderToLayer();
}

// The first handle to move takes the drag and keeps it until its own pan ends; other handles get
// false and change nothing, so two fingers cannot work from the same saved frame.
bool AreaAlarmBaseView::claim(int tag) {
    if (_isOnlyG != 0 && _isOnlyG != tag) return false;
    _isOnlyG = tag;
    return true;
}

void AreaAlarmBaseView::btnPanGesture(const UIPanGestureRecognizer::Ptr& pan) { resize(pan, true); }

void AreaAlarmBaseView::viewPanGesture(const UIPanGestureRecognizer::Ptr& pan) { resize(pan, false); }

void AreaAlarmBaseView::resize(const UIPanGestureRecognizer::Ptr& pan, bool corner) {
    const UIView::Ptr handle = pan ? pan->view() : nullptr;
    if (!handle) return;
    const int tag = static_cast<int>(handle->tag());
    if (!claim(tag)) return;
    // The translation counts from the start of the drag, so it is added to the saved frame P.
    // Adding it to the current frame would count earlier movement again. The current frame
    // supplies the values for an axis that the handle leaves alone.
    const CGPoint t = pan->translationInView(handle);
    const CGRect P = _preFrame;
    const CGRect start = _zoomView->frame();
    const CGFloat x0 = start.origin.x, y0 = start.origin.y, w0 = start.size.width, h0 = start.size.height;
    CGFloat x = x0, y = y0, w = w0, h = h0;
    // Which edges the handle moves: corners 1 to 4, then the top, left, bottom and right edges.
    const bool movesLeft = corner ? (tag == 1 || tag == 3) : tag == 6;
    const bool movesTop = corner ? (tag == 1 || tag == 2) : tag == 5;
    const bool movesRight = corner ? (tag == 2 || tag == 4) : tag == 8;
    const bool movesBottom = corner ? (tag == 3 || tag == 4) : tag == 7;

    if (movesLeft) {
        x = P.origin.x + t.x;
        w = max0(P.size.width - t.x);
    }
    if (movesRight) w = max0(P.size.width + t.x);
    if (movesTop) {
        y = P.origin.y + t.y;
        h = max0(P.size.height - t.y);
    }
    if (movesBottom) h = max0(P.size.height + t.y);

    Stops& stops = corner ? _cornerStops : _borderStops;
    const CGFloat minimum = _look.minimum;
    // Each stop is worked out once and kept until the drag ends. It depends on P and the minimum
    // alone, which stay constant during the drag, so the moment it is first read does not change
    // its value.
    const auto fix = [](CGFloat& value, bool& has, CGFloat worked) {
        if (has) return;
        value = worked;
        has = true;
    };
    const auto stopX = [&] {
        fix(stops.x, stops.hasX, P.origin.x + P.size.width - minimum);
        return stops.x;
    };
    const auto stopY = [&] {
        fix(stops.y, stops.hasY, P.origin.y + P.size.height - minimum);
        return stops.y;
    };
    // This is a width, although it is worked out as the right edge's coordinate: with the left
    // edge at 0 the two are equal.
    const auto stopLeft = [&] {
        fix(stops.left, stops.hasLeft, P.origin.x + P.size.width);
        return stops.left;
    };
    const auto stopTop = [&] {
        fix(stops.top, stops.hasTop, P.origin.y + P.size.height);
        return stops.top;
    };

    if (t.x >= P.size.width - minimum) stopX();
    if (t.y >= P.size.height - minimum) stopY();
    if (t.y <= -P.origin.y) stopTop();
    if (t.x <= -P.origin.x) stopLeft();
    // A stop read before its own condition held (a rectangle created narrower than the minimum near the left
    // or top edge) is worked out then: it keeps the drag-start right or bottom edge, as the others do.
    const CGFloat W = bounds().size.width, H = bounds().size.height;
    // Too narrow: the edge opposite the dragged one stays put. With P from 100 to 300, minimum 88
    // and the left edge dragged by 150, x would be 250 and w 50; the stop gives x = 212 and w =
    // 88, so the right edge is still at 300.
    if (w < minimum) {
        x = movesLeft ? stopX() : x0;
        w = minimum;
    }
    if (h < minimum) {
        y = movesTop ? stopY() : y0;
        h = minimum;
    }
    // With P from 100 to 300 and the left edge dragged by -130, x is -30 and w is 330. This sets x
    // to 0 and w to 300, which keeps the right edge in place.
    const auto leftEdge = [&] {
        if (x >= 0) return;
        w = movesLeft ? stopLeft() : w0;
        x = 0;
    };
    const auto topEdge = [&] {
        if (y >= 0) return;
        h = movesTop ? stopTop() : h0;
        y = 0;
    };
    // Trims the size and leaves the origin alone. It runs after the minimum, so the canvas limit
    // has the last word.
    const auto rightEdge = [&] { w = std::min(w, W - x); };
    const auto bottomEdge = [&] { h = std::min(h, H - y); };
    // A corner takes the canvas edges left, top, right, bottom; an edge right, bottom, left, top.
    if (corner) {
        leftEdge();
        topEdge();
        rightEdge();
        bottomEdge();
    } else {
        rightEdge();
        bottomEdge();
        leftEdge();
        topEdge();
    }
    _zoomView->setFrame(CGRectMake(x, y, w, h));

    // The final frame becomes the base of the next drag; the stops belong to the old base and must
    // be cleared with it, and the tag is released for other handles.
    if (ends(pan->state())) {
        _preFrame = _zoomView->frame();
        stops = Stops{};
        _isOnlyG = 0;
    }
    // Keeps the saved centre in step, so that a later move starts from the resized rectangle.
    _preCenter = _zoomView->center();
    changeCornerBorderFrame();
}

void AreaAlarmBaseView::contentViewPanGestureAction(const UIPanGestureRecognizer::Ptr& pan) {
    if (!pan) return;
    if (_isOnlyG != 0 && _isOnlyG != 9) return;
    _isOnlyG = 9;
    const CGPoint t = pan->translationInView(self<UIView>());
    const CGRect rect = _zoomView->frame();
    const CGFloat W = bounds().size.width, H = bounds().size.height, w = rect.size.width, h = rect.size.height;
    // The origin comes from the saved centre, and the size does not change. With centre 200, width
    // 200 and a translation of -130, x is -30 and is then held at 0.
    CGFloat x = _preCenter.x + t.x - w / 2, y = _preCenter.y + t.y - h / 2;
    if (x < 0) x = 0;
    if (y < 0) y = 0;
    if (x + w > W) x = W - w;
    if (y + h > H) y = H - h;
    _zoomView->setFrame(CGRectMake(x, y, w, h));
    // Both the centre and the frame are saved, since the next drag may be a move or a resize.
    // Until then the saved centre must stay as it was, because the translation is measured from
    // the start of the drag.
    if (ends(pan->state())) {
        _preCenter = _zoomView->center();
        _preFrame = _zoomView->frame();
        _isOnlyG = 0;
    }
    changeCornerBorderFrame();
}
