/*
 * Styles a thin bar view through its background colour and layer radius, and works out where it
 * belongs under a cell; the frame is only returned, so the caller applies it.
 */
#include "CategoryView/CategoryIndicatorLineView.h"

void CategoryIndicatorLineView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setUserInteractionEnabled(false);
}

void CategoryIndicatorLineView::setIndicatorColor(UIColor::Ptr color) {
    _indicatorColor = std::move(color);
    setBackgroundColor(_indicatorColor);
}

void CategoryIndicatorLineView::setIndicatorCornerRadius(CGFloat radius) {
    _indicatorCornerRadius = radius;
    layer()->setCornerRadius(radius);
}

CGRect CategoryIndicatorLineView::frameUnderCell(CGRect cellFrame, CGFloat stripHeight) const {
    // A cell at x 100, 60 wide, with indicatorWidth 20 gives x = 130 - 10 = 120.
    const CGFloat width = _indicatorWidth > 0 ? _indicatorWidth : cellFrame.size.width;
    return CGRectMake(CGRectGetMidX(cellFrame) - width / 2, stripHeight - _verticalMargin - _indicatorHeight, width,
                      _indicatorHeight);
}
