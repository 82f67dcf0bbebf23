/*
 * Declares the live-view requests as static methods with one shared shape: a parameter dictionary,
 * then a success and a failure callback. Stream addresses, pan-tilt control and talk gain are
 * independent requests, and no order between them is enforced here.
 */
#pragma once
// The requests of live view: connect information, pan-tilt control and the talk gain.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

// Has no data members, so no instance is needed and nothing carries over from one request to the
// next. Both callbacks are taken by value, which lets the implementation move them on to the
// request manager; a caller that wants to keep its own copy passes the callback without std::move.
// Methods starting with "get" may still act on the device service, as the control-move start and
// stop do.
class SAVideoRequest {
public:
    // POST /v1/udms/device/media/get_realtime_url.
    static void getDeviceRealtimeWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/media/get_qmv_realtime_url.
    static void getCloudDeviceRealtimeWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail);
    // POST /v1/udms/device/media/get_voice_url.
    static void getDeviceVoiceWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/ptz/get_control_token.
    static void getControlTokenWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/ptz/release_control_token.
    static void getReleaseControlTokenWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail);
    // POST /v1/udms/ptz/control_move_start.
    static void getStartControlMoveWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/ptz/control_move_stop.
    static void getStopControlMoveWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/send_ptz_cmd.
    static void devicePTZSendCmdWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
    // POST /v1/udms/device/media/get_voice_strength.
    static void deviceVoiceStrengthWithParame(const NSDictionary& parame, SARequestSuccess success, SARequestFail fail);
};
