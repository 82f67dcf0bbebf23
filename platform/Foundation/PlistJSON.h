#pragma once
// Conversions between property-list values and JSON: nlohmann::json, the one JSON type of the project,
// and JSON text, written the way the platform's JSON writer lays it out.
//
// JSON has no date or data. PlistValueToJSON turns dates into seconds since 1970 and data into its bytes
// as text (as the lenient reads of the design expect); both are one-way. Texts that are not valid UTF-8
// have each bad sequence replaced by U+FFFD, so dumping the result never throws.
// Dictionaries are ordered maps: every JSON object written from a PlistValue has its keys sorted by code
// point, whatever the options say.
// Text is read straight into property-list values: the common shape of a reply (plain strings, numbers that
// fit) by hand, anything else by nlohmann-json's reader, so values and problems stay the library's; strings are
// written out in runs that need no escape.

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "Foundation/PlistValue.h"

PlistValue PlistValueFromJSON(const nlohmann::json& json);
nlohmann::json PlistValueToJSON(const PlistValue& value);

// Deeper nesting of arrays and dictionaries is refused both ways, so hostile input cannot exhaust the stack.
inline constexpr int PlistJSONMaximumDepth = 512;

struct PlistJSONWriting {
    bool prettyPrinted = false;  // two-space indent, "key" : value, empty containers as "[\n\n]"
    bool escapeSlashes = true;   // "/" as "\/", as the platform writes it
    bool keepRealKind = false;   // integral reals as "1.0", so that they read back as reals (stored files)
};

// JSON text of a value of any kind (no check that the top level is a container). Nothing, and *problem
// when asked, for NaN, infinity, a date, data or nesting past PlistJSONMaximumDepth.
std::optional<std::string> PlistValueToJSONText(const PlistValue& value, const PlistJSONWriting& style = {},
                                                std::string* problem = nullptr);
// The value of a JSON text (UTF-8, optional byte-order mark); any top-level kind. Nothing, and *problem
// when asked (a description with the byte offset, never the text's contents), for malformed text.
std::optional<PlistValue> PlistValueFromJSONText(std::string_view text, std::string* problem = nullptr);

// The text with every invalid UTF-8 sequence replaced by U+FFFD.
std::string PlistJSONValidUTF8(std::string_view text);
