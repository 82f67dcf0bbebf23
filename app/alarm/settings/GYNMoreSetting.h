#pragma once
// One row of the first-generation alarm page: its localised title, an icon name the cell does not show, and
// its kind (kTime: a time on the right and the arrow; kValue: a value and the arrow; kSwitch: an on/off button).

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"

class GYNMoreSetting : public NSObject {
public:
    using Ptr = std::shared_ptr<GYNMoreSetting>;
    static constexpr uint64_t kTime = 2, kValue = 3, kSwitch = 4;

    std::string itemName;
    std::string iconName;
    uint64_t type = 0;
    bool switchOpen = false;
    bool isSwitchOpen() const { return switchOpen; }
    std::string descStr;
    std::string subStr;
};
