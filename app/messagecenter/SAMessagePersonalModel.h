#pragma once
// A personal (share) message.

#include <string>

#include "Foundation/NSObjCRuntime.h"
#include "Foundation/NSObject.h"

class SAMessagePersonalModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePersonalModel>;
    std::string createTime;
    std::string shareDetail;
    std::string msgUuid;
    NSInteger ID = 0;
};
