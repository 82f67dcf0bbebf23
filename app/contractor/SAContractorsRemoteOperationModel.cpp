/*
 * Turns the remote-operation reply into device models with their channels nested inside.
 * modelWithKeyValues maps the plain fields, reruns the two setters and calls itself for each
 * channel; devicesOfData then copies the device's connection fields down into its channels. The
 * row title depends on call order, because setDeviceSn reads isNVR and channelId as they stand at
 * that moment.
 */
#include "contractor/SAContractorsRemoteOperationModel.h"

#include "Foundation/NSString.h"
#include "contractor/SARemoteOperationPageParts.h"

void SAContractorsRemoteOperationModel::mj_describe(MJKeyValues<SAContractorsRemoteOperationModel>& map) {
    // channelList, name and isNVR are made by modelWithKeyValues and the setters, not read as they come.
    map.property("deviceSn", &SAContractorsRemoteOperationModel::deviceSn)
        .property("deviceName", &SAContractorsRemoteOperationModel::deviceName)
        .property("accessProtocol", &SAContractorsRemoteOperationModel::accessProtocol)
        .property("deviceUser", &SAContractorsRemoteOperationModel::deviceUser)
        .property("devicePwd", &SAContractorsRemoteOperationModel::devicePwd)
        .property("ability", &SAContractorsRemoteOperationModel::ability)
        .property("isOpen", &SAContractorsRemoteOperationModel::isOpen)
        .property("channelId", &SAContractorsRemoteOperationModel::channelId)
        .property("channelName", &SAContractorsRemoteOperationModel::channelName)
        .property("deviceType", &SAContractorsRemoteOperationModel::deviceType)
        .property("channelAbility", &SAContractorsRemoteOperationModel::channelAbility);
}

// Leaves name as it was, so a title that should carry the channel number needs setDeviceSn called
// again afterwards.
void SAContractorsRemoteOperationModel::setDeviceType(const std::string& type) {
    deviceType = type;
    if (type == "NVR") isNVR = true;
}

void SAContractorsRemoteOperationModel::setDeviceSn(const std::string& serial) {
    deviceSn = serial;
    // channelId counts from 0 and the title from 1: serial "A1" with channelId "2" gives "A1_3" on
    // an NVR and "A1" otherwise.
    name = isNVR ? NSString::stringWithFormat("%@_%ld", serial, long(NSString::integerValue(channelId) + 1)) : serial;
}

SAContractorsRemoteOperationModel::Ptr SAContractorsRemoteOperationModel::modelWithKeyValues(const PlistValue& keyValues) {
    const PlistValue object = MJExtensionDetail::keyValuesFromJSON(keyValues);
    if (!object.isDictionary()) return nullptr;
    // Fills the fields directly, so name and isNVR still hold their defaults until the setters
    // below run.
    auto model = mj_objectWithKeyValues<SAContractorsRemoteOperationModel>(object);
    if (!model) return nullptr;
    // The setters in the order the mapper sets the properties: the serial before the type.
    if (object["deviceSn"].isString() || object["deviceSn"].isNumber()) model->setDeviceSn(model->deviceSn);
    // Running after the serial, this marks an NVR too late to affect its title: the section keeps
    // the bare serial, with no "_1" behind it.
    if (object["deviceType"].isString()) model->setDeviceType(model->deviceType);
    const PlistValue channels = MJExtensionDetail::keyValuesFromJSON(object["channelList"]);
    if (channels.isArray())
        for (const auto& entry : channels.arrayValue())
            if (auto channel = modelWithKeyValues(entry)) model->channelList.push_back(std::move(channel));
    return model;
}

void SAContractorsRemoteOperationModel::completeChannel(SAContractorsRemoteOperationModel& channel,
                                                        const SAContractorsRemoteOperationModel& device) {
    // The type goes first so that isNVR is set when the serial builds the title. In the other
    // order, a channel not yet marked would be titled "A1" instead of "A1_3".
    channel.setDeviceType(device.deviceType);
    channel.setDeviceSn(device.deviceSn);
    channel.accessProtocol = device.accessProtocol;
    channel.devicePwd = device.devicePwd;
    channel.deviceUser = device.deviceUser;
    channel.deviceName = device.deviceName;
}

SAContractorsRemoteOperationModel::List SAContractorsRemoteOperationModel::devicesOfData(const PlistValue& data) {
    List devices;
    const PlistValue list = SARemoteOperationPageParts::deviceListOf(data);
    if (!list.isArray()) return devices;
    devices.reserve(list.count());
    // Entries that give no model are dropped, so the result can be shorter than the reply's list.
    for (const auto& entry : list.arrayValue())
        if (auto device = modelWithKeyValues(entry)) devices.push_back(std::move(device));
    for (const auto& device : devices) {
        // A device without channels keeps the isOpen value it was mapped with.
        if (device->channelList.empty()) continue;
        device->isOpen = false;
        for (const auto& channel : device->channelList) completeChannel(*channel, *device);
    }
    return devices;
}

std::string SAContractorsRemoteOperationModel::description() const {
    // The login stays out: the user name with it would be half of it.
    return "<" + className() + " deviceSn: " + deviceSn + "; channelId: " + channelId + "; name: " + name +
           "; deviceType: " + deviceType + "; accessProtocol: " + accessProtocol +
           "; channels: " + std::to_string(channelList.size()) + ">";
}
