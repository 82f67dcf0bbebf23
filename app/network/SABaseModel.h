#pragma once
// The reply envelope of the services: {"code", "msg", "data"}; 1000 is success. Built from the reply by
// the JSON-to-model mapper (mj_objectWithKeyValues<SABaseModel>), leniently: a number for "msg" arrives
// as its text, a text "code" as its integer, a member of a wrong kind never fails the reading.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

// A device's error code as the application reads it: the device's "0" is the application's success "1000".
inline std::string SADeviceErrorCodeText(const std::string& stored) { return stored == "0" ? "1000" : stored; }

// A device command's error: {"errorcode", "message"}.
class SABaseModelData_Error : public NSObject {
public:
    // "1000" when the stored text is "0", else the stored text.
    std::string errorcode() const { return SADeviceErrorCodeText(_errorcode); }
    void setErrorcode(const std::string& errorcode) { _errorcode = errorcode; }
    const std::string& message() const { return _message; }
    void setMessage(const std::string& message) { _message = message; }

    static void mj_describe(MJKeyValues<SABaseModelData_Error>& map) {
        map.property("errorcode", &SABaseModelData_Error::_errorcode)
            .property("message", &SABaseModelData_Error::_message);
    }

private:
    std::string _errorcode;
    std::string _message;
};

// A device command's reply carried in "data": {"method", "error"}.
class SABaseModelData : public NSObject {
public:
    std::string method;
    std::shared_ptr<SABaseModelData_Error> error;

    static void mj_describe(MJKeyValues<SABaseModelData>& map) {
        map.property("method", &SABaseModelData::method).property("error", &SABaseModelData::error);
    }
};

class SABaseModel : public NSObject {
public:
    // The stored code, except that 0 (the member was absent, null or 0) reads as 1000. A numeric text
    // reads as its integer; a code of any other kind (an object, a list, a text without a number, a
    // flag) reads as -1, so that a garbled reply never passes for success.
    int64_t code() const;
    void setCode(int64_t code) { _code = PlistValue(static_cast<long long>(code)); }
    // The application's text for the code when it has one, else the service's message.
    std::string msg() const;
    void setMsg(const std::string& msg) { _msg = msg; }
    const PlistValue& data() const { return _data; }
    void setData(const PlistValue& data) { _data = data; }
    const std::shared_ptr<SABaseModelData>& detailData() const { return _detailData; }
    void setDetailData(std::shared_ptr<SABaseModelData> detailData) { _detailData = std::move(detailData); }

    // Reads "data" as a device command's reply into detailData, and replaces its error's message by the
    // application's connect-code text of the error code. Nil detailData when "data" is not an object.
    void manageDetailModel();

    static void mj_describe(MJKeyValues<SABaseModel>& map) {
        map.property("code", &SABaseModel::_code)
            .property("msg", &SABaseModel::_msg)
            .property("data", &SABaseModel::_data);
    }

private:
    PlistValue _code;
    std::string _msg;
    PlistValue _data;
    std::shared_ptr<SABaseModelData> _detailData;
};
