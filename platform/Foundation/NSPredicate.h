#pragma once
// Predicates in the platform's format language, over texts and property-list values.
//
// Supported: comparisons "lhs OP rhs" with OP one of MATCHES, LIKE, BEGINSWITH, ENDSWITH, CONTAINS,
// IN, ==, =, !=, <>, <, <=, >, >=, each string operator with the modifiers [c] (case-insensitive),
// [d] (diacritic-insensitive) or [cd]; AND/&&, OR/||, NOT/!, parentheses, TRUEPREDICATE,
// FALSEPREDICATE. Operands: SELF, key paths ("name", "device.sn"), quoted texts, numbers, YES/NO,
// NIL, arrays "{1, 2}", and the placeholders %@ %d %i %ld %lld %u %lu %f %lf %s (a value) and %K (a
// key path), filled from the arguments in order.
//
// MATCHES is a whole-text test: the ICU pattern must match the entire text, as if anchored at both
// ends. A pattern that does not compile makes the comparison NO. A format that does not parse gives
// a predicate that always answers NO (the platform raised an exception). Comparisons of numbers with
// numeric texts compare the numbers, as the project's lenient reads do.
//
// A predicate is immutable and may be evaluated from any thread.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Foundation/NSObject.h"
#include "Foundation/NSString.h"
#include "Foundation/PlistValue.h"

class NSPredicate : public NSObject {
public:
    template <class... Args>
    static std::shared_ptr<NSPredicate> predicateWithFormat(std::string_view format, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            return predicateWithFormatArguments(format, nullptr, 0);
        } else {
            const NSString::FormatArgument arguments[] = {NSString::FormatArgument(args)...};
            return predicateWithFormatArguments(format, arguments, sizeof...(Args));
        }
    }
    static std::shared_ptr<NSPredicate> predicateWithFormatArguments(std::string_view format,
                                                                     const NSString::FormatArgument* arguments,
                                                                     size_t count);
    static std::shared_ptr<NSPredicate> predicateWithValue(bool value);
    static std::shared_ptr<NSPredicate> predicateWithBlock(std::function<bool(const PlistValue& object)> block);
    ~NSPredicate() override;

    // The format as given (placeholders not filled in).
    const std::string& predicateFormat() const { return _format; }
    std::string description() const override { return _format; }
    // False when the format did not parse (the predicate then answers NO).
    bool isWellFormed() const { return _wellFormed; }

    // SELF is the object; key paths read members of dictionaries ("a.b" reads nested ones).
    bool evaluateWithObject(const PlistValue& object) const;
    bool evaluateWithObject(const char* text) const { return evaluateWithObject(PlistValue(text)); }
    bool evaluateWithObject(const std::string& text) const { return evaluateWithObject(PlistValue(text)); }
    bool evaluateWithObject(std::string_view text) const { return evaluateWithObject(PlistValue(text)); }
    // For objects that are not property-list values: key paths are read through the reader (a
    // missing key answers a null value); SELF reads as null.
    using KeyValueReader = std::function<PlistValue(const std::string& keyPath)>;
    bool evaluateWithKeyValues(const KeyValueReader& reader) const;

    struct Node;  // the parsed format, private to the library

private:
    std::string _format;
    bool _wellFormed = true;
    std::shared_ptr<const Node> _root;
};

// The elements of the array for which the predicate answers YES, in order.
NSArray filteredArrayUsingPredicate(const NSArray& array, const NSPredicate& predicate);
