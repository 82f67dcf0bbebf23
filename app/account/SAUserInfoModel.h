#pragma once
// The signed-in account's profile, as the account service's user information gives it.

#include <string>

#include "Foundation/NSObject.h"

class SAUserInfoModel : public NSObject {
public:
    // The account id; empty before the user information has been loaded.
    std::string userId;
};
