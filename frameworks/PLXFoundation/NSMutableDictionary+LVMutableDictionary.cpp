/*
 * Reads and writes dictionaries keyed by text; the overloads on a property-list value unwrap it
 * and pass the work to the NSDictionary ones, which hold the rules.
 */
#include "PLXFoundation/NSMutableDictionary+LVMutableDictionary.h"

namespace LVMutableDictionary {

void lv_setSafeObject(NSDictionary& dictionary, const std::optional<PlistValue>& value, const PlistValue& key) {
    // A boolean is ruled out explicitly, so it is refused as a key even if isNumber accepts it.
    if (!key.isString() && !(key.isNumber() && !key.isBool())) return;
    const std::string name = key.stringValue();
    if (!value) {
        dictionary.erase(name);
        return;
    }
    dictionary[name] = value->isNull() ? PlistValue("") : *value;
}

void lv_setSafeObject(PlistValue& dictionary, const std::optional<PlistValue>& value, const PlistValue& key) {
    if (dictionary.isDictionary()) lv_setSafeObject(dictionary.mutableDictionary(), value, key);
}

const PlistValue& lv_safeObjectForKey(const NSDictionary& dictionary, const std::string& key) {
    auto it = dictionary.find(key);
    // Both outcomes are references, not copies: a found value stays valid only while its entry
    // remains in the dictionary.
    return it == dictionary.end() ? PlistValue::null() : it->second;
}

const PlistValue& lv_safeObjectForKey(const PlistValue& dictionary, const std::string& key) {
    return lv_safeObjectForKey(dictionary.dictionaryValue(), key);
}

std::optional<std::string> lv_safeKeyForValue(const NSDictionary& dictionary, const PlistValue& value) {
    for (const auto& [key, item] : dictionary)
        if (item == value) return key;
    return std::nullopt;
}

std::optional<std::string> lv_safeKeyForValue(const PlistValue& dictionary, const PlistValue& value) {
    return lv_safeKeyForValue(dictionary.dictionaryValue(), value);
}

}  // namespace LVMutableDictionary
