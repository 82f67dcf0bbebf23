/*
 * Turns a picture into its stored form with OpenSSL, after decoding the hexadecimal key and IV to
 * raw bytes. The same picture and key give the same object, so it can be made anew for each
 * request.
 */
#include "AlarmCipher.h"

#include <openssl/evp.h>

#include <memory>

#include "Secrets.h"

namespace LocalCloud {

namespace {

// Takes exactly two digits a byte, in either case: "3f" gives 3 * 16 + 15 = 63.
std::optional<std::string> keyFromHex(const std::string& text, size_t bytes) {
    if (text.size() != bytes * 2) return std::nullopt;
    std::string out(bytes, '\0');
    for (size_t i = 0; i < bytes; ++i) {
        int value = 0;
        for (int half = 0; half < 2; ++half) {
            const char c = text[2 * i + half];
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return std::nullopt;
            value = value * 16 + digit;
        }
        out[i] = char(value);
    }
    return out;
}

}  // namespace

PictureKey freshPictureKey() { return {randomToken(16), randomToken(12)}; }

std::optional<std::string> encryptPicture(const std::string& plain, const PictureKey& key) {
    const auto rawKey = keyFromHex(key.workingKey, 16), rawIv = keyFromHex(key.encryptIv, 12);
    if (!rawKey || !rawIv) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    if (!context) return std::nullopt;
    // GCM adds no padding, so only the tag needs extra room: 100 bytes become 116.
    std::string out(plain.size() + 16, '\0');
    int written = 0, last = 0;
    const auto* k = reinterpret_cast<const unsigned char*>(rawKey->data());
    const auto* iv = reinterpret_cast<const unsigned char*>(rawIv->data());
    auto* target = reinterpret_cast<unsigned char*>(out.data());
    // The tag exists only after the final step. No IV length is set, as 12 bytes is GCM's default.
    if (EVP_EncryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, k, iv) != 1 ||
        EVP_EncryptUpdate(context.get(), target, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                          int(plain.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), target + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, 16, target + written + last) != 1)
        return std::nullopt;
    out.resize(size_t(written + last) + 16);
    return out;
}

}  // namespace LocalCloud
