#pragma once
// The request of device adding: the protocol a serial speaks, asked before the device is added.

#include "Foundation/PlistValue.h"
#include "network/SAServiceRequestManager.h"

class SAAddDeviceRequest {
public:
    // POST /v1/udms/device/get_device_protocol.
    static void getDeviceInfoProtocolWithParame(const NSDictionary& parame, SARequestSuccess success,
                                                SARequestFail fail);
};
