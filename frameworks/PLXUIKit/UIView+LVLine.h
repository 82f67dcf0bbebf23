#pragma once
// Hairlines: a 0.5-point line subview along one edge of a view (one pixel at scale 2), placed by
// visual-format constraints so that it follows the view's size; the default colour is the light grey
// #EDEDEE.
//
// No state: every call adds a new line as the view's last subview and returns it. Spaces are the
// distances of the line's ends from the view's edges (left and right for top and bottom lines, top and
// bottom for left and right lines). Main thread only.

#include <memory>

#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

namespace LVLine {

UIView::Ptr addTopLine(const UIView::Ptr& view);
UIView::Ptr addTopLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color);
UIView::Ptr addTopLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace);
UIView::Ptr addTopLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace, const UIColor::Ptr& color);

UIView::Ptr addLeftLine(const UIView::Ptr& view);
UIView::Ptr addLeftLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color);
UIView::Ptr addLeftLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace);
UIView::Ptr addLeftLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace, const UIColor::Ptr& color);

UIView::Ptr addBottomLine(const UIView::Ptr& view);
UIView::Ptr addBottomLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color);
UIView::Ptr addBottomLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace);
UIView::Ptr addBottomLine(const UIView::Ptr& view, CGFloat leftSpace, CGFloat rightSpace, const UIColor::Ptr& color);

UIView::Ptr addRightLine(const UIView::Ptr& view);
UIView::Ptr addRightLineWithcolor(const UIView::Ptr& view, const UIColor::Ptr& color);
UIView::Ptr addRightLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace);
UIView::Ptr addRightLine(const UIView::Ptr& view, CGFloat topSpace, CGFloat bottomSpace, const UIColor::Ptr& color);

}  // namespace LVLine
