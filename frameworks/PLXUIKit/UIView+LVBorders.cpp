#include "PLXUIKit/UIView+LVBorders.h"

namespace {

// Each side's rectangle from the frame's size at the time of the call.
CGRect topRect(const UIView::Ptr& view, CGFloat height, CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset) {
    CGSize s = view->frame().size;
    return CGRectMake(leftOffset, topOffset, s.width - leftOffset - rightOffset, height);
}

CGRect rightRect(const UIView::Ptr& view, CGFloat width, CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset) {
    CGSize s = view->frame().size;
    return CGRectMake(s.width - width - rightOffset, topOffset, width, s.height - topOffset - bottomOffset);
}

CGRect bottomRect(const UIView::Ptr& view, CGFloat height, CGFloat leftOffset, CGFloat rightOffset,
                  CGFloat bottomOffset) {
    CGSize s = view->frame().size;
    return CGRectMake(leftOffset, s.height - height - bottomOffset, s.width - leftOffset - rightOffset, height);
}

CGRect leftRect(const UIView::Ptr& view, CGFloat width, CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset) {
    CGSize s = view->frame().size;
    return CGRectMake(leftOffset, topOffset, width, s.height - topOffset - bottomOffset);
}

UIView::Ptr viewBacked(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color, UIViewAutoresizing mask) {
    auto border = LVBorders::getViewBackedOneSidedBorderWithFrame(view, frame, color);
    if (border) border->setAutoresizingMask(mask);
    return border;
}

void addSubview(const UIView::Ptr& view, const UIView::Ptr& border) {
    if (view && border) view->addSubview(border);
}

void addSublayer(const UIView::Ptr& view, const CALayer::Ptr& border) {
    if (view && border) view->layer()->addSublayer(border);
}

}  // namespace

namespace LVBorders {

CALayer::Ptr getOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color) {
    if (!view) return nullptr;
    auto border = CALayer::layer();
    border->setFrame(frame);
    if (color) border->setBackgroundColor(color->CGColor());
    return border;
}

UIView::Ptr getViewBackedOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color) {
    if (!view) return nullptr;
    auto border = UIView::viewWithFrame(frame);
    border->setBackgroundColor(color);
    return border;
}

void addOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color) {
    addSublayer(view, getOneSidedBorderWithFrame(view, frame, color));
}

// Top.

CALayer::Ptr createTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                       CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset) {
    if (!view) return nullptr;
    return getOneSidedBorderWithFrame(view, topRect(view, height, leftOffset, rightOffset, topOffset), color);
}

UIView::Ptr createViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                                CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset) {
    if (!view) return nullptr;
    return viewBacked(view, topRect(view, height, leftOffset, rightOffset, topOffset), color,
                      UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
}

void addTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color, CGFloat leftOffset,
                            CGFloat rightOffset, CGFloat topOffset) {
    addSublayer(view, createTopBorderWithHeight(view, height, color, leftOffset, rightOffset, topOffset));
}

void addViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                      CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset) {
    addSubview(view, createViewBackedTopBorderWithHeight(view, height, color, leftOffset, rightOffset, topOffset));
}

CALayer::Ptr createTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return createTopBorderWithHeight(view, height, color, 0, 0, 0);
}

UIView::Ptr createViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return createViewBackedTopBorderWithHeight(view, height, color, 0, 0, 0);
}

void addTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addTopBorderWithHeight(view, height, color, 0, 0, 0);
}

void addViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addViewBackedTopBorderWithHeight(view, height, color, 0, 0, 0);
}

void addAutolayoutTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSubview(view, createViewBackedTopBorderWithHeight(view, height, color, 0, 0, 0));
}

// Right.

CALayer::Ptr createRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                        CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset) {
    if (!view) return nullptr;
    return getOneSidedBorderWithFrame(view, rightRect(view, width, rightOffset, topOffset, bottomOffset), color);
}

UIView::Ptr createViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                                 CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset) {
    if (!view) return nullptr;
    return viewBacked(view, rightRect(view, width, rightOffset, topOffset, bottomOffset), color,
                      UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleHeight);
}

void addRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color, CGFloat rightOffset,
                             CGFloat topOffset, CGFloat bottomOffset) {
    addSublayer(view, createRightBorderWithWidth(view, width, color, rightOffset, topOffset, bottomOffset));
}

void addViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                       CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset) {
    addSubview(view, createViewBackedRightBorderWithWidth(view, width, color, rightOffset, topOffset, bottomOffset));
}

CALayer::Ptr createRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return createRightBorderWithWidth(view, width, color, 0, 0, 0);
}

UIView::Ptr createViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return createViewBackedRightBorderWithWidth(view, width, color, 0, 0, 0);
}

void addRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addRightBorderWithWidth(view, width, color, 0, 0, 0);
}

void addViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addViewBackedRightBorderWithWidth(view, width, color, 0, 0, 0);
}

void addAutolayoutRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSubview(view, createViewBackedRightBorderWithWidth(view, width, color, 0, 0, 0));
}

// Bottom.

CALayer::Ptr createBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                          CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset) {
    if (!view) return nullptr;
    return getOneSidedBorderWithFrame(view, bottomRect(view, height, leftOffset, rightOffset, bottomOffset), color);
}

UIView::Ptr createViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                                   CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset) {
    if (!view) return nullptr;
    return viewBacked(view, bottomRect(view, height, leftOffset, rightOffset, bottomOffset), color,
                      UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void addBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color, CGFloat leftOffset,
                               CGFloat rightOffset, CGFloat bottomOffset) {
    addSublayer(view, createBottomBorderWithHeight(view, height, color, leftOffset, rightOffset, bottomOffset));
}

void addViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                         CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset) {
    addSubview(view,
               createViewBackedBottomBorderWithHeight(view, height, color, leftOffset, rightOffset, bottomOffset));
}

CALayer::Ptr createBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return createBottomBorderWithHeight(view, height, color, 0, 0, 0);
}

UIView::Ptr createViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    return createViewBackedBottomBorderWithHeight(view, height, color, 0, 0, 0);
}

void addBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addBottomBorderWithHeight(view, height, color, 0, 0, 0);
}

void addViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addViewBackedBottomBorderWithHeight(view, height, color, 0, 0, 0);
}

void addAutolayoutBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color) {
    addSubview(view, createViewBackedBottomBorderWithHeight(view, height, color, 0, 0, 0));
}

// Left.

CALayer::Ptr createLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                       CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset) {
    if (!view) return nullptr;
    return getOneSidedBorderWithFrame(view, leftRect(view, width, leftOffset, topOffset, bottomOffset), color);
}

UIView::Ptr createViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                                CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset) {
    if (!view) return nullptr;
    return viewBacked(view, leftRect(view, width, leftOffset, topOffset, bottomOffset), color,
                      UIViewAutoresizingFlexibleHeight | UIViewAutoresizingFlexibleRightMargin);
}

void addLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color, CGFloat leftOffset,
                            CGFloat topOffset, CGFloat bottomOffset) {
    addSublayer(view, createLeftBorderWithWidth(view, width, color, leftOffset, topOffset, bottomOffset));
}

void addViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                      CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset) {
    addSubview(view, createViewBackedLeftBorderWithWidth(view, width, color, leftOffset, topOffset, bottomOffset));
}

CALayer::Ptr createLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return createLeftBorderWithWidth(view, width, color, 0, 0, 0);
}

UIView::Ptr createViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    return createViewBackedLeftBorderWithWidth(view, width, color, 0, 0, 0);
}

void addLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addLeftBorderWithWidth(view, width, color, 0, 0, 0);
}

void addViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addViewBackedLeftBorderWithWidth(view, width, color, 0, 0, 0);
}

void addAutolayoutLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color) {
    addSubview(view, createViewBackedLeftBorderWithWidth(view, width, color, 0, 0, 0));
}

}  // namespace LVBorders
