/*
 * Judges a raw service reply by its code and picks the share record and its number out of an
 * accepted one; whatever does not fit comes back empty or nil, so callers test the result.
 */
#include "home/SAHomeReplies.h"

#include "Foundation/NSBundle.h"
#include "MJExtension/MJExtension.h"
#include "common/hud/STProgressHUD.h"
#include "messages/model/SAMessageTools.h"

namespace SAHomeReplies {

std::string refusalText(const SABaseModel& reply) {
    std::string text = SAMessageTools::getCodeMessageWithCode(reply.code());
    return text.empty() ? reply.msg() : text;
}

std::shared_ptr<SABaseModel> acceptedReply(const PlistValue& reply) {
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    if (model && model->code() == 1000) return model;
    STProgressHUD::saas_showErrorWithStatus(model ? refusalText(*model) : NSLocalizedString("network_error_again", ""));
    return nullptr;
}

// Two records without "deviceSn", or a single one naming another device, give an empty result, so
// a foreign share is not taken for this device's.
NSDictionary shareRecordOf(const SABaseModel& reply, const std::string& serial) {
    if (serial.empty() || !reply.data().isArray()) return {};
    const auto& records = reply.data().arrayValue();
    for (const auto& record : records) {
        // When a serial occurs twice, the first record wins.
        if (record.isDictionary() && record["deviceSn"].stringValue() == serial) return record.dictionaryValue();
    }
    if (records.size() == 1 && records.front().isDictionary() && !records.front().dictionaryValue().count("deviceSn"))
        return records.front().dictionaryValue();
    return {};
}

std::string shareNumberOf(const NSDictionary& record) {
    auto found = record.find("shareNumber");
    if (found == record.end()) return {};
    if (found->second.isString()) return found->second.stringValue();
    if (found->second.isNumber()) return found->second.stringValue();
    return {};
}

}  // namespace SAHomeReplies
