#pragma once
// A label that keeps its text away from its edges by textInsets; its natural size includes them.

#include <memory>

#include "UIKit/UILabel.h"

class SAInsetLabel : public UILabel {
public:
    using Ptr = std::shared_ptr<SAInsetLabel>;

    // Top, left, bottom, right in points; zero at first. Setting asks for no layout or redraw.
    UIEdgeInsets textInsets() const { return _textInsets; }
    void setTextInsets(UIEdgeInsets insets) { _textInsets = insets; }

    // The plain label's rectangle for the bounds (not reduced first), grown by the insets.
    CGRect textRectForBounds(CGRect bounds, NSInteger numberOfLines) const override;
    // Draws in the rectangle shrunk by the insets.
    void drawTextInRect(CGRect rect) override;

private:
    UIEdgeInsets _textInsets{};
};
