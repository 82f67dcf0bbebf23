#pragma once
// Texts are UTF-8 std::string. The platform's text operations are functions of this namespace,
// the text first. Lengths and ranges count UTF-16 units, as the platform did.

#include <string>
#include <string_view>

#include "Foundation/NSObjCRuntime.h"

namespace NSString {

// Numeric reads by the platform's prefix rules: leading white space is skipped, an optional sign and
// the longest numeric prefix are read, anything else reads as 0. Results past the type's range are
// clamped to its bounds.
int intValue(std::string_view text);
NSInteger integerValue(std::string_view text);
long long longLongValue(std::string_view text);
double doubleValue(std::string_view text);
float floatValue(std::string_view text);
// YES when, after white space, an optional sign and zeros, the text starts with Y, y, T, t or 1-9.
bool boolValue(std::string_view text);

}  // namespace NSString
