/*
 * Turns bytes into Base64 text and back, and runs DES over data. Encoding is left to NSData, while
 * decoding walks the text by hand with a lookup table, which lets it skip white space and padding.
 * Both DES directions share one helper and differ only in the operation they pass. The optional
 * results are empty on failure, but textFromBase64String folds a failure into the empty text.
 */
#include "common/tools/CommonFunc.h"

#include <array>
#include <cctype>
#include <mutex>

#include "CommonCrypto/CommonCryptor.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// Real values end at 63, so this mark cannot be mistaken for one.
constexpr uint8_t kNotInAlphabet = 127;

// The table is filled on the first call; call_once makes other threads wait until it is complete.
const std::array<uint8_t, 256>& decodingTable() {
    static std::array<uint8_t, 256> table;
    static std::once_flag once;
    std::call_once(once, [] {
        table.fill(kNotInAlphabet);
        for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
    });
    return table;
}

std::optional<NSData> des(CCOperation operation, const NSData& data, const std::string& key) {
    std::array<char, kCCKeySizeDES> keyBytes{};
    for (size_t i = 0; i < keyBytes.size() && i < key.size(); ++i) keyBytes[i] = key[i];
    // PKCS#7 adds 1 to 8 bytes, so 8 bytes of input become 16; the spare room covers that, and the
    // resize below cuts the buffer to what was written.
    std::vector<uint8_t> out(data.length() + 16);
    size_t moved = 0;
    CCCryptorStatus status = CCCrypt(operation, kCCAlgorithmDES, kCCOptionPKCS7Padding | kCCOptionECBMode,
                                     keyBytes.data(), kCCKeySizeDES, nullptr, data.bytes(), data.length(),
                                     out.data(), out.size(), &moved);
    if (status != kCCSuccess) return std::nullopt;
    out.resize(moved);
    return NSData(std::move(out));
}

}  // namespace

std::string CommonFunc::base64EncodedStringFrom(const NSData& data) {
    // The standard alphabet with padding and no line breaks: the platform's encoder without options.
    return data.base64EncodedStringWithOptions(0);
}

std::string CommonFunc::base64StringFromText(const std::string& text) {
    return base64EncodedStringFrom(NSData::dataWithString(text));
}

std::optional<NSData> CommonFunc::dataWithBase64EncodedString(const std::string& text) {
    const auto& table = decodingTable();
    std::vector<uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 3);
    std::array<uint8_t, 4> values{};
    size_t collected = 0;
    for (unsigned char c : text) {
        if (c >= 0x80) return std::nullopt;
        if (std::isspace(c) || c == '=') continue;
        uint8_t value = table[c];
        if (value == kNotInAlphabet) return std::nullopt;
        values[collected++] = value;
        // Four 6-bit values make three bytes: "TWFu" reads as 19, 22, 5, 46 and gives 77, 97, 110,
        // which is "Man".
        if (collected == 4) {
            out.push_back(uint8_t(values[0] << 2 | values[1] >> 4));
            out.push_back(uint8_t(values[1] << 4 | values[2] >> 2));
            out.push_back(uint8_t(values[2] << 6 | values[3]));
            collected = 0;
        }
    }
    // A single leftover value holds 6 bits, too few for a byte. Two leftovers give one byte and
    // three give two: "TQ" reads as 19, 16 and gives 77.
    if (collected == 1) return std::nullopt;
    if (collected >= 2) out.push_back(uint8_t(values[0] << 2 | values[1] >> 4));
    if (collected == 3) out.push_back(uint8_t(values[1] << 4 | values[2] >> 2));
    return NSData(std::move(out));
}

std::string CommonFunc::textFromBase64String(const std::string& text) {
    if (text.empty()) return {};
    auto data = dataWithBase64EncodedString(text);
    return data ? data->string() : std::string();
}

std::optional<NSData> CommonFunc::DESEncrypt(const NSData& data, const std::string& WithKey) {
    return des(kCCEncrypt, data, WithKey);
}

std::optional<NSData> CommonFunc::DESDecrypt(const NSData& data, const std::string& WithKey) {
    return des(kCCDecrypt, data, WithKey);
}
