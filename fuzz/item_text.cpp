// The older generation's readers: item texts in every form, and stream and recording headers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "network/devicelink/QZCNimbravaNetworkGeneralHelper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const auto helper = QZCNimbravaNetworkGeneralHelper::shareQZCNimbravaNetworkGeneralHelper();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto strict = helper->convertpBufferToMDictionary(text);
    const auto lenient = helper->convertpBufferNoUtf8ToMDictionary(text);
    // Every name the strict reader keeps, the lenient one keeps, with the same value or the empty one of a
    // later item of that name whose value is not UTF-8.
    for (const auto& [name, value] : strict) {
        const auto found = lenient.find(name);
        if (found == lenient.end() || (found->second != value && !found->second.empty())) std::abort();
    }
    for (const auto& items : helper->convertAccountBufferToArray(text))
        if (items.empty()) std::abort();
    const size_t split = size ? data[0] % (size + 1) : 0;
    helper->findBufferInExitValueToByKey(text.substr(split), text.substr(0, split));

    int width = 0, height = 0, audio = 0, codec = 0;
    double rate = 0;
    helper->IsFILE_HEADER_EX(data, size);
    helper->checkDeviceIsNvrDevice(data, size);
    helper->checkVideoDataIsH264(data, size);
    const uint32_t kind =
        size >= 4 ? uint32_t(data[0]) | uint32_t(data[1]) << 8 | uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24 : 0;
    helper->checkConnectVideoInExistStartCode(kind, data, size);
    helper->getPlayVideoframeFrate(kind, data, size, &audio, &codec);
    helper->getRemotePlaybackTotalFrameAndframeFrate(data, size, &width, &height, &rate);
    if (!(rate > 0)) std::abort();
    helper->predicateQMVIsLegal(text);
    std::string group;
    long long number = 0;
    helper->getQmvGroupStrAndQmvNumberByQmvNumberString(text, &group, &number);
    return 0;
}
