#pragma once
// One row of a device or application settings page; the page picks the cell by cellType (0 title,
// content and arrow; 1 title and content; 2 title, detail, content and arrow; 3 title, detail and a
// switch; others as 0) and acts on a tap by contentType.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class SASetingBaseModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SASetingBaseModel>;

    std::string title;
    std::string detail;
    std::string content;
    bool btnStatus = false;
    int64_t cellType = 0;
    int32_t contentType = 0;
};
