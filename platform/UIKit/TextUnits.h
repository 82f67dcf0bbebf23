#pragma once
// Internal to the UIKit library: the text classes keep their texts as valid UTF-8 (sanitizedUtf8) and
// count them in UTF-16 units through Foundation's NSString.

#include <string>
#include <string_view>

#include "Foundation/NSRange.h"

namespace TextUnits {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one UTF-16 unit each).
std::string sanitizedUtf8(std::string_view text);
NSUInteger utf16Length(std::string_view text);
// The byte offset of a UTF-16 offset; an offset inside a surrogate pair maps to the pair's start,
// one past the end to the text's size.
size_t utf8Offset(std::string_view text, NSUInteger utf16Offset);
NSUInteger utf16Offset(std::string_view text, size_t utf8Offset);
// The range clamped to a text of that length: a location past the end becomes the end.
NSRange clampedRange(NSRange range, NSUInteger length);

}  // namespace TextUnits
