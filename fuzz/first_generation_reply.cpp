// A first-generation answer: the SDK's dictionary (JSON) read into its kind and items, and the item text alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Foundation/NSJSONSerialization.h"
#include "network/devicelink/SAOneRecevieTools.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto& [name, value] : SAOneRecevieTools::items(text)) {
        if (name.empty() || name.size() > SAOneRecevieTools::kItemPartLimit ||
            value.size() > SAOneRecevieTools::kItemPartLimit || name.find(';') != std::string::npos)
            std::abort();
    }
    const PlistValue reply = NSJSONSerialization::JSONObjectWithData(text);
    const auto answer = SAOneRecevieTools::nimbravaSendDataCallBackChannel(1, 1, reply);
    switch (answer->chatType()) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 1002:
    case 1016:
    case 1089: break;
    default: std::abort();
    }
    // Items only come with a "packet_type", and a kind only with one.
    const bool typed = reply.isDictionary() && reply.contains("packet_type");
    if (!typed && (answer->afterDict() || answer->chatType() != 0)) std::abort();
    return 0;
}
