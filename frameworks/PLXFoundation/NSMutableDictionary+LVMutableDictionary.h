#pragma once
// NSMutableDictionary(LVMutableDictionary): dictionary access that tolerates absent keys and values.
// A property-list value that is not a dictionary reads as an empty one and is left as it is.

#include <map>
#include <optional>
#include <string>

#include "Foundation/PlistValue.h"

namespace LVMutableDictionary {

// Stores the value under the key; the null value is stored as "", an absent value (nullopt) removes
// the key. A null key, or one that is neither a text nor a number, changes nothing; a number key is
// written as its text.
void lv_setSafeObject(NSDictionary& dictionary, const std::optional<PlistValue>& value, const PlistValue& key);
void lv_setSafeObject(PlistValue& dictionary, const std::optional<PlistValue>& value, const PlistValue& key);

// The value, or the null value for an absent key.
const PlistValue& lv_safeObjectForKey(const NSDictionary& dictionary, const std::string& key);
const PlistValue& lv_safeObjectForKey(const PlistValue& dictionary, const std::string& key);
// For dictionaries of objects: the object, or nullptr.
template <class T> T lv_safeObjectForKey(const std::map<std::string, T>& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? T{} : it->second;
}

// The first key, in key order, whose value equals the value; none when there is none.
std::optional<std::string> lv_safeKeyForValue(const NSDictionary& dictionary, const PlistValue& value);
std::optional<std::string> lv_safeKeyForValue(const PlistValue& dictionary, const PlistValue& value);

}  // namespace LVMutableDictionary
