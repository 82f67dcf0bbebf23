/*
 * Turns a relayed reply into either a model or a refusal: examine unwraps it, maps it and judges
 * its code, and read adds the error HUD on top.
 */
#include "alarm/settings/SACloudAlarmReply.h"

#include "common/hud/STProgressHUD.h"
#include "home/scene/SASceneReply.h"
#include "messages/model/SAMessageTools.h"
#include "network/devicelink/SADeviceSendCmdRequest.h"

namespace SACloudAlarmReply {

Outcome examine(const PlistValue& reply) {
    auto model = SASceneReply::envelope(reply);
    if (model) model = SADeviceSendCmdRequest::changeBaseModel(model);
    // Either step may leave no model; code 0 then keeps such a reply from passing as offline.
    if (!model) return {nullptr, 0, SASceneReply::refusalText(reply)};
    if (model->code() == accepted) return {model, accepted, ""};
    const std::string text = SAMessageTools::getCodeMessageWithCode(model->code());
    return {nullptr, model->code(), text.empty() ? model->msg() : text};
}

Outcome read(const PlistValue& reply) {
    Outcome outcome = examine(reply);
    if (!outcome.model) STProgressHUD::saas_otherShowErrorWithStatus(outcome.text);
    return outcome;
}

}  // namespace SACloudAlarmReply
