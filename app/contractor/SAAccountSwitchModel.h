#pragma once
// One row of the account mode switch: the localised title, the bundle picture, whether this mode is the one
// shown now, and the mode type (1 user mode, 2 contractor mode).

#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class SAAccountSwitchModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAAccountSwitchModel>;

    void initWithTitle(const std::string& title, const std::string& icon, bool inUse, long long type);

    std::string title;
    std::string icon;
    bool isInUse = false;
    long long type = 0;
};
