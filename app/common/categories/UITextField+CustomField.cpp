/*
 * Registers an initialiser hook that gives each new text field one fixed tint colour.
 */
#include "common/categories/UITextField+CustomField.h"

#include "PLXUIKit/UIColor+LVColor.h"
#include "UIKit/UITextField.h"

namespace CustomField {

void install() {
    UITextField::setInitHook([](UITextField& field) { field.setTintColor(LVColor::lv_colorWithHexString("#4E92FF")); });
}

}  // namespace CustomField
