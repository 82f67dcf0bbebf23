#pragma once
// A first-generation device's SD-card information as the storage usage cell reads it: capacity and used
// space in MB, as the device's texts.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class SAOneRecevieData_nStorage : public NSObject {
public:
    using Ptr = std::shared_ptr<SAOneRecevieData_nStorage>;
    std::string nTotalSize;
    std::string nUsedSize;
};
