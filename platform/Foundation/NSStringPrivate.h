#pragma once
// Internal to the Foundation library (its .cpp files only): the one UTF-8 decoder that every text
// operation shares, so that all of them count ill-formed bytes alike, and the bridges to ICU.

#include <string>
#include <string_view>

#include <unicode/uniset.h>
#include <unicode/unistr.h>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSRange.h"

struct NSCharacterSet::Storage {
    icu::UnicodeSet set;  // frozen once shared
};

namespace NSStringPrivate {

struct Decoded {
    char32_t codePoint;  // U+FFFD for an ill-formed sequence
    size_t size;         // bytes taken: the sequence, or its maximal ill-formed subpart
    bool valid;
};

// Decodes at byte offset i (< text.size()).
Decoded decodeUtf8(std::string_view text, size_t i);
inline unsigned utf16Width(char32_t codePoint) { return codePoint >= 0x10000 ? 2 : 1; }
void appendUtf8(std::string& out, char32_t codePoint);

// Byte offset of a UTF-16 offset. Inside a surrogate pair: the start of the code point (roundUp false)
// or its end (roundUp true). Past the end: text.size().
size_t byteOffset(std::string_view text, NSUInteger utf16Offset, bool roundUp);
// The range clamped to a text of the given UTF-16 length.
NSRange clampRange(NSRange range, NSUInteger length);

// The clamped range with ends that would split a surrogate pair moved inwards, over UTF-16 text.
NSRange innerRange(const icu::UnicodeString& text, NSRange range);

icu::UnicodeString toUnicode(std::string_view text);
std::string fromUnicode(const icu::UnicodeString& text);
std::string fromUnicode(const char16_t* units, size_t count);

inline bool isASCII(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

}  // namespace NSStringPrivate
