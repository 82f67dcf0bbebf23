// A reply of the device port to a LAN search or an activation, as the SDK reads it before a page sees it: whatever
// comes out is a dictionary whose records are dictionaries with a non-empty "sn", within the bounds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "QZSPlayerSDK/QZSLanExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto reply = QZSReadLanReply(data, size);
    if (!reply) return 0;
    const auto method = reply->find("method");
    if (method == reply->end() || !method->second.isString()) std::abort();
    const auto devices = reply->find("devices");
    if (devices == reply->end()) return 0;
    if (!devices->second.isArray() || devices->second.count() > kLanReplyDevicesLimit) std::abort();
    for (const auto& record : devices->second.arrayValue()) {
        if (!record.isDictionary() || !record["sn"].isString() || record["sn"].stringValue().empty()) std::abort();
        for (const auto& [key, value] : record.dictionaryValue())
            if (value.isString() && value.stringValue().size() > kLanTextLimit) std::abort();
    }
    return 0;
}
