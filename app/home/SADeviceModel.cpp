/*
 * Copies a device record field by field, so a field added to the class keeps its start value in
 * copies until it is listed here.
 */
#include "home/SADeviceModel.h"

SADeviceModel::Ptr SADeviceModel::copy() const {
    auto copied = NSNew<SADeviceModel>();
    copied->deviceSn = deviceSn;
    copied->deviceName = deviceName;
    copied->deviceType = deviceType;
    copied->onlineState = onlineState;
    copied->ability = ability;
    copied->channelCnt = channelCnt;
    copied->accessProtocol = accessProtocol;
    return copied;
}
