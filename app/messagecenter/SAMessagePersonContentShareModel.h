#pragma once
// One party of a share as a share message names it: the owner ("shareUserInfo") or the account the device
// is shared with ("sharedUserInfo").

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessagePersonContentShareModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessagePersonContentShareModel>;
    std::string account;
    std::string headPictureUrl;
    std::string nickname;
    std::string userId;

    static void mj_describe(MJKeyValues<SAMessagePersonContentShareModel>& map) {
        map.property("account", &SAMessagePersonContentShareModel::account)
            .property("headPictureUrl", &SAMessagePersonContentShareModel::headPictureUrl)
            .property("nickname", &SAMessagePersonContentShareModel::nickname)
            .property("userId", &SAMessagePersonContentShareModel::userId);
    }
};
