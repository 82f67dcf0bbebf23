/*
 * Turns JSON text into property-list values and back, leaving the parsing and printing to the
 * PlistJSON functions and adding the top-level rule and the error objects. The NSData forms go
 * through the text forms, so each direction has its rules in one place. Nothing is kept between
 * calls.
 */
#include "Foundation/NSJSONSerialization.h"

#include "Foundation/NSError.h"
#include "Foundation/PlistJSON.h"

namespace {
constexpr const char* NSDebugDescriptionKey = "NSDebugDescription";

void setError(NSError* error, long code, const std::string& localized, const std::string& debug) {
    NSErrorSet(error, NSError::errorWithDomain(NSCocoaErrorDomain, code,
                                               {{NSLocalizedDescriptionKey, localized}, {NSDebugDescriptionKey, debug}}));
}

void setJSONReadError(NSError* error, const std::string& debug) {
    setError(error, NSPropertyListReadCorruptError,
             "The data couldn\u2019t be read because it isn\u2019t in the correct format.", debug);
}

bool isContainer(const PlistValue& value) { return value.isArray() || value.isDictionary(); }
}  // namespace

PlistValue NSJSONSerialization::JSONObjectWithData(std::string_view text, NSJSONReadingOptions options, NSError* error) {
    std::string problem;
    auto value = PlistValueFromJSONText(text, &problem);
    if (!value) {
        setJSONReadError(error, problem);
        return {};
    }
    // Checked after parsing, so "[1," reports the parser's problem, while a bare 12 parses well
    // and is refused here unless fragments are allowed.
    if (!isContainer(*value) && !(options & NSJSONReadingFragmentsAllowed)) {
        setJSONReadError(error, "JSON text did not start with array or object and option to allow fragments not set.");
        return {};
    }
    return std::move(*value);
}

PlistValue NSJSONSerialization::JSONObjectWithData(const NSData& data, NSJSONReadingOptions options, NSError* error) {
    // The view carries the length, so the bytes need no terminating zero.
    return JSONObjectWithData(std::string_view(reinterpret_cast<const char*>(data.bytes()), data.length()), options, error);
}

std::optional<std::string> NSJSONSerialization::stringWithJSONObject(const PlistValue& value, NSJSONWritingOptions options,
                                                                     NSError* error) {
    // Checked before printing, so a scalar without the fragments option never reaches the writer.
    if (!isContainer(value) && !(options & NSJSONWritingFragmentsAllowed)) {
        setError(error, NSPropertyListWriteInvalidError, "The data couldn\u2019t be written because it isn\u2019t in the correct format.",
                 "Invalid top-level type in JSON write");
        return std::nullopt;
    }
    PlistJSONWriting style;
    style.prettyPrinted = options & NSJSONWritingPrettyPrinted;
    // The option is the inverse of the style flag: with no options set, slashes are escaped.
    style.escapeSlashes = !(options & NSJSONWritingWithoutEscapingSlashes);
    std::string problem;
    auto text = PlistValueToJSONText(value, style, &problem);
    if (!text)
        setError(error, NSPropertyListWriteInvalidError, "The data couldn\u2019t be written because it isn\u2019t in the correct format.",
                 "Invalid value in JSON write: " + problem);
    return text;
}

std::optional<NSData> NSJSONSerialization::dataWithJSONObject(const PlistValue& value, NSJSONWritingOptions options,
                                                              NSError* error) {
    auto text = stringWithJSONObject(value, options, error);
    // The text form has already filled the error.
    if (!text) return std::nullopt;
    return NSData::dataWithString(*text);
}

bool NSJSONSerialization::isValidJSONObject(const PlistValue& value) {
    // Prints the whole value and drops the text, so validity follows the same writer as real
    // output, at the cost of a full write.
    return isContainer(value) && PlistValueToJSONText(value).has_value();
}
