/*
 * Tests whole texts with an NSPredicate; the two number tests only supply patterns, so "-5" passes
 * the signed one alone and "12a" passes neither.
 */
#include "common/categories/NSString+XXTextField.h"

#include "Foundation/NSPredicate.h"

namespace NSStringXXTextField {

bool isTextFieldMatchWithRegularExpression(const std::string& text, const std::string& pattern) {
    const auto predicate = NSPredicate::predicateWithFormat("SELF MATCHES %@", pattern);
    return predicate && predicate->evaluateWithObject(text);
}

bool isTextFieldIntValue(const std::string& text) { return isTextFieldMatchWithRegularExpression(text, "[-]{0,1}[0-9]*"); }

bool isTextFieldUnsignedIntValue(const std::string& text) {
    return isTextFieldMatchWithRegularExpression(text, "[0-9]+");
}

}  // namespace NSStringXXTextField
