#pragma once
// One of the owner's devices that the owner may open to remote operation: an entry of the
// "support_remote_list" reply's "deviceList", with the page's selection mark.

#include <memory>
#include <string>
#include <vector>

#include "Foundation/NSObject.h"
#include "Foundation/PlistValue.h"
#include "MJExtension/MJExtension.h"

class SARemoteOperationModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SARemoteOperationModel>;
    using List = std::vector<Ptr>;

    std::string deviceId;
    std::string deviceName;
    bool isSelected = false;

    // The devices of a list reply's "data": its "deviceList" when data is a dictionary holding one (entries
    // that are no dictionary are skipped), else none.
    static List devicesOfData(const PlistValue& data);

    static void mj_describe(MJKeyValues<SARemoteOperationModel>& map) {
        map.property("deviceId", &SARemoteOperationModel::deviceId)
            .property("deviceName", &SARemoteOperationModel::deviceName);
    }
};
