/*
 * Turns images, push tokens, Base64 text and encrypted bytes into one another's forms, each call
 * working on its own without shared state. Failures come back as an empty optional, so callers
 * must test the result before use. The four cipher operations differ just in direction, algorithm
 * and block size and meet in one helper, which prepares the vector and the output buffer.
 */
#include "PLXFoundation/NSData+LVData.h"

#include <array>

#include "CommonCrypto/CommonCryptor.h"
#include "PLXFoundation/NSString+LVString.h"
#include "UIKit/UIImage.h"

namespace LVData {

std::optional<NSData> lv_compressOriginalImage(const std::shared_ptr<UIImage>& image, CGFloat compressionQuality) {
    if (!image) return std::nullopt;
    auto data = UIImageJPEGRepresentation(image, compressionQuality);
    if (!data) return std::nullopt;
    double size = static_cast<double>(data->length()) / 1000;
    float quality = 0.9f;
    // The step down comes before the encode, so the first retry runs at 0.89 whatever quality the
    // first encode used. The floor on quality ends the loop when the limit can't be reached; the
    // last result is then returned although it is still too large.
    while (size > compressionQuality && quality > 0.01f) {
        quality -= 0.01f;
        auto smaller = UIImageJPEGRepresentation(image, quality);
        // A failed retry keeps the last JPEG that did encode.
        if (!smaller) break;
        const double previous = size;
        data = std::move(smaller);
        size = static_cast<double>(data->length()) / 1000;
        if (size == previous) break;
    }
    return data;
}

std::string lv_replacingAPNsTokenWithData(const NSData& data) {
    std::string out;
    for (char c : data.description())
        if (c != '<' && c != '>' && c != ' ') out += c;
    return out;
}

std::optional<NSData> lv_transformDataWithBase64EncodedString(std::string_view text) {
    if (LVString::lv_checkEmptyWithString(std::string(text))) return std::nullopt;
    auto data = NSData::initWithBase64EncodedString(text, NSDataBase64DecodingIgnoreUnknownCharacters);
    if (!data || data->isEmpty()) return std::nullopt;
    return data;
}

std::optional<std::string> lv_transformBase64EncodedStringWithData(const NSData& data, NSUInteger wrapWidth) {
    if (data.isEmpty()) return std::nullopt;
    if (wrapWidth == 64) return data.base64EncodedStringWithOptions(NSDataBase64Encoding64CharacterLineLength);
    if (wrapWidth == 76) return data.base64EncodedStringWithOptions(NSDataBase64Encoding76CharacterLineLength);
    const std::string plain = data.base64EncodedStringWithOptions();
    // Integer division comes first, so a width is cut to a multiple of 4 and no Base64 group is
    // split: width 10 gives 8, and 20 characters become lines of 8, 8 and 4.
    const size_t chunk = wrapWidth / 4 * 4;
    // Widths 1 to 3 would make chunks of no characters: the text stays one line.
    if (wrapWidth == 0 || wrapWidth >= plain.size() || chunk == 0) return plain;
    std::string out;
    for (size_t at = 0; at < plain.size(); at += chunk) {
        if (at) out += "\r\n";
        out += plain.substr(at, chunk);
    }
    return out;
}

namespace {

std::optional<NSData> crypt(CCOperation operation, CCAlgorithm algorithm, size_t blockSize, const NSData& data,
                            std::string_view key, const NSData& iv) {
    // CCCrypt reads a whole block of vector: a shorter one is filled up with zeros rather than read past.
    std::array<uint8_t, kCCBlockSizeAES128> vector{};
    // The copy stops at the cipher's own block size, so triple DES fills 8 of the 16 bytes and a
    // longer vector is cut.
    std::copy_n(iv.bytes(), std::min<size_t>(iv.length(), blockSize), vector.begin());
    // PKCS#7 adds between 1 byte and a whole block, so one extra block is enough: 16 bytes under
    // AES encrypt to 32, and 20 bytes also to 32 of the 36 reserved.
    NSData out(std::vector<uint8_t>(data.length() + blockSize));
    size_t moved = 0;
    const CCCryptorStatus status =
        CCCrypt(operation, algorithm, kCCOptionPKCS7Padding, key.data(), key.size(), vector.data(), data.bytes(),
                data.length(), out.mutableVector().data(), out.length(), &moved);
    if (status != kCCSuccess) return std::nullopt;
    // Cuts the buffer to the bytes really written; without it the result would end in spare zeros.
    out.mutableVector().resize(moved);
    return out;
}

}  // namespace

std::optional<NSData> lv_encryptedDataWithAESKey(const NSData& data, std::string_view key, const NSData& iv) {
    return crypt(kCCEncrypt, kCCAlgorithmAES, kCCBlockSizeAES128, data, key, iv);
}

std::optional<NSData> lv_decryptedDataWithAESKey(const NSData& data, std::string_view key, const NSData& iv) {
    return crypt(kCCDecrypt, kCCAlgorithmAES, kCCBlockSizeAES128, data, key, iv);
}

std::optional<NSData> lv_encryptedDataWith3DESKey(const NSData& data, std::string_view key, const NSData& iv) {
    return crypt(kCCEncrypt, kCCAlgorithm3DES, kCCBlockSize3DES, data, key, iv);
}

std::optional<NSData> lv_decryptedDataWith3DEKey(const NSData& data, std::string_view key, const NSData& iv) {
    return crypt(kCCDecrypt, kCCAlgorithm3DES, kCCBlockSize3DES, data, key, iv);
}

}  // namespace LVData
