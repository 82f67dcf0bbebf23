// An alarm picture's object as the service hands it, decrypted with a key and IV text taken from the input:
// the output stays within the buffer (as long as the input), and only a whole, matching tag yields bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "QZSPlayerSDK/QZSPlayerSDK.h"

namespace {

std::string hex(const uint8_t* bytes, size_t count) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte chooses well-formed hex texts (key and IV from the next 28 bytes) or raw texts.
    const bool wellFormed = data[0] & 1;
    size_t at = 1;
    std::string key, iv;
    if (wellFormed && size >= at + 28) {
        key = hex(data + at, 16);
        iv = hex(data + at + 16, 12);
        at += 28;
    } else {
        const size_t keyLength = size > at ? data[at] % 40 : 0;
        ++at;
        key.assign(reinterpret_cast<const char*>(data + std::min(at, size)), std::min(keyLength, size - std::min(at, size)));
        at += key.size();
        iv = key.substr(0, key.size() * 3 / 4);
    }
    const size_t length = size - std::min(at, size);
    std::vector<uint8_t> object(data + std::min(at, size), data + size);
    std::vector<uint8_t> buffer(length);
    const int n = QZSPlayerSDK::shareInstanceSDK()->QZSDecDataImage(object.data(), int(object.size()), key, iv,
                                                                     buffer.data());
    if (n < 0 || size_t(n) > length) std::abort();
    if (n > 0 && length < 16) std::abort();  // nothing without a whole tag
    return 0;
}
