#pragma once
// Lenient reads of dictionary entries.

#include <string>

#include "Foundation/PlistValue.h"

namespace GetValue {

// The text, else the value's description, else the empty text.
std::string getStringForKey(const NSDictionary& dictionary, const std::string& key);
// The number, else the text, else the number 0.
PlistValue getCurrencyForKey(const NSDictionary& dictionary, const std::string& key);
NSInteger getIntegerForKey(const NSDictionary& dictionary, const std::string& key);

}  // namespace GetValue
