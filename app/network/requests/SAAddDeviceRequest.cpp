/*
 * Forwards the protocol query to the device-service POST helper with the caller's dictionary
 * unchanged, moving both callbacks along.
 */
#include "network/requests/SAAddDeviceRequest.h"

#include "network/SADeviceRequestManager.h"

void SAAddDeviceRequest::getDeviceInfoProtocolWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                         SARequestFail fail) {
    SADeviceRequestManager::POST("/v1/udms/device/get_device_protocol", parame, std::move(success), std::move(fail));
}
