#pragma once
// One share of a device, from one element of the share list's "sharedList". The receiving account's four
// fields come from the element's "sharedUserInfo" through the mapper; the rest are set one by one.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SASharePersonModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SASharePersonModel>;

    std::string deviceName;
    std::string deviceSn;
    int32_t freeMaxShareCount = 0;
    int32_t shareCount = 0;
    std::string nickname;
    // The receiving account's phone number.
    std::string account;
    // The share's identifier, passed back as received.
    std::string shareNumber;
    // The six-key permission dictionary.
    NSDictionary permission;
    // "INIT", "ACCEPT", "IGNORE", "SHARE_CANCEL", "SHARED_CANCEL" or "AUTO_CANCEL".
    std::string shareStatus;
    std::string headPictureUrl;
    std::string userId;

    // The model of one list element; `data` is the reply's data (its deviceSn and deviceName). Nil when the
    // element is not an object.
    static Ptr modelWithListItem(const PlistValue& item, const PlistValue& data);

    static void mj_describe(MJKeyValues<SASharePersonModel>& map) {
        map.property("nickname", &SASharePersonModel::nickname)
            .property("account", &SASharePersonModel::account)
            .property("headPictureUrl", &SASharePersonModel::headPictureUrl)
            .property("userId", &SASharePersonModel::userId);
    }
};
