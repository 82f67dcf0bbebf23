#pragma once
// One device as the local-network and hotspot searches report it; filled by key from the search's
// "devices" entries.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class SALanAddDeviceModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SALanAddDeviceModel>;
    std::string sn;
    // The device's verification code; adding a cloud-protocol device sends it, the hotspot pages pass it on.
    std::string verification_code;
};
