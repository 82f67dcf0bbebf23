#pragma once
// The base of the application's progress views: colours, line width and a centred label that
// subclasses draw with. initWithFrame hides the label and clips the view's layer; subclasses fill
// initializeProgress, which callers run once after setting the colours and the width.

#include <memory>

#include "UIKit/UIColor.h"
#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SYProgressView : public UIView {
public:
    using Ptr = std::shared_ptr<SYProgressView>;

    // Blue progress, light grey default, black line, line width 1; the label made and hidden.
    void initWithFrame(CGRect frame) override;

    UIColor::Ptr defaultColor() const { return _defaultColor; }
    void setDefaultColor(UIColor::Ptr color) { _defaultColor = std::move(color); }
    UIColor::Ptr progressColor() const { return _progressColor; }
    void setProgressColor(UIColor::Ptr color) { _progressColor = std::move(color); }
    UIColor::Ptr lineColor() const { return _lineColor; }
    void setLineColor(UIColor::Ptr color) { _lineColor = std::move(color); }
    CGFloat lineWidth() const { return _lineWidth; }
    void setLineWidth(CGFloat width) { _lineWidth = width; }
    // Made on first use over the view's bounds: clear, black, centred, clipping, medium system font of
    // (smaller side of the main screen) / 375 x 18.
    const UILabel::Ptr& label();

    virtual void initializeProgress() {}

private:
    UIColor::Ptr _defaultColor;
    UIColor::Ptr _progressColor;
    UIColor::Ptr _lineColor;
    CGFloat _lineWidth = 1;
    UILabel::Ptr _label;
};
