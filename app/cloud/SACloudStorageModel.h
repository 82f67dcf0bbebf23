#pragma once
// One cloud-storage package of a channel, as an element of the package list's "items" reply. Only the
// cloud-storage page builds these; the service box shows them.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SACloudStorageModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SACloudStorageModel>;
    using List = std::vector<Ptr>;

    // The package id, under "id"; sent back as "packageId" to open or unbind the package.
    int64_t ID = 0;
    int64_t orderNumber = 0;
    std::string deviceSn;
    int64_t channelId = 0;
    std::string storageId;
    std::string storageType;
    // The display name.
    std::string storageName;
    int64_t storageDays = 0;
    // Days from `enableTime` to the package's end.
    int64_t expireDays = 0;
    int64_t validDays = 0;
    // Non-zero for a gift package.
    int64_t freeFlag = 0;
    std::string status;
    // "yyyy-MM-dd HH:mm:ss": when the package took effect.
    std::string enableTime;
    std::string createTime;
    // "yyyy-MM-dd HH:mm:ss": the start of a waiting package.
    std::string planEnableTime;
    std::string updateTime;

    // The records of a reply's "items"; an absent or malformed list gives none.
    static List listWithItems(const PlistValue& items);

    static void mj_describe(MJKeyValues<SACloudStorageModel>& map) {
        map.property("ID", &SACloudStorageModel::ID, "id")
            .property("orderNumber", &SACloudStorageModel::orderNumber)
            .property("deviceSn", &SACloudStorageModel::deviceSn)
            .property("channelId", &SACloudStorageModel::channelId)
            .property("storageId", &SACloudStorageModel::storageId)
            .property("storageType", &SACloudStorageModel::storageType)
            .property("storageName", &SACloudStorageModel::storageName)
            .property("storageDays", &SACloudStorageModel::storageDays)
            .property("expireDays", &SACloudStorageModel::expireDays)
            .property("validDays", &SACloudStorageModel::validDays)
            .property("freeFlag", &SACloudStorageModel::freeFlag)
            .property("status", &SACloudStorageModel::status)
            .property("enableTime", &SACloudStorageModel::enableTime)
            .property("createTime", &SACloudStorageModel::createTime)
            .property("planEnableTime", &SACloudStorageModel::planEnableTime)
            .property("updateTime", &SACloudStorageModel::updateTime);
    }
};
