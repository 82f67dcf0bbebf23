/*
 * Turns plist values into the text, numbers and flags that the header's read templates ask for. A
 * reader writes to out and returns true when the value's kind fits; on false, out is untouched and
 * the property keeps its value.
 */
#include "MJExtension/MJExtension.h"

#include <strings.h>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSString.h"

namespace MJExtensionDetail {

PlistValue keyValuesFromJSON(const PlistValue& value) {
    if (!value.isString()) return value;
    std::string text = value.stringValue();
    PlistValue parsed = NSJSONSerialization::JSONObjectWithData(std::string_view(text));
    // Text that does not parse comes back unchanged, so the callers' dictionary and array checks
    // turn it down.
    return parsed.isNull() ? value : parsed;
}

bool readText(const PlistValue& value, std::string& out) {
    if (value.isString() || value.isNumber()) {
        out = value.stringValue();
        return true;
    }
    return false;
}

bool readInteger(const PlistValue& value, long long& out) {
    if (!value.isNumber() && !value.isString()) return false;
    out = value.longLongValue();
    return true;
}

bool readReal(const PlistValue& value, double& out) {
    if (!value.isNumber() && !value.isString()) return false;
    out = value.doubleValue();
    return true;
}

bool readFlag(const PlistValue& value, bool& out) {
    if (value.isNumber()) {
        out = value.boolValue();
        return true;
    }
    if (!value.isString()) return false;
    std::string text = value.stringValue();
    // "YES" matches whatever its case and "2" counts as nonzero; "no" yields false, which still
    // overwrites the property.
    out = strcasecmp(text.c_str(), "true") == 0 || strcasecmp(text.c_str(), "yes") == 0 || NSString::integerValue(text) != 0;
    return true;
}

std::string JSONString(const NSDictionary& keyValues) {
    return NSJSONSerialization::stringWithJSONObject(PlistValue(keyValues)).value_or("{}");
}

}  // namespace MJExtensionDetail
