/*
 * Builds the masked text of one request with its reply and hands it to the log manager for the
 * day's file. recordDictWithIn makes the record; write turns it into an entry and masks it once
 * more, so a record put together elsewhere gets the same treatment. The two sides differ in one
 * point: a "code" at the top of a reply stays readable, one in a request does not.
 */
#include "network/SARequestLog.h"

#include <string_view>

#include "Foundation/NSJSONSerialization.h"
#include "Foundation/NSUserDefaults.h"
#include "common/tools/SANimbravaLogManager.h"
#include "common/tools/SASecretMasking.h"
#include "common/tools/XQFastMethod.h"
#include "network/SAAppSettings.h"

namespace {

constexpr const char* kSwitchKey = "accountCenterLOG";
constexpr const char* kMainFolder = "RequestManageLOG";

// An empty dictionary or list counts as nothing, while an empty text, 0 or NO counts as something.
bool hasAny(const PlistValue& value) {
    if (value.isNull()) return false;
    if (value.isDictionary() || value.isArray()) return value.count() > 0;
    return true;
}

// Sorted keys put "in" before "out"; fragments are allowed because a record may be a bare text or
// number. A record that cannot be written as JSON falls back to its description.
std::string recordText(const PlistValue& record) {
    if (auto text = NSJSONSerialization::stringWithJSONObject(
            record, NSJSONWritingPrettyPrinted | NSJSONWritingSortedKeys | NSJSONWritingWithoutEscapingSlashes |
                        NSJSONWritingFragmentsAllowed))
        return *text;
    return record.description();
}

}  // namespace

namespace SARequestLog {

bool isOn() {
    auto defaults = NSUserDefaults::standardUserDefaults();
    // A stored NO wins over a requestLog of true; the setting counts only while the default is
    // absent.
    if (!defaults->objectForKey(kSwitchKey).isNull()) return defaults->boolForKey(kSwitchKey);
    return SAAppSettings::shared().requestLog;
}

PlistValue masked(const PlistValue& value) {
    // A reply held as its JSON text keeps its own code readable too.
    if (value.isString()) {
        // The text {"code":2301} is parsed first, so that its code counts as top-level and is
        // kept. A text holding a list, or no JSON, goes to the masking below as it is.
        PlistValue inner = NSJSONSerialization::JSONObjectWithData(std::string_view(value.stringValue()));
        if (inner.isDictionary()) {
            if (auto written = NSJSONSerialization::stringWithJSONObject(SASecretMasking::maskedValue(inner, false),
                                                                         NSJSONWritingWithoutEscapingSlashes))
                return *written;
        }
    }
    return SASecretMasking::maskedValue(value, false);
}

PlistValue recordDictWithIn(const PlistValue& in, const PlistValue& out) {
    NSDictionary record;
    if (hasAny(in)) record["in"] = SASecretMasking::maskedValue(in);
    // Unlike empty parameters, an empty reply is recorded, so the log tells an empty answer from
    // none.
    if (!out.isNull()) record["out"] = masked(out);
    return record;
}

void write(const std::string& subFolder, const std::string& apiText, const std::string& codeText,
           const PlistValue& record) {
    if (!isOn()) return;
    // Masked again on the way: "in" as a request, "out" as a reply, anything else as a request.
    PlistValue safe;
    if (record.isDictionary()) {
        NSDictionary members;
        for (const auto& [key, member] : record.dictionaryValue())
            members[key] = key == "out" ? masked(member) : SASecretMasking::maskedValue(member);
        safe = members;
    } else {
        safe = SASecretMasking::maskedValue(record);
    }
    std::string entry = "\n[" + XQFastMethod::getCurrentTime() + "] " + SASecretMasking::maskedTextValue(apiText) +
                        "  ErrorCode:" + SASecretMasking::maskedTextValue(codeText, false) + "\n" + recordText(safe);
    std::string today = XQFastMethod::getCurrentTimeWithYMD();
    SANimbravaLogManager::sharedManager()->redirectLogToDocumentsWithMainDirect(kMainFolder, subFolder, today, today,
                                                                                entry);
}

}  // namespace SARequestLog
