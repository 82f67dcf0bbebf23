#pragma once
// The base of the progress views: colours and a line width for subclasses to draw with, and a centred
// label (hidden at first). The setters only store; drawing is the subclasses' business.

#include <memory>

#include "UIKit/UILabel.h"
#include "UIKit/UIView.h"

class SYProgressView : public UIView {
public:
    using Ptr = std::shared_ptr<SYProgressView>;

    // Makes the label and hides it, clips, and sets blue progress, light grey default and black line
    // colours and a line width of 1.
    void initWithFrame(CGRect frame) override;

    UIColor::Ptr defaultColor() const { return _defaultColor; }
    void setDefaultColor(UIColor::Ptr color) { _defaultColor = std::move(color); }
    UIColor::Ptr progressColor() const { return _progressColor; }
    void setProgressColor(UIColor::Ptr color) { _progressColor = std::move(color); }
    UIColor::Ptr lineColor() const { return _lineColor; }
    void setLineColor(UIColor::Ptr color) { _lineColor = std::move(color); }
    double lineWidth() const { return _lineWidth; }
    void setLineWidth(double width) { _lineWidth = width; }

    // Made on first use over the view's bounds and added: black, centred, clipping, medium system font
    // of (shorter side of the main screen) / 375 x 18 points.
    const UILabel::Ptr& label();

    // Empty; subclasses draw their progress here.
    virtual void initializeProgress() {}

private:
    UIColor::Ptr _defaultColor;
    UIColor::Ptr _progressColor;
    UIColor::Ptr _lineColor;
    double _lineWidth = 0;
    UILabel::Ptr _label;
};
