/*
 * Turns a list reply into device models, in the reply's order; an entry may itself be JSON text.
 */
#include "contractor/SARemoteOperationModel.h"

#include "contractor/SARemoteOperationPageParts.h"

SARemoteOperationModel::List SARemoteOperationModel::devicesOfData(const PlistValue& data) {
    List devices;
    const PlistValue list = SARemoteOperationPageParts::deviceListOf(data);
    if (!list.isArray()) return devices;
    devices.reserve(list.count());
    for (const auto& entry : list.arrayValue()) {
        const PlistValue element = MJExtensionDetail::keyValuesFromJSON(entry);
        if (!element.isDictionary()) continue;
        // A mapping that gives no object is dropped, so the list holds no null pointers.
        if (auto device = mj_objectWithKeyValues<SARemoteOperationModel>(element)) devices.push_back(std::move(device));
    }
    return devices;
}
