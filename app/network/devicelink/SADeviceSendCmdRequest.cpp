/*
 * Wraps device operations into JSON commands for the service's device-command request, and
 * translates the devices' answers into the app's reply codes. Most public methods only name an
 * operation: send checks for "param" and builds the command, sendCommand puts it as text under
 * "data", and SAHomeModuleRequest carries it. The storage and hardware queries take shorter ways
 * because they need no "param" from the caller. changeBaseModel is the way back: it unpacks the
 * answer text in a model and rewrites that model's code and data. Nothing is kept between calls.
 */
#include "network/devicelink/SADeviceSendCmdRequest.h"

#include <cmath>
#include <optional>

#include "Foundation/NSJSONSerialization.h"
#include "network/SABaseModel.h"
#include "network/requests/SAHomeModuleRequest.h"

namespace {

// What the service's devices answer in their "errorcode".
constexpr long long kDeviceOffline = 3208;
constexpr long long kDeviceInvalidParams = 32602;

// The device's error code: absent counts as 0; a value that is not a whole number does not read.
std::optional<long long> errorCodeOf(const PlistValue& answer) {
    const PlistValue& error = answer["error"];
    // An answer without "error" is a success, while an "error" that is no dictionary does not
    // read.
    if (error.isNull()) return 0;
    if (!error.isDictionary()) return std::nullopt;
    const PlistValue& code = error["errorcode"];
    switch (code.type()) {
    case PlistValue::Type::Null: return 0;
    case PlistValue::Type::Integer: return code.longLongValue();
    case PlistValue::Type::Real: {
        double value = code.doubleValue();
        // 3208.0 reads as 3208, while 3208.5 and NaN do not read. The bound lies below 2^53, where
        // doubles still hold every whole number exactly, and keeps the cast within range.
        if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9e15) return std::nullopt;
        return static_cast<long long>(value);
    }
    // A code given as text goes through the same reader as the service's own reply codes, wrapped
    // in the "code" member it looks for.
    case PlistValue::Type::String: return SAServiceRequestManager::replyCode(NSDictionary{{"code", code}});
    default: return std::nullopt;
    }
}

void sendCommand(const NSDictionary& parame, const PlistValue& command, SARequestSuccess success, SARequestFail fail) {
    NSDictionary body = parame;
    // "param" travels inside the command, so it is taken out of the outer body; the caller's other
    // members go along unchanged. Erasing a missing key does nothing.
    body.erase("param");
    // The command goes as one JSON text, not as a nested dictionary, and replaces a "data" the
    // caller may have put there.
    body["data"] = SADeviceSendCmdRequest::jsonStringDic(command);
    SAHomeModuleRequest::deviceSendCmdWithParame(body, std::move(success), std::move(fail));
}

// The common form: the operation's command with the caller's "param", which it needs.
void send(const char* method, const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    auto param = parame.find("param");
    // An empty dictionary passes this test, so an operation without arguments can be sent with
    // "param" set to {}.
    if (param == parame.end() || param->second.isNull()) {
        // The failure is reported before this call returns, with no first argument, and nothing is
        // sent. Callers must be ready for fail to run that early.
        if (fail)
            fail(nullptr, NSError::errorWithDomain(SADeviceSendCmdErrorDomain, SADeviceSendCmdErrorNoParam,
                                                   {{NSLocalizedDescriptionKey, "The command has no \"param\"."}}));
        return;
    }
    // For "ao_get_param" the text holds {"method": "ao_get_param", "param": ...} with the caller's
    // value as it is.
    sendCommand(parame, NSDictionary{{"method", method}, {"param", param->second}}, std::move(success), std::move(fail));
}

}  // namespace

std::string SADeviceSendCmdRequest::jsonStringDic(const PlistValue& dic) {
    // A value that cannot be written as JSON gives an empty text, which would still be sent as
    // "data".
    std::string text = NSJSONSerialization::stringWithJSONObject(dic, NSJSONWritingPrettyPrinted).value_or("");
    std::string line;
    line.reserve(text.size());
    // Only layout breaks are removed: JSON writes a line break inside a string as an escape, so
    // values stay whole. The indentation blanks remain in the line.
    for (char c : text)
        if (c != '\n' && c != '\r') line += c;
    return line;
}

// Changes the given model in place and returns the same one. Call it once per model: after a
// success the data is the result, no longer the answer text, so a second pass over a result
// dictionary finds no answer and turns 1000 into 1004.
std::shared_ptr<SABaseModel> SADeviceSendCmdRequest::changeBaseModel(const std::shared_ptr<SABaseModel>& model) {
    if (!model) return model;
    // The service's own failure is settled first; such a model keeps its data, and its code
    // becomes 1004 whatever it was.
    if (model->code() != 1000) {
        model->setCode(1004);
        return model;
    }
    PlistValue answer;
    // Data that is not text leaves the answer null, which ends as 1004 below.
    if (model->data().isString())
        answer = NSJSONSerialization::JSONObjectWithData(std::string_view(model->data().stringValue()));
    std::optional<long long> errorcode = answer.isDictionary() ? errorCodeOf(answer) : std::nullopt;
    // An answer that does not read is no success, whatever the service said.
    if (!errorcode) {
        model->setCode(1004);
        return model;
    }
    const PlistValue& result = answer["result"];
    // The result is stored before the code is chosen, so a device's refusal carries its result
    // too. A missing result becomes an empty dictionary, so readers need not handle null.
    model->setData(result.isNull() ? PlistValue(NSDictionary{}) : result);
    // {"result": {...}} without an error gives 1000, an "errorcode" of 3208 gives 3004, 32602
    // gives 1001, and another value such as 5 gives 1004.
    switch (*errorcode) {
    case 0: model->setCode(1000); break;
    case kDeviceOffline: model->setCode(3004); break;
    case kDeviceInvalidParams: model->setCode(1001); break;
    default: model->setCode(1004); break;
    }
    return model;
}

void SADeviceSendCmdRequest::getDeviceStorageWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail) {
    // Goes round send, so a missing "param" is no failure here; one the caller gives is dropped by
    // sendCommand and not put into the command.
    sendCommand(parame, NSDictionary{{"method", "storage_get_info"}}, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetInfoWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                     SARequestFail fail) {
    // The caller's members all go, "param" too; the command itself asks for nothing.
    NSDictionary body = parame;
    // sendCommand is not used because it would erase the caller's "param" from the body. The
    // command's own "param" is always an empty dictionary, whatever the caller passes.
    body["data"] = jsonStringDic(NSDictionary{{"method", "dev_get_hwinfo"}, {"param", NSDictionary{}}});
    SAHomeModuleRequest::deviceSendCmdWithParame(body, std::move(success), std::move(fail));
}

// Reading operations sent this way need "param" just as the setting ones do; without it fail gets
// SADeviceSendCmdErrorNoParam.
void SADeviceSendCmdRequest::deviceGetLedStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("dev_get_indicatorled", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetDeployWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("mdetect_get_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceSetDeployWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("mdetect_set_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetTraceStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ptz_trace_get_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceSetTraceStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ptz_trace_set_param", parame, std::move(success), std::move(fail));
}

// The perimeter pair uses the "ivp_rl" operations; the alarm status further down uses "ivp_hide",
// so the two must not be swapped.
void SADeviceSendCmdRequest::deviceGetPerimeterWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ivp_rl_get_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceSetPerimeterWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ivp_rl_set_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ao_get_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceSetSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ao_set_param", parame, std::move(success), std::move(fail));
}

// The alarm sound has operations of its own, apart from the "ao" pair above, and here the verb
// comes last in the name.
void SADeviceSendCmdRequest::deviceGetAlarmSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("alarm_sound_get", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceSetAlarmSoundWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("alarm_sound_set", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetCurrentWifiInfoWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ifconfig_get_inet", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceWifiAPConfigWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ifconfig_wifi_apconfig", parame, std::move(success), std::move(fail));
}

// Joining a network is "ifconfig_wifi_connect"; the access-point configuration above is a separate
// operation with its own "param".
void SADeviceSendCmdRequest::deviceChangeWifiConfigWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ifconfig_wifi_connect", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetWifiListWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ifconfig_wifi_list_ap", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetAlarmStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ivp_hide_get_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceSetAlarmStatusWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("ivp_hide_set_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::channelNameSetWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("chnosd_set_param", parame, std::move(success), std::move(fail));
}

// Sends the format command at once when "param" is present; no confirmation is asked here, so that
// is up to the caller.
void SADeviceSendCmdRequest::deviceStorageResetWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("storage_format", parame, std::move(success), std::move(fail));
}

// Asks once per call; following a running format means calling it repeatedly.
void SADeviceSendCmdRequest::deviceStorageResetProgressWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("storage_format_get_progress", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceSetChatWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("chat_set_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetDoubleLightContentWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("image_get_dncut_param", parame, std::move(success), std::move(fail));
}

// "param" is passed on unchecked, as in the other setters, so wrong values show only in the
// device's answer, where 32602 becomes 1001 in changeBaseModel.
void SADeviceSendCmdRequest::deviceSetDoubleLightContentWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("image_set_dncut_param", parame, std::move(success), std::move(fail));
}

void SADeviceSendCmdRequest::deviceGetAbilityWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("image_get_ability", parame, std::move(success), std::move(fail));
}

// The verb ends this operation's name, unlike "image_get_ability" above; the string goes to the
// device exactly as written.
void SADeviceSendCmdRequest::deviceGetChannelsFeaturesWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    send("channels_features_get", parame, std::move(success), std::move(fail));
}
