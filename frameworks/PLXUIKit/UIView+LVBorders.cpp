/*
 * Draws a strip along one edge of a view, either as a bare layer or as a subview. The functions
 * for each side only sort their offsets into an Offsets value and pass it to layerBorder or
 * viewBorder, which work out the rectangle with sideRect and hand it to the two frame-based
 * builders. The add forms send the result on to addSublayer or addSubview. A null view turns into
 * a null border on the way, and the two add helpers ignore that, so such a call has no effect.
 */
#include "PLXUIKit/UIView+LVBorders.h"

namespace {

// The switches in sideRect and sideMask leave Left to the return after the switch, which also
// gives the compiler a value on every path. A side added here without its own case there would end
// up with Left's rectangle and mask.
enum class Side { Top, Right, Bottom, Left };

// A side's offsets from the view's edges; a side's own call takes three of them, the fourth stays 0.
struct Offsets {
    // The callers fill this by position, so the order top, left, bottom, right matters. It differs
    // from the parameter order of the public functions, which for a top border is left, right,
    // top. Swapping two fields here would still compile and would move borders without any error.
    CGFloat top = 0, left = 0, bottom = 0, right = 0;
};

// The side's rectangle from the frame's size at the time of the call.
CGRect sideRect(const UIView::Ptr& view, Side side, CGFloat thickness, const Offsets& o) {
    // Only the size is read. The frame's origin is in the superview's coordinates, while the
    // border is placed in the view's own, where the top left corner is the zero point.
    const CGSize s = view->frame().size;
    switch (side) {
    // In a 100 by 50 view, thickness 2 with top 3, left 10 and right 5 gives (10, 3, 85, 2).
    case Side::Top: return CGRectMake(o.left, o.top, s.width - o.left - o.right, thickness);
    // The thickness is subtracted too, so the strip lies inside the edge. In a 100 by 50 view,
    // thickness 2 with right 5, top 3 and bottom 4 gives (93, 3, 2, 43).
    case Side::Right: return CGRectMake(s.width - thickness - o.right, o.top, thickness, s.height - o.top - o.bottom);
    case Side::Bottom:
        // In a 100 by 50 view, thickness 2 with bottom 4, left 10 and right 5 gives (10, 44, 85,
        // 2).
        return CGRectMake(o.left, s.height - thickness - o.bottom, s.width - o.left - o.right, thickness);
    case Side::Left: break;
    }
    // Left side. In a 100 by 50 view, thickness 2 with left 10, top 3 and bottom 4 gives (10, 3,
    // 2, 43).
    return CGRectMake(o.left, o.top, thickness, s.height - o.top - o.bottom);
}

// What keeps a view-backed border at its edge: it stretches along the side, its far margin is free.
UIViewAutoresizing sideMask(Side side) {
    // Whatever is missing from a mask stays fixed. No side lists the dimension across the strip,
    // so the thickness and the offsets survive a resize.
    switch (side) {
    // If the view grows from 100 to 120 wide, a strip 85 wide with offsets 10 and 5 becomes 105
    // wide. Extra height goes into the margin below it.
    case Side::Top: return UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin;
    // The free left margin takes the extra width, so a strip at x 93 in a view 100 wide moves to
    // 113 when the view becomes 120 wide.
    case Side::Right: return UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleHeight;
    // The free top margin takes the extra height: a strip at y 44 in a view 50 high moves to 64
    // when the view becomes 70 high.
    case Side::Bottom: return UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin;
    case Side::Left: break;
    }
    return UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleRightMargin;
}

// The layer has no counterpart to sideMask, so a caller that needs it to follow a resize has to
// set its frame again or make a new one.
CALayer::Ptr layerBorder(const UIView::Ptr& view, Side side, CGFloat thickness, const UIColor::Ptr& color,
                         const Offsets& offsets) {
    // This check has to come before sideRect, which reads the view's frame without testing the
    // pointer.
    if (!view) return nullptr;
    return LVBorders::getOneSidedBorderWithFrame(view, sideRect(view, side, thickness, offsets), color);
}

UIView::Ptr viewBorder(const UIView::Ptr& view, Side side, CGFloat thickness, const UIColor::Ptr& color,
                       const Offsets& offsets) {
    // As in layerBorder, sideRect must not be reached with a null view.
    if (!view) return nullptr;
    auto border =
        LVBorders::getViewBackedOneSidedBorderWithFrame(view, sideRect(view, side, thickness, offsets), color);
    // The mask is set here because the frame-based builder is given a rectangle only and does not
    // know which side it belongs to.
    if (border) border->setAutoresizingMask(sideMask(side));
    return border;
}

// Testing both pointers lets callers nest the create call directly in the add call, without
// looking at its result.
void addSubview(const UIView::Ptr& view, const UIView::Ptr& border) {
    if (view && border) view->addSubview(border);
}

void addSublayer(const UIView::Ptr& view, const CALayer::Ptr& border) {
    // The strip goes into the view's own layer, next to the layers of its subviews, so a subview
    // added later is drawn over it.
    if (view && border) view->layer()->addSublayer(border);
}

}  // namespace

namespace LVBorders {

// The view serves only as a null test here. The frame is used as given, in the view's coordinates,
// and the caller still has to attach the layer.
CALayer::Ptr getOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color) {
    if (!view) return nullptr;
    auto border = CALayer::layer();
    border->setFrame(frame);
    // A null colour has no CGColor to read. The layer then keeps its default background, which is
    // none, and the strip is invisible.
    if (color) border->setBackgroundColor(color->CGColor());
    return border;
}

// No autoresizing mask is set, so a caller that uses this directly chooses its own. The colour is
// passed on even when it is null, as no member of it is read here.
UIView::Ptr getViewBackedOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color) {
    if (!view) return nullptr;
    auto border = UIView::viewWithFrame(frame);
    border->setBackgroundColor(color);
    return border;
}

// A null view makes the inner call return null, and addSublayer then does nothing.
void addOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color) {
    addSublayer(view, getOneSidedBorderWithFrame(view, frame, color));
}

// Top.

CALayer::Ptr createTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                       CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset) {
    // The bottom slot is 0 because sideRect does not read it for a top strip.
    return layerBorder(view, Side::Top, height, color, {topOffset, leftOffset, 0, rightOffset});
}

UIView::Ptr createViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                                CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset) {
    return viewBorder(view, Side::Top, height, color, {topOffset, leftOffset, 0, rightOffset});
}

// The layer is not returned, so a caller that wants to move or remove it later should use the
// create form and add it itself.
void addTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color, CGFloat leftOffset,
                            CGFloat rightOffset, CGFloat topOffset) {
    addSublayer(view, layerBorder(view, Side::Top, height, color, {topOffset, leftOffset, 0, rightOffset}));
}

void addViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                      CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset) {
    addSubview(view, viewBorder(view, Side::Top, height, color, {topOffset, leftOffset, 0, rightOffset}));
}

// The empty braces leave the four offsets at 0, so the strip spans the whole edge: height 1 in a
// view 100 wide gives (0, 0, 100, 1).
CALayer::Ptr createTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return layerBorder(view, Side::Top, height, color, {});
}

UIView::Ptr createViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return viewBorder(view, Side::Top, height, color, {});
}

void addTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSublayer(view, layerBorder(view, Side::Top, height, color, {}));
}

void addViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Top, height, color, {}));
}

// The body matches addViewBackedTopBorderWithHeight without offsets, so a change to one should be
// weighed for the other.
void addAutolayoutTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Top, height, color, {}));
}

// Right.

CALayer::Ptr createRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                        CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset) {
    // The parameters come as right, top, bottom and are put in the order of Offsets here. The left
    // slot stays 0, as a right strip is measured from the right edge.
    return layerBorder(view, Side::Right, width, color, {topOffset, 0, bottomOffset, rightOffset});
}

UIView::Ptr createViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                                 CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset) {
    return viewBorder(view, Side::Right, width, color, {topOffset, 0, bottomOffset, rightOffset});
}

void addRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color, CGFloat rightOffset,
                             CGFloat topOffset, CGFloat bottomOffset) {
    addSublayer(view, layerBorder(view, Side::Right, width, color, {topOffset, 0, bottomOffset, rightOffset}));
}

void addViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                       CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset) {
    addSubview(view, viewBorder(view, Side::Right, width, color, {topOffset, 0, bottomOffset, rightOffset}));
}

// With zero offsets, width 1 in a 100 by 50 view gives (99, 0, 1, 50).
CALayer::Ptr createRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return layerBorder(view, Side::Right, width, color, {});
}

UIView::Ptr createViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return viewBorder(view, Side::Right, width, color, {});
}

void addRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSublayer(view, layerBorder(view, Side::Right, width, color, {}));
}

void addViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Right, width, color, {}));
}

void addAutolayoutRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Right, width, color, {}));
}

// Bottom.

CALayer::Ptr createBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                          CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset) {
    // The top slot stays 0, as a bottom strip is placed from the view's height upwards.
    return layerBorder(view, Side::Bottom, height, color, {0, leftOffset, bottomOffset, rightOffset});
}

UIView::Ptr createViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                                   CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset) {
    return viewBorder(view, Side::Bottom, height, color, {0, leftOffset, bottomOffset, rightOffset});
}

void addBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color, CGFloat leftOffset,
                               CGFloat rightOffset, CGFloat bottomOffset) {
    addSublayer(view, layerBorder(view, Side::Bottom, height, color, {0, leftOffset, bottomOffset, rightOffset}));
}

void addViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                         CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset) {
    addSubview(view, viewBorder(view, Side::Bottom, height, color, {0, leftOffset, bottomOffset, rightOffset}));
}

// With zero offsets, height 1 in a 100 by 50 view gives (0, 49, 100, 1).
CALayer::Ptr createBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return layerBorder(view, Side::Bottom, height, color, {});
}

UIView::Ptr createViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return viewBorder(view, Side::Bottom, height, color, {});
}

void addBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSublayer(view, layerBorder(view, Side::Bottom, height, color, {}));
}

void addViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Bottom, height, color, {}));
}

void addAutolayoutBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Bottom, height, color, {}));
}

// Left.

CALayer::Ptr createLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                       CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset) {
    // The right slot stays 0: a left strip's length runs down the view, so only top and bottom
    // shorten it.
    return layerBorder(view, Side::Left, width, color, {topOffset, leftOffset, bottomOffset, 0});
}

UIView::Ptr createViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                                CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset) {
    return viewBorder(view, Side::Left, width, color, {topOffset, leftOffset, bottomOffset, 0});
}

void addLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color, CGFloat leftOffset,
                            CGFloat topOffset, CGFloat bottomOffset) {
    addSublayer(view, layerBorder(view, Side::Left, width, color, {topOffset, leftOffset, bottomOffset, 0}));
}

void addViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                      CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset) {
    addSubview(view, viewBorder(view, Side::Left, width, color, {topOffset, leftOffset, bottomOffset, 0}));
}

// With zero offsets, width 1 in a 100 by 50 view gives (0, 0, 1, 50).
CALayer::Ptr createLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return layerBorder(view, Side::Left, width, color, {});
}

UIView::Ptr createViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return viewBorder(view, Side::Left, width, color, {});
}

void addLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSublayer(view, layerBorder(view, Side::Left, width, color, {}));
}

void addViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Left, width, color, {}));
}

void addAutolayoutLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSubview(view, viewBorder(view, Side::Left, width, color, {}));
}

}  // namespace LVBorders
