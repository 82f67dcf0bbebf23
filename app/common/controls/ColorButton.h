#pragma once
// A button whose backgrounds are linear gradients: the normal state of one colour array, the
// highlighted state of another, drawn over the button's frame size with QZCCreatImage's gradient
// types; its layer rounds the corners and clips.

#include <memory>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"

class ColorButton : public UIButton {
public:
    using Ptr = std::shared_ptr<ColorButton>;
    using UIButton::initWithFrame;

    void initWithFrame(CGRect frame, const std::vector<UIColor::Ptr>& normalColors,
                       const std::vector<UIColor::Ptr>& highlightColors, NSInteger gradientType,
                       NSInteger cornerRadius);
};
