/*
 * Builds a styled text field and keeps its placeholder colour and change block as associated
 * values on the field. An editing-changed event goes to textFieldTextChange, which looks up the
 * block and calls it. Only fields made by hb_textFieldWithFont have that event connected here; for
 * another field, setTextFieldChangeBlock just stores the block.
 */
#include "common/categories/UITextField+Add.h"

#include "UIKit/NSAttributedString.h"

namespace UITextFieldAdd {

namespace {
const std::string kPlaceholderColorKey = "UITextFieldAdd.placeholderColor";
const std::string kChangeBlockKey = "UITextFieldAdd.textFieldChangeBlock";
}  // namespace

UITextField::Ptr hb_textFieldWithFont(const UIFont::Ptr& font, const UIColor::Ptr& textColor,
                                      const UIColor::Ptr& borderColor, CGFloat borderWidth, CGFloat cornerRadiu,
                                      const UIColor::Ptr& placeColor, const std::string& /*placeText*/,
                                      const UIView::Ptr& superView, const MASConstraintBlock& constraints) {
    auto field = NSNew<UITextField>();
    if (font) field->setFont(font);
    field->setTextColor(textColor);
    field->layer()->setBorderColor(borderColor ? borderColor->CGColor() : CGColor());
    field->layer()->setBorderWidth(borderWidth);
    field->layer()->setCornerRadius(cornerRadiu);
    // Comes after setFont because the placeholder attributes take over the font the field has at
    // this moment.
    hb_setPlaceholderColor(field, placeColor);
    if (superView && constraints) {
        superView->addSubview(field);
        mas_makeConstraints(field, constraints);
    }
    // The field holds this action itself, so a strong capture would form a cycle and the field
    // would never be freed.
    std::weak_ptr<UITextField> weakField = field;
    field->addTarget(
        field,
        [weakField](const std::shared_ptr<UIControl>&, UIEvent*) {
            if (auto self = weakField.lock()) textFieldTextChange(self);
        },
        UIControlEventEditingChanged, "textFieldTextChange:");
    return field;
}

void hb_setPlaceholderColor(const UITextField::Ptr& field, const UIColor::Ptr& color) {
    if (!field) return;
    auto colour = color ? color : UIColor::colorWithRed(0, 0, 0.0980392, 0.22);
    // Stores the colour after the default is filled in, so placeholderColor returns the default,
    // not null, once null was passed here.
    field->setAssociatedValue(kPlaceholderColorKey, colour);
    NSAttributes attributes{{NSForegroundColorAttributeName, colour}};
    if (auto font = field->font()) attributes[NSFontAttributeName] = font;
    field->setAttributedPlaceholder(NSAttributedString(field->placeholder(), attributes));
}

UIColor::Ptr placeholderColor(const UITextField::Ptr& field) {
    auto* colour = field ? field->associatedValueAs<UIColor::Ptr>(kPlaceholderColorKey) : nullptr;
    return colour ? *colour : nullptr;
}

void setTextFieldChangeBlock(const UITextField::Ptr& field, TextFieldChangeBlock block) {
    if (field) field->setAssociatedValue(kChangeBlockKey, std::move(block));
}

TextFieldChangeBlock textFieldChangeBlock(const UITextField::Ptr& field) {
    auto* block = field ? field->associatedValueAs<TextFieldChangeBlock>(kChangeBlockKey) : nullptr;
    return block ? *block : nullptr;
}

void textFieldTextChange(const UITextField::Ptr& field) {
    // Marked text is input still being composed, as with Chinese or Japanese keyboards, so the
    // block sees only committed text.
    if (!field || field->markedTextRange()) return;
    // This is a copy of the stored block, so the block may replace itself on the field while it
    // runs.
    if (auto block = textFieldChangeBlock(field)) block(field);
}

}  // namespace UITextFieldAdd
