#pragma once
// Texts are UTF-8 std::string. The platform's text operations are functions of this namespace,
// the text first. Lengths and ranges count UTF-16 units, as the platform did.
//
// Rules shared by every operation here:
// - Ranges clamp to the text: a location past the end reads as the end, a length past the end stops
//   there. Nothing here fails on a range.
// - A range boundary that falls between the two halves of a surrogate pair never splits the pair:
//   the code point is left out of what the range selects (a substring ends before it, or starts after
//   it; a replaced range loses it whole). So a cut text is always valid UTF-8 and never longer, in
//   UTF-16 units, than asked for.
// - Bytes that are not valid UTF-8 count as one UTF-16 unit per ill-formed sequence (U+FFFD); texts
//   that are cut keep such bytes as they were, texts that are rebuilt (case mapping) carry U+FFFD.
// - "Composed characters" are ICU extended grapheme clusters (emoji with skin tones, ZWJ families,
//   flags, a letter with its combining marks).

#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Foundation/NSCharacterSet.h"
#include "Foundation/NSData.h"
#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSRange.h"

#include "Foundation/Forward.h"

using unichar = char16_t;

// A range that clamps to the whole text: the default of operations that take a range.
inline constexpr NSRange NSWholeTextRange = {0, ~NSUInteger(0)};

using NSStringCompareOptions = NSUInteger;
enum : NSStringCompareOptions {
    NSCaseInsensitiveSearch = 1,
    NSLiteralSearch = 2,  // compare UTF-16 units; without it canonically equivalent texts are equal
    NSBackwardsSearch = 4,
    NSAnchoredSearch = 8,
    NSNumericSearch = 64,  // digit runs compare by value ("file2" < "file10"); compare only
    NSDiacriticInsensitiveSearch = 128,
    NSWidthInsensitiveSearch = 256,  // full-width and half-width forms match their plain forms
    NSForcedOrderingSearch = 512,
    NSRegularExpressionSearch = 1024,  // the search text is an NSRegularExpression pattern
};

using NSStringEncoding = NSUInteger;
enum : NSStringEncoding {
    NSASCIIStringEncoding = 1,
    NSUTF8StringEncoding = 4,
    NSISOLatin1StringEncoding = 5,
    NSUnicodeStringEncoding = 10,  // UTF-16; written with a byte-order mark, little-endian
    NSUTF16StringEncoding = NSUnicodeStringEncoding,
    NSUTF16BigEndianStringEncoding = 0x90000100,
    NSUTF16LittleEndianStringEncoding = 0x94000100,
    // The platform's kCFStringEncodingGB_18030_2000 as a text encoding (through ICU's converter).
    NSGB18030StringEncoding = 0x80000632,
};

// The platform's string transforms, as ICU transliterator identifiers.
inline constexpr const char* NSStringTransformMandarinToLatin = "Han-Latin";  // toned pinyin, syllables spaced
inline constexpr const char* NSStringTransformToLatin = "Any-Latin";
inline constexpr const char* NSStringTransformStripDiacritics = "NFD; [:Nonspacing Mark:] Remove; NFC";
inline constexpr const char* NSStringTransformStripCombiningMarks = "NFD; [:Mn:] Remove; NFC";
inline constexpr const char* NSStringTransformFullwidthToHalfwidth = "Fullwidth-Halfwidth";

namespace NSString {

// ---- Numeric reads (NSStringNumeric.cpp) ----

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

// ---- UTF-16 view (NSString.cpp) ----

NSUInteger length(std::string_view text);  // in UTF-16 units
// The UTF-16 unit at the index (a lone half for a surrogate pair); 0 past the end.
unichar characterAtIndex(std::string_view text, NSUInteger index);
std::string substringWithRange(std::string_view text, NSRange range);
std::string substringFromIndex(std::string_view text, NSUInteger index);
std::string substringToIndex(std::string_view text, NSUInteger index);
std::string stringByReplacingCharactersInRange(std::string_view text, NSRange range, std::string_view replacement);

std::u16string utf16(std::string_view text);
// Lone surrogates become U+FFFD.
std::string fromUtf16(std::u16string_view text);
inline std::string stringWithCharacters(const unichar* characters, NSUInteger length) {
    return characters ? fromUtf16(std::u16string_view(characters, length)) : std::string();
}

// Offsets between the two counts. A UTF-16 index inside a surrogate pair maps to the start of that
// code point; a byte offset inside a code point maps to its start. Offsets past the end give the end.
size_t utf8OffsetFromUtf16Offset(std::string_view text, NSUInteger utf16Offset);
NSUInteger utf16OffsetFromUtf8Offset(std::string_view text, size_t utf8Offset);
// The byte range a UTF-16 range selects, by the rules at the top (clamped, pairs never split).
std::pair<size_t, size_t> utf8RangeFromUtf16Range(std::string_view text, NSRange range);  // {begin, end}
NSRange utf16RangeFromUtf8Range(std::string_view text, size_t begin, size_t end);

// ---- Composed characters (NSString.cpp) ----

// The grapheme cluster holding the index; {length, 0} at or past the end.
NSRange rangeOfComposedCharacterSequenceAtIndex(std::string_view text, NSUInteger index);
// The range widened to whole grapheme clusters.
NSRange rangeOfComposedCharacterSequencesForRange(std::string_view text, NSRange range);
NSUInteger composedCharacterCount(std::string_view text);
// Calls the block for every grapheme cluster in order, with its text and UTF-16 range; setting *stop
// ends the walk.
void enumerateComposedCharacters(std::string_view text,
                                 const std::function<void(const std::string& character, NSRange range, bool* stop)>& block);

// ---- Case, normalisation, transforms (NSString.cpp) ----

// Locale-independent (ICU root) full case mappings.
std::string uppercaseString(std::string_view text);
std::string lowercaseString(std::string_view text);
// Words are runs between white space and line ends; each word's first letter is title-cased and the
// rest lower-cased ("hello wORLD-wide" -> "Hello World-wide").
std::string capitalizedString(std::string_view text);
std::string decomposedStringWithCanonicalMapping(std::string_view text);   // NFD
std::string precomposedStringWithCanonicalMapping(std::string_view text);  // NFC

// A transform (the NSStringTransform... names above, or any ICU transform identifier); empty
// optional when the identifier is unknown. Each thread keeps the transliterators it has made.
std::optional<std::string> stringByApplyingTransform(std::string_view text, std::string_view transform,
                                                     bool reverse = false);

// ---- Pieces (NSString.cpp) ----

std::string stringByTrimmingCharactersInSet(std::string_view text, const NSCharacterSet& set);
// Splits at every literal occurrence; an empty separator or text gives the text as the only piece.
std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);
std::vector<std::string> componentsSeparatedByCharactersInSet(std::string_view text, const NSCharacterSet& set);
std::string componentsJoinedByString(const std::vector<std::string>& components, std::string_view separator);

// Literal byte comparisons. As on the platform, an empty prefix, suffix or part is never found.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
bool containsString(std::string_view text, std::string_view part);
bool localizedCaseInsensitiveContainsString(std::string_view text, std::string_view part);
inline bool isEqualToString(std::string_view text, std::string_view other) { return text == other; }

// ---- Search and comparison (NSStringSearch.cpp) ----

// The first (or with NSBackwardsSearch the last) occurrence inside the range, in UTF-16 units;
// {NSNotFound, 0} when there is none or the text to find is empty. Without NSLiteralSearch texts
// compare canonically (a precomposed letter matches its decomposed form) and a match never ends
// inside a composed character. With NSRegularExpressionSearch "find" is a pattern (an invalid
// pattern finds nothing); NSCaseInsensitiveSearch, NSAnchoredSearch and NSBackwardsSearch apply.
NSRange rangeOfString(std::string_view text, std::string_view find, NSStringCompareOptions options = 0,
                      NSRange range = NSWholeTextRange);
NSRange rangeOfCharacterFromSet(std::string_view text, const NSCharacterSet& set, NSStringCompareOptions options = 0,
                                NSRange range = NSWholeTextRange);
// Every occurrence inside the range is replaced, found as rangeOfString finds them; with
// NSRegularExpressionSearch the replacement is a template ("$1").
std::string stringByReplacingOccurrencesOfString(std::string_view text, std::string_view target,
                                                 std::string_view replacement, NSStringCompareOptions options = 0,
                                                 NSRange range = NSWholeTextRange);
// Orders by UTF-16 unit values after the folding that the options ask for.
NSComparisonResult compare(std::string_view text, std::string_view other, NSStringCompareOptions options = 0,
                           NSRange range = NSWholeTextRange);
inline NSComparisonResult caseInsensitiveCompare(std::string_view text, std::string_view other) {
    return compare(text, other, NSCaseInsensitiveSearch);
}
// Collation of the user's first preferred language (ICU collator).
NSComparisonResult localizedCompare(std::string_view text, std::string_view other);
NSComparisonResult localizedCaseInsensitiveCompare(std::string_view text, std::string_view other);
// As the file browser sorts: case-insensitive, digit runs by value.
NSComparisonResult localizedStandardCompare(std::string_view text, std::string_view other);

// ---- Paths (NSStringPath.cpp) ----
// The platform's path rules on texts: "/" separates, runs of slashes count as one, a trailing slash
// is dropped (except for the root "/"); no file system access except for "~".

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
std::string lastPathComponent(std::string_view path);
std::string pathExtension(std::string_view path);  // "" for no extension and for ".hidden"
std::string stringByDeletingLastPathComponent(std::string_view path);
std::string stringByDeletingPathExtension(std::string_view path);
// Empty optional when the path is empty or the extension holds a slash, as the platform's nil.
std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view extension);
// "/tmp/scratch/" -> "/", "tmp", "scratch", "/".
std::vector<std::string> pathComponents(std::string_view path);
std::string pathWithComponents(const std::vector<std::string>& components);
bool isAbsolutePath(std::string_view path);
std::string stringByExpandingTildeInPath(std::string_view path);  // "~" is NSHomeDirectory()
// Expands "~", folds slashes and removes "." and ".." segments (".." at the root stays the root).
std::string stringByStandardizingPath(std::string_view path);

// ---- Encodings (NSStringEncoding.cpp) ----

// 0 when the text cannot be converted.
NSUInteger lengthOfBytesUsingEncoding(std::string_view text, NSStringEncoding encoding);
bool canBeConvertedToEncoding(std::string_view text, NSStringEncoding encoding);
// The bytes in the encoding; empty data when the text cannot be converted (see
// canBeConvertedToEncoding), unless lossy conversion is allowed ("?" for what does not fit).
NSData dataUsingEncoding(std::string_view text, NSStringEncoding encoding, bool allowLossyConversion = false);
// The text the bytes encode; empty optional when they are not valid in the encoding.
std::optional<std::string> initWithData(const NSData& data, NSStringEncoding encoding);
std::optional<std::string> initWithBytes(const void* bytes, NSUInteger length, NSStringEncoding encoding);
bool isValidUTF8(std::string_view bytes);

// Every byte of the UTF-8 form whose code point is not in the set becomes %XX (upper-case hex).
std::string stringByAddingPercentEncodingWithAllowedCharacters(std::string_view text, const NSCharacterSet& allowed);
// Empty optional when a "%" is not followed by two hex digits or the bytes are not UTF-8.
std::optional<std::string> stringByRemovingPercentEncoding(std::string_view text);

std::optional<std::string> stringWithContentsOfFile(const std::string& path, NSStringEncoding encoding,
                                                    NSError* error = nullptr);
// Atomic writes go through a temporary file and a rename.
bool writeToFile(std::string_view text, const std::string& path, bool atomically, NSStringEncoding encoding,
                 NSError* error = nullptr);

// ---- Formatting (NSStringFormat.cpp) ----

// One argument of stringWithFormat, a view of the caller's value that lives for the call only.
// A conversion that meets an argument of another kind converts it as the lenient reads of PlistValue
// do (a number for %@ prints as the platform prints the number, a text for %d reads its numeric
// prefix); a missing argument reads as nil: "(null)" for %@ and %s, 0 for numbers.
class FormatArgument {
public:
    enum class Kind { Null, Signed, Unsigned, Real, Bool, Text, Plist, Object, Pointer };

    FormatArgument() = default;  // nil
    FormatArgument(std::nullptr_t) {}
    FormatArgument(bool value) : _kind(Kind::Bool), _signed(value) {}
    template <std::integral T> FormatArgument(T value) {
        if constexpr (std::is_signed_v<T>) {
            _kind = Kind::Signed;
            _signed = value;
        } else {
            _kind = Kind::Unsigned;
            _unsigned = value;
        }
    }
    template <class T>
        requires std::is_enum_v<T>
    FormatArgument(T value) : FormatArgument(static_cast<std::underlying_type_t<T>>(value)) {}
    template <std::floating_point T> FormatArgument(T value) : _kind(Kind::Real), _real(static_cast<double>(value)) {}
    FormatArgument(const char* text) : _kind(text ? Kind::Text : Kind::Null), _text(text ? text : "") {}
    FormatArgument(const std::string& text) : _kind(Kind::Text), _text(text) {}
    FormatArgument(std::string_view text) : _kind(Kind::Text), _text(text) {}
    FormatArgument(const PlistValue& value) : _kind(Kind::Plist), _plist(&value) {}
    template <class T>
        requires std::is_base_of_v<NSObject, T>
    FormatArgument(const std::shared_ptr<T>& object) {
        if (object) {
            _kind = Kind::Object;
            _object = object.get();
        }
    }
    template <class T> FormatArgument(const std::optional<T>& value) {
        if (value) *this = FormatArgument(*value);
    }
    FormatArgument(const void* pointer) : _kind(pointer ? Kind::Pointer : Kind::Null), _pointer(pointer) {}

    Kind kind() const { return _kind; }
    long long signedValue() const;  // numbers truncated, texts by their prefix, nil 0
    unsigned long long unsignedValue() const;
    double realValue() const;
    std::string objectDescription() const;  // what %@ prints
    PlistValue plistValue() const;          // a copy of the value, for keeping it past the call

private:
    Kind _kind = Kind::Null;
    union {
        long long _signed = 0;
        unsigned long long _unsigned;
        double _real;
        const PlistValue* _plist;
        const NSObject* _object;
        const void* _pointer;
    };
    std::string_view _text;
};

// The platform's format: %@ %d %i %u %o %x %X %c %C %s %f %F %e %E %g %G %a %A %p %% with flags
// "-+ #0", widths and precisions (digits or *), length modifiers hh h l ll q z t j L, and positional
// arguments "%2$@". Integers are cut to the width that the length modifier names, as C does ("%d"
// prints the low 32 bits). Widths and precisions above 4096 are read as 4096. An unknown conversion
// is copied as written.
std::string stringWithFormatArguments(std::string_view format, const FormatArgument* arguments, size_t count);

template <class... Args> std::string stringWithFormat(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return stringWithFormatArguments(format, nullptr, 0);
    } else {
        const FormatArgument arguments[] = {FormatArgument(args)...};
        return stringWithFormatArguments(format, arguments, sizeof...(Args));
    }
}

template <class... Args>
std::string stringByAppendingFormat(std::string_view text, std::string_view format, const Args&... args) {
    return std::string(text) + stringWithFormat(format, args...);
}

}  // namespace NSString
