/*
 * Builds sets of Unicode code points on ICU's UnicodeSet and answers membership, superset and
 * equality queries on them. Sets come from ICU patterns, UTF-8 text or code point ranges, and are
 * frozen before a value holds them. Queries read the frozen storage directly. A change first has
 * mutableStorage install a thawed private copy, then edits it and freezes it again through the
 * change helper, so other values that held the old storage keep their contents.
 */
#include "Foundation/NSCharacterSet.h"

#include "Foundation/NSStringPrivate.h"

using NSStringPrivate::decodeUtf8;

namespace {

// The assignment has to come before freeze(), because ICU ignores modifications to a frozen set.
// Freezing also lets several threads read the set at once.
std::shared_ptr<const NSCharacterSet::Storage> frozen(icu::UnicodeSet set) {
    auto storage = std::make_shared<NSCharacterSet::Storage>();
    storage->set = std::move(set);
    storage->set.freeze();
    return storage;
}

std::shared_ptr<const NSCharacterSet::Storage> fromPattern(const char* pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet set(icu::UnicodeString::fromUTF8(pattern), status);
    // A pattern that ICU rejects yields an empty set rather than an error, so a typo in a pattern
    // shows up only as a set that matches nothing.
    if (U_FAILURE(status)) set.clear();
    return frozen(std::move(set));
}

void addCodePoints(icu::UnicodeSet& set, std::string_view characters);

// ASCII letters and digits plus the given punctuation, for the URL sets.
std::shared_ptr<const NSCharacterSet::Storage> urlSet(std::string_view punctuation) {
    icu::UnicodeSet set;
    set.add('A', 'Z').add('a', 'z').add('0', '9');
    // The punctuation is added character by character, not parsed as an ICU pattern, so '[', ']',
    // '-' and '&' stand for themselves.
    addCodePoints(set, punctuation);
    return frozen(std::move(set));
}

void addCodePoints(icu::UnicodeSet& set, std::string_view characters) {
    for (size_t i = 0; i < characters.size();) {
        // Steps by the decoded size, not by bytes: the bytes C3 A9 61 give U+00E9 and then U+0061,
        // with i going 0, 2, 3. The loop ends only because each decoded size is above zero.
        auto d = decodeUtf8(characters, i);
        set.add(static_cast<UChar32>(d.codePoint));
        i += d.size;
    }
}

void removeCodePoints(icu::UnicodeSet& set, std::string_view characters) {
    for (size_t i = 0; i < characters.size();) {
        auto d = decodeUtf8(characters, i);
        set.remove(static_cast<UChar32>(d.codePoint));
        i += d.size;
    }
}

// [first, last] of the range, or false when it holds no code point.
bool codePointBounds(NSRange range, UChar32& first, UChar32& last) {
    if (range.length == 0 || range.location > 0x10FFFF) return false;
    first = static_cast<UChar32>(range.location);
    // The length is tested before the sum, so a huge length cannot overflow it. Location 0x41 with
    // length 3 gives end 0x44 and last 0x43; location 0x10FFFF with length 5 gives end 0x110004,
    // which is cut back to last 0x10FFFF.
    NSUInteger end = range.length > 0x110000 ? 0x110000 : range.location + range.length;
    last = static_cast<UChar32>(end > 0x110000 ? 0x10FFFF : end - 1);
    return true;
}

}  // namespace

// Even an empty set gets storage, so the queries can dereference _storage without a null check.
NSCharacterSet::NSCharacterSet() : _storage(frozen(icu::UnicodeSet())) {}
NSCharacterSet::NSCharacterSet(std::shared_ptr<const Storage> storage) : _storage(std::move(storage)) {}

// The function-local static parses the pattern once, on the first call, and C++ makes that
// initialization thread-safe. Later calls only share the same storage, and changing a returned
// value leaves it untouched.
#define NIMBRAVA_STANDARD_SET(name, pattern)                      \
    NSCharacterSet NSCharacterSet::name() {                       \
        static const auto storage = fromPattern(pattern);         \
        return NSCharacterSet(storage);                           \
    }

NIMBRAVA_STANDARD_SET(whitespaceCharacterSet, "[\\u0009\\p{Zs}]")
NIMBRAVA_STANDARD_SET(whitespaceAndNewlineCharacterSet, "[\\u0009-\\u000D\\u0085\\u2028\\u2029\\p{Zs}]")
NIMBRAVA_STANDARD_SET(newlineCharacterSet, "[\\u000A-\\u000D\\u0085\\u2028\\u2029]")
NIMBRAVA_STANDARD_SET(decimalDigitCharacterSet, "[\\p{Nd}]")
NIMBRAVA_STANDARD_SET(letterCharacterSet, "[\\p{L}\\p{M}]")
NIMBRAVA_STANDARD_SET(alphanumericCharacterSet, "[\\p{L}\\p{M}\\p{N}]")
NIMBRAVA_STANDARD_SET(punctuationCharacterSet, "[\\p{P}]")
NIMBRAVA_STANDARD_SET(symbolCharacterSet, "[\\p{S}]")
NIMBRAVA_STANDARD_SET(uppercaseLetterCharacterSet, "[\\p{Lu}\\p{Lt}]")
NIMBRAVA_STANDARD_SET(lowercaseLetterCharacterSet, "[\\p{Ll}]")
NIMBRAVA_STANDARD_SET(capitalizedLetterCharacterSet, "[\\p{Lt}]")
NIMBRAVA_STANDARD_SET(controlCharacterSet, "[\\p{Cc}\\p{Cf}]")
NIMBRAVA_STANDARD_SET(nonBaseCharacterSet, "[\\p{M}]")
NIMBRAVA_STANDARD_SET(illegalCharacterSet, "[\\p{Cn}]")

#undef NIMBRAVA_STANDARD_SET

#define NIMBRAVA_URL_SET(name, punctuation)                       \
    NSCharacterSet NSCharacterSet::name() {                       \
        static const auto storage = urlSet(punctuation);          \
        return NSCharacterSet(storage);                           \
    }

NIMBRAVA_URL_SET(URLQueryAllowedCharacterSet, "!$&'()*+,-./:;=?@_~")
NIMBRAVA_URL_SET(URLFragmentAllowedCharacterSet, "!$&'()*+,-./:;=?@_~")
NIMBRAVA_URL_SET(URLPathAllowedCharacterSet, "!$&'()*+,-./:=@_~")
NIMBRAVA_URL_SET(URLHostAllowedCharacterSet, "!$&'()*+,-.:;=[]_~")
NIMBRAVA_URL_SET(URLUserAllowedCharacterSet, "!$&'()*+,-.;=_~")
NIMBRAVA_URL_SET(URLPasswordAllowedCharacterSet, "!$&'()*+,-.;=_~")

#undef NIMBRAVA_URL_SET

NSCharacterSet NSCharacterSet::characterSetWithCharactersInString(std::string_view characters) {
    icu::UnicodeSet set;
    addCodePoints(set, characters);
    return NSCharacterSet(frozen(std::move(set)));
}

NSCharacterSet NSCharacterSet::characterSetWithRange(NSRange range) {
    icu::UnicodeSet set;
    UChar32 first, last;
    // A range without code points leaves first and last unset, so they are used only when the
    // bounds check succeeds; the result is then an empty set.
    if (codePointBounds(range, first, last)) set.add(first, last);
    return NSCharacterSet(frozen(std::move(set)));
}

NSCharacterSet NSCharacterSet::invertedSet() const {
    NSCharacterSet copy = *this;
    copy.invert();
    return copy;
}

bool NSCharacterSet::characterIsMember(char32_t character) const {
    // The bound is checked while the value is still unsigned, since UChar32 is signed and a large
    // char32_t could turn negative in the cast.
    return character <= 0x10FFFF && _storage->set.contains(static_cast<UChar32>(character));
}

bool NSCharacterSet::isSupersetOfSet(const NSCharacterSet& other) const {
    return _storage->set.containsAll(other._storage->set);
}

bool NSCharacterSet::isEmpty() const { return _storage->set.isEmpty(); }

bool NSCharacterSet::operator==(const NSCharacterSet& other) const {
    // Copies that share storage compare equal at once; otherwise the contents decide.
    return _storage == other._storage || _storage->set == other._storage->set;
}

NSCharacterSet::Storage& NSCharacterSet::mutableStorage() {
    // Always a fresh thawed copy: other values may share the current one.
    auto storage = std::make_shared<Storage>();
    std::unique_ptr<icu::UnicodeSet> thawed(_storage->set.cloneAsThawed());  // a plain copy stays frozen
    storage->set = *thawed;
    Storage& result = *storage;
    // Installed while still thawed, so the caller must finish its edit and freeze the set before
    // this value is copied or read elsewhere.
    _storage = storage;
    return result;
}

namespace {
// Takes the storage fresh from mutableStorage; the freeze afterwards restores the rule that shared
// sets are frozen.
template <class Change> void change(NSCharacterSet::Storage& storage, Change&& body) {
    body(storage.set);
    storage.set.freeze();
}
}  // namespace

void NSCharacterSet::addCharactersInString(std::string_view characters) {
    change(mutableStorage(), [&](icu::UnicodeSet& set) { addCodePoints(set, characters); });
}

void NSCharacterSet::removeCharactersInString(std::string_view characters) {
    change(mutableStorage(), [&](icu::UnicodeSet& set) { removeCodePoints(set, characters); });
}

void NSCharacterSet::addCharactersInRange(NSRange range) {
    UChar32 first, last;
    if (!codePointBounds(range, first, last)) return;
    change(mutableStorage(), [&](icu::UnicodeSet& set) { set.add(first, last); });
}

void NSCharacterSet::removeCharactersInRange(NSRange range) {
    UChar32 first, last;
    if (!codePointBounds(range, first, last)) return;
    change(mutableStorage(), [&](icu::UnicodeSet& set) { set.remove(first, last); });
}

void NSCharacterSet::formUnionWithCharacterSet(const NSCharacterSet& other) {
    // Since mutableStorage replaces _storage, other._storage would then be the very set being
    // edited. Holding the old pointer keeps the operand alive and unchanged.
    auto keep = other._storage;  // other may be *this
    change(mutableStorage(), [&](icu::UnicodeSet& set) { set.addAll(keep->set); });
}

void NSCharacterSet::formIntersectionWithCharacterSet(const NSCharacterSet& other) {
    auto keep = other._storage;
    change(mutableStorage(), [&](icu::UnicodeSet& set) { set.retainAll(keep->set); });
}

void NSCharacterSet::invert() {
    change(mutableStorage(), [](icu::UnicodeSet& set) { set.complement(); });
}
