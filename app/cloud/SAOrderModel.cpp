#include "cloud/SAOrderModel.h"

SAOrderModel::Ptr SAOrderModel::fromKeyValues(const PlistValue& keyValues) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(keyValues);
    auto model = mj_objectWithKeyValues<SAOrderModel>(object);
    if (!model) return nullptr;
    // "id" has no property of its name; a numeric text is read as its number, as the mapper reads numbers.
    int64_t id = 0;
    if (MJExtensionDetail::read(object["id"], id)) model->otherId = id;
    return model;
}
