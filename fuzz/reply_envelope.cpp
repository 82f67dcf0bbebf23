// A service reply: the envelope's code, message and device-command detail, and the device models in "data".
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/NSJSONSerialization.h"
#include "home/SAChannelModel.h"
#include "home/SADeviceModel.h"
#include "network/SABaseModel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const PlistValue reply = NSJSONSerialization::JSONObjectWithData(text);
    if (auto envelope = mj_objectWithKeyValues<SABaseModel>(reply)) {
        const int64_t code = envelope->code();
        if (code == 0) std::abort();  // an absent code reads as success, never as 0
        envelope->msg();
        envelope->manageDetailModel();
        if (auto detail = envelope->detailData(); detail && detail->error) detail->error->errorcode();
        for (const auto& record : envelope->data()["list"].arrayValue()) {
            if (auto device = mj_objectWithKeyValues<SADeviceModel>(record)) device->remoteChannel();
        }
        if (auto channel = mj_objectWithKeyValues<SAChannelModel>(envelope->data())) channel->deviceUser();
    }
    // The text straight as a model, as pages read their replies.
    mj_objectWithKeyValues<SADeviceModel>(text);
    return 0;
}
