#pragma once
// One request held back until the token is renewed: what is needed to send it again through the client
// that first took it, with the caller's own blocks.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "network/SARequestManager.h"

class SAReNewModel : public NSObject {
public:
    static std::shared_ptr<SAReNewModel> modelWith(bool isDeviceServer, std::string apiName, std::string realmId,
                                                   PlistValue parames, std::string netType, SARequestSuccess success,
                                                   SARequestFail fail) {
        auto model = NSNew<SAReNewModel>();
        model->isDeviceServer = isDeviceServer;
        model->apiName = std::move(apiName);
        model->realmId = std::move(realmId);
        model->parames = std::move(parames);
        model->netType = std::move(netType);
        model->success = std::move(success);
        model->fail = std::move(fail);
        return model;
    }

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
