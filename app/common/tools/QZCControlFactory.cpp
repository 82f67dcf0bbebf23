/*
 * Builds ready-made UIKit controls, setting frame, texts, colours, images and action in one call.
 * The class keeps no state: each call makes a new control and hands it to the caller, who still
 * has to add it to a view. Labels with an action go through addTap, and most plain buttons start
 * from customButton and then receive their images or background. Gradient buttons are ColorButton
 * objects set up by their own initialiser, and separator lines take their picture from
 * QZCCreatImage.
 */
#include "common/tools/QZCControlFactory.h"

#include "Foundation/NSString.h"
#include "UIKit/NSAttributedString.h"
#include "UIKit/UITapGestureRecognizer.h"
#include "common/controls/ColorButton.h"
#include "common/tools/QZCCreatImage.h"

namespace {

// Gives a label a tap action. Without a target the label stays as it is and the action is dropped,
// unlike the buttons here, which register an action even when the target is null.
void addTap(const UILabel::Ptr& label, const std::shared_ptr<NSObject>& target, QZCControlFactory::TapAction action) {
    if (!target) return;
    // UIKit labels ignore touches by default, so the recogniser would never fire without this.
    label->setUserInteractionEnabled(true);
    auto tap = NSAlloc<UITapGestureRecognizer>();
    tap->initWithTarget(target, std::move(action));
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    // Whether the target is also a recogniser delegate is found out at run time; for any other
    // target the delegate is simply not set.
    if (auto delegate = std::dynamic_pointer_cast<UIGestureRecognizerDelegate>(target)) tap->setDelegate(delegate);
    label->addGestureRecognizer(tap);
}

// Common start of the plain buttons. The title is set even when it is empty, and an empty action
// registers nothing, so the caller can add one later.
UIButton::Ptr customButton(CGRect frame, const std::string& title, const std::shared_ptr<NSObject>& target,
                           QZCControlFactory::ButtonAction action, NSInteger tag) {
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTag(tag);
    button->setTitle(title, UIControlStateNormal);
    if (action) button->addTarget(target, std::move(action), UIControlEventTouchUpInside);
    return button;
}

}  // namespace

UILabel::Ptr QZCControlFactory::creatLabelWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(frame);
    label->setBackgroundColor(backgroundColor);
    return label;
}

UILabel::Ptr QZCControlFactory::creatLabelWithFrame(CGRect frame, const std::string& text, const UIFont::Ptr& font,
                                                    const UIColor::Ptr& textColor,
                                                    const std::shared_ptr<NSObject>& target, TapAction action) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(frame);
    label->setText(text);
    // A null font leaves the label with the font it was created with.
    if (font) label->setFont(font);
    label->setTextColor(textColor);
    label->setBackgroundColor(UIColor::clearColor());
    addTap(label, target, std::move(action));
    return label;
}

// Joins both texts into one attributed string and colours each part by its range. With "Temp" and
// "25" the first colour covers 4 characters from position 0 and the second covers 2 from position
// 4. An empty part or a null colour adds no colour attribute.
UILabel::Ptr QZCControlFactory::creatLabelWithFrame(CGRect frame, const std::string& textOne,
                                                    const std::string& textTow, const UIFont::Ptr& font,
                                                    const UIColor::Ptr& textOneColor,
                                                    const UIColor::Ptr& textTowColor,
                                                    const std::shared_ptr<NSObject>& target, TapAction action) {
    auto label = NSAlloc<UILabel>();
    label->initWithFrame(frame);
    label->setBackgroundColor(UIColor::clearColor());
    if (font) label->setFont(font);
    NSMutableAttributedString text{NSAttributedString(textOne + textTow)};
    // Ranges count characters as NSString does, not the bytes of the std::string, so the lengths
    // must come from NSString::length. Using size() would shift the colours as soon as a text
    // holds a character outside ASCII.
    if (font) text.addAttribute(NSFontAttributeName, font, NSMakeRange(0, NSString::length(textOne + textTow)));
    NSUInteger oneLength = NSString::length(textOne);
    if (textOneColor && oneLength > 0)
        text.addAttribute(NSForegroundColorAttributeName, textOneColor, NSMakeRange(0, oneLength));
    if (textTowColor && !textTow.empty())
        text.addAttribute(NSForegroundColorAttributeName, textTowColor,
                          NSMakeRange(oneLength, NSString::length(textTow)));
    label->setAttributedText(text);
    // The tap belongs to the whole label; the action is not told apart by which of the two texts
    // was touched.
    addTap(label, target, std::move(action));
    return label;
}

std::shared_ptr<ColorButton> QZCControlFactory::creatButtonWithFrame(
    CGRect frame, const std::string& title, const std::shared_ptr<NSObject>& target, ButtonAction action,
    NSInteger tag, const std::vector<UIColor::Ptr>& colorArrNormal, const std::vector<UIColor::Ptr>& colorArrHighlight,
    NSInteger gradientType, NSInteger cornerRadius) {
    auto button = NSAlloc<ColorButton>();
    // The colours, gradient type and corner radius go in through the initialiser, which is why
    // this button is not made by customButton.
    button->initWithFrame(frame, colorArrNormal, colorArrHighlight, gradientType, cornerRadius);
    button->setTitle(title, UIControlStateNormal);
    button->setTag(tag);
    if (action) button->addTarget(target, std::move(action), UIControlEventTouchUpInside);
    return button;
}

std::shared_ptr<ColorButton> QZCControlFactory::creatButtonWithFrame(
    CGRect frame, const std::string& title, const std::shared_ptr<NSObject>& target, ButtonAction action,
    NSInteger tag, const std::vector<UIColor::Ptr>& colorArrNormal, const std::vector<UIColor::Ptr>& colorArrHighlight,
    NSInteger gradientType) {
    // The ninth argument selects the overload above, so both forms share one way of building.
    return creatButtonWithFrame(frame, title, target, std::move(action), tag, colorArrNormal, colorArrHighlight,
                                gradientType, 5);
}

UIButton::Ptr QZCControlFactory::creatButtonWithFrame(CGRect frame, const std::string& title,
                                                      const std::shared_ptr<NSObject>& target, ButtonAction action,
                                                      NSInteger tag, const UIColor::Ptr& backgroundColor) {
    auto button = customButton(frame, title, target, std::move(action), tag);
    // Set once for the button and not per state, unlike the images of the makers below.
    button->setBackgroundColor(backgroundColor);
    return button;
}

UIButton::Ptr QZCControlFactory::creatButtonWithFrameBackgroundHighlighted(
    CGRect frame, const std::string& title, const std::shared_ptr<NSObject>& target, ButtonAction action,
    NSInteger tag, const UIImage::Ptr& normalBackgroundImage, const UIImage::Ptr& highlightedBackgroundImage) {
    auto button = customButton(frame, title, target, std::move(action), tag);
    // Background images lie behind the title, so title and picture can overlap.
    button->setBackgroundImage(normalBackgroundImage, UIControlStateNormal);
    button->setBackgroundImage(highlightedBackgroundImage, UIControlStateHighlighted);
    return button;
}

UIButton::Ptr QZCControlFactory::creatButtonWithFrameBackgroundSelected(
    CGRect frame, const std::string& title, const std::shared_ptr<NSObject>& target, ButtonAction action,
    NSInteger tag, const UIImage::Ptr& normalBackgroundImage, const UIImage::Ptr& selectedBackgroundImage) {
    auto button = customButton(frame, title, target, std::move(action), tag);
    // setImage places the picture beside the title, whereas a background image would lie behind
    // it.
    button->setImage(normalBackgroundImage, UIControlStateNormal);
    button->setImage(selectedBackgroundImage, UIControlStateSelected);
    return button;
}

UIButton::Ptr QZCControlFactory::creatButtonWithFrameImageSelected(CGRect frame, const std::string& title,
                                                                   const std::shared_ptr<NSObject>& target,
                                                                   ButtonAction action, NSInteger tag,
                                                                   const UIImage::Ptr& normalImage,
                                                                   const UIImage::Ptr& selectedImage) {
    // Built here and not by customButton because that helper sets the title in every case, while
    // this one leaves it unset when the text is empty.
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(frame);
    button->setTag(tag);
    if (!title.empty()) button->setTitle(title, UIControlStateNormal);
    button->setImage(normalImage, UIControlStateNormal);
    // UIKit does not select a button on a tap. This image appears once the caller sets the
    // selected state, usually in the action.
    button->setImage(selectedImage, UIControlStateSelected);
    if (action) button->addTarget(target, std::move(action), UIControlEventTouchUpInside);
    return button;
}

UIButton::Ptr QZCControlFactory::creatButtonWithFrameImageHighlighted(CGRect frame, const std::string& title,
                                                                      const std::shared_ptr<NSObject>& target,
                                                                      ButtonAction action, NSInteger tag,
                                                                      const UIImage::Ptr& normalImage,
                                                                      const UIImage::Ptr& highlightedImage) {
    auto button = customButton(frame, title, target, std::move(action), tag);
    button->setImage(normalImage, UIControlStateNormal);
    // Shown while the finger holds the button down; it needs no state handling by the caller.
    button->setImage(highlightedImage, UIControlStateHighlighted);
    return button;
}

UITextField::Ptr QZCControlFactory::creatTextFieldWithFrame(CGRect frame, const std::string& placeHolder,
                                                            std::weak_ptr<UITextFieldDelegate> delegate,
                                                            NSInteger tag, const UIColor::Ptr& textColor,
                                                            const UIColor::Ptr& placeholderTextColor) {
    auto field = NSAlloc<UITextField>();
    field->initWithFrame(frame);
    field->setPlaceholder(placeHolder);
    // The delegate arrives as a weak pointer, so this call does not keep it alive; the caller must
    // hold it elsewhere.
    field->setDelegate(std::move(delegate));
    field->setTag(tag);
    field->setTextColor(textColor);
    // The attributed placeholder replaces the plain one set above. The field's current font goes
    // into the attributes so that the coloured text keeps it; a font given to the field later is
    // not picked up by these attributes.
    if (placeholderTextColor) {
        NSAttributes attributes{{NSForegroundColorAttributeName, placeholderTextColor}};
        if (auto font = field->font()) attributes[NSFontAttributeName] = font;
        field->setAttributedPlaceholder(NSAttributedString(placeHolder, attributes));
    }
    return field;
}

UIImageView::Ptr QZCControlFactory::creatImageViewWithFrame(CGRect frame, const std::string& image) {
    auto view = NSAlloc<UIImageView>();
    view->initWithFrame(frame);
    // An empty name skips the lookup and leaves the view without an image.
    view->setImage(image.empty() ? nullptr : UIImage::imageNamed(image));
    return view;
}

UIImageView::Ptr QZCControlFactory::creatLineWithFrame(CGRect frame, const UIColor::Ptr& backgroundColor) {
    auto view = NSAlloc<UIImageView>();
    view->initWithFrame(frame);
    // The same colour at both ends makes the gradient solid, so the type 1 has no visible effect.
    // Only the size of the frame matters for the image; a null colour or a frame without width or
    // height gives a view with no image.
    view->setImage(QZCCreatImage::creatImageFromColors({backgroundColor, backgroundColor}, 1, frame));
    return view;
}
