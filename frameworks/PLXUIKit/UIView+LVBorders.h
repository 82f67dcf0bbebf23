#pragma once
// One-sided borders: a line of a given thickness and colour along one edge of a view, with optional
// offsets from the edges, as a plain layer or as a plain subview.
//
// The rectangle is computed once from the view's frame size at the time of the call. Layer-backed
// borders keep it; view-backed borders carry an autoresizing mask that keeps them at their edge when the
// view is resized later. No state: every call makes a new border (a caller that adds from its layout
// pass adds one per pass). The create forms return the border without adding it; the add forms add it
// on top (topmost sublayer or subview). Arguments are not checked: offsets larger than the view give
// negative lengths, which layers and views take as they take any such frame. Main thread only.

#include <memory>

#include "QuartzCore/CALayer.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace LVBorders {

// Top: (left, top, W - left - right, height).
CALayer::Ptr createTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
UIView::Ptr createViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
void addTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
void addViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
CALayer::Ptr createTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                       CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset);
UIView::Ptr createViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                                CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset);
void addTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color, CGFloat leftOffset,
                            CGFloat rightOffset, CGFloat topOffset);
void addViewBackedTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                      CGFloat leftOffset, CGFloat rightOffset, CGFloat topOffset);

// Right: (W - width - right, top, width, H - top - bottom).
CALayer::Ptr createRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
UIView::Ptr createViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
void addRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
void addViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
CALayer::Ptr createRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                        CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset);
UIView::Ptr createViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                                 CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset);
void addRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color, CGFloat rightOffset,
                             CGFloat topOffset, CGFloat bottomOffset);
void addViewBackedRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                       CGFloat rightOffset, CGFloat topOffset, CGFloat bottomOffset);

// Bottom: (left, H - height - bottom, W - left - right, height).
CALayer::Ptr createBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
UIView::Ptr createViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
void addBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
void addViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
CALayer::Ptr createBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                          CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset);
UIView::Ptr createViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                                   CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset);
void addBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color, CGFloat leftOffset,
                               CGFloat rightOffset, CGFloat bottomOffset);
void addViewBackedBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color,
                                         CGFloat leftOffset, CGFloat rightOffset, CGFloat bottomOffset);

// Left: (left, top, width, H - top - bottom).
CALayer::Ptr createLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
UIView::Ptr createViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
void addLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
void addViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
CALayer::Ptr createLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                       CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset);
UIView::Ptr createViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                                CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset);
void addLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color, CGFloat leftOffset,
                            CGFloat topOffset, CGFloat bottomOffset);
void addViewBackedLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color,
                                      CGFloat leftOffset, CGFloat topOffset, CGFloat bottomOffset);

// Building blocks.
CALayer::Ptr getOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color);
UIView::Ptr getViewBackedOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color);
void addOneSidedBorderWithFrame(const UIView::Ptr& view, CGRect frame, const UIColor::Ptr& color);

// View-backed borders of a side with no offsets, added as subviews; their autoresizing mask (no
// constraints) keeps them at the edge.
void addAutolayoutTopBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
void addAutolayoutLeftBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);
void addAutolayoutBottomBorderWithHeight(const UIView::Ptr& view, CGFloat height, const UIColor::Ptr& color);
void addAutolayoutRightBorderWithWidth(const UIView::Ptr& view, CGFloat width, const UIColor::Ptr& color);

}  // namespace LVBorders
