#pragma once
// One request held back until the token is renewed: what is needed to send it again through the client
// that first took it, with the caller's own blocks.

#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "network/SARequestManager.h"

class SAReNewModel : public NSObject {
public:
    // YES: the device-service client took the request; NO: the account-service client.
    bool isDeviceServer = false;
    // The path as the request table gave it, without the realm prefix.
    std::string apiName;
    // The realm prefix; the default prefix when none was given.
    std::string realmId;
    // The caller's parameters, unchanged ("satimeoutInterval" still in them).
    PlistValue parames;
    // "GET", "POST", "PUT" or "DELETE".
    std::string netType;
    SARequestSuccess success;
    SARequestFail fail;
};
