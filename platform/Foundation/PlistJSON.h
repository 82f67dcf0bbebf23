#pragma once
// Conversions between property-list values and nlohmann::json, the one JSON type of the project.
// JSON has no date or data: dates become seconds since 1970, data its UTF-8 text (as the lenient reads
// of the design expect); both are one-way.

#include <nlohmann/json.hpp>

#include "Foundation/PlistValue.h"

PlistValue PlistValueFromJSON(const nlohmann::json& json);
nlohmann::json PlistValueToJSON(const PlistValue& value);
