#pragma once
// The owner's one-time remote-operation code, the "data" of "request_remote_operations"; the expiry is shown
// as it comes.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAStartRemoteModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAStartRemoteModel>;
    std::string operationCode;
    std::string expiredTime;

    static void mj_describe(MJKeyValues<SAStartRemoteModel>& map) {
        map.property("operationCode", &SAStartRemoteModel::operationCode)
            .property("expiredTime", &SAStartRemoteModel::expiredTime);
    }
};
