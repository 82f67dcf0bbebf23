#pragma once
// A button whose title and image sit in fixed rectangles when these are set (not empty, not zero);
// otherwise the platform places them.

#include <memory>

#include "UIKit/UIButton.h"

class YLButton : public UIButton {
public:
    using Ptr = std::shared_ptr<YLButton>;

    CGRect titleRect() const { return _titleRect; }
    void setTitleRect(CGRect rect);
    CGRect imageRect() const { return _imageRect; }
    void setImageRect(CGRect rect);

    CGRect titleRectForContentRect(CGRect contentRect) const override;
    CGRect imageRectForContentRect(CGRect contentRect) const override;

private:
    CGRect _titleRect = CGRectZero;
    CGRect _imageRect = CGRectZero;
};
