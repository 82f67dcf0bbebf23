#pragma once
// A second-generation device's answer as the pages read it, filled by the JSON-to-model mapper from the relay
// reply's "data" text (or its object). Pages subclass the base model for the results of their commands.

#include <memory>
#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"
#include "network/SABaseModel.h"

class SASecondTransmissionBaseResponse_User : public NSObject {
public:
    std::string name;
    std::string digest;

    static void mj_describe(MJKeyValues<SASecondTransmissionBaseResponse_User>& map) {
        map.property("name", &SASecondTransmissionBaseResponse_User::name)
            .property("digest", &SASecondTransmissionBaseResponse_User::digest);
    }
};

class SASecondTransmissionBaseResponse_Error : public NSObject {
public:
    // "1000" when the device said "0", else what it said.
    std::string errorcode() const { return SADeviceErrorCodeText(_errorcode); }
    void setErrorcode(const std::string& errorcode) { _errorcode = errorcode; }

    static void mj_describe(MJKeyValues<SASecondTransmissionBaseResponse_Error>& map) {
        map.property("errorcode", &SASecondTransmissionBaseResponse_Error::_errorcode);
    }

private:
    std::string _errorcode;
};

class SASecondTransmissionBaseResponseModel : public NSObject {
public:
    std::string method;
    NSInteger sentcnt = 0;
    std::string msg;
    std::shared_ptr<SASecondTransmissionBaseResponse_User> user;
    // Nil when the answer has none: the command did not succeed.
    std::shared_ptr<SASecondTransmissionBaseResponse_Error> error;

    static void mj_describe(MJKeyValues<SASecondTransmissionBaseResponseModel>& map) {
        map.property("method", &SASecondTransmissionBaseResponseModel::method)
            .property("sentcnt", &SASecondTransmissionBaseResponseModel::sentcnt)
            .property("msg", &SASecondTransmissionBaseResponseModel::msg)
            .property("user", &SASecondTransmissionBaseResponseModel::user)
            .property("error", &SASecondTransmissionBaseResponseModel::error);
    }
};
