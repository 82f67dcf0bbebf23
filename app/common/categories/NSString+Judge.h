#pragma once
// Account text tests: phone numbers, passwords, e-mail addresses.

#include <string>

namespace Judge {

// 11 characters starting as a mainland mobile number.
bool isPhoneFormat(const std::string& text);
bool isEmptyString(const std::string& text);  // empty, "nil", "<nil>" or "(null)"
// 6 to 12 characters, letters and digits only, at least one of each.
bool isPasswordFormat(const std::string& text);
bool IsEmailAdress(const std::string& text);

}  // namespace Judge
