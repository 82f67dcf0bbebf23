/*
 * Sends the live-view requests to the device service, each as one SADeviceRequestManager::POST
 * with a fixed path. The caller's parameters go through as given and the callbacks are moved on,
 * so replies reach the caller without being read here. Nothing is remembered between calls: a
 * control token or a started movement has to be tracked by the caller.
 */
#include "network/requests/SAVideoRequest.h"

#include "network/SADeviceRequestManager.h"

void SAVideoRequest::getDeviceRealtimeWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                 SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/get_realtime_url", parame, std::move(success), std::move(fail));
}

// Same call as getDeviceRealtimeWithParame except for the "get_qmv_realtime_url" path; choosing
// between the two is left to the caller.
void SAVideoRequest::getCloudDeviceRealtimeWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/get_qmv_realtime_url", parame, std::move(success),
                                 std::move(fail));
}

void SAVideoRequest::getDeviceVoiceWithParame(const NSDictionary& parame, SARequestSuccess success,
                                              SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/get_voice_url", parame, std::move(success), std::move(fail));
}

// The token comes back only through the success callback and is not stored, so later requests
// carry it only if the caller puts it into their parameters.
void SAVideoRequest::getControlTokenWithParame(const NSDictionary& parame, SARequestSuccess success,
                                               SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/ptz/get_control_token", parame, std::move(success), std::move(fail));
}

void SAVideoRequest::getReleaseControlTokenWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                      SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/ptz/release_control_token", parame, std::move(success), std::move(fail));
}

// Start and stop are separate requests and no timer here links them; a caller that starts a
// movement must send the stop itself.
void SAVideoRequest::getStartControlMoveWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/ptz/control_move_start", parame, std::move(success), std::move(fail));
}

void SAVideoRequest::getStopControlMoveWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                  SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/ptz/control_move_stop", parame, std::move(success), std::move(fail));
}

// This path sits directly under "/v1/udms/", without the "ptz" segment the other pan-tilt requests
// have.
void SAVideoRequest::devicePTZSendCmdWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/send_ptz_cmd", parame, std::move(success), std::move(fail));
}

void SAVideoRequest::deviceVoiceStrengthWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                   SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/media/get_voice_strength", parame, std::move(success),
                                 std::move(fail));
}
