#pragma once
// The developer options' access code, a build setting of five digits; a typed text matches only as a whole.

#include <string>

namespace SAAboutMineAccessCode {

const std::string& developerCode();
bool matches(const std::string& typed);

}  // namespace SAAboutMineAccessCode
