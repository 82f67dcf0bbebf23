#pragma once
// Where an alarm message's encrypted picture lies in object storage, and the key and IV it was encrypted
// with; each field from the key of its name.

#include <memory>
#include <string>

#include "Foundation/NSObject.h"
#include "MJExtension/MJExtension.h"

class SAMessageCaptureImageModel : public NSObject {
public:
    using Ptr = std::shared_ptr<SAMessageCaptureImageModel>;
    // Often pre-signed: its query ("?AWSAccessKeyId...") changes from reply to reply.
    std::string url;
    std::string encryptIv;
    std::string workingKey;

    static void mj_describe(MJKeyValues<SAMessageCaptureImageModel>& map) {
        map.property("url", &SAMessageCaptureImageModel::url)
            .property("encryptIv", &SAMessageCaptureImageModel::encryptIv)
            .property("workingKey", &SAMessageCaptureImageModel::workingKey);
    }
};
