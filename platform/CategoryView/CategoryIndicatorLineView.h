#pragma once
// The line a tab strip draws under its selected title: indicatorWidth wide (0: the title cell's width),
// indicatorHeight high, verticalMargin above the strip's bottom, centred under the cell. Its colour fills it;
// a gradient laid on its layer paints over the colour.

#include <memory>

#include "UIKit/UIColor.h"
#include "UIKit/UIView.h"

class CategoryIndicatorLineView : public UIView {
public:
    using Ptr = std::shared_ptr<CategoryIndicatorLineView>;

    void initWithFrame(CGRect frame) override;

    const UIColor::Ptr& indicatorColor() const { return _indicatorColor; }
    void setIndicatorColor(UIColor::Ptr color);
    CGFloat indicatorWidth() const { return _indicatorWidth; }
    void setIndicatorWidth(CGFloat width) { _indicatorWidth = width; }
    CGFloat indicatorHeight() const { return _indicatorHeight; }
    void setIndicatorHeight(CGFloat height) { _indicatorHeight = height; }
    CGFloat verticalMargin() const { return _verticalMargin; }
    void setVerticalMargin(CGFloat margin) { _verticalMargin = margin; }
    CGFloat indicatorCornerRadius() const { return _indicatorCornerRadius; }
    void setIndicatorCornerRadius(CGFloat radius);

    // The line's frame under a cell of the strip.
    CGRect frameUnderCell(CGRect cellFrame, CGFloat stripHeight) const;

private:
    UIColor::Ptr _indicatorColor;
    CGFloat _indicatorWidth = 0;
    CGFloat _indicatorHeight = 3;
    CGFloat _verticalMargin = 0;
    CGFloat _indicatorCornerRadius = 0;
};
