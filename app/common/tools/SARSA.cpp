#include "common/tools/SARSA.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <vector>

#include "Foundation/NSString.h"
#include "network/SAAppSettings.h"
#include "Security/SecItem.h"

namespace {

constexpr size_t paddingOverhead = 11;  // PKCS#1 v1.5: 00, block type, at least 8 padding bytes, 00

// The text between the markers (all of it when either is missing), without line ends, tabs or spaces.
std::string pemBody(const std::string& text, const std::string& begin, const std::string& end) {
    std::string body = text;
    const size_t start = text.find(begin);
    const size_t stop = text.find(end);
    if (start != std::string::npos && stop != std::string::npos && stop >= start + begin.size())
        body = text.substr(start + begin.size(), stop - start - begin.size());
    body.erase(std::remove_if(body.begin(), body.end(),
                              [](char c) { return c == '\r' || c == '\n' || c == '\t' || c == ' '; }),
               body.end());
    return body;
}

std::optional<NSData> decodeBase64(const std::string& text) {
    return NSData::initWithBase64EncodedString(text, NSDataBase64DecodingIgnoreUnknownCharacters);
}

// A reference made straight from the key's bytes: no keychain item, so callers on other threads with other keys
// never see each other's.
SecKeyRef keyFromDER(const NSData& der, const char* keyClass) {
    return SecKeyCreateWithData(der, {{kSecAttrKeyType, kSecAttrKeyTypeRSA}, {kSecAttrKeyClass, keyClass}});
}

// A DER length at bytes[*index] (short form, or long form with the count of length bytes), moving
// *index past it. Nothing when it runs off the data.
std::optional<size_t> readLength(const uint8_t* bytes, size_t length, size_t* index, size_t maxLengthBytes) {
    if (*index >= length) return std::nullopt;
    const uint8_t first = bytes[(*index)++];
    if (!(first & 0x80)) return first;
    const size_t count = first & 0x7f;
    if (count > maxLengthBytes || count > length - *index) return std::nullopt;
    size_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (value > (SIZE_MAX >> 8)) return std::nullopt;
        value = (value << 8) | bytes[(*index)++];
    }
    return value;
}

std::optional<std::string> utf8Text(const std::optional<NSData>& data) {
    if (!data) return std::nullopt;
    std::string text = data->string();
    if (!NSString::isValidUTF8(text)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> SARSA::encryptStringPublicKey(const std::string& str, const std::string& pubKey) {
    auto data = encryptDataPublicKey(NSData::dataWithString(str), pubKey);
    if (!data) return std::nullopt;
    return data->base64EncodedStringWithOptions();
}

std::optional<std::string> SARSA::encryptStringPrivateKey(const std::string& str, const std::string& privKey) {
    auto data = encryptDataPrivateKey(NSData::dataWithString(str), privKey);
    if (!data) return std::nullopt;
    return data->base64EncodedStringWithOptions();
}

std::optional<std::string> SARSA::decryptStringPublicKey(const std::string& str, const std::string& pubKey) {
    auto data = decodeBase64(str);
    if (!data) return std::nullopt;
    return utf8Text(decryptDataPublicKey(*data, pubKey));
}

std::optional<std::string> SARSA::decryptStringPrivateKey(const std::string& str, const std::string& privKey) {
    auto data = decodeBase64(str);
    if (!data) return std::nullopt;
    return utf8Text(decryptDataPrivateKey(*data, privKey));
}

std::optional<NSData> SARSA::encryptDataPublicKey(const NSData& data, const std::string& pubKey) {
    if (data.isEmpty() || pubKey.empty()) return std::nullopt;
    auto key = addPublicKey(pubKey);
    if (!key) return std::nullopt;
    return encryptData(data, key, false);
}

std::optional<NSData> SARSA::encryptDataPrivateKey(const NSData& data, const std::string& privKey) {
    if (data.isEmpty() || privKey.empty()) return std::nullopt;
    auto key = addPrivateKey(privKey);
    if (!key) return std::nullopt;
    return encryptData(data, key, true);
}

std::optional<NSData> SARSA::decryptDataPublicKey(const NSData& data, const std::string& pubKey) {
    if (data.isEmpty() || pubKey.empty()) return std::nullopt;
    auto key = addPublicKey(pubKey);
    if (!key) return std::nullopt;
    return decryptData(data, key);
}

std::optional<NSData> SARSA::decryptDataPrivateKey(const NSData& data, const std::string& privKey) {
    if (data.isEmpty() || privKey.empty()) return std::nullopt;
    auto key = addPrivateKey(privKey);
    if (!key) return std::nullopt;
    return decryptData(data, key);
}

std::optional<NSData> SARSA::encryptData(const NSData& data, const SecKeyRef& keyRef, bool isSign) {
    const size_t blockSize = SecKeyGetBlockSize(keyRef);
    if (blockSize <= paddingOverhead) return std::nullopt;
    const size_t chunk = blockSize - paddingOverhead;
    std::vector<uint8_t> output(blockSize);
    NSData result;
    for (size_t offset = 0; offset < data.length(); offset += chunk) {
        const size_t length = std::min(chunk, size_t(data.length()) - offset);
        size_t written = output.size();
        OSStatus status =
            isSign ? SecKeyRawSign(keyRef, kSecPaddingPKCS1, data.bytes() + offset, length, output.data(), &written)
                   : SecKeyEncrypt(keyRef, kSecPaddingPKCS1, data.bytes() + offset, length, output.data(), &written);
        if (status != errSecSuccess) return std::nullopt;
        result.appendBytes(output.data(), written);
    }
    return result;
}

// Each block opens on its own; the key checks its PKCS#1 v1.5 padding (type 2 for the private key, type 1 for
// the public one), so a block that is not one of ours gives nothing. Messages keep their zero bytes.
std::optional<NSData> SARSA::decryptData(const NSData& data, const SecKeyRef& keyRef) {
    const size_t blockSize = SecKeyGetBlockSize(keyRef);
    if (blockSize <= paddingOverhead) return std::nullopt;
    std::vector<uint8_t> output(blockSize);
    NSData result;
    for (size_t offset = 0; offset < data.length(); offset += blockSize) {
        const size_t length = std::min(blockSize, size_t(data.length()) - offset);
        size_t written = output.size();
        if (SecKeyDecrypt(keyRef, kSecPaddingPKCS1, data.bytes() + offset, length, output.data(), &written) !=
            errSecSuccess)
            return std::nullopt;
        result.appendBytes(output.data(), written);
    }
    return result;
}

SecKeyRef SARSA::addPublicKey(const std::string& key) {
    auto der = decodeBase64(pemBody(key, "-----BEGIN PUBLIC KEY-----", "-----END PUBLIC KEY-----"));
    if (!der) return nullptr;
    auto stripped = stripPublicKeyHeader(*der);
    if (!stripped) return nullptr;
    return keyFromDER(*stripped, kSecAttrKeyClassPublic);
}

SecKeyRef SARSA::addPrivateKey(const std::string& key) {
    const std::string pkcs1Begin = "-----BEGIN RSA PRIVATE KEY-----";
    const bool pkcs1 = key.find(pkcs1Begin) != std::string::npos;
    auto der = pkcs1 ? decodeBase64(pemBody(key, pkcs1Begin, "-----END RSA PRIVATE KEY-----"))
                     : decodeBase64(pemBody(key, "-----BEGIN PRIVATE KEY-----", "-----END PRIVATE KEY-----"));
    if (!der) return nullptr;
    // A PKCS#1 key is the key itself; only PKCS#8 wraps it in a header.
    auto stripped = pkcs1 ? der : stripPrivateKeyHeader(*der);
    if (!stripped) return nullptr;
    return keyFromDER(*stripped, kSecAttrKeyClassPrivate);
}

std::optional<NSData> SARSA::stripPublicKeyHeader(const NSData& d_key) {
    static const uint8_t rsaEncryption[15] = {0x30, 0x0d, 0x06, 0x09, 0x2a, 0x86, 0x48, 0x86,
                                              0xf7, 0x0d, 0x01, 0x01, 0x01, 0x05, 0x00};
    const uint8_t* bytes = d_key.bytes();
    const size_t length = d_key.length();
    size_t index = 0;
    if (length == 0 || bytes[index++] != 0x30) return std::nullopt;
    if (!readLength(bytes, length, &index, sizeof(size_t))) return std::nullopt;
    if (length - index < sizeof rsaEncryption || std::memcmp(bytes + index, rsaEncryption, sizeof rsaEncryption) != 0)
        return std::nullopt;
    index += sizeof rsaEncryption;
    if (index >= length || bytes[index++] != 0x03) return std::nullopt;
    if (!readLength(bytes, length, &index, sizeof(size_t))) return std::nullopt;
    if (index >= length || bytes[index++] != 0) return std::nullopt;
    return NSData::dataWithBytes(bytes + index, length - index);
}

std::optional<NSData> SARSA::stripPrivateKeyHeader(const NSData& d_key) {
    const uint8_t* bytes = d_key.bytes();
    const size_t length = d_key.length();
    size_t index = 22;
    if (length <= index || bytes[index++] != 0x04) return std::nullopt;
    auto contentLength = readLength(bytes, length, &index, 127);
    if (!contentLength || *contentLength > length - index) return std::nullopt;
    return NSData::dataWithBytes(bytes + index, *contentLength);
}

std::optional<std::string> SARSA::base64MyselfWithString(const std::string& str) {
    return base64MyselfWithString(str, SAAppSettings::shared().wifiCodeKey);
}

std::optional<std::string> SARSA::base64MyselfWithString(const std::string& str, const std::string& key) {
    constexpr size_t kKeyLength = 64;
    if (key.size() != kKeyLength ||
        !std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c) != 0; }))
        return std::nullopt;
    std::string scrambled(str);
    for (size_t i = 0; i < scrambled.size(); ++i) scrambled[i] = char(scrambled[i] ^ key[i % kKeyLength]);
    return NSData::dataWithBytes(scrambled.data(), scrambled.size()).base64EncodedStringWithOptions(0);
}
