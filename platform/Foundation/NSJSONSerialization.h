#pragma once
// JSON text to property-list values and back, as the platform's NSJSONSerialization.
//
// Reading gives numbers as integers when the text has no fraction or exponent and they fit 64 bits
// (larger ones become reals), and texts as UTF-8. Writing escapes "/" as "\/" unless told not to, keeps
// non-ASCII characters as UTF-8 and prints reals in their shortest form that reads back the same (0.1).
// Dictionaries are ordered maps, so objects are always written with sorted keys (by code point); the
// sorted-keys option is accepted and changes nothing.
//
// Where the platform raises an exception (an invalid value handed to the writer) this returns nothing
// with an NSCocoaErrorDomain error 3852 instead.

#include <optional>
#include <string>
#include <string_view>

#include "Foundation/NSData.h"
#include "Foundation/PlistValue.h"

#include "Foundation/Forward.h"

using NSJSONReadingOptions = NSUInteger;
inline constexpr NSJSONReadingOptions NSJSONReadingMutableContainers = 1UL << 0;  // no effect: values are values
inline constexpr NSJSONReadingOptions NSJSONReadingMutableLeaves = 1UL << 1;      // no effect
inline constexpr NSJSONReadingOptions NSJSONReadingFragmentsAllowed = 1UL << 2;
inline constexpr NSJSONReadingOptions NSJSONReadingAllowFragments = NSJSONReadingFragmentsAllowed;

using NSJSONWritingOptions = NSUInteger;
inline constexpr NSJSONWritingOptions NSJSONWritingPrettyPrinted = 1UL << 0;
inline constexpr NSJSONWritingOptions NSJSONWritingSortedKeys = 1UL << 1;
inline constexpr NSJSONWritingOptions NSJSONWritingFragmentsAllowed = 1UL << 2;
inline constexpr NSJSONWritingOptions NSJSONWritingWithoutEscapingSlashes = 1UL << 3;

// The codes of NSCocoaErrorDomain the serialiser reports.
inline constexpr long NSPropertyListReadCorruptError = 3840;
inline constexpr long NSPropertyListWriteInvalidError = 3852;

class NSJSONSerialization {
public:
    // The value of UTF-8 JSON data. Without NSJSONReadingFragmentsAllowed the top level must be an array
    // or an object; only white space may follow the value. Malformed input gives the null value and *error
    // (NSCocoaErrorDomain 3840, the problem in its "NSDebugDescription"); a valid "null" gives the null value
    // and no error.
    static PlistValue JSONObjectWithData(const NSData& data, NSJSONReadingOptions options = 0, NSError* error = nullptr);
    static PlistValue JSONObjectWithData(std::string_view text, NSJSONReadingOptions options = 0, NSError* error = nullptr);

    // UTF-8 JSON of the value; nothing and *error (3852) when isValidJSONObject would say NO (scalars
    // are allowed at the top level with NSJSONWritingFragmentsAllowed).
    static std::optional<NSData> dataWithJSONObject(const PlistValue& value, NSJSONWritingOptions options = 0,
                                                    NSError* error = nullptr);
    // The same as text.
    static std::optional<std::string> stringWithJSONObject(const PlistValue& value, NSJSONWritingOptions options = 0,
                                                           NSError* error = nullptr);

    // YES for an array or dictionary whose contents are all null, bool, number (finite), text, array or
    // dictionary, nested no deeper than the reader accepts.
    static bool isValidJSONObject(const PlistValue& value);
};
