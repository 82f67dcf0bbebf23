#pragma once
// A bordered text field in one call, a placeholder colour and a change block that runs after every
// edit that is not mid-composition. State lives with the field (associated values). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "Masonry/MASConstraintMaker.h"
#include "UIKit/UIColor.h"
#include "UIKit/UIFont.h"
#include "UIKit/UITextField.h"

namespace UITextFieldAdd {

using TextFieldChangeBlock = std::function<void(const UITextField::Ptr& field)>;

// Font, text colour, layer border and corners, placeholder colour; added to the superview and laid
// out by the block when both are given; the field's own editing changes reach textFieldTextChange.
// placeText is not applied.
UITextField::Ptr hb_textFieldWithFont(const UIFont::Ptr& font, const UIColor::Ptr& textColor,
                                      const UIColor::Ptr& borderColor, CGFloat borderWidth, CGFloat cornerRadiu,
                                      const UIColor::Ptr& placeColor, const std::string& placeText,
                                      const UIView::Ptr& superView, const MASConstraintBlock& constraints);
// nil: red 0, green 0, blue 0.0980392 at alpha 0.22. Applies to the placeholder text the field has now.
void hb_setPlaceholderColor(const UITextField::Ptr& field, const UIColor::Ptr& color);
UIColor::Ptr placeholderColor(const UITextField::Ptr& field);
void setTextFieldChangeBlock(const UITextField::Ptr& field, TextFieldChangeBlock block);
TextFieldChangeBlock textFieldChangeBlock(const UITextField::Ptr& field);
// Runs the change block unless text is being composed.
void textFieldTextChange(const UITextField::Ptr& field);

}  // namespace UITextFieldAdd
