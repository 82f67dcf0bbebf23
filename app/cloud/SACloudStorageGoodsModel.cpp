/*
 * Builds the goods list from a reply and formats prices.
 */
#include "cloud/SACloudStorageGoodsModel.h"

#include "Foundation/NSString.h"
#include "PLXFoundation/NSString+LVString.h"

std::vector<SACloudStorageGoodsModel::Ptr> SACloudStorageGoodsModel::goodsWithArray(const PlistValue& array) {
    if (!array.isArray()) return {};
    return mj_objectArrayWithKeyValuesArray<SACloudStorageGoodsModel>(array);
}

std::string SACloudStorageGoodsModel::amountText(int64_t price) {
    // "%f" writes six decimals, so 1990 is "19.900000" before lv_removeUnwantedZero shortens it.
    return LVString::lv_removeUnwantedZero(NSString::stringWithFormat("%f", double(price) / 100));
}
