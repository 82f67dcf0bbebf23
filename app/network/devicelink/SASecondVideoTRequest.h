#pragma once
// Commands to second-generation devices: the envelope that names the device, carries its login and the
// command {"method", "param"} as JSON text, posted to the relay by SASecondTransmission. The device's own
// error code is the caller's to read; the blocks run on the main queue. A call from another thread is carried
// to the main queue whole, so the model is read there.

#include <memory>

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SADeviceBaseModel;
class SASecondRequestSet;
class SAVideoView;

class SASecondVideoTRequest {
public:
    // The command for the device or channel of the model; no model fails with SASecondTransmissionErrorNoDevice.
    // With a set, the command joins it (the page's own commands, cancelled when it is left).
    static void secondSendDataWithModel(const std::shared_ptr<SADeviceBaseModel>& model, const NSDictionary& parame,
                                        SARequestSuccess success, SARequestFail fail,
                                        const std::shared_ptr<SASecondRequestSet>& requests = nullptr);
    // The same for the window's channel.
    static void secondSendDataVideoView(const std::shared_ptr<SAVideoView>& videoView, const NSDictionary& parame,
                                        SARequestSuccess success, SARequestFail fail);
    // Posts a ready envelope; `oldParame` is the command in it.
    static void setSecondDataWithParame(const NSDictionary& envelope, SARequestSuccess success, SARequestFail fail,
                                        const NSDictionary& oldParame,
                                        const std::shared_ptr<SASecondRequestSet>& requests = nullptr);
    // Cancels every command under way, whichever page sent it.
    static void cancelRequest();

    // {"ip" and "port" when the model has an address (the port a number over the camera's hotspot), "sn" unless
    // over the hotspot, "user", "password", "protocol" "ROROZEDA2", "data" the command as pretty-printed JSON}.
    static NSDictionary envelopeWithModel(const SADeviceBaseModel& model, const NSDictionary& parame);
};
