#pragma once
// What a device-setting page shows: its values as texts under their keys.

#include <memory>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"

class SADeviceSetModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SADeviceSetModel>;
    const NSDictionary& dict() const { return _dict; }
    void setDict(NSDictionary dict) { _dict = std::move(dict); }

private:
    NSDictionary _dict;
};
