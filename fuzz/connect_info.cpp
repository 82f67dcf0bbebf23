// Connect info: a device record's text as written for the player SDK, and any text as the SDK reads it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/NSJSONSerialization.h"
#include "QZSPlayerSDK/QZSDeviceTarget.h"
#include "home/SADeviceBaseModel.h"
#include "network/devicelink/SAPreConnect.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int remote = size ? data[0] % 20 - 2 : 0;
    const int stream = size > 1 ? data[1] % 3 : 0;
    if (auto target = QZSDeviceTarget::make(text, remote, stream, "127.0.0.1", 47444)) {
        // Whatever the text says, the SDK only ever goes to loopback.
        if (target->host.rfind("127.", 0) != 0) std::abort();
        if (target->port <= 0 || target->port > 65535) std::abort();
    }
    // A device record from the reply, its connect info written and read back.
    if (auto device = mj_objectWithKeyValues<SADeviceBaseModel>(NSJSONSerialization::JSONObjectWithData(text))) {
        const std::string info = SAPreConnect::connectInfoText(*device);
        const PlistValue back = NSJSONSerialization::JSONObjectWithData(info);
        if (!back.isDictionary() || back["sn"].stringValue() != device->deviceSn) std::abort();
        if (!QZSDeviceTarget::make(info, remote, stream, "127.0.0.1", 47444)) std::abort();
    }
    return 0;
}
