/*
 * Reads entries by type and answers a default instead of failing when the key is absent or the
 * value does not fit.
 */
#include "common/categories/NSDictionary+GetValue.h"

namespace GetValue {

std::string getStringForKey(const NSDictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    if (found == dictionary.end() || found->second.isNull()) return {};
    if (found->second.isString()) return found->second.stringValue();
    return found->second.isArray() || found->second.isDictionary() ? found->second.description()
                                                                      : found->second.stringValue();
}

// Hands back the entry itself, so a text stays a text and no digits are lost to a conversion;
// arrays, dictionaries and null give 0.
PlistValue getCurrencyForKey(const NSDictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    if (found != dictionary.end() && (found->second.isNumber() || found->second.isString())) return found->second;
    return PlistValue(0);
}

NSInteger getIntegerForKey(const NSDictionary& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    if (found == dictionary.end() || !(found->second.isNumber() || found->second.isString())) return 0;
    // Numbers and texts share this conversion; other types have already left with 0.
    return found->second.integerValue();
}

}  // namespace GetValue
