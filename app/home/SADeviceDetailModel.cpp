/*
 * Unwraps a service reply in two steps, the envelope first and then its data, and gives null
 * unless the code is 1000 and the data is a dictionary.
 */
#include "home/SADeviceDetailModel.h"

#include "network/SABaseModel.h"

SADeviceDetailModel::Ptr SADeviceDetailModel::modelWithReply(const PlistValue& reply) {
    auto envelope = mj_objectWithKeyValues<SABaseModel>(reply);
    if (!envelope || envelope->code() != 1000 || !envelope->data().isDictionary()) return nullptr;
    return mj_objectWithKeyValues<SADeviceDetailModel>(envelope->data());
}

std::string SADeviceDetailModel::description() const {
    return "<SADeviceDetailModel deviceSn: " + deviceSn + "; deviceType: " + deviceType +
           "; accessProtocol: " + accessProtocol + "; onlineState: " + onlineState + ">";
}
