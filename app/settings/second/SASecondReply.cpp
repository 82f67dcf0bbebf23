/*
 * Reads replies relayed from a device and sends it commands. A command goes out through
 * sendCommand(), and the reply handed to the caller's block is meant to be passed back to the
 * readers here. These all start from answer(), which unwraps the JSON text, and judge the outcome
 * with errorcode(). Nothing is kept between calls.
 */
#include "settings/second/SASecondReply.h"

#include "common/tools/SACommonTools.h"
#include "network/devicelink/SASecondVideoTRequest.h"

namespace SASecondReply {

PlistValue answer(const PlistValue& reply) {
    if (!reply.isDictionary() || !reply.contains("data")) return {};
    // The text under "data" may parse to something other than an object; that becomes null too, so
    // callers need one isDictionary() test.
    PlistValue parsed = SACommonTools::strToDict(reply["data"]);
    return parsed.isDictionary() ? parsed : PlistValue();
}

int64_t errorcode(const PlistValue& answer) {
    // A null answer has no "error" and so reads as 0, the success code; callers must rule out null
    // first, as isSuccess() and result() do.
    const PlistValue& error = answer["error"];
    if (!error.isDictionary() || !error.contains("errorcode")) return 0;
    const PlistValue& code = error["errorcode"];
    if (code.isInteger() || code.isReal()) return code.longLongValue();
    if (code.isString()) {
        const std::string& text = code.stringValue();
        // Digits and minus signs alone are converted: "401" gives 401, while "" and "busy" fall
        // through to -1 and count as failure.
        if (!text.empty() && text.find_first_not_of("-0123456789") == std::string::npos) return code.longLongValue();
    }
    return -1;
}

bool isSuccess(const PlistValue& reply) {
    const PlistValue found = answer(reply);
    return found.isDictionary() && errorcode(found) == 0;
}

NSDictionary result(const PlistValue& reply) {
    const PlistValue found = answer(reply);
    // A failure and a success without "result" both come back empty; use isSuccess() or
    // strictResult() to tell them apart.
    if (!found.isDictionary() || errorcode(found) != 0) return {};
    return found["result"].dictionaryValue();
}

std::optional<NSDictionary> strictResult(const PlistValue& reply) {
    // A reply nobody can read, or one without the device's error code, is no success.
    const PlistValue found = answer(reply);
    const PlistValue& error = found["error"];
    if (!error.isDictionary() || !error.contains("errorcode")) return std::nullopt;
    if (errorcode(found) != 0) return std::nullopt;
    return found["result"].dictionaryValue();
}

bool flag(const NSDictionary& result, const char* key) {
    auto found = result.find(key);
    if (found == result.end()) return false;
    const PlistValue& value = found->second;
    // Lists, dictionaries and null are turned down before boolValue() is asked.
    return (value.isNumber() || value.isString()) && value.boolValue();
}

void send(const SADeviceBaseModel::Ptr& model, const std::string& method, const NSDictionary& param,
          std::function<void(const PlistValue& reply)> answered, std::function<void()> failed) {
    sendCommand(model, NSDictionary{{"method", PlistValue(method)}, {"param", PlistValue(param)}}, std::move(answered),
                std::move(failed));
}

void sendCommand(const SADeviceBaseModel::Ptr& model, const NSDictionary& command,
                 std::function<void(const PlistValue& reply)> answered, std::function<void()> failed) {
    SASecondVideoTRequest::secondSendDataWithModel(
        model, command,
        [answered](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            // Either block may be empty, as when a page has nothing to do on failure; the task and
            // the error are dropped here.
            if (answered) answered(reply);
        },
        [failed](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            if (failed) failed();
        });
}

}  // namespace SASecondReply
