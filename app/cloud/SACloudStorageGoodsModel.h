#pragma once
// One cloud-storage package on sale, as the goods list returns it. "id" is the package identifier (64-bit:
// the service's ids are not bounded by 2^31); "price" is in hundredths of the currency unit.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SACloudStorageGoodsModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SACloudStorageGoodsModel>;

    int64_t ID = 0;
    std::string storageId;
    std::string storageType;
    std::string storageName;
    int64_t storageDays = 0;
    int64_t expireDays = 0;
    std::string storageDesc;
    // 10, 20 ... 60: the period of the package.
    int64_t expireType = 0;
    int64_t price = 0;

    // The packages of a goods reply's "data" (an array; anything else gives none), in reply order.
    static std::vector<Ptr> goodsWithArray(const PlistValue& array);
    // The price in currency units as the purchase pages write it: 1990 -> "19.90", 5 -> "0.05".
    static std::string amountText(int64_t price);

    static void mj_describe(MJKeyValues<SACloudStorageGoodsModel>& map) {
        map.property("id", &SACloudStorageGoodsModel::ID)
            .property("storageId", &SACloudStorageGoodsModel::storageId)
            .property("storageType", &SACloudStorageGoodsModel::storageType)
            .property("storageName", &SACloudStorageGoodsModel::storageName)
            .property("storageDays", &SACloudStorageGoodsModel::storageDays)
            .property("expireDays", &SACloudStorageGoodsModel::expireDays)
            .property("storageDesc", &SACloudStorageGoodsModel::storageDesc)
            .property("expireType", &SACloudStorageGoodsModel::expireType)
            .property("price", &SACloudStorageGoodsModel::price);
    }
};
