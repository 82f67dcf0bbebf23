/*
 * Sends PTZ commands to a device and reads its replies. Each command becomes a method name with
 * its "param"; the channel's accessProtocol then picks the road, either the second-generation
 * sender with the command as it is, or the cloud request with the command as JSON text inside a
 * larger body. The cloud body also carries the control token, which is shared by the whole process
 * and has to be set before the send that needs it. queryResult and changeStatus unpack the reply
 * that a success handler receives.
 */
#include "ptz/SADevicePTZSendCmdRequest.h"

#include <mutex>

#include "Foundation/NSDispatch.h"
#include "Foundation/NSJSONSerialization.h"
#include "home/SAChannelModel.h"
#include "network/SABaseModel.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"
#include "network/devicelink/SASecondVideoTRequest.h"
#include "network/requests/SAVideoRequest.h"

namespace {

// Made on first use, which the language keeps to one thread, so lock and token are ready even for
// a call during static initialisation.
std::mutex& tokenLock() {
    static std::mutex lock;
    return lock;
}
std::optional<std::string>& tokenStore() {
    static std::optional<std::string> token;
    return token;
}

// Only "param" goes into the command; the other entries of parame are left to the cloud body.
// Without a "param" the command carries an empty dictionary, so the key is there either way.
NSDictionary commandOf(const char* method, const NSDictionary& parame) {
    auto param = parame.find("param");
    return NSDictionary{{"method", method}, {"param", param == parame.end() ? PlistValue(NSDictionary{}) : param->second}};
}

// A 1000 reply whose "data" is there but is not the JSON text of an object: the device answered something
// that does not read.
bool unreadableAnswer(const PlistValue& reply) {
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    // Other codes and a 1000 without data are not held unreadable: they reach the success handler,
    // where changeStatus tells them apart.
    if (!model || model->code() != 1000 || model->data().isNull()) return false;
    const PlistValue& data = model->data();
    return !data.isString() || !NSJSONSerialization::JSONObjectWithData(std::string_view(data.stringValue())).isDictionary();
}

// fail is copied into the wrapped success handler and then moved into the request, so both an
// unreadable answer and a failed transport can reach it.
void cloudSend(const char* method, const NSDictionary& parame, SARequestSuccess success, SARequestFail fail) {
    // The relay fails such an answer before any screen reads it; this road does the same.
    SARequestSuccess readable = [success = std::move(success), fail](const std::shared_ptr<NSURLSessionDataTask>& task,
                                                                     const PlistValue& reply) {
        if (!unreadableAnswer(reply)) {
            if (success) success(task, reply);
        } else if (fail) {
            fail(task, NSError::errorWithDomain(SADevicePTZSendCmdErrorDomain, SADevicePTZSendCmdErrorUnreadable,
                                                {{NSLocalizedDescriptionKey, "The device's answer does not read."}}));
        }
    };
    SAVideoRequest::devicePTZSendCmdWithParame(SADevicePTZSendCmdRequest::cloudBody(parame, commandOf(method, parame)),
                                               std::move(readable), std::move(fail));
}

void sendWithModel(const char* method, const NSDictionary& parame, const SADevicePTZSendCmdRequest::Model& model,
                   SARequestSuccess success, SARequestFail fail) {
    // A null model matches neither protocol and ends in the failure branch.
    if (model && model->accessProtocol == "ROROZEDA2") {
        SASecondVideoTRequest::secondSendDataWithModel(model, commandOf(method, parame), std::move(success),
                                                       std::move(fail));
    } else if (model && model->accessProtocol == "PUBLICCLOUD") {
        cloudSend(method, parame, std::move(success), std::move(fail));
    } else if (fail) {
        // First-generation channels move by binary packets only; they have no such commands. The caller still
        // hears of it, as it would of a transport's failure.
        dispatch_async(dispatch_get_main_queue(), [fail = std::move(fail)] {
            // No request was made, so the handler gets a null task. It runs after the sending call
            // has returned, not inside it.
            fail(nullptr, NSError::errorWithDomain(SADevicePTZSendCmdErrorDomain, SADevicePTZSendCmdErrorNoRoute,
                                                   {{NSLocalizedDescriptionKey, "The channel takes no such command."}}));
        });
    }
}

// The device's reply inside a 1000 reply's "data" text; null when there is none or it does not read.
PlistValue deviceReply(const PlistValue& reply, bool& hasData, long long& code) {
    // code and hasData are set before the early returns, so the caller can tell a refusal by the
    // service from a missing answer when the result is null. A reply that gives no model has code
    // -1.
    auto model = mj_objectWithKeyValues<SABaseModel>(reply);
    code = model ? model->code() : -1;
    hasData = model && !model->data().isNull();
    if (!model || code != 1000 || !hasData) return PlistValue();
    const PlistValue& data = model->data();
    if (!data.isString()) return PlistValue();
    return NSJSONSerialization::JSONObjectWithData(std::string_view(data.stringValue()));
}

// Unreadable device answers ("data" not a text, or not JSON of an object) count as no answer at all.
constexpr long long kNoAnswer = -6;

// 0 means that no error was reported: the answer has no "error" object, or its "errorcode" is not
// a number. For example {"error": {"errorcode": -3}} gives -3, and {"result": {}} gives 0.
long long deviceErrorCode(const PlistValue& answer) {
    if (!answer.isDictionary() || !answer["error"].isDictionary()) return 0;
    const PlistValue& code = answer["error"]["errorcode"];
    return code.isInteger() || code.isReal() ? code.longLongValue() : 0;
}

}  // namespace

std::optional<std::string> SADevicePTZSendCmdRequest::ptzToken() {
    // The token is returned as a copy, so the caller's text stays valid when another thread
    // replaces it after the lock is released.
    std::lock_guard<std::mutex> guard(tokenLock());
    return tokenStore();
}

void SADevicePTZSendCmdRequest::setPtzToken(std::optional<std::string> token) {
    std::lock_guard<std::mutex> guard(tokenLock());
    tokenStore() = std::move(token);
}

std::string SADevicePTZSendCmdRequest::jsonStringDic(const NSDictionary& dic) {
    return SADeviceSendCmdRequest::jsonStringDic(dic);
}

// Builds on a copy of parame, overwriting its "data" and "controlToken". "param" is erased because
// it already travels inside the command text: {"id": 7, "param": {"n": 1}} sent as "ptz_auto"
// keeps "id", and its "data" is the text of {"method": "ptz_auto", "param": {"n": 1}}. With no
// token set, "controlToken" is an empty text.
NSDictionary SADevicePTZSendCmdRequest::cloudBody(const NSDictionary& parame, const NSDictionary& command) {
    NSDictionary body = parame;
    body["data"] = jsonStringDic(command);
    body["controlToken"] = ptzToken().value_or("");
    body.erase("param");
    return body;
}

// This and the two ptz_fi commands take no model, so they go by the cloud whatever the channel's
// protocol.
void SADevicePTZSendCmdRequest::devicePTZAutoWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                        SARequestFail fail) {
    cloudSend("ptz_auto", parame, std::move(success), std::move(fail));
}
void SADevicePTZSendCmdRequest::devicePTZFiStartWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                           SARequestFail fail) {
    cloudSend("ptz_fi_start", parame, std::move(success), std::move(fail));
}
void SADevicePTZSendCmdRequest::devicePTZFiStopWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                          SARequestFail fail) {
    cloudSend("ptz_fi_stop", parame, std::move(success), std::move(fail));
}

#define SA_PTZ_COMMAND(operation, method)                                                                         \
    void SADevicePTZSendCmdRequest::operation(const NSDictionary& parame, const Model& withModel,                 \
                                              SARequestSuccess success, SARequestFail fail) {                      \
        sendWithModel(method, parame, withModel, std::move(success), std::move(fail));                             \
    }
// The second argument is the text the device receives and does not always follow the operation's
// name: devicePTZPresetsSetWithParame sends "ptz_preset_set", in the singular.
SA_PTZ_COMMAND(devicePTZAbilityGetWithParame, "ptz_ability_get")
SA_PTZ_COMMAND(devicePTZPresetsGetWithParame, "ptz_presets_get")
SA_PTZ_COMMAND(devicePTZPresetsSetWithParame, "ptz_preset_set")
SA_PTZ_COMMAND(devicePTZPresetDeleteWithParame, "ptz_preset_delete")
SA_PTZ_COMMAND(devicePTZPresetLocateWithParame, "ptz_preset_locate")
SA_PTZ_COMMAND(devicePTZPatrolsGetWithParame, "ptz_patrols_get")
SA_PTZ_COMMAND(devicePTZPatrolLocateWithParame, "ptz_patrol_locate")
SA_PTZ_COMMAND(devicePTZPatrolStopWithParame, "ptz_patrol_stop")
SA_PTZ_COMMAND(devicePTZPatrolSetSpeedWithParame, "ptz_patrol_set_speed")
SA_PTZ_COMMAND(devicePTZPatrolAddNodeWithParame, "ptz_patrol_add_node")
SA_PTZ_COMMAND(devicePTZPatrolDelNodeWithParame, "ptz_patrol_del_node")
SA_PTZ_COMMAND(devicePTZTrailGetWithParame, "ptz_trail_get")
SA_PTZ_COMMAND(devicePTZTrailRecWithParame, "ptz_trail_rec")
SA_PTZ_COMMAND(devicePTZTrailActionWithParame, "ptz_trail_action")
SA_PTZ_COMMAND(devicePTZGuardGetWithParame, "ptz_guard_get")
SA_PTZ_COMMAND(devicePTZGuardSetWithParame, "ptz_guard_set")
SA_PTZ_COMMAND(devicePTZGuardActionWithParame, "ptz_guard_action")
SA_PTZ_COMMAND(devicePTZTimeTaskListGetWithParame, "ptz_time_task_list_get")
SA_PTZ_COMMAND(devicePTZTimeTaskGetWithParame, "ptz_time_task_get")
SA_PTZ_COMMAND(devicePTZTimeTaskSetWithParame, "ptz_time_task_set")
#undef SA_PTZ_COMMAND

NSDictionary SADevicePTZSendCmdRequest::queryResult(const PlistValue& reply) {
    bool hasData = false;
    long long code = 0;
    const PlistValue answer = deviceReply(reply, hasData, code);
    // A failed query and an empty result both come back as an empty dictionary; a caller that must
    // tell them apart can ask changeStatus about the same reply.
    if (!answer.isDictionary() || deviceErrorCode(answer) != 0) return {};
    return answer["result"].isDictionary() ? answer["result"].dictionaryValue() : NSDictionary{};
}

// Folds both levels of a reply into one number, 1000 being success. The service's code comes
// first: 500 is returned as it is. Under a 1000, a device error of -3 gives -3, an answer without
// an error gives 1000, and missing or unreadable data gives kNoAnswer.
long long SADevicePTZSendCmdRequest::changeStatus(const PlistValue& reply) {
    bool hasData = false;
    long long code = 0;
    const PlistValue answer = deviceReply(reply, hasData, code);
    if (code != 1000) return code;
    if (!hasData || !answer.isDictionary()) return kNoAnswer;
    const long long error = deviceErrorCode(answer);
    return error != 0 ? error : 1000;
}
