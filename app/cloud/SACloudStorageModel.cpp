/*
 * Turns a reply's items into package records, in reply order.
 */
#include "cloud/SACloudStorageModel.h"

SACloudStorageModel::List SACloudStorageModel::listWithItems(const PlistValue& items) {
    if (!items.isArray()) return {};
    return mj_objectArrayWithKeyValuesArray<SACloudStorageModel>(items);
}
