/*
 * Maps one search record, then reapplies its state through the setter, which the mapping bypasses.
 */
#include "adddevice/SALanAddDeviceModel.h"

SALanAddDeviceModel::Ptr SALanAddDeviceModel::modelWithRecord(const PlistValue& record) {
    auto model = mj_objectWithKeyValues<SALanAddDeviceModel>(record);
    if (model) model->setDeviceState(model->_deviceState);
    return model;
}
