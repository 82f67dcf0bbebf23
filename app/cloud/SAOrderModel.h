#pragma once
// One cloud-storage order of the device service, read by the mapper from one order object of the order
// list or order/info reply. `otherId` is the order's "id", the paging cursor; read it with fromKeyValues,
// which fills it, since the mapper leaves it to the caller. Ids, amounts and channels are 64-bit: the
// service's ids run past 2^31.

#include <cstdint>
#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SAOrderModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAOrderModel>;

    // Hundredths of the currency unit.
    int64_t amount = 0;
    int64_t channelId = 0;
    // "yyyy-MM-dd HH:mm:ss".
    std::string createTime;
    std::string deviceSn;
    int64_t expireDays = 0;
    int64_t otherId = 0;
    std::string orderNumber;
    // "WAIT_PAY", "PAID"; anything else is cancelled.
    std::string orderStatus;
    int64_t storageDays = 0;
    std::string storageId;
    std::string storageName;
    // "DYNAMIC": alarm recording; anything else: all-day recording.
    std::string storageType;
    std::string tenantId;
    // When the order was paid or cancelled.
    std::string updateTime;
    std::string userId;

    bool isWaitPay() const { return orderStatus == "WAIT_PAY"; }
    bool isPaid() const { return orderStatus == "PAID"; }

    // The mapper's model with `otherId` from "id"; nil when the value is not an object.
    static Ptr fromKeyValues(const PlistValue& keyValues);

    static void mj_describe(MJKeyValues<SAOrderModel>& map) {
        map.property("amount", &SAOrderModel::amount)
            .property("channelId", &SAOrderModel::channelId)
            .property("createTime", &SAOrderModel::createTime)
            .property("deviceSn", &SAOrderModel::deviceSn)
            .property("expireDays", &SAOrderModel::expireDays)
            .property("orderNumber", &SAOrderModel::orderNumber)
            .property("orderStatus", &SAOrderModel::orderStatus)
            .property("storageDays", &SAOrderModel::storageDays)
            .property("storageId", &SAOrderModel::storageId)
            .property("storageName", &SAOrderModel::storageName)
            .property("storageType", &SAOrderModel::storageType)
            .property("tenantId", &SAOrderModel::tenantId)
            .property("updateTime", &SAOrderModel::updateTime)
            .property("userId", &SAOrderModel::userId);
    }
};
