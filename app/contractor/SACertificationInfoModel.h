#pragma once
// The account's company certification record, the "data" of "/v1/ums/enterprise/get"; every key has the member's
// name. A record made from a submission body has status 0 and no licence address.

#include <memory>
#include <optional>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SACertificationInfoModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SACertificationInfoModel>;

    // Record statuses.
    static constexpr long long kCertified = 1, kUnderReview = 2, kFrozen = 3, kFailed = 4;

    std::string enterpriseId;
    std::string enterpriseName;
    std::string contacts;
    std::string phone;
    std::string city;
    std::string enterpriseSite;
    std::string korContacts;
    long long status = 0;
    std::string businessLicenseUrl;
    std::string createTime;

    // The state page's state for a record status (1 -> 0 certified, 2 -> 1 under review, 4 -> 2 failed,
    // 3 -> 3 frozen); none for any other status, which opens the empty form instead.
    static std::optional<unsigned> pageStateOfStatus(long long status) {
        switch (status) {
            case kCertified: return 0u;
            case kUnderReview: return 1u;
            case kFailed: return 2u;
            case kFrozen: return 3u;
            default: return std::nullopt;
        }
    }

    static void mj_describe(MJKeyValues<SACertificationInfoModel>& map) {
        map.property("enterpriseId", &SACertificationInfoModel::enterpriseId)
            .property("enterpriseName", &SACertificationInfoModel::enterpriseName)
            .property("contacts", &SACertificationInfoModel::contacts)
            .property("phone", &SACertificationInfoModel::phone)
            .property("city", &SACertificationInfoModel::city)
            .property("enterpriseSite", &SACertificationInfoModel::enterpriseSite)
            .property("korContacts", &SACertificationInfoModel::korContacts)
            .property("status", &SACertificationInfoModel::status)
            .property("businessLicenseUrl", &SACertificationInfoModel::businessLicenseUrl)
            .property("createTime", &SACertificationInfoModel::createTime);
    }
};
