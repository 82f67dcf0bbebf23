/*
 * Turns a model into an add request, and the outcome into a HUD text and a yes or no for the
 * caller. deviceAddRequestWithModel gets the body from addBody and words a refused reply with
 * failureText. Each outcome dismisses the spinner before anything else is shown.
 */
#include "adddevice/SALanAddDeviceRequest.h"

#include "Foundation/NSBundle.h"
#include "Foundation/NSNotificationCenter.h"
#include "Foundation/NSValueObject.h"
#include "common/hud/STProgressHUD.h"
#include "common/tools/SAVideoTool.h"
#include "network/SABaseModel.h"
#include "network/SANotificationNames.h"
#include "network/requests/SAHomeModuleRequest.h"
#include "network/SAAppSettings.h"

namespace {

// Shared by failureText and the network failure handler, so both kinds of failure read alike after
// an activation.
constexpr const char* kFailedAfterActivation = "device_activation_succeeded_but_failed_to_add";

}  // namespace

NSDictionary SALanAddDeviceRequest::addBody(const SALanAddDeviceModel& model, const std::string& pwd) {
    const bool cloud = model.protocol == "PUBLICCLOUD";
    // On this branch pwd is ignored: the code takes the place of the login.
    if (cloud && !model.verification_code.empty())
        return {{"deviceSn", model.sn}, {"accessProtocol", model.protocol}, {"validateCode", model.verification_code}};
    // A cloud device that told no code is reached as a second-generation one, by its login.
    return {{"deviceSn", model.sn},
            {"accessProtocol", cloud ? std::string("ROROZEDA2") : model.protocol},
            {"deviceUser", SAAppSettings::shared().deviceDefaultUser},
            {"devicePassword", pwd}};
}

std::string SALanAddDeviceRequest::failureText(int64_t code, bool fromActive) {
    // Checked before the code, so after an activation 3002 and 1001 give the same text.
    if (fromActive) return NSLocalizedString(kFailedAfterActivation, "");
    switch (code) {
    case 1001: return NSLocalizedString("message_code_1001", "");
    case 3002: return NSLocalizedString("deviceAlreadyAdd", "");
    case 3003: return NSLocalizedString("device_not_exits", "");
    case 3004: return NSLocalizedString("device_ont_onlie", "");
    case 3005: return NSLocalizedString("device_code_error", "");
    case 3048: return NSLocalizedString("the_device_is_bound_by_others_and_the_addition_failed", "");
    case 3053: return SAVideoTool::getServeceDetailCode(PlistValue(static_cast<long long>(code)));
    default: return NSLocalizedString("device_addition_failed_please_try_again", "");
    }
}

void SALanAddDeviceRequest::deviceAddRequestWithModel(const SALanAddDeviceModel::Ptr& model,
                                                      const std::optional<std::string>& pwd, bool fromActive,
                                                      CallBack callBack) {
    // Without a model no request goes out and no text is shown, but the caller still gets its
    // answer.
    if (!model) {
        STProgressHUD::dismiss();
        if (callBack) callBack(false);
        return;
    }
    // Copied so that the notification names the serial that was sent, even if the model changes
    // while the request runs.
    const std::string serial = model->sn;
    // Both handlers need the callback, so it is moved once into a holder they share.
    auto answer = std::make_shared<CallBack>(std::move(callBack));
    SAHomeModuleRequest::deviceAddWithParame(
        addBody(*model, pwd.value_or(std::string())),
        [serial, fromActive, answer](const std::shared_ptr<NSURLSessionDataTask>&, const PlistValue& reply) {
            STProgressHUD::dismiss();
            const auto base = mj_objectWithKeyValues<SABaseModel>(reply);
            // An unreadable reply counts as -1 and ends in the default text.
            const int64_t code = base ? base->code() : -1;
            if (code == 1000) {
                // Posted before the callback, so observers hear of the device before the caller
                // goes on.
                NSNotificationCenter::defaultCenter()->postNotificationName(
                    SANotificationAddDeviceComplete, NSValueObject::withValue(NSDictionary{{"deviceSn", serial}}));
                STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString("device_added_successfully", ""));
                if (*answer) (*answer)(true);
                return;
            }
            STProgressHUD::saas_otherShowErrorWithStatus(failureText(code, fromActive));
            if (*answer) (*answer)(false);
        },
        [fromActive, answer](const std::shared_ptr<NSURLSessionDataTask>&, const NSError&) {
            STProgressHUD::dismiss();
            // Here the callback runs before the text, so the message follows whatever the callback
            // does to the HUD at once; the reply handler has the opposite order.
            if (*answer) (*answer)(false);
            STProgressHUD::saas_otherShowErrorWithStatus(NSLocalizedString(
                fromActive ? kFailedAfterActivation : "device_addition_failed_please_try_again", ""));
        });
}
