/*
 * Draws one gradient image for each of the two states when the button is initialised and lets
 * UIButton swap them on touch. The images are not redrawn if the frame changes later.
 */
#include "common/controls/ColorButton.h"

#include "common/tools/QZCCreatImage.h"

void ColorButton::initWithFrame(CGRect frame, const std::vector<UIColor::Ptr>& normalColors,
                                const std::vector<UIColor::Ptr>& highlightColors, NSInteger gradientType,
                                NSInteger cornerRadius) {
    UIButton::initWithFrame(frame);
    // The canvas starts at 0, 0 because the image has its own coordinates; the frame's position in
    // its superview plays no part.
    CGRect canvas = CGRectMake(0, 0, frame.size.width, frame.size.height);
    setBackgroundImage(QZCCreatImage::creatImageFromColors(normalColors, gradientType, canvas), UIControlStateNormal);
    setBackgroundImage(QZCCreatImage::creatImageFromColors(highlightColors, gradientType, canvas),
                       UIControlStateHighlighted);
    layer()->setCornerRadius(CGFloat(cornerRadius));
    // Without masking, the rectangular background images would cover the rounded corners.
    layer()->setMasksToBounds(true);
}
