#pragma once
// Whole-text pattern tests of the limited text field's number inputs.

#include <string>

namespace NSStringXXTextField {

// Whether the whole text matches the ICU pattern ("SELF MATCHES"); NO for a bad pattern.
bool isTextFieldMatchWithRegularExpression(const std::string& text, const std::string& pattern);
// An optional minus sign and digits (a lone minus sign and the empty text pass).
bool isTextFieldIntValue(const std::string& text);
// One digit or more.
bool isTextFieldUnsignedIntValue(const std::string& text);

}  // namespace NSStringXXTextField
