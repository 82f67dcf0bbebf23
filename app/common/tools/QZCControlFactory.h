#pragma once
// One-call makers of labels, buttons, a text field, an image view and separator lines from a frame and
// a few styling arguments. Button actions run on touch-up-inside with the target held weakly (a nil
// target: always); a label's action runs on a single one-finger tap. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "UIKit/UIButton.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UIGestureRecognizer.h"
#include "UIKit/UIImage.h"
#include "UIKit/UIImageView.h"
#include "UIKit/UILabel.h"
#include "UIKit/UITextField.h"

class ColorButton;

class QZCControlFactory {
public:
    using ButtonAction = UIControl::ActionBlock;
    using TapAction = UIGestureRecognizer::Action;

    static UILabel::Ptr creatLabelWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor);
    // Clear background. With a target: user interaction on and a single-tap recogniser (its delegate
    // the target, when the target is one) that runs the action.
    static UILabel::Ptr creatLabelWithFrame(CGRect frame, const std::string& text, const UIFont::Ptr& font,
                                            const UIColor::Ptr& textColor, const std::shared_ptr<NSObject>& target,
                                            TapAction action);
    // The first text then the second, each wholly in its own colour.
    static UILabel::Ptr creatLabelWithFrame(CGRect frame, const std::string& textOne, const std::string& textTow,
                                            const UIFont::Ptr& font, const UIColor::Ptr& textOneColor,
                                            const UIColor::Ptr& textTowColor, const std::shared_ptr<NSObject>& target,
                                            TapAction action);

    // Gradient buttons (ColorButton); the second form has corner radius 5.
    static std::shared_ptr<ColorButton> creatButtonWithFrame(
        CGRect frame, const std::string& title, const std::shared_ptr<NSObject>& target, ButtonAction action,
        NSInteger tag, const std::vector<UIColor::Ptr>& colorArrNormal,
        const std::vector<UIColor::Ptr>& colorArrHighlight, NSInteger gradientType, NSInteger cornerRadius);
    static std::shared_ptr<ColorButton> creatButtonWithFrame(
        CGRect frame, const std::string& title, const std::shared_ptr<NSObject>& target, ButtonAction action,
        NSInteger tag, const std::vector<UIColor::Ptr>& colorArrNormal,
        const std::vector<UIColor::Ptr>& colorArrHighlight, NSInteger gradientType);
    static UIButton::Ptr creatButtonWithFrame(CGRect frame, const std::string& title,
                                              const std::shared_ptr<NSObject>& target, ButtonAction action,
                                              NSInteger tag, const UIColor::Ptr& backgroundColor);
    // Background images for the normal and the highlighted state.
    static UIButton::Ptr creatButtonWithFrameBackgroundHighlighted(CGRect frame, const std::string& title,
                                                                   const std::shared_ptr<NSObject>& target,
                                                                   ButtonAction action, NSInteger tag,
                                                                   const UIImage::Ptr& normalBackgroundImage,
                                                                   const UIImage::Ptr& highlightedBackgroundImage);
    // Despite the names, (foreground) images for the normal and the selected state.
    static UIButton::Ptr creatButtonWithFrameBackgroundSelected(CGRect frame, const std::string& title,
                                                                const std::shared_ptr<NSObject>& target,
                                                                ButtonAction action, NSInteger tag,
                                                                const UIImage::Ptr& normalBackgroundImage,
                                                                const UIImage::Ptr& selectedBackgroundImage);
    // Images for the normal and the selected state; the title only when one is given.
    static UIButton::Ptr creatButtonWithFrameImageSelected(CGRect frame, const std::string& title,
                                                           const std::shared_ptr<NSObject>& target,
                                                           ButtonAction action, NSInteger tag,
                                                           const UIImage::Ptr& normalImage,
                                                           const UIImage::Ptr& selectedImage);
    // Images for the normal and the highlighted state.
    static UIButton::Ptr creatButtonWithFrameImageHighlighted(CGRect frame, const std::string& title,
                                                              const std::shared_ptr<NSObject>& target,
                                                              ButtonAction action, NSInteger tag,
                                                              const UIImage::Ptr& normalImage,
                                                              const UIImage::Ptr& highlightedImage);

    // The placeholder drawn in placeholderTextColor when one is given.
    static UITextField::Ptr creatTextFieldWithFrame(CGRect frame, const std::string& placeHolder,
                                                    std::weak_ptr<UITextFieldDelegate> delegate, NSInteger tag,
                                                    const UIColor::Ptr& textColor,
                                                    const UIColor::Ptr& placeholderTextColor);
    // The image of the resource name (none when there is no such resource).
    static UIImageView::Ptr creatImageViewWithFrame(CGRect frame, const std::string& image);
    // A separator: an image view whose image is a solid image of the colour over the frame's size.
    static UIImageView::Ptr creatLineWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor);
};
