#pragma once
// NSDictionary(LVDictionary): query-string parsing.

#include <string_view>

#include "Foundation/PlistValue.h"

namespace LVDictionary {

// The parameters of a query: the part after the last "?" (or the whole text) split at "&", each pair
// at "=" into a key (the first part) and a value (the last part, percent-decoded as UTF-8, "+" kept).
// A pair without "=" stands for itself under itself; a value that does not decode is skipped, as are
// empty pairs and empty keys; a later key replaces an earlier one. Values are texts.
NSDictionary lv_dictionaryWithURLString(std::string_view text);

}  // namespace LVDictionary
