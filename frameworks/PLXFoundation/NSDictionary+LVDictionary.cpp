/*
 * Parses a query into a dictionary in one pass, skipping pairs it can't use rather than failing as
 * a whole. Just the values are percent-decoded; keys stay as written.
 */
#include "PLXFoundation/NSDictionary+LVDictionary.h"

#include "Foundation/NSString.h"

namespace LVDictionary {

NSDictionary lv_dictionaryWithURLString(std::string_view text) {
    const size_t question = text.rfind('?');
    const std::string_view query = question == std::string_view::npos ? text : text.substr(question + 1);
    NSDictionary parameters;
    for (const std::string& pair : NSString::componentsSeparatedByString(query, "&")) {
        if (pair.empty()) continue;
        const std::vector<std::string> parts = NSString::componentsSeparatedByString(pair, "=");
        if (parts.size() == 1) {
            parameters[pair] = PlistValue(pair);
            continue;
        }
        const std::string& key = parts.front();
        // First and last part are taken, so "a=b=c" stores "c" under "a" and drops the middle.
        auto value = NSString::stringByRemovingPercentEncoding(parts.back());
        if (key.empty() || !value) continue;
        parameters[key] = PlistValue(std::move(*value));
    }
    return parameters;
}

}  // namespace LVDictionary
