/*
 * Makes, parses and prints 16-byte identifiers. Random bytes come from the kernel, and the C++
 * library's random device fills whatever is still missing. Parsing and printing share one hyphen
 * layout, so printed text parses back to the same bytes.
 */
#include "Foundation/NSUUID.h"

#include <cerrno>
#include <random>
#include <sys/random.h>

namespace {

void fillRandom(uint8_t* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::getrandom(bytes + done, length - done, 0);
        // A signal may interrupt the call before any byte arrives; done is unchanged, so the same
        // request is repeated.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    if (done == length) return;
    // No kernel source (very old kernels or sandboxes): the library's device.
    std::random_device device;
    for (; done < length; ++done) bytes[done] = static_cast<uint8_t>(device());
}

int uuidHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isHyphenPosition(size_t i) { return i == 8 || i == 13 || i == 18 || i == 23; }

}  // namespace

NSUUID NSUUID::UUID() {
    NSUUID uuid;
    fillRandom(uuid._bytes.data(), uuid._bytes.size());
    // Keeps the low four random bits under a fixed high nibble: 0xAB becomes 0x4B.
    uuid._bytes[6] = static_cast<uint8_t>((uuid._bytes[6] & 0x0f) | 0x40);  // version 4
    uuid._bytes[8] = static_cast<uint8_t>((uuid._bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
    return uuid;
}

std::optional<NSUUID> NSUUID::initWithUUIDString(std::string_view text) {
    // The exact length keeps text[i + 1] in range and, with four hyphens, leaves 32 digits for the
    // 16 bytes.
    if (text.size() != 36) return std::nullopt;
    NSUUID uuid;
    size_t byte = 0;
    for (size_t i = 0; i < text.size();) {
        if (isHyphenPosition(i)) {
            if (text[i] != '-') return std::nullopt;
            ++i;
            continue;
        }
        int high = uuidHexValue(text[i]);
        int low = isHyphenPosition(i + 1) ? -1 : uuidHexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        uuid._bytes[byte++] = static_cast<uint8_t>(high << 4 | low);
        i += 2;
    }
    return uuid;
}

NSUUID NSUUID::initWithUUIDBytes(const Bytes& bytes) {
    NSUUID uuid;
    uuid._bytes = bytes;
    return uuid;
}

std::string NSUUID::UUIDString() const {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(36);
    for (size_t i = 0; i < _bytes.size(); ++i) {
        // Here i counts bytes, not characters: four bytes print eight digits, putting the first
        // hyphen at text position 8.
        if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
        text.push_back(digits[_bytes[i] >> 4]);
        text.push_back(digits[_bytes[i] & 0x0f]);
    }
    return text;
}
