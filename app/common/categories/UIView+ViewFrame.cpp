/*
 * Turns single edges, corners and sizes into reads and writes of a view's frame or centre. Frame
 * getters go through frameOf and frame setters through changeFrame, which hold the nil handling
 * for them; the centre functions check for nil themselves. No state is kept between calls, so each
 * setter works from the geometry the view has at that moment.
 */
#include "common/categories/UIView+ViewFrame.h"

namespace ViewFrame {

namespace {

// A nil view counts as a zero rectangle, so the getters built on this need no check of their own.
CGRect frameOf(const UIView::Ptr& view) { return view ? view->frame() : CGRectZero; }

// Copies the frame, lets the change edit the copy and writes it back once, so a change to both
// width and height reaches the view as one step. UIKit leaves the frame undefined under a
// non-identity transform, so use these setters on untransformed views.
template <class Change> void changeFrame(const UIView::Ptr& view, Change change) {
    if (!view) return;
    CGRect frame = view->frame();
    change(frame);
    view->setFrame(frame);
}

}  // namespace

CGFloat x(const UIView::Ptr& view) { return frameOf(view).origin.x; }
void setX(const UIView::Ptr& view, CGFloat x) { changeFrame(view, [&](CGRect& f) { f.origin.x = x; }); }
CGFloat left(const UIView::Ptr& view) { return x(view); }
void setLeft(const UIView::Ptr& view, CGFloat left) { setX(view, left); }
CGFloat y(const UIView::Ptr& view) { return frameOf(view).origin.y; }
void setY(const UIView::Ptr& view, CGFloat y) { changeFrame(view, [&](CGRect& f) { f.origin.y = y; }); }
CGFloat top(const UIView::Ptr& view) { return y(view); }
void setTop(const UIView::Ptr& view, CGFloat top) { setY(view, top); }
CGFloat width(const UIView::Ptr& view) { return frameOf(view).size.width; }
// The origin stays, so the right edge and the centre move with the width.
void setWidth(const UIView::Ptr& view, CGFloat width) { changeFrame(view, [&](CGRect& f) { f.size.width = width; }); }
CGFloat height(const UIView::Ptr& view) { return frameOf(view).size.height; }
void setHeight(const UIView::Ptr& view, CGFloat height) { changeFrame(view, [&](CGRect& f) { f.size.height = height; }); }
CGSize size(const UIView::Ptr& view) { return frameOf(view).size; }
void setSize(const UIView::Ptr& view, CGSize size) { changeFrame(view, [&](CGRect& f) { f.size = size; }); }
CGPoint origin(const UIView::Ptr& view) { return frameOf(view).origin; }
void setOrigin(const UIView::Ptr& view, CGPoint origin) { changeFrame(view, [&](CGRect& f) { f.origin = origin; }); }

CGFloat right(const UIView::Ptr& view) { return CGRectGetMaxX(frameOf(view)); }
void setRight(const UIView::Ptr& view, CGFloat right) {
    // The width must be final before this runs: right 300 with width 50 gives x 250, and a later
    // setWidth would move the right edge away from 300.
    changeFrame(view, [&](CGRect& f) { f.origin.x = right - f.size.width; });
}
CGFloat bottom(const UIView::Ptr& view) { return CGRectGetMaxY(frameOf(view)); }
void setBottom(const UIView::Ptr& view, CGFloat bottom) {
    // Bottom 200 with height 40 gives y 160; as with setRight, set the size first.
    changeFrame(view, [&](CGRect& f) { f.origin.y = bottom - f.size.height; });
}

CGFloat centerX(const UIView::Ptr& view) { return view ? view->center().x : 0; }
void setCenterX(const UIView::Ptr& view, CGFloat centerX) {
    // Passes the current y back in, because the centre can only be written as a whole point. The
    // size is not touched.
    if (view) view->setCenter(CGPointMake(centerX, view->center().y));
}
CGFloat centerY(const UIView::Ptr& view) { return view ? view->center().y : 0; }
void setCenterY(const UIView::Ptr& view, CGFloat centerY) {
    if (view) view->setCenter(CGPointMake(view->center().x, centerY));
}

CGPoint bottomRight(const UIView::Ptr& view) { return CGPointMake(right(view), bottom(view)); }
CGPoint bottomLeft(const UIView::Ptr& view) { return CGPointMake(x(view), bottom(view)); }
CGPoint topRight(const UIView::Ptr& view) { return CGPointMake(right(view), y(view)); }

void moveBy(const UIView::Ptr& view, CGPoint delta) {
    if (!view) return;
    CGPoint c = view->center();
    // Centre (10, 20) moved by (5, -5) becomes (15, 15). The frame is neither read nor written
    // here.
    view->setCenter(CGPointMake(c.x + delta.x, c.y + delta.y));
}

void scaleBy(const UIView::Ptr& view, CGFloat scaleFactor) {
    // Growth goes right and down, since the origin is fixed: 100 x 40 by 1.5 becomes 150 x 60.
    changeFrame(view, [&](CGRect& f) {
        f.size.width *= scaleFactor;
        f.size.height *= scaleFactor;
    });
}

// Into 100 x 100, a 400 x 200 view becomes 200 x 100 by the height step and then 100 x 50 by the
// width step. A 200 x 400 view becomes 50 x 100 in the first step and skips the second.
void fitInSize(const UIView::Ptr& view, CGSize size) {
    changeFrame(view, [&](CGRect& f) {
        if (f.size.height > size.height) {
            CGFloat scale = size.height / f.size.height;
            f.size.width *= scale;
            // Assigned rather than multiplied, so rounding cannot leave the height slightly off
            // the target.
            f.size.height = size.height;
        }
        // Tests the width left by the height step. The check against 0 avoids dividing 0 by 0 when
        // view and target both have no width. This step only shrinks, so the height limit still
        // holds afterwards.
        if (f.size.width != 0 && f.size.width >= size.width) {
            CGFloat scale = size.width / f.size.width;
            f.size.height *= scale;
            f.size.width = size.width;
        }
    });
}

}  // namespace ViewFrame
