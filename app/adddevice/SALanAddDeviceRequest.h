#pragma once
// Binds one device found on the LAN to the account: the add call, its outcome as a HUD text, the add-complete
// notification with the serial, then the caller's yes or no. Main queue; the caller shows the spinner first.

#include <functional>
#include <optional>
#include <string>

#include "Foundation/PlistValue.h"
#include "adddevice/SALanAddDeviceModel.h"

class SALanAddDeviceRequest {
public:
    using CallBack = std::function<void(bool added)>;

    // fromActive: the add follows an activation, so every failure reads as "activated but not added".
    static void deviceAddRequestWithModel(const SALanAddDeviceModel::Ptr& model, const std::optional<std::string>& pwd,
                                          bool fromActive, CallBack callBack);
    // The body the add posts for the model.
    static NSDictionary addBody(const SALanAddDeviceModel& model, const std::string& pwd);
    // The text shown for a reply code other than 1000.
    static std::string failureText(int64_t code, bool fromActive);
};
