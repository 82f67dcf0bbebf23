/*
 * Checks and repairs UTF-8 byte by byte, and leaves offset arithmetic to NSString. sanitizedUtf8
 * walks the text with sequenceLength, which judges one sequence at a time. The code keeps no state
 * between calls.
 */
#include "UIKit/TextUnits.h"

#include <algorithm>

#include "Foundation/NSString.h"

namespace TextUnits {
namespace {

// The length of the well-formed sequence at the start of text, or 0 when it is ill-formed.
size_t sequenceLength(std::string_view text, size_t at) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return 1;
    // Leads 0x80 to 0xC1 give 0: continuation bytes, and C0 and C1, which could only start
    // overlong forms. The size test must come before the loop, or a sequence cut off by the text's
    // end would be read past it.
    size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i)
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
    unsigned char second = byte(at + 1);
    if (lead == 0xE0 && second < 0xA0) return 0;  // overlong
    if (lead == 0xED && second >= 0xA0) return 0;  // surrogate code point
    if (lead == 0xF0 && second < 0x90) return 0;  // overlong
    if (lead == 0xF4 && second >= 0x90) return 0;  // past U+10FFFF
    return length;
}

}  // namespace

std::string sanitizedUtf8(std::string_view text) {
    // Most text is well formed: known so after one scan, and copied whole.
    size_t at = 0;
    while (at < text.size())
        if (size_t length = sequenceLength(text, at)) at += length;
        else break;
    if (at == text.size()) return std::string(text);
    std::string out;
    out.reserve(text.size() + 2);
    out.append(text.substr(0, at));
    while (at < text.size()) {
        size_t length = sequenceLength(text, at);
        if (length) {
            out.append(text.substr(at, length));
            at += length;
        } else {
            // One U+FFFD covers the bad byte and the continuation bytes right after it: E2 82 41
            // becomes U+FFFD and "A".
            out.append("\xEF\xBF\xBD");
            ++at;
            while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
        }
    }
    return out;
}

NSUInteger utf16Length(std::string_view text) { return NSString::length(text); }

size_t utf8Offset(std::string_view text, NSUInteger utf16Offset) {
    return NSString::utf8OffsetFromUtf16Offset(text, utf16Offset);
}

NSUInteger utf16Offset(std::string_view text, size_t utf8Offset) {
    return NSString::utf16OffsetFromUtf8Offset(text, utf8Offset);
}

NSRange clampedRange(NSRange range, NSUInteger length) {
    NSUInteger location = std::min(range.location, length);
    // Subtracting cannot overflow, where location + length could: {8, 10} in a text of 10 gives
    // {8, 2}.
    return {location, std::min(range.length, length - location)};
}

}  // namespace TextUnits
