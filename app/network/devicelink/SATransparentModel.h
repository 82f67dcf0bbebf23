#pragma once
// A device's answer to a command, read by the JSON-to-model mapper from its text: the live screen reads the
// answer to a password change with it.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"
#include "network/SABaseModel.h"

class SATransparentErrorCodeModel : public NSObject {
public:
    // "1000" when the device said "0", else what it said.
    std::string errorcode() const { return SADeviceErrorCodeText(_errorcode); }
    void setErrorcode(const std::string& errorcode) { _errorcode = errorcode; }

    static void mj_describe(MJKeyValues<SATransparentErrorCodeModel>& map) {
        map.property("errorcode", &SATransparentErrorCodeModel::_errorcode);
    }

private:
    std::string _errorcode;
};

class SATransparentModel : public NSObject {
public:
    std::string level;
    std::string method;
    std::shared_ptr<SATransparentErrorCodeModel> error;

    static void mj_describe(MJKeyValues<SATransparentModel>& map) {
        map.property("level", &SATransparentModel::level)
            .property("method", &SATransparentModel::method)
            .property("error", &SATransparentModel::error);
    }
};
