// Decryption of alarm pictures.
#include <openssl/evp.h>

#include <cstring>
#include <memory>
#include <array>
#include <optional>

#include "QZSPlayerSDK/QZSPlayerSDK.h"

namespace {

// Length of the GCM authentication tag, which sits behind the ciphertext.
constexpr int kTagBytes = 16;

// Takes exactly two digits a byte, in either case, without prefix or spaces. A 12-byte result
// leaves the last four bytes of the array at zero.
std::optional<std::array<unsigned char, 16>> hexBytes(const std::string& text, size_t count) {
    std::array<unsigned char, 16> out{};
    if (text.size() != count * 2 || count > out.size()) return std::nullopt;
    for (size_t i = 0; i < count * 2; ++i) {
        const char c = text[i];
        const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (digit < 0) return std::nullopt;
        // The high digit comes first: "a7" makes 0x0a, then 0xa7.
        out[i / 2] = (unsigned char)(out[i / 2] << 4 | digit);
    }
    return out;
}

}  // namespace

// The input is ciphertext followed by the tag, so buf needs n_size - 16 bytes: 116 bytes in give
// 100 out. Returns the plaintext length, or 0 on failure.
int QZSPlayerSDK::QZSDecDataImage(const uint8_t* data, int n_size, const std::string& dec_key, const std::string& dec_iv,
                                  uint8_t* buf) {
    const auto key = hexBytes(dec_key, 16), iv = hexBytes(dec_iv, 12);
    if (!key || !iv || !data || !buf || n_size <= kTagBytes) return 0;
    const int cipherBytes = n_size - kTagBytes;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    unsigned char tag[kTagBytes];
    std::memcpy(tag, data + cipherBytes, kTagBytes);
    int written = 0, last = 0;
    // The order matters: the IV length is set before the IV is given, and the tag before the final
    // call, which is what compares it.
    const bool opened = context && EVP_DecryptInit_ex(context.get(), EVP_aes_128_gcm(), nullptr, nullptr, nullptr) == 1 &&
                        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, 12, nullptr) == 1 &&
                        EVP_DecryptInit_ex(context.get(), nullptr, nullptr, key->data(), iv->data()) == 1 &&
                        EVP_DecryptUpdate(context.get(), buf, &written, data, cipherBytes) == 1 &&
                        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kTagBytes, tag) == 1 &&
                        EVP_DecryptFinal_ex(context.get(), buf + written, &last) == 1;
    if (!opened) {
        // Unchecked plaintext is never handed on.
        std::memset(buf, 0, size_t(cipherBytes));
        return 0;
    }
    return written + last;
}
